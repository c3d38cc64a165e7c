#pragma once
// Resources: named content under assets/resources/ (<name>.json holds a template or a data asset), and the
// assets root every content path is relative to.

#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "engine/asset.h"
#include "engine/gameobject.h"
#include "engine/template.h"

namespace Engine {

namespace detail {
/// "resources/<name>.json" when the file exists; otherwise logs one error line and returns "".
std::string ResourcePath(std::string_view name);
/// Logs that a resource's template root has no component of the asked type.
void ReportMissingResourceComponent(std::string_view name, const std::type_info& wanted);
}  // namespace detail

/// Main-thread only; callback-safe.
class Resources {
public:
    /// The assets folder: SetRoot's value, else the HX_ASSETS_DIR environment variable, else the folder
    /// compiled in (HX_ASSETS_DIR), else "assets".
    static std::string root();
    /// Points content loading at another folder ("" restores the default). Loaded content stays cached.
    static void SetRoot(std::string path);
    /// File path of an asset path ("data/Hair.json" -> "<root>/data/Hair.json").
    static std::string FullPath(std::string_view assetPath);

    /// Loads "resources/<name>.json" once per runtime: a data asset (T derived from ScriptableObject), a
    /// Template, the template's root (T = GameObject) or a component on that root. Null with one error line
    /// when missing or of another kind.
    template <class T>
    static T* Load(std::string_view name) {
        const std::string path = detail::ResourcePath(name);
        if (path.empty()) return nullptr;
        if constexpr (std::is_base_of_v<ScriptableObject, T>) {
            return Assets::Load<T>(path);
        } else {
            Template* t = Assets::LoadTemplate(path);
            if constexpr (std::is_same_v<T, Template>) {
                return t;
            } else {
                GameObject* r = t ? t->root() : nullptr;
                if constexpr (std::is_same_v<T, GameObject>) {
                    return r;
                } else {
                    T* c = r ? r->GetComponent<T>() : nullptr;
                    if (r && !c) detail::ReportMissingResourceComponent(name, typeid(T));
                    return c;
                }
            }
        }
    }
    /// Untyped form: the Template or the ScriptableObject the file holds, or null (error logged).
    static Object* Load(std::string_view name);
};

}  // namespace Engine

#pragma once
// Designer data assets: the ScriptableObject base, the asset store (each file loaded once per runtime and
// cached by path) and copies made with Instantiate.
//
// Assets live in the current runtime's store: every Ref to them reads null once that runtime ends. Loaded
// assets are shared; game code that changes values at run time works on a copy (Instantiate), so the
// loaded original never changes.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "engine/object.h"

namespace Engine {

class TypeInfo;
class Template;
class ScriptableObject;

namespace detail {
struct AssetAccess;
/// Gives an asset to the current runtime's store; returns it.
ScriptableObject* AdoptAsset(std::unique_ptr<ScriptableObject> asset);
/// Deep copy named "<name>(Clone)", owned by the store; null (error logged) for null or unregistered types.
ScriptableObject* InstantiateAsset(const ScriptableObject* original);
/// Logs that the asset at path is not of the expected type.
void ReportAssetType(std::string_view path, const ScriptableObject& asset, const std::type_info& expected);
}  // namespace detail

/// Base of designer data assets. Derive, give the class public fields or accessors and a Describe (see
/// registry.h), and author instances as JSON files under assets/data/ or assets/resources/.
/// Construct them through the loader, CreateInstance or Instantiate so the store owns them.
class ScriptableObject : public Object {
public:
    ScriptableObject();
    ~ScriptableObject() override;

    /// Path of the file it was loaded from, relative to the assets root ("data/Hair.json"); empty for
    /// copies and assets made in code.
    const std::string& assetPath() const { return assetPath_; }
    /// The registered type of this object (null when its class is not registered).
    const TypeInfo* type() const;

    /// A new default T owned by the current runtime's store (named ""). Callback-safe.
    template <class T>
    static T* CreateInstance() {
        static_assert(std::is_base_of_v<ScriptableObject, T>, "CreateInstance<T>: T must derive from ScriptableObject");
        auto owned = std::make_unique<T>();
        T* raw = owned.get();
        detail::AdoptAsset(std::move(owned));
        return raw;
    }

protected:
    /// A destroy marks the asset dead (Refs read null); the store frees it at the end of the frame.
    void OnDestroyRequested() override;

private:
    friend struct detail::AssetAccess;
    std::string assetPath_;
};

/// The asset store of the current runtime. Paths are relative to the assets root (Resources::root()), use
/// '/' and stay inside it ("..", absolute paths and back-slashes are refused). Main-thread only; callback-safe.
class Assets {
public:
    /// The data asset at path, loaded on first use; null (error logged naming the file) when the file is
    /// missing or bad, or when the asset is not a T.
    template <class T = ScriptableObject>
    static T* Load(std::string_view path) {
        static_assert(std::is_base_of_v<ScriptableObject, T>, "Assets::Load<T>: T must derive from ScriptableObject");
        ScriptableObject* a = LoadAsset(path);
        if (!a) return nullptr;
        if (T* t = dynamic_cast<T*>(a)) return t;
        detail::ReportAssetType(path, *a, typeid(T));
        return nullptr;
    }
    /// Non-template form of Load.
    static ScriptableObject* LoadAsset(std::string_view path);
    /// The template at path, loaded on first use; null (error logged) on failure.
    static Template* LoadTemplate(std::string_view path);
    /// A template or a data asset, whichever the file holds; null (error logged) on failure.
    static Object* LoadAny(std::string_view path);
    /// True when path is loaded and alive in the current runtime.
    static bool IsLoaded(std::string_view path);
    /// Forgets every cached asset and template of the current runtime (their Refs read null afterwards).
    static void UnloadAll();
};

/// A deep copy of a data asset named "<name>(Clone)" (references to other assets and templates are shared);
/// the original is never modified by the copy. Null (error logged) for null or unregistered types.
template <class T>
    requires std::is_base_of_v<ScriptableObject, T>
T* Instantiate(const T* original) {
    return static_cast<T*>(detail::InstantiateAsset(original));
}

}  // namespace Engine

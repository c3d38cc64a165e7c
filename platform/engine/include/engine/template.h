#pragma once
// Templates (object trees kept as assets) and Instantiate.
//
// A template is an object tree loaded once (from assets/templates/... or made in code) and kept outside
// every scene: it never wakes, is never found by look-ups and survives scene changes. Instantiate copies a
// template, or any live object tree:
//  - every object with its name, tag, layer, active flag and local pose, every registered component with
//    its enabled flag and registered fields (unregistered components are left out, error logged);
//  - references to objects and components inside the copied tree point into the copy, others are kept;
//  - the copy's root is named after the original followed by "(Clone)";
//  - an active copy wakes (Awake, OnEnable) before Instantiate returns, an inactive one when activated;
//    Start runs in the next frame's start phase. A beforeWake callback runs before any of it (injection);
//    while a WakeSuspender is alive the wake waits for it.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/gameobject.h"
#include "engine/math.h"
#include "engine/object.h"

namespace Engine {

class ScriptableObject;

namespace detail {
struct TemplateAccess;
}

/// An object tree kept as an asset. Owned by the current runtime's store; Refs read null once it is
/// destroyed or the runtime ends.
class Template final : public Object {
public:
    ~Template() override;

    /// Root of the kept tree (inactive holder, never woken); null once destroyed. Treat it as read-only.
    GameObject* root() const { return root_.get(); }
    /// Path relative to the assets root ("templates/Gate.json"); empty for templates made in code.
    const std::string& assetPath() const { return assetPath_; }
    /// The first T on the root, or null.
    template <class T>
    T* GetComponent() const {
        GameObject* r = root();
        return r ? r->GetComponent<T>() : nullptr;
    }

    /// A template holding a copy of original's tree (same names, no "(Clone)"); original is untouched.
    /// Null (error logged) for a null or dead original or without a runtime. Callback-safe.
    static Template* FromObject(const GameObject* original);
    /// A template parsed from JSON text in the template file form ({"root": {...}}); sourceName names it in
    /// error lines. Null (error logged) when the text is not a template.
    static Template* FromJson(std::string_view jsonText, std::string_view sourceName = "inline template");
    /// An empty template with a root object of that name, to be filled in code.
    static Template* Create(std::string name);

protected:
    /// Destroys the kept tree; Refs to the template read null.
    void OnDestroyRequested() override;

private:
    friend struct detail::TemplateAccess;
    Template();
    Ref<GameObject> root_;
    std::string assetPath_;
};

/// Placement and hooks of one Instantiate call.
struct InstantiateParams {
    /// Parent of the copy; null puts it at the root of the active scene (of the scene being built).
    Transform* parent = nullptr;
    /// True keeps the original's world pose under the new parent; false keeps its local pose.
    bool worldPositionStays = false;
    /// World position and rotation of the copy (both or neither); overrides worldPositionStays.
    std::optional<Vector3> position;
    std::optional<Quaternion> rotation;
    /// Runs on the copy's root after the copy is complete and before anything in it wakes.
    std::function<void(GameObject&)> beforeWake;
};

/// Copies an object tree (see above). Null (error logged) for a null or dead original. Callback-safe.
GameObject* Instantiate(const GameObject* original, const InstantiateParams& params);
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr, bool worldPositionStays = false);
GameObject* Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
/// Copies a template's tree; null (error logged) when the template or its tree is gone.
GameObject* Instantiate(const Template* original, const InstantiateParams& params);
GameObject* Instantiate(const Template* original, Transform* parent = nullptr, bool worldPositionStays = false);
GameObject* Instantiate(const Template* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
/// Copies the object of a component (its whole subtree) and returns the corresponding component on the
/// copy, or null.
Component* InstantiateComponent(const Component* original, const InstantiateParams& params);

namespace detail {
template <class T>
concept ComponentLike = std::is_polymorphic_v<T> && !std::is_base_of_v<ScriptableObject, T> &&
                        !std::is_same_v<T, GameObject> && !std::is_same_v<T, Template> && !std::is_same_v<T, Object>;
}  // namespace detail

/// Typed form: copies the component's object and returns the same component (a T) on the copy.
/// Works with interfaces implemented by components too.
template <class T>
    requires detail::ComponentLike<std::remove_cv_t<T>>
std::remove_cv_t<T>* Instantiate(T* original, const InstantiateParams& params) {
    using U = std::remove_cv_t<T>;
    const Component* c = original ? dynamic_cast<const Component*>(original) : nullptr;
    Component* copy = InstantiateComponent(c, params);
    return copy ? dynamic_cast<U*>(copy) : nullptr;
}
template <class T>
    requires detail::ComponentLike<std::remove_cv_t<T>>
std::remove_cv_t<T>* Instantiate(T* original, Transform* parent = nullptr, bool worldPositionStays = false) {
    InstantiateParams p;
    p.parent = parent;
    p.worldPositionStays = worldPositionStays;
    return Instantiate(original, p);
}
template <class T>
    requires detail::ComponentLike<std::remove_cv_t<T>>
std::remove_cv_t<T>* Instantiate(T* original, const Vector3& position, const Quaternion& rotation,
                                 Transform* parent = nullptr) {
    InstantiateParams p;
    p.parent = parent;
    p.position = position;
    p.rotation = rotation;
    return Instantiate(original, p);
}

/// Ref forms forward to the pointer forms (a dead Ref gives null, error logged).
template <class T, class... A>
auto Instantiate(const Ref<T>& original, A&&... args) -> decltype(Instantiate(original.get(), std::forward<A>(args)...)) {
    return Instantiate(original.get(), std::forward<A>(args)...);
}

}  // namespace Engine

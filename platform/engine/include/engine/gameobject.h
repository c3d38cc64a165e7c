#pragma once
// GameObject: a named node in a scene with a Transform and an ordered list of components; plus the global
// object look-ups (Find, FindWithTag, FindObjectsOfType).

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "engine/transform.h"

namespace Engine {

class GameObject final : public Object {
public:
    /// Creates an active object with a Transform, as the last child of parent, or as the last root of the
    /// active scene (of the scene being built during a scene load) when parent is null. The scene owns it.
    /// Callback-safe.
    static GameObject* Create(std::string name = "New Game Object", Transform* parent = nullptr);
    /// Same with a Transform subclass (UI rect transforms) as the first component.
    template <class TTransform>
    static GameObject* CreateWithTransform(std::string name, Transform* parent = nullptr) {
        static_assert(std::is_base_of_v<Transform, TTransform>);
        return CreateWithTransformInstance(std::move(name), parent, std::make_unique<TTransform>());
    }
    /// Non-template form of CreateWithTransform.
    static GameObject* CreateWithTransformInstance(std::string name, Transform* parent,
                                                   std::unique_ptr<Transform> transform);
    ~GameObject() override;

    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    /// Sets the own active flag; wakes / enables / disables components whose state changes (this object
    /// and its descendants, pre-order). Callback-safe.
    void SetActive(bool value);
    bool activeSelf() const { return activeSelf_; }
    /// Active itself and every ancestor.
    bool activeInHierarchy() const;

    /// Never null while alive.
    Transform* transform() const { return transform_; }
    /// Owning scene (the "DontDestroyOnLoad" scene after DontDestroyOnLoad). Never null while alive.
    Scene* scene() const { return scene_; }
    /// True between a Destroy call and the moment it takes effect, and during destruction.
    bool isPendingDestroy() const { return pendingDestroy_ || destroying_; }

    /// Constructs and attaches a component; if the object is active in the hierarchy (and no WakeSuspender
    /// is alive) Awake and OnEnable run before this returns. The object owns it. Callback-safe.
    template <class T, class... A>
    T* AddComponent(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent<T>: T must derive from Engine::Component");
        static_assert(!std::is_base_of_v<Transform, T>, "an object has exactly one Transform");
        BeginConstruct();
        std::unique_ptr<T> c;
        try {
            c = std::make_unique<T>(std::forward<A>(args)...);
        } catch (...) {
            EndConstruct();
            throw;
        }
        EndConstruct();
        T* raw = c.get();
        AddComponentInstance(std::move(c), HooksOf<T>());
        return raw;
    }
    /// Attaches an already-made component (generic factories); returns it. Same wake rules as AddComponent.
    Component* AddComponentInstance(std::unique_ptr<Component> component, HookMask hooks = kHookAll);
    /// First component (in component order) that is a T (as dynamic_cast tells: interfaces work), or nullptr.
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (c->alive())
                if (T* t = ComponentCast<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    bool TryGetComponent(T*& out) const {
        out = GetComponent<T>();
        return out != nullptr;
    }
    /// Every T on this object in component order.
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        GetComponents<T>(out);
        return out;
    }
    /// Appends to out (no allocation when out has room).
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : components_)
            if (c->alive())
                if (T* t = ComponentCast<T>(c.get())) out.push_back(t);
    }
    /// First T on this object or a descendant, depth first, self first (pre-order). Objects inactive in
    /// the hierarchy are skipped unless includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        return FindInChildren<T>(this, includeInactive);
    }
    /// Every T on this object and its descendants in pre-order.
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        GetComponentsInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return;
        CollectInChildren<T>(this, includeInactive, out);
    }
    /// First T on this object or its nearest ancestor. Inactive objects are skipped unless includeInactive.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const Transform* t = transform_; t; t = t->parent()) {
            const GameObject* go = t->gameObject();
            if (!includeInactive && !go->activeInHierarchy()) continue;
            if (T* c = go->GetComponent<T>()) return c;
        }
        return nullptr;
    }
    /// The existing T or a newly added one.
    template <class T>
    T* GetOrAddComponent() {
        if (T* c = GetComponent<T>()) return c;
        return AddComponent<T>();
    }
    /// Changes each time a component is added to or removed from this object. Equal numbers mean the same
    /// component list; for caches of something found among the components.
    std::uint64_t componentRevision() const { return componentRevision_; }
    /// Number of attached components (Transform included, at index 0).
    int componentCount() const { return static_cast<int>(components_.size()); }
    /// Component at index in component order, or nullptr when out of range.
    Component* GetComponentAt(int index) const {
        if (index < 0 || index >= componentCount()) return nullptr;
        return components_[static_cast<std::size_t>(index)].get();
    }

private:
    friend struct EngineAccess;
    explicit GameObject(std::string name, std::unique_ptr<Transform> transform);
    void BeginConstruct();
    void EndConstruct();

    template <class T>
    static T* FindInChildren(const GameObject* go, bool includeInactive) {
        if (T* c = go->GetComponent<T>()) return c;
        for (const Transform* child : go->transform_->children()) {
            const GameObject* cg = child->gameObject();
            if (!includeInactive && !cg->activeSelf_) continue;
            if (T* c = FindInChildren<T>(cg, includeInactive)) return c;
        }
        return nullptr;
    }
    template <class T>
    static void CollectInChildren(const GameObject* go, bool includeInactive, std::vector<T*>& out) {
        go->GetComponents<T>(out);
        for (const Transform* child : go->transform_->children()) {
            const GameObject* cg = child->gameObject();
            if (!includeInactive && !cg->activeSelf_) continue;
            CollectInChildren<T>(cg, includeInactive, out);
        }
    }

    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool pendingDestroy_ = false;
    bool pendingDestroyNow_ = false;  // queued for this frame's destroy step
    bool destroying_ = false;
    Transform* transform_ = nullptr;
    Scene* scene_ = nullptr;
    int sceneSlot_ = -1;  // index in the owning scene's storage
    int rootSlot_ = -1;   // index in the owning scene's root list while a root
    std::vector<std::unique_ptr<Component>, detail::BlockAllocator<std::unique_ptr<Component>>> components_;
    std::uint64_t componentRevision_ = 0;
};

// --- global look-ups (every loaded scene in scene order, then the DontDestroyOnLoad scene; hierarchy
// pre-order within a scene; only objects active in the hierarchy unless stated) ---

/// First active object with this name; a name containing '/' is a path from a root ("/A/B" or "A/B").
GameObject* Find(std::string_view name);
/// First active object with this tag, or nullptr.
GameObject* FindWithTag(std::string_view tag);
/// Every active object with this tag.
std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

namespace detail {
/// Calls fn(GameObject&) for every object of every loaded scene in look-up order; stops when fn returns
/// true. Inactive objects and their subtrees are skipped unless includeInactive. fn must not change the
/// hierarchy.
template <class Fn>
bool VisitObjects(const GameObject* go, bool includeInactive, Fn& fn) {
    if (!includeInactive && !go->activeSelf()) return false;
    if (fn(*const_cast<GameObject*>(go))) return true;
    for (const Transform* child : go->transform()->children())
        if (VisitObjects(child->gameObject(), includeInactive, fn)) return true;
    return false;
}
template <class Fn>
void ForEachObject(bool includeInactive, Fn&& fn) {
    for (Scene* s : SceneManager::lookupScenes())
        for (GameObject* root : s->roots())
            if (VisitObjects(root, includeInactive, fn)) return;
}
}  // namespace detail

namespace detail {
/// The groups of the runtime's index of components by type (one per dynamic type, Transforms excepted) whose
/// type is a T, for one look-up type T. MatchingGroups keeps it up to date: each new type is tested once, so
/// a look-up costs the matching groups, not every type. Groups found empty are tested again only after an
/// emptied group of the index got a component back.
struct TypeMatches {
    std::uint64_t world = 0;    // serial of the runtime these groups belong to (0: none yet)
    std::size_t seen = 0;       // groups of that runtime examined so far
    std::uint64_t refills = 0;  // the index's count of refilled groups when `unknown` was last tested
    std::vector<const std::vector<Component*>*> groups;   // of a type that is a T
    std::vector<const std::vector<Component*>*> unknown;  // were empty when examined
};
/// Brings m up to date with the current runtime (nothing without one); `is` tells whether a component is a T.
std::span<const std::vector<Component*>* const> MatchingGroups(TypeMatches& m, bool (*is)(const Component&));
}  // namespace detail

/// A component that is a T (interfaces work) on an active object of a loaded scene (any object of one
/// when includeInactive), or nullptr. Which one, when there are several, is unspecified: use it for
/// things a scene holds once. Looks in an index by type: costs the types that are a T, not every object
/// (nor every type), so it may be called every frame.
template <class T>
T* FindAnyObjectOfType(bool includeInactive = false) {
    static detail::TypeMatches matches;  // one per T (main thread only, as every look-up)
    const auto is = [](const Component& c) { return ComponentCast<T>(&c) != nullptr; };
    for (const std::vector<Component*>* group : detail::MatchingGroups(matches, is)) {
        for (Component* c : *group) {
            const GameObject* go = c->gameObject();
            if (!c->alive() || go == nullptr || go->scene() == nullptr || !go->scene()->isLoaded()) continue;
            if (!includeInactive && !go->activeInHierarchy()) continue;
            return ComponentCast<T>(c);
        }
    }
    return nullptr;
}

/// First component that is a T (interfaces work) on an active object (or any object when includeInactive),
/// in hierarchy order. Everything the hierarchy walk can find is live, active as asked, in a loaded scene and
/// in the type index, so the index is asked first: a look-up that finds nothing (a hint already gone, a
/// service torn down) costs the types that are a T, not a walk of every object.
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    if (FindAnyObjectOfType<T>(includeInactive) == nullptr) return nullptr;
    T* found = nullptr;
    detail::ForEachObject(includeInactive, [&](GameObject& go) {
        found = go.GetComponent<T>();
        return found != nullptr;
    });
    return found;
}

/// Every component that is a T, in look-up order.
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> out;
    detail::ForEachObject(includeInactive, [&](GameObject& go) {
        go.GetComponents<T>(out);
        return false;
    });
    return out;
}

// --- Component forwarders ---
template <class T>
T* Component::GetComponent() const {
    return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}
template <class T>
std::vector<T*> Component::GetComponents() const {
    return gameObject_ ? gameObject_->GetComponents<T>() : std::vector<T*>{};
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_ ? gameObject_->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return gameObject_ ? gameObject_->GetComponentsInChildren<T>(includeInactive) : std::vector<T*>{};
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return gameObject_ ? gameObject_->GetComponentInParent<T>(includeInactive) : nullptr;
}
template <class T>
bool Component::TryGetComponent(T*& out) const {
    out = GetComponent<T>();
    return out != nullptr;
}

}  // namespace Engine

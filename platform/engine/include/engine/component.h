#pragma once
// Component: behaviour attached to a GameObject, with the lifecycle hooks the frame loop calls.

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/object.h"

namespace Engine {

class GameObject;
class Transform;
class Scene;
class Component;
class TypeInfo;

namespace detail {
/// What casting a component of one dynamic type to each look-up type gives, learnt on the first cast and
/// kept for the process (types do not change): the byte offset from the Component to the target, or
/// kNoTarget. The look-ups use it in place of a dynamic_cast per component. Main thread only, as every
/// look-up.
struct CastFacts {
    static constexpr std::int32_t kUnknown = std::numeric_limits<std::int32_t>::min();
    static constexpr std::int32_t kNoTarget = kUnknown + 1;
    std::vector<std::int32_t> offsets;  // by look-up type slot (CastSlot)
    // Other per-type answers the engine looks up for each component it makes or copies.
    const TypeInfo* registered = nullptr;           // the registry's entry once found (entries stay)
    std::uint64_t indexWorld = 0;                   // serial of the world whose index group is below
    std::vector<Component*>* indexGroup = nullptr;  // that world's group of this type
};
/// The facts of a dynamic type (made on first use; never freed).
CastFacts* CastFactsOf(const std::type_info& type);
/// A new slot for one look-up type.
std::size_t NewCastSlot();
template <class T>
std::size_t CastSlot() {
    static const std::size_t slot = NewCastSlot();
    return slot;
}
void LearnCast(CastFacts& facts, std::size_t slot, std::int32_t offset);
}  // namespace detail

/// dynamic_cast<T*>(c), the same answer, at the cost of an array read once the component's dynamic type
/// has been cast to T before. For components attached to an object (others take the dynamic_cast).
template <class T>
T* ComponentCast(Component* c);
template <class T>
const T* ComponentCast(const Component* c) {
    return ComponentCast<const T>(const_cast<Component*>(c));
}

/// Which per-frame hooks a component takes part in. Components that do not override Update / LateUpdate
/// stay off the per-frame lists, so thousands of idle components cost nothing per frame.
using HookMask = std::uint8_t;
inline constexpr HookMask kHookNone = 0;
inline constexpr HookMask kHookUpdate = 1;
inline constexpr HookMask kHookLateUpdate = 2;
inline constexpr HookMask kHookAll = kHookUpdate | kHookLateUpdate;

/// Component lifecycle (all hooks run on the main loop; exceptions they throw are caught and logged):
///  - Awake: once, when the component is added to an object active in the hierarchy (inside AddComponent),
///    or when its object first becomes active in the hierarchy; not while a WakeSuspender is alive.
///    Runtime::beforeAwake() is raised just before it (injection point).
///  - OnEnable / OnDisable: each time the component becomes (in)active-and-enabled (object activation,
///    SetEnabled, destroy). OnEnable follows Awake directly.
///  - Start: once, in the start phase of the next frame after the first OnEnable (even when enabled during
///    a frame's start phase); always before the first Update. A component disabled before it started
///    starts in the first frame after it is enabled again.
///  - Update / LateUpdate: every frame while active and enabled, after Start.
///  - OnDestroy: when destroyed, only if it had woken (also on scene unload and runtime teardown).
///  - OnApplicationPause / Focus / Quit: sent to every live woken component.
class Component : public Object {
public:
    Component();
    ~Component() override;

    /// Owning object; valid from the constructor on when created by AddComponent. Never null once attached.
    GameObject* gameObject() const { return gameObject_; }
    /// The owning object's transform.
    Transform* transform() const;
    /// The user's enabled flag (default true). Transform is always enabled.
    bool enabled() const { return enabled_; }
    /// Changes the enabled flag; runs OnEnable / OnDisable when the effective state changes. Callback-safe.
    void SetEnabled(bool value);
    /// True after OnEnable ran and before OnDisable: object active in hierarchy, enabled, woken, not destroyed.
    bool isActiveAndEnabled() const { return activeEnabled_; }
    /// The object's name.
    const std::string& name() const override;
    /// Renames the object.
    void SetName(std::string name) override;
    /// The object's tag.
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    /// Forwarders to the owning object (defined in gameobject.h).
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    template <class T>
    bool TryGetComponent(T*& out) const;

    /// Lifecycle hooks; override in game code. Do not call them directly.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) { (void)paused; }
    virtual void OnApplicationFocus(bool focused) { (void)focused; }
    virtual void OnApplicationQuit() {}

    /// Which per-frame lists this component joins (set when attached; see HooksOf).
    HookMask hooks() const { return hooks_; }
    bool hasWoken() const { return awoken_; }
    bool hasStarted() const { return started_; }

protected:
    /// Leaves or rejoins the per-frame lists (for components that idle most of the time). Callback-safe;
    /// takes effect for the next pass.
    void SetHooks(HookMask hooks);

private:
    friend struct EngineAccess;
    friend class GameObject;
    template <class T>
    friend T* ComponentCast(Component* c);
    GameObject* gameObject_ = nullptr;
    detail::CastFacts* castFacts_ = nullptr;  // of the dynamic type; set when attached (fully constructed)
    bool enabled_ = true;
    bool awoken_ = false;
    bool activeEnabled_ = false;
    bool started_ = false;
    bool destroying_ = false;
    HookMask hooks_ = kHookAll;
    // Slots in the runtime's start / update / late-update lists (-1 = not listed).
    int startSlot_ = -1;
    int updateSlot_ = -1;
    int lateSlot_ = -1;
    // Place in the runtime's index of components by type (null group = not indexed).
    std::vector<Component*>* typeGroup_ = nullptr;
    std::size_t typeSlot_ = 0;
};

template <class T>
T* ComponentCast(Component* c) {
    if constexpr (std::is_base_of_v<T, Component>) {
        return c;
    } else {
        if (c == nullptr) return nullptr;
        detail::CastFacts* facts = c->castFacts_;
        if (facts == nullptr) return dynamic_cast<T*>(c);
        const std::size_t slot = detail::CastSlot<std::remove_cv_t<T>>();
        if (slot < facts->offsets.size()) {
            const std::int32_t offset = facts->offsets[slot];
            if (offset == detail::CastFacts::kNoTarget) return nullptr;
            // One dynamic type lays out its bases at fixed offsets, so the learnt offset holds for every
            // component of that type.
            if (offset != detail::CastFacts::kUnknown)
                return reinterpret_cast<T*>(reinterpret_cast<char*>(c) + offset);
        }
        T* t = dynamic_cast<T*>(c);
        detail::LearnCast(*facts, slot,
                          t == nullptr ? detail::CastFacts::kNoTarget
                                       : static_cast<std::int32_t>(reinterpret_cast<const char*>(t) -
                                                                   reinterpret_cast<const char*>(c)));
        return t;
    }
}

namespace detail {
template <class T, class F>
constexpr bool Overrides(F) {
    return !std::is_same_v<F, void (Component::*)()>;
}
}  // namespace detail

/// The per-frame hooks a type overrides, found at compile time (an inaccessible or overloaded hook counts
/// as overridden). Used by AddComponent<T>; factories that attach components generically pass it along.
template <class T>
constexpr HookMask HooksOf() {
    static_assert(std::is_base_of_v<Component, T>);
    HookMask m = kHookNone;
    if constexpr (requires { &T::Update; }) {
        if (detail::Overrides<T>(&T::Update)) m |= kHookUpdate;
    } else {
        m |= kHookUpdate;
    }
    if constexpr (requires { &T::LateUpdate; }) {
        if (detail::Overrides<T>(&T::LateUpdate)) m |= kHookLateUpdate;
    } else {
        m |= kHookLateUpdate;
    }
    return m;
}

}  // namespace Engine

// Transform and GameObject complete the picture (GameObject defines the forwarders above).
#include "engine/transform.h"

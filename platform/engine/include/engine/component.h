#pragma once
// Component: behaviour attached to a GameObject, with the lifecycle hooks the frame loop calls.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/object.h"

namespace Engine {

class GameObject;
class Transform;
class Scene;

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
    GameObject* gameObject_ = nullptr;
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

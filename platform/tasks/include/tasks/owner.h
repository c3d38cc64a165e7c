#pragma once
// Owner: what a task, routine or delayed call is bound to. Work bound to an object stops when the object is
// destroyed (its scene unloading destroys it too); work bound to a scene stops when the scene starts to unload.

#include <cstddef>
#include <cstdint>

#include "engine/object.h"

namespace Engine {
class GameObject;
class Scene;
}  // namespace Engine

namespace Tasks {

/// A value naming the owner; holds only a weak handle, so keeping one never keeps the owner alive. All members
/// are callback-safe. A scene owner must not outlive its runtime.
class Owner {
public:
    /// What the owner is.
    enum class Kind : std::uint8_t { None, Object, Scene };

    /// No owner: the work runs until it ends by itself.
    Owner() = default;
    Owner(std::nullptr_t) {}  // NOLINT: implicit on purpose
    /// A game object, a component or any engine object. A null pointer means no owner; a dead one is an owner
    /// that is already gone (binding to it stops the work at once).
    Owner(Engine::Object* object);  // NOLINT: implicit on purpose
    /// A scene (null means no owner).
    Owner(Engine::Scene* scene);  // NOLINT: implicit on purpose
    /// From a weak handle; a handle whose object is gone gives a gone owner.
    template <class T>
    Owner(const Engine::Ref<T>& ref)  // NOLINT: implicit on purpose
        : Owner(FromRef(ref.get(), ref.raw() != nullptr)) {}

    /// None, Object or Scene.
    Kind kind() const noexcept { return kind_; }
    /// True for "no owner".
    bool IsNone() const noexcept { return kind_ == Kind::None; }
    /// True for no owner, a live object or a loaded scene.
    bool IsAlive() const;
    /// True when alive and, for objects on a game object, that game object is active in the hierarchy.
    bool IsActive() const;
    /// Instance id of the object or handle of the scene (0 for none).
    int key() const noexcept { return key_; }
    /// The object while alive, else null.
    Engine::Object* object() const { return object_.get(); }
    /// The scene owner, or null.
    Engine::Scene* scene() const noexcept { return scene_; }

    /// Same kind and same object / scene.
    friend bool operator==(const Owner& a, const Owner& b) noexcept {
        return a.kind_ == b.kind_ && a.key_ == b.key_;
    }

private:
    template <class T>
    static Owner FromRef(T* live, bool wasSet) {
        if (live) return Owner(const_cast<Engine::Object*>(Engine::detail::AsObject(live)));
        Owner gone;
        if (wasSet) gone.kind_ = Kind::Object;  // set once, now dead
        return gone;
    }

    Kind kind_ = Kind::None;
    int key_ = 0;
    Engine::Ref<Engine::Object> object_;
    Engine::GameObject* gameObject_ = nullptr;  // read only while object_ is alive
    Engine::Scene* scene_ = nullptr;
};

}  // namespace Tasks

#pragma once
// The finish persons: a man and a woman of a finish scene, thin wrappers around their animators whose
// operations level templates bind to events. Nothing else in the game calls them. When a person wakes it
// takes its animator and subscribes its events (none in the base); when destroyed it unsubscribes them.

#include <string_view>

#include "effects/animator.h"
#include "engine/component.h"
#include "engine/gameobject.h"
#include "engine/object.h"
#include "engine/registry.h"

namespace HalvixGames {

class BasePersonController : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.BasePersonController";
    static constexpr std::string_view Fail = "Fail";
    static constexpr std::string_view Success = "Success";

    void Awake() override {
        Initialize();
        SubscribeEvents();
    }
    void OnDestroy() override { UnSubscribeEvents(); }

    /// Takes the animator from the person's own object.
    virtual void Initialize();
    /// Nothing in the base.
    virtual void SubscribeEvents() {}
    /// Nothing in the base.
    virtual void UnSubscribeEvents() {}

    /// Fires the trigger "Fail"; nothing without an animator.
    void PlayFailAnimation() { SetAnimatorTrigger(Fail); }
    /// Fires the trigger "Success"; nothing without an animator.
    void PlaySuccessAnimation() { SetAnimatorTrigger(Success); }

    static void Describe(Engine::TypeBuilder<BasePersonController>& t);

protected:
    Effects::Animator* Animator() const { return _animator.get(); }
    void SetAnimator(Effects::Animator* value) { _animator = value; }
    /// Sets the flag / fires the trigger; nothing without an animator.
    void SetAnimatorBool(std::string_view name, bool value);
    void SetAnimatorTrigger(std::string_view name);

private:
    Engine::Ref<Effects::Animator> _animator;
};

/// The man: knows where the woman walks on failure and on success (authored, read by nothing in the game).
class ManController : public BasePersonController {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.ManController";
    Engine::GameObject* WomanFailWalkTarget() const { return _womanFailWalkTarget.get(); }
    void SetWomanFailWalkTarget(Engine::GameObject* value) { _womanFailWalkTarget = value; }
    Engine::GameObject* WomanSuccessWalkTarget() const { return _womanSuccessWalkTarget.get(); }
    void SetWomanSuccessWalkTarget(Engine::GameObject* value) { _womanSuccessWalkTarget = value; }
    static void Describe(Engine::TypeBuilder<ManController>& t);

private:
    Engine::Ref<Engine::GameObject> _womanFailWalkTarget;
    Engine::Ref<Engine::GameObject> _womanSuccessWalkTarget;
};

/// The woman: walks on an animator flag; HairParent is where a hair is attached (authored).
class WomanController : public BasePersonController {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.WomanController";
    static constexpr std::string_view Walk = "Walk";
    /// Sets the animator flag "Walk".
    void ControlWalkAnimation(bool isActive) { SetAnimatorBool(Walk, isActive); }
    Engine::GameObject* HairParent() const { return _hairParent.get(); }
    void SetHairParent(Engine::GameObject* value) { _hairParent = value; }
    static void Describe(Engine::TypeBuilder<WomanController>& t);

private:
    Engine::Ref<Engine::GameObject> _hairParent;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::BasePersonController);
HX_REGISTER(HalvixGames::ManController);
HX_REGISTER(HalvixGames::WomanController);

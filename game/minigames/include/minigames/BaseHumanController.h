#pragma once
// Base of the game's human figures (carriers, opponents): animation kinds mapped to animator parameters,
// and the body switched between animated and ragdoll physics.

#include <string_view>
#include <vector>

#include "effects/animator.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "minigames/CharacterAnimType.h"
#include "physics/rigidbody.h"
#include "tween/tween.h"

namespace HalvixGames {

class BaseHumanController : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.BaseHumanController";

    /// Fills AnimatorHashList with the parameter hashes of the animation kinds, in kind order.
    BaseHumanController();

    /// Finds the animator and the body's rigid body on its own object, then DeactivateRagdoll. Runs when
    /// the human wakes; overrides call the base.
    virtual void Initialize();
    /// Every limb body becomes kinematic with speculative continuous collision detection.
    void DeactivateRagdoll();
    /// For every limb body: the animator is disabled, the body becomes non-kinematic with continuous
    /// collision detection (no limb bodies: the animator stays enabled).
    void ActivateRagdoll();
    /// Adds the impulse direction x force to every limb body, in list order (dead entries skipped).
    void ApplyForceToRagdoll(const Engine::Vector3& direction, float force);
    /// Every limb body's collider, where it has one, becomes a trigger.
    void MakeRagdollTrigger();
    /// Fires the trigger parameter of the kind; nothing without an animator or for StandUp.
    void ControlAnimation(CharacterAnimType characterAnimType);
    /// Sets the bool parameter of the kind; nothing without an animator or for StandUp.
    void ControlAnimation(CharacterAnimType characterAnimType, bool isActive);

    /// Tweens the animator layer's weight from 0 (whatever it showed) to weight in duration seconds with
    /// the tween library's default ease; a layer-weight tween this human started earlier is stopped first.
    /// The tween dies with the human. Callback-safe.
    void SetLayerWeight(int layerIndex, float weight, float duration);
    /// The value of the running (or last) layer-weight tween.
    float CurrentWeight() const { return _currentWeight; }

    /// Parameter hashes of the kinds Run .. GetUp without StandUp (14 entries, kind order).
    const std::vector<int>& AnimatorHashList() const { return _animatorHashList; }
    /// The animator found at wake (null when none or gone).
    Effects::Animator* Animator() const { return _animator.get(); }
    /// The body's own rigid body found at wake (null when none or gone).
    Physics::Rigidbody* Rigidbody() const { return _rigidbody.get(); }
    /// The limbs' rigid bodies (authored; entries read null once destroyed).
    const std::vector<Engine::Ref<Physics::Rigidbody>>& RagdollRigidbodyList() const { return _ragdollRigidbodyList; }
    std::vector<Engine::Ref<Physics::Rigidbody>>& RagdollRigidbodyList() { return _ragdollRigidbodyList; }

    /// Wake step: runs Initialize.
    void Awake() override { Initialize(); }

    static void Describe(Engine::TypeBuilder<BaseHumanController>& t);

protected:
    /// Hash of a kind's parameter, or 0 for StandUp and unknown kinds.
    int HashOf(CharacterAnimType kind) const;

private:
    // Animator access (each does nothing without an animator).
    void FindAnimator();
    void SetAnimatorEnabled(bool enabled);
    void FireAnimatorTrigger(int hash);
    void SetAnimatorBool(int hash, bool value);

    std::vector<int> _animatorHashList;
    Engine::Ref<Effects::Animator> _animator;
    Engine::Ref<Physics::Rigidbody> _rigidbody;
    std::vector<Engine::Ref<Physics::Rigidbody>> _ragdollRigidbodyList;
    float _currentWeight = 0.0f;
    Tweening::Tween _layerWeightTween;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::BaseHumanController);

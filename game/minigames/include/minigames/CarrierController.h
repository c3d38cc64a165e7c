#pragma once
// A carrier: the character that waits at a carrier pick-up and, once taken over, carries the runner's hair
// on its head. States: waiting (indicator shown), hidden (scaled to 0 and inactive), carried, dropped or
// fallen (detached and removed 2 s later).

#include <string_view>

#include "effects/particles.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/transform.h"
#include "minigames/BaseHumanController.h"
#include "runner/IHairOperation.h"

namespace HalvixGames {

class CarrierController : public BaseHumanController {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.CarrierController";
    /// Scale of a shown carrier and the show / hide time.
    static constexpr float kShownScale = 1.25f;
    static constexpr float kShowHideDuration = 0.4f;
    /// Seconds between a drop and the removal of the carrier's object.
    static constexpr float kRemoveAfterDropDelay = 2.0f;
    /// Time the indicator takes to shrink away once the carrier is taken over.
    static constexpr float kIndicatorHideDuration = 0.5f;

    /// The base initialisation.
    void Initialize() override;
    /// Shows the object and tweens its scale to 1.25 in 0.4 s (OutBack). Callback-safe.
    void ActivateCarrier();
    /// Tweens the scale to 0 in 0.4 s (InBack), then hides the object. Callback-safe.
    void DeactivateCarrier();
    /// The carrier is taken over: the indicator's scale tweens to 0 in 0.5 s (InBack), then the indicator's
    /// object is hidden. Nothing without an indicator. Callback-safe.
    void OnTakeOverCarrier();
    /// Detaches the carrier from its parent (keeping its world pose) and removes its object 2 s later
    /// through the scene's delayed calls (the engine's delayed destroy when the scene has no delayed-call
    /// host). Callback-safe.
    void DropCharacter();
    /// The body's rigid body turns non-kinematic with continuous collision detection, the ragdoll turns on,
    /// its colliders become triggers when isRagdollTrigger, then DropCharacter. Callback-safe.
    void FallCharacter(bool isRagdollTrigger);

    /// The marker shown above a waiting carrier (null when unset).
    Effects::ParticleSystem* IndicatorParticle() const { return _indicatorParticle.get(); }
    void SetIndicatorParticle(Effects::ParticleSystem* value) { _indicatorParticle = value; }
    /// The point on the carrier's head under which the runner's hair sits (null when unset).
    Engine::Transform* HairTargetTransform() const { return _hairTargetTransform.get(); }
    /// The carrier's body colliders for the dangling hair (authored).
    const HairBoneColliderList& HairColliderList() const { return _hairBoneColliderList; }
    void SetHairTargetTransform(Engine::Transform* value) { _hairTargetTransform = value; }

    static void Describe(Engine::TypeBuilder<CarrierController>& t);

private:
    Engine::Ref<Effects::ParticleSystem> _indicatorParticle;
    Engine::Ref<Engine::Transform> _hairTargetTransform;
    HairBoneColliderList _hairBoneColliderList;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::CarrierController);

#pragma once
// What every hair controller offers; the rest of the game changes hair only through it. The runner's hair,
// opponents' hair and the finish sections all drive the same operations.

#include <string_view>
#include <vector>

#include "effects/hair_bones.h"
#include "engine/object.h"
#include "engine/transform.h"
#include "runner/ColorData.h"
#include "runner/HairData.h"

namespace HalvixGames {

/// Colliders that dangling hair bones must not pass through (a carrier's body, the plane under the hair).
using HairBoneColliderList = std::vector<Engine::Ref<Effects::HairBoneColliderBase>>;

class IHairOperation {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.GameAssets.Scripts.IHairOperation";

    virtual ~IHairOperation() = default;

    /// The controller's own hair record (not a copy); valid while the controller lives.
    virtual HairData& GetHairData() = 0;
    /// Fires the trigger "HairSlap" on the hair's animator, if one is set.
    virtual void PlayHairSlapAnimation() = 0;
    /// Enables or disables every hair bone of the hair.
    virtual void ControlHairBones(bool isActive) = 0;
    /// Same as ControlHairBones (the name the mini-games use).
    void ControlHairPhysics(bool isActive) { ControlHairBones(isActive); }
    /// Adds each collider to every hair bone; a null list does nothing.
    virtual void AddHairBoneCollider(const HairBoneColliderList* colliders) = 0;
    /// Removes each collider from every hair bone; a null list does nothing.
    virtual void RemoveHairBoneCollider(const HairBoneColliderList* colliders) = 0;
    /// The hair sits on a carrier: continuous growth on, then the kind's activation hook.
    virtual void ActivateAutoGrow() = 0;
    /// Continuous growth off.
    virtual void DeactivateAutoGrow() = 0;
    /// Sets the record's blend value to 0.
    virtual void ResetBlendValue() = 0;
    /// End-of-level hook.
    virtual void OnLevelFinished() = 0;
    /// One length step shorter.
    virtual void ShortenHair() = 0;
    /// One length step longer.
    virtual void LenghtenHair() = 0;
    /// Shows the hair object and applies a copy of the record.
    virtual void ActivateHair(const HairData& hairData) = 0;
    /// Hides the hair object; growth off; blend pause cleared.
    virtual void DeactivateHair() = 0;
    /// Stores a copy of the record and shows it at once, without animation.
    virtual void SetCurrentHairData(const HairData& hairData) = 0;
    /// The point above the hair that the hair-length label follows (may be null).
    virtual Engine::Transform* GetProgressBarReferenceTransform() = 0;
    /// Always 0 (kept for the interface's callers).
    virtual int GetHairPartIndex(const HairData& hairData) = 0;
    /// Copies the colour type into the record and tweens the hair material to the colour.
    virtual void ChangeColor(const ColorData& colorData) = 0;
    /// Gives the hair its own material copy, so later recolouring touches this hair only.
    virtual void CreateMaterialInstance() = 0;
    /// Soap feedback on the hair.
    virtual void PlaySoapParticle() = 0;
    /// Shower feedback on the hair.
    virtual void PlayShowerParticle() = 0;
    /// Dirt onto one part (line hair only).
    virtual void ActivateDirt(int partIndex) = 0;
    /// Mess onto one part (line hair only).
    virtual void ActivateMess(int partIndex) = 0;
    /// Dirt off one part (line hair only).
    virtual void DeactivateDirt(int partIndex) = 0;
    /// Mess off one part (line hair only).
    virtual void DeactivateMess(int partIndex) = 0;
    /// The whole hair becomes dirty.
    virtual void ManageDirt() = 0;
    /// The whole hair becomes messy.
    virtual void ManageMess() = 0;
    /// The whole hair is washed clean of dirt.
    virtual void ManageSoap() = 0;
    /// The whole hair is combed free of mess.
    virtual void ManageComb() = 0;
    /// One frame of carrier growth (called by the controller's own per-frame routine).
    virtual void ContinuousHairGrow() = 0;
};

}  // namespace HalvixGames

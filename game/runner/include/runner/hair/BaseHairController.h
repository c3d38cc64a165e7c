#pragma once
// The base of every hair on a head (the runner's hair kinds and opponents' hair). It owns the hair's own
// HairData, the two flags that gate growth on a carrier, the slap animator, the hair bones and the label's
// reference point, and gives each IHairOperation member a base behaviour the line kinds and the afro extend.
//
// Life: Initialize runs when the component wakes; the runner's hair runs it once more during its set-up, so
// every override is safe to run twice. UpdateFunction runs every frame while the component is active (an
// inactive hair neither grows nor blends). Carrier growth runs in a frame only while both IsCarrierActive
// and IsAutoGrowActive are true; a kind's blend queue clears IsAutoGrowActive while it holds an operation.
// Main thread only; every member may be called from inside callbacks (contacts, tween callbacks).

#include <string_view>
#include <utility>
#include <vector>

#include "effects/animator.h"
#include "effects/hair_bones.h"
#include "effects/particles.h"
#include "effects/renderer.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/transform.h"
#include "runner/ColorData.h"
#include "runner/HairData.h"
#include "runner/IHairOperation.h"

namespace HalvixGames {

class ItemService;

/// What a hair controller needs from the runner's hair component that owns it: the in-between length of
/// carrier growth goes on to the runner's length label through it. Implemented by the runner's hair
/// component; opponents' hair has no owner.
class IHairControllerOwner {
public:
    virtual ~IHairControllerOwner() = default;
    /// One frame of carrier growth: partIndex the step being grown, blendValue the hair's blend, amount the
    /// grown share of the step on the label's 0..10 scale. Called from inside the controller's update.
    virtual void UpdateAutoGrowHairLengthText(int partIndex, float blendValue, float amount) = 0;
};

/// Shared base of the per-mesh records of line and sphere hair. The two blend keys are reached through the
/// derived records' properties, since each family writes them into its own blend-shape indexes.
class BaseHairPartData {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.BaseHairPartData";

    /// The mesh whose blend shapes show length, dirt and mess (null when unset or destroyed).
    Effects::SkinnedMeshRenderer* Renderer() const { return _renderer.get(); }
    void SetRenderer(Effects::SkinnedMeshRenderer* renderer) { _renderer = renderer; }
    /// Authored; no operation plays it.
    Effects::ParticleSystem* SoapParticle() const { return _soapParticle.get(); }
    void SetSoapParticle(Effects::ParticleSystem* particle) { _soapParticle = particle; }
    /// Played by the soap and shower feedback of the kinds.
    Effects::ParticleSystem* ShowerParticle() const { return _showerParticle.get(); }
    void SetShowerParticle(Effects::ParticleSystem* particle) { _showerParticle = particle; }

    static void Describe(Engine::TypeBuilder<BaseHairPartData>& t);

protected:
    /// Writes weight into blend shape index of the renderer, when there is one with that shape.
    void WriteBlendShape(int index, float weight) const;

    float _dirtBlendKey = 0.0f;
    float _messBlendKey = 0.0f;
    Engine::Ref<Effects::SkinnedMeshRenderer> _renderer;
    Engine::Ref<Effects::ParticleSystem> _soapParticle;
    Engine::Ref<Effects::ParticleSystem> _showerParticle;
};

class BaseHairController : public Engine::Component, public IHairOperation {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.GameAssets.Scripts.BaseHairController";
    /// Name of the animator trigger the slap fires.
    static constexpr std::string_view kHairSlapTrigger = "HairSlap";

    BaseHairController();
    ~BaseHairController() override;

    // --- engine hooks ---

    /// Runs Initialize (the kind's override).
    void Awake() override { Initialize(); }
    /// Runs UpdateFunction (the kind's override).
    void Update() override { UpdateFunction(); }

    // --- virtual operations (base behaviour; the kinds extend them) ---

    /// Growth no longer paused. Safe to run twice.
    virtual void Initialize();
    /// One frame: carrier growth (the kinds add their blend queue).
    virtual void UpdateFunction();
    /// Hook run by ActivateAutoGrow after the carrier flag is set; nothing in the base.
    virtual void OnAutoHairGrowActivated() {}

    void ActivateDirt(int partIndex) override { (void)partIndex; }
    void ActivateMess(int partIndex) override { (void)partIndex; }
    void DeactivateDirt(int partIndex) override { (void)partIndex; }
    void DeactivateMess(int partIndex) override { (void)partIndex; }
    void ShortenHair() override {}
    void LenghtenHair() override {}
    /// Always 0.
    int GetHairPartIndex(const ::HalvixGames::HairData& hairData) override;
    void CreateMaterialInstance() override {}
    void PlaySoapParticle() override {}
    void PlayShowerParticle() override {}
    void ContinuousHairGrow() override {}
    void OnLevelFinished() override {}
    /// Carrier flag on, then OnAutoHairGrowActivated.
    void ActivateAutoGrow() override;
    /// Carrier flag off.
    void DeactivateAutoGrow() override;
    /// Stores a fresh copy of hairData (later changes of the caller's record do not reach the hair).
    void SetCurrentHairData(const ::HalvixGames::HairData& hairData) override;
    /// Copies the colour type into the hair's record.
    void ChangeColor(const ColorData& colorData) override;
    /// Shows the controller's object, then SetCurrentHairData (the kind's override).
    void ActivateHair(const ::HalvixGames::HairData& hairData) override;
    /// Hides the controller's object; carrier flag off; growth pause cleared.
    void DeactivateHair() override;
    /// Record dirty.
    void ManageDirt() override;
    /// Record messy.
    void ManageMess() override;
    /// Record clean of dirt.
    void ManageSoap() override;
    /// Record combed.
    void ManageComb() override;

    // --- operations the base serves directly ---

    /// The controller's own record (not a copy).
    ::HalvixGames::HairData& GetHairData() final { return _hairData; }
    /// Fires "HairSlap" on the animator when one is set.
    void PlayHairSlapAnimation() override;
    /// Enables or disables every hair bone chain of the list (missing entries skipped).
    void ControlHairBones(bool isActive) override;
    /// For every bone and every collider of the list, in order: appended (duplicates kept). Null: nothing.
    void AddHairBoneCollider(const HairBoneColliderList* colliders) override;
    /// The same walk, removing one occurrence of each collider from each bone. Null: nothing.
    void RemoveHairBoneCollider(const HairBoneColliderList* colliders) override;
    /// Record's blend value = 0.
    void ResetBlendValue() override;
    /// The authored point above the hair (null when unset).
    Engine::Transform* GetProgressBarReferenceTransform() override { return _progressBarReferencePointTransform.get(); }

    // --- properties ---

    bool IsCarrierActive() const { return _isCarrierActive; }
    void SetIsCarrierActive(bool value) { _isCarrierActive = value; }
    bool IsAutoGrowActive() const { return _isAutoGrowActive; }
    void SetIsAutoGrowActive(bool value) { _isAutoGrowActive = value; }
    /// The controller's own record.
    const ::HalvixGames::HairData& HairData() const { return _hairData; }
    /// Replaces the record as it is (no display change; SetCurrentHairData also shows it).
    void SetHairData(const ::HalvixGames::HairData& value) { _hairData = value; }
    Engine::Transform* ProgressBarReferencePointTransform() const { return _progressBarReferencePointTransform.get(); }
    void SetProgressBarReferencePointTransform(Engine::Transform* value) { _progressBarReferencePointTransform = value; }
    /// The authored bone chains (entries may read null once destroyed).
    const std::vector<Engine::Ref<Effects::HairBoneChain>>& HairBoneList() const { return _hairBoneList; }
    void SetHairBoneList(std::vector<Engine::Ref<Effects::HairBoneChain>> value) { _hairBoneList = std::move(value); }
    /// The runner's hair component that owns this controller (null for opponents' hair).
    IHairControllerOwner* PlayerHairController() const { return _playerHairController.get(); }
    void SetPlayerHairController(IHairControllerOwner* owner) { _playerHairController = owner; }
    /// Sets the animator that receives the slap trigger (authoring in code).
    void SetAnimator(Effects::Animator* animator) { _animator = animator; }
    /// Animator parameter id of the trigger "HairSlap".
    int HairSlapId() const { return HairSlap; }

    static void Describe(Engine::TypeBuilder<BaseHairController>& t);

protected:
    /// The cached item registry; looked up (and cached) again when unset or destroyed. May be null.
    ItemService* GetItemService();
    /// The authored animator (null when unset).
    Effects::Animator* Animator() const { return _animator.get(); }
    /// Hands one growth frame on to the owner's label; nothing without an owner.
    void ReportAutoGrowLength(int partIndex, float blendValue, float amount);
    /// Record step one lower / higher through the clamping setter, without integer overflow.
    void StepDown();
    void StepUp();

    const int HairSlap;
    bool _isCarrierActive = false;
    bool _isAutoGrowActive = false;
    ::HalvixGames::HairData _hairData;
    Engine::Ref<Engine::Transform> _progressBarReferencePointTransform;
    Engine::Ref<Effects::Animator> _animator;
    std::vector<Engine::Ref<Effects::HairBoneChain>> _hairBoneList;
    Engine::Ref<ItemService> _itemService;
    Engine::Ref<IHairControllerOwner> _playerHairController;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::BaseHairPartData);
HX_REGISTER(HalvixGames::BaseHairController);

/*
 * Shared base for hair controllers. It keeps one hair record in _hairData, and for colour, dirt,
 * mess and length it changes that record alone; derived controllers call these methods and add the
 * visible side. Growth depends on two flags: _isAutoGrowActive, set by Initialize, and
 * _isCarrierActive, set by ActivateAutoGrow. The remaining methods pass slaps, bone colliders and
 * length reports on to other objects, and do nothing for one that is absent.
 */
#include "runner/hair/BaseHairController.h"

#include "foundation/Halvix.h"
#include "runner/ItemService.h"

namespace HalvixGames {

// --- BaseHairPartData ---

void BaseHairPartData::WriteBlendShape(int index, float weight) const {
    // A mesh authored with fewer shapes keeps its look; the key itself is still stored by the caller.
    if (Effects::SkinnedMeshRenderer* renderer = _renderer.get())
        if (index >= 0 && index < renderer->blendShapeCount()) renderer->SetBlendShapeWeight(index, weight);
}

void BaseHairPartData::Describe(Engine::TypeBuilder<BaseHairPartData>& t) {
    t.Name(std::string(kTypeName))
        .Field("_dirtBlendKey", &BaseHairPartData::_dirtBlendKey)
        .Field("_messBlendKey", &BaseHairPartData::_messBlendKey)
        .Field("_renderer", &BaseHairPartData::_renderer)
        .Field("_soapParticle", &BaseHairPartData::_soapParticle)
        .Field("_showerParticle", &BaseHairPartData::_showerParticle);
}

// --- BaseHairController ---

BaseHairController::BaseHairController() : HairSlap(Effects::Animator::StringToHash(kHairSlapTrigger)) {}
BaseHairController::~BaseHairController() = default;

// Setting this flag does not start growth by itself: the derived ContinuousHairGrow methods also
// wait for _isCarrierActive.
void BaseHairController::Initialize() { _isAutoGrowActive = true; }

void BaseHairController::UpdateFunction() { ContinuousHairGrow(); }

int BaseHairController::GetHairPartIndex(const ::HalvixGames::HairData&) { return 0; }

// The flag is set before the hook runs, so a derived reaction already sees the carrier as active.
void BaseHairController::ActivateAutoGrow() {
    _isCarrierActive = true;
    OnAutoHairGrowActivated();
}

void BaseHairController::DeactivateAutoGrow() { _isCarrierActive = false; }

void BaseHairController::SetCurrentHairData(const ::HalvixGames::HairData& hairData) { _hairData = hairData; }

void BaseHairController::ChangeColor(const ColorData& colorData) { _hairData.SetColorType(colorData.ColorType()); }

void BaseHairController::ActivateHair(const ::HalvixGames::HairData& hairData) {
    // Copy first: the caller may hand in this controller's own record.
    const ::HalvixGames::HairData copy = hairData;
    gameObject()->SetActive(true);
    SetCurrentHairData(copy);
}

// Puts both flags back to a waiting state: growth is allowed again but stands still until the next
// ActivateAutoGrow. The hair record itself is kept.
void BaseHairController::DeactivateHair() {
    gameObject()->SetActive(false);
    _isCarrierActive = false;
    _isAutoGrowActive = true;
}

void BaseHairController::ManageDirt() { _hairData.SetIsDirty(true); }
void BaseHairController::ManageMess() { _hairData.SetIsMessy(true); }
void BaseHairController::ManageSoap() { _hairData.SetIsDirty(false); }
void BaseHairController::ManageComb() { _hairData.SetIsMessy(false); }

void BaseHairController::PlayHairSlapAnimation() {
    if (Effects::Animator* animator = _animator.get()) animator->SetTrigger(HairSlap);
}

void BaseHairController::ControlHairBones(bool isActive) {
    for (const Engine::Ref<Effects::HairBoneChain>& bone : _hairBoneList)
        if (Effects::HairBoneChain* chain = bone.get()) chain->SetEnabled(isActive);
}

// Each live collider is added to each live chain, so the work is chains times colliders. A null
// list is accepted and changes nothing.
void BaseHairController::AddHairBoneCollider(const HairBoneColliderList* colliders) {
    if (colliders == nullptr) return;
    for (const Engine::Ref<Effects::HairBoneChain>& bone : _hairBoneList) {
        Effects::HairBoneChain* chain = bone.get();
        if (chain == nullptr) continue;
        for (const Engine::Ref<Effects::HairBoneColliderBase>& collider : *colliders)
            if (Effects::HairBoneColliderBase* c = collider.get()) chain->AddCollider(c);
    }
}

void BaseHairController::RemoveHairBoneCollider(const HairBoneColliderList* colliders) {
    if (colliders == nullptr) return;
    for (const Engine::Ref<Effects::HairBoneChain>& bone : _hairBoneList) {
        Effects::HairBoneChain* chain = bone.get();
        if (chain == nullptr) continue;
        // By identity, so a collider destroyed meanwhile still leaves the list.
        for (const Engine::Ref<Effects::HairBoneColliderBase>& collider : *colliders)
            if (collider.raw() != nullptr) chain->RemoveCollider(collider.raw());
    }
}

void BaseHairController::ResetBlendValue() { _hairData.SetBlendValue(0.0f); }

// Looks the service up again whenever the cached reference yields null. The result can still be
// null, so callers test it before use.
ItemService* BaseHairController::GetItemService() {
    if (ItemService* cached = _itemService.get()) return cached;
    _itemService = Halvix::GetService<ItemService>();
    return _itemService.get();
}

void BaseHairController::ReportAutoGrowLength(int partIndex, float blendValue, float amount) {
    if (IHairControllerOwner* owner = _playerHairController.get())
        owner->UpdateAutoGrowHairLengthText(partIndex, blendValue, amount);
}

// Stops at 0, and a negative step from a copied record also becomes 0. A step above the maximum
// only drops by one.
void BaseHairController::StepDown() {
    const int step = _hairData.PartIndex();
    _hairData.SetPartIndex(step > 0 ? step - 1 : 0);
}

// Stops at kMaxPartIndex, and a larger step from a copied record is pulled back to it, so repeated
// calls at the top leave the record unchanged.
void BaseHairController::StepUp() {
    const int step = _hairData.PartIndex();
    _hairData.SetPartIndex(step < ::HalvixGames::HairData::kMaxPartIndex ? step + 1 : ::HalvixGames::HairData::kMaxPartIndex);
}

// The two growth flags and the cached service are left out of the description, because Initialize,
// ActivateAutoGrow and GetItemService set them at run time.
void BaseHairController::Describe(Engine::TypeBuilder<BaseHairController>& t) {
    t.Name(std::string(kTypeName))
        .Field("_hairData", &BaseHairController::_hairData)
        .Field("_progressBarReferencePointTransform", &BaseHairController::_progressBarReferencePointTransform)
        .Field("_animator", &BaseHairController::_animator)
        .Field("_hairBoneList", &BaseHairController::_hairBoneList);
}

}  // namespace HalvixGames

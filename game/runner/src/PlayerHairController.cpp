#include "runner/PlayerHairController.h"

#include "economy/HairSkins.h"
#include "effects/tweens.h"
#include "engine/log.h"
#include "foundation/Halvix.h"
#include "minigames/CarrierController.h"
#include "runner/BasePlayerController.h"
#include "runner/CharacterSettings.h"
#include "runner/Extensions.h"
#include "runner/ItemService.h"
#include "runner/PlayerParticleController.h"
#include "runner/ProgressBar.h"
// The runner wears every hair kind: their types must be known wherever the runner's scene is loaded.
#include "runner/hair/LineHair.h"
#include "runner/hair/SphereHair.h"

namespace HalvixGames {

PlayerHairController::~PlayerHairController() = default;

ItemService* PlayerHairController::GetItemService() {
    if (ItemService* cached = _itemService.get()) return cached;
    _itemService = Halvix::GetService<ItemService>();
    return _itemService.get();
}

HairSkinService* PlayerHairController::GetHairSkinService() {
    if (HairSkinService* cached = _hairSkinService.get()) return cached;
    _hairSkinService = Halvix::GetService<HairSkinService>();
    return _hairSkinService.get();
}

const ::HalvixGames::HairData* PlayerHairController::HairData() {
    if (HairSkinService* skins = GetHairSkinService())
        if (HairSkinOrderItem* worn = skins->CurrentSelectedHairSkinOrderItem()) return &worn->HairData();
    for (const Engine::Ref<BaseHairController>& ref : _baseHairControllerList) {
        if (BaseHairController* controller = ref.get()) {
            if (!_reportedMissingSkin) {
                Engine::Debug::LogWarning("PlayerHairController: no worn hair skin; the first hair controller's own hair is worn.");
                _reportedMissingSkin = true;
            }
            return &controller->HairData();
        }
    }
    return nullptr;
}

void PlayerHairController::SetCarrierController(::HalvixGames::CarrierController* value) { _carrierController = value; }

void PlayerHairController::Awake() {
    _itemService = Halvix::GetService<ItemService>();
    _basePlayerController = GetComponent<BasePlayerController>();
    _playerParticleController = GetComponent<PlayerParticleController>();
    if (Effects::HairBonePlaneCollider* plane = _hairBonePlaneCollider.get()) {
        for (const Engine::Ref<BaseHairController>& ref : _baseHairControllerList) {
            if (BaseHairController* controller = ref.get())
                for (const Engine::Ref<Effects::HairBoneChain>& bone : controller->HairBoneList())
                    if (Effects::HairBoneChain* chain = bone.get()) chain->AddCollider(plane);
        }
    }
    for (const Engine::Ref<BaseHairController>& ref : _baseHairControllerList)
        if (BaseHairController* controller = ref.get()) controller->SetPlayerHairController(this);
    for (const Engine::Ref<BaseHairController>& ref : _baseHairControllerList)
        if (BaseHairController* controller = ref.get()) controller->Initialize();
    Engine::GameObject* hairParent = _hairParent.get();
    BasePlayerController* runner = _basePlayerController.get();
    const CharacterSettings* settings = runner ? runner->CharacterSettings() : nullptr;
    if (hairParent != nullptr && settings != nullptr)
        hairParent->transform()->SetLocalScale(Engine::Vector3::one * settings->HairSize());
    SetCurrentHair();
}

void PlayerHairController::Start() {
    ProgressBarController* label = _progressBarController.get();
    BaseHairController* hair = _currentIHairOperation.get();
    if (label == nullptr || hair == nullptr) return;
    label->SetProgressBar(_basePlayerController.get());
    label->UpdateHairLengthText(hair->GetHairData().PartIndex());
}

void PlayerHairController::SetCurrentHair() {
    const ::HalvixGames::HairData* worn = HairData();
    if (worn == nullptr) {
        Engine::Debug::LogError("PlayerHairController: no hair controller to wear; the runner shows no hair.");
        return;
    }
    const ::HalvixGames::HairData wornCopy(*worn);
    for (const Engine::Ref<BaseHairController>& ref : _baseHairControllerList) {
        BaseHairController* controller = ref.get();
        if (controller == nullptr) continue;
        if (controller->HairData().HairType() == wornCopy.HairType() && _currentIHairOperation.get() == nullptr) {
            _currentIHairOperation = controller;
            controller->ActivateHair(wornCopy);
            if (ItemService* service = GetItemService()) {
                service->ChangeSlapGameStateTextColor(controller->GetHairData().PartIndex());
                service->ChangeHairLengthCollectableSkins(wornCopy.HairType());
            }
        } else {
            controller->gameObject()->SetActive(false);
        }
    }
    if (_currentIHairOperation.get() == nullptr)
        Engine::Debug::LogError("PlayerHairController: no hair controller for the worn hair type; the runner shows no hair.");
    // The colour of the worn skin would come from the shop's colour items, which have no colour look-up
    // yet; the hair keeps the colour of its material.
}

void PlayerHairController::RefreshLength() {
    BaseHairController* hair = _currentIHairOperation.get();
    if (hair == nullptr) return;
    const int step = hair->GetHairData().PartIndex();
    if (ItemService* service = GetItemService()) service->ChangeSlapGameStateTextColor(step);
    if (ProgressBarController* label = _progressBarController.get()) label->UpdateHairLengthText(step);
}

void PlayerHairController::OnHairLengthCollectableTriggerEnter() {
    BaseHairController* hair = _currentIHairOperation.get();
    if (hair == nullptr) return;
    hair->LenghtenHair();
    RefreshLength();
}

void PlayerHairController::OnHairCutCollectableTriggerEnter() {
    BaseHairController* hair = _currentIHairOperation.get();
    if (hair == nullptr) return;
    hair->ShortenHair();
    RefreshLength();
}

void PlayerHairController::OnHairTypeCollectableTriggerEnter(HairType hairType) {
    BaseHairController* current = _currentIHairOperation.get();
    if (current != nullptr && current->GetHairData().HairType() == hairType) return;
    BaseHairController* next = nullptr;
    for (const Engine::Ref<BaseHairController>& ref : _baseHairControllerList) {
        BaseHairController* controller = ref.get();
        if (controller != nullptr && controller->HairData().HairType() == hairType) {
            next = controller;
            break;
        }
    }
    if (next == nullptr) {
        // Hiding the worn hair with nothing to show instead would leave the runner bald and unscored.
        Engine::Debug::LogError(std::string("PlayerHairController: no hair controller for the hair type ") +
                                std::string(HairTypeName(hairType)) + "; the hair stays as it is.");
        return;
    }
    ::HalvixGames::HairData carried = current ? ::HalvixGames::HairData(current->GetHairData()) : ::HalvixGames::HairData();
    carried.SetHairType(hairType);
    if (current != nullptr) current->DeactivateHair();
    _currentIHairOperation = next;
    next->ActivateHair(carried);
    if (_carrierController.get() != nullptr) next->ActivateAutoGrow();
    if (ProgressBarController* label = _progressBarController.get()) label->SetProgressBar(_basePlayerController.get());
}

void PlayerHairController::OnHairColorCollectableTriggerEnter(const ColorData* colorData) {
    if (colorData == nullptr) return;
    if (BaseHairController* hair = _currentIHairOperation.get()) hair->ChangeColor(*colorData);
    for (const Engine::Ref<Effects::Material>& ref : _hairParticleMaterialList)
        if (Effects::Material* material = ref.get()) Effects::Tweens::Color(material, colorData->Color(), 0.4f).SetTarget(material);
}

void PlayerHairController::OnSoapCollectableTriggerEnter() {
    if (BaseHairController* hair = _currentIHairOperation.get()) hair->ManageSoap();
}
void PlayerHairController::OnMessCollectableTriggerEnter() {
    if (BaseHairController* hair = _currentIHairOperation.get()) hair->ManageMess();
}
void PlayerHairController::OnDirtCollectableTriggerEnter() {
    if (BaseHairController* hair = _currentIHairOperation.get()) hair->ManageDirt();
}
void PlayerHairController::OnCombCollectableTriggerEnter() {
    if (BaseHairController* hair = _currentIHairOperation.get()) hair->ManageComb();
}

void PlayerHairController::AddHairBoneCollidersToHairControllers(const HairBoneColliderList* colliders) {
    for (const Engine::Ref<BaseHairController>& ref : _baseHairControllerList)
        if (BaseHairController* controller = ref.get()) controller->AddHairBoneCollider(colliders);
}

void PlayerHairController::RemoveHairBoneCollidersFromHairControllers(const HairBoneColliderList* colliders) {
    for (const Engine::Ref<BaseHairController>& ref : _baseHairControllerList)
        if (BaseHairController* controller = ref.get()) controller->RemoveHairBoneCollider(colliders);
}

void PlayerHairController::UpdateAutoGrowHairLengthText(int partIndex, float blendValue, float amount) {
    if (ProgressBarController* label = _progressBarController.get())
        label->UpdateAutoGrowHairLengthText(partIndex, blendValue, amount);
}

void PlayerHairController::Describe(Engine::TypeBuilder<PlayerHairController>& t) {
    t.Name(std::string(kTypeName))
        .Field("_hairParent", &PlayerHairController::_hairParent)
        .Field("_hairPlaceMovementYEaseCurve", &PlayerHairController::_hairPlaceMovementYEaseCurve)
        .Field("_hairBonePlaneCollider", &PlayerHairController::_hairBonePlaneCollider)
        .Field("_baseHairControllerList", &PlayerHairController::_baseHairControllerList)
        .Field("_hairParticleMaterialList", &PlayerHairController::_hairParticleMaterialList)
        .Field("_progressBarController", &PlayerHairController::_progressBarController);
}

}  // namespace HalvixGames

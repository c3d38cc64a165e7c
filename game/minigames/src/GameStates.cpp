#include "minigames/GameStates.h"

#include <string>

#include "engine/gameobject.h"
#include "engine/log.h"
#include "engine/template.h"
#include "foundation/Halvix.h"
#include "foundation/LevelService.h"
#include "foundation/Levels.h"
#include "interface/CameraFollower.h"
#include "minigames/CarrierBooster.h"
#include "runner/BasePlayerController.h"
#include "runner/CharacterSettings.h"
#include "runner/ItemService.h"
#include "runner/PlayerHairController.h"
#include "runner/ProgressBar.h"

namespace HalvixGames {

void ChestGameState::Describe(Engine::TypeBuilder<ChestGameState>& t) { t.Name(std::string(kTypeName)).Base<BaseGameState>(); }
void BalanceGameState::Describe(Engine::TypeBuilder<BalanceGameState>& t) {
    t.Name(std::string(kTypeName)).Base<BaseGameState>();
}

// --- CarrierBooster ---

void CarrierBooster::Initialize(::HalvixGames::BasePlayerController* basePlayerController) {
    _basePlayerController = basePlayerController;
    _itemService = Halvix::GetService<::HalvixGames::ItemService>();
}

void CarrierBooster::ActivateBoosterCarrier() {
    ::HalvixGames::BasePlayerController* runner = _basePlayerController.get();
    if (runner == nullptr) {
        Engine::Debug::LogError(std::string(kTypeName) + ": no runner; the booster gives no carrier.");
        return;
    }
    bool vipLevel = false;
    if (LevelService* levels = Halvix::GetService<LevelService>())
        if (const ILevel* level = levels->CurrentLevel()) vipLevel = level->VipHair();
    const Engine::Template* source = vipLevel ? _afroCarrierControllerTemplate.get() : _carrierControllerTemplate.get();
    Engine::GameObject* copy = source ? Engine::Instantiate(source) : nullptr;
    ::HalvixGames::CarrierController* carrier = copy ? copy->GetComponent<::HalvixGames::CarrierController>() : nullptr;
    if (carrier == nullptr) {
        Engine::Debug::LogError(std::string(kTypeName) + ": the " + (vipLevel ? "afro " : "") +
                                "carrier template is missing or holds no carrier; the booster gives no carrier.");
        if (copy != nullptr) Engine::Destroy(copy);
        return;
    }
    _carrierController = carrier;
    Engine::Transform* runnerTransform = runner->transform();
    carrier->transform()->SetPosition(runnerTransform->position());
    if (::HalvixGames::ItemService* items = _itemService.get()) items->DeactivateCarriers();
    carrier->OnTakeOverCarrier();

    ::HalvixGames::PlayerHairController* hair = runner->PlayerHairController();
    runner->SetCarrierController(carrier);
    if (hair != nullptr) hair->SetCarrierController(carrier);
    if (ProgressBarController* label = runner->ProgressBarController()) {
        label->ChangeTextColor(true);
        label->SetDefault();
    }
    if (::HalvixGames::CameraFollower* follower = runner->CameraFollower()) follower->UpdateCameraTransform(true);

    Engine::GameObject* hairRoot = hair ? hair->HairParent() : nullptr;
    if (hairRoot != nullptr) {
        Engine::Transform* root = hairRoot->transform();
        if (const ::HalvixGames::CharacterSettings* settings = runner->CharacterSettings()) {
            const float size = settings->HairSizeWithHuman();
            root->SetLocalScale({size, size, size});
        }
        root->SetRotation(carrier->transform()->rotation());
        Engine::Transform* target = carrier->HairTargetTransform();
        if (target == nullptr) target = carrier->transform();
        root->SetParent(target, true);
        root->SetPosition(target->position());
    }
    carrier->transform()->SetParent(runnerTransform, true);
    if (hair != nullptr) hair->AddHairCollidersToHairControllers(carrier->HairColliderList());
}

void CarrierBooster::Describe(Engine::TypeBuilder<CarrierBooster>& t) {
    t.Name(std::string(kTypeName))
        .Field("CarrierControllerTemplate", &CarrierBooster::_carrierControllerTemplate)
        .Field("AfroCarrierControllerTemplate", &CarrierBooster::_afroCarrierControllerTemplate);
}

}  // namespace HalvixGames

#include "economy/CharacterUpgradeService.h"

#include <algorithm>

#include "foundation/Halvix.h"

namespace HalvixGames {

void CharacterUpgradeService::AddController(UpgradeableObjectController* controller) {
    if (controller == nullptr) return;
    const bool known = std::any_of(upgradeableObjectControllers.begin(), upgradeableObjectControllers.end(),
                                   [controller](const Engine::Ref<UpgradeableObjectController>& c) {
                                       return c.raw() == controller;
                                   });
    if (!known) upgradeableObjectControllers.emplace_back(controller);
}

void CharacterUpgradeService::SetAllActiveObjects() {}

std::vector<UpgradeableColorObject*> CharacterUpgradeService::GetActiveColorItemList(::HalvixGames::ShopType shopType) const {
    std::vector<UpgradeableColorObject*> out;
    for (const Engine::Ref<UpgradeableColorObject>& ref : colorItems)
        if (UpgradeableColorObject* item = ref.get(); item != nullptr && item->ShopType() == shopType && item->IsUnlocked())
            out.push_back(item);
    return out;
}

const ColorData* CharacterUpgradeService::GetColorData(ColorType colorType) const {
    const ColorData* found = nullptr;
    for (const Engine::Ref<UpgradeableColorObject>& ref : colorItems)
        if (const UpgradeableColorObject* item = ref.get(); item != nullptr && item->ColorData().ColorType() == colorType)
            found = &item->ColorData();
    return found;
}

void CharacterUpgradeService::Describe(Engine::TypeBuilder<CharacterUpgradeService>& t) {
    t.Name(std::string(kTypeName)).Field("colorItems", &CharacterUpgradeService::colorItems);
}

void DescribeEnum(Engine::EnumBuilder<ShopType>& e) {
    e.Name(std::string(kShopTypeTypeName)).Value("Good", ShopType::Good).Value("Epic", ShopType::Epic);
}

void UpgradeableColorObject::Describe(Engine::TypeBuilder<UpgradeableColorObject>& t) {
    t.Name(std::string(kTypeName))
        .Field("colorData", &UpgradeableColorObject::colorData)
        .Field("shopType", &UpgradeableColorObject::shopType)
        .Field("defaultUnlock", &UpgradeableColorObject::defaultUnlock);
}

void UpgradeableObjectController::Init() {
    if (CharacterUpgradeService* service = Halvix::GetService<CharacterUpgradeService>()) service->AddController(this);
}

void UpgradeableObjectController::Describe(Engine::TypeBuilder<UpgradeableObjectController>& t) {
    t.Name(std::string(kTypeName)).Field("dataId", &UpgradeableObjectController::dataId);
}

void PlayerUpgradeManager::Init(BasePlayerController* basePlayerController) {
    (void)basePlayerController;
    _upgradeableObjectControllers.clear();
    for (UpgradeableObjectController* c : GetComponentsInChildren<UpgradeableObjectController>(true))
        _upgradeableObjectControllers.emplace_back(c);
    for (const Engine::Ref<UpgradeableObjectController>& c : _upgradeableObjectControllers)
        if (UpgradeableObjectController* controller = c.get()) controller->Init();
    if (CharacterUpgradeService* service = GetCharacterUpgradeService()) service->SetAllActiveObjects();
}

CharacterUpgradeService* PlayerUpgradeManager::GetCharacterUpgradeService() {
    if (!_characterUpgradeService) _characterUpgradeService = Halvix::GetService<CharacterUpgradeService>();
    return _characterUpgradeService.get();
}

void PlayerUpgradeManager::Describe(Engine::TypeBuilder<PlayerUpgradeManager>& t) { t.Name(std::string(kTypeName)); }

}  // namespace HalvixGames

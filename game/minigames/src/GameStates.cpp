#include "minigames/GameStates.h"

#include <string>

#include "foundation/Halvix.h"
#include "minigames/CarrierBooster.h"
#include "runner/BasePlayerController.h"
#include "runner/ItemService.h"

namespace HalvixGames {

void SlapGameState::ChangeTextColor(int playerHairIndex) { (void)playerHairIndex; }

void SlapGameState::Describe(Engine::TypeBuilder<SlapGameState>& t) { t.Name(std::string(kTypeName)).Base<BaseGameState>(); }
void ChestGameState::Describe(Engine::TypeBuilder<ChestGameState>& t) { t.Name(std::string(kTypeName)).Base<BaseGameState>(); }
void ShowerGameState::Describe(Engine::TypeBuilder<ShowerGameState>& t) {
    t.Name(std::string(kTypeName)).Base<BaseGameState>();
}
void BalanceGameState::Describe(Engine::TypeBuilder<BalanceGameState>& t) {
    t.Name(std::string(kTypeName)).Base<BaseGameState>();
}
void CarrierGameState::Describe(Engine::TypeBuilder<CarrierGameState>& t) {
    t.Name(std::string(kTypeName)).Base<BaseGameState>().Field("_carrierController", &CarrierGameState::_carrierController);
}
void CarrierDropGameState::Describe(Engine::TypeBuilder<CarrierDropGameState>& t) {
    t.Name(std::string(kTypeName)).Base<BaseGameState>();
}

// --- CarrierBooster ---

void CarrierBooster::Initialize(::HalvixGames::BasePlayerController* basePlayerController) {
    _basePlayerController = basePlayerController;
    _itemService = Halvix::GetService<::HalvixGames::ItemService>();
}

void CarrierBooster::Describe(Engine::TypeBuilder<CarrierBooster>& t) {
    t.Name(std::string(kTypeName))
        .Field("CarrierControllerTemplate", &CarrierBooster::_carrierControllerTemplate)
        .Field("AfroCarrierControllerTemplate", &CarrierBooster::_afroCarrierControllerTemplate);
}

}  // namespace HalvixGames

#pragma once
// The kinds of track game state that the item registry lists. Their section flows (slap duel, chest stop,
// shower, balance walk, carrier pick-up and drop) are built on BaseGameState by their own sections.

#include <string_view>

#include "engine/object.h"
#include "engine/registry.h"
#include "minigames/BaseGameState.h"
#include "minigames/CarrierController.h"

namespace HalvixGames {

/// Slap duel. The registry recolours its opponent's length label when the runner's hair length changes.
class SlapGameState : public BaseGameState {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.SlapGameState";
    /// Recolours the opponent's length label for the runner's hair step (green when the opponent's step is
    /// shorter, red otherwise); nothing without a label. The base duel has no label yet.
    virtual void ChangeTextColor(int playerHairIndex);
    static void Describe(Engine::TypeBuilder<SlapGameState>& t);
};

/// Chest stop.
class ChestGameState : public BaseGameState {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.ChestGameState";
    static void Describe(Engine::TypeBuilder<ChestGameState>& t);
};

/// Shower.
class ShowerGameState : public BaseGameState {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.ShowerGameState";
    static void Describe(Engine::TypeBuilder<ShowerGameState>& t);
};

/// Balance walk: centres the runner in 0.3 s ("AutoRun"), then hands it to the balance state; at its end
/// straightens the path rotation in 0.3 s and returns the runner to the run (refused after a fall).
class BalanceGameState : public BaseGameState {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.BalanceGameState";
    static constexpr std::string_view kBalanceStateName = "BalanceAutoRunWithVerticalRotationState";
    static constexpr std::string_view kCentreStateName = "AutoRun";
    static constexpr float kCentreDuration = 0.3f;
    void OnEnter() override;
    void OnExit() override;
    static void Describe(Engine::TypeBuilder<BalanceGameState>& t);
};

/// Carrier pick-up: holds the carrier waiting on the track.
class CarrierGameState : public BaseGameState {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.CarrierGameState";
    /// The waiting carrier (null when unset or gone).
    ::HalvixGames::CarrierController* CarrierController() const { return _carrierController.get(); }
    void SetCarrierController(::HalvixGames::CarrierController* carrier) { _carrierController = carrier; }
    static void Describe(Engine::TypeBuilder<CarrierGameState>& t);

private:
    Engine::Ref<::HalvixGames::CarrierController> _carrierController;
};

/// Carrier drop into a hole.
class CarrierDropGameState : public BaseGameState {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.CarrierDropGameState";
    static void Describe(Engine::TypeBuilder<CarrierDropGameState>& t);
};

/// The VIP hair section the game manager creates on VIP hair levels of the afro kind; its offer joins with
/// the VIP offers.
class VipHairGameState : public BaseGameState {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.VipHairGameState";
    static void Describe(Engine::TypeBuilder<VipHairGameState>& t);
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::SlapGameState);
HX_REGISTER(HalvixGames::ChestGameState);
HX_REGISTER(HalvixGames::ShowerGameState);
HX_REGISTER(HalvixGames::BalanceGameState);
HX_REGISTER(HalvixGames::CarrierGameState);
HX_REGISTER(HalvixGames::CarrierDropGameState);
HX_REGISTER(HalvixGames::VipHairGameState);

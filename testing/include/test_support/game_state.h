#pragma once
// Registers the game's class-wide state (save store, application tracker, service locator, the adaptive
// quality's shared flags and the engine quality levels it drives, the won-menu and theme-strip hooks) with ResetProcessState, and the framework's
// and services' below it. Include it in a test that links the game.

#include "engine/quality.h"
#include "foundation/GameStartup.h"
#include "foundation/OptimizationService.h"
#include "economy/Themes.h"
#include "minigames/FinishGameState.h"
#include "test_support/framework_state.h"

namespace HalvixGames::TestSupport {

inline void ResetGameState() {
    HalvixGames::GameStartup::ResetForNewRun();
    HalvixGames::OptimizationService::ResetSharedState();
    Engine::QualitySettings::Reset();
    HalvixGames::FinishGameState::SetWonMenuInit(nullptr);
    HalvixGames::FinishGameState::LevelScored().Clear();
    HalvixGames::ThemeService::SetStripReceiver(nullptr);
}

inline const bool kGameStateRegistered = AddProcessReset(ResetLayer::Game, &ResetGameState);

}  // namespace HalvixGames::TestSupport

#pragma once
// Registers the game's class-wide state (save store, application tracker, service locator) with
// ResetProcessState, and the framework's and services' below it. Include it in a test that links the game.

#include "foundation/GameStartup.h"
#include "test_support/framework_state.h"

namespace HalvixGames::TestSupport {

inline void ResetGameState() { HalvixGames::GameStartup::ResetForNewRun(); }

inline const bool kGameStateRegistered = AddProcessReset(ResetLayer::Game, &ResetGameState);

}  // namespace HalvixGames::TestSupport

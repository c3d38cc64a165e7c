#pragma once
// Registers the facade's class-wide state (handler, wiring, fallback settings, events) with
// ResetProcessState, and the services' below it. Include it in a test that links the framework.

#include "framework/HalvixFramework.h"
#include "test_support/services_state.h"

namespace HalvixGames::TestSupport {

inline void ResetFrameworkState() { HalvixGames::Framework::HalvixFramework::Reset(); }

inline const bool kFrameworkStateRegistered = AddProcessReset(ResetLayer::Framework, &ResetFrameworkState);

}  // namespace HalvixGames::TestSupport

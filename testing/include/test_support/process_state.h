#pragma once
// One reset of the class-wide state a test leaves behind (SDK wrappers, the facade, the save store, the
// service locator, ...), so the next test starts as a fresh process would.
//
// Each library's reset is registered by including its header: services_state.h, framework_state.h and
// game_state.h (each includes the one below it). A test binary thus resets exactly the libraries it uses,
// and this header needs nothing but the standard library.

namespace HalvixGames::TestSupport {

/// Layers of the registered resets; ResetProcessState runs the highest layer first, so state that depends
/// on a lower library is dropped before that library's own.
enum class ResetLayer : int { Services = 1, Framework = 2, Game = 3 };

/// Runs every registered reset, highest layer first (registration order within a layer). Callable any
/// number of times; safe with no runtime alive.
void ResetProcessState();

/// Registers a reset for ResetProcessState. Registering the same function again does nothing. Returns true,
/// so a header can register with an inline variable.
bool AddProcessReset(ResetLayer layer, void (*reset)());

}  // namespace HalvixGames::TestSupport

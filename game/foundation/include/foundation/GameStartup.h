#pragma once
// The game's start-up hooks, run by the host (the command line, tests) on a live runtime before it opens
// the first scene: first the save store reads its file, then the application's log filter and the
// application tracker. Services may then ask the save store for values from their first wake on, and the
// tracker exists before the first pause.

namespace HalvixGames::GameStartup {

/// Before the splash screen: SaveService::Initialize (pause and quit subscriptions, then the file read).
void BeforeSplash();
/// Before the first scene: the game's content types, ApplicationService::RunTimeInitialize,
/// ApplicationTracker::Initialize and the debug console's hook (DebugConsoleInitializer::RunTimeInitialize,
/// which does nothing).
void BeforeFirstScene();
/// Makes every component type the game scene authors known to the content loader (a type registers where
/// its header is included, and a static library drops what nothing uses). Defined beside the interface.
/// Harmless to call again.
void RegisterContentTypes();
/// BeforeSplash, then BeforeFirstScene.
void Run();
/// Forgets the save store, the tracker's state and the service registrations, so the next Run starts a
/// fresh run in the same process (tests, in-process restarts). Call it before the runtime of the new run
/// loads anything.
void ResetForNewRun();

}  // namespace HalvixGames::GameStartup

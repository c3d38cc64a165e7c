#pragma once
// Turns the engine's pause and quit into two static events for the rest of the game (the save store writes
// its file on both). Created once before the first scene as "ApplicationTracker (Singleton)" and kept across
// scene changes for the whole run.
//
// Quit may be noticed in three places, whichever comes first: the engine's quitting signal, the tracker's
// own destruction, and the per-frame check that the application stopped playing. OnQuit is emptied after it
// is raised, so its listeners hear the quit once. Main thread only.

#include <string_view>

#include "engine/event.h"
#include "engine/registry.h"
#include "foundation/PersistentSingleton.h"

namespace HalvixGames {

class ApplicationTracker : public PersistentSingleton<ApplicationTracker> {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.ApplicationTracker";

    /// Start-up hook (before the first scene): creates the tracker and keeps it across scene changes.
    /// Returns it (null once the tracker type has shut down).
    static ApplicationTracker* Initialize();

    /// Raised each time the application is paused; resuming raises nothing. Subscribe at any time,
    /// callback-safe.
    static Engine::Event<>& OnPause();
    /// Raised once when the application quits, then emptied. Subscribe at any time, callback-safe.
    static Engine::Event<>& OnQuit();
    /// False until the quit has been raised; then true for the rest of the run.
    static bool IsQuitting() { return isQuitting_; }
    /// The engine's flag that the application is playing (false without a runtime).
    static bool IsPlaying();

    /// Forgets the quit state, empties both events and the singleton state (a fresh run, tests).
    static void ResetForNewRun();

    void Init() override;
    void DeInit() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;

    static void Describe(Engine::TypeBuilder<ApplicationTracker>& t) { t.Name(std::string(kTypeName)); }

private:
    static void RaiseOnQuit();

    Engine::Connection quitting_;
    static inline bool isQuitting_ = false;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::ApplicationTracker);

/*
 * Turns engine signals into two process-wide events, pause and quit. Quit has three triggers: the
 * runtime's quitting signal, DeInit, and Update noticing that play has ended. All of them go
 * through RaiseOnQuit, which empties the event, so one subscription is served at most once.
 */
#include "foundation/ApplicationTracker.h"

#include "engine/application.h"
#include "engine/runtime.h"

namespace HalvixGames {

ApplicationTracker* ApplicationTracker::Initialize() { return Instantiate(/*keepAcrossScenes=*/true); }

Engine::Event<>& ApplicationTracker::OnPause() {
    // Built on first call, so handlers can connect before a tracker exists.
    static Engine::Event<> event;
    return event;
}

Engine::Event<>& ApplicationTracker::OnQuit() {
    static Engine::Event<> event;
    return event;
}

bool ApplicationTracker::IsPlaying() {
    const Engine::Runtime* runtime = Engine::Runtime::Current();
    return runtime != nullptr && runtime->isPlaying() && Engine::Application::isPlaying();
}

void ApplicationTracker::ResetForNewRun() {
    // The flag and both events outlive a run; left alone, old handlers would fire in the next one.
    isQuitting_ = false;
    OnPause().Clear();
    OnQuit().Clear();
    PersistentSingleton<ApplicationTracker>::ResetForNewRun();
}

void ApplicationTracker::Init() {
    PersistentSingleton<ApplicationTracker>::Init();
    if (Engine::Runtime* runtime = Engine::Runtime::Current()) {
        quitting_ = runtime->quitting().Connect([] { RaiseOnQuit(); });
    }
}

void ApplicationTracker::DeInit() {
    PersistentSingleton<ApplicationTracker>::DeInit();
    RaiseOnQuit();
    quitting_.Disconnect();
}

void ApplicationTracker::Update() {
    // The flag stops this poll from raising again on every later frame.
    if (!IsPlaying() && !isQuitting_) RaiseOnQuit();
}

void ApplicationTracker::OnApplicationPause(bool paused) {
    if (paused) OnPause().Raise();
}

void ApplicationTracker::RaiseOnQuit() {
    isQuitting_ = true;
    // Emptied after one raise: later triggers reach nobody.
    OnQuit().Raise();
    OnQuit().Clear();
}

}  // namespace HalvixGames

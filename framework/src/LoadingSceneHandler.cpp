/*
 * Runs a loading screen from its start until its own scene is unloaded. Start launches Run, which
 * ties the framework's progress to the bar, waits for the framework to be initialized and then
 * hands over to LoadScene. That loads the target scene beside this one, waits for things to
 * settle, fades through Hide and unloads the screen. Both phases drive the same bar over separate
 * ranges, and stage_ records the current step. A missing handler or failed load leaves the screen
 * up.
 */
#include "framework/LoadingSceneHandler.h"

#include "engine/gameobject.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "framework/HalvixFramework.h"
#include "framework/HalvixFrameworkHandler.h"
#include "tasks/owner.h"
#include "tasks/waits.h"

namespace HalvixGames::Framework {

void LoadingSceneHandler::Describe(Engine::TypeBuilder<LoadingSceneHandler>& t) {
    t.Name(std::string(kTypeName)).Field("sceneToLoad", &LoadingSceneHandler::sceneToLoad_);
}

// Looked up on first use and cached; the result can be null, which Hide handles.
Engine::CanvasGroup* LoadingSceneHandler::canvasGroup() {
    if (!canvasGroup_) canvasGroup_ = GetComponent<Engine::CanvasGroup>();
    return canvasGroup_.get();
}

ProgressBar* LoadingSceneHandler::progressBar() {
    if (!progressBar_) progressBar_ = GetComponentInChildren<ProgressBar>(true);
    return progressBar_.get();
}

void LoadingSceneHandler::Start() { Tasks::StartRoutine(Tasks::Owner(this), Run()); }

void LoadingSceneHandler::OnDestroy() { progressConnection_.Disconnect(); }

void LoadingSceneHandler::UpdateHalvixFrameworkProgress(float percentage) {
    if (ProgressBar* bar = progressBar()) bar->UpdateProgress(percentage, kFrameworkBegin, kFrameworkEnd);
}

bool LoadingSceneHandler::AllScenesLoaded() {
    // Loads still in flight are not scenes yet; they count as scenes not yet loaded.
    if (Engine::SceneManager::pendingLoadCount() > 0) return false;
    const int count = Engine::SceneManager::sceneCount();
    for (int i = 0; i < count; ++i) {
        const Engine::Scene* scene = Engine::SceneManager::GetSceneAt(i);
        if (scene != nullptr && !scene->isLoaded()) return false;
    }
    return true;
}

Tasks::Routine LoadingSceneHandler::Run() {
    HalvixFrameworkHandler* handler = HalvixFramework::frameworkHandler();
    if (handler == nullptr) {
        stage_ = Stage::Failed;
        Engine::Debug::LogError(
            "LoadingSceneHandler: there is no framework handler (the boot scene's injection did not create it); "
            "the loading screen stays.");
        co_return;
    }
    // The callback holds a Ref and checks it on each report, so progress that arrives after this
    // component is gone is ignored.
    Engine::Ref<LoadingSceneHandler> self(this);
    progressConnection_ = handler->LoadingProgress().changed().Connect([self](const float& p) {
        if (LoadingSceneHandler* screen = self.get()) screen->UpdateHalvixFrameworkProgress(p);
    });

    stage_ = Stage::Waiting;
    Engine::Ref<HalvixFrameworkHandler> framework(handler);
    // The Ref is tested before IsInitialized is called, because the handler may disappear during
    // the wait.
    auto ready = Tasks::WaitUntil([framework] { return framework && framework->IsInitialized(); });
    co_await ready;
    co_await LoadScene();
}

Tasks::Routine LoadingSceneHandler::LoadScene() {
    stage_ = Stage::Loading;
    // Additive loading keeps this screen's scene in place while the target loads.
    Engine::AsyncOperationPtr load = Engine::SceneManager::LoadSceneAsync(sceneToLoad_, Engine::LoadSceneMode::Additive);
    while (load && !load->isDone()) {
        if (ProgressBar* bar = progressBar()) bar->UpdateProgress(load->progress(), kLoadBegin, kLoadEnd);
        co_yield nullptr;
    }
    if (!load || load->failed()) {
        stage_ = Stage::Failed;
        Engine::Debug::LogError("LoadingSceneHandler: the scene \"" + sceneToLoad_ +
                                "\" could not be loaded; the loading screen stays.");
        co_return;
    }

    stage_ = Stage::Settling;
    // The load being done is not enough: after the settle frames, any other scene still loading
    // also holds the screen up.
    co_await Tasks::DelayFrame(kSettleFrames);
    while (!AllScenesLoaded()) co_yield nullptr;

    stage_ = Stage::Fading;
    co_await Hide();

    stage_ = Stage::Unloading;
    // Comes last because the unloaded scene contains this very object.
    Engine::SceneManager::UnloadSceneAsync(gameObject()->scene());
}

// Alpha falls by 2 per second, so a fully opaque screen takes about half a second. Without a
// CanvasGroup it returns at once, and LoadScene still goes on to unload.
Tasks::Routine LoadingSceneHandler::Hide() {
    Engine::CanvasGroup* group = canvasGroup();
    if (group == nullptr) {
        Engine::Debug::LogError("LoadingSceneHandler: \"" + name() + "\" has no CanvasGroup; the screen is not faded.");
        co_return;
    }
    // Checked again after each yield, since the group may be destroyed between frames.
    Engine::Ref<Engine::CanvasGroup> groupRef(group);
    while (groupRef && groupRef->alpha() > 0.0f) {
        groupRef->SetAlpha(groupRef->alpha() - Engine::Time::deltaTime() * 2.0f);
        co_yield nullptr;
    }
}

}  // namespace HalvixGames::Framework

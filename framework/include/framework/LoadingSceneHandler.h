#pragma once
// The boot loading screen. While the framework starts up it shows the start-up progress on the first half
// of its bar; once the framework is initialised it loads "sceneToLoad" next to the boot scene (the bar
// goes from one half to four fifths), waits 10 frames and until every scene is loaded, fades the screen
// out (group alpha down by twice the frame time each frame) and unloads its own scene.
// Without a framework handler, or with a scene it cannot load, it logs one error line and stays.
// Authored field: "sceneToLoad" (the game's first scene). The group-opacity component on the same object
// and the ProgressBar among its children are found on first use.
// Main thread only.

#include <memory>
#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "framework/ProgressBar.h"
#include "tasks/routine.h"

namespace HalvixGames::Framework {

class LoadingSceneHandler : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.LoadingSceneHandler";
    /// Frames waited after the game scene has loaded.
    static constexpr int kSettleFrames = 10;
    /// Part of the bar the framework's start-up fills, and the part the scene load fills.
    static constexpr float kFrameworkBegin = 0.0f;
    static constexpr float kFrameworkEnd = 0.5f;
    static constexpr float kLoadBegin = 0.5f;
    static constexpr float kLoadEnd = 0.8f;

    /// Phases of the screen, in order.
    enum class Stage { Idle, Waiting, Loading, Settling, Fading, Unloading, Failed };

    /// Begins the sequence.
    void Start() override;
    /// Stops listening to the framework's progress.
    void OnDestroy() override;

    /// One framework progress report (0..1): shown on the first half of the bar.
    void UpdateHalvixFrameworkProgress(float percentage);

    const std::string& sceneToLoad() const { return sceneToLoad_; }
    void SetSceneToLoad(std::string name) { sceneToLoad_ = std::move(name); }
    Stage stage() const { return stage_; }
    /// The group-opacity component of the screen (cached on first use; null when there is none).
    Engine::CanvasGroup* canvasGroup();
    /// The bar (cached on first use; null when there is none).
    ProgressBar* progressBar();

    static void Describe(Engine::TypeBuilder<LoadingSceneHandler>& t);

private:
    Tasks::Routine Run();
    Tasks::Routine LoadScene();
    Tasks::Routine Hide();
    static bool AllScenesLoaded();

    std::string sceneToLoad_;
    Stage stage_ = Stage::Idle;
    Engine::Ref<Engine::CanvasGroup> canvasGroup_;
    Engine::Ref<ProgressBar> progressBar_;
    Engine::ScopedConnection progressConnection_;
};

}  // namespace HalvixGames::Framework

HX_REGISTER(HalvixGames::Framework::LoadingSceneHandler);

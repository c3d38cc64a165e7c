#pragma once
// A booted demo for the benchmarks: the boot scene ran and the game scene is up, as `hairrun play` gets there.

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/content.h"
#include "engine/engine.h"
#include "engine/prefs.h"
#include "framework/FrameworkTypes.h"
#include "framework/HalvixFramework.h"
#include "sdk/sdk.h"
#include "services/analytics/FacebookWrapper.h"
#include "services/analytics/FirebaseAnalyticsWrapper.h"
#include "services/analytics/FirebaseAppWrapper.h"
#include "services/analytics/FirebaseCrashlyticsWrapper.h"
#include "services/analytics/GameAnalyticsWrapper.h"

namespace bench {

namespace HF = HalvixGames::Framework;

/// Forgets what the SDK wrappers and the framework keep per process, between boots.
inline void ForgetProcessState() {
    using namespace HF::Analytics;
    FacebookWrapper::Reset();
    GameAnalyticsWrapper::Reset();
    FirebaseAppWrapper::Reset();
    FirebaseAnalyticsWrapper::Reset();
    FirebaseCrashlyticsWrapper::Reset();
    HF::HalvixFramework::Reset();
}

/// A booted demo: the boot scene ran and the game scene is loaded (as `hairrun play` gets there).
class Demo {
public:
    Demo()
        : folder_(std::filesystem::temp_directory_path() / ("hx-bench-demo-" + std::to_string(::getpid()))),
          facts_(MakeFacts(folder_)),
          scopedFacts_(facts_),
          prefs_(folder_),
          scopedPrefs_(prefs_) {
        ForgetProcessState();
        rt_ = std::make_unique<Engine::Runtime>();
        Engine::Debug::SetConsoleEnabled(false);
        sdk_ = std::make_unique<Sdk::Environment>();
        HF::RegisterFrameworkTypes();
        Engine::Content::Install();
        if (Engine::SceneManager::LoadScene(0) == nullptr) return;
        const std::string boot = Engine::SceneManager::SceneNameFromPath(Engine::SceneManager::GetScenePathByBuildIndex(0));
        for (int f = 0; f < 600; ++f) {
            rt_->Step(1.0f / 60.0f);
            if (Engine::SceneManager::GetSceneByName(boot) == nullptr && Engine::SceneManager::sceneCount() >= 1) {
                ready_ = true;
                break;
            }
        }
        for (int f = 0; f < 30; ++f) rt_->Step(1.0f / 60.0f);  // past the scene's first frames
        game_ = Engine::SceneManager::GetActiveScene()->name();
    }
    ~Demo() {
        if (rt_) rt_->SendApplicationQuit();
        sdk_.reset();
        rt_.reset();
        ForgetProcessState();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    bool ready() const { return ready_; }
    const std::string& gameScene() const { return game_; }
    Engine::Runtime& runtime() { return *rt_; }

private:
    static Engine::AppFacts MakeFacts(const std::filesystem::path& folder) {
        std::filesystem::remove_all(folder);
        Engine::AppFacts facts;
        facts.clock = std::make_shared<Engine::ManualWallClock>();
        facts.persistentDataPath = folder.string();
        return facts;
    }
    std::filesystem::path folder_;
    Engine::AppFacts facts_;
    Engine::ScopedAppFacts scopedFacts_;
    Engine::PrefsStore prefs_;
    Engine::ScopedPrefsStore scopedPrefs_;
    std::unique_ptr<Engine::Runtime> rt_;
    std::unique_ptr<Sdk::Environment> sdk_;
    bool ready_ = false;
    std::string game_;
};

}  // namespace bench

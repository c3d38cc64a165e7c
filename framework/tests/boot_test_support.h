#pragma once
// Shared pieces of the boot tests (facade, start-up, injection, forced update, loading screen).
//
// BootTest gives each test a data folder of its own. BootRun is one start of the application: fresh
// application facts with a pinned clock, preferences in a given folder (so several starts can share it), a
// frame loop, an SDK environment, the process state reset, the engine log captured. Destroy one run before
// making the next.
//
// HandlerRig builds the framework services in a container of its own, with an analytics hub that records
// what the start-up tells it, and a handler injected from it: the start-up without the boot scene.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/content.h"
#include "engine/engine.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "framework/ExpBackoff.h"
#include "framework/FrameworkTypes.h"
#include "framework/HalvixFramework.h"
#include "framework/HalvixFrameworkData.h"
#include "framework/HalvixFrameworkHandler.h"
#include "framework/HalvixFrameworkSettings.h"
#include "framework/HalvixLog.h"
#include "framework/HalvixPopupHandler.h"
#include "framework/HalvixRemoteConfig.h"
#include "inject/container.h"
#include "inject/signal_bus.h"
#include "sdk/sdk.h"
#include "services/analytics/FacebookWrapper.h"
#include "services/analytics/FirebaseAnalyticsWrapper.h"
#include "services/analytics/FirebaseAppWrapper.h"
#include "services/analytics/FirebaseCrashlyticsWrapper.h"
#include "services/analytics/GameAnalyticsWrapper.h"
#include "services/analytics/HalvixAnalytics.h"
#include "services/consent/GDPRInstaller.h"
#include "services/consent/HalvixGDPRService.h"
#include "services/notifications/LocalNotificationCenter.h"
#include "services/notifications/NotificationInstaller.h"
#include "services/notifications/NotificationService.h"
#include "services/rating/RatingInstaller.h"
#include "services/rating/RatingService.h"
#include "services/rating/RatingWidget.h"
#include "services/tracking/AppTrackingInstaller.h"
#include "services/tracking/AppTrackingService.h"
#include "test_support/framework_state.h"
#include "test_support/temp_folder.h"

namespace boot_test {

namespace HF = HalvixGames::Framework;

/// A fixture with a fresh data folder for the runs of one test, removed after it.
struct BootTest : ::testing::Test {
    HalvixGames::TestSupport::TempFolder dataFolder{"hx-boot"};
    const std::filesystem::path folder = dataFolder.path();
};

/// Sets a settings field by its authored name from text.
inline void SetField(HalvixFrameworkSettings& s, std::string_view field, std::string_view text) {
    const Engine::FieldInfo* f = Engine::Registry::TypeOf<HalvixFrameworkSettings>()->FindField(field);
    ASSERT_NE(f, nullptr) << field;
    ASSERT_TRUE(f->SetText(s, std::string(text))) << field << " = " << text;
}

/// One start of the application (see the header comment).
class BootRun {
public:
    explicit BootRun(std::filesystem::path dataFolder) : folder_(std::move(dataFolder)) {
        Engine::Debug::SetConsoleEnabled(false);
        facts.clock = clock;
        facts.persistentDataPath = folder_.string();
        HalvixGames::TestSupport::ResetProcessState();
        HF::RegisterFrameworkTypes();
        previousLevel_ = HF::HalvixLog::LogLevel();
    }
    ~BootRun() {
        // Everything made in this run goes before the next one starts.
        Engine::Time::SetTimeScale(1.0f);
        HalvixGames::TestSupport::ResetProcessState();
        HF::HalvixLog::SetLogLevel(previousLevel_);
    }
    BootRun(const BootRun&) = delete;
    BootRun& operator=(const BootRun&) = delete;

    /// Runs frames of 1/60 s until `seconds` of unscaled time have passed.
    void Seconds(double seconds) { rt.RunFor(static_cast<float>(seconds)); }
    void Frames(int n) { rt.RunFrames(n); }

    /// Engine log messages containing text.
    std::size_t LogCount(std::string_view text) const { return log.Count(text); }
    bool Logged(Engine::LogType type, std::string_view text) const { return log.Contains(type, text); }

    /// The remote values the cloud stand-in serves in this run.
    static void ServeRemote(std::map<std::string, std::string> values) { Sdk::CloudRemoteConfig::SetRemoteValues(std::move(values)); }
    /// Makes an SDK call misbehave ("NAME=fail|hang|delay:S").
    static void Fault(std::string_view text) { ASSERT_TRUE(Sdk::Faults::Current().Parse(std::string(text))) << text; }

    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;

public:
    // Order matters: facts and preferences first, the loop, the log capture, then the SDK environment.
    Engine::AppFacts facts;
    Engine::ScopedAppFacts scopedFacts{facts};
    std::shared_ptr<Engine::ManualWallClock> clock = std::make_shared<Engine::ManualWallClock>();
    Engine::PrefsStore prefs{folder_};
    Engine::ScopedPrefsStore scopedPrefs{prefs};
    Engine::Runtime rt;
    Engine::LogCapture log;
    Sdk::Environment env;

private:
    HF::HalvixLogLevel previousLevel_ = HF::HalvixLogLevel::ERROR;
};

/// An analytics hub that records the calls the start-up makes, then does what the real hub does.
class RecordingHub : public HF::Analytics::HalvixAnalytics {
public:
    struct Step {
        std::string name;
        int status = 0;
        float progress = 0.0f;  // the start-up progress reported before this step
        friend bool operator==(const Step&, const Step&) = default;
    };

    explicit RecordingHub(HalvixFrameworkSettings* settings) : HalvixAnalytics(settings, nullptr) {}

    void TrackLogProgress(std::string_view progress, int status) override {
        steps.push_back({std::string(progress), status, handler ? handler->lastReportedProgress() : 0.0f});
        HalvixAnalytics::TrackLogProgress(progress, status);
    }
    void SetABDetails(std::string_view key, const HF::Analytics::ParamValue& value) override {
        events.push_back("ABTestStart " + std::string(key) + "=" + value.ToText());
        HalvixAnalytics::SetABDetails(key, value);
    }
    void ABTestFinish(std::string_view key, const HF::Analytics::ParamValue& value) override {
        events.push_back("ABTestFinish " + std::string(key) + "=" + value.ToText());
        HalvixAnalytics::ABTestFinish(key, value);
    }
    void SetUserProperty(std::string_view property, std::optional<std::string> value) override {
        if (property == "HasABTest") events.push_back("HasABTest=" + value.value_or("null"));
        HalvixAnalytics::SetUserProperty(property, std::move(value));
    }
    void TrackCrash(const std::exception& exception) override {
        crashes.emplace_back(exception.what());
        HalvixAnalytics::TrackCrash(exception);
    }
    void TrackCrash(const std::exception_ptr& exception) override {
        try {
            if (exception) std::rethrow_exception(exception);
        } catch (const std::exception& e) {
            crashes.emplace_back(e.what());
        }
        HalvixAnalytics::TrackCrash(exception);
    }
    void SetCurrentScene(std::string_view scene) override {
        events.push_back("screen " + std::string(scene));
        HalvixAnalytics::SetCurrentScene(scene);
    }
    void Init(bool consent, bool isAdvertiserTrackingEnabled) override {
        events.push_back(std::string("Init consent=") + (consent ? "1" : "0") +
                         " tracking=" + (isAdvertiserTrackingEnabled ? "1" : "0"));
        HalvixAnalytics::Init(consent, isAdvertiserTrackingEnabled);
    }
    void OnApplicationPaused(bool paused) override {
        pauses.push_back(paused);
        HalvixAnalytics::OnApplicationPaused(paused);
    }

    /// Steps whose name is one of the start-up's own (the remote service's inner steps left out).
    std::vector<Step> HandlerSteps() const {
        static const std::vector<std::string> own = {
            "firebase_app_init", "firebase_remote_init", "update_popup", "ads_service_install", "analytics_init",
            "ads_service_init", "rating_service_init", "notification_service_init"};
        std::vector<Step> out;
        for (const Step& s : steps)
            if (std::find(own.begin(), own.end(), s.name) != own.end()) out.push_back(s);
        return out;
    }
    /// The status values reported for one step, in order.
    std::vector<int> StatusesOf(std::string_view name) const {
        std::vector<int> out;
        for (const Step& s : steps)
            if (s.name == name) out.push_back(s.status);
        return out;
    }

    HF::HalvixFrameworkHandler* handler = nullptr;
    std::vector<Step> steps;
    std::vector<std::string> events;
    std::vector<std::string> crashes;
    std::vector<bool> pauses;
};

/// The framework services in a container of the rig's own and a handler injected from it (no boot scene).
/// The active scene is a fresh one named sceneName, so the forced-update check sees that name.
class HandlerRig {
public:
    explicit HandlerRig(std::string_view sceneName = HF::HalvixFrameworkHandler::kBootSceneName) {
        Engine::Scene* scene = Engine::SceneManager::CreateScene(std::string(sceneName));
        Engine::SceneManager::SetActiveScene(scene);
        settings = HalvixFrameworkSettings::LoadRunCopy();
        if (settings == nullptr) settings = Engine::ScriptableObject::CreateInstance<HalvixFrameworkSettings>();
        hub = std::make_unique<RecordingHub>(settings);

        c.Bind<HalvixFrameworkSettings>().FromInstance(settings);
        Inject::SignalBusInstaller::Install(c);
        c.BindInterfacesAndSelfTo<HF::ExpBackoff>().AsTransient();
        HF::GDPR::GDPRInstaller::Install(c);
        HF::Rating::RatingInstaller::Install(c);
        HF::Notifications::NotificationInstaller::Install(c);
        RemoteConfigInstaller::Install(c);
        HF::AppTracking::AppTrackingInstaller::Install(c);
        c.Bind<HF::Analytics::HalvixAnalytics>().FromInstance(hub.get());

        popupParent = Engine::GameObject::Create("PopupParent");
        popupSettings.transform = popupParent->transform();
        for (const char* path : {"templates/framework/UpdatePopup.json", "templates/framework/PopupInstanceId.json"})
            popupSettings.popupTemplates.emplace_back(Engine::Assets::LoadTemplate(path));
        c.Bind<HF::HalvixPopupHandler::Settings>().FromInstance(&popupSettings);
        HF::HalvixPopupInstaller::Install(c);
        c.Bind<HF::HalvixPopupHandler>().AsCached();
    }

    /// Creates the handler, injected before it wakes; it starts up from the next frame on.
    HF::HalvixFrameworkHandler* CreateHandler() {
        Engine::GameObject* go = nullptr;
        {
            Engine::WakeSuspender suspend;
            go = Engine::GameObject::Create("HalvixFramework");
            handler = go->AddComponent<HF::HalvixFrameworkHandler>();
            c.Inject(*handler);
        }
        hub->handler = handler;
        handler->LoadingProgress().changed().Connect([this](const float& p) { progress.push_back(p); });
        return handler;
    }

    HalvixFrameworkSettings* settings = nullptr;
    std::unique_ptr<RecordingHub> hub;
    Inject::Container c;
    Engine::GameObject* popupParent = nullptr;
    HF::HalvixPopupHandler::Settings popupSettings;
    HF::HalvixFrameworkHandler* handler = nullptr;
    std::vector<float> progress;
};

/// Stand-in of the game's first scene ("MainScene"): signals the game load when it wakes and, when asked,
/// loads a further scene ("Extra") additively a few frames later.
class FakeGameScene : public Engine::Component {
public:
    void Awake() override {
        if (signal) HF::HalvixFramework::GameLoadCompleted();
    }
    void Update() override {
        ++frame_;
        if (loadExtraAtFrame > 0 && frame_ == loadExtraAtFrame) {
            extra = Engine::SceneManager::LoadSceneAsync("Extra", Engine::LoadSceneMode::Additive);
            if (holdExtraFrames > 0) extra->SetAllowSceneActivation(false);
        }
        if (extra && holdExtraFrames > 0 && frame_ == loadExtraAtFrame + holdExtraFrames)
            extra->SetAllowSceneActivation(true);
    }
    bool signal = true;
    int loadExtraAtFrame = 0;
    int holdExtraFrames = 0;
    Engine::AsyncOperationPtr extra;

private:
    int frame_ = 0;
};

/// What the stand-in game scene does.
struct GameSceneOptions {
    bool signal = true;
    int loadExtraAtFrame = 0;
    /// Holds the extra load at 0.9 for this many frames before letting it activate.
    int holdExtraFrames = 0;
};

/// Build list: the real boot scene, the stand-in game scene and an empty "Extra" scene (built in code).
inline void UseBootBuildList(GameSceneOptions options = {}) {
    Engine::SceneManager::SetBuildScenes({"scenes/HalvixMainScene.json", "MainScene", "Extra"});
    Engine::SceneManager::SetSceneBuilder([options](Engine::Scene& scene) {
        if (scene.name() == "MainScene") {
            auto* game = Engine::GameObject::Create("Game")->AddComponent<FakeGameScene>();
            game->signal = options.signal;
            game->loadExtraAtFrame = options.loadExtraAtFrame;
            game->holdExtraFrames = options.holdExtraFrames;
            return true;
        }
        if (scene.name() == "Extra") {
            Engine::GameObject::Create("ExtraRoot");
            return true;
        }
        return Engine::Content::BuildScene(scene).loaded;
    });
}

}  // namespace boot_test

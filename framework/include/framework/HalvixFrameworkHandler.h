#pragma once
// The framework's one long-lived component. The boot scene's injection creates it from its template and
// fills its services; when it wakes it survives scene changes, sets the framework log level and publishes
// itself to the facade. On its first frame it runs the start-up (one step after the other, each reported
// to analytics as "log_progress" with status 0 started, 1 done, 2 failed; progress 0.3 .. 1.0 reported to
// LoadingProgress), then wires the facade, turns IsInitialized true and starts a watchdog that logs an
// error when the game has not called GameLoadCompleted 10 s (scaled) after that. It relays the
// application's pause and resume.
//
// Only the forced-update stop keeps the start-up from finishing: the update popup is shown, the progress
// stays at 0.7 and IsInitialized stays false for the rest of the run. Any other failure is logged and
// reported as a crash, and the framework still becomes initialised (without an ad service when the
// failure came before it was installed).
//
// Engine log lines of the handler begin "[HalvixFramework] ". Stored preference: "abTestDetailsSaveKey",
// the A/B tests seen at the last start as a compact JSON array of {"Key","Value"} text pairs.
// Main thread only; every public member is callback-safe.

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "framework/HalvixFrameworkSettings.h"
#include "services/consent/HalvixGDPRService.h"
#include "tasks/progress.h"
#include "tasks/task.h"

namespace Inject {
class Container;
}

namespace HalvixGames::Framework {
class HalvixPopupHandler;
namespace Ads {
class AdService;
}
namespace Analytics {
class HalvixAnalytics;
}
namespace Rating {
class RatingService;
}
namespace Notifications {
class NotificationService;
}
namespace Config {
class HalvixRemoteConfig;
}
namespace AppTracking {
class IAppTrackingService;
}

class HalvixFrameworkHandler : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.HalvixFrameworkHandler";
    /// The boot scene: the forced-update check runs only while it is the active scene.
    static constexpr std::string_view kBootSceneName = "HalvixMainScene";
    /// Stored preference of the A/B tests seen at the last start.
    static constexpr std::string_view ABTestDetailsSaveKey = "abTestDetailsSaveKey";
    /// Limits of the two guarded steps and the watchdog's wait, in seconds of scaled game time.
    static constexpr double kAppInitTimeout = 5.0;
    static constexpr double kRemoteInitTimeout = 10.0;
    static constexpr double kWatchdogDelay = 10.0;

    /// The status a start-up step reports to analytics with "log_progress".
    enum class StepStatus : int { Started = 0, Done = 1, Failed = 2 };
    /// The start-up progress reported to LoadingProgress, in order.
    struct StartUpProgress {
        static constexpr float MmpStarted = 0.3f;        // the attribution SDK is up
        static constexpr float AppReady = 0.5f;          // the app SDK step ended (done, failed or timed out)
        static constexpr float ConfigApplied = 0.6f;     // remote values and A/B tests are applied
        static constexpr float TrackingDecided = 0.7f;   // the forced-update stop stays here
        static constexpr float ConsentApplied = 0.8f;    // ads and analytics have their consent
        static constexpr float ServicesStarting = 0.9f;  // rating and notifications are started next
        static constexpr float Done = 1.0f;
    };

    /// A consent decision (the consent service's record: four flags, in this order).
    using GdprConsent = GDPR::HalvixGDPRService::GdprConsent;

    /// One stored A/B test ({"Key", "Value"}, both text).
    using ABTestRecord = Config::ConfigDetails;

    /// Injection point (runs before the handler wakes). Nothing is owned; the services belong to the boot
    /// container, which lives as long as the handler needs it only while the boot scene is loaded.
    void Construct(HalvixFrameworkSettings& frameworkSettings, Inject::Container& container,
                   Rating::RatingService& ratingService, GDPR::HalvixGDPRService& gdprService,
                   Notifications::NotificationService& notificationService, Config::HalvixRemoteConfig& remoteConfig,
                   Analytics::HalvixAnalytics& analytics, HalvixPopupHandler& popupHandler,
                   AppTracking::IAppTrackingService& appTrackingService);

    HalvixFrameworkHandler();
    ~HalvixFrameworkHandler() override;

    /// Takes over the framework container (the one that made this handler), so the services outlive the
    /// boot scene; it is released after the handler's own OnDestroy.
    void AdoptContainer(std::unique_ptr<Inject::Container> container);

    /// Survives scene changes, sets the log level, publishes itself. (LoadingProgress exists from
    /// construction on, so a listener may subscribe before the handler wakes.)
    void Awake() override;
    /// Starts the start-up routine (not awaited).
    void Start() override;
    /// Pause relay (see the header comment).
    void OnApplicationPause(bool paused) override;
    /// Clears the facade's handler when it is this one, then releases an adopted container.
    void OnDestroy() override;

    /// The game's load signal; silences the watchdog.
    void GameLoadCompleted() { gameLoadCompleted_ = true; }
    /// True once the start-up has ended and the facade is wired.
    bool IsInitialized() const { return isInitialized_; }
    /// The start-up progress, 0 to 1; listeners hear each report from the posting queue, in order.
    Tasks::Progress<float>& LoadingProgress() { return *loadingProgress_; }
    /// Raised with true when the application pauses (or an ad covers the game), false when it resumes.
    Engine::Event<bool> OnApplicationPaused;

    /// The in-memory settings (null before injection).
    HalvixFrameworkSettings* FrameworkSettings() const { return frameworkSettings_; }
    Inject::Container* Container() const { return container_; }
    Rating::RatingService* RatingService() const { return ratingService_; }
    GDPR::HalvixGDPRService* GDPRService() const { return gdprService_; }
    Notifications::NotificationService* NotificationService() const { return notificationService_; }
    Config::HalvixRemoteConfig* RemoteService() const { return remoteService_; }
    /// Null until the start-up step "ads_service_install".
    Ads::AdService* AdsService() const { return adsService_; }
    Analytics::HalvixAnalytics* AnalyticsService() const { return analyticsService_; }
    AppTracking::IAppTrackingService* AppTrackingService() const { return appTrackingService_; }
    HalvixPopupHandler* PopupHandler() const { return popupHandler_; }

    /// Shows the installation-id popup with no delay.
    void ShowInstanceIdPopup();
    /// Shows the consent popup with no delay (nothing calls it).
    void ShowGDPRPopup();
    /// False only when the configured latest version is strictly newer than the application's version.
    bool IsVersionUpToDate() const;

    /// Hands a consent decision to analytics, the ad network and the ad service, and starts the ads.
    void OnConsentGiven(const GdprConsent& consent);
    /// Does nothing.
    void OnConsentUpdated(const GdprConsent&) {}
    /// Starts analytics with consent and the tracking flag, reported as "analytics_init" (nothing calls it).
    void OnGdprDoesNotApply(const GdprConsent& consent, bool isAdvertiserTrackingEnabled);

    /// The start-up sequence (the routine awaits it; public for tests that drive it themselves).
    Tasks::Task<void> Initialize();

    /// Reads the stored A/B list; an unreadable one is logged and reads as empty.
    static std::vector<ABTestRecord> ReadStoredABList();
    /// The compact JSON of an A/B list.
    static std::string ABListToJson(const std::vector<ABTestRecord>& list);

    // --- state for diagnostics and tests ---
    bool gameLoadCompleted() const { return gameLoadCompleted_; }
    bool isAdvertiserTrackingEnabled() const { return isAdvertiserTrackingEnabled_; }
    bool adsConsent() const { return adsConsent_; }
    bool analyticsConsent() const { return analyticsConsent_; }
    /// True once the start-up stopped at the forced-update popup.
    bool stoppedForUpdate() const { return stoppedForUpdate_; }
    /// The last progress value reported (0 before any).
    float lastReportedProgress() const { return lastProgress_; }
    /// True once the watchdog found the game's load signal missing.
    bool watchdogFired() const { return watchdogFired_; }

    static void Describe(Engine::TypeBuilder<HalvixFrameworkHandler>& t);

private:
    Tasks::Task<void> RunStartUp();
    Tasks::Task<void> InitAds();
    Tasks::Task<void> Watchdog();
    void OnConfigFetched();
    void ReportProgress(float value);
    void TrackLogProgress(std::string_view step, StepStatus status);
    /// One guarded step: reports it started, awaits the task `start` makes within `timeout` seconds of scaled
    /// time and reports it done. A failure or a time-out is reported as failed and handed back (null when the
    /// step succeeded); a cancellation of the start-up passes through.
    template <class T>
    Tasks::Task<std::exception_ptr> GuardedStep(std::string step, std::function<Tasks::Task<T>()> start, double timeout);
    void TrackCrash(const std::exception& exception);
    void SetAdNetworkAdvertiserTrackingEnabled(bool enabled);
    void RelayPause(bool paused);

    HalvixFrameworkSettings* frameworkSettings_ = nullptr;
    Inject::Container* container_ = nullptr;
    Rating::RatingService* ratingService_ = nullptr;
    GDPR::HalvixGDPRService* gdprService_ = nullptr;
    Notifications::NotificationService* notificationService_ = nullptr;
    Config::HalvixRemoteConfig* remoteService_ = nullptr;
    Ads::AdService* adsService_ = nullptr;
    Analytics::HalvixAnalytics* analyticsService_ = nullptr;
    AppTracking::IAppTrackingService* appTrackingService_ = nullptr;
    HalvixPopupHandler* popupHandler_ = nullptr;

    std::unique_ptr<Inject::Container> ownedContainer_;
    std::unique_ptr<Tasks::Progress<float>> loadingProgress_;
    bool isInitialized_ = false;
    bool gameLoadCompleted_ = false;
    bool isAdvertiserTrackingEnabled_ = false;
    bool adsConsent_ = true;
    bool analyticsConsent_ = true;
    bool stoppedForUpdate_ = false;
    bool startUpBegun_ = false;
    bool watchdogFired_ = false;
    float lastProgress_ = 0.0f;
    Engine::ScopedConnection interstitialShown_;
    Engine::ScopedConnection rewardedShown_;
};

}  // namespace HalvixGames::Framework

HX_REGISTER(HalvixGames::Framework::HalvixFrameworkHandler);

/*
 * Drives the framework's start-up, then relays application events to its services. Start launches
 * RunStartUp, which awaits Initialize: a fixed sequence of analytics, two time-limited cloud
 * steps, the A/B test list, the version check, ads, consent and the remaining services. Construct
 * has to run first, because the sequence works on the pointers it stores. A failed sequence is
 * logged and the framework still becomes ready, while a required update halts it. OnDestroy undoes
 * the registration, the ad subscriptions and the container ownership.
 */
#include "framework/HalvixFrameworkHandler.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/application.h"
#include "engine/gameobject.h"
#include "engine/json.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/scene.h"
#include "engine/text.h"
#include "framework/DebugOptions.h"
#include "framework/HalvixRemoteConfig.h"
#include "framework/HalvixFramework.h"
#include "framework/HalvixFrameworkData.h"
#include "framework/HalvixFrameworkSettings.h"
#include "framework/HalvixLog.h"
#include "framework/HalvixPopupHandler.h"
#include "framework/HalvixVersionUtils.h"
#include "framework/PopupInstanceId.h"
#include "framework/UpdatePopup.h"
#include "inject/container.h"
#include "sdk/social.h"
#include "services/ads/AdService.h"
#include "services/ads/AdServiceInstaller.h"
#include "services/analytics/FirebaseAppWrapper.h"
#include "services/analytics/FirebaseCrashlyticsWrapper.h"
#include "services/analytics/GameAnalyticsWrapper.h"
#include "services/analytics/HalvixAnalytics.h"
#include "services/consent/PopupGDPR.h"
#include "services/notifications/NotificationService.h"
#include "services/rating/RatingService.h"
#include "services/tracking/AppTrackingService.h"
#include "tasks/combinators.h"
#include "tasks/errors.h"
#include "tasks/owner.h"
#include "tasks/waits.h"

namespace HalvixGames::Framework {
namespace {

constexpr std::string_view kLinePrefix = "[HalvixFramework] ";

std::string Line(std::string_view message) { return std::string(kLinePrefix) + std::string(message); }

}  // namespace

HalvixFrameworkHandler::HalvixFrameworkHandler() : loadingProgress_(std::make_unique<Tasks::Progress<float>>()) {}
HalvixFrameworkHandler::~HalvixFrameworkHandler() = default;

void HalvixFrameworkHandler::Describe(Engine::TypeBuilder<HalvixFrameworkHandler>& t) { t.Name(std::string(kTypeName)); }

// Stores addresses only and takes no ownership, so the services must outlive their use through
// this handler. AdoptContainer can later hand over the container that holds them.
void HalvixFrameworkHandler::Construct(HalvixFrameworkSettings& frameworkSettings, Inject::Container& container,
                                       Rating::RatingService& ratingService, GDPR::HalvixGDPRService& gdprService,
                                       Notifications::NotificationService& notificationService,
                                       Config::HalvixRemoteConfig& remoteConfig, Analytics::HalvixAnalytics& analytics,
                                       HalvixPopupHandler& popupHandler,
                                       AppTracking::IAppTrackingService& appTrackingService) {
    frameworkSettings_ = &frameworkSettings;
    container_ = &container;
    ratingService_ = &ratingService;
    gdprService_ = &gdprService;
    notificationService_ = &notificationService;
    remoteService_ = &remoteConfig;
    analyticsService_ = &analytics;
    popupHandler_ = &popupHandler;
    appTrackingService_ = &appTrackingService;
}

// Called by the injector after its context has run, and only if this handler uses that container.
// From then on the container lives until OnDestroy.
void HalvixFrameworkHandler::AdoptContainer(std::unique_ptr<Inject::Container> container) {
    ownedContainer_ = std::move(container);
}

// Registers the handler globally, which is how a later HalvixFrameworkInjector learns that the
// framework exists and skips its first boot. Missing settings are logged here and make Initialize
// fail later.
void HalvixFrameworkHandler::Awake() {
    isInitialized_ = false;
    gameLoadCompleted_ = false;
    Engine::DontDestroyOnLoad(gameObject());
    if (frameworkSettings_ != nullptr) {
        HalvixLog::SetLogLevel(frameworkSettings_->LogLevel);
    } else {
        Engine::Debug::LogError(Line("The framework handler woke without its settings; it was not injected."));
    }
    HalvixFramework::SetFrameworkHandler(this);
    // Testers reach the framework's option pages from the console as soon as the framework is up.
    DebugOptions::RegisterFrameworkDebugOptions();
}

void HalvixFrameworkHandler::Start() {
    // The flag is set before the task is made, so a repeated Start cannot run the sequence twice.
    if (startUpBegun_) return;
    startUpBegun_ = true;
    Tasks::Task<void> startUp = RunStartUp();
    // Binding comes before Forget moves the task away. Nobody awaits it afterwards, so RunStartUp
    // has to deal with errors itself.
    startUp.BindTo(Tasks::Owner(this));
    Tasks::Forget(std::move(startUp));
}

void HalvixFrameworkHandler::OnDestroy() {
    // Clears the global pointer only if it still names this object, so an old handler cannot
    // unregister a newer one.
    if (HalvixFramework::frameworkHandler() == this) HalvixFramework::SetFrameworkHandler(nullptr);
    interstitialShown_.Disconnect();
    rewardedShown_.Disconnect();
    adsService_ = nullptr;
    // The services die with their container; nothing may reach them through this handler afterwards.
    ownedContainer_.reset();
}

// An exception from Initialize ends here: it goes to the log and to crash tracking, and control
// moves on to HalvixFramework::Init. isInitialized_ can therefore be true although some services
// are missing.
Tasks::Task<void> HalvixFrameworkHandler::RunStartUp() {
    std::exception_ptr failure;
    try {
        Tasks::Task<void> init = Initialize();
        co_await init;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const std::string text = Tasks::DescribeError(failure);
        Engine::Debug::LogError(Line("HalvixFramework Init Error.") + text);
        TrackCrash(std::runtime_error("HalvixFramework Init Error." + text));
    }
    if (stoppedForUpdate_) co_return;  // the update popup stays; the game is not loaded in this run
    HalvixFramework::Init();
    isInitialized_ = true;
    Tasks::Task<void> watchdog = Watchdog();
    watchdog.BindTo(Tasks::Owner(this));
    Tasks::Forget(std::move(watchdog));
}

// Runs the steps strictly in order. The cloud steps go through GuardedStep, so their failure or
// timeout is only recorded. An exception thrown directly here, such as for a missing container,
// skips the rest, including StartUpProgress::Done.
Tasks::Task<void> HalvixFrameworkHandler::Initialize() {
    if (isInitialized_) co_return;
    // These two are required; the other services are tested where they are used. OnConfigFetched
    // and OnConsentGiven rely on this check when they call analyticsService_ without one of their
    // own.
    if (analyticsService_ == nullptr || frameworkSettings_ == nullptr)
        throw std::runtime_error("The framework handler was not injected.");

    analyticsService_->InitMMP();
    ReportProgress(StartUpProgress::MmpStarted);
    Analytics::GameAnalyticsWrapper::PrepareGameAnalytics(frameworkSettings_);

    // The returned failure is not looked at: a failed or slow app start is tracked by GuardedStep
    // and the sequence goes on.
    Tasks::Task<std::exception_ptr> appStep = GuardedStep<bool>(
        "firebase_app_init", [] { return Analytics::FirebaseAppWrapper::Init(); }, kAppInitTimeout);
    co_await appStep;
    ReportProgress(StartUpProgress::AppReady);

    // The lambda captures this copy of the pointer. A null service becomes an exception inside the
    // step and so takes the same path as its other failures.
    Config::HalvixRemoteConfig* remote = remoteService_;
    Tasks::Task<std::exception_ptr> remoteStep = GuardedStep<void>(
        "firebase_remote_init",
        [remote] {
            if (remote == nullptr) throw std::runtime_error("There is no remote configuration service.");
            return remote->Init();
        },
        kRemoteInitTimeout);
    const std::exception_ptr remoteFailure = co_await remoteStep;
    // Crash tracking gets the described error, while the log gets the plain what() text. That
    // needs a rethrow, because an exception_ptr cannot be read directly.
    if (remoteFailure) {
        TrackCrash(std::runtime_error("Firebase Remote Timeout or Exception. " + Tasks::DescribeError(remoteFailure)));
        std::string message;
        try {
            std::rethrow_exception(remoteFailure);
        } catch (const std::exception& e) {
            message = e.what();
        } catch (...) {
            message = "unknown error";
        }
        Engine::Debug::Log(Line("Firebase Remote Timeout or Exception. ") + message);
    }

    OnConfigFetched();
    ReportProgress(StartUpProgress::ConfigApplied);

    isAdvertiserTrackingEnabled_ = true;  // tracking is treated as authorised without asking
    ReportProgress(StartUpProgress::TrackingDecided);

    const Engine::Scene* active = Engine::SceneManager::GetActiveScene();
    // The version is enforced only in the boot scene. Returning here comes before the ads install
    // and the consent step, and stoppedForUpdate_ makes RunStartUp skip HalvixFramework::Init and
    // the watchdog.
    if (active != nullptr && active->name() == kBootSceneName && !IsVersionUpToDate()) {
        TrackLogProgress("update_popup", StepStatus::Started);
        stoppedForUpdate_ = true;
        if (popupHandler_ != nullptr) {
            popupHandler_->Show<UpdatePopup>(0.0f);
        } else {
            Engine::Debug::LogError(Line("There is no popup handler; the update popup cannot be shown."));
        }
        co_return;
    }

    // The ads service is resolved before consent is applied, because OnConsentGiven passes the ads
    // consent on only when adsService_ is set.
    TrackLogProgress("ads_service_install", StepStatus::Started);
    if (container_ == nullptr) throw std::runtime_error("There is no container to install the ad service into.");
    Ads::AdServiceInstaller::Install(*container_);
    adsService_ = container_->Resolve<Ads::AdService>();
    TrackLogProgress("ads_service_install", StepStatus::Done);

    GdprConsent consent;
    consent.IsGdprApplicable = false;
    consent.IsGdprShown = true;
    consent.IsAdsConsentGiven = true;
    consent.IsAnalyticsConsentGiven = true;
    try {
        OnConsentGiven(consent);
    } catch (...) {
        // Runs to its own end as a routine of its own: a failure is logged and the start-up goes on.
        Engine::Debug::LogException(std::current_exception());
    }

    // An edited preferences file may hold the largest count already: it stays there rather than wrap.
    if (const int sessions = HalvixFrameworkData::SessionCount(); sessions < std::numeric_limits<int>::max())
        HalvixFrameworkData::SetSessionCount(sessions + 1);
    analyticsService_->SetCurrentScene("Loading");
    ReportProgress(StartUpProgress::ConsentApplied);
    ReportProgress(StartUpProgress::ServicesStarting);

    TrackLogProgress("rating_service_init", StepStatus::Started);
    if (ratingService_ != nullptr) ratingService_->Initialize();

    TrackLogProgress("notification_service_init", StepStatus::Started);
    // Not awaited, so Done can be reported while notifications are still initializing.
    if (notificationService_ != nullptr) Tasks::Forget(notificationService_->Initialize());

    ReportProgress(StartUpProgress::Done);
}

// Compares the saved A/B tests with the current ones and tells analytics the difference. With A=1,
// B=2 stored and A=1, B=3, C=1 fetched, A is matched and dropped from stored, B=3 and C=1 are
// announced, and the leftover B=2 is finished. The new saved list is A=1, B=3, C=1.
void HalvixFrameworkHandler::OnConfigFetched() {
    // Without an activated configuration the stored list stays untouched, so a failed remote step
    // does not report running tests as finished.
    if (remoteService_ != nullptr && remoteService_->isFetched()) {
        std::vector<ABTestRecord> stored = ReadStoredABList();
        std::vector<ABTestRecord> fresh;
        for (const Config::ConfigDetails& entry : remoteService_->GetABList()) {
            const std::string& key = entry.Key;
            const std::string& value = entry.Value;
            // Key and value must both match, so a changed value counts as one test ending and
            // another starting.
            const auto match = std::find_if(stored.begin(), stored.end(), [&](const ABTestRecord& r) {
                return r.Key == key && r.Value == value;
            });
            if (match != stored.end()) {
                stored.erase(match);
            } else {
                analyticsService_->SetABDetails(key, Analytics::ParamValue(value));
            }
            fresh.push_back(ABTestRecord{key, value});
        }
        analyticsService_->SetUserProperty("HasABTest", std::string(fresh.empty() ? "0" : "1"));
        for (const ABTestRecord& ended : stored) analyticsService_->ABTestFinish(ended.Key, Analytics::ParamValue(ended.Value));
        Engine::PlayerPrefs::SetString(ABTestDetailsSaveKey, ABListToJson(fresh));
    }
    HalvixFrameworkData::Save();
}

// Gives an empty list for missing or unreadable text. One bad row rejects the whole list,
// including rows already read; the current tests are then announced again and none is reported as
// finished.
std::vector<HalvixFrameworkHandler::ABTestRecord> HalvixFrameworkHandler::ReadStoredABList() {
    std::vector<ABTestRecord> list;
    const std::string text = Engine::PlayerPrefs::GetString(ABTestDetailsSaveKey, "");
    if (text.empty()) return list;
    nlohmann::json j;
    bool readable = Engine::ParseJson(text, j) && j.is_array();
    if (readable) {
        for (const nlohmann::json& row : j) {
            // A row that is not an object gets default iterators, which must not be compared or
            // dereferenced. The condition below tests is_object() first and short-circuits before
            // reaching them.
            const auto key = row.is_object() ? row.find("Key") : nlohmann::json::const_iterator();
            const auto value = row.is_object() ? row.find("Value") : nlohmann::json::const_iterator();
            if (!row.is_object() || key == row.end() || value == row.end() || !key->is_string() ||
                !(value->is_string() || value->is_null())) {
                readable = false;
                break;
            }
            list.push_back(ABTestRecord{key->get<std::string>(), value->is_null() ? std::string() : value->get<std::string>()});
        }
    }
    if (!readable) {
        Engine::Debug::LogWarning(Line("The stored A/B test list (\"" + std::string(ABTestDetailsSaveKey) +
                                       "\") cannot be read; it counts as empty and is replaced."));
        list.clear();
    }
    return list;
}

// Writes the format that ReadStoredABList accepts, so the names "Key" and "Value" must stay the
// same in both.
std::string HalvixFrameworkHandler::ABListToJson(const std::vector<ABTestRecord>& list) {
    nlohmann::ordered_json j = nlohmann::ordered_json::array();
    for (const ABTestRecord& r : list) {
        nlohmann::ordered_json row = nlohmann::ordered_json::object();
        row["Key"] = r.Key;
        row["Value"] = r.Value;
        j.push_back(std::move(row));
    }
    return Engine::JsonText(j);
}

// Starts analytics, then ads, then sets the crash keys. Ads initialization is a task of its own,
// so the crash keys do not wait for it to complete.
void HalvixFrameworkHandler::OnConsentGiven(const GdprConsent& consent) {
    // Consent counts as given when the regulation does not apply: not given and not applicable is
    // false || !false, so true. Not given but applicable is false || !true, so false.
    adsConsent_ = consent.IsAdsConsentGiven || !consent.IsGdprApplicable;
    analyticsConsent_ = consent.IsAnalyticsConsentGiven || !consent.IsGdprApplicable;
    Engine::Debug::Log(Line("Ads Consent:") + Engine::ToText(adsConsent_));
    Engine::Debug::Log(Line("Analytics Consent:") + Engine::ToText(analyticsConsent_));

    TrackLogProgress("analytics_init", StepStatus::Started);
    analyticsService_->Init(analyticsConsent_, isAdvertiserTrackingEnabled_);
    SetAdNetworkAdvertiserTrackingEnabled(isAdvertiserTrackingEnabled_);
    TrackLogProgress("analytics_init", StepStatus::Done);

    if (adsService_ != nullptr) {
        adsService_->SetConsent(adsConsent_);
        TrackLogProgress("ads_service_init", StepStatus::Started);
        // The continuation checks this reference, since it may run after the handler is gone. Done
        // is tracked only on success; after a failure no further status is tracked here.
        Engine::Ref<HalvixFrameworkHandler> self(this);
        Tasks::Task<void> initAds = InitAds();
        initAds.BindTo(Tasks::Owner(this));
        Tasks::Forget(Tasks::ContinueWithOnSuccess(std::move(initAds), [self] {
            if (HalvixFrameworkHandler* h = self.get()) h->TrackLogProgress("ads_service_init", StepStatus::Done);
        }));
    }

    Analytics::FirebaseCrashlyticsWrapper::InitKeys(analyticsConsent_);
    Analytics::FirebaseCrashlyticsWrapper::SetCustomKey("HalvixFrameworkAppVersion", Engine::Application::version());
}

void HalvixFrameworkHandler::OnGdprDoesNotApply(const GdprConsent& consent, bool isAdvertiserTrackingEnabled) {
    TrackLogProgress("analytics_init", StepStatus::Started);
    if (analyticsService_ != nullptr) analyticsService_->Init(consent.IsAnalyticsConsentGiven, isAdvertiserTrackingEnabled);
    TrackLogProgress("analytics_init", StepStatus::Done);
}

// Connects to the ad signals only after the service has initialized, so ads count as pauses from
// then on.
Tasks::Task<void> HalvixFrameworkHandler::InitAds() {
    Ads::AdService* ads = adsService_;
    if (ads == nullptr) co_return;
    Tasks::Task<void> init = ads->Init(transform());
    co_await init;
    // adsService_ may have been cleared during the wait, as OnDestroy does. Comparing it with the
    // local copy keeps the old service from being used.
    if (adsService_ != ads) co_return;
    Engine::Ref<HalvixFrameworkHandler> self(this);
    // A full-screen ad is treated like a pause: shown true pauses and shown false resumes, through
    // the same RelayPause as the platform event.
    interstitialShown_ = ads->OnInterstitialShown.Connect([self](bool shown) {
        if (HalvixFrameworkHandler* h = self.get()) h->RelayPause(shown);
    });
    rewardedShown_ = ads->OnRewardedShown.Connect([self](bool shown) {
        if (HalvixFrameworkHandler* h = self.get()) h->RelayPause(shown);
    });
}

// Checks gameLoadCompleted_ once, after the delay, and only records and logs the result; nothing
// is retried or stopped.
Tasks::Task<void> HalvixFrameworkHandler::Watchdog() {
    co_await Tasks::Delay(kWatchdogDelay);
    if (gameLoadCompleted_) co_return;
    watchdogFired_ = true;
    Engine::Debug::LogError(Line("The game has not called HalvixFramework.GameLoadCompleted() " +
                                 Engine::ToText(kWatchdogDelay) +
                                 " s after the framework was ready. Call HalvixFramework.GameLoadCompleted() once "
                                 "the game's first scene has loaded."));
}

// The notification service works with focus, so the flag is inverted: paused true arrives there as
// focus false. The ads service is told here and not in RelayPause, so pauses caused by ads are not
// sent back to it.
void HalvixFrameworkHandler::OnApplicationPause(bool paused) {
    RelayPause(paused);
    if (adsService_ != nullptr) adsService_->OnApplicationPaused(paused);
    if (notificationService_ != nullptr) notificationService_->OnApplicationFocus(!paused);
}

void HalvixFrameworkHandler::RelayPause(bool paused) {
    OnApplicationPaused.Raise(paused);
    if (analyticsService_ != nullptr) analyticsService_->OnApplicationPaused(paused);
}

void HalvixFrameworkHandler::ShowInstanceIdPopup() {
    if (popupHandler_ != nullptr) {
        popupHandler_->Show<PopupInstanceId>(0.0f);
    } else {
        Engine::Debug::LogError(Line("There is no popup handler; the installation id popup cannot be shown."));
    }
}

void HalvixFrameworkHandler::ShowGDPRPopup() {
    if (popupHandler_ != nullptr) {
        popupHandler_->Show<GDPR::PopupGDPR>(0.0f);
    } else {
        Engine::Debug::LogError(Line("There is no popup handler; the consent popup cannot be shown."));
    }
}

// A comparison result of 0 passes too, so only a positive result, with the latest version ahead of
// the running one, stops the start-up.
bool HalvixFrameworkHandler::IsVersionUpToDate() const {
    const std::string latest = frameworkSettings_ != nullptr ? frameworkSettings_->LatestAppVersion() : std::string();
    return HalvixVersionUtils::CompareVersions(latest, Engine::Application::version()) <= 0;
}

// The value is stored first, so lastProgress_ is already current when it is reported, and it is
// kept even without a progress object.
void HalvixFrameworkHandler::ReportProgress(float value) {
    lastProgress_ = value;
    if (loadingProgress_) loadingProgress_->Report(value);
}

void HalvixFrameworkHandler::TrackLogProgress(std::string_view step, StepStatus status) {
    if (analyticsService_ != nullptr) analyticsService_->TrackLogProgress(step, static_cast<int>(status));
}

// Runs one step under a time limit and returns its error instead of throwing it; null means
// success. Parameters are taken by value because the coroutine frame keeps them, while references
// to the caller's temporaries could dangle across the co_await. start() is called inside the try,
// so an exception thrown while creating the task is recorded too.
template <class T>
Tasks::Task<std::exception_ptr> HalvixFrameworkHandler::GuardedStep(std::string step,
                                                                    std::function<Tasks::Task<T>()> start,
                                                                    double timeout) {
    TrackLogProgress(step, StepStatus::Started);
    std::exception_ptr failure;
    try {
        Tasks::Task<T> timed = Tasks::Timeout(start(), timeout);
        co_await timed;
        TrackLogProgress(step, StepStatus::Done);
    } catch (const Tasks::CancelledError&) {
        // Cancellation is not a failed step, so it is passed on to the caller without tracking
        // Failed.
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) TrackLogProgress(step, StepStatus::Failed);
    co_return failure;
}

void HalvixFrameworkHandler::TrackCrash(const std::exception& exception) {
    if (analyticsService_ != nullptr) analyticsService_->TrackCrash(exception);
}

void HalvixFrameworkHandler::SetAdNetworkAdvertiserTrackingEnabled(bool enabled) {
    Sdk::Social::SetDataProcessingOptions({});
    Engine::Debug::Log(Line("AdvertiserTrackingEnabled:") + Engine::ToText(enabled));
}

}  // namespace HalvixGames::Framework

HX_INJECTABLE(HalvixGames::Framework::HalvixFrameworkHandler);

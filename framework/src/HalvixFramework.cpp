/*
 * Static front of the framework: game code calls it, and it passes each call to the ad, analytics,
 * notification or rating service owned by the current handler. The handler, the event wiring and
 * the facade's own events sit in one shared FacadeState. SetFrameworkHandler has to come before
 * Init, which forwards the service events to the facade's events. Without a handler or service,
 * calls do no service work and return a neutral result, in most cases with a warning. Settings can
 * be read earlier through a fallback copy, and Reset returns everything to the starting state.
 */
#include "framework/HalvixFramework.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/asset.h"
#include "engine/log.h"
#include "framework/HalvixFrameworkHandler.h"
#include "framework/HalvixFrameworkSettings.h"
#include "framework/HalvixPopupHandler.h"
#include "services/ads/AdService.h"
#include "services/analytics/HalvixAnalytics.h"
#include "services/notifications/NotificationService.h"
#include "services/rating/RatingService.h"

namespace HalvixGames::Framework {
namespace {

// The events belong to the facade and not to a service, so listeners can connect before a handler
// exists and stay connected when Init wires a new one. The wiring list holds the connections in
// the other direction, from the services to these events.
struct FacadeState {
    Engine::Ref<HalvixFrameworkHandler> handler;
    Engine::Ref<HalvixFrameworkSettings> fallbackSettings;
    std::vector<Engine::Connection> wiring;
    Engine::Event<bool> onApplicationPaused;
    Engine::Event<bool> onRewardedAvailabilityChanged;
    Engine::Event<bool> onInterstitialAvailabilityChanged;
    Engine::Event<float> onBannerLoaded;
    Engine::Event<> onBannerFailed;
};

// Built on first use, so it is ready even when another static initialiser calls the facade.
FacadeState& State() {
    static FacadeState state;
    return state;
}

// Warn("ShowBanner", "the ad service") logs "[HalvixFramework] ShowBanner called before the ad
// service exists; nothing is done."
void Warn(std::string_view operation, std::string_view missing) {
    Engine::Debug::LogWarning("[HalvixFramework] " + std::string(operation) + " called before " + std::string(missing) +
                              " exists; nothing is done.");
}

// Looked up afresh on every call and may be null, so callers test the result and do not keep it.
HalvixFrameworkHandler* Handler() { return State().handler.get(); }

// Gives the same warning whether the handler or only its service is missing. Callers must still
// handle the null result.
Ads::AdService* AdsOrWarn(std::string_view operation) {
    HalvixFrameworkHandler* h = Handler();
    Ads::AdService* ads = h != nullptr ? h->AdsService() : nullptr;
    if (ads == nullptr) Warn(operation, "the ad service");
    return ads;
}

Analytics::HalvixAnalytics* AnalyticsOrWarn(std::string_view operation) {
    HalvixFrameworkHandler* h = Handler();
    Analytics::HalvixAnalytics* analytics = h != nullptr ? h->AnalyticsService() : nullptr;
    if (analytics == nullptr) Warn(operation, "the analytics service");
    return analytics;
}

Notifications::NotificationService* NotificationsOrWarn(std::string_view operation) {
    HalvixFrameworkHandler* h = Handler();
    Notifications::NotificationService* n = h != nullptr ? h->NotificationService() : nullptr;
    if (n == nullptr) Warn(operation, "the notification service");
    return n;
}

// Reports failure to a caller that waits for completion, so its flow can continue when no
// advertisement could be requested. An empty callback is skipped.
void CompleteFalse(const HalvixFramework::CompletionCallback& onComplete) {
    if (onComplete) onComplete(false);
}

}  // namespace

// The two skip switches are set from the debug options and cleared by Reset. While one is set, the
// matching show call succeeds without asking the ad service.
bool HalvixFramework::IsRewardedSkipped = false;
bool HalvixFramework::IsInterstitialSkipped = false;
// Kept up to date by the banner events that Init wires. A failure clears only this flag;
// BannerHeight keeps the last height loaded.
bool HalvixFramework::IsBannerLoaded = false;
float HalvixFramework::BannerHeight = 0.0f;

HalvixFrameworkHandler* HalvixFramework::frameworkHandler() { return Handler(); }

// Only stores the handler. Events stay wired to the previous one until Init runs again.
void HalvixFramework::SetFrameworkHandler(HalvixFrameworkHandler* handler) { State().handler = handler; }

Engine::Event<bool>& HalvixFramework::OnApplicationPaused() { return State().onApplicationPaused; }
Engine::Event<bool>& HalvixFramework::OnRewardedAvailabilityChanged() { return State().onRewardedAvailabilityChanged; }
Engine::Event<bool>& HalvixFramework::OnInterstitialAvailabilityChanged() {
    return State().onInterstitialAvailabilityChanged;
}
Engine::Event<float>& HalvixFramework::OnBannerLoaded() { return State().onBannerLoaded; }
Engine::Event<>& HalvixFramework::OnBannerFailed() { return State().onBannerFailed; }

// Returns true only when an ad service was found. With a handler but no ad service the result is
// false, yet pause events are still forwarded.
bool HalvixFramework::Init() {
    FacadeState& s = State();
    // Old connections go first, so Init can be repeated. If they stayed, a second Init on the same
    // handler would raise each forwarded event twice.
    for (Engine::Connection& c : s.wiring) c.Disconnect();
    s.wiring.clear();
    HalvixFrameworkHandler* h = Handler();
    // By this point the old wiring is already gone, so a failed Init leaves the facade's events
    // without a source.
    if (h == nullptr) {
        Engine::Debug::LogError("[HalvixFramework] Init called without a framework handler; nothing is wired.");
        return false;
    }
    Ads::AdService* ads = h->AdsService();
    if (ads != nullptr) {
        // The forwarding lambdas capture nothing and reach the state through State(), so they hold
        // no pointer that could go stale.
        s.wiring.push_back(ads->OnRewardedAvailabilityChanged.Connect(
            [](bool isLoaded) { State().onRewardedAvailabilityChanged.Raise(isLoaded); }));
        s.wiring.push_back(ads->OnInterstitialAvailabilityChanged.Connect(
            [](bool isLoaded) { State().onInterstitialAvailabilityChanged.Raise(isLoaded); }));
        s.wiring.push_back(ads->OnBannerLoaded.Connect([](float height) {
            // Both fields are set before the event is raised, so a listener that reads them sees
            // the new banner.
            BannerHeight = height;
            IsBannerLoaded = true;
            State().onBannerLoaded.Raise(height);
        }));
        s.wiring.push_back(ads->OnBannerFailed.Connect([] {
            IsBannerLoaded = false;
            State().onBannerFailed.Raise();
        }));
    } else {
        Engine::Debug::LogWarning("[HalvixFramework] There is no ad service; the advertisement events are not wired.");
    }
    // Outside the ad branch on purpose: pausing depends on the handler alone.
    s.wiring.push_back(h->OnApplicationPaused.Connect([](bool paused) { State().onApplicationPaused.Raise(paused); }));
    return ads != nullptr;
}

void HalvixFramework::GameLoadCompleted() {
    if (HalvixFrameworkHandler* h = Handler()) {
        h->GameLoadCompleted();
    } else {
        Warn("GameLoadCompleted", "the framework handler");
    }
}

// Looks for the handler's settings, then the cached fallback, then loads a new fallback, so a
// reference is returned in each case. The handler's settings take over as soon as they exist, and
// values written to the fallback are not carried over; callers should ask again instead of keeping
// the reference.
HalvixFrameworkSettings& HalvixFramework::Settings() {
    if (HalvixFrameworkHandler* h = Handler()) {
        // A handler that has no settings yet falls through to the fallback as well.
        if (HalvixFrameworkSettings* settings = h->FrameworkSettings()) return *settings;
    }
    FacadeState& s = State();
    if (HalvixFrameworkSettings* fallback = s.fallbackSettings.get()) return *fallback;
    Engine::Debug::LogWarning(
        "[HalvixFramework] Settings read before the framework handler exists; using the authored settings.");
    HalvixFrameworkSettings* copy = HalvixFrameworkSettings::LoadRunCopy();
    // When no authored settings can be loaded, a newly created instance stands in, so the
    // dereference below has an object.
    if (copy == nullptr) copy = Engine::ScriptableObject::CreateInstance<HalvixFrameworkSettings>();
    // Cached so that later calls get the same object and keep edits made to it; the warning above
    // is then not repeated while the cached object lives.
    s.fallbackSettings = copy;
    return *copy;
}

// Disconnects from the services before the handler is let go. The facade's own events are cleared
// too, so listeners have to connect again and Init has to run again with a new handler.
void HalvixFramework::Reset() {
    FacadeState& s = State();
    for (Engine::Connection& c : s.wiring) c.Disconnect();
    s.wiring.clear();
    s.handler.reset();
    s.fallbackSettings.reset();
    s.onApplicationPaused.Clear();
    s.onRewardedAvailabilityChanged.Clear();
    s.onInterstitialAvailabilityChanged.Clear();
    s.onBannerLoaded.Clear();
    s.onBannerFailed.Clear();
    IsRewardedSkipped = false;
    IsInterstitialSkipped = false;
    IsBannerLoaded = false;
    BannerHeight = 0.0f;
}

// --- advertisements ---

void HalvixFramework::ShowInterstitial(std::string_view placement, CompletionCallback onComplete, StartCallback onStart,
                                       bool shouldCheckRating) {
    // Tested before the service lookup, so a skip works even without a handler. Completion
    // receives true, while onStart is not called.
    if (IsInterstitialSkipped) {
        Engine::Debug::Log("Tester skipped interstitial video.");
        if (onComplete) onComplete(true);
        return;
    }
    if (Ads::AdService* ads = AdsOrWarn("ShowInterstitial")) {
        // The callbacks are moved only in this branch, so onComplete is still intact for the
        // failure path below.
        ads->ShowInterstitial(placement, std::move(onComplete), std::move(onStart), shouldCheckRating);
    } else {
        CompleteFalse(onComplete);
    }
}

void HalvixFramework::ShowRewardedVideo(std::string_view placement, CompletionCallback onComplete,
                                        const EventParams* extras) {
    // A skipped video also reports true, so the caller goes on as after a successful one;
    // placement and extras are not used.
    if (IsRewardedSkipped) {
        Engine::Debug::Log("Tester skipped rewarded video.");
        if (onComplete) onComplete(true);
        return;
    }
    if (Ads::AdService* ads = AdsOrWarn("ShowRewardedVideo")) {
        ads->ShowRewarded(placement, std::move(onComplete), extras);
    } else {
        CompleteFalse(onComplete);
    }
}

// Ignores IsInterstitialSkipped, unlike ShowInterstitial.
void HalvixFramework::ForceToShowInterstitial(CompletionCallback onComplete) {
    if (Ads::AdService* ads = AdsOrWarn("ForceToShowInterstitial")) {
        ads->ForceToShowInterstitial(std::move(onComplete));
    } else {
        CompleteFalse(onComplete);
    }
}

// Answers false and logs a warning on every call while there is no ad service, which matters to
// code that polls it.
bool HalvixFramework::HasInterstitial() {
    Ads::AdService* ads = AdsOrWarn("HasInterstitial");
    return ads != nullptr && ads->HasInterstitial();
}

// Does not consult IsRewardedSkipped: the answer can be false even though ShowRewardedVideo would
// report true.
bool HalvixFramework::HasRewardedVideo() {
    Ads::AdService* ads = AdsOrWarn("HasRewardedVideo");
    return ads != nullptr && ads->HasRewardedVideo();
}

void HalvixFramework::ShowBanner() {
    if (Ads::AdService* ads = AdsOrWarn("ShowBanner")) ads->ShowBanner();
}

void HalvixFramework::HideBanner() {
    // Raised before the service is looked up, so listeners react to a hidden banner as to a failed
    // one, even without an ad service. IsBannerLoaded and BannerHeight are not changed here.
    State().onBannerFailed.Raise();
    if (Ads::AdService* ads = AdsOrWarn("HideBanner")) ads->HideBanner();
}

void HalvixFramework::StartAutoRefresh() {
    if (Ads::AdService* ads = AdsOrWarn("StartAutoRefresh")) ads->StartAutoRefresh();
}

void HalvixFramework::StopAutoRefresh() {
    if (Ads::AdService* ads = AdsOrWarn("StopAutoRefresh")) ads->StopAutoRefresh();
}

void HalvixFramework::DestroyAds() {
    if (Ads::AdService* ads = AdsOrWarn("DestroyAds")) ads->DestroyAds();
}

int HalvixFramework::GetSecondsSinceLastAd() {
    Ads::AdService* ads = AdsOrWarn("GetSecondsSinceLastAd");
    // The 0 given without an ad service looks the same as a real count of zero seconds.
    return ads != nullptr ? ads->GetSecondsSinceLastAd() : 0;
}

void HalvixFramework::IncreaseInterstitialCounter() {
    if (Ads::AdService* ads = AdsOrWarn("IncreaseInterstitialCounter")) ads->IncreaseInterstitialCounter();
}

void HalvixFramework::ShowMediationDebugger() {
    if (Ads::AdService* ads = AdsOrWarn("ShowMediationDebugger")) ads->ShowMediationDebugger();
}

// --- level reporting ---

void HalvixFramework::OnGameStarted(int levelIndex, std::string_view levelId, StartType startType,
                                    EventParams* extraParams) {
    // The two services are looked up separately, so a missing ad service does not stop the
    // analytics report.
    if (Ads::AdService* ads = AdsOrWarn("OnGameStarted")) ads->OnGameStarted();
    if (Analytics::HalvixAnalytics* a = AnalyticsOrWarn("OnGameStarted"))
        a->OnGameStarted(levelIndex, levelId, startType, extraParams);
}

void HalvixFramework::OnGamePlayed(int levelIndex, std::string_view levelId, EndType endType, EventParams* extraParams,
                                   bool canShowAd) {
    // With canShowAd false the level does not count towards interstitials, but it is still
    // reported to analytics. Nothing is shown from here; only the counter moves.
    if (canShowAd) {
        if (Ads::AdService* ads = AdsOrWarn("OnGamePlayed")) ads->IncreaseInterstitialCounter();
    }
    if (Analytics::HalvixAnalytics* a = AnalyticsOrWarn("OnGamePlayed"))
        a->OnGamePlayed(levelIndex, levelId, endType, extraParams);
}

// --- analytics ---

void HalvixFramework::TrackEvent(std::string_view eventName) {
    if (Analytics::HalvixAnalytics* a = AnalyticsOrWarn("TrackEvent")) a->TrackEvent(eventName);
}

void HalvixFramework::TrackEvent(std::string_view eventName, const EventParams& parameters) {
    if (Analytics::HalvixAnalytics* a = AnalyticsOrWarn("TrackEvent")) a->TrackEvent(eventName, parameters);
}

void HalvixFramework::SetUserProperty(std::string_view key, std::optional<std::string> value) {
    if (Analytics::HalvixAnalytics* a = AnalyticsOrWarn("SetUserProperty")) a->SetUserProperty(key, std::move(value));
}

void HalvixFramework::TrackLogProgress(std::string_view progress, int status) {
    if (Analytics::HalvixAnalytics* a = AnalyticsOrWarn("TrackLogProgress")) a->TrackLogProgress(progress, status);
}

void HalvixFramework::TrackCrash(const std::exception& exception) {
    if (Analytics::HalvixAnalytics* a = AnalyticsOrWarn("TrackCrash")) a->TrackCrash(exception);
}

void HalvixFramework::SetCurrentScene(std::string_view scene) {
    if (Analytics::HalvixAnalytics* a = AnalyticsOrWarn("SetCurrentScene")) a->SetCurrentScene(scene);
}

void HalvixFramework::SetCurrentLevelDetails(int levelIndex, std::string_view levelId) {
    if (Analytics::HalvixAnalytics* a = AnalyticsOrWarn("SetCurrentLevelDetails")) a->SetLevelId(levelIndex, levelId);
}

std::optional<std::string> HalvixFramework::GetAdjustId() {
    Analytics::HalvixAnalytics* a = AnalyticsOrWarn("GetAdjustId");
    return a != nullptr ? a->GetAdjustId() : std::nullopt;
}

// --- notifications ---

std::optional<int> HalvixFramework::SendNotification(std::string_view title, std::string_view body,
                                                     Engine::DateTime deliveryTime, std::string_view subTitle,
                                                     std::optional<int> badgeNumber, bool reschedule,
                                                     std::string_view smallIcon, std::string_view largeIcon) {
    // Returns nullopt when there is no service or when the service creates no notification, and
    // nothing is scheduled in either case.
    Notifications::NotificationService* service = NotificationsOrWarn("SendNotification");
    if (service == nullptr) return std::nullopt;
    std::shared_ptr<Notifications::IGameNotification> notification = service->CreateNotification();
    if (!notification) return std::nullopt;
    notification->SetTitle(std::string(title));
    notification->SetSubtitle(std::string(subTitle));
    notification->SetBody(std::string(body));
    notification->SetGroup(std::string(Notifications::NotificationService::kDefaultChannelId));
    notification->SetDeliveryTime(deliveryTime);
    notification->SetSmallIcon(std::string(smallIcon));
    notification->SetLargeIcon(std::string(largeIcon));
    // Without a badge number the setter is not called and the notification keeps whatever it was
    // created with.
    if (badgeNumber) notification->SetBadgeNumber(*badgeNumber);
    std::shared_ptr<Notifications::PendingNotification> pending = service->ScheduleNotification(notification);
    // The flag lives on the pending entry, which exists only after scheduling, so it cannot be set
    // together with the other fields.
    if (pending) pending->Reschedule = reschedule;
    // Returned whether or not a pending entry came back, so having an id does not by itself prove
    // that the notification was scheduled.
    return notification->Id();
}

// Despite its name it cancels just the notification with this id; CancelAllNotifications takes
// none and covers them all.
void HalvixFramework::CancelAllNotification(int notificationId) {
    if (Notifications::NotificationService* n = NotificationsOrWarn("CancelAllNotification"))
        n->CancelNotification(notificationId);
}

void HalvixFramework::CancelAllNotifications() {
    if (Notifications::NotificationService* n = NotificationsOrWarn("CancelAllNotifications")) n->CancelAllNotifications();
}

Tasks::Task<bool> HalvixFramework::RequestAuthorization() {
    Notifications::NotificationService* n = NotificationsOrWarn("RequestAuthorization");
    // A missing service yields a task holding false, so callers can await the result without a
    // special case.
    if (n == nullptr) return Tasks::FromResult(false);
    return n->RequestAuthorization();
}

// --- rating, popups ---

bool HalvixFramework::ReadyToShowRating(bool isPlayerHappy) {
    HalvixFrameworkHandler* h = Handler();
    // Unlike most calls here, a missing handler or rating service gives false without a warning.
    if (h == nullptr || h->RatingService() == nullptr) return false;
    return h->RatingService()->OnReadyToShowRating(isPlayerHappy);
}

void HalvixFramework::ForceShowRating() {
    HalvixFrameworkHandler* h = Handler();
    // Does nothing, and logs nothing, when the handler or its rating service is missing.
    if (h != nullptr && h->RatingService() != nullptr) h->RatingService()->ForceShow();
}

void HalvixFramework::ShowInstanceIdPopup() {
    // Served by the handler itself, so only the handler has to exist, not one of the services.
    if (HalvixFrameworkHandler* h = Handler()) {
        h->ShowInstanceIdPopup();
    } else {
        Warn("ShowInstanceIdPopup", "the framework handler");
    }
}

}  // namespace HalvixGames::Framework

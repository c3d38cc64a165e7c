#pragma once
// The framework's one static entry point for game code: settings, advertisements, analytics, local
// notifications, the rating prompt, the installation-id popup, reachability and the game-load signal.
//
// The facade owns no service. Every call reads the framework handler (published by the handler when it
// wakes, held weakly) and forwards to the service the handler holds. Three stages:
//   1. no handler yet: HasInternetReachability, ReadyToShowRating (false) and the skip switches work;
//   2. handler awake, start-up running: settings, analytics, rating, popups and GameLoadCompleted work;
//      advertisements work once the start-up has installed the ad service;
//   3. after Init (the handler's IsInitialized turns true): the static events are wired too.
// A call that needs something not there yet does nothing (advertisement completions get false at once,
// readiness reads false) and writes one warning line; it never crashes.
//
// Main thread only. Every member may be called from inside callbacks (the events' handlers included).

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/application.h"
#include "engine/event.h"
#include "services/analytics/EventParams.h"
#include "services/analytics/LevelTypes.h"
#include "tasks/task.h"

class HalvixFrameworkSettings;

namespace HalvixGames::Framework {

class HalvixFrameworkHandler;

class HalvixFramework {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.HalvixFramework";

    using EventParams = Analytics::EventParams;
    using StartType = Analytics::StartType;
    using EndType = Analytics::EndType;
    using CompletionCallback = std::function<void(bool)>;
    using StartCallback = std::function<void()>;

    HalvixFramework() = delete;

    // --- wiring and lifecycle ---

    /// The published handler, or null (before it wakes, or once it is destroyed).
    static HalvixFrameworkHandler* frameworkHandler();
    /// Publishes the handler (held weakly; null clears). The handler calls it when it wakes.
    static void SetFrameworkHandler(HalvixFrameworkHandler* handler);
    /// Chains the ad service's and the handler's events onto the facade's events. Called once by the handler
    /// at the end of its start-up. Without an ad service only the handler's pause is wired (warning line);
    /// returns whether the ad service was wired. A second call rewires onto the current services.
    static bool Init();
    /// The game's signal that its first scene has loaded (silences the start-up watchdog). Callback-safe.
    static void GameLoadCompleted();
    /// The run's framework settings in memory (remote values applied). Before the handler exists: an
    /// in-memory copy of the authored settings resource (code defaults when that cannot be loaded), with
    /// one warning line. The reference lives as long as the current runtime; do not keep it across runs.
    static HalvixFrameworkSettings& Settings();
    /// Forgets the handler, the wiring, the skip switches and the banner state, and clears every event.
    /// The process-wide state otherwise lives for the whole run; tests and in-process restarts use this.
    static void Reset();

    // --- state ---

    /// Tester switch: rewarded videos are skipped and reported as watched.
    static bool IsRewardedSkipped;
    /// Tester switch: interstitials are skipped and reported as shown.
    static bool IsInterstitialSkipped;
    /// True after a banner-loaded event, false after a banner-failed event of the ad service.
    static bool IsBannerLoaded;
    /// Height of the last loaded banner (screen pixels).
    static float BannerHeight;

    // --- events (raised synchronously; subscribe and unsubscribe at any time) ---

    /// The application paused (true) or resumed (false), including an ad covering the game.
    static Engine::Event<bool>& OnApplicationPaused();
    static Engine::Event<bool>& OnRewardedAvailabilityChanged();
    static Engine::Event<bool>& OnInterstitialAvailabilityChanged();
    /// A banner loaded with this height; BannerHeight and IsBannerLoaded are set first.
    static Engine::Event<float>& OnBannerLoaded();
    /// A banner failed (IsBannerLoaded cleared first); also raised at the start of every HideBanner.
    static Engine::Event<>& OnBannerFailed();

    // --- advertisements ---

    /// With IsInterstitialSkipped: logs "Tester skipped interstitial video." and completes with true.
    /// Otherwise the ad service decides; onComplete is called once (false at once when nothing is shown).
    static void ShowInterstitial(std::string_view placement, CompletionCallback onComplete = {},
                                 StartCallback onStart = {}, bool shouldCheckRating = false);
    /// With IsRewardedSkipped: logs "Tester skipped rewarded video." and completes with true. Otherwise
    /// onComplete gets true only when the reward was earned (false at once when nothing is loaded).
    static void ShowRewardedVideo(std::string_view placement, CompletionCallback onComplete = {},
                                  const EventParams* extras = nullptr);
    /// Shows a loaded interstitial without display rules and without the tester skip.
    static void ForceToShowInterstitial(CompletionCallback onComplete = {});
    static bool HasInterstitial();
    static bool HasRewardedVideo();
    static void ShowBanner();
    /// Raises OnBannerFailed first (IsBannerLoaded unchanged), then hides the banner.
    static void HideBanner();
    static void StartAutoRefresh();
    static void StopAutoRefresh();
    static void DestroyAds();
    /// Whole seconds since the last interstitial or rewarded video (0 without an ad service).
    static int GetSecondsSinceLastAd();
    static void IncreaseInterstitialCounter();
    static void ShowMediationDebugger();

    // --- level reporting ---

    /// The ad service's OnGameStarted, then the analytics level start (extraParams may be null).
    static void OnGameStarted(int levelIndex, std::string_view levelId, StartType startType,
                              EventParams* extraParams = nullptr);
    /// With canShowAd one more game toward the next interstitial; then always the analytics level end.
    static void OnGamePlayed(int levelIndex, std::string_view levelId, EndType endType,
                             EventParams* extraParams = nullptr, bool canShowAd = true);

    // --- analytics ---

    static void TrackEvent(std::string_view eventName);
    static void TrackEvent(std::string_view eventName, const EventParams& parameters);
    static void SetUserProperty(std::string_view key, std::optional<std::string> value);
    /// "log_progress" with "progressName" and "status".
    static void TrackLogProgress(std::string_view progress, int status);
    static void TrackCrash(const std::exception& exception);
    static void SetCurrentScene(std::string_view scene);
    static void SetCurrentLevelDetails(int levelIndex, std::string_view levelId);
    /// The attribution service's device id (none while it has none, or without a handler).
    static std::optional<std::string> GetAdjustId();

    // --- notifications ---

    /// Schedules a local notification; its id, or none while the notification service is not initialised.
    /// The badge number is set only when given.
    static std::optional<int> SendNotification(std::string_view title, std::string_view body,
                                               Engine::DateTime deliveryTime, std::string_view subTitle = {},
                                               std::optional<int> badgeNumber = std::nullopt,
                                               bool reschedule = false, std::string_view smallIcon = {},
                                               std::string_view largeIcon = {});
    /// Cancels the one notification with this id (despite the name) and drops its pending entry.
    static void CancelAllNotification(int notificationId);
    /// Cancels every scheduled notification and clears the pending list.
    static void CancelAllNotifications();
    /// The notification service's authorisation answer (false without a handler).
    static Tasks::Task<bool> RequestAuthorization();

    // --- rating, popups, reachability ---

    /// False without a handler or rating service; otherwise the rating policy's answer (true when shown).
    static bool ReadyToShowRating(bool isPlayerHappy);
    static void ForceShowRating();
    /// Shows the installation-id popup at once.
    static void ShowInstanceIdPopup();
    /// True when the network is reachable by any means. Needs no handler.
    static bool HasInternetReachability() {
        return Engine::Application::internetReachability() != Engine::NetworkReachability::NotReachable;
    }
};

}  // namespace HalvixGames::Framework

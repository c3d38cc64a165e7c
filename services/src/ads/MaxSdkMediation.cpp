/*
 * Connects the shared ad units and AdService to the mediation SDK. Each unit subscribes to the SDK
 * events of its format and translates them into the callbacks of its base class. The two
 * full-screen units retry failed loads through a backoff whose action is their own Fetch. The
 * handler starts the SDK, wires the units' events to its own, then brings up interstitial, banner
 * and rewarded video in stages. Coroutines that wait check a weak alive token before they touch
 * their object again.
 */
#include "services/ads/MaxSdkMediation.h"

#include <utility>

#include "../common/SettingsReads.h"
#include "engine/text.h"
#include "services/analytics/HalvixAnalytics.h"
#include "tasks/combinators.h"
#include "tasks/waits.h"

namespace HalvixGames::Framework::Ads {

using Sdk::AdFormat;
using Sdk::AdInfo;
using Sdk::Mediation;

namespace {

// A null argument yields a default backoff, so backoff_ can be used below without a null test.
std::unique_ptr<ExpBackoff> OrFresh(std::unique_ptr<ExpBackoff> backoff) {
    return backoff ? std::move(backoff) : std::make_unique<ExpBackoff>();
}

}  // namespace

// --- interstitial ----------------------------------------------------------------------------------------

MaxSdkInterstitial::MaxSdkInterstitial(Analytics::HalvixAnalytics* analytics, std::string adUnit, bool autoFetch,
                                       std::unique_ptr<ExpBackoff> backoff)
    : HalvixInterstitialAd(analytics, std::move(adUnit), autoFetch), backoff_(OrFresh(std::move(backoff))) {
    DebugLog("Creating an interstitial for ad unit " + Sdk::MaskSecret(AdUnit()));
    RegisterEvents();
    // The callback captures this; the backoff belongs to the unit, and Destroy stops it.
    backoff_->Init([this] { Fetch(); }, "Fetch");
}

MaxSdkInterstitial::~MaxSdkInterstitial() = default;

void MaxSdkInterstitial::RegisterEvents() {
    DebugLog("RegisterEvents");
    Sdk::AdEvents& e = Mediation::Events(AdFormat::Interstitial);
    // Dropping the old connections first keeps a second call from running each handler twice. The
    // events belong to a format and the handlers ignore the AdInfo, so this design expects one
    // live unit per format.
    sdkEvents_.clear();
    sdkEvents_.emplace_back(e.loaded.Connect([this](const AdInfo&) {
        // Cancels a pending retry, which would otherwise call Fetch and mark the freshly loaded ad
        // as not loaded.
        backoff_->Stop();
        OnAdLoadedCallback();
    }));
    sdkEvents_.emplace_back(e.loadFailed.Connect([this](const std::string&, const std::string&) { OnLoadFailed(); }));
    // Starts a new fetch without completing the show. The waiting caller is answered by
    // ShowTimeout, which finds shown_ still false.
    sdkEvents_.emplace_back(e.displayFailed.Connect([this](const AdInfo&, const std::string&) { OnAdExpiredCallback(); }));
    sdkEvents_.emplace_back(e.hidden.Connect([this](const AdInfo&) { OnAdClosedCallback(); }));
    sdkEvents_.emplace_back(e.clicked.Connect([this](const AdInfo&) { OnAdClickedCallback(); }));
    sdkEvents_.emplace_back(e.displayed.Connect([this](const AdInfo&) {
        // Tells ShowTimeout that the ad reached the screen, so the completion is left to the
        // hidden event.
        shown_ = true;
        OnShowCallback(placement_);
    }));
}

void MaxSdkInterstitial::UnregisterEvents() {
    DebugLog("UnregisterEvents");
    OnComplete.Clear();
    OnAdClicked.Clear();
    OnAvailabilityChanged.Clear();
    OnAdFailed.Clear();
    sdkEvents_.clear();
}

// Serves both a failed load and a Show without a ready ad. The retry runs detached, so the failure
// event is raised without waiting for it.
void MaxSdkInterstitial::OnLoadFailed() {
    if (autoFetch()) Tasks::Forget(backoff_->Restart());
    OnAdFailedCallback();
}

void MaxSdkInterstitial::Fetch() {
    // A scheduled retry may still arrive after Destroy.
    if (destroyed_) return;
    DebugLog("Fetch");
    SetLoaded(false);
    Mediation::LoadInterstitial(AdUnit());
}

// Asks the SDK itself, whereas the isLoaded_ flag follows the callbacks and exists for the
// availability event.
bool MaxSdkInterstitial::IsLoaded() const { return Mediation::IsInterstitialReady(AdUnit()); }

void MaxSdkInterstitial::Show(std::string_view placement) {
    // Reset before the SDK call, so a displayed event raised during that call is not overwritten.
    shown_ = false;
    placement_ = std::string(placement);
    DebugLog("Show");
    if (Mediation::IsInterstitialReady(AdUnit())) {
        Mediation::ShowInterstitial(AdUnit(), placement);
    } else {
        // Nothing is completed here; the timeout started below still gives the caller its false.
        OnLoadFailed();
    }
    // Each show gets its own number. If show 2 starts while the timer of show 1 is waiting, that
    // timer wakes, finds 2 instead of 1 and ends without completing the newer show.
    Tasks::Forget(ShowTimeout(alive_, this, ++show_, kShowTimeoutSeconds));
}

// Takes the token and a plain pointer as parameters, so that they live in the coroutine frame and
// can be checked after the wait even if the unit is gone.
Tasks::Task<void> MaxSdkInterstitial::ShowTimeout(std::weak_ptr<int> alive, MaxSdkInterstitial* unit, int show,
                                                  double seconds) {
    // Unscaled: a game that stops its clock while the ad covers it still gets its completion.
    auto wait = Tasks::Delay(seconds, Tasks::DelayType::Unscaled);
    co_await wait;
    // The token must be tested first, because the other two tests read through the pointer.
    if (alive.expired() || unit->destroyed_ || unit->show_ != show) co_return;
    unit->DebugLog("Interstitial show timeout: " + Engine::ToText(!unit->shown_));
    // Also true for an ad that was shown and closed in the meantime, so its callers are not
    // completed a second time.
    if (unit->shown_) co_return;
    unit->DebugLog("Interstitial forced to complete after timeout");
    // Never on screen: the callers learn that nothing was shown.
    unit->Complete(false);
}

void MaxSdkInterstitial::Destroy() {
    DebugLog("Destroy");
    // SDK events are cut off first, so none can reach a unit that is half torn down. The base call
    // then blocks further fetches before the backoff is stopped.
    UnregisterEvents();
    HalvixInterstitialAd::Destroy();
    backoff_->Stop();
}

// --- rewarded --------------------------------------------------------------------------------------------

MaxSdkRewarded::MaxSdkRewarded(Analytics::HalvixAnalytics* analytics, std::string mediation, std::string adUnit,
                               bool autoFetch, std::unique_ptr<ExpBackoff> backoff)
    : RewardedVideoAd(analytics, std::move(mediation), std::move(adUnit), autoFetch),
      backoff_(OrFresh(std::move(backoff))) {
    // The this-> is needed: the parameter of the same name hides the method, and its text has
    // already been moved into the base class.
    DebugLog("Creating an rewarded video for ad unit " + Sdk::MaskSecret(this->adUnit()));
    backoff_->Init([this] { Fetch(); }, "Fetch");
    RegisterEvents();
}

MaxSdkRewarded::~MaxSdkRewarded() = default;

void MaxSdkRewarded::RegisterEvents() {
    DebugLog("RegisterEvents");
    Sdk::AdEvents& e = Mediation::Events(AdFormat::Rewarded);
    sdkEvents_.clear();
    sdkEvents_.emplace_back(e.loaded.Connect([this](const AdInfo&) {
        OnAdLoadedCallback();
        backoff_->Stop();
    }));
    sdkEvents_.emplace_back(e.loadFailed.Connect([this](const std::string&, const std::string& error) {
        const std::string text = "MaxSdk.RewardedVideo is failed. ErrorCode: " + error;
        // Ends the fetching state before the retry is scheduled, so the retry starts as a new
        // request.
        OnAdFailedCallback(text);
        if (autoFetch()) Tasks::Forget(backoff_->Restart());
    }));
    sdkEvents_.emplace_back(
        e.displayFailed.Connect([this](const AdInfo&, const std::string& error) { OnAdFailedToPlayCallback(error); }));
    sdkEvents_.emplace_back(e.displayed.Connect([this](const AdInfo&) { OnShowCallback(); }));
    sdkEvents_.emplace_back(e.hidden.Connect([this](const AdInfo&) { OnAdClosedCallback(); }));
    // Records the reward and nothing more; the hidden event above delivers the result to the
    // callers.
    sdkEvents_.emplace_back(e.rewardReceived.Connect([this](const AdInfo&) { OnAdReceivedRewardCallback(); }));
}

void MaxSdkRewarded::UnregisterEvents() {
    DebugLog("UnregisterEvents");
    OnComplete.Clear();
    OnAdFailed.Clear();
    OnAvailabilityChanged.Clear();
    sdkEvents_.clear();
}

void MaxSdkRewarded::Fetch() {
    if (destroyed_) return;
    DebugLog("Fetch");
    SetLoaded(false);
    // Comes before the load call, so that a quick loaded event is measured from this request and
    // clears the fetching state after it was set.
    BeginFetch();
    Mediation::LoadRewarded(adUnit());
}

bool MaxSdkRewarded::IsLoaded() const { return Mediation::IsRewardedReady(adUnit()); }

void MaxSdkRewarded::Show(std::string_view placement, const Analytics::EventParams* extras) {
    if (!isLoaded()) {
        DebugLog("Show asked without a loaded ad: completed without a reward.");
        // Invokes the handlers directly instead of through Complete, which would also ask for a
        // fetch regardless of one in progress.
        OnComplete.Invoke(false);
        // A load under way is left alone; a second request would restart its timing.
        if (!isFetching()) AutoFetch();
        return;
    }
    placement_ = std::string(placement);
    // Copied, because the caller's object need not outlive this call while the revenue event reads
    // the extras later. A null argument clears those of the previous show.
    extras_ = extras != nullptr ? std::optional<Analytics::EventParams>(*extras) : std::nullopt;
    SetLoaded(false);
    // A rewarded show leaves this flag true. Without the reset, closing the next video early would
    // count as earned. It precedes the SDK call so that a reward reported during it is kept.
    hasReceivedReward_ = false;
    Mediation::ShowRewarded(adUnit(), placement);
}

void MaxSdkRewarded::Destroy() {
    DebugLog("Destroy");
    UnregisterEvents();
    RewardedVideoAd::Destroy();
    backoff_->Stop();
}

// --- banner ----------------------------------------------------------------------------------------------

MaxSdkBanner::MaxSdkBanner(Analytics::HalvixAnalytics* analytics, std::string adUnit, bool autoShow)
    : BannerAd(analytics, std::move(adUnit), autoShow) {
    // Subscribes at construction, before InitializeAd creates the banner, so its first load event
    // is not missed.
    RegisterEvents();
}

MaxSdkBanner::~MaxSdkBanner() = default;

void MaxSdkBanner::RegisterEvents() {
    DebugLog("RegisterEvents");
    Sdk::AdEvents& e = Mediation::Events(AdFormat::Banner);
    sdkEvents_.clear();
    sdkEvents_.emplace_back(e.loaded.Connect([this](const AdInfo&) {
        // Pixels: the adaptive height for the full width times the screen density.
        const float height = Mediation::GetAdaptiveBannerHeight(-1.0f) * Mediation::ScreenDensity();
        // An adaptive height of 50 at a density of 3 reports 150 pixels.
        OnAdLoadedCallback(height);
        // A banner that loads while hidden keeps its clear background; Show paints it later.
        if (isShowing_) SetBackground(true);
    }));
    sdkEvents_.emplace_back(e.loadFailed.Connect([this](const std::string&, const std::string& error) {
        // Clears the background so that a failed load leaves no coloured strip without an ad.
        SetBackground(false);
        OnAdFailedCallback(error);
    }));
    sdkEvents_.emplace_back(e.clicked.Connect([this](const AdInfo&) { OnAdClickedCallback(); }));
}

void MaxSdkBanner::UnregisterEvents() {
    DebugLog("UnregisterEvents");
    OnAdShown.Clear();
    OnAdClicked.Clear();
    OnAdFailed.Clear();
    sdkEvents_.clear();
}

void MaxSdkBanner::SetBackground(bool opaque) {
    // One value serves colour and alpha: 1 gives opaque white, 0 gives fully transparent.
    const float v = opaque ? 1.0f : 0.0f;
    Mediation::SetBannerBackgroundColor(AdUnit(), v, v, v, v);
}

void MaxSdkBanner::InitializeAd() { Mediation::CreateBanner(AdUnit(), Sdk::BannerPosition::BottomCenter); }

void MaxSdkBanner::Show() {
    if (isShowing_) return;
    isShowing_ = true;
    DebugLog("Show");
    Mediation::ShowBanner(AdUnit());
    // Covers a banner that loaded before it was shown. In the opposite order the loaded handler
    // paints the background, so either sequence ends the same.
    if (isLoaded_) SetBackground(true);
}

void MaxSdkBanner::Hide() {
    // Runs even if the banner was not showing, as when InitializeBanner hides a newly created one.
    // The SDK hide call is limited to a visible banner.
    SetBackground(false);
    if (isShowing_) Mediation::HideBanner(AdUnit());
    isShowing_ = false;
    DebugLog("Hide");
}

void MaxSdkBanner::StartAutoRefresh() {
    DebugLog("Start Auto Refresh");
    Mediation::StartBannerAutoRefresh(AdUnit());
}

void MaxSdkBanner::StopAutoRefresh() {
    DebugLog("Stop Auto Refresh");
    Mediation::StopBannerAutoRefresh(AdUnit());
}

void MaxSdkBanner::Destroy() {
    // Hiding needs the SDK banner to exist, so it comes before DestroyBanner. Events are
    // disconnected in between, so destruction cannot call back into this unit.
    if (isShowing_) Hide();
    isShowing_ = false;
    isLoaded_ = false;
    DebugLog("Destroy");
    UnregisterEvents();
    Mediation::DestroyBanner(AdUnit());
}

// --- handler ---------------------------------------------------------------------------------------------

MaxSdkHandler::~MaxSdkHandler() = default;

Tasks::Task<void> MaxSdkHandler::Init(Engine::Transform*) {
    // A fresh source gives this call its own task to wait on instead of one already finished.
    initCompletionSource_ = Tasks::CompletionSource<void>();
    // Connected before Initialize, so a start that finishes quickly is not missed.
    initialized_ = Mediation::OnSdkInitialized().Connect(
        [this](const Sdk::MediationConfiguration& configuration) { OnSdkInitialized(configuration); });
    // The key and the privacy choice are handed over before the SDK starts.
    Mediation::SetSdkKey(SettingsReads::MaxSdkKey(settings_));
    Mediation::SetDoNotSell(true);
    Mediation::Initialize();
    auto started = initCompletionSource_.Task();
    co_await started;
}

void MaxSdkHandler::OnSdkInitialized(const Sdk::MediationConfiguration& configuration) {
    isConsentAvailable_ = configuration.consentDialogApplies;
    OnInitialized();
}

void MaxSdkHandler::OnInitialized() {
    // Drops the start-up connection, so a repeated SDK event does not wire the units twice.
    initialized_ = Engine::ScopedConnection();
    // Must be set before the stages run, otherwise the banner stage would store its request
    // instead of showing the banner.
    isSdkInitialized_ = true;
    const SettingsReads::AdUnitIds ids = SettingsReads::AdUnits(settings_);
    if (rewardedVideoAd_ != nullptr)
        wired_.emplace_back(rewardedVideoAd_->OnAvailabilityChanged.Connect([this](bool loaded) {
            OnRewardedAvailabilityChanged.Raise(loaded);
        }));
    if (!ids.banner.empty() && bannerAd_ != nullptr) {
        // Through the hooks, so IsBannerLoaded and BannerHeight are current when the events are raised.
        wired_.emplace_back(bannerAd_->OnAdShown.Connect([this](float height) { OnBannerLoad(height); }));
        wired_.emplace_back(bannerAd_->OnAdFailed.Connect([this] { OnBannerFail(); }));
    }
    if (!ids.interstitial.empty() && interstitialAd_ != nullptr)
        wired_.emplace_back(interstitialAd_->OnAvailabilityChanged.Connect([this](bool loaded) {
            OnInterstitialAvailabilityChanged.Raise(loaded);
        }));
    // Covers MRec too, although no unit here handles it, so revenue from that format is reported
    // as well.
    for (AdFormat format : {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::Banner, AdFormat::MRec})
        wired_.emplace_back(Mediation::Events(format).revenuePaid.Connect(
            [this](const std::string& adUnitId, const AdInfo& info) { OnAdRevenuePaidEvent(adUnitId, info); }));
    // The stages run detached, after the wiring above, so the first load events find their
    // listeners and Init does not wait for the stage delays.
    Tasks::Forget(GameReadyToStart());
    initCompletionSource_.TrySetResult();
}

void MaxSdkHandler::SetConsent(bool consent) {
    isConsentGiven_ = consent;
    Mediation::SetHasUserConsent(consent);
}

// The alive token goes along because the stages can outlast this handler.
Tasks::Task<void> MaxSdkHandler::GameReadyToStart() { return Stages(alive_, this); }

// The waits add up: the rewarded fetch follows the banner delay and then its own. If the banner
// has no id or no unit, its stage and delay are skipped and the rewarded fetch comes sooner.
Tasks::Task<void> MaxSdkHandler::Stages(std::weak_ptr<int> alive, MaxSdkHandler* handler) {
    const SettingsReads::AdUnitIds ids = SettingsReads::AdUnits(handler->settings_);
    if (!ids.interstitial.empty() && handler->interstitialAd_ != nullptr) handler->interstitialAd_->AutoFetch();
    if (!ids.banner.empty() && handler->bannerAd_ != nullptr) {
        auto wait = Tasks::Delay(kBannerStageSeconds);
        co_await wait;
        // The handler may have been destroyed during the wait, so the token is tested before the
        // pointer is used; the rewarded stage does the same.
        if (alive.expired()) co_return;
        handler->InitializeBanner();
    }
    if (!ids.rewarded.empty() && handler->rewardedVideoAd_ != nullptr) {
        auto wait = Tasks::Delay(kRewardedStageSeconds);
        co_await wait;
        if (alive.expired()) co_return;
        handler->rewardedVideoAd_->AutoFetch();
    }
}

void MaxSdkHandler::ShowMediationDebugger() { Mediation::ShowMediationDebugger(); }

void MaxSdkHandler::OnAdRevenuePaidEvent(const std::string& adUnitId, const AdInfo& adInfo) {
    // Without analytics there is nobody to report to, and the extras are not looked up.
    if (analytics_ == nullptr) return;
    // The extras are null for formats other than rewarded. The pointer is passed straight on
    // because it is valid only until the next rewarded show.
    analytics_->OnMaxImpressionTracked(adInfo.revenue, adInfo.networkName, adUnitId, adInfo.format, adInfo.placement,
                                       GetExtraImpressionParams(adInfo.format));
}

}  // namespace HalvixGames::Framework::Ads

/*
 * Holds the behaviour that ad units share whatever the mediation: callbacks update the state
 * flags, raise events, report to analytics and request the next ad. A full-screen unit goes from
 * fetch to loaded, shown and completed, then fetches again if auto-fetch is on. Destroying such a
 * unit drops its listeners and stops that cycle. The offline units skip the cycle and complete at
 * once with false.
 */
#include "services/ads/AdUnits.h"

#include "engine/runtime.h"
#include "engine/text.h"
#include "framework/HalvixLog.h"
#include "sdk/call_log.h"
#include "services/analytics/HalvixAnalytics.h"

namespace HalvixGames::Framework::Ads {

namespace {

constexpr std::string_view kAutoFetchOff = "AUTOFETCH IS DISABLED. IF THIS IS FOR TEST PURPOSES, IGNORE THIS MESSAGE";

// The ad unit id is masked so that the full value does not end up in the log.
void UnitLog(std::string_view tag, std::string_view mediation, std::string_view adUnit, std::string_view message) {
    HalvixLog::Log(tag, Engine::Format("{0} - Mediation: {1} - AdUnit: {2} - {3}", tag, mediation,
                                       Sdk::MaskSecret(adUnit), message));
}

// Fetch when auto-fetch is on, else say it is off; nothing once destroyed.
template <class Unit>
void AutoFetchOf(Unit& unit, bool destroyed, bool autoFetch) {
    // A completion handler may destroy the unit, and Complete calls AutoFetch right after the
    // handlers. Without this test a destroyed unit would start another load.
    if (destroyed) return;
    if (autoFetch) {
        unit.Fetch();
    } else {
        unit.DebugLog(kAutoFetchOff);
    }
}

// The loaded flag, raising the availability event only on a real change.
void ChangeLoaded(bool& flag, bool loaded, Engine::Event<bool>& changed) {
    // Complete lowers the flag and the fetch after it lowers it again; the second call stops here,
    // so listeners hear of the loss once.
    if (flag == loaded) return;
    flag = loaded;
    changed.Raise(loaded);
}

}  // namespace

// --- interstitial ----------------------------------------------------------------------------------------

void HalvixInterstitialAd::Destroy() {
    // Nothing here resets this flag, so a destroyed unit cannot be brought back into use.
    destroyed_ = true;
    OnComplete.Clear();
    OnAdClicked.Clear();
    OnAvailabilityChanged.Clear();
    OnAdFailed.Clear();
}

void HalvixInterstitialAd::SetLoaded(bool loaded) { ChangeLoaded(isLoaded_, loaded, OnAvailabilityChanged); }

void HalvixInterstitialAd::AutoFetch() { AutoFetchOf(*this, destroyed_, autoFetch_); }

void HalvixInterstitialAd::Complete(bool shown) {
    // Lowered before the handlers run, so they see the ad as used up. The new fetch comes last,
    // once they have finished.
    SetLoaded(false);
    OnComplete.Invoke(shown);
    AutoFetch();
}

void HalvixInterstitialAd::OnAdLoadedCallback() {
    DebugLog("OnAdLoadedCallback");
    SetLoaded(true);
}

void HalvixInterstitialAd::OnAdClickedCallback() {
    DebugLog("OnAdClickedCallback");
    OnAdClicked.Raise();
}

void HalvixInterstitialAd::OnAdClosedCallback() {
    DebugLog("OnAdClosedCallback");
    Complete(true);
}

// Raises no completion. A caller still waiting for a show has to be answered by the derived class.
void HalvixInterstitialAd::OnAdExpiredCallback() {
    DebugLog("OnAdExpiredCallback");
    AutoFetch();
}

// Announces the failure without fetching again; retries are the business of the derived class.
void HalvixInterstitialAd::OnAdFailedCallback() {
    DebugLog("OnAdFailedCallback");
    OnAdFailed.Raise();
}

void HalvixInterstitialAd::OnShowCallback(std::string_view placement) {
    if (analytics_ != nullptr) analytics_->OnInterstitialShown(placement);
}

void HalvixInterstitialAd::DebugLog(std::string_view message) const { UnitLog(TAG, Mediation(), adUnit_, message); }

// --- rewarded --------------------------------------------------------------------------------------------

void RewardedVideoAd::Destroy() {
    destroyed_ = true;
    OnComplete.Clear();
    OnAdFailed.Clear();
    OnAvailabilityChanged.Clear();
}

void RewardedVideoAd::SetLoaded(bool loaded) { ChangeLoaded(isLoaded_, loaded, OnAvailabilityChanged); }

// Must come before the load request, because OnAdLoadedCallback subtracts this time to get the
// load duration.
void RewardedVideoAd::BeginFetch() {
    isFetching_ = true;
    requestedTime_ = Engine::Time::time();
}

void RewardedVideoAd::AutoFetch() { AutoFetchOf(*this, destroyed_, autoFetch_); }

// The loaded flag is not touched here, so the derived class has to lower it when it shows the ad.
// Analytics hears of a completion when a reward was earned.
void RewardedVideoAd::Complete(bool isRewarded) {
    OnComplete.Invoke(isRewarded);
    hasReceivedReward_ = isRewarded;
    if (isRewarded && analytics_ != nullptr) analytics_->OnRewardedComplete(placement_);
    AutoFetch();
}

void RewardedVideoAd::OnAdLoadedCallback() {
    // A request at 12.0 and a load at 15.5 give a load time of 3.5 seconds.
    adLoadedTime_ = Engine::Time::time() - requestedTime_;
    DebugLog("OnAdLoadedCallback Load Time: " + Engine::ToText(adLoadedTime_));
    SetLoaded(true);
    isFetching_ = false;
}

void RewardedVideoAd::OnAdFailedCallback(std::string_view error) {
    DebugLog("OnAdFailedCallback, error: " + std::string(error));
    // Lowered before the event, so a listener that reacts by fetching finds no load in progress.
    isFetching_ = false;
    OnAdFailed.Raise();
}

void RewardedVideoAd::OnAdFailedToPlayCallback(std::string_view error) {
    DebugLog("OnAdFailedToPlayCallback, error: " + std::string(error));
    // An ad that could not play has no reward to wait for, so the caller is answered with false
    // now and the next fetch begins.
    Complete(false);
}

void RewardedVideoAd::OnAdExpiredCallback() {
    DebugLog("OnAdExpiredCallback");
    AutoFetch();
}

void RewardedVideoAd::OnAdClosedCallback() {
    DebugLog("OnAdClosedCallback");
    // The result depends on whether the reward callback came before the close.
    Complete(hasReceivedReward_);
}

void RewardedVideoAd::OnAdReceivedRewardCallback() {
    DebugLog("OnAdReceivedRewardCallback");
    // Just remembered here; the completion handlers run when the ad closes.
    hasReceivedReward_ = true;
}

void RewardedVideoAd::OnShowCallback() {
    if (analytics_ != nullptr) analytics_->OnRewardedShown(placement_, nullptr);
}

void RewardedVideoAd::DebugLog(std::string_view message) const { UnitLog(TAG, mediation_, adUnit_, message); }

// --- banner ----------------------------------------------------------------------------------------------

void BannerAd::Destroy() {
    OnAdShown.Clear();
    OnAdClicked.Clear();
    OnAdFailed.Clear();
}

void BannerAd::OnAdFailedCallback(std::string_view error) {
    isLoaded_ = false;
    DebugLog("OnAdFailedCallback, error: " + std::string(error));
    OnAdFailed.Raise();
}

// Runs for each load, automatic refreshes included, so OnAdShown can be raised many times for one
// banner, even while it is hidden.
void BannerAd::OnAdLoadedCallback(float height) {
    isLoaded_ = true;
    DebugLog("OnAdLoadedCallback, height: " + Engine::ToText(height));
    OnAdShown.Raise(height);
    if (analytics_ != nullptr) analytics_->OnBannerRefresh();
}

void BannerAd::OnAdClickedCallback() {
    DebugLog("OnAdClickedCallback");
    OnAdClicked.Raise();
}

void BannerAd::DebugLog(std::string_view message) const { UnitLog(TAG, Mediation(), adUnit_, message); }

// --- offline ---------------------------------------------------------------------------------------------

void OfflineInterstitialAd::Show(std::string_view placement) {
    placement_ = std::string(placement);
    // Completes inside Show, so handlers must be appended beforehand. The value false leaves the
    // interstitial pacing unchanged, since InterstitialDisplayed ignores it.
    OnComplete.Invoke(false);
}

// The extras are ignored: no ad is played, so there is no impression to attach them to.
void OfflineRewardedVideoAd::Show(std::string_view placement, const Analytics::EventParams*) {
    placement_ = std::string(placement);
    OnComplete.Invoke(false);
}

}  // namespace HalvixGames::Framework::Ads

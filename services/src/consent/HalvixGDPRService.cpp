/*
 * Decides whether the player must be asked for consent, shows the popup if so, and keeps the
 * answer in PlayerPrefs. Init either reports the stored flags at once or waits until OnPopupClosed
 * sees the consent popup close. Both ways lead to SetConsentState, which stores the flags and
 * calls one callback. Init does not send the region query itself, so SendGdprRequest has to finish
 * first if its answer is to count.
 */
#include "services/consent/HalvixGDPRService.h"

#include <cctype>

#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/text.h"
#include "framework/HalvixLog.h"
#include "framework/HalvixPopup.h"
#include "framework/HalvixPopupHandler.h"
#include "sdk/web.h"
#include "services/consent/PopupGDPR.h"
#include "tasks/combinators.h"

namespace HalvixGames::Framework::GDPR {

namespace {
// A key that was never stored reads as 0 and so as false: not shown, or not given.
bool Stored(std::string_view key) { return Engine::PlayerPrefs::GetInt(key, 0) == 1; }
void Store(std::string_view key, bool value) { Engine::PlayerPrefs::SetInt(key, value ? 1 : 0); }
}  // namespace

std::string HalvixGDPRService::GdprConsent::ToString() const {
    return Engine::Format("Applicable: {0}, Shown: {1}, Ads: {2}, Analytics: {3}", IsGdprApplicable, IsGdprShown,
                          IsAdsConsentGiven, IsAnalyticsConsentGiven);
}

HalvixGDPRService::HalvixGDPRService(Inject::SignalBus* signalBus, HalvixPopupHandler* popupHandler)
    : signalBus_(signalBus), popupHandler_(popupHandler) {}

// The close handler captures this, so it must not stay subscribed after destruction.
HalvixGDPRService::~HalvixGDPRService() {
    if (closeToken_ && signalBus_ != nullptr) signalBus_->Unsubscribe<HalvixPopupOnCloseSignal>(closeToken_);
}

bool HalvixGDPRService::IsGdprShown() { return Stored(GdprShownSaveKey); }
bool HalvixGDPRService::IsAdsConsentGiven() { return Stored(GdprAdsConsentSaveKey); }
bool HalvixGDPRService::IsAnalyticsConsentGiven() { return Stored(GdprAnalyticsConsentSaveKey); }

// Gives false only if the text after the key, leading whitespace skipped, starts with "false" in
// lower case; " false}" does. A missing key, nothing after it or any other text counts as
// applicable.
bool HalvixGDPRService::ApplicableFromResponse(std::string_view response) {
    const std::size_t at = response.find(kEeaKey);
    if (at == std::string_view::npos) return true;
    std::string_view rest = response.substr(at + kEeaKey.size());
    while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front())) != 0) rest.remove_prefix(1);
    if (rest.empty()) return true;
    return rest.substr(0, 5) != "false";
}

Tasks::Task<void> HalvixGDPRService::SendGdprRequest() {
    constexpr std::string_view kResponseLine = "[HalvixFramework] GDPR request response: ";
    // Fails closed: without a readable answer the player is treated as inside the area.
    std::string failure;
    try {
        // Unscaled time keeps the limit running even when the game's time scale is 0.
        auto request = Tasks::Timeout(Sdk::WebRequest::Get(euQueryUrl_), kRequestTimeLimit, Tasks::DelayType::Unscaled);
        const Sdk::WebResponse response = co_await request;
        if (!response.succeeded()) {
            Engine::Debug::Log(std::string(kResponseLine) + "HTTP " + std::to_string(response.status));
            isGdprApplicable_ = true;
            co_return;
        }
        Engine::Debug::Log(std::string(kResponseLine) + response.body);
        isGdprApplicable_ = ApplicableFromResponse(response.body);
        co_return;
    } catch (const std::exception& e) {
        // Copied, because the exception is gone once the handler ends and the text is logged after
        // it.
        failure = e.what();
    } catch (...) {
        failure = "unknown error";
    }
    // The answer is data: it goes into the line as text, never as a format.
    Engine::Debug::Log("[HalvixFramework] GDPR request exception: " + failure);
    isGdprApplicable_ = true;
}

Tasks::Task<void> HalvixGDPRService::Init(ConsentCallback onConsentGiven, ConsentCallback onConsentUpdated) {
    // Both callbacks are stored before any branch, since SetConsentState may call one of them
    // before Init first waits.
    onConsentGiven_ = std::move(onConsentGiven);
    onConsentUpdated_ = std::move(onConsentUpdated);
    // Checked before applicability, so a player who has already answered is not asked again.
    if (IsGdprShown()) {
        SetConsentState(IsAdsConsentGiven(), IsAnalyticsConsentGiven());
        HalvixLog::Log(TAG, "User was applicable for GDPR & already shown Consent Popup.");
    } else if (IsGdprApplicable()) {
        HalvixLog::Log(TAG, "User is applicable for GDPR. Need to get consent. Showing Consent Popup.");
        auto dialog = ShowConsentDialog();
        co_await dialog;
    } else {
        SetConsentState(IsAdsConsentGiven(), IsAnalyticsConsentGiven());
        HalvixLog::Log(TAG, "User is not Applicable for GDPR.");
    }
}

Tasks::Task<void> HalvixGDPRService::ShowConsentDialog() {
    if (popupHandler_ == nullptr || signalBus_ == nullptr ||
        !signalBus_->IsDeclared<HalvixPopupOnCloseSignal>()) {
        // Without the popup there is no answer to wait for: the stored state goes on as it is.
        HalvixLog::LogE(TAG, "The consent popup cannot be shown (no popup handler or signal bus); the stored consent is used.");
        SetConsentState(IsAdsConsentGiven(), IsAnalyticsConsentGiven());
        return Tasks::CompletedTask();
    }
    // A call made while a dialog is still open waits on the same result. A finished one is
    // replaced, because it can complete only once.
    if (!dialogClosed_ || dialogClosed_->Status() != Tasks::TaskStatus::Pending) dialogClosed_.emplace();
    Tasks::Task<void> closed = dialogClosed_->Task();
    popupHandler_->Show<PopupGDPR>(0.0f);
    // Subscribed once and kept until the destructor; a second subscription would handle each close
    // twice.
    if (!closeToken_) {
        closeToken_ = signalBus_->Subscribe<HalvixPopupOnCloseSignal>(
            [this](const HalvixPopupOnCloseSignal& signal) { OnPopupClosed(signal); });
    }
    return closed;
}

void HalvixGDPRService::OnPopupClosed(const HalvixPopupOnCloseSignal& signal) {
    const auto* popup = dynamic_cast<const PopupGDPR*>(signal.Popup());
    // The signal also arrives for other popups, which must not count as an answer.
    if (popup == nullptr) return;
    // Stored before SetConsentState, which reads this flag back into the consent it reports. The
    // popup's single answer is used for both ads and analytics.
    Store(GdprShownSaveKey, true);
    SetConsentState(popup->isConsentGiven, popup->isConsentGiven);
    // Completed last, so whoever awaits Init continues after the flags are stored and the callback
    // has run.
    if (dialogClosed_) dialogClosed_->TrySetResult();
}

void HalvixGDPRService::SetConsentState(bool adsConsent, bool analyticsConsent) {
    Store(GdprAdsConsentSaveKey, adsConsent);
    Store(GdprAnalyticsConsentSaveKey, analyticsConsent);
    const GdprConsent consent{IsGdprApplicable(), IsGdprShown(), IsAdsConsentGiven(), IsAnalyticsConsentGiven()};
    // The first report goes to onConsentGiven_ and later ones to onConsentUpdated_. It is emptied
    // before the call, so a callback that leads back here does not trigger it a second time.
    // Without a given callback, the first report goes to the update callback.
    ConsentCallback given = std::exchange(onConsentGiven_, {});
    if (given) {
        given(consent);
    } else if (onConsentUpdated_) {
        onConsentUpdated_(consent);
    }
}

}  // namespace HalvixGames::Framework::GDPR

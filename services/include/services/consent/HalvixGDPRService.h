#pragma once
// Consent under the European data-protection rules: whether the player falls under them, the consent popup
// when needed, the stored answer (engine preferences, never cleared) and the consent record handed to
// whoever started the service. The framework start-up does not consult it (it hands on a fixed all-granted
// record); a start-up that uses it awaits SendGdprRequest (the consent request) and then calls Init.
// The request fails closed: a failed, timed-out or unreadable answer counts as applicable, so the player is
// asked (or the stored answer replayed) rather than assumed outside the area.
// Lines go to the framework log under TAG. Main thread only; every member is callback-safe.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "inject/signal_bus.h"
#include "tasks/task.h"

namespace HalvixGames::Framework {
class HalvixPopupHandler;
class HalvixPopupOnCloseSignal;
}  // namespace HalvixGames::Framework

namespace HalvixGames::Framework::GDPR {

class HalvixGDPRService {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.GDPR.HalvixGDPRService";
    static constexpr std::string_view TAG = "HalvixGDPRService";
    static constexpr std::string_view GdprAdsConsentSaveKey = "Halvix.GDPRConsent.Ads";
    static constexpr std::string_view GdprAnalyticsConsentSaveKey = "Halvix.GDPRConsent.Analytics";
    static constexpr std::string_view GdprShownSaveKey = "Halvix.GDPRConsent.IsShown";
    /// The key whose value in the consent request's answer says whether the request came from the area.
    static constexpr std::string_view kEeaKey = "is_request_in_eea_or_unknown\":";
    /// The consent request's address by default: an advertising vendor's public configuration endpoint.
    static constexpr std::string_view EU_QUERY_URL = "https://ads-vendor.example.com/getconfig/pubvendors";
    /// Longest wait for the consent request's answer, in unscaled seconds.
    static constexpr double kRequestTimeLimit = 3.0;

    /// A consent state: four flags, false when created, filled by its creator.
    struct GdprConsent {
        bool IsGdprApplicable = false;
        bool IsGdprShown = false;
        bool IsAdsConsentGiven = false;
        bool IsAnalyticsConsentGiven = false;
        /// "Applicable: {0}, Shown: {1}, Ads: {2}, Analytics: {3}".
        std::string ToString() const;
        friend bool operator==(const GdprConsent&, const GdprConsent&) = default;
    };
    using ConsentCallback = std::function<void(const GdprConsent&)>;

    /// Neither is owned; either may be null (then the popup cannot be shown: logged, the stored state is
    /// handed on instead).
    HalvixGDPRService(Inject::SignalBus* signalBus, HalvixPopupHandler* popupHandler);
    ~HalvixGDPRService();
    HalvixGDPRService(const HalvixGDPRService&) = delete;
    HalvixGDPRService& operator=(const HalvixGDPRService&) = delete;

    /// Replays a stored answer, shows the popup when applicable and not yet asked, or hands on the stored
    /// (first start: all false) state. onConsentGiven gets the first state after Init, onConsentUpdated every
    /// later one. Completes once the state was handed on.
    Tasks::Task<void> Init(ConsentCallback onConsentGiven, ConsentCallback onConsentUpdated);
    /// Shows the consent popup and completes when it closes with an answer.
    Tasks::Task<void> ShowConsentDialog();
    /// An empty record (all four flags false).
    static GdprConsent MakeConsent() { return GdprConsent{}; }

    /// The consent request: a GET of EuQueryUrl() answered within kRequestTimeLimit. Sets the applicability
    /// from the answer text; a failure, a time-out or an unsuccessful answer sets it to applicable. Logged.
    Tasks::Task<void> SendGdprRequest();
    /// The request's address (a setting; EU_QUERY_URL unless changed).
    const std::string& EuQueryUrl() const { return euQueryUrl_; }
    void SetEuQueryUrl(std::string url) { euQueryUrl_ = std::move(url); }

    /// The consent request's answer for an answer text: applicable unless the area key is followed by
    /// "false" (white space before it allowed); a missing key, or nothing after it, is applicable.
    static bool ApplicableFromResponse(std::string_view response);
    /// The request's outcome (none: not answered, read as not applicable).
    void SetGdprApplicable(std::optional<bool> applicable) { isGdprApplicable_ = applicable; }

    bool IsGdprApplicable() const { return isGdprApplicable_.value_or(false); }
    static bool IsGdprShown();
    static bool IsAdsConsentGiven();
    static bool IsAnalyticsConsentGiven();

private:
    void SetConsentState(bool adsConsent, bool analyticsConsent);
    void OnPopupClosed(const HalvixPopupOnCloseSignal& signal);

    std::optional<bool> isGdprApplicable_;
    std::string euQueryUrl_{EU_QUERY_URL};
    ConsentCallback onConsentGiven_;
    ConsentCallback onConsentUpdated_;
    Inject::SignalBus* signalBus_;
    HalvixPopupHandler* popupHandler_;
    Inject::SignalToken closeToken_;
    std::optional<Tasks::CompletionSource<void>> dialogClosed_;
};

}  // namespace HalvixGames::Framework::GDPR

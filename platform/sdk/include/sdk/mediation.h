#pragma once
// Offline stand-in of the ad-mediation SDK: start-up with its configuration, the consent and do-not-sell
// flags, and per format (interstitial, rewarded, banner) loads, shows and the events that report them.
// Every call is recorded (the SDK key and the ad-unit ids masked); names in sdk/faults.h.
//
// Every event is raised on the frame loop, never inside the call that caused it: answers at once go through
// the posting queue, scripted timings run on unscaled time. What a load or show does is scripted per format
// (AdScript): fill or no fill, display failure, late display, the user closing before the reward. A script
// queued with QueueScript is used by the next load of that format (the show of that ad follows it too);
// without one, the format's standing script applies. Faults act on top of the script:
//   mediation.initialize           fail: throws; hang: never starts; delay: starts late
//   mediation.interstitial.load, mediation.rewarded.load, mediation.banner.create
//                                  fail: the load fails (no fill); hang: no answer; delay: answers late
//   mediation.interstitial.show, mediation.rewarded.show
//                                  fail: display failure; hang: never displays; delay: displays late
// Main thread only; every call may be made from inside the SDK's own events.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/event.h"

namespace Sdk {

enum class AdFormat { Interstitial, Rewarded, Banner, MRec };
/// The format names the SDK reports in its ad information: "INTER", "REWARDED", "BANNER", "MREC".
std::string_view ToText(AdFormat format);

/// What the SDK tells about one ad.
struct AdInfo {
    std::string adUnitId;
    std::string format;       ///< ToText of the format
    std::string networkName;
    std::string placement;    ///< given at show time ("" for loads and banners)
    double revenue = 0.0;     ///< US dollars
};

/// The start-up answer.
struct MediationConfiguration {
    bool consentDialogApplies = false;
};

/// How a load and the show of the loaded ad go.
enum class AdAnswer {
    Fill,         ///< loads; shows, rewards (rewarded) and closes
    NoFill,       ///< the load fails
    DisplayFail,  ///< loads; the show fails
    LateDisplay,  ///< loads; the show starts only lateDisplaySeconds later
    CloseEarly,   ///< loads; the user closes it before the reward
};
/// "fill", "no_fill", "display_fail", "late_display", "close_early".
std::string_view ToText(AdAnswer answer);
std::optional<AdAnswer> ParseAdAnswer(std::string_view text);

struct AdScript {
    AdAnswer answer = AdAnswer::Fill;
    double loadSeconds = 0.5;         ///< load request to loaded / failed
    double watchSeconds = 2.0;        ///< displayed to closed (the reward just before the close)
    double lateDisplaySeconds = 5.0;  ///< LateDisplay: show to displayed
    double refreshSeconds = 30.0;     ///< banner: loaded again this often while auto-refresh is on
    double revenue = 0.002;
    std::string network = "StandInNetwork";
};

/// The events of one format. The ad-unit id is part of every event; handlers get those of every unit.
struct AdEvents {
    Engine::Event<const AdInfo&> loaded;
    Engine::Event<const std::string&, const std::string&> loadFailed;  ///< ad unit, error description
    Engine::Event<const AdInfo&> displayed;
    Engine::Event<const AdInfo&, const std::string&> displayFailed;    ///< info, error description
    Engine::Event<const AdInfo&> hidden;
    Engine::Event<const AdInfo&> clicked;
    Engine::Event<const AdInfo&> rewardReceived;
    Engine::Event<const std::string&, const AdInfo&> revenuePaid;      ///< ad unit, info
};

enum class BannerPosition { TopCenter, BottomCenter };

class Mediation {
public:
    static constexpr const char* kTypeName = "Sdk.Mediation";

    // --- start-up and privacy ---
    static void SetSdkKey(std::string_view key);
    static void SetDoNotSell(bool doNotSell);
    static void SetHasUserConsent(bool consent);
    /// Starts the SDK (no list of ad units); OnSdkInitialized is raised when it has started.
    static void Initialize();
    static Engine::Event<const MediationConfiguration&>& OnSdkInitialized();
    static bool IsInitialized();
    static void ShowMediationDebugger();

    /// The events of a format.
    static AdEvents& Events(AdFormat format);

    // --- interstitial and rewarded ---
    static void LoadInterstitial(std::string_view adUnitId);
    static bool IsInterstitialReady(std::string_view adUnitId);
    static void ShowInterstitial(std::string_view adUnitId, std::string_view placement);
    static void LoadRewarded(std::string_view adUnitId);
    static bool IsRewardedReady(std::string_view adUnitId);
    static void ShowRewarded(std::string_view adUnitId, std::string_view placement);

    // --- banner ---
    /// Creates the banner; the SDK loads and refreshes it by itself from then on.
    static void CreateBanner(std::string_view adUnitId, BannerPosition position);
    static void ShowBanner(std::string_view adUnitId);
    static void HideBanner(std::string_view adUnitId);
    /// Colour as red, green, blue, alpha in 0..1.
    static void SetBannerBackgroundColor(std::string_view adUnitId, float r, float g, float b, float a);
    static void StartBannerAutoRefresh(std::string_view adUnitId);
    static void StopBannerAutoRefresh(std::string_view adUnitId);
    static void DestroyBanner(std::string_view adUnitId);
    /// Adaptive banner height in density-independent points for a width in points (negative: the full
    /// screen width).
    static float GetAdaptiveBannerHeight(float width = -1.0f);
    /// Pixels per point.
    static float ScreenDensity();

    // --- test control ---
    /// The standing script of a format.
    static void SetScript(AdFormat format, AdScript script);
    static const AdScript& Script(AdFormat format);
    /// A script for the next load of the format only (several queue up in order).
    static void QueueScript(AdFormat format, AdScript script);
    /// "FORMAT=ANSWER" (interstitial, rewarded or banner; an AdAnswer text) sets the format's standing
    /// answer. False, with an error line, for a bad text.
    static bool ParseScript(std::string_view text);
    static void SetConsentDialogApplies(bool applies);
    /// Screen width in points and density.
    static void SetScreen(float widthPoints, float density);
    /// The user taps the ad on screen (raises clicked when one is showing). False when none is.
    static bool Click(AdFormat format);
    /// Banner state of an ad unit, as the SDK keeps it.
    struct BannerState {
        bool created = false;
        bool visible = false;
        bool autoRefresh = true;
        float background[4] = {0, 0, 0, 0};
    };
    static std::optional<BannerState> Banner(std::string_view adUnitId);
};

}  // namespace Sdk

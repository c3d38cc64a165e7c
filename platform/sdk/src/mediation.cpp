// Ad-mediation SDK stand-in.

#include "sdk/mediation.h"

#include <utility>

#include "engine/text.h"
#include "state.h"

namespace Sdk {

namespace {

constexpr std::string_view kMediationSdk = "mediation";
constexpr std::string_view kInterstitial = "mediation.interstitial";
constexpr std::string_view kRewarded = "mediation.rewarded";
constexpr std::string_view kBanner = "mediation.banner";

// The format's numeric value selects the slot in the per-format arrays, so a new format needs
// those arrays to have room for it.
std::size_t Index(AdFormat format) { return static_cast<std::size_t>(format); }

// Goes through the current environment, so use it only in code that runs inside the app's call.
// Delayed callbacks work on the State they are given, because another environment may be current
// by then.
detail::MediationState& M() { return detail::Current().mediation; }

// Used for the two full-screen formats only; banner calls pass kBanner themselves.
std::string_view SdkOf(AdFormat format) { return format == AdFormat::Rewarded ? kRewarded : kInterstitial; }

// Ad-unit ids are the app's own: recorded masked like keys.
Args UnitArgs(std::string_view adUnitId) {
    Args args = Args::object();
    args["ad_unit"] = MaskSecret(adUnitId);
    return args;
}

AdInfo InfoOf(AdFormat format, std::string_view adUnitId, const AdScript& script, std::string_view placement) {
    // Filled by position: unit, format text, network, placement, revenue. The order must follow
    // the struct.
    return AdInfo{std::string(adUnitId), std::string(ToText(format)), script.network, std::string(placement),
                  script.revenue};
}

// The script of the next load: a queued one first, else the standing one.
AdScript TakeScript(detail::MediationState& m, AdFormat format) {
    // With NoFill and then Fill queued, the first load gets NoFill, the second Fill, and the third
    // the standing script again. Each format has its own queue.
    auto& queue = m.queued[Index(format)];
    if (queue.empty()) return m.scripts[Index(format)];
    AdScript script = std::move(queue.front());
    queue.pop_front();
    return script;
}

// Loads of interstitial and rewarded ads.
void Load(AdFormat format, std::string_view adUnitId) {
    // Owned copy: the view may be gone when the lambdas below run.
    const std::string id(adUnitId);
    detail::MediationAd& ad = M().ads[Index(format)][id];
    // A new load drops the ad held before, so the unit is not ready until this load succeeds.
    ad.ready = false;
    // Each load or show takes a new number, and a late callback acts only if its number is still
    // the latest. Two loads in a row take 1 and 2; when the answer to 1 arrives it sees 2 and
    // raises nothing, so the pair gives one result event.
    const int generation = ++ad.generation;
    // Taken at the time of the call, so scripts are matched to loads in call order and a queued
    // one is used up even when the load fails or hangs.
    AdScript script = TakeScript(M(), format);
    std::weak_ptr<detail::State> weak = detail::CurrentWeak();
    // Two waits follow each other: delivery, which a delay fault can stretch, and then the
    // script's own load time. A fault of 2 seconds with a load time of 1 gives a result after
    // about 3. An injected failure also waits for the load time.
    detail::Deliver(SdkOf(format), "load", UnitArgs(adUnitId),
                    [format, id, generation, script, weak](detail::State&, bool failed) {
                        detail::After(script.loadSeconds, weak, [format, id, generation, script, failed](detail::State& s) {
                            detail::MediationAd& a = s.mediation.ads[Index(format)][id];
                            if (a.generation != generation) return;
                            AdEvents& events = s.mediation.events[Index(format)];
                            if (failed || script.answer == AdAnswer::NoFill) {
                                // The message separates an injected fault from a scripted NoFill.
                                // The ad stays not ready in both cases.
                                events.loadFailed.Raise(id, failed ? "Load failed (fault injected)." : "No fill");
                                return;
                            }
                            // Set before the event is raised, so a handler may call show right
                            // away.
                            a.ready = true;
                            // The script stays with the loaded ad: a later SetScript() does not
                            // change how this one will show.
                            a.script = script;
                            events.loaded.Raise(InfoOf(format, id, script, ""));
                        });
                    });
}

bool IsReady(AdFormat format, std::string_view adUnitId) {
    detail::Call(SdkOf(format), "is_ready", UnitArgs(adUnitId));
    const auto& ads = M().ads[Index(format)];
    // find() instead of [], so that asking about an unknown unit does not create an entry for it;
    // the answer is then false.
    const auto it = ads.find(adUnitId);
    return it != ads.end() && it->second.ready;
}

// The rest of a show once the ad is on screen: revenue, then (rewarded) the reward and the close.
void Displayed(detail::State& s, AdFormat format, const AdInfo& info, const AdScript& script, int generation) {
    AdEvents& events = s.mediation.events[Index(format)];
    // Handlers see displayed before revenue, and both before the reward and the close.
    events.displayed.Raise(info);
    events.revenuePaid.Raise(info.adUnitId, info);
    const bool early = script.answer == AdAnswer::CloseEarly;
    // Closing early takes half the watch time and gives no reward: a watch time of 30 closes after
    // 15.
    const double watch = early ? script.watchSeconds / 2.0 : script.watchSeconds;
    // Taken from the state at hand, not from the current environment, which may have changed since
    // the show was asked for.
    std::weak_ptr<detail::State> weak = s.shared_from_this();
    detail::After(watch, weak, [format, info, early, generation](detail::State& st) {
        // A load or show of the same unit in the meantime has taken a newer number, and this close
        // is then dropped.
        if (st.mediation.ads[Index(format)][info.adUnitId].generation != generation) return;
        AdEvents& ev = st.mediation.events[Index(format)];
        // The reward comes before the close, so a handler of hidden can already know whether it
        // was earned. Interstitials raise only hidden.
        if (format == AdFormat::Rewarded && !early) ev.rewardReceived.Raise(info);
        ev.hidden.Raise(info);
    });
}

void Show(AdFormat format, std::string_view adUnitId, std::string_view placement) {
    Args args = UnitArgs(adUnitId);
    args["placement"] = placement;
    const std::string id(adUnitId);
    detail::MediationAd& ad = M().ads[Index(format)][id];
    const bool ready = ad.ready;
    // The ad is used up at the call, not at the answer, so a second show before the first is
    // answered finds nothing ready.
    ad.ready = false;
    const int generation = ++ad.generation;
    // Copied from the loaded ad, because a new load may overwrite the stored one before the answer
    // comes.
    const AdScript script = ad.script;
    const AdInfo info = InfoOf(format, id, script, placement);
    std::weak_ptr<detail::State> weak = detail::CurrentWeak();
    // A show with no ad ready is still recorded and answered with displayFailed through the queue,
    // not by an exception or an immediate event.
    detail::Deliver(SdkOf(format), "show", std::move(args),
                    [format, info, script, ready, generation, weak](detail::State& s, bool failed) {
                        AdEvents& events = s.mediation.events[Index(format)];
                        if (!ready || failed || script.answer == AdAnswer::DisplayFail) {
                            // A missing ad takes precedence in the message, even when a fault is
                            // set as well.
                            events.displayFailed.Raise(info, !ready ? "No ad ready to show" : "Display failed");
                            return;
                        }
                        if (script.answer == AdAnswer::LateDisplay) {
                            // The ad appears only after the extra wait, and not at all if the unit
                            // was loaded or shown again in between.
                            detail::After(script.lateDisplaySeconds, weak, [format, info, script, generation](detail::State& st) {
                                if (st.mediation.ads[Index(format)][info.adUnitId].generation != generation) return;
                                Displayed(st, format, info, script, generation);
                            });
                            return;
                        }
                        Displayed(s, format, info, script, generation);
                    });
}

// One banner load and, while auto-refresh is on, the next ones.
void BannerLoad(std::weak_ptr<detail::State> weak, std::string id, int generation, double seconds, bool refresh) {
    detail::After(seconds, weak, [weak, id, generation, refresh](detail::State& s) {
        detail::MediationAd& ad = s.mediation.ads[Index(AdFormat::Banner)][id];
        // Ends an outdated chain: recreating the banner, starting refresh anew or destroying it
        // all take a new number.
        if (ad.generation != generation) return;
        // Read when the load fires, so SetScript() affects the next refresh. Banners use the
        // standing script and do not take from the queue.
        const AdScript script = s.mediation.scripts[Index(AdFormat::Banner)];
        AdEvents& events = s.mediation.events[Index(AdFormat::Banner)];
        const auto banner = s.mediation.banners.find(id);
        if (banner == s.mediation.banners.end() || !banner->second.created) return;
        // A refresh that was switched off while waiting stops here. The first load after creation
        // passes refresh as false and goes through regardless.
        if (refresh && !banner->second.autoRefresh) return;
        if (script.answer == AdAnswer::NoFill) {
            // A NoFill does not end the chain; with auto-refresh on, the next try is still
            // scheduled below.
            events.loadFailed.Raise(id, "No fill");
        } else {
            ad.ready = true;
            const AdInfo info = InfoOf(AdFormat::Banner, id, script, "");
            events.loaded.Raise(info);
            events.revenuePaid.Raise(id, info);
        }
        // Looked up again because the handlers above may have destroyed the banner, which would
        // leave the earlier iterator dangling, or may have stopped the refresh.
        const auto again = s.mediation.banners.find(id);
        // A refresh time of 0 or less ends the chain; otherwise each load would post the next one
        // at once, without end. The next load keeps the same number, so one change of generation
        // stops them all.
        if (again != s.mediation.banners.end() && again->second.autoRefresh && script.refreshSeconds > 0.0)
            BannerLoad(weak, id, generation, script.refreshSeconds, true);
    });
}

// Lookup that creates nothing; null means no banner with this id has been created.
detail::MediationAd* BannerAd(std::string_view adUnitId) {
    auto& ads = M().ads[Index(AdFormat::Banner)];
    const auto it = ads.find(adUnitId);
    return it == ads.end() ? nullptr : &it->second;
}

// Null before creation and after destruction. The pointer is good only until the banner is erased.
Mediation::BannerState* BannerOf(std::string_view adUnitId) {
    const auto it = M().banners.find(adUnitId);
    return it == M().banners.end() ? nullptr : &it->second;
}

}  // namespace

// Format text carried in AdInfo. It is not the spelling that ParseScript() takes, which is
// "interstitial", "rewarded" or "banner".
std::string_view ToText(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial: return "INTER";
        case AdFormat::Rewarded: return "REWARDED";
        case AdFormat::Banner: return "BANNER";
        case AdFormat::MRec: return "MREC";
    }
    return "INTER";
}

// Also the spelling that ParseAdAnswer() reads, so changing a text here changes what scripts may
// contain.
std::string_view ToText(AdAnswer answer) {
    switch (answer) {
        case AdAnswer::Fill: return "fill";
        case AdAnswer::NoFill: return "no_fill";
        case AdAnswer::DisplayFail: return "display_fail";
        case AdAnswer::LateDisplay: return "late_display";
        case AdAnswer::CloseEarly: return "close_early";
    }
    return "fill";
}

std::optional<AdAnswer> ParseAdAnswer(std::string_view text) {
    // Compares against ToText() so that reading and writing agree. A new answer has to be added to
    // this list too, or it cannot be parsed. The match is exact, including case.
    for (AdAnswer a : {AdAnswer::Fill, AdAnswer::NoFill, AdAnswer::DisplayFail, AdAnswer::LateDisplay, AdAnswer::CloseEarly})
        if (ToText(a) == text) return a;
    return std::nullopt;
}

void Mediation::SetSdkKey(std::string_view key) {
    Args args = Args::object();
    // Masked before it is recorded, and not stored anywhere else.
    args["key"] = MaskSecret(key);
    detail::Call(kMediationSdk, "set_sdk_key", std::move(args));
}

void Mediation::SetDoNotSell(bool doNotSell) {
    Args args = Args::object();
    args["do_not_sell"] = doNotSell;
    detail::Call(kMediationSdk, "set_do_not_sell", std::move(args));
}

void Mediation::SetHasUserConsent(bool consent) {
    Args args = Args::object();
    args["consent"] = consent;
    detail::Call(kMediationSdk, "set_has_user_consent", std::move(args));
}

void Mediation::Initialize() {
    // The call is asynchronous, yet a fail fault is thrown at the caller here instead of being
    // delivered later. Hang and delay go on to Deliver(): under hang neither the flag nor the
    // event comes.
    if (detail::FaultOf(kMediationSdk, "initialize") == Fault::Fail()) {
        detail::Call(kMediationSdk, "initialize");  // records and throws the injected failure
        return;
    }
    detail::Deliver(kMediationSdk, "initialize", Args::object(), [](detail::State& s, bool) {
        // Set before the event, so a handler that asks IsInitialized() gets true. The failed flag
        // is ignored because a failure has been dealt with above. The consent value is read at
        // delivery, so it may still be set after Initialize() was called.
        s.mediation.initialized = true;
        s.mediation.sdkInitialized.Raise(MediationConfiguration{s.mediation.consentDialogApplies});
    });
}

Engine::Event<const MediationConfiguration&>& Mediation::OnSdkInitialized() { return M().sdkInitialized; }

// Stays false after Initialize() returns, until the queued answer has run.
bool Mediation::IsInitialized() { return M().initialized; }

void Mediation::ShowMediationDebugger() { detail::Call(kMediationSdk, "show_mediation_debugger"); }

// Gives the live events of the current environment; subscriptions made here do not carry over to a
// nested one.
AdEvents& Mediation::Events(AdFormat format) { return M().events[Index(format)]; }

void Mediation::LoadInterstitial(std::string_view adUnitId) { Load(AdFormat::Interstitial, adUnitId); }
bool Mediation::IsInterstitialReady(std::string_view adUnitId) { return IsReady(AdFormat::Interstitial, adUnitId); }
void Mediation::ShowInterstitial(std::string_view adUnitId, std::string_view placement) {
    Show(AdFormat::Interstitial, adUnitId, placement);
}
void Mediation::LoadRewarded(std::string_view adUnitId) { Load(AdFormat::Rewarded, adUnitId); }
bool Mediation::IsRewardedReady(std::string_view adUnitId) { return IsReady(AdFormat::Rewarded, adUnitId); }
void Mediation::ShowRewarded(std::string_view adUnitId, std::string_view placement) {
    Show(AdFormat::Rewarded, adUnitId, placement);
}

void Mediation::CreateBanner(std::string_view adUnitId, BannerPosition position) {
    Args args = UnitArgs(adUnitId);
    args["position"] = position == BannerPosition::TopCenter ? "top_center" : "bottom_center";
    const std::string id(adUnitId);
    BannerState& banner = M().banners[id];
    // Creating an existing id starts afresh: visibility, background and auto-refresh from before
    // are dropped.
    banner = BannerState{};
    banner.created = true;
    detail::MediationAd& ad = M().ads[Index(AdFormat::Banner)][id];
    ad.ready = false;
    // Cuts off loads and refreshes still pending from an earlier banner with this id.
    const int generation = ++ad.generation;
    // Supplies the load time used below; whether the banner fills is read from the standing script
    // later, in BannerLoad().
    const AdScript script = M().scripts[Index(AdFormat::Banner)];
    std::weak_ptr<detail::State> weak = detail::CurrentWeak();
    detail::Deliver(kBanner, "create", std::move(args), [id, generation, script, weak](detail::State& s, bool failed) {
        if (failed) {
            // An injected failure waits for the load time like a real load, and then only
            // loadFailed is raised.
            detail::After(script.loadSeconds, weak, [id](detail::State& st) {
                st.mediation.events[Index(AdFormat::Banner)].loadFailed.Raise(id, "Load failed (fault injected).");
            });
            return;
        }
        // The banner was destroyed, recreated or switched to auto-refresh before the answer came,
        // so this first load is dropped.
        if (s.mediation.ads[Index(AdFormat::Banner)][id].generation != generation) return;
        BannerLoad(weak, id, generation, script.loadSeconds, false);
    });
}

void Mediation::ShowBanner(std::string_view adUnitId) {
    detail::Call(kBanner, "show", UnitArgs(adUnitId));
    // An unknown id is recorded but changes nothing; a banner has to be created first. Showing
    // does not depend on it having loaded.
    if (BannerState* b = BannerOf(adUnitId)) b->visible = true;
}

void Mediation::HideBanner(std::string_view adUnitId) {
    detail::Call(kBanner, "hide", UnitArgs(adUnitId));
    // Hiding leaves the loads and the auto-refresh running.
    if (BannerState* b = BannerOf(adUnitId)) b->visible = false;
}

void Mediation::SetBannerBackgroundColor(std::string_view adUnitId, float r, float g, float b, float a) {
    Args args = UnitArgs(adUnitId);
    args["color"] = Args::array({JsonNumber(r), JsonNumber(g), JsonNumber(b), JsonNumber(a)});
    detail::Call(kBanner, "set_background_color", std::move(args));
    // The colour is kept only for an existing banner, in the order red, green, blue, alpha.
    if (BannerState* banner = BannerOf(adUnitId)) {
        banner->background[0] = r;
        banner->background[1] = g;
        banner->background[2] = b;
        banner->background[3] = a;
    }
}

void Mediation::StartBannerAutoRefresh(std::string_view adUnitId) {
    detail::Call(kBanner, "start_auto_refresh", UnitArgs(adUnitId));
    BannerState* banner = BannerOf(adUnitId);
    detail::MediationAd* ad = BannerAd(adUnitId);
    // A second start while refresh is on is recorded but must not begin another chain, or the
    // banner would load twice per interval.
    if (banner == nullptr || ad == nullptr || banner->autoRefresh) return;
    banner->autoRefresh = true;
    // The new number matters after a stop and a quick start: the old chain's pending load would
    // find the flag on again and carry on beside the new one. The first load comes after a full
    // refresh interval, not at once.
    BannerLoad(detail::CurrentWeak(), std::string(adUnitId), ++ad->generation,
               M().scripts[Index(AdFormat::Banner)].refreshSeconds, true);
}

void Mediation::StopBannerAutoRefresh(std::string_view adUnitId) {
    detail::Call(kBanner, "stop_auto_refresh", UnitArgs(adUnitId));
    // Only clears the flag; the load already scheduled notices it when it fires and goes no
    // further.
    if (BannerState* banner = BannerOf(adUnitId)) banner->autoRefresh = false;
}

void Mediation::DestroyBanner(std::string_view adUnitId) {
    detail::Call(kBanner, "destroy", UnitArgs(adUnitId));
    if (detail::MediationAd* ad = BannerAd(adUnitId)) {
        ad->ready = false;
        // The ad entry itself is kept so that its count goes on. If it were erased, a banner
        // created again under the same id would start from the beginning, and an old callback
        // could match its number.
        ++ad->generation;
    }
    M().banners.erase(std::string(adUnitId));
}

float Mediation::GetAdaptiveBannerHeight(float width) {
    Args args = Args::object();
    args["width"] = JsonNumber(width);
    detail::Call(kBanner, "get_adaptive_height", std::move(args));
    // A negative width stands for the screen's own. With a screen of 390 points, -1 gives 50; a
    // width of 768 gives 90, and so does exactly 728.
    const float w = width < 0.0f ? M().screenWidth : width;
    // Phones get the 50-point strip, tablets the 90-point one.
    return w >= 728.0f ? 90.0f : 50.0f;
}

float Mediation::ScreenDensity() {
    detail::Call(kMediationSdk, "screen_density");
    // Returns what SetScreen() stored; a fail fault throws before this.
    return M().density;
}

// Applies to loads that start later. An ad already loaded keeps the script it was loaded with.
void Mediation::SetScript(AdFormat format, AdScript script) { M().scripts[Index(format)] = std::move(script); }

const AdScript& Mediation::Script(AdFormat format) { return M().scripts[Index(format)]; }

// Taken first in, first out, one per load, ahead of the standing script. Only interstitial and
// rewarded loads take from the queue.
void Mediation::QueueScript(AdFormat format, AdScript script) { M().queued[Index(format)].push_back(std::move(script)); }

bool Mediation::ParseScript(std::string_view text) {
    const std::size_t eq = text.find('=');
    // Without an '=' the whole text counts as the name and there is no answer, so it is refused
    // below. Nothing is trimmed: "rewarded = fill" is refused as well.
    const std::string_view name = eq == std::string_view::npos ? text : text.substr(0, eq);
    const std::optional<AdAnswer> answer =
        eq == std::string_view::npos ? std::nullopt : ParseAdAnswer(text.substr(eq + 1));
    std::optional<AdFormat> format;
    if (name == "interstitial") format = AdFormat::Interstitial;
    if (name == "rewarded") format = AdFormat::Rewarded;
    if (name == "banner") format = AdFormat::Banner;
    // Both halves must be known before anything is written, so a bad text leaves the scripts
    // unchanged.
    if (!format || !answer) {
        detail::Error(kTypeName, "Bad ad answer '" + std::string(text) +
                                     "': expected interstitial|rewarded|banner=fill|no_fill|display_fail|late_display|close_early");
        return false;
    }
    // Replaces the answer alone: after "rewarded=close_early" the timings, network and revenue of
    // the standing script are as before.
    M().scripts[Index(*format)].answer = *answer;
    return true;
}

void Mediation::SetConsentDialogApplies(bool applies) { M().consentDialogApplies = applies; }

// The width serves as the fallback for adaptive banner heights, and the density is what
// ScreenDensity() returns. Nothing is recorded.
void Mediation::SetScreen(float widthPoints, float density) {
    M().screenWidth = widthPoints;
    M().density = density;
}

bool Mediation::Click(AdFormat format) {
    for (const auto& [id, ad] : M().ads[Index(format)]) {
        if (format == AdFormat::Banner) {
            const BannerState* banner = BannerOf(id);
            // A banner can be clicked only if it exists, is visible and has loaded; others are
            // passed over.
            if (banner == nullptr || !banner->visible || !ad.ready) continue;
        }
        M().events[Index(format)].clicked.Raise(InfoOf(format, id, ad.script, ""));
        // One click per call, on the first match in the map's order. Leaving right after the event
        // also means the loop does not go on if a handler changed the map.
        return true;
    }
    return false;
}

std::optional<Mediation::BannerState> Mediation::Banner(std::string_view adUnitId) {
    // Returns a copy, so it does not follow later changes. After DestroyBanner() the result is
    // empty.
    if (const BannerState* b = BannerOf(adUnitId)) return *b;
    return std::nullopt;
}

}  // namespace Sdk

/*
 * Sends game events, user properties and consent to the Facebook, GameAnalytics, Firebase and
 * Adjust wrappers. The level, ad and A/B calls build an EventParams and end in TrackEvent, which
 * refreshes the internet status property, hands the event to three receivers through Deliver and
 * writes a log line. OnGameStarted opens a timer in durations_, Tick advances it while canCount_
 * is set, and OnGamePlayed removes it and reports its seconds. Init starts two of the wrappers,
 * reports due day milestones, hooks the framework's event signal and then lets the timers count.
 */
#include "services/analytics/HalvixAnalytics.h"

#include <exception>
#include <utility>

#include "../common/SettingsReads.h"
#include "engine/application.h"
#include "engine/runtime.h"
#include "engine/text.h"
#include "framework/HalvixFrameworkData.h"
#include "framework/HalvixLog.h"
#include "services/analytics/AdjustWrapper.h"
#include "services/analytics/FacebookWrapper.h"
#include "services/analytics/FirebaseAnalyticsWrapper.h"
#include "services/analytics/FirebaseCrashlyticsWrapper.h"
#include "services/analytics/GameAnalyticsWrapper.h"
#include "tasks/combinators.h"

namespace HalvixGames::Framework::Analytics {

namespace {

// The hub's own keys go after the caller's extras. A caller key of the same name is a caller bug; it is
// reported and the hub's value wins, so the level event still goes out.
void AddHubKey(EventParams& params, std::string name, ParamValue value) {
    // The name is checked and logged before the Set below, which moves it away.
    if (params.Contains(name)) {
        HalvixLog::LogW(HalvixAnalytics::Tag, "Event parameter given twice, the hub's value is used: " + name);
    }
    params.Set(std::move(name), std::move(value));
}

// Extras follow the hub's keys; an extra of the same name is a caller bug: reported and left out.
void AddExtras(EventParams& params, const EventParams* extras) {
    // Callers pass their optional extras straight through, so null simply means there are none.
    if (extras == nullptr) return;
    for (const auto& [key, value] : *extras) {
        // Add refuses a name that is already present, which is what keeps the hub's value. An
        // extra called "placement" given to OnRewardedShown, for example, is logged and dropped.
        if (!params.Add(key, value))
            HalvixLog::LogW(HalvixAnalytics::Tag, "Event parameter given twice, the hub's value is used: " + key);
    }
}

// One receiver of a fan-out: a receiver that throws is logged and the others still get the event.
template <class F>
void Deliver(std::string_view receiver, std::string_view what, F&& send) {
    // send runs to its end before Deliver returns, so the callers' lambdas can capture their
    // locals by reference.
    try {
        send();
    } catch (const std::exception& e) {
        HalvixLog::LogE(HalvixAnalytics::Tag, Engine::Format("{0} failed on {1}: {2}", receiver, what, e.what()));
    } catch (...) {
        // Catches what is not derived from std::exception and so has no what() to log.
        HalvixLog::LogE(HalvixAnalytics::Tag, Engine::Format("{0} failed on {1}: unknown error", receiver, what));
    }
}

// User properties that identify the device or the user: their values are masked in log lines.
bool IsIdentifier(std::string_view property) {
    return property == "adjust_device_id" || property == "idfa" || property == "idfv";
}

// Joins id and index into one progress name: level id "forest" with index 12 gives "forest_12".
// Start and end events both use it, so the two carry the same name for the same level.
std::string ProgressText(std::string_view levelId, int levelIndex) {
    return Engine::Format("{0}_{1}", levelId, levelIndex);
}

}  // namespace

// Either pointer may be null: null settings read as the code defaults in SettingsReads, and a null
// tracker makes Init skip the day milestones.
HalvixAnalytics::HalvixAnalytics(HalvixFrameworkSettings* settings, DayIndexTracker* dayIndexTracker)
    : settings_(settings), dayIndexTracker_(dayIndexTracker) {}

// The hooked handler captures this, so it must be disconnected before the object is gone.
HalvixAnalytics::~HalvixAnalytics() { trackEventHook_.Disconnect(); }

// Meant to run once per frame, since it adds that frame's deltaTime to every open level timer.
// Nothing is counted before Init or while the application is paused.
void HalvixAnalytics::Tick() {
    if (!canCount_ || durations_.empty()) return;
    const float dt = Engine::Time::deltaTime();
    for (std::size_t i = durations_.size(); i-- > 0;) durations_[i].Tick(dt);
}

void HalvixAnalytics::Init(bool consent, bool isAdvertiserTrackingEnabled) {
    // Neither start is awaited, so the events sent further down do not wait for these two to
    // finish.
    Tasks::Forget(FacebookWrapper::Init(consent, isAdvertiserTrackingEnabled));
    Tasks::Forget(GameAnalyticsWrapper::Init(consent, isAdvertiserTrackingEnabled));

    if (dayIndexTracker_ != nullptr) {
        // No value and an empty list both end in no events. A milestone with index 7 is sent as
        // "reach_day_7", and its own token goes to Adjust separately, because TrackEvent does not
        // reach Adjust.
        if (const std::optional<std::vector<ReachMilestone>> due = dayIndexTracker_->Initialize()) {
            for (const ReachMilestone& m : *due) {
                TrackEvent("reach_day_" + Engine::ToText(m.index));
                Deliver("AdjustWrapper", "reach_day", [&] { AdjustWrapper::TrackEvent(m.eventToken); });
            }
        }
    }

    // When there is no Adjust id, SetUserProperty sends the text "null" instead. Init does not
    // start Adjust; InitMMP does.
    SetUserProperty("adjust_device_id", GetAdjustId());

    // A second Init must not connect again, or each event raised through the signal would be
    // tracked twice.
    if (!trackEventHook_.connected()) {
        trackEventHook_ = HalvixFrameworkData::OnTrackEvent.Connect([this](std::string_view name) { TrackEvent(name); });
    }
    canCount_ = true;
}

// Gives Crashlytics the current level as two keys, the index as text. OnGameStarted calls this
// before it sends anything.
void HalvixAnalytics::SetLevelId(int levelIndex, std::string_view levelId) {
    FirebaseCrashlyticsWrapper::SetLevelIdKey(levelId);
    FirebaseCrashlyticsWrapper::SetLevelKey(Engine::ToText(levelIndex));
}

void HalvixAnalytics::OnGameStarted(int levelIndex, std::string_view levelId, StartType startType,
                                    const EventParams* extraParams) {
    SetLevelId(levelIndex, levelId);

    if (const std::optional<std::vector<SettingsReads::Milestone>> list = SettingsReads::ReachLevelEvents(settings_)) {
        for (const SettingsReads::Milestone& m : *list) {
            // The index must match exactly: starting level 12 does not send the milestone for
            // level 10. The loop runs on after a match, so two milestones with the same index are
            // both sent.
            if (m.index != levelIndex) continue;
            TrackEvent("reach_level_" + Engine::ToText(m.index));
            Deliver("AdjustWrapper", "reach_level", [&] { AdjustWrapper::TrackEvent(m.eventToken); });
        }
    }

    // The timer is opened before the events go out; OnGamePlayed finds it again by the same index
    // and id.
    durations_.emplace_back(levelIndex, std::string(levelId));

    // A copy: the caller's dictionary stays as it was.
    EventParams params = extraParams != nullptr ? *extraParams : EventParams();
    AddHubKey(params, "index", levelIndex);
    AddHubKey(params, "id", levelId);
    AddHubKey(params, "status", startType);

    // GameAnalytics hears of a level start twice, here as a progress event and again as a design
    // event through TrackEvent below.
    Deliver("GameAnalyticsWrapper", "custom_level_start", [&] {
        GameAnalyticsWrapper::TrackProgressEvent(Sdk::ProgressionStatus::Start, ProgressText(levelId, levelIndex),
                                                 std::nullopt, &params);
    });
    TrackEvent("custom_level_start", params);
}

void HalvixAnalytics::OnGamePlayed(int levelIndex, std::string_view levelId, EndType endType,
                                   const EventParams* extraParams) {
    // Stays 0 when no timer matches, for example when the end is reported without a start; the end
    // event still goes out.
    float seconds = 0.0f;
    const CustomDuration wanted(levelIndex, std::string(levelId));
    // Searches from the newest timer back, so if the same level was started twice, the later start
    // gives the duration.
    for (std::size_t i = durations_.size(); i-- > 0;) {
        if (durations_[i].IsEqual(wanted)) {
            seconds = durations_[i].Duration();
            // Erasing shifts the entries behind it, which is harmless only because the loop stops
            // right after.
            durations_.erase(durations_.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }

    EventParams params = extraParams != nullptr ? *extraParams : EventParams();
    AddHubKey(params, "index", levelIndex);
    AddHubKey(params, "id", levelId);
    AddHubKey(params, "duration", seconds);
    AddHubKey(params, "status", endType);

    // Four end types are folded into two progress results: Quit counts as Fail and Skip as
    // Complete. The exact end type is still in the "status" parameter. Undefined remains only for
    // a value outside the four cases.
    Sdk::ProgressionStatus status = Sdk::ProgressionStatus::Undefined;
    switch (endType) {
        case EndType::Fail:
        case EndType::Quit: status = Sdk::ProgressionStatus::Fail; break;
        case EndType::Success:
        case EndType::Skip: status = Sdk::ProgressionStatus::Complete; break;
    }
    Deliver("GameAnalyticsWrapper", "custom_level_end", [&] {
        GameAnalyticsWrapper::TrackProgressEvent(status, ProgressText(levelId, levelIndex), std::nullopt, &params);
    });
    TrackEvent("custom_level_end", params);
}

void HalvixAnalytics::TrackCrash(const std::exception& exception) { FirebaseCrashlyticsWrapper::LogException(exception); }

void HalvixAnalytics::TrackCrash(const std::exception_ptr& exception) {
    FirebaseCrashlyticsWrapper::LogException(exception);
}

void HalvixAnalytics::SetCurrentScene(std::string_view scene) { FirebaseAnalyticsWrapper::SetSceneView(scene); }

void HalvixAnalytics::TrackEvent(std::string_view eventName, const EventParams& parameters) {
    // Comes first so that the internet status is up to date before the event itself is sent. It
    // cannot loop, because SetUserProperty does not call TrackEvent.
    CheckInternetStatusUserProperty();
    Deliver("FacebookWrapper", eventName, [&] { FacebookWrapper::LogAppEvent(eventName, std::nullopt, &parameters); });
    Deliver("GameAnalyticsWrapper", eventName,
            [&] { GameAnalyticsWrapper::TrackDesignEvent(eventName, std::nullopt, &parameters); });
    Deliver("FirebaseAnalyticsWrapper", eventName, [&] { FirebaseAnalyticsWrapper::LogAppEvent(eventName, parameters); });

    std::string line = "Tracking Regular Event : " + std::string(eventName);
    for (const auto& [key, value] : parameters) line += Engine::Format("  ***** {0} : {1}", key, value.ToText());
    HalvixLog::Log(Tag, line);
}

// Does not go through TrackEvent because GameAnalytics also takes the status as the event's
// number, so status 3 is sent as 3.0 besides being a parameter. As a result, the internet status
// is not refreshed and no event line is logged here.
void HalvixAnalytics::TrackLogProgress(std::string_view progress, int status) {
    const EventParams params{{"progressName", progress}, {"status", status}};
    Deliver("FacebookWrapper", "log_progress", [&] { FacebookWrapper::LogAppEvent("log_progress", std::nullopt, &params); });
    Deliver("GameAnalyticsWrapper", "log_progress",
            [&] { GameAnalyticsWrapper::TrackDesignEvent("log_progress", static_cast<float>(status), &params); });
    Deliver("FirebaseAnalyticsWrapper", "log_progress", [&] { FirebaseAnalyticsWrapper::LogAppEvent("log_progress", params); });
}

// The handler hooked up in Init lands in this overload. Facebook and GameAnalytics get a null
// parameter pointer, not an empty set.
void HalvixAnalytics::TrackEvent(std::string_view eventName) {
    CheckInternetStatusUserProperty();
    Deliver("FacebookWrapper", eventName, [&] { FacebookWrapper::LogAppEvent(eventName, std::nullopt, nullptr); });
    Deliver("GameAnalyticsWrapper", eventName, [&] { GameAnalyticsWrapper::TrackDesignEvent(eventName, std::nullopt, nullptr); });
    Deliver("FirebaseAnalyticsWrapper", eventName, [&] { FirebaseAnalyticsWrapper::LogAppEvent(eventName); });
    HalvixLog::Log(Tag, "Tracking Regular Event : " + std::string(eventName));
}

// A missing value is sent as the text "null", so the property is overwritten and does not keep an
// older value.
void HalvixAnalytics::SetUserProperty(std::string_view property, std::optional<std::string> value) {
    const bool given = value.has_value();
    const std::string text = given ? std::move(*value) : std::string("null");
    Deliver("FirebaseAnalyticsWrapper", property, [&] { FirebaseAnalyticsWrapper::SetUserProperty(property, text); });
    Deliver("FirebaseCrashlyticsWrapper", property, [&] { FirebaseCrashlyticsWrapper::SetCustomKey(property, text); });
    // Only the log line is masked; both receivers get the full text. A missing identifier is
    // logged as plain "null", so the log still shows whether there was one.
    HalvixLog::Log(Tag, "Setting User Property : " + std::string(property) + "  *****  " +
                            (given && IsIdentifier(property) ? Sdk::MaskSecret(text) : text));
}

void HalvixAnalytics::SetConsent(bool consent) {
    FacebookWrapper::SetConsent(consent);
    GameAnalyticsWrapper::SetConsent(consent);
    FirebaseAnalyticsWrapper::SetConsent(consent);
}

// Stops the level timers during a pause, so a reported duration leaves out time spent in the
// background.
void HalvixAnalytics::OnApplicationPaused(bool paused) { canCount_ = !paused; }

void HalvixAnalytics::OnMaxImpressionTracked(double revenue, std::string_view networkName, std::string_view adUnitId,
                                             std::string_view adType, std::string_view placement,
                                             const EventParams* extras) {
    // Adjust takes the impression through its own ad revenue call, without the ad type or the
    // extras. The other receivers get it as an ordinary event below.
    Deliver("AdjustWrapper", "custom_ad_impression",
            [&] { AdjustWrapper::TrackMaxAdRevenue(revenue, networkName, adUnitId, placement); });
    EventParams params{{"ad_type", adType}, {"revenue", revenue}, {"networkName", networkName}, {"placement", placement}};
    AddExtras(params, extras);
    TrackEvent("custom_ad_impression", params);
}

void HalvixAnalytics::OnRewardedShown(std::string_view placement, const EventParams* extras) {
    EventParams params{{"placement", placement}};
    AddExtras(params, extras);
    TrackEvent("rewarded_trigger", params);
}

void HalvixAnalytics::SetABDetails(std::string_view key, const ParamValue& value) {
    HalvixLog::Log(Tag, Engine::Format("User Has AB Test Started: Key:{0}  Value: {1}", key, value.ToText()));
    TrackEvent("ABTestStart", EventParams{{"key", key}, {"value", value}});
}

void HalvixAnalytics::ABTestFinish(std::string_view key, const ParamValue& value) {
    HalvixLog::Log(Tag, Engine::Format("User Has AB Test Finished: Key:{0}  Value: {1}", key, value.ToText()));
    TrackEvent("ABTestFinish", EventParams{{"key", key}, {"value", value}});
}

// Runs ahead of each event sent through TrackEvent but sets the property only when the
// reachability text differs from the last one sent, so a steady connection costs one comparison.
void HalvixAnalytics::CheckInternetStatusUserProperty() {
    const std::string name(Engine::ToText(Engine::Application::internetReachability()));
    if (lastInternetStatus_ == name) return;
    SetUserProperty("internet_status", name);
    lastInternetStatus_ = name;
}

// Adjust is started on its own here, apart from Init, so the caller decides the order. Init asks
// for the Adjust id, which makes that order matter.
void HalvixAnalytics::InitMMP() { AdjustWrapper::Init(); }

std::optional<std::string> HalvixAnalytics::GetAdjustId() { return AdjustWrapper::GetAdjustDeviceId(); }

}  // namespace HalvixGames::Framework::Analytics

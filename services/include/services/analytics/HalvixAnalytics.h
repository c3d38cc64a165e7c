#pragma once
// The analytics hub: the one entry point through which the framework and the game send analytics. Each call
// becomes named events with named parameters that go to the social-network, game-analytics and cloud
// analytics wrappers (the "fan-out"), to crash reporting and to attribution. It also counts how long each
// level is played, sends the reach-level and reach-day attribution milestones and keeps the user properties
// "internet_status" and "adjust_device_id" current. The hub queues nothing: each wrapper decides whether a
// call is sent, queued or dropped.
//
// Each receiver of an event is called on its own: one that throws is logged and the others still get the
// event. Callers' parameter dictionaries are copied, never changed. Identifier user properties
// ("adjust_device_id", "idfa", "idfv") are masked in log lines.
//
// Lines go to the framework log under Tag. Created by AnalyticsInstaller and ticked once a frame.
// Main thread only; every member may be called from inside callbacks.

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/event.h"
#include "inject/container.h"
#include "services/analytics/DayIndexTracker.h"
#include "services/analytics/EventParams.h"
#include "services/analytics/LevelTypes.h"

class HalvixFrameworkSettings;

namespace HalvixGames::Framework::Analytics {

/// One open level-time record.
class CustomDuration {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.Analytics.CustomDuration";
    CustomDuration(int levelIndex, std::string levelId) : levelIndex_(levelIndex), levelId_(std::move(levelId)) {}
    /// Seconds counted so far.
    float Duration() const { return duration_; }
    int levelIndex() const { return levelIndex_; }
    const std::string& levelId() const { return levelId_; }
    /// Same level number and same level id (ordinal).
    bool IsEqual(const CustomDuration& other) const {
        return levelIndex_ == other.levelIndex_ && levelId_ == other.levelId_;
    }
    /// Adds a frame's scaled delta time.
    void Tick(float deltaTime) { duration_ += deltaTime; }

private:
    int levelIndex_;
    std::string levelId_;
    float duration_ = 0.0f;
};

class HalvixAnalytics : public Inject::ITickable {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.Analytics.HalvixAnalytics";
    /// Framework log tag of every line of the hub.
    static constexpr std::string_view Tag = "HalvixFramework.HalvixAnalytics";
    using Interfaces = Inject::Types<Inject::ITickable>;

    /// Settings and tracker are not owned; either may be null (no milestones then).
    HalvixAnalytics(HalvixFrameworkSettings* settings, DayIndexTracker* dayIndexTracker);
    ~HalvixAnalytics() override;
    HalvixAnalytics(const HalvixAnalytics&) = delete;
    HalvixAnalytics& operator=(const HalvixAnalytics&) = delete;

    /// Per frame: adds the scaled frame time to every open level record while counting.
    void Tick() override;
    /// Starts the social and game-analytics wrappers (not awaited), sends the due reach-day milestones, sets
    /// "adjust_device_id", sends every name raised on HalvixFrameworkData::OnTrackEvent as an event and starts
    /// counting level time. Meant once per run; a second call does not subscribe the hook again.
    virtual void Init(bool consent, bool isAdvertiserTrackingEnabled);
    /// Crash-report keys "levelId" and "levelNumber".
    virtual void SetLevelId(int levelIndex, std::string_view levelId);
    /// Level keys, reach-level milestones, a new level record, the game-analytics progression Start and the
    /// event "custom_level_start" with the extras then "index", "id", "status". The hub's keys are added to
    /// extraParams itself when given.
    virtual void OnGameStarted(int levelIndex, std::string_view levelId, StartType startType,
                               const EventParams* extraParams = nullptr);
    /// Closes the latest matching level record, the game-analytics progression Complete or Fail and the event
    /// "custom_level_end" with the extras then "index", "id", "duration", "status".
    virtual void OnGamePlayed(int levelIndex, std::string_view levelId, EndType endType,
                              const EventParams* extraParams = nullptr);
    /// A non-fatal crash report (dropped until crash reporting has started).
    virtual void TrackCrash(const std::exception& exception);
    virtual void TrackCrash(const std::exception_ptr& exception);
    /// "screen_view" with "screen_name", to cloud analytics only.
    virtual void SetCurrentScene(std::string_view scene);
    /// The fan-out: internet status check, social, game analytics (design event), cloud analytics, then the
    /// line "Tracking Regular Event : <name>" with "  ***** <key> : <value>" per parameter.
    virtual void TrackEvent(std::string_view eventName, const EventParams& parameters);
    /// "log_progress" with "progressName" and "status" to social, game analytics (design event valued by the
    /// status) and cloud analytics; no internet check and no line.
    virtual void TrackLogProgress(std::string_view progress, int status);
    /// The fan-out without parameters.
    virtual void TrackEvent(std::string_view eventName);
    /// Cloud user property and crash-report key; no value is sent as "null". Line "Setting User Property : "
    /// + name + "  *****  " + value.
    virtual void SetUserProperty(std::string_view property, std::optional<std::string> value);
    /// Consent to the social, game-analytics and cloud analytics wrappers, in that order.
    virtual void SetConsent(bool consent);
    /// Level time is not counted while paused.
    virtual void OnApplicationPaused(bool paused);
    /// A paid impression: attribution ad revenue, then "custom_ad_impression".
    virtual void OnMaxImpressionTracked(double revenue, std::string_view networkName, std::string_view adUnitId,
                                        std::string_view adType, std::string_view placement,
                                        const EventParams* extras = nullptr);
    virtual void OnBannerRefresh() {}
    virtual void OnInterstitialShown(std::string_view) {}
    /// "rewarded_trigger" with "placement" and the extras.
    virtual void OnRewardedShown(std::string_view placement, const EventParams* extras = nullptr);
    virtual void OnRewardedComplete(std::string_view) {}
    /// "User Has AB Test Started: Key:<key>  Value: <value>" and "ABTestStart" with "key" and "value".
    virtual void SetABDetails(std::string_view key, const ParamValue& value);
    /// "User Has AB Test Finished: Key:<key>  Value: <value>" and "ABTestFinish" with "key" and "value".
    virtual void ABTestFinish(std::string_view key, const ParamValue& value);

    /// Sets "internet_status" to the engine's name of the reachability when it differs from the last one set.
    void CheckInternetStatusUserProperty();
    /// Starts attribution.
    void InitMMP();
    /// The attribution SDK's device identifier (none while it has none).
    std::optional<std::string> GetAdjustId();

    /// Open level records, in the order of their starts.
    const std::vector<CustomDuration>& durations() const { return durations_; }
    /// True while level time is counted.
    bool canCount() const { return canCount_; }

private:
    HalvixFrameworkSettings* settings_;
    DayIndexTracker* dayIndexTracker_;
    std::vector<CustomDuration> durations_;
    bool canCount_ = false;
    std::optional<std::string> lastInternetStatus_;
    Engine::Connection trackEventHook_;
};

}  // namespace HalvixGames::Framework::Analytics

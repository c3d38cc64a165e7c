#pragma once
// Finds the reach-day attribution milestones due at this start-up: the whole days since the first launch
// (stored by the framework as Unix seconds in decimal text) pick the milestones of that day, each at most
// once per install (a marker preference "<day>-<token>" remembers it). A day the game is not started on is
// never caught up. Main thread only; callback-safe.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class HalvixFrameworkSettings;

namespace HalvixGames::Framework::Analytics {

/// An attribution milestone: the level number or day index it triggers at and its event token for the
/// running platform.
struct ReachMilestone {
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.Analytics.ReachMilestone";
    int index = 0;
    std::string eventToken;
    friend bool operator==(const ReachMilestone&, const ReachMilestone&) = default;
};

class DayIndexTracker {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.Analytics.DayIndexTracker";
    /// Preference with the first-launch time (whole seconds since 1970-01-01 00:00 UTC, decimal text).
    static constexpr std::string_view FirstOpenDateKey = "HalvixGames.Framework.Config.FirstOpenTime";

    /// Keeps the settings (not owned; null reads as settings without milestones).
    explicit DayIndexTracker(HalvixFrameworkSettings* settings) : settings_(settings) {}
    /// Injection: replaces the settings.
    void Construct(HalvixFrameworkSettings* settings);

    /// The reach-day milestones due now, in list order, each marked as sent; nothing when the settings hold
    /// no list or the first-launch time is missing or unreadable.
    std::optional<std::vector<ReachMilestone>> Initialize();

    /// Whole days since the first launch (day 0 is the first 24 hours); nothing when the stored time is
    /// missing or unreadable.
    static std::optional<int> CurrentDayIndex();

private:
    HalvixFrameworkSettings* settings_ = nullptr;
};

}  // namespace HalvixGames::Framework::Analytics

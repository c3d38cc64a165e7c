/*
 * Works out how many whole days have passed since the stored first launch and picks the milestones
 * due on that day. A marker in the player preferences records each milestone handed out, so it is
 * not returned again on a later run.
 */
#include "services/analytics/DayIndexTracker.h"

#include <cmath>

#include "../common/SettingsReads.h"
#include "engine/application.h"
#include "engine/prefs.h"
#include "engine/text.h"

namespace HalvixGames::Framework::Analytics {

void DayIndexTracker::Construct(HalvixFrameworkSettings* settings) { settings_ = settings; }

std::optional<int> DayIndexTracker::CurrentDayIndex() {
    const std::string stored = Engine::PlayerPrefs::GetString(FirstOpenDateKey);
    long long seconds = 0;
    if (!Engine::TryParseLong(stored, seconds)) return std::nullopt;
    // Beyond the calendar's range the time cannot be a first launch; read it as unreadable.
    constexpr long long kMaxUnixSeconds = (Engine::DateTime::MaxTicks - Engine::DateTime::UnixEpochTicks) / Engine::TimeSpan::TicksPerSecond;
    constexpr long long kMinUnixSeconds = -Engine::DateTime::UnixEpochTicks / Engine::TimeSpan::TicksPerSecond;
    if (seconds > kMaxUnixSeconds || seconds < kMinUnixSeconds) return std::nullopt;
    const Engine::TimeSpan elapsed = Engine::Clock::UtcNow() - Engine::DateTime::FromUnixSeconds(seconds);
    // Floor, not truncation: 36 hours gives 1, and a clock set back 12 hours gives -1 rather than
    // 0, so it cannot pass for day 0.
    return static_cast<int>(std::floor(elapsed.TotalDays()));
}

// No value means the list or the first launch time could not be read; an empty vector means
// nothing is due.
std::optional<std::vector<ReachMilestone>> DayIndexTracker::Initialize() {
    const std::optional<std::vector<SettingsReads::Milestone>> list = SettingsReads::ReachDayEvents(settings_);
    if (!list) return std::nullopt;
    const std::optional<int> dayIndex = CurrentDayIndex();
    if (!dayIndex) return std::nullopt;

    std::vector<ReachMilestone> due;
    std::vector<std::string> markers;
    for (const SettingsReads::Milestone& m : *list) {
        // The match is exact: a milestone for day 3 is not made up for on day 4.
        if (m.index != *dayIndex) continue;
        // Day 3 with token "abc" gives the marker "3-abc".
        std::string marker = Engine::Format("{0}-{1}", *dayIndex, m.eventToken);
        if (Engine::PlayerPrefs::HasKey(marker)) continue;
        due.push_back({m.index, m.eventToken});
        markers.push_back(std::move(marker));
    }
    for (const std::string& marker : markers) Engine::PlayerPrefs::SetInt(marker, 1);
    return due;
}

}  // namespace HalvixGames::Framework::Analytics

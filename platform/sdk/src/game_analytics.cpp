// Game-analytics SDK stand-in.

#include "sdk/game_analytics.h"

#include <algorithm>
#include <utility>

#include "state.h"

namespace Sdk {

namespace {

constexpr std::string_view kGameAnalyticsSdk = "game_analytics";

// Copies the settings as they are now, so the record does not change when they are edited later.
Args SettingsSnapshot(const GameAnalyticsSettings& settings) {
    Args platforms = Args::array();
    for (const auto& p : settings.platforms) {
        Args entry = Args::object();
        entry["platform"] = Engine::ToText(p.platform);
        // Both keys are masked before they reach the log, where records may be printed or
        // compared. Keep it so for any key added here.
        entry["game_key"] = MaskSecret(p.gameKey);
        entry["secret_key"] = MaskSecret(p.secretKey);
        entry["build"] = p.build;
        platforms.push_back(std::move(entry));
    }
    Args out = Args::object();
    out["platforms"] = std::move(platforms);
    out["submit_fps_average"] = settings.submitFpsAverage;
    out["submit_fps_critical"] = settings.submitFpsCritical;
    out["submit_errors"] = settings.submitErrors;
    out["info_log_build"] = settings.infoLogBuild;
    out["info_log_editor"] = settings.infoLogEditor;
    return out;
}

// Shared by the three submit switches. The member pointer names the setting to write, and the call
// name must be the matching entry in KnownCalls().
void Switch(std::string_view call, bool enabled, bool GameAnalyticsSettings::*field) {
    Args args = Args::object();
    args["enabled"] = enabled;
    detail::Call(kGameAnalyticsSdk, call, std::move(args));
    // Written after Call(), so a fail fault leaves the setting as it was. The change shows up in
    // the snapshot of a later Initialize().
    detail::Current().gameAnalytics.settings.*field = enabled;
}

}  // namespace

std::string_view ToText(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Undefined: return "Undefined";
        case ProgressionStatus::Start: return "Start";
        case ProgressionStatus::Complete: return "Complete";
        case ProgressionStatus::Fail: return "Fail";
    }
    // Covers a value outside the enumerators.
    return "Undefined";
}

bool GameAnalyticsSettings::HasPlatform(Engine::RuntimePlatform platform) const {
    return std::any_of(platforms.begin(), platforms.end(), [platform](const auto& p) { return p.platform == platform; });
}

GameAnalyticsPlatform& GameAnalyticsSettings::AddPlatform(Engine::RuntimePlatform platform) {
    // Keeps one entry per platform: a second add returns the first entry with its keys and build
    // intact.
    if (GameAnalyticsPlatform* existing = Find(platform)) return *existing;
    GameAnalyticsPlatform entry;
    entry.platform = platform;
    platforms.push_back(std::move(entry));
    // The reference points into the list, so don't keep it across a later add or remove, which may
    // move the entries.
    return platforms.back();
}

bool GameAnalyticsSettings::RemovePlatform(Engine::RuntimePlatform platform) {
    const auto before = platforms.size();
    // Comparing sizes tells whether anything went; a platform that isn't listed gives false.
    std::erase_if(platforms, [platform](const auto& p) { return p.platform == platform; });
    return platforms.size() != before;
}

// Returns a pointer into the list, with the same limited life as the reference from AddPlatform(),
// or null when the platform is not listed.
GameAnalyticsPlatform* GameAnalyticsSettings::Find(Engine::RuntimePlatform platform) {
    for (auto& p : platforms)
        if (p.platform == platform) return &p;
    return nullptr;
}

void GameAnalyticsSettings::UpdateKeys(Engine::RuntimePlatform platform, std::string gameKey, std::string secretKey) {
    // Adds the platform if it is missing. For an existing one both keys are replaced and its build
    // text is kept.
    GameAnalyticsPlatform& entry = AddPlatform(platform);
    entry.gameKey = std::move(gameKey);
    entry.secretKey = std::move(secretKey);
}

// Gives the live settings for editing; changes made through it are not recorded until Initialize()
// takes its snapshot.
GameAnalyticsSettings& GameAnalytics::Settings() { return detail::Current().gameAnalytics.settings; }

void GameAnalytics::Initialize() {
    auto& ga = detail::Current().gameAnalytics;
    // The settings are recorded at this point, so keys and platforms have to be in place before
    // it. A fail fault throws here and the flag below stays unset.
    detail::Call(kGameAnalyticsSdk, "initialize", SettingsSnapshot(ga.settings));
    ga.initialized = true;
}

void GameAnalytics::NewProgressionEvent(ProgressionStatus status, std::string_view progression, std::optional<int> score,
                                        const Args& fields) {
    Args args = Args::object();
    args["status"] = ToText(status);
    args["progression"] = progression;
    // The key is present either way, with an empty value for a missing score, so a score of 0 can
    // be told from none.
    args["score"] = score ? Args(*score) : Args();
    args["fields"] = fields;
    detail::Call(kGameAnalyticsSdk, "new_progression_event", std::move(args));
}

void GameAnalytics::NewDesignEvent(std::string_view eventName, std::optional<float> value, const Args& fields) {
    Args args = Args::object();
    args["event_name"] = eventName;
    // Same rule as for the score: 0 is a value, a missing one is stored empty.
    args["value"] = value ? JsonNumber(*value) : Args();
    args["fields"] = fields;
    detail::Call(kGameAnalyticsSdk, "new_design_event", std::move(args));
}

// Records the call and updates the same settings object that Settings() returns.
void GameAnalytics::SetSubmitFpsAverage(bool enabled) {
    Switch("set_submit_fps_average", enabled, &GameAnalyticsSettings::submitFpsAverage);
}

void GameAnalytics::SetSubmitFpsCritical(bool enabled) {
    Switch("set_submit_fps_critical", enabled, &GameAnalyticsSettings::submitFpsCritical);
}

void GameAnalytics::SetSubmitErrors(bool enabled) {
    Switch("set_submit_errors", enabled, &GameAnalyticsSettings::submitErrors);
}

// Reads the flag without recording, so asking does not add to the log.
bool GameAnalytics::IsInitialized() { return detail::Current().gameAnalytics.initialized; }

}  // namespace Sdk

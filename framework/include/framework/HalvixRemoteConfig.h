#pragma once
// Brings the cloud platform's remote configuration into the framework once per run. Init (called by the
// start-up) tells analytics a few facts about the user and the device, hands the settings' bound values to
// the platform as in-app defaults, fetches (at most 8 s of scaled game time, cache of 3 hours), activates and
// writes the values onto the in-memory settings through the remote-configuration binding. Each step is
// reported to analytics as "log_progress" (0 started, 1 done, 2 failed); failures of the fetch, activation
// and apply also go to crash reporting.
//
//   dependency check not available -> Init ends normally, nothing is fetched, the settings keep their values
//   fetch fails or takes over 8 s  -> reported (a failure), then activation and apply still run with what the
//                                     platform holds (an earlier run's values, else the in-app defaults)
//   activation fails               -> reported, Init fails, isFetched stays false, nothing is applied
//   a value that does not convert  -> logged by the binding for its key; the other keys still apply
//
// The stored preference "HalvixGames.Framework.Config.FirstOpenTime" keeps the whole seconds since
// 1970-01-01 UTC of the user's first start (written while the user counts as new).
//
// One instance per run, made by RemoteConfigInstaller. Work still running when the instance is destroyed
// stops at its next step (its task is cancelled). Main thread only; every member is callback-safe.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.h"
#include "framework/HalvixFrameworkSettings.h"
#include "inject/installer.h"
#include "tasks/task.h"

namespace HalvixGames::Framework::Analytics {
class HalvixAnalytics;
}

namespace HalvixGames::Framework::Config {

class HalvixRemoteConfig {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.Config.HalvixRemoteConfig";
    /// Tag of its framework log lines.
    static constexpr std::string_view TAG = "HalvixRemoteConfig";
    /// Preference key of the first start's time (decimal text of whole seconds since 1970-01-01 UTC).
    static constexpr std::string_view FirstOpenTimeKey = "HalvixGames.Framework.Config.FirstOpenTime";
    /// Longest wait for the fetch, in seconds of scaled game time.
    static constexpr double FetchTimeLimitSeconds = 8.0;

    HalvixRemoteConfig();
    ~HalvixRemoteConfig();
    HalvixRemoteConfig(const HalvixRemoteConfig&) = delete;
    HalvixRemoteConfig& operator=(const HalvixRemoteConfig&) = delete;

    /// Injection: the run's settings (held weakly) and the analytics hub (not owned; must outlive this).
    void Construct(Engine::Ref<HalvixFrameworkSettings> settings, Analytics::HalvixAnalytics* analytics);

    /// The whole sequence (see the header comment); completes when done. Meant once per run: a later call
    /// finds the values already applied and only logs "Completed by Fetch but Game is already started!".
    Tasks::Task<void> Init();
    /// True once values were activated and their apply started in this run.
    bool isFetched() const;
    /// Every remote value whose key contains "ABTestKey" (case-sensitive) and whose text is not empty, in
    /// the platform's order, as {Key, Value}.
    std::vector<ConfigDetails> GetABList() const;
    /// The text of one remote value (the activated value, else the in-app default, else "").
    std::string GetABKeyValue(std::string_view key) const;
    /// Hours a fetched set is reused without asking the server: 3.
    static int GetCacheHours() { return 3; }

protected:
    /// True once values were activated and applied (the same moment as isFetched).
    bool isInitialized() const;
    /// A framework debug line with TAG.
    static void DebugLog(std::string_view message);

private:
    struct State;
    static Tasks::Task<void> InitAsync(std::shared_ptr<State> state);
    static Tasks::Task<void> FetchDataAsync(std::shared_ptr<State> state);
    static Tasks::Task<void> FetchComplete(std::shared_ptr<State> state);
    static void SetUserProperty(State& state, std::string_view name, std::optional<std::string> property);
    static std::string FirstOpenTime();
    static void SetFirstOpenTime(std::string_view seconds);
    static bool GetDevMode() { return false; }
    static std::string GetIDFV();

    std::shared_ptr<State> state_;
};

}  // namespace HalvixGames::Framework::Config

/// Binds HalvixRemoteConfig as one shared instance, made with its plain constructor on first request.
class RemoteConfigInstaller : public Inject::Installer<RemoteConfigInstaller> {
public:
    static constexpr std::string_view kTypeName = "RemoteConfigInstaller";
    /// Adds the binding to container(). Run through Install(container).
    void InstallBindings() override;
};

#pragma once
// Crash reporting: non-fatal reports, custom keys, the crash log and the user id. Every call is dropped
// until the cloud app start has turned crash reporting on (a key set before that is lost).
// Class-wide state for the whole process (Reset forgets it). Main thread only; callback-safe.

#include <exception>
#include <string_view>

namespace HalvixGames::Framework::Analytics {

class FirebaseCrashlyticsWrapper {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.Analytics.FirebaseCrashlyticsWrapper";
    static constexpr std::string_view TAG = "FirebaseCrashlytics";

    /// When enabled and not yet initialised: crash collection on, initialised.
    static void Init();
    /// When initialised and consent is given: asks the device for its advertising identifier and makes it the
    /// crash reports' user id when the answer comes.
    static void InitKeys(bool consent);
    /// Custom key "levelNumber".
    static void SetLevelKey(std::string_view level);
    /// Custom key "levelId".
    static void SetLevelIdKey(std::string_view levelId);
    static void SetCustomKey(std::string_view key, std::string_view value);
    /// A line of the crash log.
    static void Log(std::string_view message);
    /// A non-fatal report.
    static void LogException(const std::exception& exception);
    static void LogException(const std::exception_ptr& exception);

    static bool IsInitialized();
    /// Forgets the class-wide state (as a fresh process).
    static void Reset();
};

}  // namespace HalvixGames::Framework::Analytics

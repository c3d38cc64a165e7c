#pragma once
// Offline stand-in of the game-analytics SDK: a settings object with per-platform entries, Initialize,
// progression and design events and the runtime submission switches. Every call is recorded (Initialize
// records a snapshot of the settings with the game and secret keys masked); names in sdk/faults.h.
// Main thread only; every call may be made from inside callbacks.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/application.h"
#include "sdk/call_log.h"

namespace Sdk {

/// Progression status of a progression event.
enum class ProgressionStatus { Undefined = 0, Start = 1, Complete = 2, Fail = 3 };
/// "Undefined", "Start", "Complete", "Fail".
std::string_view ToText(ProgressionStatus status);

/// The keys of one platform.
struct GameAnalyticsPlatform {
    Engine::RuntimePlatform platform = Engine::RuntimePlatform::Android;
    std::string gameKey;    ///< secret: recorded masked
    std::string secretKey;  ///< secret: recorded masked
    std::string build;
};

/// The SDK's settings object. Plain data; edits are not calls and are not recorded.
struct GameAnalyticsSettings {
    std::vector<GameAnalyticsPlatform> platforms;
    bool submitFpsAverage = true;
    bool submitFpsCritical = true;
    bool submitErrors = true;
    bool infoLogBuild = true;
    bool infoLogEditor = true;

    /// True when an entry for the platform exists.
    bool HasPlatform(Engine::RuntimePlatform platform) const;
    /// The entry of a platform, added at the end when missing. The reference lives until the next add or
    /// remove.
    GameAnalyticsPlatform& AddPlatform(Engine::RuntimePlatform platform);
    /// Removes the platform's entry; false when there was none.
    bool RemovePlatform(Engine::RuntimePlatform platform);
    /// The entry of a platform, or null.
    GameAnalyticsPlatform* Find(Engine::RuntimePlatform platform);
    /// Sets both keys of a platform's entry (added when missing).
    void UpdateKeys(Engine::RuntimePlatform platform, std::string gameKey, std::string secretKey);
};

class GameAnalytics {
public:
    static constexpr const char* kTypeName = "Sdk.GameAnalytics";

    /// The settings object of the current environment (owned by it).
    static GameAnalyticsSettings& Settings();
    /// Starts the SDK with the settings as they are now. A fail fault throws SdkError and leaves it not
    /// started; a second call is recorded and changes nothing.
    static void Initialize();
    static void NewProgressionEvent(ProgressionStatus status, std::string_view progression,
                                    std::optional<int> score = std::nullopt, const Args& fields = Args());
    static void NewDesignEvent(std::string_view eventName, std::optional<float> value = std::nullopt,
                               const Args& fields = Args());
    /// Runtime submission switches (they also change the settings object).
    static void SetSubmitFpsAverage(bool enabled);
    static void SetSubmitFpsCritical(bool enabled);
    static void SetSubmitErrors(bool enabled);

    /// Test control: whether Initialize succeeded.
    static bool IsInitialized();
};

}  // namespace Sdk

#pragma once
// Offline stand-in of the social-network SDK: start with its callbacks, app activation, app events and a
// few switches. Every call is recorded; names in sdk/faults.h.
//
// Init and its callback: without a fault the SDK initialises and calls onInit on the next pass of the
// frame loop (never inside Init); with delay:S it does so S scaled seconds later ("later"); with hang the
// callback is held ("never", until a test calls CompletePendingInit); with fail onInit comes on the frame
// loop too, but the SDK stays uninitialised.
// Main thread only; every call may be made from inside callbacks, the stand-in's own callbacks included.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/call_log.h"

namespace Sdk {

class Social {
public:
    static constexpr const char* kTypeName = "Sdk.Social";

    /// The SDK's own initialised state.
    static bool IsInitialized();
    /// Starts the SDK; onInit runs when the start attempt finished, onHide(isGameShown) when the SDK hides
    /// or shows the game (only on RaiseHide). Either may be empty. A second Init while one is held replaces
    /// the held callbacks.
    static void Init(std::function<void()> onInit, std::function<void(bool)> onHide);
    static void ActivateApp();
    /// An app event; valueToSum and params may be absent (params null records as null).
    static void LogAppEvent(std::string_view name, std::optional<float> valueToSum = std::nullopt,
                            const Args& params = Args());
    static void SetAutoLogAppEventsEnabled(bool enabled);
    static void SetAdvertiserIDCollectionEnabled(bool enabled);
    static void SetDataProcessingOptions(const std::vector<std::string>& options);
    /// iOS advertiser tracking flag.
    static void SetAdvertiserTrackingEnabled(bool enabled);

    /// Test control: true while an init callback is held (hang fault).
    static bool InitPending();
    /// Test control: delivers a held init callback now (the SDK initialises when success). False when none
    /// was held.
    static bool CompletePendingInit(bool success = true);
    /// Test control: calls the onHide callback of the last Init. False when there is none.
    static bool RaiseHide(bool isGameShown);
    /// Test control: sets the initialised state directly (an SDK started before, for instance).
    static void SetInitialized(bool initialized);
};

}  // namespace Sdk

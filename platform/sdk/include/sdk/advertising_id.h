#pragma once
// Offline stand-in of the device's advertising-id request: the answer comes asynchronously, through the
// engine's posting queue. Recorded as "advertising_id.request"; faults: fail (the callback gets an error
// text and no id), hang (no callback), delay:S (S scaled seconds, then posted).
// Main thread only; may be called from inside callbacks.

#include <functional>
#include <string>

namespace Sdk {

class AdvertisingId {
public:
    static constexpr const char* kTypeName = "Sdk.AdvertisingId";
    static constexpr const char* kDefaultId = "5c2f9a17-3d4e-4b6a-8f01-9e2d7c6b5a43";

    /// Callback: (advertising id, tracking enabled, error text; "" on success).
    using Callback = std::function<void(const std::string& id, bool trackingEnabled, const std::string& error)>;

    /// Asks for the id. False, with an error line, when the callback is empty (the call is still recorded).
    static bool Request(Callback callback);

    /// Test control: what the next answers give.
    static void SetAnswer(std::string id, bool trackingEnabled);
};

}  // namespace Sdk

// Advertising-id request stand-in.

#include "sdk/advertising_id.h"

#include <utility>

#include "state.h"

namespace Sdk {

namespace {
constexpr std::string_view kAdvertisingIdSdk = "advertising_id";
}  // namespace

bool AdvertisingId::Request(Callback callback) {
    if (!callback) {
        detail::Record(kAdvertisingIdSdk, "request");
        detail::Error(kTypeName, "Request was given an empty callback; nothing will answer.");
        return false;
    }
    // The answer is read when it is delivered, so a test may change it in between.
    detail::Deliver(kAdvertisingIdSdk, "request", Args::object(), [callback = std::move(callback)](detail::State& state, bool failed) {
        if (failed) {
            callback(std::string(), false, "The advertising id is not available (fault injected).");
            return;
        }
        const detail::AdvertisingIdState answer = state.advertisingId;
        callback(answer.id, answer.trackingEnabled, std::string());
    });
    return true;
}

void AdvertisingId::SetAnswer(std::string id, bool trackingEnabled) {
    auto& a = detail::Current().advertisingId;
    a.id = std::move(id);
    a.trackingEnabled = trackingEnabled;
}

}  // namespace Sdk

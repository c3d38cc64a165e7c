// Advertising-id request stand-in.

#include "sdk/advertising_id.h"

#include <memory>
#include <utility>

#include "engine/runtime.h"
#include "state.h"
#include "tasks/delayed_call.h"

namespace Sdk {

namespace {

constexpr std::string_view kSdk = "advertising_id";

// The answer is read when it is delivered, so a test may change it in between.
void PostAnswer(std::weak_ptr<detail::State> weak, AdvertisingId::Callback callback, bool failed) {
    Engine::MainThread::Post([weak, callback = std::move(callback), failed] {
        std::shared_ptr<detail::State> state = weak.lock();
        if (!state) return;
        if (failed) {
            callback(std::string(), false, "The advertising id is not available (fault injected).");
            return;
        }
        const detail::AdvertisingIdState answer = state->advertisingId;
        callback(answer.id, answer.trackingEnabled, std::string());
    });
}

}  // namespace

bool AdvertisingId::Request(Callback callback) {
    detail::Record(kSdk, "request");
    if (!callback) {
        detail::Error(kTypeName, "Request was given an empty callback; nothing will answer.");
        return false;
    }
    std::weak_ptr<detail::State> weak = detail::CurrentWeak();
    const std::optional<Fault> fault = detail::FaultOf(kSdk, "request");
    if (!fault) {
        PostAnswer(std::move(weak), std::move(callback), false);
        return true;
    }
    switch (fault->mode) {
        case FaultMode::Fail:
            PostAnswer(std::move(weak), std::move(callback), true);
            return true;
        case FaultMode::Hang:
            return true;
        case FaultMode::Delay:
            Tasks::AddDelay(nullptr, fault->seconds, [weak, callback = std::move(callback)]() mutable {
                PostAnswer(std::move(weak), std::move(callback), false);
            });
            return true;
    }
    return true;
}

void AdvertisingId::SetAnswer(std::string id, bool trackingEnabled) {
    auto& a = detail::Current().advertisingId;
    a.id = std::move(id);
    a.trackingEnabled = trackingEnabled;
}

}  // namespace Sdk

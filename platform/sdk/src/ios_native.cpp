// iOS native bridge stand-ins.

#include "sdk/ios_native.h"

#include <memory>
#include <utility>

#include "engine/runtime.h"
#include "state.h"
#include "tasks/delayed_call.h"

namespace Sdk {

namespace {

constexpr std::string_view kSdk = "ios";

using Pick = std::string (*)(const detail::State&);

// The answer is read when it is delivered, so a test may change it in between.
void PostAnswer(std::weak_ptr<detail::State> weak, NativeAnswer answer, Pick pick) {
    Engine::MainThread::Post([weak, answer = std::move(answer), pick] {
        std::shared_ptr<detail::State> state = weak.lock();
        if (state) answer(pick(*state));
    });
}

void Ask(std::string_view call, NativeAnswer answer, Pick pick) {
    if (!answer) {
        detail::Error("Sdk.Ios", std::string(call) + " was given an empty callback; nothing will answer.");
        return;
    }
    std::weak_ptr<detail::State> weak = detail::CurrentWeak();
    const std::optional<Fault> fault = detail::FaultOf(kSdk, call);
    if (!fault) {
        PostAnswer(std::move(weak), std::move(answer), pick);
        return;
    }
    if (fault->mode != FaultMode::Delay) return;
    Tasks::AddDelay(nullptr, fault->seconds, [weak, answer = std::move(answer), pick]() mutable {
        PostAnswer(std::move(weak), std::move(answer), pick);
    });
}

}  // namespace

void IosTracking::RequestAuthorization(NativeAnswer answer) {
    detail::Record(kSdk, "tracking_authorization.request");
    Ask("tracking_authorization.request", std::move(answer),
        [](const detail::State& s) { return s.iosNative.trackingStatus; });
}

void IosTracking::SetStatus(std::string status) { detail::Current().iosNative.trackingStatus = std::move(status); }

void IosDialog::Show(std::string_view title, std::string_view message, std::string_view granted,
                     std::string_view denied, NativeAnswer answer) {
    detail::Record(kSdk, "native_dialog.show",
                   {{"title", title}, {"message", message}, {"granted", granted}, {"denied", denied}});
    Ask("native_dialog.show", std::move(answer), [](const detail::State& s) { return s.iosNative.dialogButton; });
}

void IosDialog::SetButton(std::string index) { detail::Current().iosNative.dialogButton = std::move(index); }

}  // namespace Sdk

// iOS native bridge stand-ins.

#include "sdk/ios_native.h"

#include <memory>
#include <utility>

#include "engine/runtime.h"
#include "state.h"
#include "tasks/delayed_call.h"

namespace Sdk {

namespace {

constexpr std::string_view kIosNativeSdk = "ios";

using Pick = std::string (*)(const detail::State&);

// The answer is read when it is delivered, so a test may change it in between. Fail and hang: a native side
// that never calls back.
void Ask(std::string_view call, Args args, NativeAnswer answer, Pick pick) {
    if (!answer) {
        detail::Record(kIosNativeSdk, call, std::move(args));
        detail::Error("Sdk.Ios", std::string(call) + " was given an empty callback; nothing will answer.");
        return;
    }
    detail::Deliver(kIosNativeSdk, call, std::move(args), [answer = std::move(answer), pick](detail::State& state, bool failed) {
        if (!failed) answer(pick(state));
    });
}

}  // namespace

void IosTracking::RequestAuthorization(NativeAnswer answer) {
    Ask("tracking_authorization.request", Args::object(), std::move(answer),
        [](const detail::State& s) { return s.iosNative.trackingStatus; });
}

void IosTracking::SetStatus(std::string status) { detail::Current().iosNative.trackingStatus = std::move(status); }

void IosDialog::Show(std::string_view title, std::string_view message, std::string_view granted,
                     std::string_view denied, NativeAnswer answer) {
    Ask("native_dialog.show", {{"title", title}, {"message", message}, {"granted", granted}, {"denied", denied}},
        std::move(answer), [](const detail::State& s) { return s.iosNative.dialogButton; });
}

void IosDialog::SetButton(std::string index) { detail::Current().iosNative.dialogButton = std::move(index); }

}  // namespace Sdk

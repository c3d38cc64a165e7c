// Native share sheet stand-in.

#include "sdk/share_sheet.h"

#include <memory>
#include <utility>

#include "engine/runtime.h"
#include "state.h"
#include "tasks/delayed_call.h"

namespace Sdk {

namespace {

// Simulates a share sheet that remembers the last subject and text and answers through a callback.
// Share records the call, stores the content, then picks the answer by fault, and PostAnswer
// queues it on the main thread, so the callback does not run inside Share. A non-empty target
// means completed; an empty one means dismissed.
constexpr std::string_view kShareSheetSdk = "share_sheet";

struct Sheet {
    std::string target = ShareSheet::kDefaultTarget;
    std::string subject;
    std::string text;
};

Sheet& Current() {
    // One sheet for the whole process, outside the environment's state: target and last content
    // carry over when the environment changes.
    static Sheet sheet;
    return sheet;
}

// The target is read when the answer is delivered, so a test may change it in between.
void PostAnswer(std::weak_ptr<detail::State> weak, ShareSheet::Callback callback, bool failed) {
    Engine::MainThread::Post([weak, callback = std::move(callback), failed] {
        // The answer is dropped if the environment that was current during Share is gone.
        if (!weak.lock()) return;
        const std::string target = failed ? std::string() : Current().target;
        if (target.empty()) {
            callback(false, "Dismissed", std::string());
            return;
        }
        callback(true, "Completed", target);
    });
}

}  // namespace

bool ShareSheet::Share(std::string_view subject, std::string_view text, Callback callback) {
    detail::Record(kShareSheetSdk, "share", Args{{"subject", std::string(subject)}, {"textLength", text.size()}});
    // The call is already recorded here, but the stored subject and text keep their previous
    // values.
    if (!callback) {
        detail::Error(kTypeName, "Share was given an empty callback; nothing will answer.");
        return false;
    }
    Current().subject = std::string(subject);
    Current().text = std::string(text);
    std::weak_ptr<detail::State> weak = detail::CurrentWeak();
    const std::optional<Fault> fault = detail::FaultOf(kShareSheetSdk, "share");
    if (!fault) {
        PostAnswer(std::move(weak), std::move(callback), false);
        return true;
    }
    switch (fault->mode) {
        case FaultMode::Fail:
            PostAnswer(std::move(weak), std::move(callback), true);
            return true;
        // True although the callback will never run: it only says the request was accepted.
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

void ShareSheet::SetTarget(std::string target) { Current().target = std::move(target); }

const std::string& ShareSheet::lastSubject() { return Current().subject; }

const std::string& ShareSheet::lastText() { return Current().text; }

}  // namespace Sdk

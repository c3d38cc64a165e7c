// The environment stack and the helpers shared by every stand-in.

#include "sdk/environment.h"

#include <string>
#include <utility>

#include "engine/log.h"
#include "engine/runtime.h"
#include "tasks/combinators.h"
#include "tasks/delayed_call.h"
#include "state.h"

namespace Sdk {

namespace {
Environment* gCurrent = nullptr;  // innermost environment a test created; null: the process one
}  // namespace

// Links itself on top of the environment that was current. The stack holds plain pointers, so the
// object has to stay at the same address until its destructor unlinks it.
Environment::Environment() : state_(std::make_shared<detail::State>()), previous_(gCurrent), pushed_(true) {
    gCurrent = this;
}

// Builds the process-wide environment. It leaves gCurrent alone, as Current() falls back to it
// only when the stack is empty.
Environment::Environment(ProcessTag) : state_(std::make_shared<detail::State>()) {}

Environment::~Environment() {
    if (pushed_) {
        if (gCurrent == this) {
            // The usual case, with environments destroyed in the reverse order of their creation.
            gCurrent = previous_;
        } else {
            // Destroyed out of order: unlink it so the one above it falls back past it.
            for (Environment* e = gCurrent; e != nullptr; e = e->previous_) {
                // With A, B and C stacked and B destroyed first, C's link is moved from B to A. C
                // stays current, and destroying it later leads to A instead of a dangling pointer.
                if (e->previous_ == this) {
                    e->previous_ = previous_;
                    break;
                }
            }
        }
    }
    // Cancel hanging calls only once this environment is no longer current: whatever resumes from the
    // cancellation sees the environment before it.
    std::vector<std::shared_ptr<void>> hung = std::move(state_->hung);
    // A moved-from vector is valid but its content is unspecified; clearing it makes sure nothing
    // is released a second time with the state.
    state_->hung.clear();
    // Releases the hanging calls from a local list, so code that resumes here does not run while
    // the state's own list is being torn down.
    hung.clear();
}

Environment& Environment::Current() {
    if (gCurrent != nullptr) return *gCurrent;
    // Never destroyed: calls may still hang in it while the process exits.
    static Environment* process = new Environment(ProcessTag{});
    // Built once, on the first request made with no test environment on the stack; state left
    // there is shared by everything that runs without one.
    return *process;
}

CallLog& Environment::log() { return state_->log; }
Faults& Environment::faults() { return state_->faults; }

// Looks up the environment on every use, so a reference kept from before a nested environment
// still means the outer log.
CallLog& CallLog::Current() { return Environment::Current().log(); }
Faults& Faults::Current() { return Environment::Current().faults(); }

namespace detail {

State::State() { advertisingId.id = AdvertisingId::kDefaultId; }

// Logs into whichever environment is current at the moment of the call, so a callback that runs
// later may log into a different one.
void Record(std::string_view sdk, std::string_view call, Args args) { Current().log.Record(sdk, call, std::move(args)); }

std::optional<Fault> FaultOf(std::string_view sdk, std::string_view call) {
    const Faults& faults = Current().faults;
    // Without faults the lookup ends here and no name string is built.
    if (faults.all().empty()) return std::nullopt;
    // Builds the key the fault table uses: "cloud.app" and "default_instance" give
    // "cloud.app.default_instance".
    std::string name(sdk);
    name += '.';
    name += call;
    return faults.Find(name);
}

SdkError InjectedFailure(std::string_view sdk, std::string_view call) {
    std::string name(sdk);
    name += '.';
    name += call;
    // Built in its own statement because the name is moved into the error on the next line.
    std::string message = name + " failed (fault injected).";
    return SdkError(std::move(name), "FaultInjected", std::move(message));
}

void Call(std::string_view sdk, std::string_view call, Args args) {
    // Recorded before the fault is looked at, so a failing call shows up in the log too.
    Record(sdk, call, std::move(args));
    const std::optional<Fault> fault = FaultOf(sdk, call);
    // Only fail has a meaning for a synchronous call; the fault table refuses hang and delay for
    // calls marked as such.
    if (fault && fault->mode == FaultMode::Fail) throw InjectedFailure(sdk, call);
}

namespace {

void Post(std::weak_ptr<State> weak, bool failed, Delivery answer) {
    Engine::MainThread::Post([weak = std::move(weak), failed, answer = std::move(answer)] {
        // If the environment is gone, the answer is dropped without being called. The locked
        // pointer keeps the state alive while the answer runs.
        if (std::shared_ptr<State> state = weak.lock()) answer(*state, failed);
    });
}

// Coroutine: parameters by value, nothing captured.
Tasks::Task<void> RunAfter(double seconds, std::weak_ptr<State> weak, std::function<void(State&)> work) {
    // Unscaled time, so a changed time scale does not stretch or stop the wait.
    auto wait = Tasks::Delay(seconds, Tasks::DelayType::Unscaled);
    co_await wait;
    if (std::shared_ptr<State> state = weak.lock()) work(*state);
}

}  // namespace

// The answer does not run inside this call; at the earliest it runs from the main-thread queue. A
// caller may therefore finish its own bookkeeping after calling this.
void Deliver(std::string_view sdk, std::string_view call, Args args, Delivery answer) {
    Record(sdk, call, std::move(args));
    std::weak_ptr<State> weak = CurrentWeak();
    const std::optional<Fault> fault = FaultOf(sdk, call);
    if (!fault) return Post(std::move(weak), false, std::move(answer));
    switch (fault->mode) {
        case FaultMode::Fail:
            return Post(std::move(weak), true, std::move(answer));
        case FaultMode::Hang:
            // The answer is destroyed uncalled, which is how a callback that does not come is
            // played.
            return;
        case FaultMode::Delay:
            // After the delay the answer still goes through the queue, so it arrives in the same
            // way as an undelayed one. The lambda is mutable because it moves its captures out; it
            // can serve only one firing.
            Tasks::AddDelay(nullptr, fault->seconds, [weak, answer = std::move(answer)]() mutable {
                Post(std::move(weak), false, std::move(answer));
            });
            return;
    }
}

void After(double seconds, std::weak_ptr<State> weak, std::function<void(State&)> work) {
    // Written as a negated comparison so that NaN also takes this branch, along with zero and
    // negative values. Even then the work is posted and not run inline.
    if (!(seconds > 0.0)) {
        Engine::MainThread::Post([weak = std::move(weak), work = std::move(work)] {
            if (std::shared_ptr<State> state = weak.lock()) work(*state);
        });
        return;
    }
    // No caller waits for this task, so the work has to report through the state or its events.
    Tasks::Forget(RunAfter(seconds, std::move(weak), std::move(work)));
}

// Returned, not thrown, so the caller writes the throw itself and the compiler sees that the path
// ends there.
Tasks::CancelledError EnvironmentGone() {
    return Tasks::CancelledError("The SDK environment was destroyed before the call answered.");
}

// Gives lines such as "Sdk.Ios: message", with the type as a prefix.
void Warn(std::string_view type, std::string_view message) {
    std::string line(type);
    line += ": ";
    line += message;
    Engine::Debug::LogWarning(line);
}

void Error(std::string_view type, std::string_view message) {
    std::string line(type);
    line += ": ";
    line += message;
    Engine::Debug::LogError(line);
}

}  // namespace detail

}  // namespace Sdk

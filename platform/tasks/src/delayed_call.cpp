/*
 * Runs a callback once after a delay, inside a small coroutine bound to an owner. The returned
 * handle shares that coroutine's state, so it can cancel the call until the state is done.
 */
#include "tasks/delayed_call.h"

#include "engine/log.h"
#include "tasks/combinators.h"
#include "tasks/task.h"
#include "tasks/waits.h"

namespace Tasks {

namespace {

Task<void> DelayedBody(double seconds, std::function<void()> action) {
    if (seconds > 0.0) {
        co_await Delay(seconds);
    } else {
        // Zero seconds still waits for the next frame.
        co_await NextFrame();
    }
    try {
        action();
    } catch (const std::exception& e) {
        Engine::Debug::LogException(e);
    } catch (...) {
        Engine::Debug::LogException(std::current_exception());
    }
}

}  // namespace

bool DelayedCall::Cancel() noexcept {
    return state_ && detail::CancelState(*state_, "the delayed call was cancelled");
}

DelayedCall AddDelay(const Owner& owner, double seconds, std::function<void()> action) {
    if (!action) {
        Engine::Debug::LogError("AddDelay: empty action; nothing scheduled.");
        return {};
    }
    if (!owner.IsAlive()) return {};
    seconds = detail::CheckSeconds(seconds, "AddDelay", 0.0);
    Task<void> task = DelayedBody(seconds, std::move(action));
    task.BindTo(owner);
    // Taken before Forget consumes the task, so the handle keeps its own reference to the state
    // Cancel needs.
    detail::StateRef<detail::TaskStateBase> state(task.state());
    Forget(std::move(task));
    return DelayedCall(std::move(state));
}

}  // namespace Tasks

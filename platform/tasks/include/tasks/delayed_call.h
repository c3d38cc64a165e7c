#pragma once
// Delayed calls: run a function once after some scaled time, cancellable, stopped with its owner.

#include <functional>

#include "tasks/detail/core.h"
#include "tasks/owner.h"

namespace Tasks {

/// Handle of a delayed call; copyable, safe to keep after the call ran. Main thread only.
class DelayedCall {
public:
    /// Refers to nothing.
    DelayedCall() noexcept = default;
    /// Wraps a state (library use).
    explicit DelayedCall(detail::StateRef<detail::TaskStateBase> s) noexcept : state_(std::move(s)) {}
    /// True until the call ran or was cancelled (an empty handle reads false).
    bool IsPending() const noexcept { return state_ && !state_->done(); }
    /// Cancels the call if it has not run; true when it was pending. Callback-safe.
    bool Cancel() noexcept;
    /// Same as IsPending.
    explicit operator bool() const noexcept { return IsPending(); }

private:
    detail::StateRef<detail::TaskStateBase> state_;
};

/// Calls `action` once `seconds` of scaled time have passed (never earlier than the next frame's update
/// phase), unless cancelled first or its owner is destroyed / its scene unloads (null owner: no binding).
/// An exception thrown by the action is logged. A gone owner or an empty action gives an empty handle.
/// Callback-safe; the function is owned by the call.
DelayedCall AddDelay(const Owner& owner, double seconds, std::function<void()> action);

}  // namespace Tasks

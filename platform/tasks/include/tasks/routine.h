#pragma once
// Routines: frame-loop coroutines owned by a component (or game object, scene, or nothing).
//
//  - A Routine is LAZY: calling the coroutine function only makes it. StartRoutine runs it at once, inside the
//    call, up to its first wait, and returns a RoutineHandle.
//  - Waits: `co_yield nullptr` or `co_await NextFrame()` (next frame's update phase), WaitForSeconds (scaled),
//    WaitForSecondsUnscaled, WaitForEndOfFrame, WaitUntil / WaitWhile, a task, a RoutineHandle, or a nested
//    routine: `co_await Child()` starts the child at once with the same owner, and the parent resumes in the
//    same frame the child ends (inside the same call). `co_yield <wait>` works like `co_await <wait>`.
//  - A routine bound to a game object or component stops when that object is destroyed (its scene unloading
//    destroys it too) and when it is deactivated (checked at the start of every update phase and before every
//    resume). Disabling only the component does not stop it. A routine bound to a scene stops when the scene
//    starts to unload. Stopped routines never resume; whoever awaits them gets CancelledError.
//  - Stopping a parent does not stop a child it is waiting on (the child keeps running on its own).
//  - An error escaping a routine ends it; when nothing awaits it the error is written to the log.

#include <coroutine>
#include <cstddef>
#include <type_traits>
#include <utility>

#include "tasks/detail/core.h"
#include "tasks/task.h"
#include "tasks/waits.h"

namespace Tasks {

class Routine;
class RoutineHandle;

namespace detail {

struct RoutinePromise : PromiseBase {
    RoutinePromise();
    Routine get_return_object() noexcept;
    std::suspend_always initial_suspend() const noexcept { return {}; }
    FinalAwaiter final_suspend() const noexcept { return {}; }
    void return_void() const noexcept {}
    void unhandled_exception() noexcept { CaptureError(*this); }
    /// `co_yield nullptr`: wait for the next frame.
    FrameAwaiter yield_value(std::nullptr_t) noexcept { return {1}; }
    /// `co_yield <awaitable>`: same as `co_await <awaitable>`.
    template <class A>
        requires(!std::is_same_v<std::decay_t<A>, std::nullptr_t>)
    std::decay_t<A> yield_value(A&& awaitable) {
        return std::forward<A>(awaitable);
    }
};

struct NestedRoutineAwaiter;

/// Awaits a started routine's state (used for RoutineHandle).
struct RoutineStateAwaiter {
    StateRef<TaskStateBase> state;
    PromiseBase* p = nullptr;
    bool await_ready() const noexcept { return !state || state->done(); }
    template <class P>
    bool await_suspend(std::coroutine_handle<P> h) noexcept {
        p = &PromiseOf(h);
        return WaitState(*p, *state);
    }
    void await_resume();
};

}  // namespace detail

/// A routine not yet started. Move-only; destroying an unstarted routine discards it.
class [[nodiscard]] Routine {
public:
    using promise_type = detail::RoutinePromise;
    /// No routine.
    Routine() noexcept = default;
    /// Takes ownership of an unstarted frame (library use).
    explicit Routine(std::coroutine_handle<promise_type> h) noexcept : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, nullptr)) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, nullptr);
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    /// True while this object holds an unstarted routine.
    bool IsValid() const noexcept { return static_cast<bool>(handle_); }
    /// Nested start: runs the routine now with the awaiting coroutine's owner; resumes when it ends (same
    /// frame). Rethrows its error; CancelledError when it was stopped.
    detail::NestedRoutineAwaiter operator co_await() && noexcept;
    /// Gives up ownership of the frame (library use).
    std::coroutine_handle<promise_type> Release() noexcept { return std::exchange(handle_, nullptr); }

private:
    void Reset() noexcept {
        if (auto h = std::exchange(handle_, nullptr)) h.destroy();
    }
    std::coroutine_handle<promise_type> handle_;
};

/// Refers to a started routine; copyable, safe to keep after the routine ended. Main thread only.
class RoutineHandle {
public:
    /// Refers to nothing.
    RoutineHandle() noexcept = default;
    /// Wraps a state (library use).
    explicit RoutineHandle(detail::StateRef<detail::TaskStateBase> s) noexcept : state_(std::move(s)) {}
    /// True when this handle refers to a routine that was started.
    explicit operator bool() const noexcept { return static_cast<bool>(state_); }
    /// True until the routine ends, fails or is stopped.
    bool IsRunning() const noexcept { return state_ && !state_->done(); }
    /// Pending while running; Succeeded, Faulted or Cancelled (stopped) afterwards.
    TaskStatus Status() const noexcept { return state_ ? state_->status : TaskStatus::Pending; }
    /// Waits until the routine ends (resumes in the same call that ends it). Throws CancelledError when it was
    /// stopped and its error when it failed. An empty handle does not wait.
    detail::RoutineStateAwaiter operator co_await() const noexcept { return {state_}; }
    /// Same routine.
    friend bool operator==(const RoutineHandle& a, const RoutineHandle& b) noexcept {
        return a.state_.get() == b.state_.get();
    }
    /// The shared state (library use).
    detail::TaskStateBase* state() const noexcept { return state_.get(); }

private:
    detail::StateRef<detail::TaskStateBase> state_;
};

namespace detail {
struct NestedRoutineAwaiter {
    Routine child;
    StateRef<TaskStateBase> state;
    PromiseBase* p = nullptr;
    bool await_ready() const noexcept { return !child.IsValid(); }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
        p = &PromiseOf(h);
        auto ch = child.Release();
        state = StateRef<TaskStateBase>(ch.promise().state);
        return StartNested(*p, ch.promise());
    }
    void await_resume();
};
}  // namespace detail

inline detail::NestedRoutineAwaiter Routine::operator co_await() && noexcept { return {std::move(*this), {}}; }

/// Starts a routine bound to `owner` (null: a free routine that lives until it ends or is stopped). Runs it at
/// once up to its first wait. An empty routine, or an owner that is gone or inactive, is refused: error
/// logged, the routine discarded, an empty handle returned. Callback-safe.
RoutineHandle StartRoutine(const Owner& owner, Routine routine);
/// Stops a running routine (its frame is destroyed; awaiters get CancelledError). A routine stopping itself
/// ends at its next wait. False when it was not running. Callback-safe.
bool StopRoutine(const RoutineHandle& handle);
/// Stops every routine bound to exactly this owner; returns how many. Callback-safe.
int StopAllRoutines(const Owner& owner);

/// Scaled-time wait for routines (same as Delay(seconds)).
[[nodiscard]] detail::TimeAwaiter WaitForSeconds(double seconds);
/// Unscaled-time wait for routines (same as Delay(seconds, DelayType::Unscaled)).
[[nodiscard]] detail::TimeAwaiter WaitForSecondsUnscaled(double seconds);

}  // namespace Tasks

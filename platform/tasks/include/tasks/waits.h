#pragma once
// Waits for tasks and routines. Every wait is resumed by the frame loop:
//  - frame, time and predicate waits in the Update-hooks phase (after component Update), and never in the
//    frame they were made in: NextFrame resumes in the next frame's update phase, DelayFrame(n) in the update
//    phase n frames later;
//  - WaitForEndOfFrame in the EndOfFrame phase of the current frame (made during that phase or outside a
//    frame: of the next one).
// Time waits resume in the first update phase where the chosen clock has advanced by at least the delay
// since the wait was made; scaled waits stall while the time scale is 0. A wait of zero or fewer frames or
// seconds, or a predicate already satisfied, does not suspend.
// Waits used outside a frame loop (no Runtime) throw TaskError into the coroutine.

#include <coroutine>
#include <functional>
#include <type_traits>
#include <utility>

#include "tasks/detail/core.h"

namespace Tasks {
namespace detail {

template <class P>
PromiseBase& PromiseOf(std::coroutine_handle<P> h) noexcept {
    static_assert(std::is_base_of_v<PromiseBase, P>, "Tasks awaitables work inside Tasks coroutines only");
    return h.promise();
}

struct FrameAwaiter {
    int frames = 1;
    PromiseBase* refused = nullptr;  // only a refused frame wait has an error to throw (a parked one never does)
    bool await_ready() const noexcept { return frames <= 0; }
    template <class P>
    bool await_suspend(std::coroutine_handle<P> h) noexcept {
        PromiseBase& p = PromiseOf(h);
        if (TryParkFrameWait(p, frames) || WaitFrames(p, frames)) return true;
        refused = &p;
        return false;
    }
    void await_resume() { AfterWait(refused); }
};

struct TimeAwaiter {
    double seconds = 0.0;
    DelayType clock = DelayType::Scaled;
    PromiseBase* p = nullptr;
    bool await_ready() const noexcept { return !(seconds > 0.0); }
    template <class P>
    bool await_suspend(std::coroutine_handle<P> h) noexcept {
        p = &PromiseOf(h);
        return WaitTime(*p, seconds, clock);
    }
    void await_resume() { AfterWait(p); }
};

struct EndOfFrameAwaiter {
    PromiseBase* p = nullptr;
    bool await_ready() const noexcept { return false; }
    template <class P>
    bool await_suspend(std::coroutine_handle<P> h) noexcept {
        p = &PromiseOf(h);
        return WaitEndOfFrame(*p);
    }
    void await_resume() { AfterWait(p); }
};

/// Resumes with true when the predicate matched, false when the time limit ran out first.
struct PredicateAwaiter {
    std::function<bool()> predicate;
    bool untilValue = true;
    bool limited = false;
    double limitSeconds = 0.0;
    DelayType clock = DelayType::Scaled;
    PromiseBase* p = nullptr;

    bool await_ready() const { return !predicate || predicate() == untilValue; }
    template <class P>
    bool await_suspend(std::coroutine_handle<P> h) noexcept {
        p = &PromiseOf(h);
        return WaitPredicate(*p, &predicate, untilValue, limited, limitSeconds, clock);
    }
    bool await_resume() {
        AfterWait(p);
        if (!p) return true;
        return !std::exchange(p->wait.timedOut, false);
    }
};

std::function<bool()> CheckPredicate(std::function<bool()> predicate, const char* what);

}  // namespace detail

/// Resumes in the next frame's update phase. May be awaited anywhere inside a task or routine.
[[nodiscard]] inline detail::FrameAwaiter NextFrame() noexcept { return {1}; }
/// Resumes in the update phase `frames` frames later (0 or fewer: no wait; negative values are logged).
[[nodiscard]] detail::FrameAwaiter DelayFrame(int frames);
/// Resumes in the EndOfFrame phase (after LateUpdate, before the posting queue drain).
[[nodiscard]] inline detail::EndOfFrameAwaiter WaitForEndOfFrame() noexcept { return {}; }
/// Resumes once `seconds` have passed on the chosen clock (non-finite or negative values are logged).
[[nodiscard]] detail::TimeAwaiter Delay(double seconds, DelayType clock = DelayType::Scaled);
/// Delay in milliseconds.
[[nodiscard]] detail::TimeAwaiter DelayMs(long long milliseconds, DelayType clock = DelayType::Scaled);
/// Resumes once the predicate returns true; checked now, then once a frame in the update phase. The
/// predicate is owned by the wait; an exception it throws is rethrown into the waiting coroutine. An empty
/// predicate is logged and counts as satisfied.
[[nodiscard]] detail::PredicateAwaiter WaitUntil(std::function<bool()> predicate);
/// Resumes once the predicate returns false (same rules as WaitUntil).
[[nodiscard]] detail::PredicateAwaiter WaitWhile(std::function<bool()> predicate);
/// WaitUntil with a time limit that is not an error: `co_await` gives true when the predicate matched and
/// false when `seconds` passed on the clock first (checked in the same update phases).
[[nodiscard]] detail::PredicateAwaiter WaitUntilOrTimeout(std::function<bool()> predicate, double seconds,
                                                          DelayType clock = DelayType::Scaled);

}  // namespace Tasks

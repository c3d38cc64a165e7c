#pragma once
// Combining tasks: fire-and-forget, WhenAll, Timeout and success-only continuations.

#include <exception>
#include <functional>
#include <limits>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "tasks/owner.h"
#include "tasks/task.h"

namespace Tasks {

/// Gives up a task: its failure, now or later, is written to the engine log as an unobserved error
/// (cancellation is not). The work itself goes on. Callback-safe.
template <class T>
void Forget(Task<T> task) noexcept {
    if (auto* s = task.state()) detail::ForgetState(*s);
}

namespace detail {
void LogUnobserved(const std::exception_ptr& error) noexcept;

template <class F, class... A>
void RunForgotten(const Owner* owner, F&& fn, A&&... args) noexcept {
    try {
        auto task = std::invoke(std::forward<F>(fn), std::forward<A>(args)...);
        if (owner) task.BindTo(*owner);
        Forget(std::move(task));
    } catch (...) {
        LogUnobserved(std::current_exception());
    }
}
}  // namespace detail

/// Calls `fn(args...)` (which returns a Task) and forgets the task. A throw from a non-coroutine `fn` is logged
/// like a task failure. Coroutine lambdas must take what they need as parameters, never by capture.
template <class F, class... A>
    requires(std::is_invocable_v<F, A...> && !std::is_convertible_v<F, Owner>)
void Run(F&& fn, A&&... args) noexcept {
    detail::RunForgotten(nullptr, std::forward<F>(fn), std::forward<A>(args)...);
}
/// Same, bound to `owner` (see Task::BindTo). When the owner is already gone nothing runs.
template <class F, class... A>
    requires std::is_invocable_v<F, A...>
void Run(const Owner& owner, F&& fn, A&&... args) noexcept {
    if (!owner.IsAlive()) return;
    detail::RunForgotten(&owner, std::forward<F>(fn), std::forward<A>(args)...);
}

namespace detail {

/// Parks until a state is complete; never throws its outcome.
struct SettledAwaiter {
    TaskStateBase* state = nullptr;
    PromiseBase* p = nullptr;
    bool await_ready() const noexcept { return !state || state->done(); }
    template <class P>
    bool await_suspend(std::coroutine_handle<P> h) noexcept {
        static_assert(std::is_base_of_v<PromiseBase, P>);
        p = &h.promise();
        return WaitState(*p, *state);
    }
    void await_resume() { AfterWait(p); }
};

/// Parks until a state is complete or `seconds` of the clock passed; true = completed.
struct RaceAwaiter {
    TaskStateBase* state = nullptr;
    double seconds = 0.0;
    DelayType clock = DelayType::Scaled;
    PromiseBase* p = nullptr;
    bool await_ready() const noexcept { return state->done(); }
    template <class P>
    bool await_suspend(std::coroutine_handle<P> h) noexcept {
        static_assert(std::is_base_of_v<PromiseBase, P>);
        p = &h.promise();
        return WaitRace(*p, *state, seconds, clock);
    }
    bool await_resume() {
        AfterWait(p);
        return !(p && std::exchange(p->wait.timedOut, false));
    }
};

/// Waits for every state, in order (finishing when the last one completes).
Task<void> WaitAllSettled(std::vector<StateRef<TaskStateBase>> states);
/// The first failure among the states in order (faults before cancellations); marks all observed.
std::exception_ptr FirstFailure(const std::vector<StateRef<TaskStateBase>>& states) noexcept;

template <class T>
using WhenAllSlot = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

template <class T>
WhenAllSlot<T> SlotValue(const Task<T>& t) {
    if constexpr (std::is_void_v<T>) {
        return std::monostate{};
    } else {
        return t.Result();
    }
}

template <class T>
std::vector<StateRef<TaskStateBase>> StatesOf(const std::vector<Task<T>>& tasks) {
    std::vector<StateRef<TaskStateBase>> out;
    out.reserve(tasks.size());
    for (const auto& t : tasks) out.emplace_back(t.state());
    return out;
}

inline void RequireValid(bool valid) {
    if (!valid) throw TaskError("WhenAll was given an empty task.");
}

template <class T>
Task<std::vector<T>> WhenAllValues(std::vector<Task<T>> tasks) {
    for (const auto& t : tasks) RequireValid(t.IsValid());
    std::vector<StateRef<TaskStateBase>> states = StatesOf(tasks);
    Task<void> all = WaitAllSettled(states);
    co_await all;
    if (std::exception_ptr e = FirstFailure(states)) std::rethrow_exception(e);
    std::vector<T> out;
    out.reserve(tasks.size());
    for (const auto& t : tasks) out.push_back(t.Result());
    co_return out;
}

template <class... T>
Task<void> WhenAllVoid(Task<T>... tasks) {
    (RequireValid(tasks.IsValid()), ...);
    std::vector<StateRef<TaskStateBase>> states;
    (states.emplace_back(tasks.state()), ...);
    Task<void> all = WaitAllSettled(states);
    co_await all;
    if (std::exception_ptr e = FirstFailure(states)) std::rethrow_exception(e);
}

template <class... T>
Task<std::tuple<WhenAllSlot<T>...>> WhenAllTuple(Task<T>... tasks) {
    (RequireValid(tasks.IsValid()), ...);
    std::vector<StateRef<TaskStateBase>> states;
    (states.emplace_back(tasks.state()), ...);
    Task<void> all = WaitAllSettled(states);
    co_await all;
    if (std::exception_ptr e = FirstFailure(states)) std::rethrow_exception(e);
    std::tuple<WhenAllSlot<T>...> out(SlotValue(tasks)...);
    co_return out;
}

template <class T>
Task<T> TimeoutImpl(Task<T> task, double seconds, DelayType clock) {
    if (!task.IsValid()) throw TaskError("Timeout was given an empty task.");
    RaceAwaiter race{task.state(), seconds, clock, nullptr};
    const bool finished = co_await race;
    if (!finished) throw TimeoutError();
    if constexpr (std::is_void_v<T>) {
        co_await std::move(task);
    } else {
        co_return co_await std::move(task);
    }
}

template <class R>
struct UnwrapTask {
    using type = R;
};
template <class U>
struct UnwrapTask<Task<U>> {
    using type = U;
};

template <class T, class F>
struct ContinuationResult {
    static auto Call(F& fn, const Task<T>& task) {
        if constexpr (std::is_void_v<T>) {
            (void)task;
            return std::invoke(fn);
        } else if constexpr (std::is_invocable_v<F&, const T&>) {
            return std::invoke(fn, task.Result());
        } else {
            (void)task;
            return std::invoke(fn);
        }
    }
    using raw = decltype(Call(std::declval<F&>(), std::declval<const Task<T>&>()));
    using type = typename UnwrapTask<raw>::type;
};

template <class T, class F>
Task<typename ContinuationResult<T, F>::type> ContinueImpl(Task<T> task, F fn) {
    using Info = ContinuationResult<T, F>;
    using R = typename Info::raw;
    using Out = typename Info::type;
    if (!task.IsValid()) throw TaskError("ContinueWithOnSuccess was given an empty task.");
    SettledAwaiter settle{task.state()};
    co_await settle;
    if (!task.IsSucceeded()) detail::ThrowOutcome(*task.state());
    if constexpr (!std::is_same_v<R, Out>) {
        R next = Info::Call(fn, task);  // fn returned a task: finish with it
        if constexpr (std::is_void_v<Out>) {
            co_await std::move(next);
        } else {
            co_return co_await std::move(next);
        }
    } else if constexpr (std::is_void_v<Out>) {
        Info::Call(fn, task);
    } else {
        co_return Info::Call(fn, task);
    }
}

}  // namespace detail

/// Completes when every task completed. Then: the first failure in argument order is rethrown (faults before
/// cancellations; every failure counts as observed), else the results (a tuple; void tasks give
/// std::monostate, all-void gives Task<void>). Completes in the same call as the last task.
template <class... T>
    requires(sizeof...(T) > 0)
auto WhenAll(Task<T>... tasks) {
    if constexpr ((std::is_void_v<T> && ...)) {
        return detail::WhenAllVoid(std::move(tasks)...);
    } else {
        return detail::WhenAllTuple(std::move(tasks)...);
    }
}
/// Same for a list of void tasks (an empty list completes at once).
Task<void> WhenAll(std::vector<Task<void>> tasks);
/// Same for a list of value tasks; the results keep the list order.
template <class T>
    requires(!std::is_void_v<T>)
Task<std::vector<T>> WhenAll(std::vector<Task<T>> tasks) {
    return detail::WhenAllValues(std::move(tasks));
}

/// Gives the task's outcome, or throws TimeoutError once `seconds` passed on the clock (scaled by default, so
/// the limit stalls at time scale 0). The timed task is NOT stopped: its work goes on and its later
/// completion is harmless. A non-finite limit is logged and treated as no limit.
template <class T>
Task<T> Timeout(Task<T> task, double seconds, DelayType clock = DelayType::Scaled) {
    return detail::TimeoutImpl(std::move(task), detail::CheckSeconds(seconds, "Timeout", std::numeric_limits<double>::infinity()), clock);
}

/// Runs `fn` (with the result, when it takes one) only when the task succeeds; the returned task carries fn's
/// result (a task returned by fn is awaited) or the original failure. Runs in the same call that ends `task`.
template <class T, class F>
auto ContinueWithOnSuccess(Task<T> task, F fn) {
    return detail::ContinueImpl<T, F>(std::move(task), std::move(fn));
}

}  // namespace Tasks

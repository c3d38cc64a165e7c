#pragma once
// Task<T>: a coroutine resumed by the frame loop, with a shared outcome; and CompletionSource<T>, a task
// completed by hand.
//
// Start policy: HOT. Calling a coroutine that returns Task<T> runs its body at once, inside the call, up to
// its first suspension; the frame loop resumes it later. The returned Task only observes it: dropping every
// Task handle does not stop the work (bind it to an owner for that, see BindTo).

#include <coroutine>
#include <exception>
#include <type_traits>
#include <utility>

#include "tasks/detail/core.h"
#include "tasks/errors.h"

namespace Tasks {

template <class T = void>
class Task;

namespace detail {

struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
        return FinishFrame(h.promise());
    }
    void await_resume() const noexcept {}
};

template <class T>
T TakeValue(TaskState<T>& s, bool allowMove) {
    s.observed = true;
    if (s.status != TaskStatus::Succeeded) ThrowOutcome(s);
    if constexpr (!std::is_copy_constructible_v<T>) {
        return std::move(*s.value);
    } else {
        if (allowMove && s.refs == 1) return std::move(*s.value);
        return *s.value;
    }
}

/// Awaits a state; the result (or error) of the task is returned (or thrown) on resume.
template <class T>
struct TaskAwaiter {
    StateRef<TaskState<T>> state;
    bool allowMove = false;
    PromiseBase* p = nullptr;

    bool await_ready() const noexcept { return !state || state->done(); }
    template <class P>
    bool await_suspend(std::coroutine_handle<P> h) noexcept {
        static_assert(std::is_base_of_v<PromiseBase, P>, "Tasks awaitables work inside Tasks coroutines only");
        p = &h.promise();
        return WaitState(*p, *state);
    }
    T await_resume() {
        AfterWait(p);
        if (!state) throw TaskError("Awaited an empty task.");
        if constexpr (std::is_void_v<T>) {
            state->observed = true;
            if (state->status != TaskStatus::Succeeded) ThrowOutcome(*state);
        } else {
            return TakeValue(*state, allowMove);
        }
    }
};

template <class T>
struct TaskPromiseCore : PromiseBase {
    TaskPromiseCore() {
        auto* s = new TaskState<T>();
        s->AddRef();
        s->frame = this;
        state = s;
    }
    TaskState<T>& typedState() noexcept { return *static_cast<TaskState<T>*>(state); }
    Task<T> get_return_object() noexcept;
    std::suspend_never initial_suspend() const noexcept { return {}; }
    FinalAwaiter final_suspend() const noexcept { return {}; }
    void unhandled_exception() noexcept { CaptureError(*this); }
};

template <class T>
struct TaskPromise : TaskPromiseCore<T> {
    static_assert(!std::is_reference_v<T>, "Task<T&> is not supported; return a pointer or a copy");
    void return_value(const T& v) { this->typedState().value.emplace(v); }
    void return_value(T&& v) { this->typedState().value.emplace(std::move(v)); }
};
template <>
struct TaskPromise<void> : TaskPromiseCore<void> {
    void return_void() const noexcept {}
};

}  // namespace detail

/// Handle to a task's outcome. Copies share the same task; a handle never owns the running work. Main thread
/// only; every member is callback-safe.
template <class T>
class [[nodiscard]] Task {
public:
    using promise_type = detail::TaskPromise<T>;
    using value_type = T;

    /// An empty handle (IsValid false; awaiting it throws TaskError).
    Task() noexcept = default;
    /// Wraps a state (library use).
    explicit Task(detail::StateRef<detail::TaskState<T>> state) noexcept : state_(std::move(state)) {}

    /// True when this handle refers to a task.
    bool IsValid() const noexcept { return static_cast<bool>(state_); }
    /// Pending until the task succeeds, fails or is cancelled (an empty handle reads Pending).
    TaskStatus Status() const noexcept { return state_ ? state_->status : TaskStatus::Pending; }
    /// True once it succeeded, failed or was cancelled.
    bool IsCompleted() const noexcept { return Status() != TaskStatus::Pending; }
    /// True once it returned normally.
    bool IsSucceeded() const noexcept { return Status() == TaskStatus::Succeeded; }
    /// True once an error (other than CancelledError) escaped it.
    bool IsFaulted() const noexcept { return Status() == TaskStatus::Faulted; }
    /// True once it was stopped or a CancelledError escaped it.
    bool IsCancelled() const noexcept { return Status() == TaskStatus::Cancelled; }

    /// The result of a succeeded task (a reference into the shared state). Throws the task's error when it
    /// failed or was cancelled, TaskError while pending or empty. Marks the error observed.
    decltype(auto) Result() const {
        if (!state_) throw TaskError("Read the result of an empty task.");
        state_->observed = true;
        if (state_->status != TaskStatus::Succeeded) detail::ThrowOutcome(*state_);
        if constexpr (!std::is_void_v<T>) return static_cast<const T&>(*state_->value);
    }
    /// The failure (Faulted: the error; Cancelled: a CancelledError), else null. Marks it observed.
    std::exception_ptr Error() const noexcept {
        if (!state_) return nullptr;
        state_->observed = true;
        return state_->error;
    }

    /// Binds the still running task to an owner: when the owner is destroyed (or, for a scene, unloads) the
    /// task is stopped, its frame destroyed and its awaiters get CancelledError. A gone owner stops it now.
    /// Callback-safe; rebinding replaces the owner.
    Task& BindTo(const Owner& owner) & {
        if (state_ && state_->frame) detail::BindFrame(*state_->frame, owner);
        return *this;
    }
    Task&& BindTo(const Owner& owner) && { return std::move(BindTo(owner)); }

    /// Awaiting resumes when the task ends (in the same call that ends it): gives its result or throws its
    /// error. Awaiting an rvalue moves the result out when no other handle shares it.
    detail::TaskAwaiter<T> operator co_await() const& noexcept { return {state_, false}; }
    detail::TaskAwaiter<T> operator co_await() && noexcept { return {std::move(state_), true}; }

    /// The shared state (library use).
    detail::TaskState<T>* state() const noexcept { return state_.get(); }

private:
    detail::StateRef<detail::TaskState<T>> state_;
};

template <class T>
Task<T> detail::TaskPromiseCore<T>::get_return_object() noexcept {
    handle = std::coroutine_handle<TaskPromise<T>>::from_promise(static_cast<TaskPromise<T>&>(*this));
    AttachCold();
    RegisterFrame(*this);
    return Task<T>(StateRef<TaskState<T>>(&typedState()));
}

/// A task completed by hand. Copies share the task; once every copy is gone while the task is still pending,
/// the task is cancelled ("abandoned"), so nothing awaits it for ever. Main thread only (post to the main
/// thread to complete from elsewhere); every member is callback-safe.
template <class T = void>
class CompletionSource {
public:
    /// A new pending task.
    CompletionSource() : state_(new detail::TaskState<T>()) { state_->producers = 1; }
    /// Another producer of the same task.
    CompletionSource(const CompletionSource& o) noexcept : state_(o.state_) {
        if (state_) ++state_->producers;
    }
    CompletionSource(CompletionSource&& o) noexcept : state_(std::move(o.state_)) {}
    CompletionSource& operator=(CompletionSource o) noexcept {
        std::swap(state_, o.state_);
        return *this;
    }
    ~CompletionSource() {
        if (state_ && --state_->producers == 0 && !state_->done())
            detail::CancelState(*state_, "its completion source was abandoned");
    }

    /// Completes with a value; false (and no effect) when already complete. Awaiters resume inside the call.
    template <class U = T>
        requires(!std::is_void_v<U>)
    bool TrySetResult(U&& value) {
        if (!state_ || state_->done()) return false;
        state_->value.emplace(std::forward<U>(value));
        return detail::CompleteState(*state_, TaskStatus::Succeeded, nullptr);
    }
    /// Completes a void task; false when already complete. Awaiters resume inside the call.
    bool TrySetResult()
        requires std::is_void_v<T>
    {
        return state_ && detail::CompleteState(*state_, TaskStatus::Succeeded, nullptr);
    }
    /// Fails the task (a CancelledError cancels it; null becomes a TaskError); false when already complete.
    bool TrySetException(std::exception_ptr error) {
        if (!state_ || state_->done()) return false;
        if (!error) error = std::make_exception_ptr(TaskError("A null error was set on a completion source."));
        return detail::CompleteState(*state_, TaskStatus::Faulted, std::move(error));
    }
    /// Same with an error object.
    template <class E>
        requires std::is_base_of_v<std::exception, std::decay_t<E>>
    bool TrySetException(E&& error) {
        return TrySetException(std::make_exception_ptr(std::forward<E>(error)));
    }
    /// Cancels the task (awaiters get CancelledError); false when already complete.
    bool TrySetCanceled() {
        if (!state_ || state_->done()) return false;
        return detail::CompleteState(*state_, TaskStatus::Cancelled, std::make_exception_ptr(CancelledError()));
    }
    /// The task this source completes.
    ::Tasks::Task<T> Task() const { return ::Tasks::Task<T>(state_); }
    /// Status of that task.
    TaskStatus Status() const noexcept { return state_ ? state_->status : TaskStatus::Pending; }

private:
    detail::StateRef<detail::TaskState<T>> state_;
};

/// An already succeeded task.
template <class T>
Task<std::decay_t<T>> FromResult(T&& value) {
    detail::StateRef<detail::TaskState<std::decay_t<T>>> s(new detail::TaskState<std::decay_t<T>>());
    s->value.emplace(std::forward<T>(value));
    s->status = TaskStatus::Succeeded;
    return Task<std::decay_t<T>>(std::move(s));
}
/// An already succeeded void task.
inline Task<void> CompletedTask() {
    detail::StateRef<detail::TaskState<void>> s(new detail::TaskState<void>());
    s->status = TaskStatus::Succeeded;
    return Task<void>(std::move(s));
}
/// An already failed task (a CancelledError makes it cancelled).
template <class T = void>
Task<T> FromError(std::exception_ptr error) {
    CompletionSource<T> source;
    source.TrySetException(std::move(error));
    return source.Task();
}

}  // namespace Tasks

/*
 * Waits for a group of void tasks one after another in list order, and picks the failure to
 * rethrow only after that wait has finished.
 */
#include "tasks/combinators.h"

namespace Tasks {

namespace detail {

Task<void> WaitAllSettled(std::vector<StateRef<TaskStateBase>> states) {
    for (const auto& s : states) {
        SettledAwaiter settle{s.get()};
        co_await settle;
    }
}

std::exception_ptr FirstFailure(const std::vector<StateRef<TaskStateBase>>& states) noexcept {
    std::exception_ptr fault;
    std::exception_ptr cancel;
    for (const auto& s : states) {
        if (!s) continue;
        // Marks the losing failures too, since just one is rethrown and the others would otherwise
        // be logged as unobserved.
        s->observed = true;
        if (s->status == TaskStatus::Faulted && !fault) {
            fault = s->error;
        } else if (s->status == TaskStatus::Cancelled && !cancel) {
            cancel = s->error;
            // Without a substitute error, a cancelled task that stored none would look like
            // success to WhenAll.
            if (!cancel) {
                try {
                    cancel = std::make_exception_ptr(CancelledError());
                } catch (...) {
                }
            }
        }
    }
    // A fault outranks an earlier cancellation: Cancelled, Faulted A, Faulted B gives A. Null
    // means no failure.
    return fault ? fault : cancel;
}

}  // namespace detail

Task<void> WhenAll(std::vector<Task<void>> tasks) {
    for (const auto& t : tasks) detail::RequireValid(t.IsValid());
    std::vector<detail::StateRef<detail::TaskStateBase>> states = detail::StatesOf(tasks);
    // Passes a copy, because FirstFailure still needs the states afterwards.
    Task<void> all = detail::WaitAllSettled(states);
    co_await all;
    if (std::exception_ptr e = detail::FirstFailure(states)) std::rethrow_exception(e);
}

}  // namespace Tasks

/*
 * Creates, starts and stops routines, which are coroutines that stay parked until started and
 * belong to an owner. The handle and the coroutine share a reference-counted state, through which
 * the outcome is read and a stop is requested.
 */
#include "tasks/routine.h"

#include "engine/log.h"
#include "scheduler.h"

namespace Tasks {

namespace detail {

RoutinePromise::RoutinePromise() {
    isRoutine = true;
    suspended = true;  // lazy: parked at its start until StartRoutine
    auto* s = new TaskState<void>();
    s->isRoutine = true;
    // The promise's own reference, given back by its destructor through ReleaseState.
    s->AddRef();
    s->frame = this;
    state = s;
}

Routine RoutinePromise::get_return_object() noexcept {
    auto h = std::coroutine_handle<RoutinePromise>::from_promise(*this);
    handle = h;
    // Needs handle set first, because it compares the frame address to find the cold part.
    AttachCold();
    return Routine(h);
}

void RoutineStateAwaiter::await_resume() {
    AfterWait(p);
    if (!state) return;
    state->observed = true;
    if (state->status != TaskStatus::Succeeded) ThrowOutcome(*state);
}

void NestedRoutineAwaiter::await_resume() {
    AfterWait(p);
    if (!state) return;
    state->observed = true;
    if (state->status != TaskStatus::Succeeded) ThrowOutcome(*state);
}

}  // namespace detail

RoutineHandle StartRoutine(const Owner& owner, Routine routine) {
    if (!routine.IsValid()) {
        Engine::Debug::LogError("StartRoutine: empty routine; nothing started.");
        return {};
    }
    auto h = routine.Release();
    // Taken before the start: the routine may run to its end inside StartRoot, which destroys the
    // frame and its promise.
    detail::StateRef<detail::TaskStateBase> state(h.promise().state);
    if (!detail::StartRoot(h.promise(), owner)) {
        // Release gave up ownership, so a refused start must destroy the frame here.
        h.destroy();
        return {};
    }
    return RoutineHandle(std::move(state));
}

bool StopRoutine(const RoutineHandle& handle) {
    detail::TaskStateBase* s = handle.state();
    return s && detail::CancelState(*s, detail::kStopped);
}

int StopAllRoutines(const Owner& owner) {
    if (owner.IsNone()) return 0;
    detail::Scheduler* s = detail::Scheduler::Existing();
    if (!s) return 0;
    auto& map = owner.kind() == Owner::Kind::Scene ? s->sceneOwners : s->objectOwners;
    auto it = map.find(owner.key());
    if (it == map.end()) return 0;
    detail::List pending;
    pending.AppendAll(it->second);
    // States are collected first and cancelled afterwards, because a cancel resumes waiters, whose
    // code may change the owner lists. The references keep the states valid meanwhile.
    std::vector<detail::StateRef<detail::TaskStateBase>> stop;
    while (!pending.empty()) {
        auto* link = static_cast<detail::FrameLink*>(pending.front());
        link->Unlink();
        detail::PromiseBase& p = *link->frame;
        it->second.PushBack(link);  // stays bound until its stop takes effect
        if (p.isRoutine && p.cold->owner == owner && !p.state->done()) stop.emplace_back(p.state);
    }
    int count = 0;
    for (auto& st : stop)
        if (detail::CancelState(*st, detail::kStopped)) ++count;
    return count;
}

detail::TimeAwaiter WaitForSeconds(double seconds) {
    // NaN and negative times, such as -2, are logged and become 0.
    return {detail::CheckSeconds(seconds, "WaitForSeconds", 0.0), DelayType::Scaled};
}

detail::TimeAwaiter WaitForSecondsUnscaled(double seconds) {
    return {detail::CheckSeconds(seconds, "WaitForSecondsUnscaled", 0.0), DelayType::Unscaled};
}

}  // namespace Tasks

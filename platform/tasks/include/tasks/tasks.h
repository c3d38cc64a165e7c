#pragma once
// Tasks: asynchronous work on the frame loop.
//
//  Task<T>          coroutine with a result; HOT (runs inside the call up to its first suspension), resumed by
//                   the frame loop. Awaitable from other tasks and routines; the awaiter resumes in the same
//                   call that ends the task (symmetric transfer, so long chains do not grow the stack).
//  Waits            NextFrame, DelayFrame, WaitForEndOfFrame, Delay / DelayMs (scaled or unscaled),
//                   WaitUntil / WaitWhile (checked once a frame), WaitUntilOrTimeout (false on time-out).
//                   Frame, time and predicate waits resume in the Update-hooks phase, never in the frame they
//                   were made in ("NextFrame resumes in the next frame's update phase"); end-of-frame waits
//                   in the EndOfFrame phase.
//  CompletionSource a task completed by hand (TrySetResult / TrySetException / TrySetCanceled).
//  Combinators      WhenAll, Timeout (throws TimeoutError, leaves the inner task running),
//                   ContinueWithOnSuccess, Forget, Run.
//  Routine          lazy per-component coroutine, started with StartRoutine (runs at once up to its first wait),
//                   stopped with StopRoutine / StopAllRoutines, by its object's destruction or deactivation.
//  AddDelay         a cancellable delayed call bound to an owner.
//  Progress<T>      reports delivered through the posting queue, in report order.
//
// Ownership: bind work to an owner (Task::BindTo, Run(owner, ...), StartRoutine, AddDelay). When the owner is
// destroyed or its scene unloads, the work is stopped: its frame is destroyed (never resumed into the dead
// owner) and anyone awaiting it gets CancelledError.
//
// Errors: an exception escaping a task makes it Faulted (a CancelledError makes it Cancelled); awaiting it
// rethrows. A failure nobody observed (await, Result, Error) is written to the engine log as an exception line
// "Unobserved task error: ..." when the last handle goes (at once for forgotten tasks). Exceptions from tasks,
// routines, predicates and delayed calls never escape the frame loop.
//
// Everything runs on the main thread (only Progress::Report may be called from other threads). A frame loop
// (Engine::Runtime) must exist for frame and time waits; tasks still running when it is torn down are
// destroyed without being resumed.
//
// g++ 12 coroutine rules (compiler bugs and lifetime traps; follow them in every coroutine):
//  1. Coroutine lambdas take what they need as PARAMETERS, never as captures: the closure usually dies before
//     the coroutine ends.
//  2. Never put a capturing lambda and co_await in one expression (g++ 12 double-frees): name the wait first,
//     `auto ready = WaitUntil([this] { return loaded_; }); co_await ready;`.
//  3. Name temporaries before co_await: `auto t = MakeTask(Text("x")); co_await t;`, not a call whose
//     temporary arguments must outlive the suspension.
//  4. No co_await inside braced initialisers (`T{co_await a, co_await b}`); await into named locals first.
//  5. Reference parameters of coroutines dangle once the caller's objects go; take parameters by value.

#include "tasks/combinators.h"
#include "tasks/delayed_call.h"
#include "tasks/errors.h"
#include "tasks/owner.h"
#include "tasks/progress.h"
#include "tasks/routine.h"
#include "tasks/task.h"
#include "tasks/waits.h"

namespace Tasks {

/// Diagnostics of the current frame loop's scheduler (0 without one).
struct Diagnostics {
    /// Frames (tasks and started routines) alive right now.
    static int LiveFrames();
    /// Frames parked on frame, time, predicate or end-of-frame waits.
    static int ScheduledWaits();
};

}  // namespace Tasks

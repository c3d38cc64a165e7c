#pragma once
// Awaiting tweens from tasks: `co_await tween;` resumes when the tween completes and throws
// Tasks::CancelledError when it is killed (or was already inactive), so an awaiter never hangs.
// Needs the tasks library (hx_tasks) linked.

#include "tasks/task.h"
#include "tween/tween.h"

namespace Tweening {

/// A task that succeeds when the tween completes and is cancelled when it is killed; already complete:
/// succeeded, inactive handle: cancelled. The awaiting task resumes inside the tween pass (or the Kill /
/// Complete call) that ends the tween. Callback-safe.
inline Tasks::Task<void> AsTask(Tween tween) {
    Tasks::CompletionSource<void> source;
    Tasks::Task<void> task = source.Task();
    tween.AddFinishListener([source](TweenStatus status) mutable {
        if (status == TweenStatus::Completed) source.TrySetResult();
        else source.TrySetCanceled();
    });
    return task;
}

/// Makes tweens and sequences directly awaitable inside task coroutines.
inline auto operator co_await(Tween tween) { return AsTask(tween).operator co_await(); }

}  // namespace Tweening

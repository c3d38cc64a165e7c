// Tasks awaiting tweens: completion resumes, kills cancel, nothing hangs.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../tween_fixture.h"
#include "tasks/tasks.h"
#include "tween/task_await.h"

using namespace Engine;
using namespace Tweening;
using ::testing::ElementsAre;
using tweentest::TweenTest;

namespace {

// Coroutine parameters by value, no captures.
Tasks::Task<void> AwaitTween(Tween tween, std::vector<std::string>* log, std::string tag) {
    try {
        // A killed tween surfaces here as CancelledError. Catching it lets the coroutine end
        // normally, so its own task counts as succeeded and only the log tells the two outcomes
        // apart.
        co_await tween;
        log->push_back(tag + ":completed");
    } catch (const Tasks::CancelledError&) {
        log->push_back(tag + ":cancelled");
    }
}

// Resumes on the next frame and starts a zero-length tween there.
Tasks::Task<void> TweenAfterAFrame(float* v) {
    co_await Tasks::NextFrame();
    // The lambdas copy the pointer, not the coroutine's parameter slot, so the tween stays valid
    // after this coroutine has returned.
    To([v] { return *v; }, [v](float x) { *v = x; }, 5.0f, 0.0f);
}

using TweenAwait = TweenTest;

TEST_F(TweenAwait, TheTweenPassRunsAfterTaskResumptionInTheSameFrame) {
    float v = 0;
    Tasks::Task<void> task = TweenAfterAFrame(&v);
    EXPECT_FLOAT_EQ(v, 0.0f);
    Frames(1);  // the task resumes, then the tween pass of that same frame lands the new tween
    EXPECT_TRUE(task.IsSucceeded());
    EXPECT_FLOAT_EQ(v, 5.0f);
}

TEST_F(TweenAwait, CompletionResumesTheTaskInThePassThatEndsTheTween) {
    float v = 0;
    // Frames in this fixture last 0.125 s, so 0.25 s takes two: still pending after the first,
    // done in the second. The log then shows OnComplete running before the awaiter resumes.
    Tween t = To(Get(v), Set(v), 1.0f, 0.25f).OnComplete(Note("on-complete"));
    Tasks::Task<void> task = AwaitTween(t, &log, "a");
    Frames(1);
    EXPECT_FALSE(task.IsCompleted());
    Frames(1);
    EXPECT_TRUE(task.IsSucceeded());
    EXPECT_THAT(log, ElementsAre("on-complete", "a:completed"));
}

TEST_F(TweenAwait, KilledTweensAndSequencesCancelTheirAwaiters) {
    float v = 0;
    Tween t = To(Get(v), Set(v), 1.0f, 5.0f);
    Sequence s = NewSequence().Append(To(Get(v), Set(v), 2.0f, 5.0f));
    GameObject* go = GameObject::Create("Target");
    Tween bound = Scale(go->transform(), 2.0f, 5.0f);
    Tasks::Task<void> a = AwaitTween(t, &log, "tween");
    Tasks::Task<void> b = AwaitTween(s, &log, "sequence");
    Tasks::Task<void> c = AwaitTween(bound, &log, "target");
    // A second waiter on the same tween, with no coroutine to catch the exception, so the
    // cancelled state itself can be checked.
    Tasks::Task<void> direct = AsTask(t);
    Frames(1);
    t.Kill();
    s.Kill();
    // Destroy takes effect at the end of a frame, so the frame run below is needed before the
    // bound tween dies and its awaiter is cancelled.
    Destroy(go);
    Frames(1);
    // The awaiting coroutines caught the cancellation and finished.
    EXPECT_TRUE(a.IsSucceeded() && b.IsSucceeded() && c.IsSucceeded());
    EXPECT_TRUE(direct.IsCancelled());
    EXPECT_THAT(log, ElementsAre("tween:cancelled", "sequence:cancelled", "target:cancelled"));
}

TEST_F(TweenAwait, FinishedOrDeadHandlesResolveAtOnce) {
    float v = 0;
    Tween kept = To(Get(v), Set(v), 1.0f, 0.0f).SetAutoKill(false);
    Tween gone = To(Get(v), Set(v), 1.0f, 0.0f);
    Frames(1);
    EXPECT_TRUE(AsTask(kept).IsSucceeded());
    // With auto-kill on, the tween is gone once it completes. Its stale handle reads as killed, so
    // the result is cancelled although the value did reach its end.
    EXPECT_TRUE(AsTask(gone).IsCancelled());
    EXPECT_TRUE(AsTask(Tween()).IsCancelled());
    // Killing with completion counts as completed.
    Tween t = To(Get(v), Set(v), 1.0f, 5.0f);
    Tasks::Task<void> task = AsTask(t);
    t.Kill(true);
    EXPECT_TRUE(task.IsSucceeded());
}

TEST_F(TweenAwait, ClearReleasesEveryAwaiter) {
    float v = 0;
    // An endless loop never completes, so only the kill made by Clear can release this awaiter. No
    // frame runs afterwards: the release has to happen inside Clear.
    Tasks::Task<void> a = AwaitTween(To(Get(v), Set(v), 1.0f, 1.0f).SetLoops(-1), &log, "loop");
    Clear();
    EXPECT_TRUE(a.IsCompleted());
    EXPECT_THAT(log, ElementsAre("loop:cancelled"));
}

}  // namespace

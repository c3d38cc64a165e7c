// Sequences: timeline placement, callbacks, sequence ease, loops, nesting, rewind, refusals.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tween_fixture.h"

using namespace Engine;
using namespace Tweening;
using ::testing::ElementsAre;
using tweentest::TweenTest;

namespace {

// Builds sequences over the fixture's floats, steps them with Frames and compares the floats, the
// handle's state and the order of the notes in log. A default frame lasts 0.125 s, so a frame
// count converts straight into sequence time. The linear helper stands in for the default ease,
// which makes a child's value equal to its elapsed fraction times its end. Children are handed to
// a sequence while it is being filled; from then on its clock drives them, and control calls
// belong on the sequence.
struct TweenSequences : TweenTest {
    float a = 0, b = 0, c = 0;
    Tween Linear(float& v, float end, float duration) {
        return To(Get(v), Set(v), end, duration).SetEase(Ease::Linear);
    }
};

TEST_F(TweenSequences, AppendJoinInsertIntervalsAndCallbacksPlaceItemsOnTheTimeline) {
    // PrependInterval is called after the items are placed, yet it shifts all of them by 0.25 s: a
    // moves from 0 to 0.25 and the callback inserted at 0.125 moves to 0.375. Join shares a's
    // start instead of following it, so the length is 0.25 + 0.5 + 0.25 + 0.5 = 1.5.
    Sequence s = NewSequence()
                     .Append(Linear(a, 1, 0.5f).OnComplete(Note("a-done")))
                     .Join(Linear(b, 1, 0.25f))
                     .AppendInterval(0.25f)
                     .AppendCallback(Note("callback"))
                     .Append(Linear(c, 1, 0.5f))
                     .InsertCallback(0.125f, Note("early"))
                     .PrependInterval(0.25f)
                     .OnComplete(Note("done"));
    // a [0.25, 0.75], b [0.25, 0.5], callback at 1.0, c [1.0, 1.5], early at 0.375.
    EXPECT_FLOAT_EQ(s.Duration(), 1.5f);
    Frames(2);
    EXPECT_FLOAT_EQ(a, 0.0f);
    // At 0.375, a is 0.125 / 0.5 = 0.25 through and b is 0.125 / 0.25 = 0.5 through. The inserted
    // callback fires on the frame that lands exactly on its time.
    Frames(1);
    EXPECT_FLOAT_EQ(a, 0.25f);
    EXPECT_FLOAT_EQ(b, 0.5f);
    EXPECT_THAT(log, ElementsAre("early"));
    Frames(2);
    EXPECT_FLOAT_EQ(a, 0.75f);
    EXPECT_FLOAT_EQ(b, 1.0f);
    // At 1.0 the callback fires and c only begins, so c still shows its start value. The note from
    // a dates from 0.75, which puts it ahead of the callback.
    Frames(3);
    EXPECT_FLOAT_EQ(a, 1.0f);
    EXPECT_FLOAT_EQ(c, 0.0f);
    EXPECT_THAT(log, ElementsAre("early", "a-done", "callback"));
    Frames(2);
    EXPECT_FLOAT_EQ(c, 0.5f);
    Frames(2);
    EXPECT_FLOAT_EQ(c, 1.0f);
    EXPECT_THAT(log, ElementsAre("early", "a-done", "callback", "done"));
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenSequences, JoinAfterAnIntervalStartsWithTheInterval) {
    // Join takes the start of the last item added, even when that is an interval: b begins at
    // 0.25, not at the interval's end at 0.75 and not together with a.
    NewSequence().Append(Linear(a, 1, 0.25f)).AppendInterval(0.5f).Join(Linear(b, 1, 0.25f));
    Frames(3);  // 0.375: b started at 0.25
    EXPECT_FLOAT_EQ(a, 1.0f);
    EXPECT_FLOAT_EQ(b, 0.5f);
}

TEST_F(TweenSequences, SequenceEaseMapsTheSequenceTime) {
    NewSequence().Append(Linear(a, 1, 1.0f)).SetEase(Ease::InQuad);
    NewSequence().Append(Linear(b, 1, 1.0f)).SetEase(Ease::OutBack);
    Frames(4);
    EXPECT_FLOAT_EQ(a, 0.25f);  // the child sees InQuad(0.5) of the time
    Frames(3);
    // OutBack overshoots the sequence's end: the child holds its end value instead of overshooting.
    EXPECT_FLOAT_EQ(b, 1.0f);
    // InQuad(0.875) is about 0.77, so a is still short of its end at this frame, while b already
    // holds its own.
    EXPECT_LT(a, 1.0f);
}

TEST_F(TweenSequences, YoyoAndRestartLoopsReplayTheChildren) {
    int callbacks = 0;
    Sequence yoyo = NewSequence().Append(Linear(a, 1, 0.25f)).Append(Linear(b, 1, 0.25f)).SetLoops(2, LoopType::Yoyo);
    // The trailing interval stretches each loop to 0.5 s, so the callback at 0.25 falls inside the
    // loop and comes round at 0.25, 0.75 and 1.25.
    NewSequence()
        .Append(Linear(c, 1, 0.25f))
        .AppendCallback([&] { ++callbacks; })
        .AppendInterval(0.25f)
        .SetLoops(3, LoopType::Restart);
    Frames(5);  // yoyo: backwards, 0.125 into loop 2 -> sequence time 0.375
    EXPECT_FLOAT_EQ(a, 1.0f);
    EXPECT_FLOAT_EQ(b, 0.5f);
    EXPECT_FLOAT_EQ(c, 0.5f);  // restart: loop 2 at 0.125, child reset and replayed
    EXPECT_EQ(callbacks, 1);
    Frames(3);  // 1.0: yoyo back at the start
    EXPECT_FLOAT_EQ(a, 0.0f);
    EXPECT_FLOAT_EQ(b, 0.0f);
    EXPECT_FALSE(yoyo.IsActive());
    // 1.5 s ends the third loop. c finished half way through that loop and holds 1 through the
    // interval.
    Frames(4);
    EXPECT_EQ(callbacks, 3);
    EXPECT_FLOAT_EQ(c, 1.0f);
}

TEST_F(TweenSequences, InfiniteYoyoSequenceKeepsSwinging) {
    Sequence s = NewSequence().Append(Linear(a, 10, 0.5f)).SetLoops(-1, LoopType::Yoyo);
    Frames(400);  // 50 s
    EXPECT_TRUE(s.IsPlaying());
    EXPECT_FLOAT_EQ(a, 0.0f);  // an even number of half-second swings
    // 0.25 s into a fresh forward swing gives 5; the four frames after it pass the turn at 0.5 s
    // and come back to the same value from the other side.
    Frames(2);
    EXPECT_FLOAT_EQ(a, 5.0f);
    Frames(4);
    EXPECT_FLOAT_EQ(a, 5.0f);  // on the way back
}

TEST_F(TweenSequences, NestedSequencesPlayInsideTheirParentAndCompleteEachLoop) {
    Sequence inner = NewSequence().Append(Linear(b, 1, 0.25f)).Append(Linear(c, 1, 0.25f)).OnComplete(Note("inner"));
    // One pass lasts 0.25 for a plus 0.5 for the inner sequence. Duration(false) leaves the loops
    // out, giving 0.75 and not 1.5.
    Sequence outer = NewSequence().Append(Linear(a, 1, 0.25f)).Append(inner).SetLoops(2).OnComplete(Note("outer"));
    EXPECT_TRUE(inner.IsNested());
    EXPECT_FLOAT_EQ(outer.Duration(false), 0.75f);
    Frames(4);  // 0.5: a done, b done, c at 0
    EXPECT_FLOAT_EQ(a, 1.0f);
    EXPECT_FLOAT_EQ(b, 1.0f);
    EXPECT_FLOAT_EQ(c, 0.0f);
    Frames(3);  // 0.875: loop 2, a at 0.5 and the inner sequence back at its start
    EXPECT_FLOAT_EQ(a, 0.5f);
    EXPECT_FLOAT_EQ(b, 0.0f);
    EXPECT_FLOAT_EQ(c, 0.0f);
    EXPECT_THAT(log, ElementsAre("inner"));
    // 1.5 s is the end of the second loop. The inner sequence reports its own end before the outer
    // one does, so a parent's completion can rely on its children having finished.
    Frames(5);
    EXPECT_THAT(log, ElementsAre("inner", "inner", "outer"));
    EXPECT_FLOAT_EQ(c, 1.0f);
}

TEST_F(TweenSequences, RewindIncludingDelayReplaysTheDelay) {
    // Auto-kill is off so that the handle survives completion; without that, the Rewind and Play
    // calls below would have nothing to act on.
    Sequence s = NewSequence().Append(Linear(a, 1, 0.5f)).SetDelay(0.25f).SetAutoKill(false);
    Frames(6);
    EXPECT_TRUE(s.IsComplete());
    EXPECT_FLOAT_EQ(a, 1.0f);
    s.Rewind();  // includes the delay
    EXPECT_FLOAT_EQ(a, 0.0f);
    EXPECT_FALSE(s.IsPlaying());
    // Rewind leaves the sequence paused, so these frames must not use up any of the delay.
    Frames(2);
    EXPECT_FLOAT_EQ(a, 0.0f);
    s.Play();
    Frames(2);  // the delay again
    EXPECT_FLOAT_EQ(a, 0.0f);
    Frames(2);
    EXPECT_FLOAT_EQ(a, 0.5f);
    // Passing false goes back only to the end of the delay, so one frame after Play already gives
    // 0.125 / 0.5 = 0.25.
    s.Rewind(false);
    s.Play();
    Frames(1);
    EXPECT_FLOAT_EQ(a, 0.25f);
}

TEST_F(TweenSequences, ZeroLengthItemsAtTheStartFireOnTheFirstPass) {
    // Both items sit at time 0 and the sequence ends there too, so a single pass has to reach the
    // callback, the tween's end value and the completion, in that order.
    Sequence s = NewSequence().AppendCallback(Note("callback")).Append(Linear(a, 3, 0.0f)).OnComplete(Note("done"));
    EXPECT_FLOAT_EQ(s.Duration(), 0.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(a, 3.0f);
    EXPECT_THAT(log, ElementsAre("callback", "done"));
    // An empty sequence completes on its first pass too.
    NewSequence().OnComplete(Note("empty"));
    Frames(1);
    EXPECT_THAT(log, ElementsAre("callback", "done", "empty"));
}

TEST_F(TweenSequences, NestedTweensOnlyMoveWithTheirSequence) {
    Tween child = Linear(a, 1, 0.5f);
    Sequence s = NewSequence().SetDelay(0.5f).Append(child);
    Frames(4);
    EXPECT_FLOAT_EQ(a, 0.0f);  // not played on its own during the sequence's delay
    // The child is not counted on its own: only the sequence is an active tween.
    EXPECT_EQ(TotalActiveTweens(), 1);
    EXPECT_TRUE(child.IsPlaying());
    s.Pause();
    EXPECT_FALSE(child.IsPlaying());
    LogCapture capture;
    // Each call on the nested child is refused with one log line and leaves it alive, so the count
    // below is one for each of the three calls.
    child.Kill();
    child.Pause();
    child.Complete();
    EXPECT_EQ(capture.Count("controlled by its sequence"), 3u);
    EXPECT_TRUE(child.IsActive());
    s.Play();
    Frames(2);
    EXPECT_FLOAT_EQ(a, 0.5f);
}

TEST_F(TweenSequences, KillingASequenceKillsItsChildrenAndCompletingFinishesThem) {
    Tween child = Linear(a, 1, 1.0f).OnKill(Note("child-kill"));
    Sequence s = NewSequence().Append(child).Append(Linear(b, 2, 1.0f)).OnKill(Note("seq-kill"));
    Frames(1);
    s.Kill();
    EXPECT_FALSE(child.IsActive());
    // The sequence's own kill callback runs before those of its children.
    EXPECT_THAT(log, ElementsAre("seq-kill", "child-kill"));

    log.clear();
    Sequence t = NewSequence().Append(Linear(c, 1, 1.0f)).Append(Linear(b, 5, 1.0f)).OnComplete(Note("complete"));
    Frames(1);
    // Kill(true) completes first. Only 0.125 s of 2 s has passed and b's tween has not begun, yet
    // both children land on their end values.
    t.Kill(true);
    EXPECT_FLOAT_EQ(c, 1.0f);
    EXPECT_FLOAT_EQ(b, 5.0f);
    EXPECT_THAT(log, ElementsAre("complete"));
}

TEST_F(TweenSequences, BadBuildsAreRefusedWithALogLine) {
    LogCapture capture;
    Tween started = Linear(a, 1, 1.0f);
    Frames(1);
    // The refused tween stays outside, which leaves s empty. No frame may run until it is filled,
    // because an empty sequence completes on its first pass.
    Sequence s = NewSequence().Append(started);
    EXPECT_TRUE(capture.Contains(LogType::Error, "not started"));
    EXPECT_FALSE(started.IsNested());

    Tween infinite = Linear(b, 1, 0.25f).SetLoops(-1);
    Tween once = Linear(c, 1, 0.25f);
    // Two of the four appends take effect: the infinite tween cut to one loop and the first use of
    // once, 0.25 s each. The repeat and the self-append add nothing, so the length is 0.5.
    s.Append(infinite).Append(once).Append(once).Append(s);
    EXPECT_TRUE(capture.Contains(LogType::Warning, "infinite loops inside a sequence"));
    EXPECT_EQ(infinite.Loops(), 1);
    EXPECT_TRUE(capture.Contains(LogType::Error, "already in a sequence"));
    EXPECT_TRUE(capture.Contains(LogType::Error, "cannot contain itself"));
    EXPECT_FLOAT_EQ(s.Duration(), 0.5f);

    // This frame starts the sequence, which closes it to both calls below; the duration stays at
    // 0.5.
    Frames(1);
    s.Append(Linear(a, 2, 1.0f)).AppendInterval(1.0f);
    EXPECT_EQ(capture.Count("can only be filled before it starts"), 2u);
    EXPECT_FLOAT_EQ(s.Duration(), 0.5f);
}

}  // namespace

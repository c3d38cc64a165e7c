// Single tweens driven by the frame loop: timing, eases, loops, from / relative, speed, callbacks, control.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tween_fixture.h"

using namespace Engine;
using namespace Tweening;
using ::testing::ElementsAre;
using tweentest::TweenTest;

namespace {

using TweenBasics = TweenTest;

TEST_F(TweenBasics, DefaultEaseIsOutQuadAndCanBeChangedGlobally) {
    EXPECT_EQ(DefaultEase(), Ease::OutQuad);
    float a = 0, b = 0;
    // The ease is fixed when the tween is made: this one keeps OutQuad, 1 - 0.5 * 0.5 = 0.75 half
    // way, although the default changes before its first frame.
    To(Get(a), Set(a), 1.0f, 1.0f);
    SetDefaultEase(Ease::Linear);
    To(Get(b), Set(b), 1.0f, 1.0f);
    Frames(4);  // half way
    EXPECT_NEAR(a, 0.75f, 1e-4f);  // OutQuad(0.5)
    EXPECT_NEAR(b, 0.5f, 1e-4f);
    // Clear also puts the default ease back, so a changed default does not leak past it.
    Clear();
    EXPECT_EQ(DefaultEase(), Ease::OutQuad);
}

TEST_F(TweenBasics, TweenAdvancesByTheFrameLengthAndEndsExactlyOnTheEndValue) {
    float v = 2;
    Tween t = To(Get(v), Set(v), 4.0f, 1.0f).SetEase(Ease::Linear).OnComplete(Note("done"));
    EXPECT_FLOAT_EQ(v, 2.0f);  // nothing happens before the first pass
    // One eighth of the way from 2 to 4 is 2.25; seven frames reach 0.875 s, still without a
    // completion.
    Frames(1);
    EXPECT_FLOAT_EQ(v, 2.25f);
    EXPECT_FLOAT_EQ(t.Elapsed(), 0.125f);
    EXPECT_TRUE(t.IsPlaying());
    Frames(6);
    EXPECT_TRUE(log.empty());
    Frames(1);
    EXPECT_FLOAT_EQ(v, 4.0f);
    EXPECT_THAT(log, ElementsAre("done"));
    EXPECT_FALSE(t.IsActive());  // auto-killed
    // Further frames must not report the completion again.
    Frames(3);
    EXPECT_THAT(log, ElementsAre("done"));
}

TEST_F(TweenBasics, ZeroLengthTweenLandsOnTheNextPassWithItsCallbacks) {
    float v = 0;
    // Waiting for the next pass lets the callbacks chained here be in place before the tween runs.
    // That one pass then goes through the whole life of the tween, from start to kill.
    Tween t = To(Get(v), Set(v), 7.0f, 0.0f).OnStart(Note("start")).OnUpdate(Note("update")).OnComplete(Note("complete"))
                  .OnKill(Note("kill"));
    EXPECT_FLOAT_EQ(v, 0.0f);  // not at once
    EXPECT_TRUE(t.IsActive());
    Frames(1);
    EXPECT_FLOAT_EQ(v, 7.0f);
    EXPECT_THAT(log, ElementsAre("start", "update", "complete", "kill"));

    // Made from inside a pass: lands on the pass after.
    log.clear();
    float w = 0;
    To(Get(v), Set(v), 8.0f, 0.0f).OnComplete([&] { To(Get(w), Set(w), 5.0f, 0.0f).OnComplete(Note("inner")); });
    Frames(1);
    EXPECT_FLOAT_EQ(v, 8.0f);
    EXPECT_FLOAT_EQ(w, 0.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(w, 5.0f);
    EXPECT_THAT(log, ElementsAre("inner"));
}

TEST_F(TweenBasics, DelayHoldsTheStartAndStartValueIsReadWhenTheDelayEnds) {
    float v = 0;
    Tween t = To(Get(v), Set(v), 10.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f).OnStart(Note("start"));
    // 0.375 s is still inside the delay, so neither the start callback nor the elapsed time may
    // move.
    Frames(3);
    EXPECT_FLOAT_EQ(v, 0.0f);
    EXPECT_TRUE(log.empty());
    EXPECT_FLOAT_EQ(t.Elapsed(), 0.0f);
    v = 5;  // changed during the delay: the tween starts from here
    Frames(2);  // 0.625 s: 0.125 s into the tween
    EXPECT_THAT(log, ElementsAre("start"));
    // The range is now 5 to 10, and an eighth of it is 0.625. Had the start been read when the
    // tween was made, this would be 1.25.
    EXPECT_FLOAT_EQ(v, 5.625f);
    EXPECT_NEAR(t.Delay(), 0.5f, 1e-6f);
}

TEST_F(TweenBasics, LoopsRestartYoyoAndIncrementalWithCountsAndInfinite) {
    // The field stepCompletes counts loop ends reached by that frame, the final one included;
    // active turns false once the last loop has ended and auto-kill has removed the tween.
    struct Case {
        LoopType type;
        int loops;
        int frames;  // of 1/8 s, each loop is 0.5 s
        float expected;
        int stepCompletes;
        bool active;
    };
    // An example for the infinite rows: 45 frames are 5.625 s, which is 11 whole loops and 0.125
    // s, so a restart loop shows 0.25. For Incremental after 6 frames, one loop has added 1 and
    // half of the next adds 0.5, giving 1.5.
    const Case cases[] = {
        {LoopType::Restart, 3, 5, 0.25f, 1, true},       // 0.625 s: loop 2 at 0.125
        {LoopType::Restart, 3, 12, 1.0f, 3, false},      // complete on the end value
        {LoopType::Yoyo, 2, 6, 0.5f, 1, true},           // 0.75 s: coming back, half way
        {LoopType::Yoyo, 2, 8, 0.0f, 2, false},          // an even yoyo ends on the start
        {LoopType::Yoyo, 3, 12, 1.0f, 3, false},
        {LoopType::Incremental, 3, 12, 3.0f, 3, false},  // each loop adds end - start
        {LoopType::Incremental, 3, 6, 1.5f, 1, true},
        {LoopType::Restart, -1, 45, 0.25f, 11, true},    // infinite: 5.625 s
        {LoopType::Yoyo, -1, 46, 0.5f, 11, true},        // 5.75 s: loop 12 (backwards) half way
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.type)) + "/" + std::to_string(c.loops) + "/" +
                     std::to_string(c.frames));
        Clear();
        float v = 0;
        int steps = 0;
        Tween t = To(Get(v), Set(v), 1.0f, 0.5f).SetEase(Ease::Linear).SetLoops(c.loops, c.type).OnStepComplete([&] {
            ++steps;
        });
        Frames(c.frames);
        EXPECT_NEAR(v, c.expected, 1e-4f);
        EXPECT_EQ(steps, c.stepCompletes);
        EXPECT_EQ(t.IsActive(), c.active);
    }
}

TEST_F(TweenBasics, AwkwardDelaysAndLengthsStillCompleteOnTheEndValue) {
    // Delays and lengths that are not exact in binary, stepped at 60 frames a second.
    struct Case {
        float delay, duration;
        int loops;
        LoopType type;
    };
    // (delay + length) - delay falls short of the length in float for each of these.
    const Case cases[] = {{0.1f, 0.3f, 3, LoopType::Restart},
                          {0.7f, 0.7f, 2, LoopType::Yoyo},
                          {0.7f, 0.1f, 2, LoopType::Incremental},
                          {0.3f, 1.0f / 7.0f, 1, LoopType::Restart}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.delay) + "/" + std::to_string(c.duration));
        float v = 0;
        int completes = 0;
        Tween t = To(Get(v), Set(v), 2.0f, c.duration).SetDelay(c.delay).SetLoops(c.loops, c.type).OnComplete([&] {
            ++completes;
        });
        const float total = c.delay + c.duration * static_cast<float>(c.loops);
        // The cast drops a part frame, so two extra frames make sure the end is passed. For the
        // last case, 0.443 s * 60 is about 26.6, cut to 26, and 28 frames are run.
        Frames(static_cast<int>(total * 60.0f) + 2, 1.0f / 60.0f);
        EXPECT_EQ(completes, 1);
        EXPECT_FALSE(t.IsActive());
        // Incremental adds the distance of 2 in each loop, so two loops end on 4; a yoyo with an
        // even count ends back on 0; the rest end on 2.
        const float expected = c.type == LoopType::Incremental ? 2.0f * static_cast<float>(c.loops)
                               : (c.type == LoopType::Yoyo && c.loops % 2 == 0) ? 0.0f : 2.0f;
        EXPECT_NEAR(v, expected, 1e-4f);
    }
}

TEST_F(TweenBasics, LoopEndsInsideOneLongFrameFireInOrder) {
    float v = 0;
    Tween t = To(Get(v), Set(v), 1.0f, 0.1f).SetLoops(4).OnStepComplete(Note("step")).OnComplete(Note("complete"));
    EXPECT_EQ(t.Loops(), 4);
    // One frame of 1 s swallows all four loops of 0.1 s. Each loop end still fires its own
    // callback, and the completion comes once, after the last.
    Frames(1, 1.0f);
    EXPECT_THAT(log, ElementsAre("step", "step", "step", "step", "complete"));
    EXPECT_FLOAT_EQ(v, 1.0f);
}

TEST_F(TweenBasics, FromAndRelative) {
    float a = 3, b = 3, c = 3;
    // From makes the given value the start and the present value the end. With true the given
    // value is an offset from the present one, so b starts at 3 + 2 = 5.
    To(Get(a), Set(a), 10.0f, 1.0f).SetEase(Ease::Linear).From();            // 10 -> 3
    To(Get(b), Set(b), 2.0f, 1.0f).SetEase(Ease::Linear).From(true);         // 5 -> 3
    To(Get(c), Set(c), 2.0f, 1.0f).SetEase(Ease::Linear).SetRelative();      // 3 -> 5
    EXPECT_FLOAT_EQ(a, 10.0f);  // From applies its start at once
    EXPECT_FLOAT_EQ(b, 5.0f);
    EXPECT_FLOAT_EQ(c, 3.0f);
    // Half way: (10 + 3) / 2 = 6.5 for a, and 4 for both b and c, which cross the same range in
    // opposite directions.
    Frames(4);
    EXPECT_NEAR(a, 6.5f, 1e-4f);
    EXPECT_NEAR(b, 4.0f, 1e-4f);
    EXPECT_NEAR(c, 4.0f, 1e-4f);
    Frames(4);
    EXPECT_FLOAT_EQ(a, 3.0f);
    EXPECT_FLOAT_EQ(b, 3.0f);
    EXPECT_FLOAT_EQ(c, 5.0f);
}

TEST_F(TweenBasics, SpeedBasedDurationIsDistanceOverSpeedAtStart) {
    Vector3 p(1, 0, 0);
    // With SetSpeedBased the last argument is read as units per second. The value already equals
    // the target here, so a duration worked out at this point would be zero.
    Tween t = To([&] { return p; }, [&](Vector3 x) { p = x; }, Vector3(1, 0, 0), 2.0f)
                  .SetSpeedBased()
                  .SetEase(Ease::Linear)
                  .SetDelay(0.25f);
    p = Vector3(1, 4, 0);  // moved before the start: 4 units at 2 units/s = 2 s
    Frames(3);             // 0.125 s into the tween
    EXPECT_FLOAT_EQ(t.Duration(), 2.0f);
    // An eighth of a second at 2 units/s covers 0.25, leaving 4 - 0.25 = 3.75.
    EXPECT_FLOAT_EQ(p.y, 3.75f);
    // 17 frames are 2.125 s, one short of the 0.25 s delay plus 2 s of travel; the eighteenth
    // finishes it.
    Frames(14);
    EXPECT_TRUE(t.IsActive());
    Frames(1);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(p, Vector3(1, 0, 0));
}

TEST_F(TweenBasics, BadSpeedOrDurationIsLoggedAndFallsBack) {
    LogCapture capture;
    float v = 0, w = 0;
    To(Get(v), Set(v), 1.0f, 0.0f).SetSpeedBased();
    // A duration that is not a number is logged as the tween is made and becomes 0. Like the tween
    // with zero speed, it then lands on its end value in the first pass instead of being dropped.
    Tween bad = To(Get(w), Set(w), 2.0f, std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(capture.Contains(LogType::Error, "bad duration"));
    EXPECT_FLOAT_EQ(bad.Duration(), 0.0f);
    Frames(1);
    EXPECT_TRUE(capture.Contains(LogType::Error, "positive speed"));
    EXPECT_FLOAT_EQ(v, 1.0f);
    EXPECT_FLOAT_EQ(w, 2.0f);
    // A missing getter or setter makes no tween.
    Tween none = To(std::function<float()>(), Set(v), 1.0f, 1.0f);
    EXPECT_FALSE(none.IsActive());
    EXPECT_TRUE(capture.Contains(LogType::Error, "getter and a setter"));
}

TEST_F(TweenBasics, UnscaledTweensIgnoreTimeScaleZero) {
    float scaled = 0, unscaled = 0;
    To(Get(scaled), Set(scaled), 1.0f, 1.0f).SetEase(Ease::Linear);
    To(Get(unscaled), Set(unscaled), 1.0f, 1.0f).SetEase(Ease::Linear).SetUpdate(true);
    // The scale is changed after both tweens are made, so it has to be applied as the frames pass.
    // The unscaled one covers 4 * 0.125 = 0.5 meanwhile.
    Time::SetTimeScale(0.0f);
    Frames(4);
    EXPECT_FLOAT_EQ(scaled, 0.0f);
    EXPECT_FLOAT_EQ(unscaled, 0.5f);
    Time::SetTimeScale(0.5f);
    // At half scale two frames give the scaled tween 0.125 s, while the unscaled one gains the
    // full 0.25 s on top of its 0.5.
    Frames(2);
    EXPECT_FLOAT_EQ(scaled, 0.125f);
    EXPECT_FLOAT_EQ(unscaled, 0.75f);
}

TEST_F(TweenBasics, EveryValueTypeInterpolates) {
    Vector2 v2;
    Vector4 v4;
    Engine::Color col = Engine::Color::black;
    Quaternion q = Quaternion::identity;
    To([&] { return v2; }, [&](Vector2 x) { v2 = x; }, Vector2(2, 4), 1.0f).SetEase(Ease::Linear);
    To([&] { return v4; }, [&](Vector4 x) { v4 = x; }, Vector4(1, 2, 3, 4), 1.0f).SetEase(Ease::Linear);
    // Alpha runs the other way from the colour channels, from opaque black's 1 down to 0, so 0.5
    // half way shows that it is interpolated too.
    Tweening::Color([&] { return col; }, [&](Engine::Color x) { col = x; }, Engine::Color(1, 1, 1, 0), 1.0f)
        .SetEase(Ease::Linear);
    To([&] { return q; }, [&](Quaternion x) { q = x; }, Quaternion::Euler(0, 90, 0), 1.0f).SetEase(Ease::Linear);
    Frames(4);
    EXPECT_EQ(v2, Vector2(1, 2));
    EXPECT_EQ(v4, Vector4(0.5f, 1, 1.5f, 2));
    EXPECT_NEAR(col.r, 0.5f, 1e-4f);
    EXPECT_NEAR(col.a, 0.5f, 1e-4f);
    // Measuring the angle between the quaternions avoids depending on their sign.
    EXPECT_NEAR(Quaternion::Angle(q, Quaternion::Euler(0, 45, 0)), 0.0f, 0.05f);
    Frames(4);
    EXPECT_NEAR(Quaternion::Angle(q, Quaternion::Euler(0, 90, 0)), 0.0f, 0.05f);
}

TEST_F(TweenBasics, QuaternionTweensTakeTheShorterArc) {
    // From 350 to 10 degrees the short way is 20 degrees through 0, so half way is identity. The
    // long way would be at 180 by then.
    Quaternion q = Quaternion::Euler(0, 350, 0);
    To([&] { return q; }, [&](Quaternion x) { q = x; }, Quaternion::Euler(0, 10, 0), 1.0f).SetEase(Ease::Linear);
    Frames(4);
    EXPECT_NEAR(Quaternion::Angle(q, Quaternion::identity), 0.0f, 0.05f);
}

TEST_F(TweenBasics, SnappingRoundsHalfToEven) {
    Vector2 size;
    // Both components end on whole numbers, but the frames below put them on exact halves, where
    // rounding to even differs from rounding up: 0.5 becomes 0 and 22.5 becomes 22.
    To([&] { return size; }, [&](Vector2 x) { size = x; }, Vector2(60, 4), 1.0f).SetEase(Ease::Linear).SetSnapping();
    Frames(1);  // raw (7.5, 0.5)
    EXPECT_EQ(size, Vector2(8, 0));
    // Snapping changes only what is written: 22.5 is 60 * 0.375, with nothing carried over from
    // the 8 shown earlier.
    Frames(2);  // raw (22.5, 1.5)
    EXPECT_EQ(size, Vector2(22, 2));
}

TEST_F(TweenBasics, CurveAndCustomEases) {
    float a = 0, b = 0, c = 0;
    // The curve's time runs to its last key (2 s here): t = 0.5 reads the curve at 1.
    To(Get(a), Set(a), 10.0f, 1.0f).SetEase(AnimationCurve::Linear(0, 0, 2, 1));
    // A function maps the elapsed fraction directly: 0.5 cubed is 0.125, times 10 is 1.25.
    To(Get(b), Set(b), 10.0f, 1.0f).SetEase([](float t) { return t * t * t; });
    LogCapture capture;
    // The empty curve leaves the ease set just before it in force. The 5 below is the linear
    // value; falling back to the default OutQuad would give 7.5.
    To(Get(c), Set(c), 10.0f, 1.0f).SetEase(Ease::Linear).SetEase(AnimationCurve());  // refused
    EXPECT_TRUE(capture.Contains(LogType::Warning, "ease curve"));
    Frames(4);
    EXPECT_NEAR(a, 5.0f, 1e-3f);
    EXPECT_NEAR(b, 1.25f, 1e-3f);
    EXPECT_NEAR(c, 5.0f, 1e-3f);
}

TEST_F(TweenBasics, CallbackOrderWithinAnUpdate) {
    float v = 0;
    To(Get(v), Set(v), 1.0f, 0.25f)
        .SetLoops(2)
        .OnStart(Note("start"))
        .OnUpdate(Note("update"))
        .OnStepComplete(Note("step"))
        .OnComplete(Note("complete"))
        .OnKill(Note("kill"));
    // Two loops of 0.25 s end on frames 2 and 4. On frame 4 no further loop follows, so the update
    // showing the end value comes before the last step, then completion and kill.
    Frames(4);
    // A loop that ends exactly on a frame reports its end before the update that shows the next loop.
    EXPECT_THAT(log, ElementsAre("start", "update", "step", "update", "update", "update", "step", "complete", "kill"));
}

TEST_F(TweenBasics, SettingACallbackReplacesItEvenFromInsideItself) {
    float v = 0;
    // Declared before it is assigned so that the callback can capture it by reference; it holds
    // the real handle by the time the first frame runs the callback.
    Tween t;
    t = To(Get(v), Set(v), 1.0f, 1.0f).OnUpdate([&] {
        log.push_back("first");
        t.OnUpdate(Note("second"));  // replaces the running callback; takes effect after it returns
        log.push_back("first-after");
    });
    // The later OnComplete wins: c1 must not appear in the log.
    t.OnComplete(Note("c1")).OnComplete(Note("c2"));
    Frames(2);
    // Completing writes the end value, which counts as an update, so the replacement runs a second
    // time before c2.
    t.Complete();
    EXPECT_THAT(log, ElementsAre("first", "first-after", "second", "second", "c2"));
}

TEST_F(TweenBasics, PausePlayRestartRewindGotoAndComplete) {
    float v = 0;
    // Auto-kill is off because the test goes on using the handle after completion. The delay
    // matters later, where Restart and Rewind go back before it.
    Tween t = To(Get(v), Set(v), 1.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.25f).SetAutoKill(false).OnComplete(Note("complete"));
    Frames(4);  // 0.25 s into the tween
    EXPECT_FLOAT_EQ(v, 0.25f);
    t.Pause();
    EXPECT_FALSE(t.IsPlaying());
    // Paused time is lost, not saved up: after Play a single frame adds just 0.125.
    Frames(3);
    EXPECT_FLOAT_EQ(v, 0.25f);
    t.Play();
    Frames(1);
    EXPECT_FLOAT_EQ(v, 0.375f);

    // The position given to Goto leaves the delay out, so 0.75 s of a 1 s linear tween gives 0.75.
    t.Goto(0.75f);  // silent, paused
    EXPECT_NEAR(v, 0.75f, 1e-4f);
    EXPECT_FALSE(t.IsPlaying());
    EXPECT_TRUE(log.empty());

    // Complete works from the paused state Goto left behind and, unlike Goto, fires the callback.
    t.Complete();
    EXPECT_FLOAT_EQ(v, 1.0f);
    EXPECT_TRUE(t.IsComplete());
    EXPECT_TRUE(t.IsActive());  // no auto-kill
    EXPECT_THAT(log, ElementsAre("complete"));

    t.Rewind();  // back before the delay, start value, paused
    EXPECT_FLOAT_EQ(v, 0.0f);
    EXPECT_FALSE(t.IsComplete());
    EXPECT_FALSE(t.IsPlaying());
    // Unlike Rewind, Restart also sets the tween playing. Two frames use up the 0.25 s delay again
    // and the third moves the value.
    t.Restart();
    Frames(2);  // the delay again
    EXPECT_FLOAT_EQ(v, 0.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(v, 0.125f);
    // The value goes back to the start within the call, and with the delay skipped the very next
    // frame moves it to 0.125.
    t.Restart(false);  // without the delay
    EXPECT_FLOAT_EQ(v, 0.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(v, 0.125f);
}

TEST_F(TweenBasics, CompleteOnInfiniteLoopEndsTheCurrentLoop) {
    float v = 0;
    Tween t = To(Get(v), Set(v), 1.0f, 1.0f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo).OnComplete(Note("done"));
    // 1.5 s is one forward loop and half of the backward one. An endless tween has no last loop to
    // jump to, so Complete goes to the end of the loop it is in.
    Frames(12);  // loop 2 (backwards) half way
    t.Complete();
    EXPECT_FLOAT_EQ(v, 0.0f);  // end of a backward loop is the start
    EXPECT_THAT(log, ElementsAre("done"));
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenBasics, InfiniteLoopsOfZeroLengthAreRefused) {
    LogCapture capture;
    float v = 0;
    Tween t = To(Get(v), Set(v), 1.0f, 0.0f).SetLoops(-1);
    EXPECT_TRUE(capture.Contains(LogType::Warning, "never end"));
    // The count falls back to one loop, so the tween can still finish, which it does on the next
    // pass.
    EXPECT_EQ(t.Loops(), 1);
    Frames(1);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenBasics, OperationsOnEmptyAndDeadHandlesAreHarmless) {
    Tween empty;
    float v = 0;
    // Zero length, so one frame completes and auto-kills it, leaving a handle to a tween that no
    // longer exists.
    Tween dead = To(Get(v), Set(v), 1.0f, 0.0f);
    Frames(1);
    // Both kinds of handle have to answer queries with false or zero and let setters be chained.
    // The callback set here must not end up anywhere, which the empty log at the end confirms.
    for (Tween t : {empty, dead}) {
        EXPECT_FALSE(t.IsActive());
        EXPECT_FALSE(t.IsPlaying());
        EXPECT_FALSE(t.IsComplete());
        EXPECT_EQ(t.Elapsed(), 0.0f);
        EXPECT_EQ(t.Duration(), 0.0f);
        t.SetEase(Ease::InBack).SetDelay(1).SetLoops(3).OnComplete(Note("never")).From();
        t.Pause();
        t.Play();
        t.Restart();
        t.Rewind();
        t.Goto(0.5f);
        t.Complete();
        t.Kill(true);
    }
    // A recycled slot does not revive an old handle.
    float w = 0;
    // The new tween may take the slot the dead one left, so a handle must tell the two apart by
    // more than its slot.
    Tween fresh = To(Get(w), Set(w), 1.0f, 1.0f);
    EXPECT_TRUE(fresh.IsActive());
    EXPECT_FALSE(dead.IsActive());
    EXPECT_FALSE(fresh == dead);
    EXPECT_TRUE(log.empty());
}

TEST_F(TweenBasics, TimingOptionsAfterStartAreIgnoredWithAWarning) {
    LogCapture capture;
    float v = 0;
    Tween t = To(Get(v), Set(v), 1.0f, 1.0f).SetEase(Ease::Linear);
    Frames(1);
    // Each refused option logs its own warning, hence two, and the tween keeps the defaults of no
    // delay and one loop.
    t.SetDelay(5.0f).SetLoops(3);
    EXPECT_EQ(capture.Count("already started"), 2u);
    EXPECT_FLOAT_EQ(t.Delay(), 0.0f);
    EXPECT_EQ(t.Loops(), 1);
}

TEST_F(TweenBasics, ExceptionsFromCallbacksAreLoggedAndTheTweenGoesOn) {
    LogCapture capture;
    float v = 0, w = 0;
    // The update throws on both frames of the 0.25 s tween, and v still reaches its end.
    To(Get(v), Set(v), 1.0f, 0.25f).OnUpdate([] { throw std::runtime_error("boom"); });
    // A throwing setter kills only its own tween.
    To(Get(w), [](float) { throw std::runtime_error("setter"); }, 1.0f, 0.25f).OnKill(Note("killed"));
    Frames(3);
    EXPECT_FLOAT_EQ(v, 1.0f);
    // The failing setter adds just one to the count, because its tween is killed on the first
    // frame and is not run again. Its kill callback still fires.
    EXPECT_EQ(capture.Count(LogType::Exception), 3u);  // two updates and the setter
    EXPECT_THAT(log, ElementsAre("killed"));
}

}  // namespace

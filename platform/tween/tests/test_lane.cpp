// The float lane: plain running float tweens are moved from compact records. Whatever path moves a tween,
// it must write the same values, in the same order, and react to kills, pauses and its own handle alike.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "tween_fixture.h"

using namespace Engine;
using namespace Tweening;
using ::testing::ElementsAre;
using tweentest::TweenTest;

namespace {

using TweenLane = TweenTest;

// Uneven frame lengths: moves that end exactly on, just before and just after loop ends.
float Step(int frame) { return 0.013f + 0.007f * static_cast<float>(frame % 5); }

struct LaneCase {
    const char* name;
    LoopType loopType;
    int loops;
    Ease ease;
    float delay;
    bool snapping;
    bool unscaled;
    bool relative;
};

// A tween without callbacks rides the lane; its twin with an (empty) OnUpdate takes the general path.
TEST_F(TweenLane, LaneAndGeneralPathWriteTheSameValues) {
    const LaneCase cases[] = {
        {"restart forever", LoopType::Restart, -1, Ease::OutQuad, 0.0f, false, false, false},
        {"yoyo forever", LoopType::Yoyo, -1, Ease::InOutSine, 0.0f, false, false, false},
        {"incremental three", LoopType::Incremental, 3, Ease::Linear, 0.0f, false, false, false},
        {"yoyo four, delayed", LoopType::Yoyo, 4, Ease::OutBounce, 0.3f, false, false, false},
        {"one loop", LoopType::Restart, 1, Ease::InCubic, 0.1f, false, false, false},
        {"snapping, relative", LoopType::Yoyo, -1, Ease::OutExpo, 0.0f, true, false, true},
        {"unscaled", LoopType::Restart, 5, Ease::InOutCirc, 0.05f, false, true, false},
        {"elastic (general path only)", LoopType::Yoyo, -1, Ease::OutElastic, 0.0f, false, false, false},
    };
    for (const LaneCase& k : cases) {
        SCOPED_TRACE(k.name);
        Tweening::Clear();
        float lane = 2.0f, general = 2.0f;
        std::vector<float> laneWrites, generalWrites;
        auto options = [&](Tween t) {
            return t.SetLoops(k.loops, k.loopType)
                .SetEase(k.ease)
                .SetDelay(k.delay)
                .SetSnapping(k.snapping)
                .SetRelative(k.relative)
                .SetUpdate(k.unscaled);
        };
        auto make = [&](float& v, std::vector<float>& writes) {
            return options(To(Get(v), [&v, &writes](float x) {
                v = x;
                writes.push_back(x);
            }, 7.5f, 0.37f));
        };
        Tween a = make(lane, laneWrites);
        Tween b = make(general, generalWrites).OnUpdate([] {});
        // A float tweened in place (written by the pass itself) follows the same values.
        float inPlace = 2.0f;
        options(To(&inPlace, 7.5f, 0.37f));
        std::vector<float> laneFrames, inPlaceFrames;
        for (int f = 0; f < 300; ++f) {
            Tweening::Update(Step(f) * 0.5f, Step(f));
            laneFrames.push_back(lane);
            inPlaceFrames.push_back(inPlace);
        }
        EXPECT_EQ(laneWrites, generalWrites);
        EXPECT_EQ(laneFrames, inPlaceFrames);
        EXPECT_EQ(a.IsActive(), b.IsActive());
        EXPECT_EQ(a.Elapsed(), b.Elapsed());
        EXPECT_EQ(a.CompletedLoops(), b.CompletedLoops());
        EXPECT_EQ(lane, general);
    }
}

// The lane tells a move inside the loop from one across its end by the timeline time alone. With a delay,
// the time after the delay is rounded: a move landing on the last float before the loop end, or on the first
// one at it, must go the way the general path's own test sends it.
TEST_F(TweenLane, AMoveLandingOneFloatEitherSideOfADelayedLoopEnd) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const float delays[] = {0.1f, 0.7f, 3.3f, 1000.3f};
    const float duration = 0.25f;
    for (const float delay : delays) {
        // The first timeline time whose rounded time after the delay reaches the end of loop 0.
        float edge = delay + duration;
        while (edge - delay >= duration) edge = std::nextafter(edge, -kInf);
        while (!(edge - delay >= duration)) edge = std::nextafter(edge, kInf);
        for (const float to : {std::nextafter(edge, -kInf), edge, std::nextafter(edge, kInf)}) {
            SCOPED_TRACE(std::to_string(delay) + " to " + std::to_string(to - edge));
            Tweening::Clear();
            float lane = 0.0f, general = 0.0f;
            Tween a = To(Get(lane), Set(lane), 1.0f, duration).SetLoops(-1).SetEase(Ease::Linear).SetDelay(delay);
            Tween b = To(Get(general), Set(general), 1.0f, duration).SetLoops(-1).SetEase(Ease::Linear).SetDelay(delay)
                          .OnUpdate([] {});
            // Into the first loop (the lane takes `a` from here), then a step that lands exactly on `to`.
            const float first = delay + 0.1f;
            Tweening::Update(first, first);
            float step = to - first;
            while (first + step < to) step = std::nextafter(step, kInf);
            while (first + step > to) step = std::nextafter(step, -kInf);
            ASSERT_EQ(first + step, to);
            Tweening::Update(step, step);
            EXPECT_EQ(lane, general);
            EXPECT_EQ(a.Elapsed(), b.Elapsed());
            EXPECT_EQ(a.CompletedLoops(), b.CompletedLoops());
            // And on through a few more loop ends.
            for (int f = 0; f < 40; ++f) Tweening::Update(0.03f, 0.03f);
            EXPECT_EQ(lane, general);
            EXPECT_EQ(a.CompletedLoops(), b.CompletedLoops());
        }
    }
}

// Plain tweens (no delay, snapping or unscaled time) are moved by a leaner loop that hands over at any
// other: mixed in one run of the same ease and loop type, each must still move by its own options.
TEST_F(TweenLane, PlainAndOptionedTweensMixedInOneRunMoveByTheirOwnOptions) {
    constexpr int kKinds = 5;  // plain, snapping, unscaled, delayed, all three
    std::vector<float> lane(4 * kKinds, 3.0f), general(lane);
    // The lane tweens first, so they make one run; their twins on the general path after them.
    for (std::vector<float>* values : {&lane, &general}) {
        for (std::size_t i = 0; i < lane.size(); ++i) {
            const int kind = static_cast<int>(i) % kKinds;
            float& v = (*values)[i];
            Tween t = To(Get(v), Set(v), 40.0f, 0.3f + 0.01f * static_cast<float>(i))
                          .SetLoops(-1, LoopType::Yoyo)
                          .SetSnapping(kind == 1 || kind == 4)
                          .SetUpdate(kind == 2 || kind == 4)
                          .SetDelay(kind == 3 || kind == 4 ? 0.05f : 0.0f);
            if (values == &general) t.OnUpdate([] {});
        }
    }
    for (int f = 0; f < 120; ++f) {
        Tweening::Update(Step(f) * 0.5f, Step(f));
        ASSERT_EQ(lane, general) << "frame " << f;
    }
}

TEST_F(TweenLane, SettersRunInCreationOrderWhicheverPathMovesEachTween) {
    std::vector<std::string> order;
    float a = 0, b = 0, c = 0;
    To(Get(a), [&](float x) { a = x; order.push_back("a"); }, 1.0f, 10.0f);
    To(Get(b), [&](float x) { b = x; order.push_back("b"); }, 1.0f, 10.0f).OnUpdate([] {});
    To(Get(c), [&](float x) { c = x; order.push_back("c"); }, 1.0f, 10.0f);
    Frames(3);
    EXPECT_THAT(order, ElementsAre("a", "b", "c", "a", "b", "c", "a", "b", "c"));
}

// Kills, pauses and destroyed targets reaching a lane tween in the middle of a pass, from an earlier setter.
TEST_F(TweenLane, ATweenStoppedFromAnEarlierSetterInThePassIsNotMoved) {
    GameObject* go = GameObject::Create("Target");
    float first = 0, killed = 0, paused = 0, orphan = 0, after = 0;
    Tween tKilled, tPaused;
    int frame = 0;
    To(Get(first), [&](float x) {
        first = x;
        if (frame == 3) {
            tKilled.Kill();
            tPaused.Pause();
            DestroyImmediate(go);
        }
    }, 1.0f, 10.0f);
    tKilled = To(Get(killed), Set(killed), 1.0f, 10.0f).SetEase(Ease::Linear).OnKill(Note("killed"));
    tPaused = To(Get(paused), Set(paused), 1.0f, 10.0f).SetEase(Ease::Linear);
    Tween tOrphan = To(Get(orphan), Set(orphan), 1.0f, 10.0f).SetEase(Ease::Linear).SetTarget(go);
    To(Get(after), Set(after), 1.0f, 10.0f).SetEase(Ease::Linear);
    for (frame = 0; frame < 6; ++frame) Frames(1);
    // Three moves each (frames 0..2), then nothing from frame 3 on.
    EXPECT_FLOAT_EQ(killed, 0.0375f);
    EXPECT_FLOAT_EQ(paused, 0.0375f);
    EXPECT_FLOAT_EQ(orphan, 0.0375f);
    EXPECT_FLOAT_EQ(after, 0.075f);  // the rest of the pass went on
    EXPECT_THAT(log, ElementsAre("killed"));
    EXPECT_FALSE(tKilled.IsActive());
    EXPECT_FALSE(tOrphan.IsActive());
    EXPECT_TRUE(tPaused.IsActive());
    EXPECT_FLOAT_EQ(tPaused.Elapsed(), 0.375f);
    tPaused.Play();
    Frames(1);
    EXPECT_FLOAT_EQ(paused, 0.05f);
}

// A setter that reaches its own tween through the handle: at a loop end it sets OnStepComplete, which fires
// in that very move, as for a tween on the general path.
TEST_F(TweenLane, ASetterReachingItsOwnTweenAtALoopEndBehavesAsOnTheGeneralPath) {
    auto run = [&](bool general) {
        std::vector<std::string> notes;
        float v = 0;
        Tween self;
        self = To(Get(v), [&](float x) {
                   v = x;
                   notes.push_back(std::to_string(x) + "@" + std::to_string(self.Elapsed()));
                   if (x == 1.0f) self.OnStepComplete([&notes] { notes.push_back("step"); });
               }, 1.0f, 0.5f)
                   .SetLoops(3)
                   .SetEase(Ease::Linear);
        if (general) self.OnUpdate([] {});
        Frames(9);
        return notes;
    };
    const std::vector<std::string> lane = run(false);
    Tweening::Clear();
    const std::vector<std::string> general = run(true);
    EXPECT_EQ(lane, general);
    EXPECT_NE(std::find(lane.begin(), lane.end(), "step"), lane.end());
}

TEST_F(TweenLane, SettersMakingTweensOrThrowingMidPass) {
    std::vector<float> values(300, 0.0f);
    std::vector<Tween> made;
    float spare = 0;
    for (int i = 0; i < 300; ++i) {
        float* v = &values[static_cast<std::size_t>(i)];
        if (i == 10) {
            // Grows the lists while the pass walks them.
            To(Get(*v), [v, &made, &spare](float x) {
                *v = x;
                if (made.size() < 2000)
                    for (int k = 0; k < 1000; ++k) made.push_back(To(Get(spare), Set(spare), 1.0f, 1.0f));
            }, 1.0f, 10.0f);
        } else if (i == 20) {
            To(Get(*v), [](float x) {
                if (x > 0.02f) throw std::runtime_error("setter broke");
            }, 1.0f, 10.0f);
        } else {
            To(Get(*v), [v](float x) { *v = x; }, 1.0f, 10.0f).SetEase(Ease::Linear);
        }
    }
    LogCapture capture;
    Frames(3);
    EXPECT_EQ(made.size(), 2000u);
    for (int i = 0; i < 300; ++i)
        if (i != 10 && i != 20) {
            EXPECT_FLOAT_EQ(values[static_cast<std::size_t>(i)], 0.0375f) << i;
        }
    EXPECT_EQ(TotalActiveTweens(), 299 + 2000);
    bool logged = false;
    for (const auto& l : capture.lines()) logged |= l.message.find("setter broke") != std::string::npos;
    EXPECT_TRUE(logged);
}

// Copies of a setter stand in for it only when they behave the same: a setter with state of its own is
// always called as given.
TEST_F(TweenLane, ASetterWithItsOwnStateIsCalledAsGiven) {
    float v = 0;
    int seen = 0, counted = 0;
    To(Get(v), [&seen, &counted, n = 0](float) mutable {
        ++counted;
        seen = ++n;
    }, 1.0f, 0.3f).SetLoops(-1);
    Frames(20);
    EXPECT_GT(counted, 20);  // loop ends write the end of the loop left too
    EXPECT_EQ(seen, counted);
}

TEST_F(TweenLane, AFloatTweenedInPlace) {
    float v = 1.0f;
    Tween t = To(&v, 3.0f, 0.5f).SetEase(Ease::Linear);
    Frames(2);
    EXPECT_FLOAT_EQ(v, 2.0f);
    Frames(2);
    EXPECT_FLOAT_EQ(v, 3.0f);
    EXPECT_FALSE(t.IsActive());
    LogCapture capture;
    EXPECT_FALSE(To(static_cast<float*>(nullptr), 1.0f, 1.0f).IsActive());
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].type, LogType::Error);
}

// Floats in place are written by the pass itself, between the setters of the tweens around them. Whatever
// comes first in the pass (a loop end, another tween on the same float, a setter that reads them or kills
// one), the values must land as on the general path, in creation order.
TEST_F(TweenLane, FloatsInPlaceLandInCreationOrderAsOnTheGeneralPath) {
    auto run = [&](bool general) {
        Tweening::Clear();
        std::vector<float> seen;
        float shared = 0, other = 0, victim = 0, unused = 0;
        Tween tVictim;
        int frame = 0;
        auto path = [&](Tween t) { return general ? t.OnUpdate([] {}) : t; };
        path(To(&shared, 1.0f, 0.25f).SetLoops(-1).SetEase(Ease::Linear));  // a loop end every other frame
        path(To(&shared, 5.0f, 10.0f).SetEase(Ease::Linear));                // the same float, written last
        path(To(&other, 2.0f, 10.0f));
        path(To(Get(unused), [&](float) {
            seen.push_back(shared);
            seen.push_back(victim);
            if (frame == 3) tVictim.Kill();
        }, 1.0f, 10.0f));
        tVictim = path(To(&victim, 1.0f, 10.0f));
        for (frame = 0; frame < 8; ++frame) {
            Frames(1);
            seen.insert(seen.end(), {shared, other, victim});
        }
        return seen;
    };
    const std::vector<float> lane = run(false);
    EXPECT_EQ(lane, run(true));
    EXPECT_EQ(lane.size(), 8u * 5u);
}

}  // namespace

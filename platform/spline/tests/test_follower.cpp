// SplineFollower: per-frame motion, node and end events in both directions, wrap modes, clip range,
// motion offsets and switches, junction switching from inside an event, and destruction mid-event.

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "spline_fixtures.h"

using namespace spline_test;
using Engine::LogCapture;
using Engine::LogType;
using Splines::Direction;
using Splines::NodePass;
using Splines::SplineComputer;
using Splines::SplineFollower;
using Splines::WrapMode;
using ::testing::ElementsAre;

namespace {

/// Writes every event of a follower into a journal ("motion", "node 1", "end 1", "begin 0").
struct Journal {
    std::vector<std::string> lines;
    // The handlers capture this, so the journal must stay alive and in place for as long as the
    // follower can raise events. Motion is recorded only on request because it would add a line
    // for each moving frame.
    void Watch(SplineFollower* f, bool motion = false) {
        if (motion) f->onMotionApplied().Subscribe([this] { lines.push_back("motion"); });
        // One event can carry several passes. Each becomes a line of its own, which keeps their
        // order but not which passes arrived together.
        f->onNode().Subscribe([this](const std::vector<NodePass>& passes) {
            for (const NodePass& p : passes) lines.push_back("node " + std::to_string(p.pointIndex));
        });
        f->onEndReached().Subscribe([this](double p) { lines.push_back("end " + Fmt(p)); });
        f->onBeginningReached().Subscribe([this](double p) { lines.push_back("begin " + Fmt(p)); });
    }
    static std::string Fmt(double p) {
        // std::to_string writes six decimals, so 0.6 becomes "0.600000" and is cut to "0.6", while
        // 1 becomes "1.000000", then "1." and finally "1". Rounding to six places also hides tiny
        // floating-point differences from the expected strings.
        std::string s = std::to_string(p);
        while (s.size() > 1 && s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
        return s;
    }
    // Hands over the lines and leaves the journal empty, so each check sees only what happened
    // since the previous one.
    std::vector<std::string> Take() { return std::exchange(lines, {}); }
};

struct SplineFollowerTest : Scene {
    // 10 units along z, points every 2.5; percent equals z / 10 on this linear path.
    SplineComputer* track = nullptr;
    SplineFollower* f = nullptr;
    Journal j;

    void SetUp() override {
        // Five evenly spaced points make four segments of 2.5 units, which puts the nodes on
        // points 1 and 3 at percent 0.25 and 0.75.
        track = MakePath({{0, 0, 0}, {0, 0, 2.5f}, {0, 0, 5}, {0, 0, 7.5f}, {0, 0, 10}}, Splines::SplineType::Linear,
                         false, "Track");
        f = Attach<SplineFollower>(track, "Runner");
        f->SetFollowSpeed(1.0f);
        MakeNode({{track, 1}}, "A");
        MakeNode({{track, 3}}, "B");
        j.Watch(f);
    }
    /// Frames of one second each: one unit per frame at speed 1.
    std::vector<std::string> Frames(int n) {
        rt.RunFrames(n, 1.0f);
        return j.Take();
    }
};

TEST_F(SplineFollowerTest, AdvancesBySpeedTimesScaledDeltaAndPlacesTheObject) {
    rt.RunFrames(3, 1.0f);
    EXPECT_NEAR(f->percent(), 0.3, 1e-9);
    ExpectNear(f->transform()->position(), Vector3(0, 0, 3), 1e-5f);
    ExpectNear(f->transform()->forward(), Vector3::forward, 1e-5f);
    Engine::Time::SetTimeScale(0.5f);
    // One second at time scale 0.5 is half a unit, so 0.3 becomes 0.35.
    rt.Step(1.0f);
    EXPECT_NEAR(f->percent(), 0.35, 1e-9) << "scaled time";
    f->SetFollow(false);
    rt.Step(1.0f);
    EXPECT_NEAR(f->percent(), 0.35, 1e-9);
    f->SetFollow(true);
    f->SetFollowSpeed(-2.0f);
    // The time scale is still 0.5, so speed -2 covers one unit backward: 0.35 to 0.25.
    rt.Step(1.0f);
    EXPECT_NEAR(f->percent(), 0.25, 1e-9) << "a negative speed runs backward";
}

TEST_F(SplineFollowerTest, NodesAndEndsFireOnceOnCrossingInBothDirections) {
    EXPECT_THAT(Frames(2), ElementsAre());
    EXPECT_THAT(Frames(1), ElementsAre("node 1")) << "0.2 -> 0.3 crosses point 1 at 0.25";
    EXPECT_THAT(Frames(5), ElementsAre("node 3"));
    // The first of these frames goes from 0.8 to 0.9 and the second arrives at 1, where the end is
    // reported on arrival.
    EXPECT_THAT(Frames(2), ElementsAre("end 1"));
    EXPECT_THAT(Frames(3), ElementsAre()) << "standing at the end reports nothing more";
    EXPECT_DOUBLE_EQ(f->percent(), 1.0);

    f->SetDirection(Direction::Backward);
    // Turning round at the end does not report the end again; 1.0 to 0.7 only crosses point 3 at
    // 0.75.
    EXPECT_THAT(Frames(3), ElementsAre("node 3"));
    EXPECT_THAT(Frames(5), ElementsAre("node 1"));
    // Two frames bring the follower from 0.2 to 0, and the third, standing at the beginning, adds
    // nothing.
    EXPECT_THAT(Frames(3), ElementsAre("begin 0"));
    EXPECT_THAT(Frames(2), ElementsAre());
}

TEST_F(SplineFollowerTest, LandingExactlyOnANodeReportsItOnceAndOneFrameCanPassSeveral) {
    f->SetFollowSpeed(2.5f);
    EXPECT_THAT(Frames(1), ElementsAre("node 1")) << "arriving on the point counts";
    // A step counts the percent it arrives at but not the one it starts from. From 0.25 to 0.5 the
    // node at 0.25 is the start, so it stays silent; counting both ends would report it twice.
    EXPECT_THAT(Frames(1), ElementsAre()) << "leaving it does not count again";
    f->SetPercent(0.0);
    f->SetFollowSpeed(20.0f);
    // The step of 20 units is cut off at the end of the 10 unit path, and the nodes on the way
    // come before the end event.
    EXPECT_THAT(Frames(1), ElementsAre("node 1", "node 3", "end 1"));
}

TEST_F(SplineFollowerTest, MotionAppliedComesBeforeTheNodesOfTheSameFrame) {
    Journal withMotion;
    withMotion.Watch(f, true);
    rt.RunFrames(3, 1.0f);
    // The node line belongs to the third frame, 0.2 to 0.3, and follows that frame's motion line.
    // Handlers may therefore rely on the percent they read in the motion event.
    EXPECT_THAT(withMotion.Take(), ElementsAre("motion", "motion", "motion", "node 1"));
}

TEST_F(SplineFollowerTest, SetPercentRaisesNothingUnlessAsked) {
    Journal withMotion;
    withMotion.Watch(f, true);
    f->SetPercent(0.9);
    f->SetPercent(0.1);
    f->SetPercent(1.0);
    EXPECT_THAT(withMotion.Take(), ElementsAre());
    ExpectNear(f->transform()->position(), Vector3(0, 0, 10), 1e-5f, "placed at once");

    // The second argument switches end events and the third node events. Going from 1.0 to 0.1
    // passes 0.75 before 0.25, hence node 3 first.
    f->SetPercent(0.1, false, true);
    EXPECT_THAT(withMotion.Take(), ElementsAre("node 3", "node 1")) << "in crossing order, backward";
    // This move passes both nodes, but only end events were asked for. No "motion" line appears
    // either, although this journal listens for it.
    f->SetPercent(1.0, true, false);
    EXPECT_THAT(withMotion.Take(), ElementsAre("end 1"));
    f->SetPercent(0.0, true, true);
    EXPECT_THAT(withMotion.Take(), ElementsAre("node 3", "node 1", "begin 0"));

    LogCapture log;
    // NaN is refused as a whole: the percent keeps the 0.0 set above and one error is logged.
    f->SetPercent(std::nan(""));
    EXPECT_DOUBLE_EQ(f->percent(), 0.0);
    EXPECT_EQ(log.Count(LogType::Error), 1u);
}

TEST_F(SplineFollowerTest, SetDistanceMovesFromThePresentPercentWithoutEvents) {
    f->SetPercent(0.2);
    // The distance counts from where the follower stands: 2 units plus 6 is 8, then 3 back is 5.
    // The 50 units further down stop at the end instead of wrapping.
    f->SetDistance(6.0f, Direction::Forward);
    EXPECT_NEAR(f->percent(), 0.8, 1e-9);
    f->SetDistance(3.0f, Direction::Backward);
    EXPECT_NEAR(f->percent(), 0.5, 1e-9);
    f->SetDistance(50.0f);
    EXPECT_DOUBLE_EQ(f->percent(), 1.0);
    EXPECT_THAT(j.Take(), ElementsAre());
}

TEST_F(SplineFollowerTest, WrapModesAtTheEnd) {
    struct Case {
        WrapMode mode;
        double percentAfter;
        Direction direction;
    };
    const Case cases[] = {{WrapMode::Default, 1.0, Direction::Forward},
                          {WrapMode::Loop, 0.2, Direction::Forward},
                          {WrapMode::PingPong, 0.8, Direction::Backward}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // Each case needs a forward start, as ping-pong changes the follower's own direction and
        // not just its percent.
        f->SetDirection(Direction::Forward);
        f->SetWrapMode(c.mode);
        f->SetPercent(0.9);
        f->SetFollowSpeed(3.0f);  // 0.9 + 0.3: 0.1 to the end, 0.2 left over
        const std::vector<std::string> events = Frames(1);
        EXPECT_NEAR(f->percent(), c.percentAfter, 1e-9);
        EXPECT_EQ(f->direction(), c.direction);
        EXPECT_EQ(events.front(), "end 1");
    }
    // A loop passes the nodes of the new lap in the same frame, and a huge step costs whole laps only.
    f->SetWrapMode(WrapMode::Loop);
    // The ping-pong case above left the follower travelling backward.
    f->SetDirection(Direction::Forward);
    f->SetPercent(0.9);
    f->SetFollowSpeed(4.0f);
    // 0.9 plus 0.4 leaves 0.3 in the new lap, just past point 1 at 0.25, so its node follows the
    // end event in the same frame.
    EXPECT_THAT(Frames(1), ElementsAre("end 1", "node 1"));
    // About a million laps in one step. Only the range of the result is checked, not the exact
    // percent.
    f->SetFollowSpeed(1e7f + 1.0f);
    Frames(1);
    EXPECT_GE(f->percent(), 0.0);
    EXPECT_LE(f->percent(), 1.0);
}

TEST_F(SplineFollowerTest, ClipRangeBoundsMotionAndEnds) {
    f->SetClipRange(0.6, 0.2);  // put in order
    EXPECT_DOUBLE_EQ(f->clipFrom(), 0.2);
    EXPECT_DOUBLE_EQ(f->clipTo(), 0.6);
    EXPECT_DOUBLE_EQ(f->percent(), 0.2) << "the present percent is clipped";
    EXPECT_DOUBLE_EQ(f->ClipPercent(0.9), 0.6);
    // The first step, 0.2 to 0.3, crosses point 1, and the fourth arrives at the clip limit 0.6.
    // The end event carries that limit rather than 1, and the fifth frame is silent.
    EXPECT_THAT(Frames(5), ElementsAre("node 1", "end 0.6"));
    EXPECT_DOUBLE_EQ(f->percent(), 0.6);
    f->SetWrapMode(WrapMode::Loop);
    Frames(1);
    // A loop wraps inside the clip range: the one unit past 0.6 is counted from 0.2, not from 0.
    EXPECT_NEAR(f->percent(), 0.3, 1e-9);
    f->SetPercent(0.95);
    EXPECT_DOUBLE_EQ(f->percent(), 0.6);
    LogCapture log;
    f->SetClipRange(std::nan(""), 0.5);
    EXPECT_DOUBLE_EQ(f->clipFrom(), 0.2);
    EXPECT_EQ(log.Count(LogType::Error), 1u);
}

TEST_F(SplineFollowerTest, MotionOffsetIsSidewaysAndUpInThePathFrame) {
    f->SetMotionOffset({2.0f, 1.0f});
    f->SetPercent(0.5);
    ExpectNear(f->transform()->position(), Vector3(2, 1, 5), 1e-5f, "right of +z is +x");

    SplineComputer* alongX = MakePath({{0, 0, 0}, {10, 0, 0}}, Splines::SplineType::Linear);
    f->SetSpline(alongX);
    f->SetPercent(0.5);
    ExpectNear(f->transform()->position(), Vector3(5, 1, -2), 1e-5f, "right of +x is -z (left-handed)");
    ExpectNear(f->transform()->forward(), Vector3::right, 1e-5f);

    f->SetMotionOffset({});
    f->SetRotationOffset({0, 30, 0});
    // The percent is already 0.5, so what matters about this call is that it places the object
    // again with the new rotation offset.
    f->SetPercent(0.5);
    EXPECT_NEAR(f->transform()->eulerAngles().y, 120.0f, 1e-3f) << "path yaw 90 then the offset";
    f->SetDirection(Direction::Backward);
    f->SetRotationOffset({});
    f->SetPercent(0.5);
    ExpectNear(f->transform()->forward(), Vector3::left, 1e-5f, "faces the travel direction");
}

TEST_F(SplineFollowerTest, ApplySwitchesKeepTheAxesThatAreOff) {
    SplineComputer* ramp = MakePath({{0, 0, 0}, {0, 10, 10}}, Splines::SplineType::Linear);
    f->SetSpline(ramp);
    f->transform()->SetPositionAndRotation({7, 7, 7}, Engine::Quaternion::Euler(0, 15, 0));
    f->motion().applyPositionX = false;
    f->motion().applyRotationX = false;
    f->motion().applyRotationZ = false;
    f->SetMotionOffset({3.0f, 0.0f});
    f->SetPercent(0.5);
    // The path is at (0, 5, 5) here. With x switched off the object keeps its own 7, and the
    // sideways offset of 3 is not added to it either.
    ExpectNear(f->transform()->position(), Vector3(7, 5, 5), 1e-4f);
    const Vector3 e = f->transform()->eulerAngles();
    EXPECT_NEAR(e.x, 0.0f, 1e-3f) << "no pitch although the ramp climbs";
    // The object began with a yaw of 15, so 0 shows that yaw was still written while pitch and
    // roll were left alone.
    EXPECT_NEAR(e.y, 0.0f, 1e-3f) << "yaw from the path";

    f->motion().applyPosition = false;
    f->SetPercent(0.8);
    // Percent 0.8 would be (0, 8, 8). With applyPosition off no axis is written, whatever the
    // switches for single axes say.
    ExpectNear(f->transform()->position(), Vector3(7, 5, 5), 1e-4f);
    f->motion().applyRotation = false;
    f->transform()->SetEulerAngles({0, 45, 0});
    f->SetPercent(0.1);
    EXPECT_NEAR(f->transform()->eulerAngles().y, 45.0f, 1e-3f);
}

TEST_F(SplineFollowerTest, DisabledFollowerNeitherMovesNorPlaces) {
    rt.RunFrames(2, 1.0f);
    f->SetEnabled(false);
    f->transform()->SetPosition({9, 9, 9});
    rt.RunFrames(2, 1.0f);
    f->SetPercent(0.7);
    ExpectNear(f->transform()->position(), Vector3(9, 9, 9), 1e-6f);
    EXPECT_NEAR(f->percent(), 0.7, 1e-9) << "the percent itself still changes";
    f->SetEnabled(true);
    ExpectNear(f->transform()->position(), Vector3(0, 0, 7), 1e-5f, "placed again when enabled");
}

TEST_F(SplineFollowerTest, JunctionSwitchFromInsideTheNodeEventKeepsTheDistancePastTheNode) {
    // Branch leaves the track's point 2 (z = 5) along +x. The handler follows the game's junction rule:
    // distance past the node on the old path, measured from the percent after the last motion.
    SplineComputer* branch = MakePath({{0, 0, 5}, {10, 0, 5}, {20, 0, 5}}, Splines::SplineType::Linear, false, "Branch");
    Splines::Node* junction = MakeNode({{track, 2}, {branch, 0}}, "Junction");
    double lastPercent = 0.0;
    // The motion event comes before the node event of the same frame, so the node handler finds
    // the percent reached after the crossing: 0.6 in the second frame.
    f->onMotionApplied().Subscribe([&] { lastPercent = f->percent(); });
    int switches = 0;
    f->onNode().Subscribe([&](const std::vector<NodePass>& passes) {
        Splines::Node* node = passes.front().node.get();
        // The node on point 1 is passed in the first frame and must not trigger the switch.
        if (node != junction) return;
        const Splines::NodeConnection* from = node->FindConnection(f->spline());
        const Splines::NodeConnection* to = node->FindConnection(branch);
        // A failing ASSERT returns only from this lambda, not from the test; the check on switches
        // below then catches it.
        ASSERT_TRUE(from && to);
        // From point 2 at 0.5 to 0.6 on the old track is 1 unit. It has to be measured as a
        // distance, because the same percent covers a different length on the 20 unit branch.
        const float distance = from->spline->CalculateLength(from->spline->GetPointPercent(from->pointIndex), lastPercent);
        f->SetSpline(to->spline.get());
        const double start = f->ClipPercent(to->spline->GetPointPercent(to->pointIndex));
        // One unit from the start of the branch is percent 0.05, or x 1. Event arguments are left
        // out, so the jump raises nothing while the handler is still running.
        f->SetPercent(to->spline->Travel(start, distance, f->direction()));
        ++switches;
    });
    f->SetFollowSpeed(3.0f);
    rt.RunFrames(2, 1.0f);  // z = 3, then z = 6: the second frame crosses point 2 at z = 5
    EXPECT_EQ(switches, 1);
    EXPECT_EQ(f->spline(), branch);
    ExpectNear(f->transform()->position(), Vector3(1, 0, 5), 1e-4f, "1 unit past the junction on the branch");
    EXPECT_THAT(j.Take(), ElementsAre("node 1", "node 2")) << "the switch stops the old path's motion";
    rt.Step(1.0f);
    ExpectNear(f->transform()->position(), Vector3(4, 0, 5), 1e-4f);
    EXPECT_THAT(j.Take(), ElementsAre()) << "the branch's own start node is behind the follower";
}

TEST_F(SplineFollowerTest, DestroyingFollowerOrPathMidMotionIsSafe) {
    int after = 0;
    // The step of 20 units would pass two nodes and the end, but the first node event destroys the
    // follower. From here on f must not be used, so the rest of the test works with a second
    // follower.
    f->onNode().Subscribe([&](const std::vector<NodePass>&) { Engine::DestroyImmediate(f->gameObject()); });
    f->onEndReached().Subscribe([&](double) { ++after; });
    f->SetFollowSpeed(20.0f);
    rt.Step(1.0f);
    EXPECT_EQ(after, 0) << "no events after the follower died in a handler";

    SplineFollower* g = Attach<SplineFollower>(track, "Other");
    rt.Step(1.0f);
    Engine::DestroyImmediate(track->gameObject());
    EXPECT_EQ(g->spline(), nullptr);
    rt.RunFrames(3, 1.0f);
    g->SetPercent(0.5);
    g->SetDistance(1.0f);
    // Without a path SetPercent still stores its value, while SetDistance has no length to travel
    // along and changes nothing.
    EXPECT_DOUBLE_EQ(g->percent(), 0.5);
}

}  // namespace

namespace {

struct SplineLoopTest : Scene {};

TEST_F(SplineLoopTest, ClosedLoopReportsTheNodeOnItsFirstPointOncePerLap) {
    // A 40-unit square loop, node on point 0 (percent 0, the same place as percent 1).
    SplineComputer* loop = MakePath({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}}, Splines::SplineType::Linear, true);
    MakeNode({{loop, 0}}, "Start");
    auto* f = Attach<SplineFollower>(loop);
    f->SetWrapMode(WrapMode::Loop);
    f->SetFollowSpeed(3.0f);
    int nodes = 0, ends = 0;
    f->onNode().Subscribe([&](const std::vector<NodePass>&) { ++nodes; });
    f->onEndReached().Subscribe([&](double) { ++ends; });
    rt.RunFrames(40, 1.0f);  // 120 units: three laps
    // A lap takes 13 and a third frames, so the first two crossings happen inside a step (39 to 42
    // and 78 to 81), while the last step lands exactly on the seam. Each must count once, though
    // the point is both the end of one lap and the start of the next.
    EXPECT_EQ(nodes, 3);
    EXPECT_EQ(ends, 3);
    EXPECT_NEAR(f->percent(), 0.0, 1e-9);
    ExpectNear(f->transform()->position(), Vector3(0, 0, 0), 1e-4f);
}

TEST_F(SplineLoopTest, PingPongReportsTheEndNodeOnceAtTheTurn) {
    SplineComputer* line = MakePath({{0, 0, 0}, {0, 0, 5}, {0, 0, 10}});
    MakeNode({{line, 2}}, "End");
    auto* f = Attach<SplineFollower>(line);
    f->SetWrapMode(WrapMode::PingPong);
    f->SetFollowSpeed(4.0f);
    Journal j;
    j.Watch(f);
    rt.RunFrames(4, 1.0f);  // 4, 8, 12 -> turns at 10 back to 8, then 4
    // The turn happens inside the third frame: 2 units up to the end and 2 back. The node there is
    // reported on arrival, before the end event, and not again on the way out.
    EXPECT_THAT(j.Take(), ElementsAre("node 2", "end 1"));
    EXPECT_NEAR(f->percent(), 0.4, 1e-9);
    rt.RunFrames(1, 1.0f);  // 4 -> 0, then 4 again going forward
    EXPECT_THAT(j.Take(), ElementsAre("begin 0"));
    // The step uses up its distance exactly at 0, and the direction has already turned although
    // nothing was travelled forward yet.
    EXPECT_EQ(f->direction(), Direction::Forward);
}

TEST_F(SplineLoopTest, EmptyStretchHoldsStillAndLateUpdateMethodStillAdvances) {
    // Two points in the same place give a path of length zero, where no distance can be turned
    // into a percent.
    SplineComputer* dot = MakePath({{1, 0, 1}, {1, 0, 1}});
    auto* still = Attach<SplineFollower>(dot);
    Journal j;
    j.Watch(still);
    rt.RunFrames(3, 1.0f);
    EXPECT_DOUBLE_EQ(still->percent(), 0.0) << "no jump to the end of a path of zero length";
    EXPECT_THAT(j.Take(), ElementsAre());

    SplineComputer* line = MakePath({{0, 0, 0}, {0, 0, 10}});
    auto* late = Attach<SplineFollower>(line);
    late->SetUpdateMethod(Splines::UpdateMethod::LateUpdate);
    // A value no percent can have, so a probe that never ran would show up in the check.
    double seenInUpdate = -1.0;
    struct Probe : Engine::Component {
        SplineFollower* f = nullptr;
        double* seen = nullptr;
        void Update() override { *seen = f->percent(); }
    };
    auto* probe = GameObject::Create("Probe")->AddComponent<Probe>();
    probe->f = late;
    probe->seen = &seenInUpdate;
    rt.RunFrames(2, 1.0f);
    EXPECT_NEAR(late->percent(), 0.2, 1e-9);
    // In the second frame the probe's Update runs before the follower's LateUpdate, so it reads
    // the 0.1 left by the first frame; only afterwards does the follower move on to 0.2.
    EXPECT_NEAR(seenInUpdate, 0.1, 1e-9) << "the Update pass still sees last frame's percent";
}

}  // namespace

// SplineProjector (cached and accurate projection of a target) and SplinePositioner (a fixed point).

#include <functional>
#include <vector>

#include "spline_fixtures.h"

using namespace spline_test;
using Splines::ProjectionMode;
using Splines::SplineComputer;
using Splines::SplinePositioner;
using Splines::SplineProjector;

namespace {

struct SplineProjectorTest : Scene {
    // A hairpin: out along x = 0, back along x = 2.
    SplineComputer* pin = nullptr;
    Engine::Transform* runner = nullptr;
    SplineProjector* proj = nullptr;

    void SetUp() override {
        // Each of the three segments covers a third of the percent range although the middle one
        // is only 2 units long. The way out is therefore 0 to 1/3, and the runner at z 5 is at 0.5
        // / 3.
        pin = MakePath({{0, 0, 0}, {0, 0, 10}, {2, 0, 10}, {2, 0, 0}}, Splines::SplineType::Linear, false, "Pin");
        runner = GameObject::Create("Runner")->transform();
        runner->SetPosition({0.2f, 0, 5});
        proj = GameObject::Create("Rig")->AddComponent<SplineProjector>();
        // The target is set before the path, because setting the path projects at once and should
        // already use the runner.
        proj->SetTarget(runner);
        proj->SetSpline(pin);
    }
};

TEST_F(SplineProjectorTest, SettingThePathProjectsAtOnce) {
    EXPECT_NEAR(proj->percent(), 0.5 / 3.0, 1e-6) << "readable before any frame";
    ExpectNear(proj->result().position, Vector3(0, 0, 5), 1e-4f);
    SplineComputer* other = MakePath({{5, 0, 0}, {5, 0, 20}}, Splines::SplineType::Linear);
    proj->SetSpline(other);
    EXPECT_NEAR(proj->percent(), 0.25, 1e-6);
}

TEST_F(SplineProjectorTest, PlacesItsObjectEachFrameWithTheOffset) {
    proj->SetMotionOffset({1.0f, 2.0f});
    int applied = 0;
    proj->onMotionApplied().Subscribe([&] { ++applied; });
    runner->SetPosition({0.3f, 0, 7});
    rt.Step();
    ExpectNear(proj->transform()->position(), Vector3(1, 2, 7), 1e-4f);
    ExpectNear(proj->transform()->forward(), Vector3::forward, 1e-5f);
    EXPECT_EQ(applied, 1);
    proj->motion().applyPositionX = false;
    proj->transform()->SetPosition({-3, 0, 0});
    rt.Step();
    // With x switched off neither the path nor the sideways offset of 1 touches it, while y still
    // gets its offset of 2.
    ExpectNear(proj->transform()->position(), Vector3(-3, 2, 7), 1e-4f);
    proj->SetEnabled(false);
    runner->SetPosition({0, 0, 1});
    rt.Step();
    // The percent stays at the 0.7 / 3 found for z 7; projecting the runner's new place would give
    // 0.1 / 3.
    EXPECT_NEAR(proj->percent(), 0.7 / 3.0, 1e-5) << "a disabled projector does not project";
}

TEST_F(SplineProjectorTest, CachedStaysOnItsStretchWhereAccurateJumps) {
    struct Case {
        ProjectionMode mode;
        float expectedX;
    };
    for (const Case& c : {Case{ProjectionMode::Cached, 0.0f}, Case{ProjectionMode::Accurate, 2.0f}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        runner->SetPosition({0.2f, 0, 5});
        proj->SetSpline(pin);  // full search onto the way out
        proj->SetMode(c.mode);
        rt.Step();
        // At x 1.1 the way out is 1.1 units away and the way back 0.9. A full search picks the way
        // back, while the cached one looks around its last answer and stays at x 0.
        runner->SetPosition({1.1f, 0, 5});  // now nearer the way back
        rt.Step();
        EXPECT_NEAR(proj->result().position.x, c.expectedX, 1e-4f);
        EXPECT_NEAR(proj->result().position.z, 5.0f, 1e-3f);
    }
    // Cached still follows a target moving along its stretch.
    proj->SetMode(ProjectionMode::Cached);
    runner->SetPosition({0.2f, 0, 5});
    // Setting the path searches all of it again, which puts the cached projector back on the way
    // out after the accurate case left it on the way back.
    proj->SetSpline(pin);
    for (float z = 5.0f; z <= 9.0f; z += 0.5f) {
        runner->SetPosition({0.4f, 0, z});
        rt.Step();
        EXPECT_NEAR(proj->result().position.z, z, 1e-3f);
    }
}

TEST_F(SplineProjectorTest, ClipRangeLimitsTheSearchAndTargetlessProjectsItself) {
    // On the way out 0.2 corresponds to z 6. The runner at z 9 lies beyond that, so the answer is
    // the limit itself.
    proj->SetClipRange(0.0, 0.2);
    runner->SetPosition({0, 0, 9});
    rt.Step();
    EXPECT_NEAR(proj->percent(), 0.2, 1e-9);
    // No target is set, so the projector uses its own position: it reads (-1, 0, 4) and moves
    // itself to the nearest point.
    SplineProjector* self = GameObject::Create("Self")->AddComponent<SplineProjector>();
    self->transform()->SetPosition({-1, 0, 4});
    self->SetSpline(pin);
    rt.Step();
    ExpectNear(self->transform()->position(), Vector3(0, 0, 4), 1e-4f, "snapped onto the path");
}

TEST_F(SplineProjectorTest, AStillTargetIsProjectedAgainWhenThePathOrTheClipRangeChanges) {
    // A target that stands still reuses the last answer; anything else that changes it must be seen.
    runner->SetPosition({0.3f, 0, 6});
    rt.Step();
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // The cases run in order on the same projector and path, and each starts from what the earlier
    // ones left. The clip range of 0 to 0.1, for example, still holds for all cases after it, so
    // reordering them changes what is tested.
    const std::vector<Case> cases = {
        {"a point moved", [&] { pin->SetPointPosition(1, {0.5f, 0, 12}); }},
        {"the path object moved", [&] { pin->transform()->SetPosition({0.4f, 0, 0.5f}); }},
        {"the clip range", [&] { proj->SetClipRange(0.0, 0.1); }},
        {"the percent set by hand", [&] { proj->SetPercent(0.9); }},
        {"another path", [&] { proj->SetSpline(MakePath({{3, 0, 0}, {3, 0, 20}})); }},
        {"the same path again", [&] { proj->SetSpline(pin); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        rt.Step();
        SplineComputer* path = proj->spline();
        // The expected percent comes from a fresh search of the present path within the present
        // clip range. The projector must match it exactly, without a tolerance, so an answer kept
        // from before the change does not pass.
        const double expected = proj->ClipPercent(path->Project(runner->position(), proj->clipFrom(), proj->clipTo()));
        EXPECT_EQ(proj->percent(), expected);
        EXPECT_TRUE(proj->result().position.Equals(path->Evaluate(expected).position));
        EXPECT_TRUE(proj->transform()->position().Equals(path->Evaluate(expected).position));
        // Nothing changed since the last frame, so a reused answer has to equal the one just
        // computed.
        rt.Step();  // standing still again
        EXPECT_EQ(proj->percent(), expected);
    }
}

TEST_F(SplineProjectorTest, AStillPoseIsWrittenAgainAfterAnotherWriteOrAMovedParent) {
    // Standing still, the projector leaves a transform alone that already holds its pose; it must notice
    // whatever else moved it.
    runner->SetPosition({0.3f, 0, 6});
    Engine::Transform* holder = GameObject::Create("Holder")->transform();
    proj->transform()->SetParent(holder);
    rt.Step();
    rt.Step();  // the same pose twice: from now on a repeat is left alone
    const Vector3 placed = proj->result().position;
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const std::vector<Case> cases = {
        {"its own position written", [&] { proj->transform()->SetPosition({5, 5, 5}); }},
        {"its own rotation written", [&] { proj->transform()->SetEulerAngles({0, 90, 0}); }},
        {"the parent moved", [&] { holder->SetPosition({1, 2, 3}); }},
        {"the parent turned", [&] { holder->SetEulerAngles({0, 45, 0}); }},
        {"another parent", [&] { proj->transform()->SetParent(GameObject::Create("Other")->transform(), false); }},
        {"no parent", [&] { proj->transform()->SetParent(nullptr, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        rt.Step();
        ExpectNear(proj->transform()->position(), placed, 1e-5f);
        ExpectNear(proj->transform()->forward(), Vector3::forward, 1e-5f);
        // A second frame at rest makes the pose a repeat again, so the next case also starts from
        // the state in which writing is skipped.
        rt.Step();
    }
}

using SplinePositionerTest = Scene;

TEST_F(SplinePositionerTest, PinsByPercentOrDistanceAndFollowsAMovedPath) {
    SplineComputer* track = MakePath({{0, 0, 0}, {0, 0, 4}, {0, 0, 20}}, Splines::SplineType::Linear, false, "Track");
    GameObject* ending = GameObject::Create("Ending");
    ending->SetActive(false);
    auto* pos = ending->AddComponent<SplinePositioner>();
    pos->SetSpline(track);
    // While the object is inactive, path and percent are only stored; activation below does the
    // placing.
    pos->SetPercent(1.0);
    ExpectNear(ending->transform()->position(), Vector3(0, 0, 0), 1e-6f, "inactive: not placed yet");
    ending->SetActive(true);
    ExpectNear(ending->transform()->position(), Vector3(0, 0, 20), 1e-5f, "placed on activation");

    pos->SetMotionOffset({-1.5f, 0.0f});
    pos->SetDistance(10.0f);
    ExpectNear(ending->transform()->position(), Vector3(-1.5f, 0, 10), 1e-4f);
    EXPECT_NEAR(pos->distance(), 10.0f, 1e-4f);
    // The segments are 4 and 16 units long and each covers half the percent range. Distance 10 is
    // 6 units into the second: 0.5 + (6 / 16) / 2 = 0.6875.
    EXPECT_NEAR(pos->percent(), 0.5 + 6.0 / 32.0, 1e-6) << "percent is per segment, distance is even";

    track->transform()->SetPosition({0, 3, 0});
    // The pin is not told about the moved path, so it is placed again during the frame.
    rt.Step();
    ExpectNear(ending->transform()->position(), Vector3(-1.5f, 3, 10), 1e-4f, "the path moved, the pin too");
    pos->SetEnabled(false);
    track->transform()->SetPosition({0, 6, 0});
    rt.Step();
    ExpectNear(ending->transform()->position(), Vector3(-1.5f, 3, 10), 1e-4f);
    // Enabling places the object at once: no frame runs between this call and the check that finds
    // it at height 6.
    pos->SetEnabled(true);
    ExpectNear(ending->transform()->position(), Vector3(-1.5f, 6, 10), 1e-4f);
    Engine::DestroyImmediate(track->gameObject());
    // With the path gone, setting a distance and running a frame must both cope with a null path.
    pos->SetDistance(2.0f);
    rt.Step();
    EXPECT_EQ(pos->spline(), nullptr);
}

}  // namespace

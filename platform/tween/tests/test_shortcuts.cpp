// Transform, colour and value shortcuts, rotation modes, punch and shake.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tween_fixture.h"

using namespace Engine;
using namespace Tweening;
using tweentest::TweenTest;

namespace {

// Starts a shortcut, steps it in 0.125 s frames and reads back the transform or a captured
// variable. The object hangs under a parent moved to x = 10, so world and local positions differ
// and a shortcut working in the wrong space shows up. Linear ease is set where a half-way value is
// worked out by hand; tests that look only at the end value may keep the default ease. The fields
// must keep their order, since each initialiser uses the one before it.
struct TweenShortcuts : TweenTest {
    GameObject* parent = GameObject::Create("Parent");
    GameObject* go = GameObject::Create("Object", parent->transform());
    Transform* t = go->transform();
    TweenShortcuts() { parent->transform()->SetPosition(Vector3(10, 0, 0)); }
};

::testing::AssertionResult SameRotation(Quaternion a, Quaternion b, float degrees = 0.05f) {
    // Compares the angle between the rotations, not their components: one rotation can be written
    // as several Euler triples and as two quaternions of opposite sign.
    const float angle = Quaternion::Angle(a, b);
    if (angle <= degrees) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rotations differ by " << angle << " degrees";
}

TEST_F(TweenShortcuts, WorldAndLocalMovesWholeAndPerAxis) {
    // The world origin lies 10 to the left of the parent, hence the local x of -10 at the end.
    Move(t, Vector3(0, 0, 0), 1.0f).SetEase(Ease::Linear);
    Frames(8);
    EXPECT_EQ(t->localPosition(), Vector3(-10, 0, 0));

    LocalMove(t, Vector3(1, 2, 3), 1.0f).SetEase(Ease::Linear);
    // Half way from (-10, 0, 0) to (1, 2, 3) is (-4.5, 1, 1.5). The end is local, so in world
    // space it lands on 10 + 1 = 11.
    Frames(4);
    EXPECT_EQ(t->localPosition(), Vector3(-4.5f, 1, 1.5f));
    Frames(4);
    EXPECT_EQ(t->position(), Vector3(11, 2, 3));

    // Per axis: only that component moves; others may be changed meanwhile.
    MoveY(t, 6.0f, 1.0f).SetEase(Ease::Linear);
    LocalMoveZ(t, 7.0f, 1.0f).SetEase(Ease::Linear);
    Frames(4);
    // Changes x while the y and z tweens are running. If either wrote back a whole position taken
    // at its start, x would return to 11.
    t->SetPosition(Vector3(20, t->position().y, t->position().z));
    Frames(4);
    EXPECT_EQ(t->position(), Vector3(20, 6, 7));
    // Both zero-length moves write x on the next frame. The first puts it at world 30, the second
    // at local 1, which is world 11 and is what remains.
    MoveX(t, 30.0f, 0.0f);
    LocalMoveX(t, 1.0f, 0.0f);  // runs after MoveX in the same pass
    Frames(1);
    EXPECT_EQ(t->position(), Vector3(11, 6, 7));
}

TEST_F(TweenShortcuts, MoveWithAnimationCurveEaseAndSnapping) {
    MoveY(t, 4.0f, 1.0f).SetEase(AnimationCurve::EaseInOut(0, 0, 1, 1));
    // The last argument turns snapping on. This moves the parent along x only, so the child's y
    // can be checked on its own.
    Move(parent->transform(), Vector3(12.5f, 0, 0), 1.0f, true).SetEase(Ease::Linear);
    Frames(4);
    EXPECT_NEAR(t->position().y, 2.0f, 1e-4f);  // the S curve's middle
    EXPECT_FLOAT_EQ(parent->transform()->position().x, 11.0f);  // 11.25 snapped
    Frames(4);
    EXPECT_FLOAT_EQ(parent->transform()->position().x, 12.0f);  // 12.5 rounds to even
}

TEST_F(TweenShortcuts, RotateModes) {
    // For the two Fast modes param holds the angles to reach; for the two AxisAdd modes it holds a
    // turn added to the start.
    struct Case {
        RotateMode mode;
        Vector3 start, param;
        Vector3 halfway;  // Euler angles expected half way
        Vector3 end;      // Euler angles expected at the end
    };
    // Fast goes from 350 to 10 by the 20 degree arc through 0. FastBeyond360 keeps the full 540,
    // so half way is 270 and the end looks like 180. LocalAxisAdd has turned -90 about its own z
    // half way, written as 270. WorldAxisAdd goes from 90 to 180 through 135.
    const Case cases[] = {
        {RotateMode::Fast, {0, 350, 0}, {0, 10, 0}, {0, 0, 0}, {0, 10, 0}},
        {RotateMode::FastBeyond360, {0, 0, 0}, {0, 540, 0}, {0, 270, 0}, {0, 180, 0}},
        {RotateMode::LocalAxisAdd, {0, 90, 0}, {0, 0, -180}, {0, 90, 270}, {0, 90, 180}},
        {RotateMode::WorldAxisAdd, {0, 90, 0}, {0, 90, 0}, {0, 135, 0}, {0, 180, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Clear();
        t->SetLocalEulerAngles(c.start);
        LocalRotate(t, c.param, 1.0f, c.mode).SetEase(Ease::Linear);
        Frames(4);
        EXPECT_TRUE(SameRotation(t->localRotation(), Quaternion::Euler(c.halfway)));
        Frames(4);
        EXPECT_TRUE(SameRotation(t->localRotation(), Quaternion::Euler(c.end)));
    }
}

TEST_F(TweenShortcuts, WorldRotationsQuaternionsAndLookAt) {
    // Turning the parent separates the two spaces: identity in world space is a local turn of -90
    // degrees, so mixing up Rotate and LocalRotate would fail.
    parent->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    Rotate(t, Vector3(0, 0, 0), 1.0f);
    Frames(8);
    EXPECT_TRUE(SameRotation(t->rotation(), Quaternion::identity));
    LocalRotateQuaternion(t, Quaternion::Euler(30, 0, 0), 1.0f);
    Frames(8);
    EXPECT_TRUE(SameRotation(t->localRotation(), Quaternion::Euler(30, 0, 0)));
    RotateQuaternion(t, Quaternion::Euler(0, 45, 0), 1.0f);
    Frames(8);
    EXPECT_TRUE(SameRotation(t->rotation(), Quaternion::Euler(0, 45, 0)));

    // LookAt takes a point, not a direction, so the target is built from the object's own
    // position; 5 units along -z gives a forward of (0, 0, -1).
    LookAt(t, t->position() + Vector3(0, 0, -5), 1.0f);
    Frames(8);
    EXPECT_EQ(t->forward(), Vector3(0, 0, -1));
}

TEST_F(TweenShortcuts, ScaleUniformVectorRelativeAndFrom) {
    Scale(t, 2.0f, 1.0f);
    Frames(8);
    EXPECT_EQ(t->localScale(), Vector3(2, 2, 2));
    // Relative adds to the scale present at the start: 2 + 0.1 = 2.1.
    Scale(t, Vector3(0.1f, 0.1f, 0.1f), 0.5f).SetRelative();
    Frames(4);
    EXPECT_EQ(t->localScale(), Vector3(2.1f, 2.1f, 2.1f));
    // From applies its start at once, so zero is visible before any frame runs, and the scale
    // found at the call, 2.1, becomes the end.
    Scale(t, 0.0f, 0.5f).From();  // pops up from nothing to the present scale
    EXPECT_EQ(t->localScale(), Vector3::zero);
    Frames(4);
    EXPECT_EQ(t->localScale(), Vector3(2.1f, 2.1f, 2.1f));
}

TEST_F(TweenShortcuts, PunchReachesThePunchAndSpringsBackToTheStart) {
    t->SetLocalScale(Vector3::one);
    // Two swings in 1 s take 0.5 s each, so a quarter swing is 0.125 s, exactly one frame, and
    // shows 1 + 0.5. An ease other than linear would move the peak off that frame.
    PunchScale(t, Vector3(0.5f, 0.5f, 0.5f), 1.0f, 2, 1.0f).SetEase(Ease::Linear);
    Frames(1);  // first peak at a quarter of a swing
    EXPECT_EQ(t->localScale(), Vector3(1.5f, 1.5f, 1.5f));
    float lowest = 1.0f;
    // These seven frames finish the second, so the last one must be back on the start. The lowest
    // value on the way shows how far it swung below.
    for (int i = 0; i < 7; ++i) {
        Frames(1);
        lowest = std::min(lowest, t->localScale().x);
    }
    EXPECT_LT(lowest, 0.9f);  // elasticity 1 swings past the start
    EXPECT_EQ(t->localScale(), Vector3::one);

    // Elasticity 0 never goes past the start.
    t->SetLocalPosition(Vector3::zero);
    PunchPosition(t, Vector3(0, 1, 0), 1.0f, 3, 0.0f);
    // Every frame is checked, since passing the start even once in mid-swing breaks the rule; the
    // tiny allowance is for float rounding.
    for (int i = 0; i < 8; ++i) {
        Frames(1);
        EXPECT_GE(t->localPosition().y, -1e-6f);
    }
    EXPECT_EQ(t->localPosition(), Vector3::zero);

    t->SetLocalRotation(Quaternion::Euler(0, 30, 0));
    PunchRotation(t, Vector3(0, 0, 20), 0.5f, 1, 1.0f);
    Frames(4);
    EXPECT_TRUE(SameRotation(t->localRotation(), Quaternion::Euler(0, 30, 0), 1e-3f));
}

std::vector<Vector3> ShakePath(Runtime& rt, Transform* t, int seed) {
    // Seeding and resetting the position come before the shake is made, so equal seeds begin from
    // equal conditions. Eight frames of 0.125 s cover the full second, which makes the last entry
    // the resting place.
    SetRandomSeed(seed);
    t->SetLocalPosition(Vector3(1, 1, 1));
    ShakePosition(t, 1.0f, Vector3(0.5f, 1.0f, 0.0f), 10, 90.0f).SetEase(Ease::Linear);
    std::vector<Vector3> path;
    for (int i = 0; i < 8; ++i) {
        rt.RunFrames(1, 0.125f);
        path.push_back(t->localPosition());
    }
    return path;
}

TEST_F(TweenShortcuts, ShakeIsBoundedSeededAndEndsOnTheStart) {
    const std::vector<Vector3> a = ShakePath(rt, t, 7);
    const std::vector<Vector3> b = ShakePath(rt, t, 7);
    const std::vector<Vector3> c = ShakePath(rt, t, 8);
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(a[i].Equals(b[i])) << i;
    // Another seed must give another path; index 2 is 0.375 s in, well before all paths meet again
    // at the start.
    EXPECT_FALSE(a[2].Equals(c[2]));
    bool moved = false;
    for (const Vector3& p : a) {
        const Vector3 d = p - Vector3(1, 1, 1);
        EXPECT_LE(std::fabs(d.x), 0.5f + 1e-5f);
        EXPECT_LE(std::fabs(d.y), 1.0f + 1e-5f);
        EXPECT_FLOAT_EQ(d.z, 0.0f);  // no strength on z
        // A shake that never moved would pass the limits above, so at least one sample has to be
        // more than 0.1 units away.
        moved = moved || d.sqrMagnitude() > 0.01f;
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(a.back(), Vector3(1, 1, 1));
}

TEST_F(TweenShortcuts, ShakeRotationStaysOnItsAxisAndShakesEndOnTheStart) {
    t->SetLocalRotation(Quaternion::identity);
    // Strength on z alone must leave the other Euler angles at zero. This shake and the scale
    // shake run together on one transform, and both last 0.5 s, the four frames below.
    ShakeRotation(t, 0.5f, Vector3(0, 0, 30), 4, 90.0f);
    t->SetLocalScale(Vector3::one);
    ShakeScale(go->transform(), 0.5f, 0.1f, 10, 50.0f);
    for (int i = 0; i < 4; ++i) {
        Frames(1);
        const Vector3 e = t->localEulerAngles();
        EXPECT_NEAR(e.x, 0.0f, 1e-3f);
        EXPECT_NEAR(e.y, 0.0f, 1e-3f);
    }
    EXPECT_TRUE(SameRotation(t->localRotation(), Quaternion::identity, 1e-3f));
    EXPECT_EQ(t->localScale(), Vector3::one);
}

TEST_F(TweenShortcuts, ColourFadeAndValue) {
    Engine::Color colour(1, 0, 0, 1);
    auto get = [&] { return colour; };
    auto set = [&](Engine::Color c) { colour = c; };
    // Fade moves alpha only: 1 to 0 over a second, so 0.5 after four frames.
    Fade(get, set, 0.0f, 1.0f).SetEase(Ease::Linear);
    Frames(4);
    EXPECT_FLOAT_EQ(colour.a, 0.5f);
    colour.g = 1;  // other channels are left to whoever changes them
    Frames(4);
    EXPECT_EQ(colour, Engine::Color(1, 1, 0, 0));

    // The tween function and the engine's type share the name Color and both namespaces are
    // imported, so each use is qualified. The start is the colour left above, (1, 1, 0, 0), which
    // puts every channel at 0.5 half way.
    Tweening::Color(get, set, Engine::Color(0, 0, 1, 1), 0.5f).SetEase(Ease::Linear);
    Frames(2);
    EXPECT_EQ(colour, Engine::Color(0.5f, 0.5f, 0.5f, 0.5f));

    std::vector<float> values;
    Value(-70.0f, 70.0f, 1.0f, [&](float v) { values.push_back(v); }).SetEase(Ease::Linear);
    Frames(8);
    // One call for each frame and none for the start value. The check has to stop the test on
    // failure, because the lines below index into the vector.
    ASSERT_EQ(values.size(), 8u);
    EXPECT_FLOAT_EQ(values[3], 0.0f);
    EXPECT_FLOAT_EQ(values.back(), 70.0f);
}

TEST_F(TweenShortcuts, ShortcutsAreFoundByTheirTransform) {
    Move(t, Vector3::one, 1.0f);
    Scale(t, 3.0f, 1.0f);
    EXPECT_TRUE(IsTweening(t));
    // Neither call named a target: the shortcuts file their tweens under the transform they move,
    // and Kill returns how many it found there.
    EXPECT_EQ(Kill(t), 2);
    EXPECT_FALSE(IsTweening(t));
}

}  // namespace

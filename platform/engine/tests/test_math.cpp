/*
 * Checks the engine's maths types through plain values, without a runtime or game objects:
 * rotations, scalar helpers, vectors, colours, boxes, matrices, curves, rays and planes. Many
 * tests walk a small table of inputs and expected results. Values that pass through float
 * trigonometry are compared with a tolerance by Near or SameRotation, while results that must be
 * exact use Equals or EXPECT_EQ. The expected values fix the conventions: left-handed axes with y
 * up and z forward, and angles in degrees. They also fix what degenerate input gives, such as NaN,
 * zero vectors or singular matrices.
 */
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cstdint>
#include <cmath>
#include <limits>

#include "engine/curve.h"
#include "engine/math.h"
#include "engine/random.h"

using namespace Engine;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

::testing::AssertionResult Near(Vector3 a, Vector3 b, float tol = 1e-4f) {
    // The tolerance bounds the length of the difference, not each component. A NaN on either side
    // makes the comparison false and so ends in the failure branch.
    if ((a - b).magnitude() <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

// Same rotation (q and -q are the same rotation): the rotated axes agree within tolDegrees.
// Comparing rotated vectors avoids the float acos blow-up near a dot product of 1.
::testing::AssertionResult SameRotation(Quaternion a, Quaternion b, float tolDegrees = 0.01f) {
    a = Quaternion::Normalize(a);
    b = Quaternion::Normalize(b);
    // A point at distance 1 from the axis moves by a chord of 2 * sin(angle / 2). For 0.01 degrees
    // that is about 0.000175.
    const float tol = 2.0f * std::sin(0.5f * tolDegrees * Mathf::Deg2Rad);  // chord of the allowed arc
    // A single axis would not do, since a turn about that very axis leaves it in place.
    for (const Vector3& axis : {Vector3::right, Vector3::up, Vector3::forward}) {
        const float err = ((a * axis) - (b * axis)).magnitude();
        // Written as a negated <= so that a NaN error counts as a failure; err > tol would let it
        // pass.
        if (!(err <= tol)) {
            return ::testing::AssertionFailure() << "rotated axis differs by " << err << " (allowed " << tol << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// Measures across the wrap, so 359.9999 and 0 differ by 0.0001 and not by almost a full turn.
float AngleDiff(float a, float b) { return std::fabs(Mathf::DeltaAngle(a, b)); }

}  // namespace

// ---- Euler convention --------------------------------------------------------------------------

TEST(QuaternionEuler, SingleAxesFollowLeftHandedYUp) {
    // Quarter and half turns carry one axis onto another, so the expected vectors can be read off
    // without any trigonometry.
    struct Case {
        Vector3 euler, input, expected;
    } cases[] = {
        {{0, 90, 0}, Vector3::forward, Vector3::right},   // yaw right
        {{0, -90, 0}, Vector3::forward, Vector3::left},
        {{90, 0, 0}, Vector3::forward, Vector3::down},    // pitch down
        {{-90, 0, 0}, Vector3::forward, Vector3::up},
        {{0, 0, 90}, Vector3::right, Vector3::up},        // roll
        {{0, 180, 0}, Vector3::forward, Vector3::back},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(Near(Quaternion::Euler(c.euler) * c.input, c.expected))
            << c.euler.x << "," << c.euler.y << "," << c.euler.z;
    }
}

TEST(QuaternionEuler, AppliesZThenXThenY) {
    // x then y: forward pitches to down, yaw keeps it down. (y first would give right.)
    EXPECT_TRUE(Near(Quaternion::Euler(90, 90, 0) * Vector3::forward, Vector3::down));
    // z then x: right rolls to up, pitch turns up to forward. (x first would give up.)
    EXPECT_TRUE(Near(Quaternion::Euler(90, 0, 90) * Vector3::right, Vector3::forward));
    // And the closed form equals the composition Ry * Rx * Rz for arbitrary angles.
    const Vector3 angles[] = {{30, 45, 60}, {-120, 10, 250}, {89, -179, 3}, {400, -725, 0.5f}};
    for (const Vector3& e : angles) {
        // A quaternion product applies its right-hand factor first, so this chain turns about z,
        // then x, then y.
        const Quaternion composed = Quaternion::AngleAxis(e.y, Vector3::up) * Quaternion::AngleAxis(e.x, Vector3::right) *
                                    Quaternion::AngleAxis(e.z, Vector3::forward);
        // Angles beyond a full turn may flip the sign of the quaternion: 400 degrees gives the
        // negative of 40. SameRotation accepts that, where a component comparison would not.
        EXPECT_TRUE(SameRotation(Quaternion::Euler(e), composed, 0.001f));
    }
}

TEST(QuaternionEuler, EulerAnglesRoundTripIntoZeroTo360) {
    struct Case {
        // Inputs keep x within 90 degrees of zero after wrapping. Beyond that, the same rotation
        // has another triple with x in that range, and a comparison by angle would fail although
        // the rotation is right.
        Vector3 in, out;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{30, 45, 60}, {30, 45, 60}},
        {{-10, -20, -30}, {350, 340, 330}},
        {{10, 370, 725}, {10, 10, 5}},
        {{-0.0001f, 0, 0}, {359.9999f, 0, 0}},
        {{89, 200, 300}, {89, 200, 300}},
    };
    for (const auto& c : cases) {
        const Vector3 e = Quaternion::Euler(c.in).eulerAngles();
        EXPECT_LT(AngleDiff(e.x, c.out.x), 0.01f) << e.x;
        EXPECT_LT(AngleDiff(e.y, c.out.y), 0.01f) << e.y;
        EXPECT_LT(AngleDiff(e.z, c.out.z), 0.01f) << e.z;
        // The range is half open. Adding 360 to a tiny negative angle can round to exactly 360,
        // which must not be returned, and -0.0 would pass the >= 0 check, hence the separate sign
        // test.
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.0f);
            EXPECT_LT(e[i], 360.0f);
            EXPECT_FALSE(std::signbit(e[i]));
        }
    }
}

TEST(QuaternionEuler, ManyRotationsRebuildFromTheirEulerAngles) {
    // The fixed seed makes a failing index i reproducible.
    RandomGenerator rng(7);
    for (int i = 0; i < 2000; ++i) {
        const Quaternion q = rng.rotation();
        // The rotation is compared and not the angles, because different triples can describe the
        // same rotation.
        EXPECT_TRUE(SameRotation(Quaternion::Euler(q.eulerAngles()), q, 0.05f)) << i;
    }
    // Poles: x = +-90 puts the whole turn into y, and the rotation still rebuilds.
    for (const Vector3& e : {Vector3(90, 30, 0), Vector3(90, 0, 40), Vector3(-90, 10, 70), Vector3(270, 5, 5)}) {
        // At x = 90 the y and z turns share one axis and y - z alone matters, so (90, 0, 40) is
        // the same rotation as (90, 320, 0). At x = -90 the sum y + z matters instead.
        const Quaternion q = Quaternion::Euler(e);
        const Vector3 back = q.eulerAngles();
        EXPECT_TRUE(SameRotation(Quaternion::Euler(back), q, 0.05f));
        EXPECT_FLOAT_EQ(back.z, 0.0f);
    }
}

// ---- quaternion operations ---------------------------------------------------------------------

TEST(Quaternion, LookRotationPointsForwardAndKeepsUpUpwards) {
    // The directions have different lengths, since LookRotation has to normalise them itself. The
    // fourth one points almost straight down, close to where the default up vector stops being
    // usable.
    const Vector3 directions[] = {{1, 0, 1}, {0, 0, -1}, {-3, 2, 0.5f}, {0.001f, -1, 0}, {5, 0, 0}};
    for (const Vector3& d : directions) {
        const Quaternion q = Quaternion::LookRotation(d);
        EXPECT_TRUE(Near(q * Vector3::forward, d.normalized())) << d.x << "," << d.y << "," << d.z;
        const Vector3 up = q * Vector3::up;
        EXPECT_NEAR(Vector3::Dot(up, d.normalized()), 0.0f, 1e-4f);
        // Perpendicular to the direction is not enough, as an upside-down rotation would satisfy
        // that too; up must not point below the horizon.
        EXPECT_GE(up.y, -1e-4f);
        EXPECT_NEAR((q * Vector3::right).y, 0.0f, 1e-4f);  // no roll
    }
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::forward), Quaternion::identity));
    EXPECT_NEAR(Quaternion::LookRotation(Vector3::right).eulerAngles().y, 90.0f, 1e-3f);
    // Custom up: looking forward with up = right is a roll of -90 about z.
    EXPECT_TRUE(Near(Quaternion::LookRotation(Vector3::forward, Vector3::right) * Vector3::up, Vector3::right));
}

TEST(Quaternion, LookRotationDegenerateInputsGiveUsableRotations) {
    // A zero or NaN direction gives nothing to face, so the result is no rotation at all instead
    // of a quaternion full of NaN.
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::zero), Quaternion::identity));
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3(kNaN, 0, 0)), Quaternion::identity));
    // Up parallel to forward: still faces the direction.
    EXPECT_TRUE(Near(Quaternion::LookRotation(Vector3::up) * Vector3::forward, Vector3::up));
    // With up equal to forward their cross product is zero and gives no sideways axis. The roll is
    // then a free choice, so the facing direction is checked and nothing else.
    EXPECT_TRUE(Near(Quaternion::LookRotation(Vector3::down, Vector3::down) * Vector3::forward, Vector3::down));
}

TEST(Quaternion, FromToRotationMapsFromOntoTo) {
    // Up to down and right to left are half turns, where the cross product vanishes and many axes
    // are equally good. The last pair is parallel with different lengths and needs no turn.
    const std::pair<Vector3, Vector3> cases[] = {
        {Vector3::forward, Vector3::right}, {Vector3(1, 2, 3), Vector3(-2, 0.5f, 1)},
        {Vector3::up, Vector3::down},       {Vector3::right, Vector3::left},
        {Vector3(2, 0, 0), Vector3(7, 0, 0)},
    };
    for (const auto& [from, to] : cases) {
        // Lengths are ignored by the rotation, so both sides are compared as unit vectors.
        EXPECT_TRUE(Near(Quaternion::FromToRotation(from, to) * from.normalized(), to.normalized()));
    }
    EXPECT_TRUE(SameRotation(Quaternion::FromToRotation(Vector3::zero, Vector3::up), Quaternion::identity));
}

TEST(Quaternion, SlerpAndLerpHitTheirEndPointsAndClamp) {
    const Quaternion a = Quaternion::Euler(10, 20, 30);
    const Quaternion b = Quaternion::Euler(-40, 170, 5);
    // Both functions have the same signature, so one loop body covers them. Adding an overload to
    // either would make its address ambiguous here.
    for (auto interp : {&Quaternion::Slerp, &Quaternion::Lerp}) {
        EXPECT_TRUE(SameRotation(interp(a, b, 0.0f), a));
        EXPECT_TRUE(SameRotation(interp(a, b, 1.0f), b));
        // t is clamped to 0..1, so values outside stop at the nearer end instead of extrapolating.
        EXPECT_TRUE(SameRotation(interp(a, b, -3.0f), a));
        EXPECT_TRUE(SameRotation(interp(a, b, 7.0f), b));
        const Quaternion mid = interp(a, b, 0.5f);
        // A straight blend of two unit quaternions is shorter than 1 in between, so Lerp has to
        // normalise its result.
        EXPECT_NEAR(std::sqrt(Quaternion::Dot(mid, mid)), 1.0f, 1e-5f);
    }
    // Slerp turns at constant speed: half way is half the angle.
    EXPECT_NEAR(Quaternion::Angle(a, Quaternion::Slerp(a, b, 0.5f)), Quaternion::Angle(a, b) * 0.5f, 0.01f);
    // Checked for Slerp alone: a normalised straight blend hits the half-way angle but does not
    // turn at constant speed.
    EXPECT_NEAR(Quaternion::Angle(a, Quaternion::Slerp(a, b, 0.25f)), Quaternion::Angle(a, b) * 0.25f, 0.01f);
    // The shorter way round even when b is given with the opposite sign.
    const Quaternion negB(-b.x, -b.y, -b.z, -b.w);
    // negB is the same rotation as b. Blending towards it without a sign check could take the long
    // way round and end up at a different middle.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, negB, 0.5f), Quaternion::Slerp(a, b, 0.5f)));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, negB, 0.5f), Quaternion::Lerp(a, b, 0.5f)));
}

TEST(Quaternion, AngleRotateTowardsInverseAndEquality) {
    const Quaternion yaw90 = Quaternion::AngleAxis(90, Vector3::up);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, yaw90), 90.0f, 1e-3f);
    // Compared exactly with 0: rounding in the dot product must not leave a small angle between a
    // rotation and itself, whichever sign it carries.
    EXPECT_EQ(Quaternion::Angle(yaw90, Quaternion(-yaw90.x, -yaw90.y, -yaw90.z, -yaw90.w)), 0.0f);
    EXPECT_EQ(Quaternion::Angle(yaw90, yaw90), 0.0f);

    const Quaternion stepped = Quaternion::RotateTowards(Quaternion::identity, yaw90, 30.0f);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, stepped), 30.0f, 0.01f);
    // The step of 500 degrees exceeds the 90 available, so it stops on the target.
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(Quaternion::identity, yaw90, 500.0f), yaw90));

    const Quaternion q = Quaternion::Euler(12, 34, 56);
    EXPECT_TRUE(SameRotation(q * Quaternion::Inverse(q), Quaternion::identity, 0.001f));
    EXPECT_TRUE(Near(Quaternion::Inverse(q) * (q * Vector3(1, 2, 3)), Vector3(1, 2, 3)));
    // A zero quaternion has no inverse, as its squared length would be the divisor; the result
    // counts as the identity rotation.
    EXPECT_TRUE(SameRotation(Quaternion::Inverse(Quaternion(0, 0, 0, 0)), Quaternion::identity));

    // 56.00001 is a different float from 56, so this exercises the tolerance of ==, while one
    // whole degree is too much for it.
    EXPECT_TRUE(q == Quaternion::Euler(12, 34, 56.00001f));
    EXPECT_FALSE(q == Quaternion::Euler(12, 34, 57));
    EXPECT_TRUE(SameRotation(Quaternion::Normalize(Quaternion(0, 0, 0, 0)), Quaternion::identity));

    float angle = 0;
    Vector3 axis;
    // The axis has length 2 on purpose. It is normalised on the way in, so a unit axis and the
    // unchanged angle come back.
    Quaternion::AngleAxis(70, Vector3(0, 0, 2)).ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, 70.0f, 1e-3f);
    EXPECT_TRUE(Near(axis, Vector3::forward));
}

// ---- Mathf -------------------------------------------------------------------------------------

TEST(Mathf, RoundingIsHalfToEvenAndGuarded) {
    // Halves go to the even neighbour: 0.5 gives 0, 1.5 gives 2, 2.5 gives 2. Two rows defeat the
    // shortcut of adding 0.5 and flooring: 0.49999997 + 0.5 rounds up to 1 in float, and at
    // 8388609 floats have no fraction bits left, so the added half rounds to 8388610.
    struct Case {
        float in;
        int round;
        int floor;
        int ceil;
    } cases[] = {
        {0.5f, 0, 0, 1},     {1.5f, 2, 1, 2},      {2.5f, 2, 2, 3},    {3.5f, 4, 3, 4},
        {-0.5f, 0, -1, 0},   {-1.5f, -2, -2, -1},  {-2.5f, -2, -3, -2}, {2.4999998f, 2, 2, 3},
        {2.5000002f, 3, 2, 3}, {0.49999997f, 0, 0, 1}, {-7.0f, -7, -7, -7}, {8388609.0f, 8388609, 8388609, 8388609},
        {kNaN, 0, 0, 0},     {kInf, INT_MAX, INT_MAX, INT_MAX}, {-kInf, INT_MIN, INT_MIN, INT_MIN},
        {3e9f, INT_MAX, INT_MAX, INT_MAX}, {-3e9f, INT_MIN, INT_MIN, INT_MIN},
        {2147483520.0f, 2147483520, 2147483520, 2147483520},
    };
    // Converting a NaN or an out-of-range float to int is undefined in C++, so NaN must give 0 and
    // large values must stop at INT_MAX or INT_MIN. 2147483520 is the largest float below 2^31 and
    // still has to convert exactly.
    for (const auto& c : cases) {
        EXPECT_EQ(Mathf::RoundToInt(c.in), c.round) << c.in;
        EXPECT_EQ(Mathf::FloorToInt(c.in), c.floor) << c.in;
        EXPECT_EQ(Mathf::CeilToInt(c.in), c.ceil) << c.in;
    }
    EXPECT_EQ(Mathf::Round(2.5f), 2.0f);
    EXPECT_EQ(Mathf::Round(-3.5f), -4.0f);
    EXPECT_EQ(Mathf::Round(1.25f), 1.0f);
    // Round returns a float and can pass NaN through, unlike RoundToInt, which has to choose an
    // integer.
    EXPECT_TRUE(std::isnan(Mathf::Round(kNaN)));
}

TEST(Mathf, ApproximatelyIsRelativeWithAFloorNearZero) {
    // The allowed difference grows with the operands: 0.5 is accepted at 1e6, while 0.00001 is
    // refused at 1. Near zero a relative tolerance shrinks to nothing, so a tiny floor takes over
    // that admits 1e-45 but not 1e-40.
    struct Case {
        float a, b;
        bool expected;
    } cases[] = {
        {1.0f, 1.0f + 1e-7f, true}, {1.0f, 1.00001f, false},      {0.0f, 0.0f, true},
        {0.0f, 1e-45f, true},       {0.0f, 1e-40f, false},        {1e6f, 1e6f + 0.5f, true},
        {1e6f, 1e6f + 2.0f, false}, {-5.0f, -5.0000001f, true},   {5.0f, -5.0f, false},
    };
    for (const auto& c : cases) EXPECT_EQ(Mathf::Approximately(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST(Mathf, MoveTowardsNeverOvershoots) {
    // The rows cover a step short of the target, past it, exactly onto it, downwards, and from the
    // target itself.
    struct Case {
        float current, target, maxDelta, expected;
    } cases[] = {
        {0, 10, 3, 3}, {0, 10, 30, 10}, {10, 0, 4, 6}, {5, 5, 1, 5}, {0, -1, 0.25f, -0.25f}, {0, 10, 10, 10},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(Mathf::MoveTowards(c.current, c.target, c.maxDelta), c.expected);

    // The target is 5 away, so a step of 2.5 covers half of (3, 4, 0).
    EXPECT_TRUE(Near(Vector3::MoveTowards(Vector3::zero, Vector3(3, 4, 0), 2.5f), Vector3(1.5f, 2, 0)));
    // Equals demands the target itself on arrival; a position computed from direction and length
    // could miss it by a rounding error.
    EXPECT_TRUE(Vector3::MoveTowards(Vector3::zero, Vector3(3, 4, 0), 5.0f).Equals(Vector3(3, 4, 0)));
    // The distance is zero here, so dividing by it to get a direction would produce NaN.
    EXPECT_TRUE(Vector3::MoveTowards(Vector3::one, Vector3::one, 1.0f).Equals(Vector3::one));
    EXPECT_TRUE(Vector2::MoveTowards(Vector2(0, 0), Vector2(0, 2), 10).Equals(Vector2(0, 2)));
}

TEST(Mathf, AnglesWrapAndInterpolateTheShortWay) {
    // From 10 to 350 the short way is 20 degrees backwards. At exactly half a turn the positive
    // sign is chosen, so 540 first wraps to 180 and stays 180.
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10, 350), -20);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(0, 180), 180);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(0, 540), 180);
    // Goes from 350 by half of +20 and gives 360, so the result is not wrapped back to 0.
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350, 10, 0.5f), 360);
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(0, 90, 2.0f), 90);
    // The gap is 20 degrees. A step of 5 reaches 355, while a step of 50 returns the target as
    // given, 10 and not 370.
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350, 10, 5), 355);
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350, 10, 50), 10);
    EXPECT_FLOAT_EQ(Mathf::Repeat(7.5f, 3), 1.5f);
    // Negative input wraps upwards into the range, where std::fmod would return -1.
    EXPECT_FLOAT_EQ(Mathf::Repeat(-1, 3), 2);
    // Past the length the value runs back down: 4 is 1 beyond 3, so 3 - 1 = 2.
    EXPECT_FLOAT_EQ(Mathf::PingPong(4, 3), 2);
    EXPECT_FLOAT_EQ(Mathf::PingPong(1, 3), 1);
}

TEST(Mathf, InterpolationHelpers) {
    EXPECT_FLOAT_EQ(Mathf::Lerp(2, 4, 0.5f), 3);
    EXPECT_FLOAT_EQ(Mathf::Lerp(2, 4, 2), 4);
    EXPECT_FLOAT_EQ(Mathf::Lerp(2, 4, -1), 2);
    EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(2, 4, 2), 6);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2, 4, 3), 0.5f);
    // (9 - 2) / (4 - 2) = 3.5 is clamped to 1.
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2, 4, 9), 1);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2, 2, 9), 0);  // no division by zero
    EXPECT_FLOAT_EQ(Mathf::Clamp01(-0.1f), 0);
    EXPECT_FLOAT_EQ(Mathf::Clamp(5, 1, 3), 3);
    EXPECT_EQ(Mathf::Clamp(-5, 1, 3), 1);
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 10, 0.5f), 5);
    // The curve is 3t^2 - 2t^3: at 0.25 that is 0.1875 - 0.03125 = 0.15625, times the range of 10.
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 10, 0.25f), 1.5625f);
    // Zero counts as positive, so Sign gives 1 here and not 0.
    EXPECT_FLOAT_EQ(Mathf::Sign(0.0f), 1);
    EXPECT_FLOAT_EQ(Mathf::Sign(-0.1f), -1);
}

TEST(Mathf, SmoothDampConvergesWithoutOvershootAndIgnoresZeroFrames) {
    float velocity = 0;
    float x = 0;
    // 600 frames of 1/60 are 10 seconds, over 30 times the smoothing time. velocity is passed by
    // reference and carries the motion from one call to the next, so it must not be reset inside
    // the loop.
    for (int i = 0; i < 600; ++i) {
        x = Mathf::SmoothDamp(x, 10, velocity, 0.3f, Mathf::Infinity, 1.0f / 60.0f);
        // Checked in each frame, because an overshoot that settles later would not show in the
        // final value. ASSERT ends the test at the first one.
        ASSERT_LE(x, 10.0f);
    }
    EXPECT_NEAR(x, 10.0f, 1e-3f);
    float v2 = 1.5f;
    // A frame of zero length must leave both value and velocity exactly as they were; deriving a
    // velocity by dividing by the delta would give NaN.
    EXPECT_EQ(Mathf::SmoothDamp(3, 10, v2, 0.3f, Mathf::Infinity, 0.0f), 3.0f);
    EXPECT_EQ(v2, 1.5f);
    // Speed limit: at most maxSpeed * dt per frame (plus the velocity carried in).
    float v3 = 0;
    const float step = Mathf::SmoothDamp(0, 1000, v3, 0.1f, 5.0f, 0.1f);
    // maxSpeed * dt is 5 * 0.1 = 0.5, and the bound of 0.6 leaves some margin above it.
    EXPECT_LE(step, 0.6f);
}

// ---- vectors -----------------------------------------------------------------------------------

TEST(Vector3, EqualityToleranceAndExactEquals) {
    // 3.000001 is a different float from 3, so the operator accepts it within its tolerance while
    // Equals refuses it. A difference of 0.0001 is too large for both.
    EXPECT_TRUE(Vector3(1, 2, 3) == Vector3(1, 2, 3.000001f));
    EXPECT_FALSE(Vector3(1, 2, 3).Equals(Vector3(1, 2, 3.000001f)));
    EXPECT_FALSE(Vector3(1, 2, 3) == Vector3(1, 2, 3.0001f));
    EXPECT_TRUE(Vector3(1, 2, 3) != Vector3(1, 2, 3.0001f));
}

TEST(Vector3, CrossIsLeftHandedAndBasicsHold) {
    // The order of the operands matters: swapping them would give left instead of right.
    EXPECT_TRUE(Vector3::Cross(Vector3::up, Vector3::forward).Equals(Vector3::right));
    EXPECT_TRUE(Vector3::Cross(Vector3::forward, Vector3::right).Equals(Vector3::up));
    EXPECT_FLOAT_EQ(Vector3(3, 4, 0).magnitude(), 5);
    EXPECT_TRUE(Near(Vector3(3, 4, 0).normalized(), Vector3(0.6f, 0.8f, 0)));
    // A vector this short is treated as having no direction. Zero comes back instead of rounding
    // noise scaled up to length 1.
    EXPECT_TRUE(Vector3(1e-6f, 0, 0).normalized().Equals(Vector3::zero));
    EXPECT_TRUE(Vector3::Scale(Vector3(1, 2, 3), Vector3(2, 3, 4)).Equals(Vector3(2, 6, 12)));
    EXPECT_TRUE(Vector3::ClampMagnitude(Vector3(0, 10, 0), 2).Equals(Vector3(0, 2, 0)));
    EXPECT_TRUE(Vector3::ClampMagnitude(Vector3(0, 1, 0), 2).Equals(Vector3(0, 1, 0)));
    EXPECT_TRUE(Vector3::Min(Vector3(1, 5, 3), Vector3(2, 4, 3)).Equals(Vector3(1, 4, 3)));
    EXPECT_TRUE(Vector3::Max(Vector3(1, 5, 3), Vector3(2, 4, 3)).Equals(Vector3(2, 5, 3)));
    // The difference is (0, 3, 4), which has length 5.
    EXPECT_FLOAT_EQ(Vector3::Distance(Vector3(1, 1, 1), Vector3(1, 4, 5)), 5);
    EXPECT_TRUE(Vector3::Lerp(Vector3::zero, Vector3(2, 2, 2), 3).Equals(Vector3(2, 2, 2)));
    EXPECT_TRUE(Vector3::LerpUnclamped(Vector3::zero, Vector3(2, 2, 2), 3).Equals(Vector3(6, 6, 6)));
    // Indexing clamps out-of-range indexes instead of reading past the object.
    Vector3 v(1, 2, 3);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[2], 3);
    EXPECT_EQ(v[-4], 1);
    EXPECT_EQ(v[9], 3);
    // Indexing a non-const vector yields a reference, so the write reaches y.
    v[1] = 7;
    EXPECT_EQ(v.y, 7);
}

TEST(Vector3, AnglesProjectionsAndReflection) {
    EXPECT_NEAR(Vector3::Angle(Vector3::right, Vector3::forward), 90, 1e-4f);
    EXPECT_NEAR(Vector3::Angle(Vector3::right, Vector3(-2, 0, 0)), 180, 1e-4f);
    // A zero vector has no direction, so the angle is defined as 0 and the division by its length
    // is avoided.
    EXPECT_EQ(Vector3::Angle(Vector3::zero, Vector3::up), 0);
    // Seen from the tip of the axis, clockwise is positive, in line with yaw. The 2D version
    // further down counts the other way: from right to up is +90.
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward, Vector3::right, Vector3::up), 90, 1e-4f);
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward, Vector3::left, Vector3::up), -90, 1e-4f);
    // The length of the target vector must cancel out: the dot product 8 divided by the squared
    // length 4 is 2, and 2 * (0, 2, 0) is (0, 4, 0).
    EXPECT_TRUE(Near(Vector3::Project(Vector3(3, 4, 5), Vector3(0, 2, 0)), Vector3(0, 4, 0)));
    EXPECT_TRUE(Vector3::Project(Vector3(3, 4, 5), Vector3::zero).Equals(Vector3::zero));
    EXPECT_TRUE(Near(Vector3::ProjectOnPlane(Vector3(3, 4, 5), Vector3::up), Vector3(3, 0, 5)));
    EXPECT_TRUE(Near(Vector3::Reflect(Vector3(1, -1, 0), Vector3::up), Vector3(1, 1, 0)));
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::right, Vector2::up), 90, 1e-4f);
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::up, Vector2::right), -90, 1e-4f);
}

TEST(Vector3, SlerpTurnsDirectionAndLerpsLength) {
    // The lengths are 1 and 3, so the middle has length 2, while the direction turns half of the
    // 90 degrees.
    const Vector3 mid = Vector3::Slerp(Vector3::right, Vector3(0, 0, 3), 0.5f);
    EXPECT_NEAR(mid.magnitude(), 2.0f, 1e-4f);
    EXPECT_NEAR(Vector3::Angle(mid, Vector3::right), 45.0f, 1e-3f);
    EXPECT_TRUE(Near(Vector3::Slerp(Vector3::right, Vector3(0, 0, 3), 1.0f), Vector3(0, 0, 3)));
    EXPECT_TRUE(Near(Vector3::Slerp(Vector3::right, Vector3(0, 0, 3), 5.0f), Vector3(0, 0, 3)));
    // Opposite directions still turn through 90 degrees half way, no NaN.
    const Vector3 half = Vector3::Slerp(Vector3::right, Vector3::left, 0.5f);
    EXPECT_NEAR(half.magnitude(), 1.0f, 1e-4f);
    EXPECT_NEAR(Vector3::Angle(half, Vector3::right), 90.0f, 1e-3f);
    // From zero there is no direction to turn from, so the result is a plain linear blend.
    EXPECT_TRUE(Near(Vector3::Slerp(Vector3::zero, Vector3(0, 2, 0), 0.5f), Vector3(0, 1, 0)));
}

TEST(Vector2, ConvertsToAndFromVector3) {
    // Both conversions are implicit: z becomes 0 on the way up and is dropped on the way down.
    const Vector3 v3 = Vector2(1, 2);
    EXPECT_TRUE(v3.Equals(Vector3(1, 2, 0)));
    const Vector2 v2 = Vector3(4, 5, 6);
    EXPECT_TRUE(v2.Equals(Vector2(4, 5)));
    EXPECT_TRUE(Vector2::Perpendicular(Vector2::right).Equals(Vector2::up));
}

// ---- colours, rects, bounds, matrices ----------------------------------------------------------

TEST(Color, ByteConversionsAndLerp) {
    // Channels are clamped to 0..1, scaled by 255 and rounded: 0.5 gives 127.5 and so 128, and 0.2
    // gives 51. NaN becomes 0, since converting it to an integer would be undefined.
    struct Case {
        float in;
        std::uint8_t out;
    } cases[] = {{0.0f, 0}, {1.0f, 255}, {0.5f, 128}, {-3.0f, 0}, {7.0f, 255}, {kNaN, 0}, {0.2f, 51}};
    for (const auto& c : cases) EXPECT_EQ(Color32(Color(c.in, 0, 0, 1)).r, c.out) << c.in;
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
    // end.
    for (int b = 0; b < 256; ++b) {
        const Color32 c32(static_cast<std::uint8_t>(b), 0, 0, 255);
        EXPECT_EQ(Color32(Color(c32)).r, b);  // bytes survive the round trip
    }
    EXPECT_TRUE(Color::Lerp(Color::black, Color::white, 0.5f) == Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_TRUE(Color::Lerp(Color::black, Color::white, 4) == Color::white);
    // The alpha of 300 is clamped to 255 and so gives 1.
    EXPECT_TRUE(Color::FromBytes(255, 0, 51, 300) == Color(1, 0, 0.2f, 1));
    // The alpha half way is 127.5 and becomes 127: this blend drops the fraction, unlike the
    // rounding conversion from Color.
    EXPECT_EQ(Color32::Lerp(Color32(0, 0, 0, 0), Color32(200, 100, 50, 255), 0.5f), Color32(100, 50, 25, 127));
    EXPECT_TRUE(Color::clear.a == 0 && Color::white.a == 1);
    // Hue wraps; NaN inputs give defined colours instead of undefined conversions.
    EXPECT_TRUE(Color::HSVToRGB(0, 1, 1) == Color::red);
    EXPECT_TRUE(Color::HSVToRGB(1.0f / 3.0f, 1, 1) == Color::green);
    // 4/3 is one full turn past 1/3, so it gives the same green.
    EXPECT_TRUE(Color::HSVToRGB(4.0f / 3.0f, 1, 1) == Color::green);
    EXPECT_TRUE(Color::HSVToRGB(0.999999f, 1, 1).r == 1.0f);
    EXPECT_TRUE(Color::HSVToRGB(kNaN, 1, 1) == Color::red);
    // A NaN blend factor acts as 0 and returns the first colour.
    EXPECT_EQ(Color32::Lerp(Color32(10, 10, 10, 10), Color32(200, 200, 200, 200), kNaN), Color32(10, 10, 10, 10));
}

TEST(RectBounds, ContainmentAndGrowth) {
    // The minimum edges belong to the rect and the maximum edges do not. Neighbouring rects
    // therefore share no point, which is why the one starting at x = 10 does not overlap.
    const Rect r(0, 0, 10, 5);
    EXPECT_TRUE(r.Contains(Vector2(0, 0)));
    EXPECT_TRUE(r.Contains(Vector2(9.99f, 4.99f)));
    EXPECT_FALSE(r.Contains(Vector2(10, 2)));  // max edge is outside
    EXPECT_FALSE(r.Contains(Vector2(-0.01f, 2)));
    EXPECT_TRUE(r.center().Equals(Vector2(5, 2.5f)));
    // A negative size extends towards smaller values: this rect covers 6 to 10 on both axes.
    EXPECT_TRUE(Rect(10, 10, -4, -4).Contains(Vector2(7, 7)));
    EXPECT_TRUE(r.Overlaps(Rect(9, 4, 5, 5)));
    EXPECT_FALSE(r.Overlaps(Rect(10, 0, 5, 5)));

    // The second argument is the full size, not the half size, so the corners lie 1 away from the
    // centre.
    Bounds b(Vector3::zero, Vector3(2, 2, 2));
    EXPECT_TRUE(b.min().Equals(Vector3(-1, -1, -1)));
    EXPECT_TRUE(b.Contains(Vector3(1, 1, 1)));  // surface counts
    EXPECT_FALSE(b.Contains(Vector3(1.01f, 0, 0)));
    // x now runs from -1 to 5, which moves the centre to 2; the other axes keep their extent.
    b.Encapsulate(Vector3(5, 0, 0));
    EXPECT_TRUE(b.max().Equals(Vector3(5, 1, 1)));
    EXPECT_TRUE(b.center.Equals(Vector3(2, 0, 0)));
    // This box is centred at y = -10 with size 1, so its lower face at -10.5 becomes the new
    // minimum.
    b.Encapsulate(Bounds(Vector3(0, -10, 0), Vector3(1, 1, 1)));
    EXPECT_TRUE(b.min().Equals(Vector3(-1, -10.5f, -1)));
    // The boxes meet at x = 0.5 and touching counts, unlike for Rect. With the second centre at
    // 1.1 a gap of 0.1 remains.
    EXPECT_TRUE(Bounds(Vector3::zero, Vector3::one).Intersects(Bounds(Vector3(1, 0, 0), Vector3::one)));
    EXPECT_FALSE(Bounds(Vector3::zero, Vector3::one).Intersects(Bounds(Vector3(1.1f, 0, 0), Vector3::one)));
    // Each coordinate is clamped to the box on its own, so a point outside lands on the surface.
    EXPECT_TRUE(Bounds(Vector3::zero, Vector3(2, 2, 2)).ClosestPoint(Vector3(5, 0, -5)).Equals(Vector3(1, 0, -1)));
}

// The run-time product works on whole rows at once; it must give the bits of the plain element-by-element
// sums (as evaluated at compile time), signed zeros and rounding included.
TEST(Matrix4x4, TheRunTimeProductHasTheBitsOfThePlainSums) {
    // Dividing by 7 gives values that floats cannot hold exactly, so a different order of
    // additions would show in the last bits. The special entries add both signed zeros and a value
    // close to the float maximum of about 3.4e38.
    constexpr auto make = [](float seed) {
        Matrix4x4 r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) r.m[i][j] = (seed + static_cast<float>(i * 4 + j)) / 7.0f - 1.0f;
        r.m[1][2] = -0.0f;
        r.m[3][0] = 0.0f;
        r.m[3][1] = -0.0f;
        r.m[2][3] = 3.0e38f;
        return r;
    };
    constexpr Matrix4x4 a = make(0.3f), b = make(-5.1f);
    // Declared constexpr to force evaluation by the compiler, which gives the reference for the
    // product computed further down.
    constexpr Matrix4x4 plain = a * b;
    volatile float wobble = 0.0f;  // keeps the operands out of constant folding
    Matrix4x4 ra = a, rb = b;
    // The entry is not zero, so adding 0 keeps its bits, and the operands still equal a and b.
    ra.m[0][0] += wobble;
    const Matrix4x4 got = ra * rb;
    // Bits are compared because == treats 0.0 and -0.0 as equal and would hide a lost sign.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(std::bit_cast<std::uint32_t>(got.m[i][j]), std::bit_cast<std::uint32_t>(plain.m[i][j])) << i << "," << j;
}

TEST(Matrix4x4, TrsMatchesParentChildMathAndInverts) {
    const Vector3 pos(1, -2, 3);
    const Quaternion rot = Quaternion::Euler(20, 130, -40);
    const Vector3 scale(2, 0.5f, 3);
    const Matrix4x4 m = Matrix4x4::TRS(pos, rot, scale);
    const Vector3 p(0.3f, 4, -2);
    // The order that TRS stands for: scale first, then rotate, then move.
    const Vector3 expected = rot * Vector3::Scale(scale, p) + pos;
    EXPECT_TRUE(Near(m.MultiplyPoint3x4(p), expected));
    EXPECT_TRUE(Near(m.MultiplyPoint(p), expected));
    // A vector is a direction with a length, so the translation must not reach it.
    EXPECT_TRUE(Near(m.MultiplyVector(p), rot * Vector3::Scale(scale, p)));

    const Matrix4x4 inv = m.inverse();
    EXPECT_TRUE(Near(inv.MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p));
    // Built from the three parts instead of by inverting a matrix, so it is held against the
    // general inverse element by element.
    const Matrix4x4 invTrs = Matrix4x4::InverseTRS(pos, rot, scale);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(invTrs(r, c), inv(r, c), 1e-4f) << r << "," << c;
    const Matrix4x4 prod = m * inv;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(prod(r, c), Matrix4x4::identity(r, c), 1e-5f);

    EXPECT_TRUE(SameRotation(m.rotation(), rot, 0.01f));
    EXPECT_TRUE(Near(m.lossyScale(), scale));
    // Exact equality is fair here, because the position is stored in the matrix without
    // arithmetic.
    EXPECT_TRUE(m.GetPosition().Equals(pos));
    // A rotation has determinant 1, so the scale alone remains: 2 * 0.5 * 3 = 3.
    EXPECT_NEAR(m.determinant(), scale.x * scale.y * scale.z, 1e-4f);
    EXPECT_TRUE(Matrix4x4::Scale(Vector3(1, 0, 1)).inverse() == Matrix4x4::zero);  // singular: zero, not inf
}

// ---- curves ------------------------------------------------------------------------------------

TEST(AnimationCurve, EvaluatesKeysSegmentsAndClampedEnds) {
    const AnimationCurve linear = AnimationCurve::Linear(0, 0, 2, 10);
    // With flat ends the curve is 3t^2 - 2t^3: 0.25 gives 0.15625 and 0.75 gives 0.84375. A NaN
    // time gives the value of the first key.
    const AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
    struct Case {
        const AnimationCurve* curve;
        float t, expected;
    } cases[] = {
        {&linear, 0, 0},      {&linear, 2, 10},      {&linear, 1, 5},      {&linear, 0.5f, 2.5f},
        {&linear, -5, 0},     {&linear, 50, 10},     {&ease, 0.5f, 0.5f},  {&ease, 0.25f, 0.15625f},
        {&ease, 0.75f, 0.84375f}, {&ease, 1, 1},     {&ease, kNaN, 0},
    };
    for (const auto& c : cases) EXPECT_NEAR(c.curve->Evaluate(c.t), c.expected, 1e-5f) << c.t;

    // Keys with slopes: value and slope at each key match.
    AnimationCurve curve({Keyframe(0, 1, 0, 2), Keyframe(1, 3, -1, -1), Keyframe(3, 0, 0, 0)});
    EXPECT_FLOAT_EQ(curve.Evaluate(0), 1);
    EXPECT_FLOAT_EQ(curve.Evaluate(1), 3);
    EXPECT_FLOAT_EQ(curve.Evaluate(3), 0);
    // The slopes are measured by one-sided differences, so the error shrinks with h and the
    // tolerance of 0.02 allows for it. The fourth Keyframe value is the slope leaving a key, the
    // third the slope arriving at it.
    const float h = 1e-3f;
    EXPECT_NEAR((curve.Evaluate(h) - curve.Evaluate(0)) / h, 2.0f, 0.02f);
    EXPECT_NEAR((curve.Evaluate(1) - curve.Evaluate(1 - h)) / h, -1.0f, 0.02f);
    EXPECT_NEAR((curve.Evaluate(1 + h) - curve.Evaluate(1)) / h, -1.0f, 0.02f);

    // An infinite tangent makes a step.
    const AnimationCurve step({Keyframe(0, 1, 0, kInf), Keyframe(1, 5, 0, 0)});
    // The value of the left key holds right up to the next key and jumps there. Feeding the
    // infinite tangent into the cubic would give NaN or infinity instead.
    EXPECT_FLOAT_EQ(step.Evaluate(0.99f), 1);
    EXPECT_FLOAT_EQ(step.Evaluate(1), 5);
}

TEST(AnimationCurve, EditingKeepsKeysOrdered) {
    AnimationCurve c;
    EXPECT_EQ(c.Evaluate(3), 0);
    // AddKey returns the index at which the key was inserted. Time 0 then goes in front of time 2,
    // and time 1 between them at index 1.
    EXPECT_EQ(c.AddKey(2, 20), 0);
    EXPECT_FLOAT_EQ(c.Evaluate(-1), 20);  // a single key is a constant
    EXPECT_EQ(c.AddKey(0, 0), 0);
    EXPECT_EQ(c.AddKey(1, 10), 1);
    EXPECT_EQ(c.AddKey(1, 99), -1);  // same time refused
    // NaN has no place in a sorted order, so letting it in would break the search by time.
    EXPECT_EQ(c.AddKey(kNaN, 1), -1);
    ASSERT_EQ(c.length(), 3);
    EXPECT_FLOAT_EQ(c[1].value, 10);
    // The key at time 0 moves to time 5, behind those at 1 and 2, and its new index 2 is returned.
    // Index 0 now means the key at time 1, which the next move uses.
    EXPECT_EQ(c.MoveKey(0, Keyframe(5, 50)), 2);
    EXPECT_FLOAT_EQ(c.keys().back().value, 50);
    EXPECT_EQ(c.MoveKey(0, Keyframe(2, 1)), -1);  // collides with the key at 2: unchanged
    EXPECT_EQ(c.length(), 3);
    // Indexes outside the list are ignored, so the length stays at 3.
    c.RemoveKey(-1);
    c.RemoveKey(7);
    EXPECT_EQ(c.length(), 3);
    c.RemoveKey(0);
    EXPECT_EQ(c.length(), 2);
    // Reading past the end gives a key with value 0 instead of touching memory outside the list.
    EXPECT_EQ(c[9].value, 0);

    // The constructor sorts by time and keeps the first of two keys with equal times, so four keys
    // become three and time 1 has the value 1, not 7.
    const AnimationCurve sorted({Keyframe(3, 3), Keyframe(1, 1), Keyframe(1, 7), Keyframe(2, 2)});
    ASSERT_EQ(sorted.length(), 3);
    EXPECT_FLOAT_EQ(sorted[0].value, 1);
    EXPECT_FLOAT_EQ(sorted[2].time, 3);
    // Start and end times coincide, so a slope would divide by zero; the end value is returned.
    EXPECT_FLOAT_EQ(AnimationCurve::Linear(1, 2, 1, 8).Evaluate(0), 8);
    EXPECT_FLOAT_EQ(AnimationCurve::Constant(0, 4, 6).Evaluate(2), 6);
}

// ---- integer vectors, rays and planes ----------------------------------------------------------

TEST(IntVectors, RoundingConversionsAndWrappingArithmetic) {
    EXPECT_EQ(Vector3Int::RoundToInt(Vector3(0.5f, 1.5f, -2.5f)), Vector3Int(0, 2, -2));  // halves to even
    // Floor goes towards minus infinity, so -0.5 gives -1 where a plain cast would give 0.
    EXPECT_EQ(Vector3Int::FloorToInt(Vector3(0.5f, -0.5f, 2.0f)), Vector3Int(0, -1, 2));
    EXPECT_EQ(Vector3Int::RoundToInt(Vector3(kNaN, kInf, -kInf)), Vector3Int(0, INT_MAX, INT_MIN));
    EXPECT_EQ(Vector2Int::CeilToInt(Vector2(0.1f, -0.9f)), Vector2Int(1, 0));
    const Vector3 f = Vector3Int(1, -2, 3);
    EXPECT_TRUE(f.Equals(Vector3(1, -2, 3)));
    EXPECT_EQ(Vector2Int(3, 4).magnitude(), 5.0f);
    // Overflow wraps (as two's complement) instead of being undefined.
    EXPECT_EQ((Vector2Int(INT_MAX, 0) + Vector2Int::one).x, INT_MIN);
    // The positive counterpart of INT_MIN does not fit in an int, so negation wraps back to
    // INT_MIN.
    EXPECT_EQ((-Vector3Int(INT_MIN, 0, 0)).x, INT_MIN);
    EXPECT_EQ((Vector3Int(1, 2, 3) * 2 - Vector3Int::one), Vector3Int(1, 3, 5));
}

TEST(RayPlane, RaycastsAndDistances) {
    // The direction is normalised on construction, so the parameter of GetPoint is a distance: 2
    // units down from y = 5 is y = 3.
    const Ray ray(Vector3(0, 5, 0), Vector3(0, -10, 0));
    EXPECT_TRUE(ray.direction.Equals(Vector3::down));
    EXPECT_TRUE(ray.GetPoint(2).Equals(Vector3(0, 3, 0)));

    // Built from a normal and a point on the plane, which makes this the plane y = 1. The ray from
    // y = 5 therefore enters after 4 units.
    const Plane ground(Vector3::up, Vector3(0, 1, 0));
    float enter = -1;
    EXPECT_TRUE(ground.Raycast(ray, enter));
    EXPECT_FLOAT_EQ(enter, 4);
    // A plane behind the ray is a miss, but enter still receives the signed, negative distance. A
    // return value of false with enter at 0 means parallel, as checked next.
    EXPECT_FALSE(ground.Raycast(Ray(Vector3(0, 5, 0), Vector3::up), enter));  // plane behind
    EXPECT_LT(enter, 0);
    EXPECT_FALSE(ground.Raycast(Ray(Vector3(0, 5, 0), Vector3::right), enter));  // parallel
    EXPECT_EQ(enter, 0);
    EXPECT_FLOAT_EQ(ground.GetDistanceToPoint(Vector3(7, 3, 7)), 2);
    EXPECT_TRUE(ground.GetSide(Vector3(0, 2, 0)));
    EXPECT_FALSE(ground.GetSide(Vector3(0, 0, 0)));
    EXPECT_TRUE(ground.ClosestPointOnPlane(Vector3(2, 9, 3)).Equals(Vector3(2, 1, 3)));
    // The normal comes from the winding of the points: forward crossed with right is up, and
    // swapping the last two would turn it over.
    const Plane p3 = Plane::FromPoints(Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(1, 0, 0));
    EXPECT_TRUE(Near(p3.normal, Vector3::up));
}

// Path evaluation, arc length, travel, projection and rebuilds of SplineComputer.

#include <cmath>

#include "spline_fixtures.h"

using namespace spline_test;
using Engine::LogCapture;
using Engine::LogType;
using Engine::Mathf;
using Splines::Direction;
using Splines::SplineComputer;
using Splines::SplineType;

namespace {

using SplinePathTest = Scene;

/// Eight points on a circle of radius 10 in the xz plane, counter-clockwise seen from above.
SplineComputer* MakeCircle(Scene& s, SplineType type = SplineType::CatmullRom) {
    std::vector<Splines::SplinePoint> pts;
    for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * Mathf::PI / 4.0f;
        pts.emplace_back(Vector3(10.0f * std::cos(a), 0.0f, 10.0f * std::sin(a)));
    }
    SplineComputer* c = s.MakePath({}, type, true, "Circle");
    c->SetPoints(pts);
    return c;
}

TEST_F(SplinePathTest, StraightPathEvaluatesEvenlyWithAFullFrame) {
    for (SplineType type : {SplineType::CatmullRom, SplineType::Linear, SplineType::BSpline}) {
        SplineComputer* path = MakePath({{0, 0, 0}, {0, 0, 10}}, type);
        SCOPED_TRACE(static_cast<int>(type));
        for (double p : {0.0, 0.25, 0.5, 1.0}) {
            const Splines::SplineSample s = path->Evaluate(p);
            ExpectNear(s.position, Vector3(0, 0, 10.0f * static_cast<float>(p)), 1e-4f);
            ExpectNear(s.forward, Vector3::forward, 1e-5f);
            ExpectNear(s.up, Vector3::up, 1e-5f);
            ExpectNear(s.right, Vector3::right, 1e-5f, "left-handed: right = up x forward");
            EXPECT_DOUBLE_EQ(s.percent, p);
        }
        EXPECT_NEAR(path->length(), 10.0f, 1e-4f);
        // Out-of-range and non-finite percents on an open path clamp.
        ExpectNear(path->EvaluatePosition(-3.0), Vector3(0, 0, 0), 1e-5f);
        ExpectNear(path->EvaluatePosition(7.0), Vector3(0, 0, 10), 1e-5f);
        ExpectNear(path->EvaluatePosition(std::nan("")), Vector3(0, 0, 0), 1e-5f);
    }
}

TEST_F(SplinePathTest, CurvedPathPassesThroughItsPointsAndApproximatesTheCircle) {
    SplineComputer* circle = MakeCircle(*this);
    EXPECT_EQ(circle->segmentCount(), 8);
    for (int i = 0; i < 8; ++i) {
        const double p = circle->GetPointPercent(i);
        EXPECT_DOUBLE_EQ(p, i / 8.0);
        ExpectNear(circle->EvaluatePosition(p), circle->GetPoint(i).position, 1e-4f, "point " + std::to_string(i));
    }
    // Between points the curve stays close to the circle and its direction is tangential.
    for (double p = 0.03; p < 1.0; p += 0.1) {
        const Splines::SplineSample s = circle->Evaluate(p);
        EXPECT_NEAR(s.position.magnitude(), 10.0f, 0.15f) << p;
        EXPECT_NEAR(Vector3::Dot(s.forward, s.position.normalized()), 0.0f, 0.04f) << p;
        EXPECT_NEAR(Vector3::Dot(s.up, s.forward), 0.0f, 1e-4f);
        EXPECT_NEAR(s.up.y, 1.0f, 1e-4f) << "flat loop keeps the authored up";
        EXPECT_NEAR(s.forward.magnitude(), 1.0f, 1e-5f);
        EXPECT_NEAR(s.right.magnitude(), 1.0f, 1e-5f);
        ExpectNear(s.rotation * Vector3::forward, s.forward, 1e-5f, "rotation matches the frame");
    }
    EXPECT_NEAR(circle->length(), 2.0f * Mathf::PI * 10.0f, 0.01f * 2.0f * Mathf::PI * 10.0f);
    // A closed path wraps: 1.25 is 0.25 and 1.0 is the first point again.
    ExpectNear(circle->EvaluatePosition(1.25), circle->EvaluatePosition(0.25), 1e-4f);
    ExpectNear(circle->EvaluatePosition(-0.25), circle->EvaluatePosition(0.75), 1e-4f);
    ExpectNear(circle->EvaluatePosition(1.0), circle->GetPoint(0).position, 1e-4f);
}

TEST_F(SplinePathTest, LinearCornerHasSegmentDirectionsAndBSplineHitsOpenEnds) {
    SplineComputer* l = MakePath({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}}, SplineType::Linear);
    // Straight up to the corner and straight after it: the frame turns exactly at the point.
    for (double p : {0.0, 0.25, 0.4999}) ExpectNear(l->EvaluateDirection(p), Vector3::forward, 1e-5f, std::to_string(p));
    for (double p : {0.5, 0.5001, 0.75, 1.0}) ExpectNear(l->EvaluateDirection(p), Vector3::right, 1e-5f, std::to_string(p));
    ExpectNear(l->EvaluatePosition(0.75), Vector3(5, 0, 10), 1e-5f);

    SplineComputer* b = MakePath({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 20}}, SplineType::BSpline);
    ExpectNear(b->EvaluatePosition(0.0), Vector3(0, 0, 0), 1e-4f);
    ExpectNear(b->EvaluatePosition(1.0), Vector3(10, 0, 20), 1e-4f);
    // Approximating: the inner points pull the curve but are not on it.
    EXPECT_GT(Vector3::Distance(b->EvaluatePosition(b->GetPointPercent(1)), Vector3(0, 0, 10)), 0.5f);
}

TEST_F(SplinePathTest, TravelAndLengthRoundTrip) {
    SplineComputer* open = MakePath({{0, 0, 0}, {0, 0, 2}, {3, 0, 8}, {-4, 1, 15}, {0, 0, 20}}, SplineType::CatmullRom);
    SplineComputer* circle = MakeCircle(*this);
    struct Case {
        double p, q;
    };
    const Case cases[] = {{0.0, 1.0}, {0.1, 0.35}, {0.35, 0.1}, {0.5, 0.5}, {0.72, 0.99}, {0.99, 0.02}};
    for (SplineComputer* path : {open, circle}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(path->name() + " " + std::to_string(c.p) + " -> " + std::to_string(c.q));
            const float len = path->CalculateLength(c.p, c.q);
            EXPECT_FLOAT_EQ(len, path->CalculateLength(c.q, c.p)) << "order does not matter";
            const Direction dir = c.q >= c.p ? Direction::Forward : Direction::Backward;
            // On the closed path 0 and 1 are the same place: compare round the loop.
            const auto gap = [&](double a, double b) {
                const double d = std::fabs(a - b);
                return path->runsClosed() ? std::min(d, 1.0 - d) : d;
            };
            EXPECT_LT(gap(path->Travel(c.p, len, dir), c.q), 1e-6);
            // A negative distance goes the other way.
            EXPECT_LT(gap(path->Travel(c.p, -len, dir == Direction::Forward ? Direction::Backward : Direction::Forward), c.q),
                      1e-6);
        }
    }
    // Travel is even in distance: equal distances give equal world steps along the curve.
    const float step = open->length() / 8.0f;
    double p = 0.0;
    for (int i = 0; i < 8; ++i) {
        const double next = open->Travel(p, step);
        EXPECT_NEAR(open->CalculateLength(p, next), step, 1e-3f);
        p = next;
    }
    EXPECT_NEAR(p, 1.0, 1e-5);
    // Open paths stop at their ends; closed paths wrap round.
    EXPECT_DOUBLE_EQ(open->Travel(0.9, 1000.0f), 1.0);
    EXPECT_DOUBLE_EQ(open->Travel(0.1, 1000.0f, Direction::Backward), 0.0);
    const float tail = circle->CalculateLength(0.95, 1.0) + circle->CalculateLength(0.0, 0.1);
    EXPECT_NEAR(circle->Travel(0.95, tail), 0.1, 1e-6);
    EXPECT_NEAR(circle->Travel(0.3, circle->length()), 0.3, 1e-6) << "one full lap";
    EXPECT_NEAR(circle->Travel(0.1, tail, Direction::Backward), 0.95, 1e-6);
}

TEST_F(SplinePathTest, DistanceTableMatchesPositionsOnAnUnevenStraightLine) {
    // Uneven spacing: percent is not distance, the table must correct for it.
    SplineComputer* path = MakePath({{0, 0, 0}, {0, 0, 2}, {0, 0, 10}}, SplineType::CatmullRom);
    EXPECT_NEAR(path->EvaluatePosition(0.5).z, 2.0f, 1e-4f);
    for (float d : {1.0f, 2.0f, 5.0f, 9.0f}) {
        const double p = path->Travel(0.0, d);
        EXPECT_NEAR(path->EvaluatePosition(p).z, d, 0.05f) << d;
        EXPECT_NEAR(path->DistanceAt(p), d, 1e-4) << d;
        EXPECT_NEAR(path->PercentAtDistance(d), p, 1e-9) << d;
    }
}

TEST_F(SplinePathTest, ProjectFindsTheNearestPoint) {
    SplineComputer* straight = MakePath({{0, 0, 0}, {0, 0, 10}}, SplineType::CatmullRom);
    EXPECT_NEAR(straight->Project({3, 0, 7}), 0.7, 1e-4);
    EXPECT_NEAR(straight->Project({0, 5, -4}), 0.0, 1e-9) << "beyond the start";
    EXPECT_NEAR(straight->Project({1, 0, 7}, 0.0, 0.5), 0.5, 1e-9) << "limited to the range";

    SplineComputer* circle = MakeCircle(*this);
    for (float deg : {10.0f, 100.0f, 200.0f, 300.0f, 355.0f}) {
        const Vector3 dir(std::cos(deg * Mathf::Deg2Rad), 0, std::sin(deg * Mathf::Deg2Rad));
        const double p = circle->Project(dir * 14.0f);
        ExpectNear(circle->EvaluatePosition(p).normalized(), dir, 0.01f, std::to_string(deg));
        // Searching near the answer finds the same point.
        EXPECT_NEAR(circle->ProjectNear(dir * 14.0f, p + 0.03), p, 1e-4) << deg;
    }
}

TEST_F(SplinePathTest, ProjectNearKeepsToTheStretchItWasOn) {
    // A hairpin: out along x = 0, back along x = 2. A point at x = 1.1 is nearer the way back.
    SplineComputer* pin = MakePath({{0, 0, 0}, {0, 0, 10}, {2, 0, 10}, {2, 0, 0}});
    const Vector3 target(1.1f, 0, 5);
    const double global = pin->Project(target);
    EXPECT_GT(global, 0.7) << "global search takes the way back";
    const double out = pin->Project({0.2f, 0, 5});
    const double nearOut = pin->ProjectNear(target, out);
    EXPECT_LT(nearOut, 0.34) << "local search stays on the way out";
    EXPECT_NEAR(pin->EvaluatePosition(nearOut).z, 5.0f, 0.05f);
    // Far beyond its first window the local search still walks down to the right spot.
    SplineComputer* line = MakePath({{0, 0, 0}, {0, 0, 3}, {0, 0, 6}, {0, 0, 9}, {0, 0, 12}, {0, 0, 15}, {0, 0, 18},
                                     {0, 0, 21}, {0, 0, 24}, {0, 0, 27}, {0, 0, 30}});
    EXPECT_NEAR(line->EvaluatePosition(line->ProjectNear({0.1f, 0, 25}, 0.0)).z, 25.0f, 1e-3f);
    EXPECT_NEAR(line->EvaluatePosition(line->ProjectNear({0.1f, 0, 2}, 1.0)).z, 2.0f, 1e-3f);
}

TEST_F(SplinePathTest, ProjectGivesTheAnswerOfTheSearchOverEveryInterval) {
    // Project passes over stretches of the path that cannot hold the nearest point; the answer must be the
    // full search's, to the last bit, ties (repeated points, crossings) included.
    std::vector<Splines::SplinePoint> zigzag, spiral, far, repeated;
    for (int i = 0; i < 40; ++i) zigzag.emplace_back(Vector3(i % 2 == 0 ? 0.0f : 3.0f, 0.0f, static_cast<float>(i)));
    for (int i = 0; i < 60; ++i) {
        const float a = static_cast<float>(i) * 0.5f;
        spiral.emplace_back(Vector3((2.0f + 0.3f * a) * std::cos(a), 0.1f * a, (2.0f + 0.3f * a) * std::sin(a)));
    }
    for (int i = 0; i < 30; ++i) far.emplace_back(Vector3(5000.0f + std::sin(i * 0.7f), 20.0f, -8000.0f + 7.0f * i));
    for (int i = 0; i < 30; ++i) repeated.emplace_back(Vector3(0.0f, 0.0f, static_cast<float>(i / 3)));
    // Rows 3 units apart, run back and forth: stretches far apart along the path lie side by side, so the
    // point nearest to a target often moves far from where the last search found it.
    std::vector<Splines::SplinePoint> folded;
    for (int row = 0; row < 6; ++row)
        for (int i = 0; i < 8; ++i)
            folded.emplace_back(Vector3(static_cast<float>(row % 2 == 0 ? i : 7 - i) * 6.0f, 0.0f, 3.0f * row));
    struct Case {
        const char* what;
        std::vector<Splines::SplinePoint> points;
        SplineType type;
        bool closed;
        int sampleRate = Splines::SplineComputer::kDefaultSampleRate;
    };
    const std::vector<Case> cases = {
        {"hairpins", zigzag, SplineType::CatmullRom, false},
        {"spiral", spiral, SplineType::BSpline, false},
        {"far from the origin", far, SplineType::CatmullRom, false},
        {"repeated points", repeated, SplineType::Linear, false},
        {"crossing loop", zigzag, SplineType::Linear, true},
        {"folded rows, finely sampled", folded, SplineType::CatmullRom, false, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SplineComputer* path = MakePath({}, c.type, c.closed, c.what);
        path->SetPoints(c.points);
        path->SetSampleRate(c.sampleRate);
        std::vector<Vector3> points;
        // Along the path and beside it, as a runner moves, then a coarse grid around it and far away.
        for (double p = 0.0; p <= 1.0; p += 0.0037) {
            const Splines::SplineSample s = path->Evaluate(p);
            points.push_back(s.position);
            points.push_back(s.position + s.right * 0.8f + s.up * 0.3f);
            points.push_back(s.position + Vector3(0.0f, 0.0f, 1.5f));  // between two folded rows: ties
        }
        const Vector3 centre = path->EvaluatePosition(0.5);
        for (float x = -40.0f; x <= 40.0f; x += 4.5f)
            for (float z = -40.0f; z <= 40.0f; z += 4.5f) points.push_back(centre + Vector3(x, 1.0f, z));
        points.push_back(centre + Vector3(1e6f, 0.0f, 0.0f));
        points.push_back(Vector3(std::nanf(""), 0.0f, 0.0f));
        for (const Vector3& point : points)
            for (auto [from, to] : {std::pair{0.0, 1.0}, std::pair{0.2, 0.9}, std::pair{0.61, 0.62}}) {
                const double fast = path->Project(point, from, to);
                const double full = path->ProjectExhaustive(point, from, to);
                ASSERT_EQ(fast, full) << point.x << " " << point.y << " " << point.z << " in " << from << ".." << to;
            }
    }
}

TEST_F(SplinePathTest, LocalSpaceFollowsTheTransformAndRebuildsWhenItMoves) {
    SplineComputer* path = MakePath({{0, 0, 0}, {0, 0, 10}}, SplineType::Linear);
    const auto rev = path->revision();
    int rebuilds = 0;
    path->onRebuild().Subscribe([&] { ++rebuilds; });
    path->transform()->SetPosition({5, 0, 0});
    path->transform()->SetEulerAngles({0, 90, 0});  // forward now +x
    ExpectNear(path->EvaluatePosition(1.0), Vector3(15, 0, 0), 1e-4f);
    ExpectNear(path->EvaluateDirection(0.5), Vector3::right, 1e-5f);
    EXPECT_GT(path->revision(), rev);
    EXPECT_EQ(rebuilds, 1) << "one rebuild for the move, none for the later queries";
    ExpectNear(path->GetPoint(1).position, Vector3(15, 0, 0), 1e-4f);
    path->SetPointPosition(1, {5, 0, 20});  // world: 20 along +x from the origin of the path
    ExpectNear(path->EvaluatePosition(1.0), Vector3(5, 0, 20), 1e-4f);
    EXPECT_EQ(rebuilds, 2);

    path->SetSpace(Splines::SplineSpace::World);
    ExpectNear(path->EvaluatePosition(0.0), Vector3(0, 0, 0), 1e-5f, "world space ignores the transform");
}

TEST_F(SplinePathTest, NormalsFollowAuthoredUpOrCarryWithoutTwist) {
    // A vertical climb: the authored up (world up) runs along the path on the middle stretch.
    std::vector<Splines::SplinePoint> pts = Points({{0, 0, 0}, {0, 0, 10}, {0, 10, 10}, {0, 10, 20}});
    SplineComputer* path = MakePath({}, SplineType::Linear);
    path->SetPoints(pts);
    for (Splines::NormalMode mode : {Splines::NormalMode::Authored, Splines::NormalMode::RotationMinimizing}) {
        path->SetNormalMode(mode);
        for (double p = 0.0; p <= 1.0; p += 0.05) {
            const Splines::SplineSample s = path->Evaluate(p);
            EXPECT_NEAR(s.up.magnitude(), 1.0f, 1e-4f);
            EXPECT_NEAR(Vector3::Dot(s.up, s.forward), 0.0f, 1e-4f) << p;
            EXPECT_NEAR(s.right.x, 1.0f, 1e-3f) << "no roll on a climb that does not turn sideways, " << p;
        }
    }
    // Authored normals tilt the frame (banking).
    pts = Points({{0, 0, 0}, {0, 0, 10}});
    pts[0].normal = pts[1].normal = Vector3(1, 1, 0);
    path->SetNormalMode(Splines::NormalMode::Authored);
    path->SetPoints(pts);
    ExpectNear(path->Evaluate(0.5).up, Vector3(1, 1, 0).normalized(), 1e-4f);
}

TEST_F(SplinePathTest, DegenerateInputsFallBackSafely) {
    LogCapture log;
    SplineComputer* empty = MakePath({});
    empty->transform()->SetPosition({1, 2, 3});
    ExpectNear(empty->EvaluatePosition(0.5), Vector3(1, 2, 3), 1e-6f);
    EXPECT_EQ(empty->length(), 0.0f);
    EXPECT_EQ(empty->Travel(0.3, 5.0f), 0.3);
    EXPECT_EQ(empty->Project({9, 9, 9}), 0.0);

    SplineComputer* single = MakePath({{4, 0, 0}});
    ExpectNear(single->EvaluatePosition(0.7), Vector3(4, 0, 0), 1e-6f);

    SplineComputer* dup = MakePath({{0, 0, 0}, {0, 0, 0}, {0, 0, 5}}, SplineType::CatmullRom);
    for (double p : {0.0, 0.2, 0.5, 0.9}) {
        const Splines::SplineSample s = dup->Evaluate(p);
        EXPECT_NEAR(s.forward.magnitude(), 1.0f, 1e-4f) << "repeated points still give a direction";
        EXPECT_TRUE(std::isfinite(dup->Travel(p, 1.0f)));
    }

    SplineComputer* two = MakePath({{0, 0, 0}, {0, 0, 4}}, SplineType::Linear, true);
    EXPECT_FALSE(two->runsClosed());
    EXPECT_NEAR(two->length(), 4.0f, 1e-5f);
    EXPECT_TRUE(log.Contains(LogType::Warning, "3 needed"));

    EXPECT_EQ(two->GetPointPercent(5), 0.0);
    EXPECT_EQ(two->GetPointPercent(-1), 0.0);
    EXPECT_EQ(two->Travel(0.25, std::numeric_limits<float>::infinity()), 0.25);
    two->SetPoint(9, Splines::SplinePoint());
    two->SetSampleRate(0);
    EXPECT_EQ(two->sampleRate(), 1);
    EXPECT_EQ(log.Count(LogType::Error), 4u);

    // Non-finite authored values are replaced, so the tables stay finite.
    std::vector<Splines::SplinePoint> bad = Points({{0, 0, 0}, {0, std::nanf(""), 5}, {0, 0, 10}});
    bad[2].size = std::numeric_limits<float>::infinity();
    two->SetPoints(bad);
    EXPECT_EQ(log.Count(LogType::Error), 6u);
    EXPECT_TRUE(std::isfinite(two->length()));
    EXPECT_TRUE(std::isfinite(two->Travel(0.0, 3.0f)));
    EXPECT_EQ(two->GetPoint(2).size, 1.0f);
}

TEST_F(SplinePathTest, ClipPercentClampsIntoAnOrderedRange) {
    struct Case {
        double p, from, to, expected;
    };
    const Case cases[] = {{0.5, 0.2, 0.6, 0.5},  {0.9, 0.2, 0.6, 0.6},  {0.1, 0.2, 0.6, 0.2},
                          {0.9, 0.6, 0.2, 0.6},  {0.5, -1.0, 3.0, 0.5}, {std::nan(""), 0.2, 0.6, 0.2},
                          {0.7, 0.3, std::nan(""), 0.7}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(SplineComputer::ClipPercent(c.p, c.from, c.to), c.expected)
            << c.p << " in " << c.from << ".." << c.to;
}

}  // namespace

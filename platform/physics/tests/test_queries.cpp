// Ray and sphere queries: hits, normals, layer masks, triggers, fresh poses, weak hit handles, bad input.

#include <gtest/gtest.h>

#include <cmath>

#include "physics_probes.h"

using Engine::Vector3;
using Physics::QueryTriggerInteraction;
using probes::PhysicsTest;

namespace {

// Compares axis by axis, so a failure names the component that is off. The tolerance applies to x,
// y and z separately, not to the length of the difference.
void ExpectQueryVec(const Vector3& actual, const Vector3& expected, float tol = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// Fixture for the query tests. The lane of colliders is built on request instead of in a
// constructor, so tests that place their own shapes start without it.
class Queries : public PhysicsTest {
protected:
    // Along +z from the origin: a box on layer 0 at z 5, a box on layer 8 at z 10, a trigger on layer 9 at
    // z 3, a box on the "Ignore Raycast" layer at z 2.
    void Lane() {
        // The sides facing the origin lie at z 1.5 (Ignored), 2.5 (Trigger), 4.5 (Near) and 9.5
        // (Far), and the expected distances in the tests are these numbers. Moving or resizing an
        // object here means changing them too. Creation order differs from order along the ray on
        // purpose of the sorting check in the RaycastAll test.
        near_ = Box("Near", {0, 0, 5}, {1, 1, 1});
        far_ = Box("Far", {0, 0, 10}, {1, 1, 1});
        far_->gameObject()->SetLayer(8);
        trigger_ = Sphere("Trigger", {0, 0, 3}, 0.5f, true);
        trigger_->gameObject()->SetLayer(9);
        ignored_ = Box("Ignored", {0, 0, 2}, {1, 1, 1});
        ignored_->gameObject()->SetLayer(Physics::kIgnoreRaycastLayer);
    }
    // Turns a result into text so that one comparison covers three outcomes: no hit gives "none",
    // a hit whose collider handle has gone null gives "dead", and otherwise the object's name is
    // returned.
    std::string HitName(const std::optional<Physics::RaycastHit>& hit) {
        if (!hit) return "none";
        return hit->collider ? hit->collider->gameObject()->name() : "dead";
    }
    // Null until Lane() has run.
    Physics::Collider *near_ = nullptr, *far_ = nullptr, *trigger_ = nullptr, *ignored_ = nullptr;
};

TEST_F(Queries, RaycastPicksTheNearestColliderTheMaskLetsThrough) {
    Lane();
    struct Case {
        const char* name;
        int mask;
        QueryTriggerInteraction query;
        float maxDistance;
        std::string expected;
        float distance;
    };
    // The two cases around 9.5 pin the range limit as inclusive: Far's face is at 9.5, so a reach
    // of 9.0 misses and 9.5 hits. The distance of a "none" row is never compared.
    const std::vector<Case> cases = {
        {"default mask hits the trigger first", Physics::kDefaultRaycastLayers, QueryTriggerInteraction::UseGlobal,
         INFINITY, "Trigger", 2.5f},
        {"triggers ignored", Physics::kDefaultRaycastLayers, QueryTriggerInteraction::Ignore, INFINITY, "Near", 4.5f},
        {"all layers include ignore-raycast", Physics::kAllLayers, QueryTriggerInteraction::UseGlobal, INFINITY,
         "Ignored", 1.5f},
        {"only layer 8", 1 << 8, QueryTriggerInteraction::UseGlobal, INFINITY, "Far", 9.5f},
        {"layer 8 but too short", 1 << 8, QueryTriggerInteraction::UseGlobal, 9.0f, "none", 0.0f},
        {"exactly long enough", 1 << 8, QueryTriggerInteraction::UseGlobal, 9.5f, "Far", 9.5f},
        {"empty mask", 0, QueryTriggerInteraction::Collide, INFINITY, "none", 0.0f},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        // The direction has length 2 on purpose. Distances must still come out in world units, so
        // Far is expected at 9.5 and not at 4.75.
        const auto hit = Physics::Raycast({0, 0, 0}, {0, 0, 2}, tc.maxDistance, tc.mask, tc.query);
        EXPECT_EQ(HitName(hit), tc.expected);
        if (hit) {
            EXPECT_FLOAT_EQ(hit->distance, tc.distance);
            ExpectQueryVec(hit->point, {0, 0, tc.distance});
            ExpectQueryVec(hit->normal, {0, 0, -1});
        }
    }
    // With the world's setting off, a query that leaves the choice to the global passes the
    // trigger and reaches Near, while an explicit Collide still finds it.
    world().SetQueriesHitTriggers(false);
    EXPECT_EQ(HitName(Physics::Raycast({0, 0, 0}, {0, 0, 1})), "Near");
    EXPECT_EQ(HitName(Physics::Raycast({0, 0, 0}, {0, 0, 1}, INFINITY, Physics::kDefaultRaycastLayers,
                                       QueryTriggerInteraction::Collide)),
              "Trigger");
}

// Lane() creates Near, Far, Trigger, Ignored in that order, so the expected list can't come from
// creation order. The opposite direction must yield an empty list, as nothing lies behind the
// origin.
TEST_F(Queries, RaycastAllListsEveryHitNearestFirst) {
    Lane();
    std::vector<std::string> names;
    for (const auto& hit : Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, INFINITY, Physics::kAllLayers))
        names.push_back(hit.collider->gameObject()->name());
    EXPECT_EQ(names, (std::vector<std::string>{"Ignored", "Trigger", "Near", "Far"}));
    EXPECT_TRUE(Physics::RaycastAll({0, 0, 0}, {0, 0, -1}).empty());
}

// Distance along a unit ray to an axis-aligned box, or -1: the slab test, independent of the world. A ray
// that starts inside a box does not hit it.
float SlabDistance(const Vector3& o, const Vector3& d, const Vector3& center, const Vector3& size) {
    // Inside has to be ruled out first: the slab loop would otherwise leave lo at 0 and report a
    // hit at distance 0.
    bool inside = true;
    for (int i = 0; i < 3; ++i) inside = inside && std::fabs(o[i] - center[i]) <= size[i] / 2;
    if (inside) return -1;
    // Starting lo at 0 rejects boxes behind the origin, because their hi turns negative and ends
    // up below lo.
    float lo = 0.0f, hi = INFINITY;
    for (int i = 0; i < 3; ++i) {
        const float a = center[i] - size[i] / 2, b = center[i] + size[i] / 2;
        // A ray parallel to this pair of faces either misses for good or is not limited by them.
        // Skipping the division also avoids 0/0 when the origin lies exactly on a face plane.
        if (d[i] == 0.0f) {
            if (o[i] < a || o[i] > b) return -1;
            continue;
        }
        // Entry and exit distances for this axis, swapped when the ray runs towards negative
        // values. Along +z from the origin, the wall centred at z 70 with depth 1 gives 69.5 and
        // 70.5, so lo becomes 69.5.
        float t0 = (a - o[i]) / d[i], t1 = (b - o[i]) / d[i];
        if (t0 > t1) std::swap(t0, t1);
        lo = std::max(lo, t0);
        hi = std::min(hi, t1);
    }
    return lo <= hi ? lo : -1;
}

// Checks the world's raycasts against a brute-force search that runs SlabDistance over the whole
// list of boxes. That works because the boxes are unrotated and unscaled; a turned one would need
// another reference.
TEST_F(Queries, RaysFindTheNearestHitThroughTheGridInEveryDirection) {
    // Small boxes over many cells (cell size 4), a floor too large for the grid, a wall over several cells.
    struct Placed {
        std::string name;
        Vector3 center, size;
    };
    std::vector<Placed> placed;
    // Spaces unit boxes 9 apart wherever x + z is a multiple of 3, which gives 41 of them. The
    // remainder test also holds for negative sums, since -3 % 3 is 0.
    for (int x = -5; x <= 5; ++x)
        for (int z = -5; z <= 5; ++z)
            if ((x + z) % 3 == 0) placed.push_back({"B" + std::to_string(x) + "_" + std::to_string(z), {x * 9.0f, 0, z * 9.0f}, {1, 1, 1}});
    placed.push_back({"Floor", {0, -50, 0}, {1000, 2, 1000}});
    placed.push_back({"Wall", {0, 0, 70}, {60, 4, 1}});
    for (const Placed& p : placed) Box(p.name, p.center, p.size);
    // The starts cover different situations: the first is inside box B0_0, (0, 30, 0) is high
    // above it, and (31.5, 0, 67) looks along +z just past the wall's end at x 30.
    const Vector3 origins[] = {{0, 0, 0}, {-45.5f, 0.2f, -45.5f}, {2, 0.1f, 2}, {4.5f, 0, 4.5f}, {0, 30, 0}, {31.5f, 0, 67}};
    // The directions mix axis-aligned, diagonal and skewed rays. With the reaches below they also
    // test cut-offs: straight down from (2, 0.1, 2) the floor's top at y -49 is 49.1 away, so 20
    // misses it and 75 finds it.
    const Vector3 directions[] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {1, 0, 1}, {-1, 0, -1},
                                  {-0.3f, 0, 1}, {0.7f, -0.05f, -0.2f}, {1, -1, 1}};
    int hits = 0;
    for (const Vector3& o : origins)
        for (const Vector3& raw : directions)
            for (const float maxDistance : {20.0f, 75.0f, 1000.0f, INFINITY}) {
                // SlabDistance returns a distance only for a unit direction, so the raw vector is
                // normalised before both searches use it.
                const Vector3 d = raw.normalized();
                std::string expected = "none";
                float best = INFINITY;
                for (const Placed& p : placed) {
                    const float t = SlabDistance(o, d, p.center, p.size);
                    if (t >= 0 && t <= maxDistance && t < best) {
                        best = t;
                        expected = p.name;
                    }
                }
                SCOPED_TRACE(testing::Message() << "from " << o.x << "," << o.y << "," << o.z << " towards " << raw.x
                                                << "," << raw.y << "," << raw.z << " within " << maxDistance);
                const auto hit = Physics::Raycast(o, d, maxDistance);
                EXPECT_EQ(HitName(hit), expected);
                if (hit) EXPECT_NEAR(hit->distance, best, 1e-3f);
                // The single-hit and list queries must agree on the nearest collider, including
                // when there is none.
                const auto all = Physics::RaycastAll(o, d, maxDistance);
                EXPECT_EQ(all.empty() ? std::string("none") : all.front().collider->gameObject()->name(), expected);
                hits += hit ? 1 : 0;
            }
    // Guards against a hollow pass: if the reference and the raycast both found nothing for all
    // 216 rays, the comparisons above would still succeed.
    EXPECT_GT(hits, 50) << "the rays meet something most of the time";
}

TEST_F(Queries, HitPointsAndNormalsOnEveryShape) {
    // A turned box: the ray meets the face whose normal points back at it.
    auto* box = Box("Turned", {0, 0, 0}, {2, 2, 2});
    // Turned by 45 degrees, the box of half size 1 points an edge at the ray, at x -1.414, so the
    // distance is about 8.586. Two faces meet there and either may supply the normal; both have x
    // near -0.707, so the sign of z is left unchecked.
    box->transform()->SetEulerAngles({0, 45, 0});
    auto hit = Physics::Raycast({-10, 0, 0}, {1, 0, 0});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 10.0f - std::sqrt(2.0f), 1e-4f);
    EXPECT_NEAR(std::fabs(hit->normal.x), std::sqrt(0.5f), 1e-4f);
    EXPECT_LT(hit->normal.x, 0.0f);
    // Each shape sits at the origin, so the previous one has to be gone before the next ray is
    // cast.
    Engine::DestroyImmediate(box->gameObject());

    auto* sphere = Sphere("Ball", {0, 0, 0}, 1.0f);
    sphere->transform()->SetLocalScale({2, 2, 2});  // radius 2
    hit = Physics::Raycast({0, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 8.0f, 1e-5f);
    ExpectQueryVec(hit->normal, {0, 1, 0});
    Engine::DestroyImmediate(sphere->gameObject());

    auto* capsule = Make<Physics::CapsuleCollider>("Pill", {0, 0, 0});
    capsule->SetRadius(0.5f);
    // The height includes both caps: half of 4 minus the radius 0.5 gives the segment end at 1.5,
    // and the top of the pill is at y 2.
    capsule->SetHeight(4.0f);  // segment y in [-1.5, 1.5]
    hit = Physics::Raycast({5, 1, 0}, {-1, 0, 0});  // side of the cylinder
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 4.5f, 1e-5f);
    ExpectQueryVec(hit->normal, {1, 0, 0});
    hit = Physics::Raycast({0, 10, 0}, {0, -1, 0});  // the top cap
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 8.0f, 1e-5f);
    ExpectQueryVec(hit->point, {0, 2, 0});
    // At y 1.9 the ray runs 0.4 above the cap's centre at 1.5, so it meets the surface at x =
    // sqrt(0.25 - 0.16) = 0.3, a distance of 2.7. The ray at y 2.1 below clears the top.
    hit = Physics::Raycast({3, 1.9f, 0}, {-1, 0, 0});  // grazes the cap off-centre
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 3.0f - std::sqrt(0.25f - 0.16f), 1e-4f);
    EXPECT_FALSE(Physics::Raycast({3, 2.1f, 0}, {-1, 0, 0}));
}

// From the centre the ray leaves the shell unreported and reaches the wall behind it, while from z
// -10 the shell is hit. The collider's own Raycast must follow the same rule as the world query.
TEST_F(Queries, ARayStartingInsideAColliderDoesNotHitIt) {
    auto* shell = Sphere("Shell", {0, 0, 0}, 5.0f);
    Box("Wall", {0, 0, 8}, {4, 4, 1});
    EXPECT_EQ(HitName(Physics::Raycast({0, 0, 0}, {0, 0, 1})), "Wall");
    EXPECT_EQ(HitName(Physics::Raycast({0, 0, -10}, {0, 0, 1})), "Shell");
    EXPECT_TRUE(shell->Raycast({0, 0, -10}, {0, 0, 1}, 100.0f));
    EXPECT_FALSE(shell->Raycast({0, 0, 0}, {0, 0, 1}, 100.0f));
}

// Covers two ways of switching off: the component for Near, the whole object for Trigger. The
// overlap sphere spans z 2.8 to 5.2 and would touch both if they were on; Ignored ends at 2.5, out
// of its reach.
TEST_F(Queries, DisabledAndInactiveCollidersAreInvisible) {
    Lane();
    near_->SetEnabled(false);
    trigger_->gameObject()->SetActive(false);
    EXPECT_EQ(HitName(Physics::Raycast({0, 0, 0}, {0, 0, 1})), "Far");
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 4}, 1.2f).empty());
}

TEST_F(Queries, QueriesSeeMovesMadeSinceTheLastStep) {
    runtime.Step();
    auto* wall = Box("Wall", {0, 0, 5}, {1, 1, 1});
    EXPECT_EQ(HitName(Physics::Raycast({0, 0, 0}, {0, 0, 1})), "Wall");  // created after the step
    wall->transform()->SetPosition({0, 0, 20});
    auto hit = Physics::Raycast({0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_FLOAT_EQ(hit->distance, 19.5f);

    // The last query already saw the wall at z 20, so with automatic syncing off the answer stays
    // at 19.5 although the transform says 30. The explicit sync then brings it to 29.5.
    world().SetAutoSyncTransforms(false);
    wall->transform()->SetPosition({0, 0, 30});
    EXPECT_FLOAT_EQ(Physics::Raycast({0, 0, 0}, {0, 0, 1})->distance, 19.5f);  // stale until synced
    world().SyncTransforms();
    EXPECT_FLOAT_EQ(Physics::Raycast({0, 0, 0}, {0, 0, 1})->distance, 29.5f);
}

TEST_F(Queries, AStoredHitReadsNullOnceItsColliderIsDestroyed) {
    auto* wall = Box("Wall", {0, 0, 5}, {1, 1, 1});
    const auto hit = Physics::Raycast({0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(hit && hit->collider);
    Engine::Destroy(wall->gameObject());
    // The step lets the destruction take effect before the checks. The stored hit still holds a
    // value afterwards; it is the collider handle in it that reads null.
    runtime.Step();
    EXPECT_FALSE(hit->collider);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
}

// The expected lists follow creation order, not distance: Touching comes before Inside although
// Inside is at the query's centre. Touching's face lies exactly one radius away, which counts as
// contact.
TEST_F(Queries, OverlapSphereReturnsTouchingCollidersByInstanceId) {
    auto* far = Sphere("Far", {3, 0, 0}, 0.5f);
    auto* touching = Box("Touching", {1.5f, 0, 0}, {1, 1, 1});  // face at x 1
    auto* inside = Sphere("Inside", {0, 0, 0}, 0.1f, true);
    auto* ground = Box("Ground", {0, -1000.5f, 0}, {5000, 2000, 5000});  // far larger than the grid cells
    auto* corner = Box("Corner", {1.6f, 1.6f, 0}, {1, 1, 1});         // bounds meet, shape misses
    corner->gameObject()->SetLayer(4);
    (void)far;
    (void)corner;

    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 1.0f),
              (std::vector<Physics::Collider*>{touching, inside, ground}));
    // With layer 0 masked out, Corner on layer 4 is the one candidate left. Its nearest point
    // (1.1, 1.1, 0) is about 1.56 from the centre, beyond the radius of 1.
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 1.0f, ~(1 << 0)), std::vector<Physics::Collider*>{});
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 1.0f, Physics::kAllLayers, QueryTriggerInteraction::Ignore),
              (std::vector<Physics::Collider*>{touching, ground}));
    // Radius 0 acts as a point test: the origin is within Inside, while Ground's top is at y -0.5.
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 0.0f), (std::vector<Physics::Collider*>{inside}));
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 100.0f).size(), 5u);  // a query larger than the grid's limit
}

// Separates two kinds of bad input. A zero direction or a negative ray length is a quiet miss,
// whereas non-finite values and a negative sphere radius log one error per call, hence 0 errors
// first and 5 at the end.
TEST_F(Queries, BadQueryInputsHitNothingWithoutCrashing) {
    Box("Wall", {0, 0, 5}, {1, 1, 1});
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, -1.0f));
    EXPECT_EQ(log.Count(Engine::LogType::Error), 0u);
    EXPECT_FALSE(Physics::Raycast({NAN, 0, 0}, {0, 0, 1}));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, NAN));
    EXPECT_TRUE(Physics::RaycastAll({0, 0, 0}, {INFINITY, 0, 1}).empty());
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 5}, NAN).empty());
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 5}, -1.0f).empty());
    EXPECT_EQ(log.Count(Engine::LogType::Error), 5u);
}

TEST_F(Queries, NonFiniteShapesAndLayersFallBackSafely) {
    // The engine refuses non-finite poses, but a huge scale can still overflow the world shape.
    auto* lost = Box("Lost", {0, 0, 5}, {1e20f, 1, 1});
    // Size times scale is 1e40, above the largest float of about 3.4e38, so the world width
    // becomes infinite although both inputs are finite.
    lost->transform()->SetLocalScale({1e20f, 1, 1});
    auto* odd = Box("OddLayer", {0, 0, 8}, {1, 1, 1});
    odd->gameObject()->SetLayer(77);
    auto* radius = Sphere("Radius", {0, 0, 2}, 0.5f);
    // A refused radius leaves the old value in place, so the sphere keeps 0.5.
    radius->SetRadius(-3.0f);
    EXPECT_EQ(radius->radius(), 0.5f);
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "Physics.SphereCollider: radius refused on 'Radius'"));

    // The ray passes through the lost box and reaches the object whose bad layer reads as layer 0.
    EXPECT_EQ(HitName(Physics::Raycast({0, 0, 3}, {0, 0, 1}, INFINITY, 1 << 0)), "OddLayer");
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 5}, 0.2f).empty());
    // OddLayer's face is 4.5 from the start, so a reach of 4.0 ends before it. Lost is centred
    // within that reach, which makes a miss here show that it takes no part.
    EXPECT_FALSE(Physics::Raycast({0, 0, 3}, {0, 0, 1}, 4.0f, 1 << 0));
    EXPECT_TRUE(log.Contains(Engine::LogType::Warning, "'Lost' has a pose or size that is not finite"));
    EXPECT_TRUE(log.Contains(Engine::LogType::Warning, "'OddLayer' has layer 77"));
    runtime.RunFrames(3);
    EXPECT_EQ(log.Count("not finite; it takes part"), 1u);  // warned once
}

// The newest runtime's world is current while it lives, and the earlier one takes over again when
// the inner scope ends. Gravity is changed on the inner world so that the last check would notice
// a shared setting.
TEST_F(Queries, EachRuntimeHasItsOwnWorld) {
    // A second runtime made and destroyed does not disturb the current one's world.
    Physics::World* mine = &world();
    {
        Engine::Runtime other;
        Physics::World& theirs = Physics::Install(other);
        EXPECT_NE(&theirs, mine);
        EXPECT_EQ(Physics::World::Current(), &theirs);
        theirs.SetGravity({0, 1, 0});
    }
    EXPECT_EQ(Physics::World::Current(), mine);
    EXPECT_EQ(Physics::World::Find(runtime), mine);
    ExpectQueryVec(Physics::gravity(), {0, -9.81f, 0});
}

// Uses plain TEST because the fixture owns a runtime, which must not exist here. The console
// switch and log capture are therefore set up by hand. Two queries and one setter log one error
// line each, giving 3.
TEST(QueriesWithoutRuntime, LogAnErrorAndReturnNothing) {
    Engine::Debug::SetConsoleEnabled(false);
    Engine::LogCapture log;
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, 1.0f).empty());
    Physics::SetGravity({0, 1, 0});
    EXPECT_EQ(log.Count("no engine runtime exists"), 3u);
}

}  // namespace

/*
 * These tests pin the exact output of the seeded generator as well as its general properties.
 * Fixed seeds make each run identical, so even the statistical checks cannot fail by chance.
 * Several tests compare two generators, or one generator before and after its state is restored,
 * and rely on equal states giving equal sequences. The last test covers the static Random calls,
 * which forward to a current generator that a scope object can replace.
 */
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <vector>

#include "engine/random.h"

using namespace Engine;

namespace {
// Takes the generator by reference, so the caller's generator moves on by n steps.
std::vector<std::uint32_t> Draw(RandomGenerator& g, int n) {
    std::vector<std::uint32_t> out;
    for (int i = 0; i < n; ++i) out.push_back(g.NextUInt());
    return out;
}
}  // namespace

TEST(Random, SeedingAndSequenceArePinned) {
    // Golden values: changing the seeding or the step breaks every saved seeded order.
    struct Case {
        int seed;
        RandomGenerator::State state;
        std::array<std::uint32_t, 4> first;
    } cases[] = {
        {0, {0x0u, 0x1u, 0x6c078966u, 0x714acb3fu}, {1900725526u, 1900725046u, 559298752u, 107093222u}},
        {42, {0x2au, 0xb93c8a93u, 0x49105700u, 0xf3015301u}, {4076870683u, 2922739962u, 1700172395u, 2620808347u}},
        {-1, {0xffffffffu, 0x93f8769cu, 0x66c4478du, 0x0695afa2u}, {110471304u, 1451848272u, 305508131u, 3111582328u}},
    };
    for (const auto& c : cases) {
        RandomGenerator g(c.seed);
        // Checked before any draw, because NextUInt advances the state. The first word is the seed
        // itself as unsigned bits: 42 gives 0x2a and -1 gives 0xffffffff.
        EXPECT_EQ(g.state(), c.state) << c.seed;
        for (std::uint32_t expected : c.first) EXPECT_EQ(g.NextUInt(), expected) << c.seed;
    }
    RandomGenerator g(12345);
    const int expectedDigits[] = {6, 6, 9, 0, 9, 1, 9, 0, 0, 6};
    for (int d : expectedDigits) EXPECT_EQ(g.Range(0, 10), d);
}

// Saves the state after 17 draws, so the restore is tested in mid-sequence and not just at a fresh
// seed.
TEST(Random, StateRestoreReplaysTheSequence) {
    RandomGenerator g(99);
    Draw(g, 17);
    const RandomGenerator::State saved = g.state();
    const auto first = Draw(g, 50);
    g.InitState(5);  // something else in between, like a seeded shuffle
    Draw(g, 3);
    g.SetState(saved);
    EXPECT_EQ(Draw(g, 50), first);

    // Re-seeding restarts the same sequence.
    RandomGenerator a(31), b(0);
    b.InitState(31);
    EXPECT_EQ(Draw(a, 20), Draw(b, 20));

    // An all-zero state would yield zeros forever; it is replaced by the seed-0 state.
    g.SetState({});
    EXPECT_EQ(g.state(), RandomGenerator(0).state());
    EXPECT_NE(g.NextUInt(), 0u);
}

// Integer ranges exclude the upper bound, while float ranges may return it, hence ASSERT_LT for
// one and ASSERT_LE for the other.
TEST(Random, RangesStayInBoundsAndReachTheirEnds) {
    RandomGenerator g(3);
    struct IntCase {
        int min, max;
    } intCases[] = {{0, 4}, {-3, 2}, {5, 6}, {INT_MIN, INT_MAX}, {INT_MAX - 2, INT_MAX}};
    for (const auto& c : intCases) {
        int lo = INT_MAX, hi = INT_MIN;
        for (int i = 0; i < 4000; ++i) {
            const int v = g.Range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        // Only narrow ranges are sure to show both ends in 4000 draws. The subtraction is done in
        // long long because INT_MAX - INT_MIN does not fit an int. For {-3, 2} the width is 5, and
        // the draws must reach -3 and 1.
        if (static_cast<long long>(c.max) - c.min <= 8) {
            EXPECT_EQ(lo, c.min);
            EXPECT_EQ(hi, c.max - 1);  // upper bound excluded, the one below reached
        }
    }
    // Empty or reversed ranges give min and still advance nothing odd.
    EXPECT_EQ(g.Range(5, 5), 5);
    EXPECT_EQ(g.Range(7, 2), 7);

    for (int i = 0; i < 4000; ++i) {
        const float v = g.value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        const float f = g.Range(-2.5f, 4.0f);
        ASSERT_GE(f, -2.5f);
        ASSERT_LE(f, 4.0f);
        // Reversed float bounds still give values between the two, whereas the reversed integer
        // range above returns its first argument.
        const float r = g.Range(3.0f, 1.0f);
        ASSERT_GE(r, 1.0f);
        ASSERT_LE(r, 3.0f);
    }
    EXPECT_EQ(g.Range(2.0f, 2.0f), 2.0f);
}

TEST(Random, FloatDrawsIncludeBothEnds) {
    // With s0 = 0 the next output is s3 ^ (s3 >> 19): craft states whose low 23 bits are all 0 / all 1.
    const RandomGenerator::State zeroBits{0, 1, 0, 0};
    // 0x7FFFF0 >> 19 is 0xF, and 0x7FFFF0 ^ 0xF is 0x7FFFFF, which has all 23 low bits set. The 1
    // in the second word keeps zeroBits from being an all-zero state, which SetState would
    // replace.
    const RandomGenerator::State oneBits{0, 1, 0, 0x7FFFF0u};
    RandomGenerator g;
    // The state is set again before each draw, since only the first output after it has the
    // crafted bits.
    g.SetState(zeroBits);
    EXPECT_EQ(g.value(), 0.0f);
    g.SetState(oneBits);
    EXPECT_EQ(g.value(), 1.0f);
    g.SetState(zeroBits);
    EXPECT_EQ(g.Range(-2.5f, 4.0f), -2.5f);
    g.SetState(oneBits);
    EXPECT_EQ(g.Range(-2.5f, 4.0f), 4.0f);
    g.SetState(oneBits);
    EXPECT_EQ(g.Range(0.1f, 0.7f), 0.7f);
}

TEST(Random, IntegerDrawsAreRoughlyUniform) {
    RandomGenerator g(2024);
    int counts[6] = {};
    const int n = 60000;
    for (int i = 0; i < n; ++i) ++counts[g.Range(0, 6)];
    // Expects 10000 hits per value, give or take 1000.
    for (int c : counts) EXPECT_NEAR(c, n / 6, n / 60);  // within 10 %
}

// The length checks allow a small tolerance for float rounding. Dot(q, q) is the squared length,
// so its root must be 1 for a valid rotation.
TEST(Random, GeometricDraws) {
    RandomGenerator g(11);
    for (int i = 0; i < 2000; ++i) {
        ASSERT_LE(g.insideUnitCircle().magnitude(), 1.0f + 1e-6f);
        ASSERT_LE(g.insideUnitSphere().magnitude(), 1.0f + 1e-6f);
        ASSERT_NEAR(g.onUnitSphere().magnitude(), 1.0f, 1e-5f);
        const Quaternion q = g.rotation();
        ASSERT_NEAR(std::sqrt(Quaternion::Dot(q, q)), 1.0f, 1e-5f);
        const Color c = g.ColorHSV(0, 1, 0.5f, 1, 0.5f, 1);
        ASSERT_GE(std::min({c.r, c.g, c.b}), 0.0f);
        ASSERT_LE(std::max({c.r, c.g, c.b}), 1.0f);
        ASSERT_EQ(c.a, 1.0f);
    }
    // Each draw advances a known number of steps, so seeded layouts stay put.
    RandomGenerator a(1), b(1);
    // One point in the circle uses up exactly two outputs, so a method that redraws until a point
    // fits would fail here.
    a.insideUnitCircle();
    b.NextUInt();
    b.NextUInt();
    EXPECT_EQ(a.state(), b.state());
}

// The twin shares seed 8 and shows what mine should produce, proving that the static call draws
// from mine. Leaving the scope makes the default generator current again.
TEST(Random, FacadeFollowsTheCurrentGenerator) {
    RandomGenerator mine(8);
    RandomGenerator twin(8);
    {
        ScopedRandomGenerator scope(mine);
        EXPECT_EQ(&Random::Current(), &mine);
        EXPECT_EQ(Random::Range(0, 1000), twin.Range(0, 1000));
        Random::InitState(77);
        EXPECT_EQ(mine.state(), RandomGenerator(77).state());
        const Random::State s = Random::state();
        const float v = Random::value();
        Random::SetState(s);
        EXPECT_EQ(Random::value(), v);
    }
    EXPECT_EQ(&Random::Current(), &Random::Default());
}

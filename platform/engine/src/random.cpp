/*
 * Produces repeatable pseudo-random numbers from 128 bits of state and maps them to ranges,
 * points, rotations and colours. The randomness comes from NextUInt, so the number and order of
 * draws in a method decide what later calls return for a given seed. Random hands out the
 * installed generator, or a shared default.
 */
#include "engine/random.h"

#include <cmath>

namespace Engine {

namespace {
constexpr std::uint32_t kSpread = 1812433253u;
RandomGenerator* g_currentGenerator = nullptr;
}  // namespace

// The + 1 keeps the state from being all zero: seed 0 gives s0 = 0 but s1 = 1.
void RandomGenerator::InitState(int seed) {
    state_.s0 = static_cast<std::uint32_t>(seed);
    state_.s1 = state_.s0 * kSpread + 1u;
    state_.s2 = state_.s1 * kSpread + 1u;
    state_.s3 = state_.s2 * kSpread + 1u;
}

// An all-zero state would make NextUInt return 0 forever, so the state of seed 0 takes its place.
void RandomGenerator::SetState(const State& s) {
    if (s.s0 == 0 && s.s1 == 0 && s.s2 == 0 && s.s3 == 0) {
        InitState(0);
        return;
    }
    state_ = s;
}

std::uint32_t RandomGenerator::NextUInt() {
    const std::uint32_t t = state_.s0 ^ (state_.s0 << 11);
    state_.s0 = state_.s1;
    state_.s1 = state_.s2;
    state_.s2 = state_.s3;
    state_.s3 = state_.s3 ^ (state_.s3 >> 19) ^ t ^ (t >> 8);
    return state_.s3;
}

// max is exclusive. Range(-2, 3) has a span of 5, so a draw of 12 gives offset 2 and the result 0;
// an empty range returns min without a draw.
int RandomGenerator::Range(int min, int max) {
    if (max <= min) return min;
    // The span can exceed INT_MAX (e.g. [INT_MIN, INT_MAX)); work in 64 bits.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    const std::uint64_t offset = NextUInt() % span;
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(offset));
}

// Both 0 and 1 can occur: 23 bits are divided by their largest value, 8388607.
float RandomGenerator::value() {
    return static_cast<float>(NextUInt() & 0x7FFFFFu) / 8388607.0f;
}

float RandomGenerator::Range(float a, float b) {
    const float t = value();
    return b * t + a * (1.0f - t);
}

Vector2 RandomGenerator::insideUnitCircle() {
    const float angle = value() * (2.0f * Mathf::PI);
    // Area grows with the square of the radius, so the root spreads points evenly: a draw of 0.25
    // gives radius 0.5.
    const float radius = std::sqrt(value());
    return {std::cos(angle) * radius, std::sin(angle) * radius};
}

Vector3 RandomGenerator::onUnitSphere() {
    const float z = Range(-1.0f, 1.0f);
    const float angle = value() * (2.0f * Mathf::PI);
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {std::cos(angle) * r, std::sin(angle) * r, z};
}

Vector3 RandomGenerator::insideUnitSphere() {
    const Vector3 direction = onUnitSphere();
    // Volume grows with the cube of the radius, hence the cube root: 0.125 gives 0.5.
    return direction * std::cbrt(value());
}

Quaternion RandomGenerator::rotation() {
    // Uniform over rotations: three uniform numbers mapped onto the unit 4-sphere.
    const float u1 = value();
    const float u2 = value() * (2.0f * Mathf::PI);
    const float u3 = value() * (2.0f * Mathf::PI);
    const float a = std::sqrt(1.0f - u1);
    const float b = std::sqrt(u1);
    return Quaternion::Normalize(Quaternion(a * std::sin(u2), a * std::cos(u2), b * std::sin(u3), b * std::cos(u3)));
}

Color RandomGenerator::ColorHSV(float hueMin, float hueMax, float saturationMin, float saturationMax, float valueMin,
                                float valueMax, float alphaMin, float alphaMax) {
    const float h = Range(hueMin, hueMax);
    const float s = Range(saturationMin, saturationMax);
    const float v = Range(valueMin, valueMax);
    const float alpha = Range(alphaMin, alphaMax);
    Color c = Color::HSVToRGB(h, Mathf::Clamp01(s), Mathf::Clamp01(v));
    c.a = alpha;
    return c;
}

RandomGenerator& Random::Default() {
    static RandomGenerator generator(0);
    return generator;
}

RandomGenerator& Random::Current() { return g_currentGenerator != nullptr ? *g_currentGenerator : Default(); }

// Borrows the pointer; null returns to the default generator.
RandomGenerator* Random::SetCurrent(RandomGenerator* generator) {
    RandomGenerator* previous = g_currentGenerator;
    g_currentGenerator = generator;
    return previous;
}

}  // namespace Engine

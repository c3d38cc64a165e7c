// The engine's shared pseudo-random generator: xorshift128 with a fixed, documented seeding, so a
// seeded sequence is the same on every build and platform.
//
// Seeding (InitState(seed)):
//   s0 = (uint32)seed
//   s1 = s0 * 1812433253 + 1      (all arithmetic modulo 2^32)
//   s2 = s1 * 1812433253 + 1
//   s3 = s2 * 1812433253 + 1
// Step (Marsaglia's xorshift128), returning the new s3:
//   t = s0 ^ (s0 << 11); s0 = s1; s1 = s2; s2 = s3; s3 = s3 ^ (s3 >> 19) ^ t ^ (t >> 8)
// Draws:
//   Range(int min, int max)   min + (next % (max - min)) for max > min, else min; one step.
//   value()                   (next & 0x7FFFFF) / 8388607, so both 0 and 1 can come out; one step.
//   Range(float a, float b)   b * t + a * (1 - t) with t = value(), so a and b are both reachable.
//
// Main thread only; nothing here allocates.
#pragma once

#include <cstdint>

#include "engine/math.h"

namespace Engine {

class RandomGenerator {
public:
    /// The four 32-bit words of the generator; restoring them with SetState replays the sequence.
    struct State {
        std::uint32_t s0 = 0;
        std::uint32_t s1 = 0;
        std::uint32_t s2 = 0;
        std::uint32_t s3 = 0;
        friend constexpr bool operator==(const State&, const State&) = default;
    };

    /// Seeded with 0.
    RandomGenerator() { InitState(0); }
    explicit RandomGenerator(int seed) { InitState(seed); }

    /// Restarts the sequence from seed (see the file comment for the recurrence).
    void InitState(int seed);
    /// Current state, to restore later with SetState.
    State state() const { return state_; }
    /// Restores a state. An all-zero state would produce zeros forever; it is replaced by the
    /// state of seed 0.
    void SetState(const State& s);

    /// Next raw 32-bit output.
    std::uint32_t NextUInt();
    /// Integer in [min, max); min when max <= min.
    int Range(int min, int max);
    /// Float in [a, b], both ends included (also works with a > b).
    float Range(float a, float b);
    /// Float in [0, 1], both ends included.
    float value();
    /// Uniform point inside the unit circle (two draws).
    Vector2 insideUnitCircle();
    /// Uniform point on the unit sphere (two draws).
    Vector3 onUnitSphere();
    /// Uniform point inside the unit sphere (three draws).
    Vector3 insideUnitSphere();
    /// Uniform random rotation (three draws).
    Quaternion rotation();
    /// Colour from hue, saturation, value and alpha drawn in the given ranges (four draws).
    Color ColorHSV(float hueMin = 0.0f, float hueMax = 1.0f, float saturationMin = 0.0f, float saturationMax = 1.0f,
                   float valueMin = 0.0f, float valueMax = 1.0f, float alphaMin = 1.0f, float alphaMax = 1.0f);

private:
    State state_;
};

/// Static facade over the current generator. By default it is a process-wide generator seeded 0;
/// a runtime points it at its own with SetCurrent. Main thread only.
struct Random {
    using State = RandomGenerator::State;

    /// The generator the statics draw from (never null).
    static RandomGenerator& Current();
    /// Makes generator current (not owned; it must outlive its use). nullptr restores the
    /// process-wide default. Returns the previous current generator.
    static RandomGenerator* SetCurrent(RandomGenerator* generator);
    /// The process-wide default generator.
    static RandomGenerator& Default();

    static void InitState(int seed) { Current().InitState(seed); }
    static State state() { return Current().state(); }
    static void SetState(const State& s) { Current().SetState(s); }
    static int Range(int min, int max) { return Current().Range(min, max); }
    static float Range(float a, float b) { return Current().Range(a, b); }
    static float value() { return Current().value(); }
    static Vector2 insideUnitCircle() { return Current().insideUnitCircle(); }
    static Vector3 onUnitSphere() { return Current().onUnitSphere(); }
    static Vector3 insideUnitSphere() { return Current().insideUnitSphere(); }
    static Quaternion rotation() { return Current().rotation(); }
    static Color ColorHSV(float hueMin = 0.0f, float hueMax = 1.0f, float saturationMin = 0.0f,
                          float saturationMax = 1.0f, float valueMin = 0.0f, float valueMax = 1.0f,
                          float alphaMin = 1.0f, float alphaMax = 1.0f) {
        return Current().ColorHSV(hueMin, hueMax, saturationMin, saturationMax, valueMin, valueMax, alphaMin,
                                  alphaMax);
    }
};

/// Points Random at a generator for the lifetime of the scope, then restores the previous one.
class ScopedRandomGenerator {
public:
    explicit ScopedRandomGenerator(RandomGenerator& generator) : previous_(Random::SetCurrent(&generator)) {}
    ~ScopedRandomGenerator() { Random::SetCurrent(previous_); }
    ScopedRandomGenerator(const ScopedRandomGenerator&) = delete;
    ScopedRandomGenerator& operator=(const ScopedRandomGenerator&) = delete;

private:
    RandomGenerator* previous_;
};

}  // namespace Engine

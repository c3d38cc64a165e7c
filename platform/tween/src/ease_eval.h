/*
 * Turns linear progress into eased progress with pure functions that keep no state.
 * EvaluateBuiltin is the entry point: it settles the end points first, then picks a formula, so
 * the bounce and elastic helpers it calls only see progress strictly between 0 and 1. The results
 * themselves may leave that range, as the back and elastic curves swing past their ends.
 */
#pragma once
// The built-in eases, inline: the tween pass calls them directly (Evaluate in ease.cpp is this, out of line).

#include <cmath>

#include "tween/ease.h"

namespace Tweening::detail {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kHalfPi = kPi * 0.5f;
constexpr float kTwoPi = kPi * 2.0f;

// Four parabolas of equal curvature, each shifted to its own low point and raised. Since n is d
// squared, neighbouring arcs meet at 1. For t = 0.5 the second arc applies: t becomes about
// -0.04545, giving 0.015625 + 0.75 = 0.765625.
inline float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Phase shift that makes the oscillation start from the rest position for the given amplitude.
inline float ElasticShift(float& amplitude, float period) {
    if (!(amplitude >= 1.0f)) {  // also catches NaN
        // Written back through the reference, so the caller's wave uses the raised amplitude too;
        // a value between 0 and 1 would push the asin argument above 1 and yield NaN.
        amplitude = 1.0f;
        return period / 4.0f;
    }
    // Amplitude 2 with period 0.3 gives asin(0.5), a twelfth of a turn, so a shift of 0.025.
    return period / kTwoPi * std::asin(1.0f / amplitude);
}

inline float InElastic(float t, float amplitude, float period) {
    // Zero, negative and NaN periods all fall back here, which also keeps the division below
    // valid.
    if (!(period > 0.0f)) period = 0.3f;
    const float s = ElasticShift(amplitude, period);
    t -= 1.0f;
    return -(amplitude * std::pow(2.0f, 10.0f * t) * std::sin((t - s) * kTwoPi / period));
}

inline float OutElastic(float t, float amplitude, float period) {
    if (!(period > 0.0f)) period = 0.3f;
    const float s = ElasticShift(amplitude, period);
    // The decaying wave starts at -1, cancelling the added 1. With amplitude 1 and period 0.3, t =
    // 0.15 hits a crest: 2^-1.5 + 1, about 1.354.
    return amplitude * std::pow(2.0f, -10.0f * t) * std::sin((t - s) * kTwoPi / period) + 1.0f;
}

inline float InOutElastic(float t, float amplitude, float period) {
    if (!(period > 0.0f)) period = 0.45f;
    const float s = ElasticShift(amplitude, period);
    // Progress now runs from -1 to 1; the growing and decaying halves meet at 0.5 when it is 0.
    t = t * 2.0f - 1.0f;
    if (t < 0.0f) return -0.5f * amplitude * std::pow(2.0f, 10.0f * t) * std::sin((t - s) * kTwoPi / period);
    return 0.5f * amplitude * std::pow(2.0f, -10.0f * t) * std::sin((t - s) * kTwoPi / period) + 1.0f;
}

[[gnu::always_inline]] inline float EvaluateBuiltin(Ease ease, float t, float overshoot, float amplitude, float period) {
    // Exact end points for every ease (and NaN treated as the start).
    if (!(t > 0.0f)) return 0.0f;
    // Without this OutExpo would end at 1 - 2^-10, about 0.999. The bound also keeps the square
    // roots of the Circ eases real.
    if (t >= 1.0f) return 1.0f;
    const float u = 1.0f - t;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1.0f - std::cos(t * kHalfPi);
        case Ease::OutSine: return std::sin(t * kHalfPi);
        case Ease::InOutSine: return -(std::cos(kPi * t) - 1.0f) * 0.5f;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1.0f - u * u;
        case Ease::InOutQuad: {
            if (t < 0.5f) return 2.0f * t * t;
            // The second half mirrors the first: t = 0.75 gives u = 0.25, v = 0.5 and a result of
            // 0.875.
            const float v = 2.0f * u;
            return 1.0f - v * v * 0.5f;
        }
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: return 1.0f - u * u * u;
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4.0f * t * t * t;
            const float v = 2.0f * u;
            return 1.0f - v * v * v * 0.5f;
        }
        case Ease::InQuart: return t * t * t * t;
        case Ease::OutQuart: return 1.0f - u * u * u * u;
        case Ease::InOutQuart: {
            if (t < 0.5f) return 8.0f * t * t * t * t;
            const float v = 2.0f * u;
            return 1.0f - v * v * v * v * 0.5f;
        }
        case Ease::InQuint: return t * t * t * t * t;
        case Ease::OutQuint: return 1.0f - u * u * u * u * u;
        case Ease::InOutQuint: {
            if (t < 0.5f) return 16.0f * t * t * t * t * t;
            const float v = 2.0f * u;
            return 1.0f - v * v * v * v * v * 0.5f;
        }
        case Ease::InExpo: return std::pow(2.0f, 10.0f * t - 10.0f);
        case Ease::OutExpo: return 1.0f - std::pow(2.0f, -10.0f * t);
        case Ease::InOutExpo:
            if (t < 0.5f) return std::pow(2.0f, 20.0f * t - 10.0f) * 0.5f;
            return (2.0f - std::pow(2.0f, -20.0f * t + 10.0f)) * 0.5f;
        case Ease::InCirc: return 1.0f - std::sqrt(1.0f - t * t);
        case Ease::OutCirc: return std::sqrt(1.0f - u * u);
        case Ease::InOutCirc: {
            if (t < 0.5f) {
                const float v = 2.0f * t;
                return (1.0f - std::sqrt(1.0f - v * v)) * 0.5f;
            }
            const float v = 2.0f * u;
            return (std::sqrt(1.0f - v * v) + 1.0f) * 0.5f;
        }
        case Ease::InElastic: return InElastic(t, amplitude, period);
        case Ease::OutElastic: return OutElastic(t, amplitude, period);
        case Ease::InOutElastic: return InOutElastic(t, amplitude, period);
        // Dips below 0 before rising: overshoot 2 at t = 0.5 gives 0.375 - 0.5 = -0.125.
        case Ease::InBack: return (overshoot + 1.0f) * t * t * t - overshoot * t * t;
        case Ease::OutBack: {
            const float v = t - 1.0f;
            return 1.0f + (overshoot + 1.0f) * v * v * v + overshoot * v * v;
        }
        case Ease::InOutBack: {
            // Both halves must use this same scaled value; they meet at 0.5 whatever it is,
            // because s cancels at v = 1 and v = -1.
            const float s = overshoot * 1.525f;
            if (t < 0.5f) {
                const float v = 2.0f * t;
                return v * v * ((s + 1.0f) * v - s) * 0.5f;
            }
            const float v = 2.0f * t - 2.0f;
            return (v * v * ((s + 1.0f) * v + s) + 2.0f) * 0.5f;
        }
        case Ease::InBounce: return 1.0f - OutBounce(u);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce:
            // The first half runs the bounce backwards at half height: t = 0.25 gives (1 -
            // 0.765625) * 0.5, about 0.117.
            if (t < 0.5f) return (1.0f - OutBounce(1.0f - 2.0f * t)) * 0.5f;
            return (1.0f + OutBounce(2.0f * t - 1.0f)) * 0.5f;
    }
    return t;  // out-of-range enumeration value: behave as Linear
}

}  // namespace Tweening::detail

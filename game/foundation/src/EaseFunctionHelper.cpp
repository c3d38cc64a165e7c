/*
 * Easing curves that map a progress value, normally 0 to 1, to a number between start and end.
 * Most scale a fixed shape by the distance and add start, so a falling range works like a rising
 * one. In curves start slowly, Out curves end slowly, and the InOut ones double the value and join
 * two halves at the midpoint. Nothing is stored, so a caller may sample at any moment and in any
 * order.
 */
#include "foundation/EaseFunctionHelper.h"

#include <cmath>

namespace HalvixGames {

namespace {
constexpr float kPi = Engine::Mathf::PI;
constexpr float kBackOvershoot = 1.70158f;
constexpr float kElasticPeriod = 0.3f;
// A quarter period puts the sine at -1 where its argument is zero, which is what makes the elastic
// curves meet their start, end or midpoint.
constexpr float kElasticShift = 0.075f;  // period / 4 with the full amplitude
}  // namespace

float EaseFunctionHelper::Linear(float start, float end, float value) { return Engine::Mathf::Lerp(start, end, value); }

// Interpolates degrees the short way round. From 350 to 10 the difference is -340, so it moves up
// by 20 in all and halfway gives 360; from 10 to 350 it moves down by 20. The result is not
// wrapped, so those runs finish at 370 and -10.
float EaseFunctionHelper::Slerp(float start, float end, float value) {
    const float d = end - start;
    if (d < -180.0f) return start + (360.0f - start + end) * value;
    if (d > 180.0f) return start - (360.0f - end + start) * value;
    return start + d * value;
}

float EaseFunctionHelper::Spring(float start, float end, float value) {
    const float v = Engine::Mathf::Clamp01(value);
    // The wobble fades with the power of 1 - v and is gone at 1, where s is exactly 1. The clamp
    // also keeps that base from turning negative, for which a fractional power gives NaN.
    const float s = (std::sin(v * kPi * (0.2f + 2.5f * v * v * v)) * std::pow(1.0f - v, 2.2f) + v) * (1.0f + 1.2f * (1.0f - v));
    return start + (end - start) * s;
}

float EaseFunctionHelper::EaseInQuad(float start, float end, float value) { return (end - start) * value * value + start; }

float EaseFunctionHelper::EaseOutQuad(float start, float end, float value) {
    return -(end - start) * value * (value - 2.0f) + start;
}

float EaseFunctionHelper::EaseInOutQuad(float start, float end, float value) {
    const float c = end - start;
    float t = value * 2.0f;
    if (t < 1.0f) return c * 0.5f * t * t + start;
    t -= 1.0f;
    // With t now 0 to 1, this half runs from the midpoint to end: a value of 0.75 gives t = 0.5
    // and 0.875 of the distance.
    return -c * 0.5f * (t * (t - 2.0f) - 1.0f) + start;
}

float EaseFunctionHelper::EaseInCubic(float start, float end, float value) {
    return (end - start) * value * value * value + start;
}

float EaseFunctionHelper::EaseOutCubic(float start, float end, float value) {
    const float t = value - 1.0f;
    return (end - start) * (t * t * t + 1.0f) + start;
}

float EaseFunctionHelper::EaseInOutCubic(float start, float end, float value) {
    const float c = end - start;
    float t = value * 2.0f;
    if (t < 1.0f) return c * 0.5f * t * t * t + start;
    // Subtracting 2 makes t run from -1 to 0, so the cube rises to zero at the end: a value of
    // 0.75 gives t = -0.5 and 0.9375 of the distance. The quartic, quintic and circular versions
    // use the same shift.
    t -= 2.0f;
    return c * 0.5f * (t * t * t + 2.0f) + start;
}

float EaseFunctionHelper::EaseInQuart(float start, float end, float value) {
    return (end - start) * value * value * value * value + start;
}

float EaseFunctionHelper::EaseOutQuart(float start, float end, float value) {
    const float t = value - 1.0f;
    // An even power stays positive for negative t, hence the flipped signs compared with the cubic
    // and quintic forms.
    return -(end - start) * (t * t * t * t - 1.0f) + start;
}

float EaseFunctionHelper::EaseInOutQuart(float start, float end, float value) {
    const float c = end - start;
    float t = value * 2.0f;
    if (t < 1.0f) return c * 0.5f * t * t * t * t + start;
    t -= 2.0f;
    return -c * 0.5f * (t * t * t * t - 2.0f) + start;
}

float EaseFunctionHelper::EaseInQuint(float start, float end, float value) {
    return (end - start) * value * value * value * value * value + start;
}

float EaseFunctionHelper::EaseOutQuint(float start, float end, float value) {
    const float t = value - 1.0f;
    return (end - start) * (t * t * t * t * t + 1.0f) + start;
}

float EaseFunctionHelper::EaseInOutQuint(float start, float end, float value) {
    const float c = end - start;
    float t = value * 2.0f;
    if (t < 1.0f) return c * 0.5f * t * t * t * t * t + start;
    t -= 2.0f;
    return c * 0.5f * (t * t * t * t * t + 2.0f) + start;
}

float EaseFunctionHelper::EaseInSine(float start, float end, float value) {
    const float c = end - start;
    return -c * std::cos(value * (kPi * 0.5f)) + c + start;
}

float EaseFunctionHelper::EaseOutSine(float start, float end, float value) {
    return (end - start) * std::sin(value * (kPi * 0.5f)) + start;
}

float EaseFunctionHelper::EaseInOutSine(float start, float end, float value) {
    return -(end - start) * 0.5f * (std::cos(kPi * value) - 1.0f) + start;
}

float EaseFunctionHelper::EaseInExpo(float start, float end, float value) {
    // The power runs from 1/1024 at value 0 to 1 at value 1, so the curve meets end exactly and
    // begins a thousandth of the distance from start.
    return (end - start) * std::pow(2.0f, 10.0f * (value - 1.0f)) + start;
}

float EaseFunctionHelper::EaseOutExpo(float start, float end, float value) {
    return (end - start) * (-std::pow(2.0f, -10.0f * value) + 1.0f) + start;
}

float EaseFunctionHelper::EaseInOutExpo(float start, float end, float value) {
    const float c = end - start;
    float t = value * 2.0f;
    if (t < 1.0f) return c * 0.5f * std::pow(2.0f, 10.0f * (t - 1.0f)) + start;
    t -= 1.0f;
    return c * 0.5f * (-std::pow(2.0f, -10.0f * t) + 2.0f) + start;
}

float EaseFunctionHelper::EaseInCirc(float start, float end, float value) {
    // The root is real only while value lies in -1 to 1; beyond that the result is NaN.
    return -(end - start) * (std::sqrt(1.0f - value * value) - 1.0f) + start;
}

float EaseFunctionHelper::EaseOutCirc(float start, float end, float value) {
    const float t = value - 1.0f;
    return (end - start) * std::sqrt(1.0f - t * t) + start;
}

float EaseFunctionHelper::EaseInOutCirc(float start, float end, float value) {
    const float c = end - start;
    float t = value * 2.0f;
    if (t < 1.0f) return -c * 0.5f * (std::sqrt(1.0f - t * t) - 1.0f) + start;
    t -= 2.0f;
    return c * 0.5f * (std::sqrt(1.0f - t * t) + 1.0f) + start;
}

// Four parabolas of the same steepness. As 7.5625 is 2.75 squared, the first reaches the full
// distance at 1 / 2.75; the others dip to 0.75, 0.9375 and 0.984375 of it and touch it again at
// each boundary. The shifts are the middles of the dips, so bounds, shifts and offsets must change
// together.
float EaseFunctionHelper::EaseOutBounce(float start, float end, float value) {
    const float c = end - start;
    float t = value;
    if (t < 1.0f / 2.75f) return c * (7.5625f * t * t) + start;
    if (t < 2.0f / 2.75f) {
        t -= 1.5f / 2.75f;
        return c * (7.5625f * t * t + 0.75f) + start;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return c * (7.5625f * t * t + 0.9375f) + start;
    }
    t -= 2.625f / 2.75f;
    return c * (7.5625f * t * t + 0.984375f) + start;
}

float EaseFunctionHelper::EaseInBounce(float start, float end, float value) {
    const float c = end - start;
    // Plays the Out curve backwards and upside down, so the bounces come first. Passing 0 and c
    // keeps start out of the mirroring until the end.
    return c - EaseOutBounce(0.0f, c, 1.0f - value) + start;
}

float EaseFunctionHelper::EaseInOutBounce(float start, float end, float value) {
    const float c = end - start;
    if (value < 0.5f) return EaseInBounce(0.0f, c, value * 2.0f) * 0.5f + start;
    return EaseOutBounce(0.0f, c, value * 2.0f - 1.0f) * 0.5f + c * 0.5f + start;
}

float EaseFunctionHelper::EaseInBack(float start, float end, float value) {
    const float s = kBackOvershoot;
    // Negative while value is below s / (s + 1), about 0.63, so the curve first backs away from
    // start: at 0.5 it stands at -0.088 of the distance. EaseOutBack mirrors this and passes end
    // before settling.
    return (end - start) * value * value * ((s + 1.0f) * value - s) + start;
}

float EaseFunctionHelper::EaseOutBack(float start, float end, float value) {
    const float s = kBackOvershoot;
    const float t = value - 1.0f;
    return (end - start) * (t * t * ((s + 1.0f) * t + s) + 1.0f) + start;
}

float EaseFunctionHelper::EaseInOutBack(float start, float end, float value) {
    const float c = end - start;
    const float s = kBackOvershoot * 1.525f;
    float t = value * 2.0f;
    if (t < 1.0f) return c * 0.5f * (t * t * ((s + 1.0f) * t - s)) + start;
    t -= 2.0f;
    return c * 0.5f * (t * t * ((s + 1.0f) * t + s) + 2.0f) + start;
}

float EaseFunctionHelper::EaseInElastic(float start, float end, float value) {
    const float c = end - start;
    // The formula leaves a small remainder at value 0, so the exact start is returned;
    // EaseOutElastic needs the same for end at value 1.
    if (value == 0.0f) return start;
    if (value == 1.0f) return end;
    const float t = value - 1.0f;
    return -(c * std::pow(2.0f, 10.0f * t) * std::sin((t - kElasticShift) * (2.0f * kPi) / kElasticPeriod)) + start;
}

float EaseFunctionHelper::EaseOutElastic(float start, float end, float value) {
    const float c = end - start;
    if (value == 0.0f) return start;
    if (value == 1.0f) return end;
    return c * std::pow(2.0f, -10.0f * value) * std::sin((value - kElasticShift) * (2.0f * kPi) / kElasticPeriod) + c +
           start;
}

float EaseFunctionHelper::EaseInOutElastic(float start, float end, float value) {
    const float c = end - start;
    const float v = value * 2.0f;
    if (v == 2.0f) return end;
    const float t = v - 1.0f;
    const float wave = std::sin((t - kElasticShift) * (2.0f * kPi) / kElasticPeriod);
    if (v < 1.0f) return start - 0.5f * c * std::pow(2.0f, 10.0f * t) * wave;
    // At the join t is 0 and the wave is -1, so both halves give the midpoint and the curve has no
    // jump.
    return start + c + 0.5f * c * std::pow(2.0f, -10.0f * t) * wave;
}

Engine::Vector3 EaseFunctionHelper::EaseInSine(Engine::Vector3 start, Engine::Vector3 end, float value) {
    // Each axis gets the same eased fraction, so the point travels a straight line and only its
    // pace varies.
    return {EaseInSine(start.x, end.x, value), EaseInSine(start.y, end.y, value), EaseInSine(start.z, end.z, value)};
}

Engine::Vector3 EaseFunctionHelper::EaseOutSine(Engine::Vector3 start, Engine::Vector3 end, float value) {
    return {EaseOutSine(start.x, end.x, value), EaseOutSine(start.y, end.y, value), EaseOutSine(start.z, end.z, value)};
}

Engine::Vector3 EaseFunctionHelper::EaseOutCirc(Engine::Vector3 start, Engine::Vector3 end, float value) {
    return {EaseOutCirc(start.x, end.x, value), EaseOutCirc(start.y, end.y, value), EaseOutCirc(start.z, end.z, value)};
}

// Swings around zero and dies away, for an offset added to a resting value. The first peak comes
// near a quarter period: at 0.075 it is about 0.59 of the amplitude. Both ends return exactly 0,
// so nothing is left over.
float EaseFunctionHelper::Punch(float amplitude, float value) {
    if (value == 0.0f || value == 1.0f) return 0.0f;
    return amplitude * std::pow(2.0f, -10.0f * value) * std::sin(value * (2.0f * kPi) / kElasticPeriod);
}

}  // namespace HalvixGames

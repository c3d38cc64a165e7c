#pragma once
// Hand-computed ease curves: every curve as Name(value) over the unit range and Name(start, end, value);
// the unit form equals the three-value form from 0 to 1. Values are not clamped unless stated. Pure,
// single precision; callable from anywhere.

#include <string_view>

#include "engine/math.h"

namespace HalvixGames {

struct EaseFunctionHelper {
    static constexpr std::string_view kTypeName = "HalvixGames.EaseFunctionHelper";

    /// Linear interpolation with value clamped to [0, 1].
    static float Linear(float start, float end, float value);
    static float Linear(float value) { return Linear(0.0f, 1.0f, value); }
    /// An angle in degrees along the shorter arc; the unit form returns value unchanged.
    static float Slerp(float start, float end, float value);
    static float Slerp(float value) { return value; }
    /// An overshooting spring (value clamped to [0, 1]).
    static float Spring(float start, float end, float value);
    static float Spring(float value) { return Spring(0.0f, 1.0f, value); }

#define HX_EASE_DECLARE(Name)                          \
    static float Name(float start, float end, float value); \
    static float Name(float value) { return Name(0.0f, 1.0f, value); }
    HX_EASE_DECLARE(EaseInQuad)
    HX_EASE_DECLARE(EaseOutQuad)
    HX_EASE_DECLARE(EaseInOutQuad)
    HX_EASE_DECLARE(EaseInCubic)
    HX_EASE_DECLARE(EaseOutCubic)
    HX_EASE_DECLARE(EaseInOutCubic)
    HX_EASE_DECLARE(EaseInQuart)
    HX_EASE_DECLARE(EaseOutQuart)
    HX_EASE_DECLARE(EaseInOutQuart)
    HX_EASE_DECLARE(EaseInQuint)
    HX_EASE_DECLARE(EaseOutQuint)
    HX_EASE_DECLARE(EaseInOutQuint)
    HX_EASE_DECLARE(EaseInSine)
    HX_EASE_DECLARE(EaseOutSine)
    HX_EASE_DECLARE(EaseInOutSine)
    HX_EASE_DECLARE(EaseInExpo)
    HX_EASE_DECLARE(EaseOutExpo)
    HX_EASE_DECLARE(EaseInOutExpo)
    HX_EASE_DECLARE(EaseInCirc)
    HX_EASE_DECLARE(EaseOutCirc)
    HX_EASE_DECLARE(EaseInOutCirc)
    HX_EASE_DECLARE(EaseInBounce)
    HX_EASE_DECLARE(EaseOutBounce)
    HX_EASE_DECLARE(EaseInOutBounce)
    HX_EASE_DECLARE(EaseInBack)
    HX_EASE_DECLARE(EaseOutBack)
    HX_EASE_DECLARE(EaseInOutBack)
    HX_EASE_DECLARE(EaseInElastic)
    HX_EASE_DECLARE(EaseOutElastic)
    HX_EASE_DECLARE(EaseInOutElastic)
#undef HX_EASE_DECLARE

    /// Per-component forms.
    static Engine::Vector3 EaseInSine(Engine::Vector3 start, Engine::Vector3 end, float value);
    static Engine::Vector3 EaseOutSine(Engine::Vector3 start, Engine::Vector3 end, float value);
    static Engine::Vector3 EaseOutCirc(Engine::Vector3 start, Engine::Vector3 end, float value);

    /// 0 at 0 and 1; otherwise amplitude x 2^(-10 value) x sin(value x 2 pi / 0.3).
    static float Punch(float amplitude, float value);
};

}  // namespace HalvixGames

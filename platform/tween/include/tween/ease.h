#pragma once
// Easing functions: map a normalised time t in [0, 1] to a progress value. Every built-in ease returns
// exactly 0 at t <= 0 and exactly 1 at t >= 1; Back and Elastic overshoot in between.

#include <functional>
#include <string_view>

namespace Engine {
template <class E>
class EnumBuilder;
}  // namespace Engine

namespace Tweening {

/// Built-in eases. Linear keeps time as it is; In accelerates, Out decelerates, InOut does both.
enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InElastic, OutElastic, InOutElastic,
    InBack, OutBack, InOutBack,
    InBounce, OutBounce, InOutBounce,
};

/// Number of built-in eases (Linear .. InOutBounce).
inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

/// Back overshoot used when none is given.
inline constexpr float kDefaultOvershoot = 1.70158f;
/// Elastic amplitude used when none is given (values below 1 count as 1).
inline constexpr float kDefaultAmplitude = 1.0f;

/// A user ease: receives t in [0, 1], returns progress (1 should mean "at the end value").
using EaseFunction = std::function<float(float)>;

/// Progress of ease at t (clamped to [0, 1]). overshoot is for Back; amplitude and period (seconds of
/// normalised time; 0 = 0.3, or 0.45 for InOutElastic) are for Elastic. Pure; callable from anywhere.
float Evaluate(Ease ease, float t, float overshoot = kDefaultOvershoot, float amplitude = kDefaultAmplitude,
               float period = 0.0f);

/// Name of an ease ("OutQuad"); "Unknown" for values outside the enumeration.
std::string_view EaseName(Ease ease);
/// Reads an ease name as written by EaseName (case-sensitive); false and out unchanged when unknown.
bool TryParseEase(std::string_view name, Ease& out);

/// The enum's registry description (tween/ease_enum.h). Declared with the enum, so every file that
/// registers a field of type Ease registers it with its members, not as an enum without any.
void DescribeEnum(Engine::EnumBuilder<Ease>& e);

}  // namespace Tweening

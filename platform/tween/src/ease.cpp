/*
 * Evaluation forwards to the inline code, while names convert both ways through one table indexed
 * by the numeric value of the ease.
 */
#include "tween/ease.h"

#include <array>

#include "ease_eval.h"

namespace Tweening {
namespace {

// Position is the only link to the Ease enumerators, so the order must match theirs; a shorter
// list would still compile and leave empty names at the end.
constexpr std::array<std::string_view, kEaseCount> kNames = {
    "Linear",
    "InSine", "OutSine", "InOutSine",
    "InQuad", "OutQuad", "InOutQuad",
    "InCubic", "OutCubic", "InOutCubic",
    "InQuart", "OutQuart", "InOutQuart",
    "InQuint", "OutQuint", "InOutQuint",
    "InExpo", "OutExpo", "InOutExpo",
    "InCirc", "OutCirc", "InOutCirc",
    "InElastic", "OutElastic", "InOutElastic",
    "InBack", "OutBack", "InOutBack",
    "InBounce", "OutBounce", "InOutBounce",
};

}  // namespace

float Evaluate(Ease ease, float t, float overshoot, float amplitude, float period) {
    return detail::EvaluateBuiltin(ease, t, overshoot, amplitude, period);
}

std::string_view EaseName(Ease ease) {
    const int i = static_cast<int>(ease);
    if (i < 0 || i >= kEaseCount) return "Unknown";
    return kNames[static_cast<std::size_t>(i)];
}

// Exact, case-sensitive match; on failure out keeps the caller's value.
bool TryParseEase(std::string_view name, Ease& out) {
    for (int i = 0; i < kEaseCount; ++i) {
        if (kNames[static_cast<std::size_t>(i)] == name) {
            out = static_cast<Ease>(i);
            return true;
        }
    }
    return false;
}

}  // namespace Tweening

#pragma once
// Colour gradients (a plain value) and the UI gradient effect that shows one across a UI element.

#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/registry.h"

namespace Effects {

/// How a gradient reads between keys.
enum class GradientMode {
    Blend,  ///< linear blend between the neighbouring keys
    Fixed,  ///< the colour of the first key at or after t
};
void DescribeEnum(Engine::EnumBuilder<GradientMode>& e);

/// One key: a colour (alpha included) at a time in 0..1.
struct GradientColorKey {
    Engine::Color color = Engine::Color::white;
    float time = 0.0f;
    static void Describe(Engine::TypeBuilder<GradientColorKey>& t);
};

/// A colour over 0..1. Keys may be listed in any order; keys with a non-finite time are ignored. An empty
/// gradient reads white. Plain value; pure and callable from anywhere.
struct Gradient {
    std::vector<GradientColorKey> keys;
    GradientMode mode = GradientMode::Blend;

    /// Colour at t (clamped to 0..1; NaN reads as 0). Outside the keys' span the nearest key's colour.
    Engine::Color Evaluate(float t) const;
    /// From a at 0 to b at 1.
    static Gradient TwoColor(const Engine::Color& a, const Engine::Color& b);
    friend bool operator==(const Gradient& x, const Gradient& y);
    static void Describe(Engine::TypeBuilder<Gradient>& t);
};

/// Direction a UI gradient runs across its element.
enum class GradientDirection { Horizontal, Vertical, DiagonalUp, DiagonalDown };
void DescribeEnum(Engine::EnumBuilder<GradientDirection>& e);

/// Tints a UI element with a gradient. Main-thread; callback-safe.
class UIGradient : public Engine::Component {
public:
    const Gradient& gradient() const { return gradient_; }
    void SetGradient(const Gradient& g) { gradient_ = g; }
    /// Replaces the gradient with colours spread evenly from 0 to 1 (one colour: a flat gradient; none:
    /// refused, warning).
    void SetColors(const std::vector<Engine::Color>& colors);
    GradientDirection direction() const { return direction_; }
    void SetDirection(GradientDirection d) { direction_ = d; }
    /// The gradient's colour at t.
    Engine::Color Evaluate(float t) const { return gradient_.Evaluate(t); }
    static void Describe(Engine::TypeBuilder<UIGradient>& t);

private:
    Gradient gradient_ = Gradient::TwoColor(Engine::Color::white, Engine::Color::white);
    GradientDirection direction_ = GradientDirection::Horizontal;
};

}  // namespace Effects

HX_REGISTER(Effects::GradientColorKey);
HX_REGISTER(Effects::Gradient);
HX_REGISTER(Effects::UIGradient);

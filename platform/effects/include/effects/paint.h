#pragma once
// The paint sphere of the mesh-painting facility: the brush sets its colour. Painting itself is not
// simulated headless. Main-thread; callback-safe.

#include "engine/component.h"
#include "engine/math.h"
#include "engine/registry.h"

namespace Effects {

class PaintSphere : public Engine::Component {
public:
    /// Colour of the next strokes.
    Engine::Color color() const { return color_; }
    void SetColor(const Engine::Color& c) { color_ = c; }
    /// World radius; negative or non-finite values are refused (warning).
    float radius() const { return radius_; }
    void SetRadius(float r);
    /// Paint strength 0..1 (clamped; non-finite refused, warning).
    float strength() const { return strength_; }
    void SetStrength(float s);
    static void Describe(Engine::TypeBuilder<PaintSphere>& t);

private:
    Engine::Color color_ = Engine::Color::white;
    float radius_ = 0.5f;
    float strength_ = 1.0f;
};

}  // namespace Effects

HX_REGISTER(Effects::PaintSphere);

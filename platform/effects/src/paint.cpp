/*
 * Guards the numbers set on a paint sphere and registers its properties with the same setters, so
 * a refused radius or strength leaves the old value in place.
 */
#include "effects/paint.h"

#include "engine/text.h"
#include "util.h"

namespace Effects {

void PaintSphere::SetRadius(float r) {
    if (!std::isfinite(r) || r < 0.0f) {
        detail::WarnOn(*this, "radius " + Engine::ToText(r) + " is refused.");
        return;
    }
    radius_ = r;
}

void PaintSphere::SetStrength(float s) {
    if (!std::isfinite(s)) {
        detail::WarnOn(*this, "strength " + Engine::ToText(s) + " is refused.");
        return;
    }
    // Finite values are clamped, not refused: 1.5 is stored as 1 and -0.2 as 0.
    strength_ = Engine::Mathf::Clamp01(s);
}

void PaintSphere::Describe(Engine::TypeBuilder<PaintSphere>& t) {
    t.Name("Effects.PaintSphere")
        .Property("color", &PaintSphere::color, &PaintSphere::SetColor)
        .Property("radius", &PaintSphere::radius, &PaintSphere::SetRadius)
        .Property("strength", &PaintSphere::strength, &PaintSphere::SetStrength);
}

}  // namespace Effects

#include "effects/gradient.h"

#include <cmath>

#include "engine/log.h"
#include "util.h"

namespace Effects {

void DescribeEnum(Engine::EnumBuilder<GradientMode>& e) {
    e.Name("Effects.GradientMode").Value("Blend", GradientMode::Blend).Value("Fixed", GradientMode::Fixed);
}

void DescribeEnum(Engine::EnumBuilder<GradientDirection>& e) {
    e.Name("Effects.GradientDirection")
        .Value("Horizontal", GradientDirection::Horizontal)
        .Value("Vertical", GradientDirection::Vertical)
        .Value("DiagonalUp", GradientDirection::DiagonalUp)
        .Value("DiagonalDown", GradientDirection::DiagonalDown);
}

void GradientColorKey::Describe(Engine::TypeBuilder<GradientColorKey>& t) {
    t.Name("Effects.GradientColorKey").Field("color", &GradientColorKey::color).Field("time", &GradientColorKey::time);
}

void Gradient::Describe(Engine::TypeBuilder<Gradient>& t) {
    t.Name("Effects.Gradient").Field("keys", &Gradient::keys).Field("mode", &Gradient::mode);
}

Engine::Color Gradient::Evaluate(float t) const {
    if (std::isnan(t)) t = 0.0f;
    t = Engine::Mathf::Clamp01(t);
    // Neighbours of t: the latest key at or before it and the earliest at or after it (keys in any order;
    // of keys sharing a time the first listed wins).
    const GradientColorKey* below = nullptr;
    const GradientColorKey* above = nullptr;
    const GradientColorKey* first = nullptr;
    const GradientColorKey* last = nullptr;
    for (const GradientColorKey& k : keys) {
        if (!std::isfinite(k.time)) continue;
        if (!first || k.time < first->time) first = &k;
        if (!last || k.time > last->time) last = &k;
        if (k.time <= t && (!below || k.time > below->time)) below = &k;
        if (k.time >= t && (!above || k.time < above->time)) above = &k;
    }
    if (!first) return Engine::Color::white;
    if (mode == GradientMode::Fixed) return above ? above->color : last->color;
    if (!below) return first->color;
    if (!above) return last->color;
    if (above == below || above->time == below->time) return below->color;
    const float u = (t - below->time) / (above->time - below->time);
    return Engine::Color::LerpUnclamped(below->color, above->color, u);
}

Gradient Gradient::TwoColor(const Engine::Color& a, const Engine::Color& b) {
    Gradient g;
    g.keys = {{a, 0.0f}, {b, 1.0f}};
    return g;
}

bool operator==(const Gradient& x, const Gradient& y) {
    if (x.mode != y.mode || x.keys.size() != y.keys.size()) return false;
    for (std::size_t i = 0; i < x.keys.size(); ++i)
        if (x.keys[i].time != y.keys[i].time || !x.keys[i].color.Equals(y.keys[i].color)) return false;
    return true;
}

void UIGradient::SetColors(const std::vector<Engine::Color>& colors) {
    if (colors.empty()) {
        detail::WarnOn(*this, "a gradient needs at least one colour; the gradient is kept.");
        return;
    }
    Gradient g;
    g.mode = gradient_.mode;
    if (colors.size() == 1) {
        g.keys = {{colors[0], 0.0f}, {colors[0], 1.0f}};
    } else {
        const float last = static_cast<float>(colors.size() - 1);
        for (std::size_t i = 0; i < colors.size(); ++i) g.keys.push_back({colors[i], static_cast<float>(i) / last});
    }
    gradient_ = std::move(g);
}

void UIGradient::Describe(Engine::TypeBuilder<UIGradient>& t) {
    t.Name("Effects.UIGradient")
        .Property("gradient", &UIGradient::gradient, &UIGradient::SetGradient)
        .Property("direction", &UIGradient::direction, &UIGradient::SetDirection);
}

}  // namespace Effects

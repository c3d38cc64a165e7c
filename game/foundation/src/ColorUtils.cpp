/*
 * Edits colours by hue, saturation, value or alpha, and works out scroll positions and rectangle
 * overlap. Colour edits go from RGB to ColorHSV, change one component and convert back, with alpha
 * carried along. Scrolling to a target measures it in the view's space, turns the offset into a
 * fraction of the scrollable range and applies that to the current normalised position.
 */
#include "foundation/ColorUtils.h"

#include "foundation/UIExtensions.h"

#include <cmath>

namespace HalvixGames {

namespace {
float Clamp01(float x) { return Engine::Mathf::Clamp01(x); }

// The new value is written straight to the field, so the clamping in ColorHSV's constructor does
// not apply to it.
template <class Graphic>
void ReplaceHsv(Graphic* target, float value, bool saturation) {
    if (target == nullptr) return;
    ColorHSV hsv(target->color());
    (saturation ? hsv.s : hsv.v) = value;
    target->SetColor(hsv.ToColor());
}
}  // namespace

// Saturation is the spread between largest and smallest channel relative to the largest: (0.5,
// 0.25, 0.25) gives v 0.5, s 0.25 / 0.5 = 0.5 and h 0.
void RGBToHSV(const Engine::Color& c, float& h, float& s, float& v) {
    const float maxC = std::fmax(c.r, std::fmax(c.g, c.b));
    const float minC = std::fmin(c.r, std::fmin(c.g, c.b));
    const float delta = maxC - minC;
    v = maxC;
    s = maxC > 0.0f ? delta / maxC : 0.0f;
    // Greys have no hue and would divide by zero below; the negated test also catches a NaN
    // spread.
    if (!(delta > 0.0f)) {
        h = 0.0f;
        return;
    }
    // Hue is counted in sixths of the circle, starting from 0 for red, 2 for green and 4 for blue.
    // Between red and blue it comes out negative: (1, 0, 0.5) gives -0.5, then -0.083, and the
    // final step wraps it to 0.917.
    float sector = 0.0f;
    if (maxC == c.r)
        sector = (c.g - c.b) / delta;
    else if (maxC == c.g)
        sector = 2.0f + (c.b - c.r) / delta;
    else
        sector = 4.0f + (c.r - c.g) / delta;
    h = sector / 6.0f;
    if (h < 0.0f) h += 1.0f;
}

ColorHSV::ColorHSV(float h0, float s0, float v0, float a0) : h(Clamp01(h0)), s(Clamp01(s0)), v(Clamp01(v0)), a(Clamp01(a0)) {}

ColorHSV::ColorHSV(int h0, int s0, int v0, int a0)
    : ColorHSV(static_cast<float>(h0) / 255.0f, static_cast<float>(s0) / 255.0f, static_cast<float>(v0) / 255.0f,
               static_cast<float>(a0) / 255.0f) {}

ColorHSV::ColorHSV(const Engine::Color& c) : a(c.a) { RGBToHSV(c, h, s, v); }

Engine::Color ColorHSV::ToColor() const { return Engine::Color::HSVToRGB(h, s, v).WithAlpha(a); }

ColorHSV ColorHSV::Lerp(const ColorHSV& c1, const ColorHSV& c2, float t) {
    float from = c1.h;
    float to = c2.h;
    if (from < to) {
        if (to - from > from + 1.0f - to) from += 1.0f;  // going down past 0 is shorter
    } else {
        if (from - to > to + 1.0f - from) to += 1.0f;
    }
    const float k = Clamp01(t);
    float hue = from + (to - from) * k;
    // Must come before the constructor, which clamps: a hue of 1.05 would end up as 1 instead of
    // 0.05.
    hue = hue - std::floor(hue);  // the remainder of division by 1, never negative
    const float sat = c1.s + (c2.s - c1.s) * k;
    const float val = c1.v + (c2.v - c1.v) * k;
    return ColorHSV(hue, sat, val);
}

ColorHSV ColorHSV::Lerp(const Engine::Color& c1, const Engine::Color& c2, float t) {
    return Lerp(ColorHSV(c1), ColorHSV(c2), t);
}

// The given hue is stored as it is, without clamping or wrapping; S and V treat their component
// the same way.
ColorHSV ColorExtensions::H(const Engine::Color& col, float h) {
    ColorHSV hsv(col);
    hsv.h = h;
    return hsv;
}

ColorHSV ColorExtensions::S(const Engine::Color& col, float s) {
    ColorHSV hsv(col);
    hsv.s = s;
    return hsv;
}

ColorHSV ColorExtensions::V(const Engine::Color& col, float v) {
    ColorHSV hsv(col);
    hsv.v = v;
    return hsv;
}

void GraphicExtensions::SetAlpha(Engine::Image* target, float a) {
    if (target != nullptr) target->SetColor(target->color().WithAlpha(a));
}
void GraphicExtensions::SetColorV(Engine::Image* target, float v) { ReplaceHsv(target, v, false); }
void GraphicExtensions::SetColorS(Engine::Image* target, float s) { ReplaceHsv(target, s, true); }
void GraphicExtensions::SetAlpha(Engine::TextLabel* target, float a) {
    if (target != nullptr) target->SetColor(target->color().WithAlpha(a));
}
void GraphicExtensions::SetColorV(Engine::TextLabel* target, float v) { ReplaceHsv(target, v, false); }
void GraphicExtensions::SetColorS(Engine::TextLabel* target, float s) { ReplaceHsv(target, s, true); }

void SpriteRendererExtensions::SetAlpha(Effects::SpriteRenderer* target, float a) {
    if (target != nullptr) target->SetColor(target->color().WithAlpha(a));
}
void SpriteRendererExtensions::SetColorV(Effects::SpriteRenderer* target, float v) { ReplaceHsv(target, v, false); }
void SpriteRendererExtensions::SetColorS(Effects::SpriteRenderer* target, float s) { ReplaceHsv(target, s, true); }

namespace {
float AxisOf(Engine::Vector3 v, int axis) { return axis == 0 ? v.x : v.y; }
float AxisOf(Engine::Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }
}  // namespace

// Converts a distance in the view's space into a share of the scrollable range, content size minus
// view size: content 1000, view 400 and distance 150 give 150 / 600 = 0.25. Content smaller than
// the view makes the range negative and flips the sign.
float ScrollRectExtensions::NormalizeScrollDistance(const Engine::ScrollRect* scrollRect, int axis, float distance) {
    if (scrollRect == nullptr) return 0.0f;
    const Engine::RectTransform* view = scrollRect->viewArea();
    const Engine::RectTransform* content = scrollRect->content();
    const float viewSize = view != nullptr ? AxisOf(view->size(), axis) : 0.0f;
    const float contentSize =
        content != nullptr && view != nullptr
            ? AxisOf(RectTransformExtensions::TransformBoundsTo(content, view->transform()).size(), axis)
            : 0.0f;
    const float span = contentSize - viewSize;
    // Equal sizes leave nothing to scroll; a division by zero would give no position at all.
    if (span == 0.0f) return 0.0f;
    return distance / span;
}

// A target centre 150 to the right of the view's centre, with 600 to scroll, gives d = -0.25, so a
// current position of 0.5 becomes 0.75. Clamping means a target near either end of the content may
// stop short of the centre.
Engine::Vector2 ScrollRectExtensions::GetScrollToCenter(const Engine::ScrollRect* scrollRect,
                                                        const Engine::RectTransform* target) {
    if (scrollRect == nullptr || target == nullptr) return {0.0f, 0.0f};
    const Engine::RectTransform* view = scrollRect->viewArea();
    if (view == nullptr) return scrollRect->normalizedPosition();
    const Engine::Vector3 targetCenter = RectTransformExtensions::TransformBoundsTo(target, view->transform()).center;
    const Engine::Rect viewRect = view->rect();
    const Engine::Vector2 viewCenter(viewRect.x + viewRect.width * 0.5f, viewRect.y + viewRect.height * 0.5f);
    const Engine::Vector2 current = scrollRect->normalizedPosition();
    Engine::Vector2 out;
    for (int axis = 0; axis < 2; ++axis) {
        const float d = NormalizeScrollDistance(scrollRect, axis, AxisOf(viewCenter, axis) - AxisOf(targetCenter, axis));
        (axis == 0 ? out.x : out.y) = Clamp01(AxisOf(current, axis) - d);
    }
    return out;
}

void ScrollRectExtensions::ScrollToCenter(Engine::ScrollRect* scrollRect, const Engine::RectTransform* target) {
    if (scrollRect == nullptr || target == nullptr) return;
    // Both axes are worked out before either is written, because the calculation reads the current
    // scroll position and the content's bounds.
    const Engine::Vector2 to = GetScrollToCenter(scrollRect, target);
    scrollRect->SetHorizontalNormalizedPosition(Clamp01(to.x));
    scrollRect->SetVerticalNormalizedPosition(Clamp01(to.y));
}

// Takes x and y as each rectangle's centre, not a corner. Touching edges count as a collision:
// width 2 at x 0 and at x 2 meet at 1, and the strict comparisons do not separate them.
bool RectExtensions::CollidesWith(const Engine::Rect& r1, const Engine::Rect& r2) {
    const float left1 = r1.x - r1.width / 2.0f;
    const float right1 = r1.x + r1.width / 2.0f;
    const float bottom1 = r1.y - r1.height / 2.0f;
    const float top1 = r1.y + r1.height / 2.0f;
    const float left2 = r2.x - r2.width / 2.0f;
    const float right2 = r2.x + r2.width / 2.0f;
    const float bottom2 = r2.y - r2.height / 2.0f;
    const float top2 = r2.y + r2.height / 2.0f;
    return !(right1 < left2 || left1 > right2 || bottom1 > top2 || top1 < bottom2);
}

}  // namespace HalvixGames

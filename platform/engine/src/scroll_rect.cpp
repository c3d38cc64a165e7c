/*
 * Holds a scroll view's two normalized positions and registers its fields by name. Both setters
 * pass through one helper that limits finite input to the range 0 to 1, so 1.5 is stored as 1.
 */
#include "engine/scroll_rect.h"

#include <cmath>

namespace Engine {

namespace {
// Non-finite positions keep the old value.
float Clamped(float value, float old) { return std::isfinite(value) ? Mathf::Clamp01(value) : old; }
}  // namespace

// An empty viewport reference falls back to the RectTransform found through this component.
RectTransform* ScrollRect::viewArea() const {
    if (RectTransform* v = viewport_.get()) return v;
    return GetComponent<RectTransform>();
}

void ScrollRect::SetHorizontalNormalizedPosition(float value) { horizontal_ = Clamped(value, horizontal_); }

void ScrollRect::SetVerticalNormalizedPosition(float value) { vertical_ = Clamped(value, vertical_); }

void ScrollRect::Describe(TypeBuilder<ScrollRect>& t) {
    t.Name("Engine.UI.ScrollRect")
        .Field("content", &ScrollRect::content_)
        .Field("viewport", &ScrollRect::viewport_)
        .Field("horizontalNormalizedPosition", &ScrollRect::horizontal_)
        .Field("verticalNormalizedPosition", &ScrollRect::vertical_);
}

}  // namespace Engine

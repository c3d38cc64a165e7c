#pragma once
// A scroll view: a content rectangle moved inside a view area (its viewport, or the scroll view's own
// rectangle without one). Headless: only the references and the two normalised positions (0 = left or
// bottom, 1 = right or top) are kept; the positions are clamped to 0..1. Main thread only.

#include "engine/component.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/ui.h"

namespace Engine {

class ScrollRect : public Component {
public:
    RectTransform* content() const { return content_.get(); }
    void SetContent(RectTransform* content) { content_ = content; }
    RectTransform* viewport() const { return viewport_.get(); }
    void SetViewport(RectTransform* viewport) { viewport_ = viewport; }
    /// The viewport, else the scroll view's own rectangle (null when it has none).
    RectTransform* viewArea() const;

    float horizontalNormalizedPosition() const { return horizontal_; }
    void SetHorizontalNormalizedPosition(float value);
    float verticalNormalizedPosition() const { return vertical_; }
    void SetVerticalNormalizedPosition(float value);
    /// (horizontal, vertical).
    Vector2 normalizedPosition() const { return {horizontal_, vertical_}; }

    static void Describe(TypeBuilder<ScrollRect>& t);

private:
    Ref<RectTransform> content_;
    Ref<RectTransform> viewport_;
    float horizontal_ = 0.0f;
    float vertical_ = 1.0f;
};

}  // namespace Engine

HX_REGISTER(Engine::ScrollRect);

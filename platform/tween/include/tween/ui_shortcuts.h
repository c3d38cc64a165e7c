#pragma once
// Ready-made tweens for the headless UI: group opacity, image tint and fill, label tint, rectangle layout.
// Each targets its component (dies with it; global Kill / IsTweening by the component find it). A null or
// destroyed component logs an error and gives an empty handle. All are callback-safe.

#include "engine/math.h"
#include "engine/ui.h"
#include "tween/tween.h"

namespace Tweening {

/// CanvasGroup alpha to a value.
Tween Fade(Engine::CanvasGroup* group, float endAlpha, float duration);
/// Image tint alpha to a value (the other channels are left alone).
Tween Fade(Engine::Image* image, float endAlpha, float duration);
/// Image tint to a colour.
Tween Color(Engine::Image* image, const Engine::Color& end, float duration);
/// Image fill amount to a value (0..1).
Tween FillAmount(Engine::Image* image, float end, float duration);
/// Label tint alpha to a value / label tint to a colour.
Tween Fade(Engine::TextLabel* label, float endAlpha, float duration);
Tween Color(Engine::TextLabel* label, const Engine::Color& end, float duration);
/// RectTransform anchored position / size delta to a value; snapping rounds to whole units.
Tween AnchorPos(Engine::RectTransform* rect, const Engine::Vector2& end, float duration, bool snapping = false);
Tween SizeDelta(Engine::RectTransform* rect, const Engine::Vector2& end, float duration, bool snapping = false);

}  // namespace Tweening

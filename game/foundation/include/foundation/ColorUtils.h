#pragma once
// Colour and rectangle utilities: a hue-saturation-value colour with conversions and an interpolation
// along the shorter way round the hue circle, single-component setters for UI graphics (images and text
// labels, sprite renderers), a centre-based rectangle overlap test and the scrolling of a scroll view so
// that an element sits in its middle. Pure apart from the setters, which write the given
// component; all main-thread and callback-safe.

#include <string_view>

#include "engine/math.h"
#include "effects/sprite_renderer.h"
#include "engine/scroll_rect.h"
#include "engine/ui.h"

namespace HalvixGames {

/// Hue (a fraction of the full circle), saturation, value and alpha, each meant to lie in 0..1.
struct ColorHSV {
    static constexpr std::string_view kTypeName = "HalvixGames.ColorHSV";
    float h = 0.0f;
    float s = 0.0f;
    float v = 0.0f;
    float a = 1.0f;

    ColorHSV() = default;
    /// Each value clamped to 0..1.
    ColorHSV(float h0, float s0, float v0, float a0 = 1.0f);
    /// Each value / 255, then clamped to 0..1.
    ColorHSV(int h0, int s0, int v0, int a0 = 255);
    /// RGB to HSV of c (no clamping), alpha taken from c.
    explicit ColorHSV(const Engine::Color& c);

    /// HSV to RGB (values above 1 kept), with alpha a.
    Engine::Color ToColor() const;

    /// Hue along the shorter way round (wrapped into 0..1), saturation and value linear, t clamped; the
    /// result is clamped and opaque whatever the inputs' alphas.
    static ColorHSV Lerp(const ColorHSV& c1, const ColorHSV& c2, float t);
    static ColorHSV Lerp(const Engine::Color& c1, const Engine::Color& c2, float t);
};

/// RGB to HSV, each in 0..1 for colours in 0..1 (grey has hue and saturation 0).
void RGBToHSV(const Engine::Color& c, float& h, float& s, float& v);

struct ColorExtensions {
    static constexpr std::string_view kTypeName = "HalvixGames.ColorExtensions";
    /// The colour's HSV form with one component replaced (not clamped), alpha kept.
    static ColorHSV H(const Engine::Color& col, float h);
    static ColorHSV S(const Engine::Color& col, float s);
    static ColorHSV V(const Engine::Color& col, float v);
    /// Same red, green and blue with a new alpha.
    static Engine::Color ChangeAlpha(const Engine::Color& color, float alpha) { return color.WithAlpha(alpha); }
    /// Red, green and blue of newColor with the alpha of color.
    static Engine::Color ChangeColor(const Engine::Color& color, const Engine::Color& newColor) {
        return newColor.WithAlpha(color.a);
    }
};

/// The same three setters for each UI graphic kind; a null target is ignored.
struct GraphicExtensions {
    static constexpr std::string_view kTypeName = "HalvixGames.GraphicExtensions";
    static void SetAlpha(Engine::Image* target, float a);
    static void SetColorV(Engine::Image* target, float v);
    static void SetColorS(Engine::Image* target, float s);
    static void SetAlpha(Engine::TextLabel* target, float a);
    static void SetColorV(Engine::TextLabel* target, float v);
    static void SetColorS(Engine::TextLabel* target, float s);
};

/// The same three setters on a sprite renderer; a null target is ignored.
struct SpriteRendererExtensions {
    static constexpr std::string_view kTypeName = "HalvixGames.SpriteRendererExtensions";
    static void SetAlpha(Effects::SpriteRenderer* target, float a);
    static void SetColorV(Effects::SpriteRenderer* target, float v);
    static void SetColorS(Effects::SpriteRenderer* target, float s);
};

/// Scrolling a scroll view; its view area is its viewport, or its own rectangle without one. Axis 0 is
/// horizontal, 1 vertical. A null scroll view (or target) gives 0 and changes nothing.
struct ScrollRectExtensions {
    static constexpr std::string_view kTypeName = "HalvixGames.ScrollRectExtensions";
    /// distance / (content size - view size) along axis, the content measured in the view area's space
    /// (no content counts as size 0). 0 when the two sizes are equal (there is nothing to scroll).
    static float NormalizeScrollDistance(const Engine::ScrollRect* scrollRect, int axis, float distance);
    /// Per axis: the current normalised position minus the normalised distance from the target's centre to
    /// the view area's centre (view centre - target centre, both in the view area's space), clamped to 0..1.
    static Engine::Vector2 GetScrollToCenter(const Engine::ScrollRect* scrollRect, const Engine::RectTransform* target);
    /// Sets both normalised positions to GetScrollToCenter (clamped to 0..1 again).
    static void ScrollToCenter(Engine::ScrollRect* scrollRect, const Engine::RectTransform* target);
};

struct RectExtensions {
    static constexpr std::string_view kTypeName = "HalvixGames.RectExtensions";
    /// Each rectangle's position read as its centre, its size as the full size; touching edges collide.
    static bool CollidesWith(const Engine::Rect& r1, const Engine::Rect& r2);
};

}  // namespace HalvixGames

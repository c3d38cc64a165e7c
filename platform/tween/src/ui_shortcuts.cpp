// UI shortcuts: getter / setter tweens on the headless UI components, bound to them.

#include "tween/ui_shortcuts.h"

#include <string>

#include "engine/log.h"
#include "plugins.h"

namespace Tweening {
namespace {

// Turns UI component properties (alpha, colour, fill, position, size) into tweens. A shortcut
// first checks that its component is alive, then hands a getter and setter pair, the end value and
// the duration to one shared builder, which makes the tweener and binds it to the component. The
// lambdas hold the raw component pointer, so the liveness check before building and the binding
// afterwards belong together. A failed check logs an error naming the shortcut and yields an empty
// handle.
bool CheckComponent(const Engine::Component* c, const char* what) {
    if (Engine::IsAlive(c)) return true;
    Engine::Debug::LogError(std::string("Tweening: ") + what + " needs a live component; no tween made");
    return false;
}

// Callers must spell out T, as in Bound<float>, because a lambda cannot be deduced as a
// std::function. T also selects the plugin that interpolates the value.
template <class T>
Tween Bound(const Engine::Component* owner, std::function<T()> get, std::function<void(T)> set, T end, float duration,
            const char* what) {
    // The target is what lets a destroyed component kill the tween; without it the setter would go
    // on writing through a dangling pointer.
    return detail::MakeTweener<detail::ValuePlugin<T>>(duration, what, std::move(get), std::move(set), end)
        .SetTarget(owner);
}

}  // namespace

Tween Fade(Engine::CanvasGroup* group, float endAlpha, float duration) {
    if (!CheckComponent(group, "Fade")) return {};
    return Bound<float>(group, [group] { return group->alpha(); }, [group](float a) { group->SetAlpha(a); }, endAlpha,
                        duration, "Fade");
}

Tween Fade(Engine::Image* image, float endAlpha, float duration) {
    if (!CheckComponent(image, "Fade")) return {};
    // The setter reads the colour afresh on each write and replaces only alpha, so red, green and
    // blue changed elsewhere during the fade are kept.
    return Bound<float>(
        image, [image] { return image->color().a; },
        [image](float a) { image->SetColor(image->color().WithAlpha(a)); }, endAlpha, duration, "Fade");
}

Tween Color(Engine::Image* image, const Engine::Color& end, float duration) {
    if (!CheckComponent(image, "Color")) return {};
    // Writes the whole colour, alpha included. Run beside a Fade on the same image, whichever
    // setter runs last in the pass decides the alpha.
    return Bound<Engine::Color>(
        image, [image] { return image->color(); }, [image](Engine::Color c) { image->SetColor(c); }, end, duration,
        "Color");
}

Tween FillAmount(Engine::Image* image, float end, float duration) {
    if (!CheckComponent(image, "FillAmount")) return {};
    return Bound<float>(
        image, [image] { return image->fillAmount(); }, [image](float v) { image->SetFillAmount(v); }, end, duration,
        "FillAmount");
}

Tween Fade(Engine::TextLabel* label, float endAlpha, float duration) {
    if (!CheckComponent(label, "Fade")) return {};
    return Bound<float>(
        label, [label] { return label->color().a; },
        [label](float a) { label->SetColor(label->color().WithAlpha(a)); }, endAlpha, duration, "Fade");
}

Tween Color(Engine::TextLabel* label, const Engine::Color& end, float duration) {
    if (!CheckComponent(label, "Color")) return {};
    return Bound<Engine::Color>(
        label, [label] { return label->color(); }, [label](Engine::Color c) { label->SetColor(c); }, end, duration,
        "Color");
}

Tween AnchorPos(Engine::RectTransform* rect, const Engine::Vector2& end, float duration, bool snapping) {
    if (!CheckComponent(rect, "AnchorPos")) return {};
    return Bound<Engine::Vector2>(
               rect, [rect] { return rect->anchoredPosition(); },
               [rect](Engine::Vector2 p) { rect->SetAnchoredPosition(p); }, end, duration, "AnchorPos")
        .SetSnapping(snapping);
}

Tween SizeDelta(Engine::RectTransform* rect, const Engine::Vector2& end, float duration, bool snapping) {
    if (!CheckComponent(rect, "SizeDelta")) return {};
    return Bound<Engine::Vector2>(
               rect, [rect] { return rect->sizeDelta(); }, [rect](Engine::Vector2 s) { rect->SetSizeDelta(s); }, end,
               duration, "SizeDelta")
        .SetSnapping(snapping);
}

}  // namespace Tweening

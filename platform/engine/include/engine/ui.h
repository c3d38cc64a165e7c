#pragma once
// Headless UI basics: canvases, rectangle layout values, group opacity, images, text labels, buttons and
// toggles and drop-down lists. Nothing renders; every value game code reads back is deterministic. All are registered types
// ("Engine.UI.<Name>", or the short name) so scenes and templates can author them. None of them takes part
// in the per-frame passes. Every member is main-thread and callback-safe unless noted.

#include <string>
#include <vector>
#include <string_view>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/event_system.h"
#include "engine/gameobject.h"
#include "engine/math.h"
#include "engine/registry.h"

namespace Engine {

/// An opaque picture reference: a name, its size in pixels and its pivot in pixels, and the outlines its
/// 2D physics shapes follow (each a closed path of points in the sprite's local units).
struct Sprite {
    std::string name;
    Vector2 size;
    Vector2 pivot;
    std::vector<std::vector<Vector2>> physicsShapes;
    int GetPhysicsShapeCount() const { return static_cast<int>(physicsShapes.size()); }
    bool empty() const { return name.empty(); }
    friend bool operator==(const Sprite& a, const Sprite& b) {
        return a.name == b.name && a.size == b.size && a.pivot == b.pivot;
    }
    static void Describe(TypeBuilder<Sprite>& t);
};

/// Root of a UI tree. Shown while the component is enabled and its object active.
class Canvas : public Component {
public:
    /// Draw order among canvases (higher on top).
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }
    /// Camera the canvas is shown through (any component; null for an overlay canvas). Weak.
    Component* worldCamera() const { return worldCamera_.get(); }
    void SetWorldCamera(Component* camera) { worldCamera_ = camera; }
    /// True when no ancestor object carries a Canvas.
    bool isRootCanvas() const;
    /// The topmost canvas of this canvas's tree (itself for a root canvas).
    Canvas* rootCanvas() const;
    /// The topmost canvas on go or its ancestors, or null.
    static Canvas* RootCanvasOf(const GameObject* go);
    static void Describe(TypeBuilder<Canvas>& t);

private:
    int sortingOrder_ = 0;
    Ref<Component> worldCamera_;
};

/// Rectangle layout values of a UI object, beside its Transform (which keeps position, rotation and scale).
/// Rect size = sizeDelta + (anchorMax - anchorMin) x parent rect size; the parent rect comes from the parent
/// object's RectTransform, and a root canvas measures the screen.
class RectTransform : public Component {
public:
    Vector2 anchoredPosition() const { return anchoredPosition_; }
    void SetAnchoredPosition(const Vector2& p) { anchoredPosition_ = p; }
    Vector2 sizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(const Vector2& s) { sizeDelta_ = s; }
    /// Pivot in normalised rect units (0.5, 0.5 = centre).
    Vector2 pivot() const { return pivot_; }
    void SetPivot(const Vector2& p) { pivot_ = p; }
    Vector2 anchorMin() const { return anchorMin_; }
    void SetAnchorMin(const Vector2& a) { anchorMin_ = a; }
    Vector2 anchorMax() const { return anchorMax_; }
    void SetAnchorMax(const Vector2& a) { anchorMax_ = a; }
    /// The rectangle in local units, relative to the pivot (x, y is the minimum corner).
    Rect rect() const;
    /// rect().width / height.
    Vector2 size() const;
    /// Size of the parent rectangle (screen size for a root canvas, zero without a parent rect).
    Vector2 parentSize() const;
    /// Preferred size that layout readers see (labels report it): the settable value when set, else size().
    Vector2 preferredSize() const { return hasPreferredSize_ ? preferredSize_ : size(); }
    bool hasPreferredSize() const { return hasPreferredSize_; }
    void SetPreferredSize(const Vector2& s) {
        preferredSize_ = s;
        hasPreferredSize_ = true;
    }
    void ClearPreferredSize() { hasPreferredSize_ = false; }
    static void Describe(TypeBuilder<RectTransform>& t);

private:
    Vector2 anchoredPosition_{0, 0};
    Vector2 sizeDelta_{100, 100};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 preferredSize_{0, 0};
    bool hasPreferredSize_ = false;
};

/// Opacity and input switches for a UI subtree.
class CanvasGroup : public Component {
public:
    float alpha() const { return alpha_; }
    /// Clamped to 0..1 (non-finite values read as 0).
    void SetAlpha(float a);
    bool interactable() const { return interactable_; }
    void SetInteractable(bool v) { interactable_ = v; }
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool v) { blocksRaycasts_ = v; }
    static void Describe(TypeBuilder<CanvasGroup>& t);

private:
    float alpha_ = 1.0f;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
};

/// A picture with a tint and a fill amount.
class Image : public Component {
public:
    Color color() const { return color_; }
    void SetColor(const Color& c) { color_ = c; }
    /// 0..1; values outside are clamped, non-finite values read as 0.
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount);
    const Sprite& sprite() const { return sprite_; }
    void SetSprite(const Sprite& s) { sprite_ = s; }
    const std::string& spriteName() const { return sprite_.name; }
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool v) { raycastTarget_ = v; }
    /// The size SetNativeSize applies: the settable value when set, else the sprite's size.
    Vector2 nativeSize() const { return hasNativeSize_ ? nativeSize_ : sprite_.size; }
    void SetNativeSizeValue(const Vector2& s) {
        nativeSize_ = s;
        hasNativeSize_ = true;
    }
    /// Sets the RectTransform's sizeDelta to nativeSize() (nothing without a RectTransform).
    void SetNativeSize();
    static void Describe(TypeBuilder<Image>& t);

private:
    Color color_ = Color::white;
    float fillAmount_ = 1.0f;
    Sprite sprite_;
    bool raycastTarget_ = true;
    Vector2 nativeSize_{0, 0};
    bool hasNativeSize_ = false;
};

/// A text label. Layout reads are deterministic: each character (UTF-8 code point) advances
/// kGlyphWidthPerSize x fontSize + characterSpacing units; the height is fontSize per line.
class TextLabel : public Component {
public:
    static constexpr float kGlyphWidthPerSize = 0.5f;

    const std::string& text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    Color color() const { return color_; }
    void SetColor(const Color& c) { color_ = c; }
    float fontSize() const { return fontSize_; }
    void SetFontSize(float size) { fontSize_ = size; }
    /// Extra advance per character, in units.
    float characterSpacing() const { return characterSpacing_; }
    void SetCharacterSpacing(float spacing) { characterSpacing_ = spacing; }
    /// Name of the font material.
    const std::string& fontMaterial() const { return fontMaterial_; }
    void SetFontMaterial(std::string name) { fontMaterial_ = std::move(name); }
    /// Width of the longest line (or the RectTransform's settable preferred width when set).
    float preferredWidth() const;
    /// fontSize x number of lines (or the RectTransform's settable preferred height when set).
    float preferredHeight() const;
    static void Describe(TypeBuilder<TextLabel>& t);

private:
    std::string text_;
    Color color_ = Color::white;
    float fontSize_ = 36.0f;
    float characterSpacing_ = 0.0f;
    std::string fontMaterial_;
};

/// A clickable control. Listeners added at run time live in onClick(). A tap delivered by the event system
/// clicks it.
class Button : public Component, public IPointerClickHandler {
public:
    /// Raised by Click. Subscribe / Clear (remove every run-time listener) freely, also from a listener.
    Event<>& onClick() { return onClick_; }
    bool interactable() const { return interactable_; }
    void SetInteractable(bool v) { interactable_ = v; }
    /// A tap: raises onClick when interactable and active and enabled; returns whether it did.
    bool Click();
    /// The Image on the same object, or null.
    Image* image() const { return GetComponent<Image>(); }
    void OnPointerClick(const PointerEventData&) override { Click(); }
    static void Describe(TypeBuilder<Button>& t);

private:
    Event<> onClick_;
    bool interactable_ = true;
};

/// Taps by name, for scripts and tests (there is no pointer hit-testing): the first button, in scene order,
/// on an object named objectName that is active, enabled and interactable gets a press, a release and a
/// click through EventSystem::Tap, so every pointer handler on its object runs as for a finger. Returns
/// whether the button clicked; ButtonTapped() is raised with the name after a tap.
bool TapButton(std::string_view objectName);
/// Raised after every TapButton that clicked a button (recorders write these taps). Subscribe freely.
Event<std::string_view>& ButtonTapped();

/// An on/off control. A tap delivered by the event system clicks it.
class Toggle : public Component, public IPointerClickHandler {
public:
    bool isOn() const { return isOn_; }
    /// Changes the state; raises onValueChanged(newValue) when it changed.
    void SetIsOn(bool value);
    /// Changes the state without raising onValueChanged.
    void SetIsOnWithoutNotify(bool value) { isOn_ = value; }
    Event<bool>& onValueChanged() { return onValueChanged_; }
    bool interactable() const { return interactable_; }
    void SetInteractable(bool v) { interactable_ = v; }
    /// A tap: flips the state when interactable and active and enabled; returns whether it did.
    bool Click();
    void OnPointerClick(const PointerEventData&) override { Click(); }
    static void Describe(TypeBuilder<Toggle>& t);

private:
    bool isOn_ = true;
    bool interactable_ = true;
    Event<bool> onValueChanged_;
};

/// A drop-down list of texts with one selected entry.
class Dropdown : public Component {
public:
    const std::vector<std::string>& options() const { return options_; }
    /// Replaces the entries; the selection is clamped into the new list (0 for an empty one, no event).
    void SetOptions(std::vector<std::string> options);
    /// The selected index, clamped into the list (0 for an empty one).
    int value() const { return Clamped(value_); }
    /// Selects an entry (clamped into the list); raises onValueChanged(index) when the selection changed.
    void SetValue(int index);
    void SetValueWithoutNotify(int index) { value_ = Clamped(index); }
    Event<int>& onValueChanged() { return onValueChanged_; }
    /// Authored as "options" and "value".
    static void Describe(TypeBuilder<Dropdown>& t);

private:
    int Clamped(int index) const;
    std::vector<std::string> options_;
    int value_ = 0;
    Event<int> onValueChanged_;
};

}  // namespace Engine

HX_REGISTER(Engine::Sprite);
HX_REGISTER(Engine::Canvas);
HX_REGISTER(Engine::RectTransform);
HX_REGISTER(Engine::CanvasGroup);
HX_REGISTER(Engine::Image);
HX_REGISTER(Engine::TextLabel);
HX_REGISTER(Engine::Button);
HX_REGISTER(Engine::Toggle);
HX_REGISTER(Engine::Dropdown);

// Headless UI components.

#include "engine/ui.h"

#include <algorithm>
#include <cmath>

#include "engine/application.h"

namespace Engine {

void Sprite::Describe(TypeBuilder<Sprite>& t) {
    t.Name("Engine.UI.Sprite").Field("name", &Sprite::name).Field("size", &Sprite::size).Field("pivot", &Sprite::pivot);
}

// --- Canvas ---

bool Canvas::isRootCanvas() const {
    const Transform* t = transform();
    // Starts at the parent, so the canvas does not count itself. One canvas anywhere above makes
    // this one nested.
    for (const Transform* p = t ? t->parent() : nullptr; p; p = p->parent())
        if (p->gameObject()->GetComponent<Canvas>()) return false;
    return true;
}

Canvas* Canvas::rootCanvas() const { return RootCanvasOf(gameObject()); }

// Keeps overwriting the result on the way up, so the outermost canvas wins. The object itself is
// included, and null is returned when there is no canvas on the path.
Canvas* Canvas::RootCanvasOf(const GameObject* go) {
    Canvas* found = nullptr;
    for (const Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
        if (Canvas* c = t->gameObject()->GetComponent<Canvas>()) found = c;
    return found;
}

void Canvas::Describe(TypeBuilder<Canvas>& t) {
    t.Name("Engine.UI.Canvas").Field("sortingOrder", &Canvas::sortingOrder_).Field("worldCamera", &Canvas::worldCamera_);
}

// --- RectTransform ---

Vector2 RectTransform::parentSize() const {
    const GameObject* go = gameObject();
    if (!go) return {};
    if (const Canvas* c = go->GetComponent<Canvas>(); c && c->isRootCanvas())
        return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    // Calls the parent's size(), which calls parentSize() again, so the answer climbs level by
    // level. The climb ends at a root canvas, at a missing parent or at a parent without a
    // RectTransform; the last two count as zero.
    const Transform* p = go->transform()->parent();
    if (!p) return {};
    if (const RectTransform* pr = p->gameObject()->GetComponent<RectTransform>()) return pr->size();
    return {};
}

Vector2 RectTransform::size() const {
    const GameObject* go = gameObject();
    // A root canvas covers the screen whatever its own values say.
    if (go)
        if (const Canvas* c = go->GetComponent<Canvas>(); c && c->isRootCanvas()) return parentSize();
    const Vector2 ps = parentSize();
    // The anchors claim a share of the parent and sizeDelta is added to it. With a parent 720
    // wide, anchors from 0 to 1 and a delta of -20 give 700; when the anchors coincide, the delta
    // alone is the size.
    return {sizeDelta_.x + (anchorMax_.x - anchorMin_.x) * ps.x, sizeDelta_.y + (anchorMax_.y - anchorMin_.y) * ps.y};
}

Rect RectTransform::rect() const {
    const Vector2 s = size();
    // The origin is the pivot, so the corner lies at minus pivot times size. A 100 by 40 box with
    // a pivot of (0.5, 0.5) starts at (-50, -20).
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

void RectTransform::Describe(TypeBuilder<RectTransform>& t) {
    t.Name("Engine.UI.RectTransform")
        .Field("anchoredPosition", &RectTransform::anchoredPosition_)
        .Field("sizeDelta", &RectTransform::sizeDelta_)
        .Field("pivot", &RectTransform::pivot_)
        .Field("anchorMin", &RectTransform::anchorMin_)
        .Field("anchorMax", &RectTransform::anchorMax_);
}

// --- CanvasGroup ---

namespace {
// NaN and both infinities become 0, so positive infinity does not end up as 1. Finite values are
// clamped: 1.5 becomes 1.
float Clamp01Finite(float v) { return std::isfinite(v) ? Mathf::Clamp01(v) : 0.0f; }
}  // namespace

void CanvasGroup::SetAlpha(float a) { alpha_ = Clamp01Finite(a); }

void CanvasGroup::Describe(TypeBuilder<CanvasGroup>& t) {
    t.Name("Engine.UI.CanvasGroup")
        .Property("alpha", &CanvasGroup::alpha, &CanvasGroup::SetAlpha)
        .Field("interactable", &CanvasGroup::interactable_)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts_);
}

// --- Image ---

void Image::SetFillAmount(float amount) { fillAmount_ = Clamp01Finite(amount); }

// Does nothing on an object without a RectTransform.
void Image::SetNativeSize() {
    if (RectTransform* rt = GetComponent<RectTransform>()) rt->SetSizeDelta(nativeSize());
}

void Image::Describe(TypeBuilder<Image>& t) {
    t.Name("Engine.UI.Image")
        .Field("color", &Image::color_)
        .Property("fillAmount", &Image::fillAmount, &Image::SetFillAmount)
        .Field("sprite", &Image::sprite_)
        .Field("raycastTarget", &Image::raycastTarget_);
}

// --- TextLabel ---

namespace {
/// Code points per line ('\n' separates lines; continuation bytes are not counted).
std::vector<int> LineLengths(const std::string& text) {
    // Starts with one line, so empty text still reports one line of length 0 and a trailing
    // newline adds an empty line.
    std::vector<int> lines{0};
    // The bytes are unsigned so that the mask test works above 0x7F. A two-byte character such as
    // C3 A9 counts once: C3 masks to C0 and is counted, A9 masks to 80 and is skipped.
    for (unsigned char c : text) {
        if (c == '\n')
            lines.push_back(0);
        else if ((c & 0xC0) != 0x80)
            ++lines.back();
    }
    return lines;
}
}  // namespace

float TextLabel::preferredWidth() const {
    // A preferred size set on the RectTransform takes precedence over the estimate from the text.
    if (const RectTransform* rt = GetComponent<RectTransform>(); rt && rt->hasPreferredSize()) return rt->preferredSize().x;
    int longest = 0;
    for (int n : LineLengths(text_)) longest = n > longest ? n : longest;
    // Every glyph is taken as equally wide, and spacing is added once per character, the last one
    // included. For "ab\nabcd" the longest line is 4.
    return static_cast<float>(longest) * (kGlyphWidthPerSize * fontSize_ + characterSpacing_);
}

float TextLabel::preferredHeight() const {
    if (const RectTransform* rt = GetComponent<RectTransform>(); rt && rt->hasPreferredSize()) return rt->preferredSize().y;
    // Needed because LineLengths reports one line even for empty text, which would give a height
    // of one font size.
    if (text_.empty()) return 0.0f;
    return static_cast<float>(LineLengths(text_).size()) * fontSize_;
}

void TextLabel::Describe(TypeBuilder<TextLabel>& t) {
    t.Name("Engine.UI.TextLabel")
        .Field("text", &TextLabel::text_)
        .Field("color", &TextLabel::color_)
        .Field("fontSize", &TextLabel::fontSize_)
        .Field("characterSpacing", &TextLabel::characterSpacing_)
        .Field("fontMaterial", &TextLabel::fontMaterial_);
}

// --- Button / Toggle ---

bool Button::Click() {
    // A disabled or inactive button raises nothing, and the false result tells the caller so.
    if (!interactable_ || !isActiveAndEnabled()) return false;
    onClick_.Raise();
    return true;
}

// Taps the first usable button with this name and reports whether its click event really fired. If
// the tap does not lead to a click, the search stops there and later namesakes are not tried.
bool TapButton(std::string_view objectName) {
    for (Button* button : FindObjectsOfType<Button>()) {
        if (button->gameObject()->name() != objectName) continue;
        // Unusable namesakes are passed over, so a hidden copy does not block the visible one.
        if (!button->interactable() || !button->isActiveAndEnabled()) continue;
        // Through the event system, so every handler on the object (sounds, haptics, toggles) hears the
        // press, release and click a finger would make.
        bool clicked = false;
        // The handler refers to a local variable. The connection is declared after it and so is
        // released first, on every return path.
        const ScopedConnection watch = button->onClick().Connect([&clicked] { clicked = true; });
        EventSystem::Tap(button->gameObject());
        if (!clicked) return false;
        ButtonTapped().Raise(objectName);
        return true;
    }
    return false;
}

// One event for the whole process, created on first use, so its listeners are not tied to a single
// runtime. The name it passes is a view of the caller's text; a listener that keeps it must copy
// it.
Event<std::string_view>& ButtonTapped() {
    static Event<std::string_view> tapped;
    return tapped;
}

void Button::Describe(TypeBuilder<Button>& t) { t.Name("Engine.UI.Button").Field("interactable", &Button::interactable_); }

void Toggle::SetIsOn(bool value) {
    // Setting the current value again raises nothing, which also ends the loop when a handler
    // writes the same value back.
    if (isOn_ == value) return;
    // Stored before the event, so handlers that read the toggle see the new state.
    isOn_ = value;
    onValueChanged_.Raise(value);
}

// Respects interactable and active state, unlike SetIsOn, which code can use at any time.
bool Toggle::Click() {
    if (!interactable_ || !isActiveAndEnabled()) return false;
    SetIsOn(!isOn_);
    return true;
}

void Toggle::Describe(TypeBuilder<Toggle>& t) {
    t.Name("Engine.UI.Toggle").Field("isOn", &Toggle::isOn_).Field("interactable", &Toggle::interactable_);
}

int Dropdown::Clamped(int index) const {
    // With no options the upper bound would be -1, and std::clamp is undefined when the upper
    // bound is below the lower.
    if (options_.empty()) return 0;
    return std::clamp(index, 0, static_cast<int>(options_.size()) - 1);
}

void Dropdown::SetOptions(std::vector<std::string> options) {
    options_ = std::move(options);
    // Keeps the selection inside the new list without raising an event: selection 4 with three new
    // options becomes 2.
    value_ = Clamped(value_);
}

void Dropdown::SetValue(int index) {
    // Clamping comes before the comparison, so with three options and the last one selected,
    // asking for 9 changes nothing and raises nothing.
    const int next = Clamped(index);
    if (next == value()) return;
    value_ = next;
    onValueChanged_.Raise(next);
}

void Dropdown::Describe(TypeBuilder<Dropdown>& t) {
    t.Name("Engine.UI.Dropdown").Field("options", &Dropdown::options_).Field("value", &Dropdown::value_);
}

}  // namespace Engine

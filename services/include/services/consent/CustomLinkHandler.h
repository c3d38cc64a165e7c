#pragma once
// Opens the links inside a text label in the in-app browser. Links are marked up in the label's text as
// <link="address">shown text</link>; a click opens the address of the link under the pointer, titled with
// the application's product name. Only http and https addresses are opened; anything else is logged and
// ignored, since the address is authored text that a translation or a remote value may change.
// The label is the one on the same object, looked up when the component wakes. Main thread only.

#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/ui.h"

namespace HalvixGames::Framework::GDPR {

class CustomLinkHandler : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.GDPR.CustomLinkHandler";

    /// A click on the label. The position is in the label's text layout: units from its left edge to the
    /// right and from its top line downwards (the headless canvas draws every glyph at
    /// fontSize x TextLabel::kGlyphWidthPerSize plus the character spacing, and every line fontSize high).
    struct PointerEvent {
        Engine::Vector2 position;
    };

    void Awake() override;
    /// Opens the link under the pointer; nothing when there is none or its address is empty.
    void OnPointerClick(const PointerEvent& event);

    /// The address of the link under a layout position of a marked-up text ("" when none).
    static std::string FindLinkAt(std::string_view markup, float fontSize, float characterSpacing,
                                  Engine::Vector2 position);
    /// True for an http or https address.
    static bool IsWebAddress(std::string_view address);

    Engine::TextLabel* text() const { return text_.get(); }
    static void Describe(Engine::TypeBuilder<CustomLinkHandler>& t) { t.Name(std::string(kTypeName)); }

private:
    Engine::Ref<Engine::TextLabel> text_;
};

}  // namespace HalvixGames::Framework::GDPR

HX_REGISTER(HalvixGames::Framework::GDPR::CustomLinkHandler);

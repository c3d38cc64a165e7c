#pragma once
// The consent popup: an age confirmation (over fifteen) that gates its OK button and a consent switch.
// OK with the age switch off shows the warning and keeps the popup; with it on, the popup closes (the close
// signal carries it, and the consent service reads its consent flag then).
// Authored fields (besides the popup's own): "contentText", "headerText" (labels whose authored texts are
// formats with {0} the product name), "okButton", "overFifteenToggle", "consentConfirmToggle",
// "warningText", "buttonEnabledSprite", "buttonDisabledSprite".
// Main thread only.

#include <string_view>

#include "engine/gameobject.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/ui.h"
#include "framework/HalvixPopup.h"
#include "services/consent/CustomUIToggle.h"

namespace HalvixGames::Framework::GDPR {

class PopupGDPR : public HalvixPopup {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.GDPR.PopupGDPR";

    /// Bound to the OK button: closes the popup when over fifteen, otherwise shows the warning.
    void OnOkButtonTap();
    void OverFifteenToggleOnValueChanged(bool isEnabled);
    void ConsentConfirmToggleOnValueChanged(bool isEnabled);
    /// The OK button's look follows the age switch (it stays tappable).
    void DetermineButtonStatus();

    bool isOverFifteen = false;
    bool isConsentGiven = false;
    Engine::Sprite buttonEnabledSprite;
    Engine::Sprite buttonDisabledSprite;

    Engine::TextLabel* contentText() const { return contentText_.get(); }
    Engine::TextLabel* headerText() const { return headerText_.get(); }
    Engine::Button* okButton() const { return okButton_.get(); }
    CustomUIToggle* overFifteenToggle() const { return overFifteenToggle_.get(); }
    CustomUIToggle* consentConfirmToggle() const { return consentConfirmToggle_.get(); }
    Engine::GameObject* warningText() const { return warningText_.get(); }
    void SetParts(Engine::TextLabel* content, Engine::TextLabel* header, Engine::Button* ok, CustomUIToggle* overFifteen,
                  CustomUIToggle* consent, Engine::GameObject* warning);

    static void Describe(Engine::TypeBuilder<PopupGDPR>& t);

protected:
    /// Switch states, their handlers, hidden warning, the button's look and the texts with the product name.
    void Init() override;

private:
    Engine::Ref<Engine::TextLabel> contentText_;
    Engine::Ref<Engine::TextLabel> headerText_;
    Engine::Ref<Engine::Button> okButton_;
    Engine::Ref<CustomUIToggle> overFifteenToggle_;
    Engine::Ref<CustomUIToggle> consentConfirmToggle_;
    Engine::Ref<Engine::GameObject> warningText_;
    Engine::ScopedConnection okClick_;
};

}  // namespace HalvixGames::Framework::GDPR

HX_REGISTER(HalvixGames::Framework::GDPR::PopupGDPR);

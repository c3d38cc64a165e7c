/*
 * Runs an age and consent popup: two toggles feed two flags, and the age flag decides how the OK
 * button looks and whether a tap closes the popup. The parts arrive through the described fields
 * or SetParts and must be in place before Init, which wires the callbacks and matches the button
 * sprite to the starting flag. Each part is tested for null before use, so a popup with missing
 * parts still runs.
 */
#include "services/consent/PopupGDPR.h"

#include "engine/application.h"
#include "engine/text.h"

namespace HalvixGames::Framework::GDPR {

void PopupGDPR::Describe(Engine::TypeBuilder<PopupGDPR>& t) {
    t.Name(std::string(kTypeName))
        .Base<HalvixPopup>()
        .Field("contentText", &PopupGDPR::contentText_)
        .Field("headerText", &PopupGDPR::headerText_)
        .Field("okButton", &PopupGDPR::okButton_)
        .Field("overFifteenToggle", &PopupGDPR::overFifteenToggle_)
        .Field("consentConfirmToggle", &PopupGDPR::consentConfirmToggle_)
        .Field("warningText", &PopupGDPR::warningText_)
        .Field("buttonEnabledSprite", &PopupGDPR::buttonEnabledSprite)
        .Field("buttonDisabledSprite", &PopupGDPR::buttonDisabledSprite);
}

void PopupGDPR::SetParts(Engine::TextLabel* content, Engine::TextLabel* header, Engine::Button* ok,
                         CustomUIToggle* overFifteen, CustomUIToggle* consent, Engine::GameObject* warning) {
    contentText_ = content;
    headerText_ = header;
    okButton_ = ok;
    overFifteenToggle_ = overFifteen;
    consentConfirmToggle_ = consent;
    warningText_ = warning;
}

void PopupGDPR::Init() {
    if (CustomUIToggle* t = overFifteenToggle_.get()) {
        // The toggle takes the current flag before its callback is attached, so on a first Init
        // the starting value does not call back into the popup.
        t->Initialize(isOverFifteen);
        t->OnValueChanged = [this](bool on) { OverFifteenToggleOnValueChanged(on); };
    }
    if (CustomUIToggle* t = consentConfirmToggle_.get()) {
        t->Initialize(isConsentGiven);
        t->OnValueChanged = [this](bool on) { ConsentConfirmToggleOnValueChanged(on); };
    }
    if (Engine::Button* b = okButton_.get()) okClick_ = b->onClick().Connect([this] { OnOkButtonTap(); });
    if (Engine::GameObject* w = warningText_.get()) w->SetActive(false);
    DetermineButtonStatus();

    // The authored texts are formats; the product name is inserted as text.
    const std::string& product = Engine::Application::productName();
    // The label's own text is the format and is overwritten by the result, so a text such as
    // "Welcome to {0}" has no placeholder left afterwards.
    if (Engine::TextLabel* h = headerText_.get()) h->SetText(Engine::Format(h->text(), product));
    if (Engine::TextLabel* c = contentText_.get()) c->SetText(Engine::Format(c->text(), product));
}

void PopupGDPR::OnOkButtonTap() {
    // The disabled look is only a sprite, so a tap still arrives here; without the age flag it
    // reveals the warning and leaves the popup open.
    if (isOverFifteen) {
        Close();
        return;
    }
    if (Engine::GameObject* w = warningText_.get()) w->SetActive(true);
}

void PopupGDPR::OverFifteenToggleOnValueChanged(bool isEnabled) {
    isOverFifteen = isEnabled;
    DetermineButtonStatus();
}

void PopupGDPR::ConsentConfirmToggleOnValueChanged(bool isEnabled) {
    isConsentGiven = isEnabled;
    DetermineButtonStatus();
}

void PopupGDPR::DetermineButtonStatus() {
    Engine::Image* image = okButton_ ? okButton_->image() : nullptr;
    if (isOverFifteen) {
        if (image != nullptr) image->SetSprite(buttonEnabledSprite);
        // Turning the age flag on hides a warning left by an earlier tap; turning it off again
        // does not bring the warning back.
        if (Engine::GameObject* w = warningText_.get()) w->SetActive(false);
    } else if (image != nullptr) {
        image->SetSprite(buttonDisabledSprite);
    }
}

}  // namespace HalvixGames::Framework::GDPR

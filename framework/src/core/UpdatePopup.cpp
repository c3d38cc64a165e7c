/*
 * Fills the popup that sends players to the store page for a newer version. Init, called from the
 * base popup's Start, builds both store addresses, completes the message and connects the button;
 * a click then opens the address for the platform.
 */
#include "framework/UpdatePopup.h"

#include <string>

#include "engine/application.h"
#include "engine/log.h"
#include "engine/text.h"
#include "inject/container.h"

namespace HalvixGames::Framework {

void UpdatePopup::Describe(Engine::TypeBuilder<UpdatePopup>& t) {
    t.Name(std::string(kTypeName))
        .Base<HalvixPopup>()
        .Field("content", &UpdatePopup::content_)
        .Field("storeText", &UpdatePopup::storeText_)
        .Field("updateButton", &UpdatePopup::updateButton_);
}

void UpdatePopup::Init() {
    const HalvixFrameworkSettings* settings = settings_.get();
    if (settings == nullptr)
        Engine::Debug::LogError("UpdatePopup: no framework settings were injected; the store page and message use empty values.");
    // Missing settings do not stop the popup: the id and version become empty, and the rest is
    // still set up.
    const std::string appleStoreId = settings != nullptr ? settings->AppleStoreId : std::string();
    const std::string latestVersion = settings != nullptr ? settings->LatestAppVersion() : std::string();

    storeUrl_ = HalvixPlatformSpecificString();
    storeUrl_.iOS = std::string(kAppStoreAddress) + "/us/app/id" + appleStoreId;
    storeUrl_.android = std::string(kPlayStoreAddress) + "/store/apps/details?id=" + Engine::Application::identifier();

    // The label's text is both the format and the target, so after one run its placeholders are
    // gone and a second Init could not fill in new values.
    if (Engine::TextLabel* label = content_.get()) {
        // The authored text is the format; the values are inserted as plain text.
        label->SetText(Engine::Format(label->text(), Engine::Application::productName(), latestVersion, storeText_.Value()));
    }
    if (Engine::Button* button = updateButton_.get()) {
        updateClick_ = button->onClick().Connect([this] {
            // The click may arrive after the popup was destroyed, so it is checked before use.
            if (alive()) UpdateApp();
        });
    }
}

void UpdatePopup::UpdateApp() { Engine::Application::OpenURL(storeUrl_.Value()); }

}  // namespace HalvixGames::Framework

HX_INJECTABLE(HalvixGames::Framework::UpdatePopup);

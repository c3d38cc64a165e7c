#pragma once
// The forced-update popup: tells the player that a newer version is out and opens the store page.
// Authored fields (besides the popup's own): "content" (a label whose authored text is a format with {0} the
// product name, {1} the latest version and {2} the store wording), "storeText" (the store wording per
// platform) and "updateButton" (the button that opens the store). The settings come by injection.
// Main thread only.

#include <string_view>

#include "engine/event.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/ui.h"
#include "framework/HalvixFrameworkSettings.h"
#include "framework/HalvixPlatformSpecific.h"
#include "framework/HalvixPopup.h"
#include "inject/signal_bus.h"

namespace HalvixGames::Framework {

class UpdatePopup : public HalvixPopup {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.UpdatePopup";
    /// Web addresses of the two stores.
    static constexpr std::string_view kAppStoreAddress = "https://apps.apple.com";
    static constexpr std::string_view kPlayStoreAddress = "https://play.google.com";

    /// Injection point: the bus (for the popup base) and the run's framework settings (held weakly).
    void Construct(Inject::SignalBus& signalBus, HalvixFrameworkSettings& settings) {
        HalvixPopup::Construct(signalBus);
        settings_ = &settings;
    }

    /// Opens the store page of the running platform (the update button's action).
    void UpdateApp();

    /// The store pages, built by Init.
    const HalvixPlatformSpecificString& storeUrl() const { return storeUrl_; }
    HalvixPlatformSpecificString& storeText() { return storeText_; }
    Engine::TextLabel* content() const { return content_.get(); }
    void SetContent(Engine::TextLabel* label) { content_ = label; }
    void SetUpdateButton(Engine::Button* button) { updateButton_ = button; }

    static void Describe(Engine::TypeBuilder<UpdatePopup>& t);

protected:
    /// Builds the store pages, fills the message and binds the update button.
    void Init() override;

private:
    Engine::Ref<Engine::TextLabel> content_;
    HalvixPlatformSpecificString storeText_;
    Engine::Ref<Engine::Button> updateButton_;
    HalvixPlatformSpecificString storeUrl_;
    Engine::Ref<HalvixFrameworkSettings> settings_;
    Engine::ScopedConnection updateClick_;
};

}  // namespace HalvixGames::Framework

HX_REGISTER(HalvixGames::Framework::UpdatePopup);

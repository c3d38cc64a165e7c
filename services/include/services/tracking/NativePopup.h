#pragma once
// A plain two-button native dialog (iOS only) and its texts. The scene object "iOSNativePopup" shows the
// dialog; the native side reports the pressed button to that object by name. Nothing in the game shows one
// yet: the tracking question has its own bridge (AppTrackingService.h).
// Main thread only; every member is callback-safe.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/event.h"
#include "services/tracking/AppTrackingService.h"

namespace HalvixGames::Framework::AppTracking {

/// The texts of a dialog.
struct PopupData {
    std::string title;
    std::string message;
    std::string grantedText;
    std::string deniedText;
};

enum class PopupType : std::int32_t { Mock = 0, NativeAppTracking = 1 };

/// The texts of the mock terms dialog.
struct NativePopupConfig {
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.AppTracking.NativePopupConfig";
    /// Title naming the product, "I agree to the Terms & Use", "Agree", "Terms & Use".
    NativePopupConfig();
    /// The same with the two button texts replaced.
    NativePopupConfig(std::string mockOkButton, std::string mockDenyButton);
    PopupData MockPopup;
};

/// Marker bases of the native callback receivers.
class NativePopupCallbacks {
public:
    virtual ~NativePopupCallbacks() = 0;
};
inline NativePopupCallbacks::~NativePopupCallbacks() = default;

/// The dialog's bridge object. Lives from Create until its callback destroys it.
class iOSNativePopup : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.AppTracking.iOSNativePopup";
    static constexpr std::string_view kObjectName = "iOSNativePopup";

    /// Class-wide: raised with every answer (Authorized for the granted button, Denied otherwise).
    static Engine::Event<AppTrackingResult>& OnCompletedEvent();
    static void RaiseOnDialogPopupCompleted(AppTrackingResult result);
    /// A new scene object named kObjectName with the component and its texts; it shows the dialog.
    static iOSNativePopup* Create(std::string title, std::string message, std::string granted, std::string denied);
    /// The native dialog (nothing off iOS).
    void Initialize();
    /// Entry point of the native side: the pressed button's index as decimal text; 0 is the granted
    /// button, anything else (unreadable text included, logged) denied. Raises OnCompletedEvent, then
    /// destroys the bridge object.
    void OnNativePopupCallback(std::string_view buttonIndex);

    std::string title;
    std::string message;
    std::string granted;
    std::string denied;
};

/// Shows a dialog with the texts it was made with.
class NativePopupFactory {
public:
    NativePopupFactory(std::string title, std::string message, std::string granted, std::string denied)
        : title_(std::move(title)), message_(std::move(message)), granted_(std::move(granted)), denied_(std::move(denied)) {}
    /// iOSNativePopup::Create with the texts.
    void Initialize();

private:
    std::string title_;
    std::string message_;
    std::string granted_;
    std::string denied_;
};

}  // namespace HalvixGames::Framework::AppTracking

/*
 * Asks the iOS tracking permission and remembers a decided answer in PlayerPrefs. Init returns the
 * stored answer when there is one, and otherwise goes through Show, which subscribes to a static
 * completion event before it creates a popup object. The native reply finds that object by name,
 * is turned into an AppTrackingResult and raised on the event; the service then stores it and
 * completes the task its caller awaits. A second popup for native dialogs follows the same route
 * but reports through its own event.
 */
#include "services/tracking/AppTrackingService.h"

#include <limits>
#include <optional>

#include "engine/application.h"
#include "engine/gameobject.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/prefs.h"
#include "engine/text.h"
#include "sdk/ios_native.h"
#include "services/tracking/NativePopup.h"

namespace HalvixGames::Framework::AppTracking {

std::string ToText(AppTrackingResult result) {
    switch (result) {
        case AppTrackingResult::NotDetermined: return "NotDetermined";
        case AppTrackingResult::Restricted: return "Restricted";
        case AppTrackingResult::Denied: return "Denied";
        case AppTrackingResult::Authorized: return "Authorized";
    }
    // Reached by a number outside the enum, which trackingResult can produce because it casts a
    // stored int unchecked; 9, for instance, prints as "9".
    return Engine::ToText(static_cast<int>(result));
}

// The completion event is static and outlives the service, while its handler holds this; a
// subscription left behind would let a late answer call into a destroyed object.
AppTrackingService::~AppTrackingService() {
    if (nativeAnswer_) iOSAppTrackingPopup::OnAppTrackingCompleted().Unsubscribe(nativeAnswer_);
}

AppTrackingResult AppTrackingService::trackingResult() const {
    return static_cast<AppTrackingResult>(Engine::PlayerPrefs::GetInt(ActivatedResult, 0));
}

// Only a stored flag of 1 skips the question. Outside iOS, Show answers NotDetermined and stores
// nothing, so the next Init takes the same path again.
Tasks::Task<AppTrackingResult> AppTrackingService::Init() {
    didShowAppTracking_ = Engine::PlayerPrefs::GetInt(ActivationKey, 0);
    if (didShowAppTracking_ == 1) co_return trackingResult();
    auto question = Show();
    const AppTrackingResult result = co_await question;
    co_return result;
}

Tasks::Task<AppTrackingResult> AppTrackingService::Show() {
    // Only iOS has a bridge that ever answers; elsewhere the question would wait for ever.
    if (Engine::Application::platform() != Engine::RuntimePlatform::IPhonePlayer)
        return Tasks::FromResult(AppTrackingResult::NotDetermined);
    // A new source for each question, because one that is already completed cannot carry a second
    // answer.
    completionSource_ = Tasks::CompletionSource<AppTrackingResult>();
    Tasks::Task<AppTrackingResult> answer = completionSource_.Task();
    // Drops the subscription of an earlier, unanswered question, so that one answer does not run
    // the handler twice.
    if (nativeAnswer_) iOSAppTrackingPopup::OnAppTrackingCompleted().Unsubscribe(nativeAnswer_);
    // Subscribed before the popup exists, so an answer that comes during its creation is not
    // missed.
    nativeAnswer_ = iOSAppTrackingPopup::OnAppTrackingCompleted().Subscribe(
        [this](AppTrackingResult result) { OnNativeAppTrackingPopupComplete(result); });
    AppTrackingPopupFactory::Initialize();
    return answer;
}

// Handles one answer per question: it unsubscribes first, then stores, then completes the task.
void AppTrackingService::OnNativeAppTrackingPopupComplete(AppTrackingResult result) {
    iOSAppTrackingPopup::OnAppTrackingCompleted().Unsubscribe(nativeAnswer_);
    nativeAnswer_ = {};
    // NotDetermined is not stored, so the next Init asks again.
    if (result != AppTrackingResult::NotDetermined) {
        // Both keys are written together, since Init trusts ActivatedResult as soon as the flag is
        // 1. Denied and Restricted are final here too and are not asked again.
        Engine::PlayerPrefs::SetInt(ActivationKey, 1);
        Engine::PlayerPrefs::SetInt(ActivatedResult, static_cast<int>(result));
    }
    // Completed last, because the awaiting code may run on at once and read trackingResult().
    completionSource_.TrySetResult(result);
}

Engine::Event<AppTrackingResult>& iOSAppTrackingPopup::OnAppTrackingCompleted() {
    // Created on first use and shared by every popup, so subscribers need no popup object, and the
    // event survives the popups, which destroy themselves.
    static Engine::Event<AppTrackingResult> event;
    return event;
}

namespace {

bool IsIos() { return Engine::Application::platform() == Engine::RuntimePlatform::IPhonePlayer; }

// The native side's answer as a number; none for text that is not a 16-bit number.
std::optional<int> NativeNumber(std::string_view text) {
    int value = 0;
    // The range is narrower than int: "40000" parses but exceeds 32767, so it counts as
    // unreadable.
    if (!Engine::TryParseInt(text, value) || value < std::numeric_limits<std::int16_t>::min() ||
        value > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return value;
}

// The bridge component of the live object with that name, or null (gone, or never made).
template <class T>
T* Bridge(std::string_view name) {
    Engine::GameObject* go = Engine::Find(name);
    return go != nullptr && Engine::IsAlive(go) ? go->GetComponent<T>() : nullptr;
}

}  // namespace

void iOSAppTrackingPopup::RaiseOnAppTrackingCompleted(AppTrackingResult result) {
    if (!OnAppTrackingCompleted().empty()) OnAppTrackingCompleted().Raise(result);
}

iOSAppTrackingPopup* iOSAppTrackingPopup::Create() {
    Engine::GameObject* go = Engine::GameObject::Create(std::string(kObjectName));
    auto* popup = go->AddComponent<iOSAppTrackingPopup>();
    popup->Initialize();
    return popup;
}

void iOSAppTrackingPopup::Initialize() {
    if (!IsIos()) return;
    // Captures nothing and looks the popup up when the answer comes; if the object has gone by
    // then, the answer is dropped instead of reaching a dangling pointer.
    Sdk::IosTracking::RequestAuthorization([](const std::string& status) {
        if (iOSAppTrackingPopup* bridge = Bridge<iOSAppTrackingPopup>(kObjectName)) bridge->OnAppTrackingCallback(status);
    });
}

// Text such as "abc" or "-1" is logged and passed on as NotDetermined, so the waiting caller still
// gets an answer.
void iOSAppTrackingPopup::OnAppTrackingCallback(std::string_view result) {
    AppTrackingResult answer = AppTrackingResult::NotDetermined;
    const std::optional<int> value = NativeNumber(result);
    if (value && *value >= 0 && *value <= static_cast<int>(AppTrackingResult::Authorized)) {
        answer = static_cast<AppTrackingResult>(*value);
    } else {
        Engine::Debug::LogError("[HalvixFramework] Unreadable tracking authorisation answer: " + std::string(result) +
                                "; read as NotDetermined.");
    }
    RaiseOnAppTrackingCompleted(answer);
    Engine::Destroy(gameObject());
}

void AppTrackingPopupFactory::Initialize() { iOSAppTrackingPopup::Create(); }

NativePopupConfig::NativePopupConfig() {
    MockPopup.title = "To play \"" + Engine::Application::productName() +
                      "\" you must agree to the Terms and Use from the developer of this app.";
    MockPopup.message = "I agree to the Terms & Use";
    MockPopup.grantedText = "Agree";
    MockPopup.deniedText = "Terms & Use";
}

// Delegates first, so the title and message keep their defaults and just the two button labels
// change.
NativePopupConfig::NativePopupConfig(std::string mockOkButton, std::string mockDenyButton) : NativePopupConfig() {
    MockPopup.grantedText = std::move(mockOkButton);
    MockPopup.deniedText = std::move(mockDenyButton);
}

Engine::Event<AppTrackingResult>& iOSNativePopup::OnCompletedEvent() {
    static Engine::Event<AppTrackingResult> event;
    return event;
}

void iOSNativePopup::RaiseOnDialogPopupCompleted(AppTrackingResult result) {
    if (!OnCompletedEvent().empty()) OnCompletedEvent().Raise(result);
}

iOSNativePopup* iOSNativePopup::Create(std::string title, std::string message, std::string granted, std::string denied) {
    Engine::GameObject* go = Engine::GameObject::Create(std::string(kObjectName));
    auto* popup = go->AddComponent<iOSNativePopup>();
    popup->title = std::move(title);
    popup->message = std::move(message);
    popup->granted = std::move(granted);
    popup->denied = std::move(denied);
    // Comes after the four texts are set, since Initialize hands them to the native dialog
    // straight away.
    popup->Initialize();
    return popup;
}

void iOSNativePopup::Initialize() {
    if (!IsIos()) return;
    Sdk::IosDialog::Show(title, message, granted, denied, [](const std::string& index) {
        if (iOSNativePopup* bridge = Bridge<iOSNativePopup>(kObjectName)) bridge->OnNativePopupCallback(index);
    });
}

void iOSNativePopup::OnNativePopupCallback(std::string_view buttonIndex) {
    const std::optional<int> value = NativeNumber(buttonIndex);
    if (!value)
        Engine::Debug::LogError("[HalvixFramework] Unreadable native dialog answer: " + std::string(buttonIndex) +
                                "; read as Denied.");
    // An empty optional never equals 0, so "0" gives Authorized while "1" and unreadable text both
    // give Denied.
    RaiseOnDialogPopupCompleted(value == 0 ? AppTrackingResult::Authorized : AppTrackingResult::Denied);
    Engine::Destroy(gameObject());
}

void NativePopupFactory::Initialize() { iOSNativePopup::Create(title_, message_, granted_, denied_); }

}  // namespace HalvixGames::Framework::AppTracking

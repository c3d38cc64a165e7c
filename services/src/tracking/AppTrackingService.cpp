#include "services/tracking/AppTrackingService.h"

#include <limits>

#include "engine/application.h"
#include "engine/gameobject.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/prefs.h"
#include "engine/text.h"

namespace HalvixGames::Framework::AppTracking {

std::string ToText(AppTrackingResult result) {
    switch (result) {
        case AppTrackingResult::NotDetermined: return "NotDetermined";
        case AppTrackingResult::Restricted: return "Restricted";
        case AppTrackingResult::Denied: return "Denied";
        case AppTrackingResult::Authorized: return "Authorized";
    }
    return Engine::ToText(static_cast<int>(result));
}

AppTrackingService::~AppTrackingService() {
    if (nativeAnswer_) iOSAppTrackingPopup::OnAppTrackingCompleted().Unsubscribe(nativeAnswer_);
}

AppTrackingResult AppTrackingService::trackingResult() const {
    return static_cast<AppTrackingResult>(Engine::PlayerPrefs::GetInt(ActivatedResult, 0));
}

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
    completionSource_ = Tasks::CompletionSource<AppTrackingResult>();
    Tasks::Task<AppTrackingResult> answer = completionSource_.Task();
    if (nativeAnswer_) iOSAppTrackingPopup::OnAppTrackingCompleted().Unsubscribe(nativeAnswer_);
    nativeAnswer_ = iOSAppTrackingPopup::OnAppTrackingCompleted().Subscribe(
        [this](AppTrackingResult result) { OnNativeAppTrackingPopupComplete(result); });
    iOSAppTrackingPopup::Create();
    return answer;
}

void AppTrackingService::OnNativeAppTrackingPopupComplete(AppTrackingResult result) {
    iOSAppTrackingPopup::OnAppTrackingCompleted().Unsubscribe(nativeAnswer_);
    nativeAnswer_ = {};
    // NotDetermined is not stored, so the next Init asks again.
    if (result != AppTrackingResult::NotDetermined) {
        Engine::PlayerPrefs::SetInt(ActivationKey, 1);
        Engine::PlayerPrefs::SetInt(ActivatedResult, static_cast<int>(result));
    }
    completionSource_.TrySetResult(result);
}

Engine::Event<AppTrackingResult>& iOSAppTrackingPopup::OnAppTrackingCompleted() {
    static Engine::Event<AppTrackingResult> event;
    return event;
}

iOSAppTrackingPopup* iOSAppTrackingPopup::Create() {
    Engine::GameObject* go = Engine::GameObject::Create(std::string(kObjectName));
    auto* popup = go->AddComponent<iOSAppTrackingPopup>();
    popup->Initialize();
    return popup;
}

void iOSAppTrackingPopup::OnAppTrackingCallback(std::string_view result) {
    int value = 0;
    AppTrackingResult answer = AppTrackingResult::NotDetermined;
    if (!Engine::TryParseInt(result, value) || value < std::numeric_limits<std::int16_t>::min() ||
        value > std::numeric_limits<std::int16_t>::max()) {
        Engine::Debug::LogError("[HalvixFramework] Unreadable tracking authorisation answer: " + std::string(result));
    } else if (value == 0) {
        answer = AppTrackingResult::NotDetermined;
    } else if (value == 1) {
        answer = AppTrackingResult::Restricted;
    } else if (value == 2) {
        answer = AppTrackingResult::Denied;
    } else {
        answer = AppTrackingResult::Authorized;
    }
    OnAppTrackingCompleted().Raise(answer);
    Engine::Destroy(gameObject());
}

}  // namespace HalvixGames::Framework::AppTracking

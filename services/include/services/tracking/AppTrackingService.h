#pragma once
// Tracking authorisation: asks the operating system once whether the app may track the user for
// advertising and remembers a determined answer in the preferences. The question goes through a native
// bridge that exists on iOS only: the scene object "iOSAppTrackingPopup" starts the system request and the
// native side reports the answer to that object by name. On other platforms no bridge answers, so Init
// answers at once: the stored answer, or NotDetermined (nothing stored). Only the four known answers are
// taken: anything else the native side sends reads as NotDetermined and is not stored, so the question is
// asked again rather than a garbled answer kept as a permission.
// Main thread only; every member is callback-safe.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/event.h"
#include "inject/types.h"
#include "tasks/task.h"

class HalvixFrameworkSettings;

namespace HalvixGames::Framework::AppTracking {

enum class AppTrackingResult : std::int32_t { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };
inline constexpr std::string_view kAppTrackingResultName = "HalvixGames.Framework.AppTracking.AppTrackingResult";
/// Member name; a value naming no member prints its number.
std::string ToText(AppTrackingResult result);

class IAppTrackingService {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.AppTracking.IAppTrackingService";
    virtual ~IAppTrackingService() = default;
    /// The stored "answered before" flag read by the last Init (1 = answered before).
    virtual int DidShowAppTracking() const = 0;
    /// The stored answer (NotDetermined when none).
    virtual AppTrackingResult trackingResult() const = 0;
    /// The stored answer when there is one, else the question.
    virtual Tasks::Task<AppTrackingResult> Init() = 0;
};

class AppTrackingService : public IAppTrackingService {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.AppTracking.AppTrackingService";
    using Interfaces = Inject::Types<IAppTrackingService>;
    /// Stored int: 1 once a determined answer arrived.
    static constexpr std::string_view ActivationKey = "didShownAppTracking";
    /// Stored int: the answer.
    static constexpr std::string_view ActivatedResult = "HalvixGames.Framework.AppTrackingResult";

    /// Settings are not owned and not consulted.
    explicit AppTrackingService(HalvixFrameworkSettings* settings) : settings_(settings) {}
    /// Stops listening for a native answer still outstanding.
    ~AppTrackingService() override;
    AppTrackingService(const AppTrackingService&) = delete;
    AppTrackingService& operator=(const AppTrackingService&) = delete;

    int DidShowAppTracking() const override { return didShowAppTracking_; }
    AppTrackingResult trackingResult() const override;
    Tasks::Task<AppTrackingResult> Init() override;

private:
    Tasks::Task<AppTrackingResult> Show();
    void OnNativeAppTrackingPopupComplete(AppTrackingResult result);

    [[maybe_unused]] HalvixFrameworkSettings* settings_;
    int didShowAppTracking_ = 0;
    Tasks::CompletionSource<AppTrackingResult> completionSource_;
    Engine::EventHandle nativeAnswer_;
};

/// The bridge object of the tracking question (iOS). Lives from Create until its callback destroys it.
class iOSAppTrackingPopup : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.AppTracking.iOSAppTrackingPopup";
    static constexpr std::string_view kObjectName = "iOSAppTrackingPopup";

    /// Class-wide: raised with every native answer.
    static Engine::Event<AppTrackingResult>& OnAppTrackingCompleted();
    /// A new scene object named kObjectName with the component, which starts the request.
    static iOSAppTrackingPopup* Create();
    static void RaiseOnAppTrackingCompleted(AppTrackingResult result);
    /// The native request (nothing off iOS); the native side answers to the object by its name.
    void Initialize();
    /// Entry point of the native side: the status as decimal text (0 not determined, 1 restricted, 2 denied,
    /// 3 authorised). Any other value, or text that is not a number, is logged and reads as not determined.
    /// Raises OnAppTrackingCompleted, then destroys the bridge object.
    void OnAppTrackingCallback(std::string_view result);
};

/// Marker base of the tracking callback receivers.
class AppTrackingCallbacks {
public:
    virtual ~AppTrackingCallbacks() = 0;
};
inline AppTrackingCallbacks::~AppTrackingCallbacks() = default;

/// Creates the tracking question's bridge object.
class AppTrackingPopupFactory {
public:
    /// iOSAppTrackingPopup::Create.
    static void Initialize();
};

}  // namespace HalvixGames::Framework::AppTracking

// Tracking authorisation: the stored answer, the iOS bridge object and its answers, and other platforms.

#include "inject/container.h"
#include "services/tracking/AppTrackingInstaller.h"
#include "services/tracking/AppTrackingService.h"
#include "services_test_util.h"

using namespace HalvixGames::Framework::AppTracking;
using namespace services_test;

namespace {

struct AppTrackingTest : ServicesFixture {
    AppTrackingService service{nullptr};

    iOSAppTrackingPopup* Bridge() const {
        Engine::GameObject* go = Engine::Find(iOSAppTrackingPopup::kObjectName);
        return go ? go->GetComponent<iOSAppTrackingPopup>() : nullptr;
    }
};

TEST_F(AppTrackingTest, StoredAnswerIsReturnedWithoutAskingAgain) {
    facts.platform = Engine::RuntimePlatform::IPhonePlayer;
    Engine::PlayerPrefs::SetInt(AppTrackingService::ActivationKey, 1);
    Engine::PlayerPrefs::SetInt(AppTrackingService::ActivatedResult, 2);
    Tasks::Task<AppTrackingResult> init = service.Init();
    ASSERT_TRUE(init.IsSucceeded());
    EXPECT_EQ(init.Result(), AppTrackingResult::Denied);
    EXPECT_EQ(service.DidShowAppTracking(), 1);
    EXPECT_EQ(Bridge(), nullptr);
}

TEST_F(AppTrackingTest, NativeAnswersOnIosAreReadStoredAndTheBridgeGoes) {
    facts.platform = Engine::RuntimePlatform::IPhonePlayer;
    const std::tuple<const char*, AppTrackingResult, bool> cases[] = {
        {"0", AppTrackingResult::NotDetermined, false}, {"1", AppTrackingResult::Restricted, true},
        {"2", AppTrackingResult::Denied, true},         {"3", AppTrackingResult::Authorized, true},
        {"7", AppTrackingResult::Authorized, true},     {"nonsense", AppTrackingResult::NotDetermined, false},
        {"70000", AppTrackingResult::NotDetermined, false}};
    for (const auto& [text, result, stored] : cases) {
        Engine::PlayerPrefs::DeleteAll();
        Tasks::Task<AppTrackingResult> init = service.Init();
        ASSERT_FALSE(init.IsCompleted()) << text;
        iOSAppTrackingPopup* bridge = Bridge();
        ASSERT_NE(bridge, nullptr) << text;
        bridge->OnAppTrackingCallback(text);
        ASSERT_TRUE(init.IsSucceeded()) << text;
        EXPECT_EQ(init.Result(), result) << text;
        EXPECT_EQ(Engine::PlayerPrefs::HasKey(AppTrackingService::ActivationKey), stored) << text;
        if (stored) {
            EXPECT_EQ(service.trackingResult(), result) << text;
        }
        rt.Step();
        EXPECT_EQ(Bridge(), nullptr) << "destroyed after the answer";
    }
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "Unreadable tracking authorisation answer: nonsense"));
}

TEST_F(AppTrackingTest, WithoutANativeBridgeTheAnswerIsNotDeterminedAtOnceAndNothingIsStored) {
    Tasks::Task<AppTrackingResult> init = service.Init();
    ASSERT_TRUE(init.IsSucceeded());
    EXPECT_EQ(init.Result(), AppTrackingResult::NotDetermined);
    EXPECT_FALSE(Engine::PlayerPrefs::HasKey(AppTrackingService::ActivationKey));
    EXPECT_EQ(Bridge(), nullptr);
}

TEST_F(ServicesFixture, AppTrackingInstallerBindsOneInstanceUnderTheInterfaceAndItsType) {
    Inject::Container c;
    AppTrackingInstaller::Install(c);
    IAppTrackingService* byInterface = c.Resolve<IAppTrackingService>();
    AppTrackingService* byType = c.Resolve<AppTrackingService>();
    ASSERT_NE(byType, nullptr);
    EXPECT_EQ(byInterface, static_cast<IAppTrackingService*>(byType));
}

}  // namespace

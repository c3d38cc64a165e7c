// Tracking authorisation: the stored answer, the iOS bridge object and its answers, and other platforms.

#include "inject/container.h"
#include "services/tracking/AppTrackingInstaller.h"
#include "services/tracking/AppTrackingService.h"
#include "services/tracking/NativePopup.h"
#include "services_test_util.h"

using namespace HalvixGames::Framework::AppTracking;
using namespace services_test;

namespace {

// Covers asking for tracking permission and the separate consent dialog. Init first looks for a
// stored answer and returns it at once if there is one. Otherwise, on iOS, it creates a bridge
// object with a fixed name, and its task stays pending until the native side answers that object
// during a runtime step. A determined answer is stored for later calls, and the bridge is then
// destroyed. Bridge() looks the object up afresh on each call, so null means that none exists at
// that moment.
struct AppTrackingTest : ServicesFixture {
    AppTrackingService service{nullptr};

    iOSAppTrackingPopup* Bridge() const {
        Engine::GameObject* go = Engine::Find(iOSAppTrackingPopup::kObjectName);
        return go ? go->GetComponent<iOSAppTrackingPopup>() : nullptr;
    }
};

TEST_F(AppTrackingTest, StoredAnswerIsReturnedWithoutAskingAgain) {
    facts.platform = Engine::RuntimePlatform::IPhonePlayer;
    // ActivationKey marks that an answer is stored, and ActivatedResult holds it as the enum's
    // number, here 2 for Denied. With both set, Init completes without a step.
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
    // Only the four known answers are taken; others read as not determined and are not stored.
    const std::tuple<const char*, AppTrackingResult, bool> cases[] = {
        {"0", AppTrackingResult::NotDetermined, false}, {"1", AppTrackingResult::Restricted, true},
        {"2", AppTrackingResult::Denied, true},         {"3", AppTrackingResult::Authorized, true},
        {"7", AppTrackingResult::NotDetermined, false}, {"-1", AppTrackingResult::NotDetermined, false},
        {"nonsense", AppTrackingResult::NotDetermined, false}, {"70000", AppTrackingResult::NotDetermined, false}};
    for (const auto& [text, result, stored] : cases) {
        // Clears the previous round's answer. Once "1" had been stored, the next Init would
        // complete at once and the check for a pending task would fail.
        Engine::PlayerPrefs::DeleteAll();
        Sdk::IosTracking::SetStatus(text);
        Tasks::Task<AppTrackingResult> init = service.Init();
        ASSERT_FALSE(init.IsCompleted()) << text;
        ASSERT_NE(Bridge(), nullptr) << text;
        rt.Step();  // the native side answers to the object by name
        ASSERT_TRUE(init.IsSucceeded()) << text;
        EXPECT_EQ(init.Result(), result) << text;
        EXPECT_EQ(Engine::PlayerPrefs::HasKey(AppTrackingService::ActivationKey), stored) << text;
        EXPECT_EQ(service.trackingResult(), stored ? result : AppTrackingResult::NotDetermined) << text;
        rt.Step();
        EXPECT_EQ(Bridge(), nullptr) << "destroyed after the answer";
    }
    EXPECT_EQ(env.log().Count("ios.tracking_authorization.request"), std::size(cases));
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "Unreadable tracking authorisation answer: 7"));

    // A not-determined answer is asked again; a determined one is not.
    Engine::PlayerPrefs::DeleteAll();
    Sdk::IosTracking::SetStatus("0");
    Tasks::Task<AppTrackingResult> first = service.Init();
    rt.Step();
    Sdk::IosTracking::SetStatus("2");
    // The first answer, 0, was not stored, so this call asks the native side again and gets 2.
    // That one is stored, which lets the third call finish without a step.
    Tasks::Task<AppTrackingResult> second = service.Init();
    rt.Step();
    ASSERT_TRUE(second.IsSucceeded());
    EXPECT_EQ(second.Result(), AppTrackingResult::Denied);
    Tasks::Task<AppTrackingResult> third = service.Init();
    ASSERT_TRUE(third.IsSucceeded()) << "answered from the store";
    EXPECT_EQ(third.Result(), AppTrackingResult::Denied);
}

TEST_F(AppTrackingTest, NativeDialogAnswersGrantedForTheFirstButtonAndDeniedOtherwise) {
    facts.platform = Engine::RuntimePlatform::IPhonePlayer;
    std::vector<AppTrackingResult> answers;
    // Declared after answers, which the handler captures by reference, so the connection ends
    // before the vector is destroyed.
    Engine::ScopedConnection c =
        iOSNativePopup::OnCompletedEvent().Connect([&](AppTrackingResult r) { answers.push_back(r); });
    const NativePopupConfig config("OK", "No");
    // Only "0" counts as granted; "1" and the unreadable "x" both give Denied, so a garbled answer
    // does not pass as consent.
    for (const char* button : {"0", "1", "x"}) {
        Sdk::IosDialog::SetButton(button);
        NativePopupFactory(config.MockPopup.title, config.MockPopup.message, config.MockPopup.grantedText,
                           config.MockPopup.deniedText)
            .Initialize();
        // Two steps let the answer arrive and the popup object go. It has a fixed name, so it
        // should be gone before the next round creates another.
        rt.Step();
        rt.Step();
        EXPECT_EQ(Engine::Find(iOSNativePopup::kObjectName), nullptr) << button;
    }
    EXPECT_EQ(answers, (std::vector<AppTrackingResult>{AppTrackingResult::Authorized, AppTrackingResult::Denied,
                                                       AppTrackingResult::Denied}));
    const Sdk::CallRecord* shown = env.log().Last("ios.native_dialog.show");
    ASSERT_NE(shown, nullptr);
    // The two-argument config replaces the button texts only; the title, with the product name in
    // it, and the message keep their built-in wording.
    EXPECT_EQ(shown->args["title"],
              "To play \"" + Engine::Application::productName() +
                  "\" you must agree to the Terms and Use from the developer of this app.");
    EXPECT_EQ(shown->args["message"], "I agree to the Terms & Use");
    EXPECT_EQ(shown->args["granted"], "OK");
    EXPECT_EQ(shown->args["denied"], "No");
    EXPECT_EQ(NativePopupConfig().MockPopup.grantedText, "Agree");
    EXPECT_EQ(NativePopupConfig().MockPopup.deniedText, "Terms & Use");
}

// The fixture's default platform has no bridge, so the task is complete before any step. As
// nothing is stored, this result does not count as an answer for a later Init.
TEST_F(AppTrackingTest, WithoutANativeBridgeTheAnswerIsNotDeterminedAtOnceAndNothingIsStored) {
    Tasks::Task<AppTrackingResult> init = service.Init();
    ASSERT_TRUE(init.IsSucceeded());
    EXPECT_EQ(init.Result(), AppTrackingResult::NotDetermined);
    EXPECT_FALSE(Engine::PlayerPrefs::HasKey(AppTrackingService::ActivationKey));
    EXPECT_EQ(Bridge(), nullptr);
    EXPECT_EQ(env.log().Count("ios.tracking_authorization.request"), 0u);
}

TEST_F(ServicesFixture, AppTrackingInstallerBindsOneInstanceUnderTheInterfaceAndItsType) {
    Inject::Container c;
    AppTrackingInstaller::Install(c);
    IAppTrackingService* byInterface = c.Resolve<IAppTrackingService>();
    AppTrackingService* byType = c.Resolve<AppTrackingService>();
    ASSERT_NE(byType, nullptr);
    // An interface base may sit at a different address inside the object, so the pointer is
    // converted before comparing; equality then shows that both bindings share one instance.
    EXPECT_EQ(byInterface, static_cast<IAppTrackingService*>(byType));
}

}  // namespace

// Consent: the record, the request's answer, the replay of a stored answer, and the popup path from the
// framework popup handler to the stored flags and the given-callback.

#include "engine/template.h"
#include "framework/HalvixPopupHandler.h"
#include "inject/container.h"
#include "inject/signal_bus.h"
#include "services/consent/GDPRInstaller.h"
#include "services/consent/HalvixGDPRService.h"
#include "services/consent/PopupGDPR.h"
#include "services_test_util.h"

using namespace HalvixGames::Framework;
using namespace HalvixGames::Framework::GDPR;
using namespace services_test;
using ::testing::ElementsAre;

namespace {

using Consent = HalvixGDPRService::GdprConsent;

TEST(HalvixGDPRConsent, RecordStartsAllFalseAndPrintsItsFlagsInOrder) {
    Consent c = HalvixGDPRService::MakeConsent();
    EXPECT_EQ(c, (Consent{false, false, false, false}));
    c.IsGdprShown = true;
    c.IsAnalyticsConsentGiven = true;
    EXPECT_EQ(c.ToString(), "Applicable: False, Shown: True, Ads: False, Analytics: True");
}

TEST(HalvixGDPRConsent, RequestAnswerDecidesApplicability) {
    const std::pair<const char*, bool> cases[] = {
        {R"({"is_request_in_eea_or_unknown": false})", false},
        {R"({"is_request_in_eea_or_unknown":false,"x":1})", false},
        {R"({"is_request_in_eea_or_unknown": true})", true},
        {R"({"other": false})", true},
        {R"({"is_request_in_eea_or_unknown":)", true},
        {R"({"is_request_in_eea_or_unknown":   )", true},
        {"", true},
    };
    for (const auto& [text, applicable] : cases) EXPECT_EQ(HalvixGDPRService::ApplicableFromResponse(text), applicable) << text;
}

struct GdprTest : ServicesFixture {
    Inject::Container container;
    Engine::GameObject* canvas = Engine::GameObject::Create("PopupCanvas");
    HalvixPopupHandlerInstaller* installer = Engine::GameObject::Create("Installers")->AddComponent<HalvixPopupHandlerInstaller>();
    std::vector<Consent> given;
    std::vector<Consent> updated;

    GdprTest() { installer->popupHandlerSettings().transform = canvas->transform(); }

    void WithPopupTemplate() {
        Engine::Template* t = Engine::Template::Create("PopupGDPR");
        t->root()->SetActive(false);
        t->root()->AddComponent<PopupGDPR>();
        installer->popupHandlerSettings().popupTemplates.emplace_back(t);
    }
    HalvixGDPRService& Service() {
        container.Install(*installer);
        GDPRInstaller::Install(container);
        return *container.Resolve<HalvixGDPRService>();
    }
    Tasks::Task<void> Init(HalvixGDPRService& s) {
        return s.Init([this](const Consent& c) { given.push_back(c); }, [this](const Consent& c) { updated.push_back(c); });
    }
    PopupGDPR* OpenPopup() {
        for (const auto& r : container.Resolve<HalvixPopupHandler>()->activePopups())
            if (auto* p = dynamic_cast<PopupGDPR*>(r.get())) return p;
        return nullptr;
    }
};

TEST_F(GdprTest, FirstStartOutsideTheAreaHandsOnAllFalseOnceWithoutPopup) {
    HalvixGDPRService& s = Service();
    Tasks::Task<void> init = Init(s);
    ASSERT_TRUE(init.IsSucceeded());
    EXPECT_THAT(given, ElementsAre(Consent{false, false, false, false}));
    EXPECT_TRUE(updated.empty());
    EXPECT_THAT(Messages(HalvixGDPRService::TAG), ElementsAre("User is not Applicable for GDPR."));
}

TEST_F(GdprTest, InsideTheAreaThePopupAsksAndItsAnswerIsStoredAndReplayedLater) {
    WithPopupTemplate();
    HalvixGDPRService& s = Service();
    s.SetGdprApplicable(true);
    Tasks::Task<void> init = Init(s);
    EXPECT_FALSE(init.IsCompleted());
    EXPECT_THAT(Messages(HalvixGDPRService::TAG),
                ElementsAre("User is applicable for GDPR. Need to get consent. Showing Consent Popup."));
    rt.Step();
    PopupGDPR* popup = OpenPopup();
    ASSERT_NE(popup, nullptr);

    popup->OnOkButtonTap();  // under fifteen: stays
    EXPECT_NE(OpenPopup(), nullptr);
    EXPECT_FALSE(init.IsCompleted());

    popup->OverFifteenToggleOnValueChanged(true);
    popup->ConsentConfirmToggleOnValueChanged(true);
    popup->OnOkButtonTap();
    ASSERT_TRUE(init.IsSucceeded());
    EXPECT_THAT(given, ElementsAre(Consent{true, true, true, true}));
    EXPECT_TRUE(HalvixGDPRService::IsGdprShown());

    // The next start replays the stored answer without a popup.
    given.clear();
    HalvixGDPRService next{container.Resolve<Inject::SignalBus>(), container.Resolve<HalvixPopupHandler>()};
    Tasks::Task<void> again = next.Init([this](const Consent& c) { given.push_back(c); }, {});
    ASSERT_TRUE(again.IsSucceeded());
    EXPECT_THAT(given, ElementsAre(Consent{false, true, true, true}));
    EXPECT_EQ(Messages(HalvixGDPRService::TAG).back(), "User was applicable for GDPR & already shown Consent Popup.");
}

TEST_F(GdprTest, WithoutThePopupTemplateTheWaitDoesNotHang) {
    HalvixGDPRService lone{nullptr, nullptr};
    lone.SetGdprApplicable(true);
    Tasks::Task<void> init = lone.Init([this](const Consent& c) { given.push_back(c); }, {});
    ASSERT_TRUE(init.IsSucceeded());
    EXPECT_EQ(given.size(), 1u);
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "The consent popup cannot be shown"));
}

TEST_F(GdprTest, ThePopupsButtonLookFollowsTheAgeSwitch) {
    PopupGDPR* popup = Engine::GameObject::Create("Popup")->AddComponent<PopupGDPR>();
    auto* ok = Engine::GameObject::Create("Ok")->AddComponent<Engine::Button>();
    ok->gameObject()->AddComponent<Engine::Image>();
    Engine::GameObject* warning = Engine::GameObject::Create("Warning");
    popup->SetParts(nullptr, nullptr, ok, nullptr, nullptr, warning);
    popup->buttonEnabledSprite.name = "enabled";
    popup->buttonDisabledSprite.name = "disabled";

    popup->DetermineButtonStatus();
    EXPECT_EQ(ok->image()->spriteName(), "disabled");
    popup->OnOkButtonTap();
    EXPECT_TRUE(warning->activeSelf());
    popup->OverFifteenToggleOnValueChanged(true);
    EXPECT_EQ(ok->image()->spriteName(), "enabled");
    EXPECT_FALSE(warning->activeSelf());
}

}  // namespace

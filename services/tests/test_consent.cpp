// Consent: the record, the request's answer, the replay of a stored answer, and the popup path from the
// framework popup handler to the stored flags and the given-callback.

#include "engine/template.h"
#include "framework/HalvixPopupHandler.h"
#include "inject/container.h"
#include "inject/signal_bus.h"
#include "sdk/web.h"
#include "services/consent/CustomLinkHandler.h"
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

// The printed order is applicable, shown, ads, analytics, the same order the braces fill the
// record in. Setting the second and fourth flags here shows that each value lands beside its own
// label, so a swap of two fields would fail.
TEST(HalvixGDPRConsent, RecordStartsAllFalseAndPrintsItsFlagsInOrder) {
    Consent c = HalvixGDPRService::MakeConsent();
    EXPECT_EQ(c, (Consent{false, false, false, false}));
    c.IsGdprShown = true;
    c.IsAnalyticsConsentGiven = true;
    EXPECT_EQ(c.ToString(), "Applicable: False, Shown: True, Ads: False, Analytics: True");
}

// Applicability falls back to true: the answer is false just where the key is present with a
// readable false, with or without a blank after the colon. A body without the key, one cut off
// after the colon and an empty one all count as applicable, so a doubtful answer leads to asking
// the user rather than skipping the question.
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

// Each test gets its own container and scene objects. The order in a test is settings first, then
// Service(), then Init(), whose callbacks append to the two vectors so that both the content and
// the number of calls can be checked.
struct GdprTest : ServicesFixture {
    Inject::Container container;
    Engine::GameObject* canvas = Engine::GameObject::Create("PopupCanvas");
    HalvixPopupHandlerInstaller* installer = Engine::GameObject::Create("Installers")->AddComponent<HalvixPopupHandlerInstaller>();
    std::vector<Consent> given;
    std::vector<Consent> updated;

    GdprTest() { installer->popupHandlerSettings().transform = canvas->transform(); }

    // Tests that need a popup call this before Service(), so the template is already in the
    // settings when the installer runs. The template's root is switched off before the popup
    // component is added to it.
    void WithPopupTemplate() {
        Engine::Template* t = Engine::Template::Create("PopupGDPR");
        t->root()->SetActive(false);
        t->root()->AddComponent<PopupGDPR>();
        installer->popupHandlerSettings().popupTemplates.emplace_back(t);
    }
    // Installs both installers on every call, so a test calls it once and keeps the reference. The
    // reference relies on the container to keep the service alive.
    HalvixGDPRService& Service() {
        container.Install(*installer);
        GDPRInstaller::Install(container);
        return *container.Resolve<HalvixGDPRService>();
    }
    // Both callbacks capture the fixture, so it must outlive the service's use of them.
    Tasks::Task<void> Init(HalvixGDPRService& s) {
        return s.Init([this](const Consent& c) { given.push_back(c); }, [this](const Consent& c) { updated.push_back(c); });
    }
    // Gives a pointer that the handler's list still owns, or null when no consent popup is active.
    // Entries of another popup type fail the cast and are passed over.
    PopupGDPR* OpenPopup() {
        for (const auto& r : container.Resolve<HalvixPopupHandler>()->activePopups())
            if (auto* p = dynamic_cast<PopupGDPR*>(r.get())) return p;
        return nullptr;
    }
};

// Applicability is never set here, so Init takes the branch without a question. It completes
// without a frame step and hands on one all-false record through the first callback, leaving the
// second unused.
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
    // Has to come before Init, which picks its branch by this flag.
    s.SetGdprApplicable(true);
    Tasks::Task<void> init = Init(s);
    EXPECT_FALSE(init.IsCompleted());
    EXPECT_THAT(Messages(HalvixGDPRService::TAG),
                ElementsAre("User is applicable for GDPR. Need to get consent. Showing Consent Popup."));
    // The popup is looked up after one frame step; Init stays pending until it is answered.
    rt.Step();
    PopupGDPR* popup = OpenPopup();
    ASSERT_NE(popup, nullptr);

    popup->OnOkButtonTap();  // under fifteen: stays
    EXPECT_NE(OpenPopup(), nullptr);
    EXPECT_FALSE(init.IsCompleted());

    // With both switches on, the OK tap closes the wait at once: Init has succeeded without
    // another frame step, and both the ads and the analytics flag come out true.
    popup->OverFifteenToggleOnValueChanged(true);
    popup->ConsentConfirmToggleOnValueChanged(true);
    popup->OnOkButtonTap();
    ASSERT_TRUE(init.IsSucceeded());
    EXPECT_THAT(given, ElementsAre(Consent{true, true, true, true}));
    EXPECT_TRUE(HalvixGDPRService::IsGdprShown());

    // The next start replays the stored answer without a popup.
    given.clear();
    // A second service on the same bus and handler shares no members with the first, so what it
    // replays comes from the stored flags. Nobody calls SetGdprApplicable on it, which is why the
    // first flag is false in the record it hands on while the other three stay true.
    HalvixGDPRService next{container.Resolve<Inject::SignalBus>(), container.Resolve<HalvixPopupHandler>()};
    Tasks::Task<void> again = next.Init([this](const Consent& c) { given.push_back(c); }, {});
    ASSERT_TRUE(again.IsSucceeded());
    EXPECT_THAT(given, ElementsAre(Consent{false, true, true, true}));
    EXPECT_EQ(Messages(HalvixGDPRService::TAG).back(), "User was applicable for GDPR & already shown Consent Popup.");
}

// The service gets a null popup handler, so no popup can ever answer. Init must still complete,
// call the callback once and log an error, since a caller waiting on it would otherwise be stuck.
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
    // Just the button and the warning are wired, so the popup has to cope with null for its other
    // parts.
    popup->SetParts(nullptr, nullptr, ok, nullptr, nullptr, warning);
    popup->buttonEnabledSprite.name = "enabled";
    popup->buttonDisabledSprite.name = "disabled";

    popup->DetermineButtonStatus();
    EXPECT_EQ(ok->image()->spriteName(), "disabled");
    popup->OnOkButtonTap();
    EXPECT_TRUE(warning->activeSelf());
    // The switch handler refreshes the look by itself: the sprite changes and the warning raised
    // by the earlier tap goes away, without another DetermineButtonStatus call.
    popup->OverFifteenToggleOnValueChanged(true);
    EXPECT_EQ(ok->image()->spriteName(), "enabled");
    EXPECT_FALSE(warning->activeSelf());
}

}  // namespace

namespace {

struct GdprRequestCase {
    const char* name;
    const char* fault;  // "" for none
    int status;
    const char* body;
    // Every row must set this, because the loop dereferences it unchecked.
    std::optional<bool> applicable;
    const char* line;  // start of the engine line written
};

// A failed or late request still ends in a succeeded task, with applicability true and one engine
// line. The two delay rows put the time limit between 2.5 and 3.5: the same "false" body counts at
// 2.5 and is ignored at 3.5.
TEST_F(ServicesFixture, ConsentRequestAnswersSetApplicabilityAndFailuresCountAsApplicable) {
    const GdprRequestCase cases[] = {
        {"outside", "", 200, R"({"is_request_in_eea_or_unknown": false})", false, "[HalvixFramework] GDPR request response: {"},
        {"inside", "", 200, R"({"is_request_in_eea_or_unknown": true})", true, "[HalvixFramework] GDPR request response: {"},
        {"unreadable", "", 200, "<html>", true, "[HalvixFramework] GDPR request response: <html>"},
        {"unsuccessful", "", 503, "busy", true, "[HalvixFramework] GDPR request response: HTTP 503"},
        {"network failure", "web.get=fail", 200, "", true, "[HalvixFramework] GDPR request exception: "},
        {"too slow", "web.get=delay:3.5", 200, R"({"is_request_in_eea_or_unknown": false})", true,
         "[HalvixFramework] GDPR request exception: "},
        {"slow but in time", "web.get=delay:2.5", 200, R"({"is_request_in_eea_or_unknown": false})", false,
         "[HalvixFramework] GDPR request response: {"},
    };
    for (const GdprRequestCase& c : cases) {
        // A fresh environment for each row keeps one row's fault and its web.get count from
        // reaching the next.
        Sdk::Environment inner;
        if (*c.fault != '\0') ASSERT_TRUE(inner.faults().Parse(c.fault)) << c.name;
        HalvixGDPRService service{nullptr, nullptr};
        Sdk::WebRequest::SetResponse(service.EuQueryUrl(), {c.status, c.body});
        log.Clear();
        Tasks::Task<void> request = service.SendGdprRequest();
        // The steps must run long enough for the 2.5 delay to finish and the 3.5 row to time out,
        // because completion is asserted right after.
        Quarters(16);
        ASSERT_TRUE(request.IsSucceeded()) << c.name;
        EXPECT_EQ(service.IsGdprApplicable(), *c.applicable) << c.name;
        // One line in total, and the next check shows it is the expected one, so a row cannot log
        // both a response and an exception.
        EXPECT_EQ(EngineLines("[HalvixFramework] GDPR request").size(), 1u) << c.name;
        EXPECT_EQ(EngineLines(c.line).size(), 1u) << c.name;
        // Exactly one call also means that a failure is not retried.
        ASSERT_EQ(inner.log().Count("web.get"), 1u) << c.name;
        EXPECT_EQ(inner.log().Last("web.get")->args["url"], "https://ads-vendor.example.com/getconfig/pubvendors");
    }
}

TEST(CustomLinkHandlerText, FindsTheLinkUnderALayoutPosition) {
    // Font size 20: glyphs 10 wide, lines 20 high.
    const std::string text = "Read our <link=\"https://example.test/p\">policy</link> now\nand <link=\"\">x</link>";
    // Tags take no width. "Read our " fills nine glyphs, so "policy" spans x 90 to 150: x 95 is
    // glyph 9, its first letter, and 155 is glyph 15, the blank after it. On the second line, "and
    // " puts "x" at 40 to 50.
    const std::pair<Engine::Vector2, const char*> cases[] = {
        {{85, 5}, ""},                          // the blank before the link
        {{95, 10}, "https://example.test/p"},   // first letter of "policy"
        {{145, 19}, "https://example.test/p"},  // its last letter
        {{155, 10}, ""},                        // after the link
        {{45, 25}, ""},                         // second line: "x" has an empty address
        {{105, 25}, ""},                        // past the end of the second line
        {{5, 45}, ""},                          // no third line
        {{-1, 5}, ""},
    };
    for (const auto& [at, link] : cases)
        EXPECT_EQ(CustomLinkHandler::FindLinkAt(text, 20, 0, at), link) << at.x << "," << at.y;
}

TEST_F(ServicesFixture, CustomLinkHandlerOpensOnlyWebLinksInTheInAppBrowser) {
    Engine::GameObject* go = Engine::GameObject::Create("Content");
    auto* label = go->AddComponent<Engine::TextLabel>();
    label->SetFontSize(20);
    auto* handler = go->AddComponent<CustomLinkHandler>();
    // At this font size "terms" covers x 0 to 50, the blank 50 to 60 and "bad" 60 to 90, so the
    // three clicks hit the web link, the script link and no link. Just the first reaches the
    // browser; the second leaves the warning.
    label->SetText("<link=\"https://example.test/terms\">terms</link> <link=\"javascript:alert(1)\">bad</link>");
    handler->OnPointerClick({{5, 5}});
    handler->OnPointerClick({{75, 5}});
    handler->OnPointerClick({{55, 5}});  // the blank between the links
    ASSERT_EQ(env.log().Count("in_app_browser.open"), 1u);
    EXPECT_EQ(env.log().Last("in_app_browser.open")->args["url"], "https://example.test/terms");
    EXPECT_EQ(env.log().Last("in_app_browser.open")->args["title"], Engine::Application::productName());
    EXPECT_TRUE(log.Contains(Engine::LogType::Warning, "only http and https links are opened"));
}

}  // namespace

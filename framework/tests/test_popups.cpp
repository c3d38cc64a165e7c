/*
 * Drives popups through the handler, from a stored template to the copy on the canvas, its
 * animation, its close signal and its destruction, with fixed time steps so that frame counts
 * stand for exact times. A fixture builds inactive templates in code, adds them to the installer's
 * settings and installs the handler on first use; tests then show a popup by type and step the
 * runtime. The handler keeps a list of open popups and drops an entry when the close signal comes.
 * Derived fixtures add the update popup with its settings and the installation-id popup with a
 * simulated cloud SDK.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/template.h"
#include "engine/ui.h"
#include "framework/HalvixPopup.h"
#include "framework/HalvixPopupHandler.h"
#include "framework/PopupInstanceId.h"
#include "framework/UpdatePopup.h"
#include "sdk/cloud.h"
#include "sdk/environment.h"
#include "sdk/faults.h"
#include "sdk/share_sheet.h"
#include "inject/container.h"
#include "inject/signal_bus.h"

using namespace HalvixGames::Framework;
using Engine::GameObject;
using Engine::LogType;

namespace {

// Counts its Init calls, so that tests can tell when Init runs and that it runs once.
class PopupA : public HalvixPopup {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Tests.PopupA";
    int inits = 0;
    static void Describe(Engine::TypeBuilder<PopupA>& t) { t.Name(std::string(kTypeName)).Base<HalvixPopup>(); }

protected:
    void Init() override { ++inits; }
};

class PopupB : public HalvixPopup {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Tests.PopupB";
    static void Describe(Engine::TypeBuilder<PopupB>& t) { t.Name(std::string(kTypeName)).Base<HalvixPopup>(); }

protected:
    void Init() override {}
};

// A subclass of PopupA: never chosen when PopupA is asked for.
class PopupASpecial : public PopupA {
public:
    // Needs its own name and description although it inherits the rest, because the handler looks
    // templates up by exact type.
    static constexpr std::string_view kTypeName = "HalvixGames.Tests.PopupASpecial";
    static void Describe(Engine::TypeBuilder<PopupASpecial>& t) { t.Name(std::string(kTypeName)).Base<PopupA>(); }
};

// Neither described nor registered: no template carries it, and its type name is needed just for
// the handler's error text.
class PopupNeverListed : public HalvixPopup {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Tests.PopupNeverListed";

protected:
    void Init() override {}
};

}  // namespace

HX_REGISTER(PopupA);
HX_REGISTER(PopupB);
HX_REGISTER(PopupASpecial);

namespace {

// Whole frames add up without rounding: 32 frames are exactly 0.5 s and 16 frames exactly 0.25 s,
// so the checks one frame before a limit are sharp.
constexpr float kPopupDt = 1.0f / 64.0f;  // exact in binary
// Also exact in binary, so the restored opacity can be compared with EXPECT_EQ.
constexpr float kAuthoredAlpha = 0.75f;

// Builds a template whose root carries a T. Without content the popup scales its own object, and
// without a background there is nothing to fade, so the two flags choose which of these paths a
// test takes.
template <class T>
Engine::Template* MakeTemplate(const std::string& name, bool withBackground, bool withContent) {
    Engine::Template* t = Engine::Template::Create(name);
    GameObject* root = t->root();
    // Done before the component is added, so the popup never sits on an active object inside the
    // template.
    root->SetActive(false);  // stored inactive, as authored
    T* popup = root->AddComponent<T>();
    if (withContent) popup->SetPopupContent(GameObject::Create("Content", root->transform()));
    if (withBackground) {
        auto* image = GameObject::Create("Background", root->transform())->AddComponent<Engine::Image>();
        // The alpha is the opacity the fade must end at, and the unequal colour parts would show a
        // fade that disturbed them.
        image->SetColor(Engine::Color(0.2f, 0.4f, 0.6f, kAuthoredAlpha));
        popup->SetBackground(image);
    }
    return t;
}

class HalvixPopupTest : public ::testing::Test {
protected:
    // A frame of kPopupDt runs first, since a show without delay takes its first animation step
    // inside the call and measures it by the current frame's time.
    HalvixPopupTest() {
        runtime_.Step(kPopupDt);
        canvas_ = GameObject::Create("PopupCanvas");
        GameObject* holder = GameObject::Create("Installers");
        installer_ = holder->AddComponent<HalvixPopupHandlerInstaller>();
        installer_->popupHandlerSettings().transform = canvas_->transform();
    }

    void AddTemplate(Engine::Template* t) { installer_->popupHandlerSettings().popupTemplates.emplace_back(t); }

    // Installs on first use and once per test, so templates can be added, or the canvas destroyed,
    // before the handler is made. Open goes through here and installs as well.
    HalvixPopupHandler& Handler() {
        if (!installed_) {
            container_.Install(*installer_);
            installed_ = true;
        }
        return *container_.Resolve<HalvixPopupHandler>();
    }
    // Does not install by itself: a test calls Handler first, which brings the bus into the
    // container.
    Inject::SignalBus& Bus() { return *container_.Resolve<Inject::SignalBus>(); }

    // Returns open popups in the handler's list order, oldest first. The cast also accepts
    // subclasses, unlike Show and Hide, and passes over entries whose popup is gone, as they yield
    // null.
    template <class T>
    std::vector<T*> Open() {
        std::vector<T*> out;
        for (const auto& r : Handler().activePopups())
            if (auto* p = dynamic_cast<T*>(r.get())) out.push_back(p);
        return out;
    }

    // Shows the authored template at path after half a second: it must wait unseen (and with the time
    // scale at 0 for as long as that lasts), then scale in and fade its background to the authored opacity.
    void ExpectDelayedShowOfAuthoredTemplate(const std::string& path, float authoredAlpha) {
        Engine::Template* t = Engine::Assets::LoadTemplate(path);
        ASSERT_NE(t, nullptr) << path;
        EXPECT_FALSE(t->root()->activeSelf()) << path << " is stored inactive";
        // The delay is 32 frames of 1/64 s, counted in game time.
        Handler().Show(t, 0.5f);
        ASSERT_EQ(Handler().activePopups().size(), 1u);
        HalvixPopup* popup = Handler().activePopups()[0].get();
        ASSERT_NE(popup, nullptr);
        ASSERT_NE(popup->background(), nullptr) << path;
        EXPECT_FALSE(popup->gameObject()->activeSelf());
        Engine::Time::SetTimeScale(0.0f);
        // 100 frames would be over 1.5 s, three times the delay, if the stopped time scale were
        // ignored.
        runtime_.RunFrames(100, kPopupDt);
        EXPECT_FALSE(popup->gameObject()->activeSelf()) << path;
        Engine::Time::SetTimeScale(1.0f);
        // 31 frames are 0.484 s, one frame short of the delay.
        runtime_.RunFrames(31, kPopupDt);
        EXPECT_FALSE(popup->gameObject()->activeSelf()) << path;
        // 71 frames are 1.11 s in all, which leaves about 0.6 s after the delay for a fade of 0.2
        // s.
        runtime_.RunFrames(40, kPopupDt);
        EXPECT_TRUE(popup->gameObject()->activeSelf()) << path;
        EXPECT_EQ(popup->background()->color().a, authoredAlpha) << path;
    }

    Engine::Runtime runtime_;
    Engine::LogCapture log_;
    Inject::Container container_;
    GameObject* canvas_ = nullptr;
    HalvixPopupHandlerInstaller* installer_ = nullptr;
    bool installed_ = false;
};

TEST_F(HalvixPopupTest, ShowWithoutDelayActivatesCentresAndAnimatesWithinTheCall) {
    AddTemplate(MakeTemplate<PopupA>("UpdatePopup", true, true));
    HalvixPopupHandler& handler = Handler();
    handler.Show<PopupA>(0.0f);

    ASSERT_EQ(Open<PopupA>().size(), 1u);
    PopupA* popup = Open<PopupA>()[0];
    GameObject* go = popup->gameObject();
    EXPECT_TRUE(go->activeInHierarchy());
    EXPECT_EQ(go->transform()->parent(), canvas_->transform());
    EXPECT_EQ(go->transform()->localPosition(), Engine::Vector3::zero);
    Engine::Transform* content = popup->popupContent()->transform();
    // The first animation step ran inside the call: one frame's time into the curve from nothing.
    const float firstStep = HalvixPopup::EaseOutBack(0.0f, 1.0f, kPopupDt / 0.25f);
    EXPECT_EQ(content->localScale(), Engine::Vector3(firstStep, firstStep, firstStep));
    EXPECT_LT(popup->background()->color().a, 0.2f);
    EXPECT_EQ(popup->inits, 0);  // Init waits for the popup's first frame

    float peak = 0.0f;
    bool settledEarly = false;
    // The scale needs 16 steps for its 0.25 s and the first was taken inside Show, so frame 14
    // takes step 15 and frame 15 takes step 16, the last. A scale of exactly 1 before frame 15
    // would mean that the curve ended early.
    for (int frame = 1; frame <= 24; ++frame) {
        runtime_.Step(kPopupDt);
        const float s = content->localScale().x;
        peak = std::max(peak, s);
        if (frame < 15 && s == 1.0f) settledEarly = true;
        if (frame == 13) {  // 0.2 s and a frame: the fade has reached the authored opacity
            EXPECT_EQ(popup->background()->color().a, kAuthoredAlpha);
        }
    }
    EXPECT_FALSE(settledEarly);
    // With 16 steps the highest sample is at t = 9/16, about 1.0995, close to the true peak of the
    // curve.
    EXPECT_GT(peak, 1.08f);  // overshoots to about 1.1
    EXPECT_LT(peak, 1.11f);
    EXPECT_EQ(content->localScale(), Engine::Vector3::one);  // settles exactly at 1 after 0.25 s
    const Engine::Color c = popup->background()->color();
    EXPECT_EQ(c, Engine::Color(0.2f, 0.4f, 0.6f, kAuthoredAlpha));  // colour kept, opacity restored
    EXPECT_EQ(popup->inits, 1);
    EXPECT_EQ(popup->gameObject()->transform()->localScale(), Engine::Vector3::one);  // only the content scaled
}

// Covers the fallback for a popup with neither part set: the scaling falls on the popup's own
// object, and the missing background must not break the animation.
TEST_F(HalvixPopupTest, PopupWithoutBackgroundOrContentScalesItsOwnObject) {
    AddTemplate(MakeTemplate<PopupB>("Plain", false, false));
    Handler().Show<PopupB>(0.0f);
    PopupB* popup = Open<PopupB>().at(0);
    // The step inside the call gives about 0.27, so a scale still at 1 would show that the
    // animation had not begun.
    EXPECT_LT(popup->transform()->localScale().x, 0.3f);
    runtime_.RunFrames(20, kPopupDt);
    EXPECT_EQ(popup->transform()->localScale(), Engine::Vector3::one);
    EXPECT_EQ(popup->popupContent(), popup->gameObject());  // the start hook filled it
    EXPECT_EQ(popup->background(), nullptr);
}

TEST_F(HalvixPopupTest, DelayedShowStaysInactiveForItsGameTime) {
    AddTemplate(MakeTemplate<PopupA>("Delayed", true, false));
    Handler().Show<PopupA>(0.5f);
    PopupA* popup = Open<PopupA>().at(0);
    EXPECT_FALSE(popup->gameObject()->activeSelf());
    EXPECT_EQ(popup->transform()->parent(), canvas_->transform());  // placed at once, shown later

    // 200 frames are more than 3 s of real time against a delay of 0.5 s, so a delay measured in
    // unscaled time would fail here.
    Engine::Time::SetTimeScale(0.0f);
    runtime_.RunFrames(200, kPopupDt);
    EXPECT_FALSE(popup->gameObject()->activeSelf());  // no game time passes
    Engine::Time::SetTimeScale(1.0f);
    // 31 frames give 0.484 s, still hidden; the two after them give 0.516 s, past the delay. The
    // 200 stopped frames must count for nothing in this sum.
    runtime_.RunFrames(31, kPopupDt);
    EXPECT_FALSE(popup->gameObject()->activeSelf());
    runtime_.RunFrames(2, kPopupDt);
    EXPECT_TRUE(popup->gameObject()->activeSelf());
    // 20 frames are 0.31 s, enough for the 0.25 s scaling that begins when the popup appears.
    runtime_.RunFrames(20, kPopupDt);
    EXPECT_EQ(popup->transform()->localScale(), Engine::Vector3::one);
    EXPECT_EQ(popup->inits, 1);
}

TEST_F(HalvixPopupTest, TemplatesAreChosenByExactTypeFirstInListOrder) {
    AddTemplate(nullptr);                                         // missing entries are skipped
    AddTemplate(MakeTemplate<PopupASpecial>("Special", false, false));  // a subclass never matches the base
    AddTemplate(MakeTemplate<PopupA>("FirstA", false, false));
    AddTemplate(MakeTemplate<PopupA>("SecondA", false, false));
    HalvixPopupHandler& handler = Handler();
    // Two entries precede the match, a null one and a subclass, and another PopupA follows it. The
    // clone's name tells which template was taken.
    handler.Show<PopupA>(0.0f);
    ASSERT_EQ(handler.activePopups().size(), 1u);
    EXPECT_EQ(typeid(*handler.activePopups()[0].get()), typeid(PopupA));
    EXPECT_EQ(handler.activePopups()[0]->name(), "FirstA(Clone)");

    handler.Show<PopupASpecial>(0.0f);
    EXPECT_EQ(handler.activePopups().back()->name(), "Special(Clone)");

    log_.Clear();
    // A type without a template opens nothing: the list stays at two and the error names the type.
    handler.Show<PopupNeverListed>(0.0f);
    EXPECT_EQ(handler.activePopups().size(), 2u);
    EXPECT_TRUE(log_.Contains(LogType::Error, "HalvixGames.Tests.PopupNeverListed cannot be found in the popup template list"));
}

// Shows two popups of one type with another type between them, so that both the choice by type and
// the choice by age matter when one is hidden.
TEST_F(HalvixPopupTest, HideClosesTheOldestOfItsTypeAndAnnouncesTheClose) {
    AddTemplate(MakeTemplate<PopupA>("A", false, false));
    AddTemplate(MakeTemplate<PopupB>("B", false, false));
    HalvixPopupHandler& handler = Handler();
    EXPECT_FALSE(handler.Hide<PopupA>());  // nothing open: false, nothing changes

    // Records the name at the moment of the signal; a signal sent after the destruction would
    // leave no popup to read it from.
    std::vector<std::string> closedWhileAlive;
    Bus().Subscribe<HalvixPopupOnCloseSignal>([&](const HalvixPopupOnCloseSignal& s) {
        closedWhileAlive.push_back(s.Popup() != nullptr ? s.Popup()->name() : "<gone>");
    });

    handler.Show<PopupA>(0.0f);
    handler.Show<PopupB>(0.0f);
    handler.Show<PopupA>(0.0f);
    std::vector<PopupA*> as = Open<PopupA>();
    ASSERT_EQ(as.size(), 2u);
    // These references turn false when their popup is destroyed, which raw pointers could not
    // show.
    Engine::Ref<PopupA> older(as[0]), newer(as[1]);
    // Both copies come from the same template and bear the same name, so one is renamed to be told
    // apart in the signal.
    older->SetName("older");

    EXPECT_TRUE(handler.Hide<PopupA>());
    EXPECT_FALSE(older);  // destroyed at once
    EXPECT_TRUE(newer);
    EXPECT_EQ(closedWhileAlive, std::vector<std::string>{"older"});  // the signal came before the destroy
    EXPECT_EQ(Open<PopupA>(), std::vector<PopupA*>{newer.get()});
    EXPECT_EQ(handler.activePopups().size(), 2u);
    // A PopupA is still open, but it does not count as its subclass.
    EXPECT_FALSE(handler.Hide<PopupASpecial>());
}

TEST_F(HalvixPopupTest, CloseAllEmptiesTheListNewestFirstAndDropsTheSubscription) {
    AddTemplate(MakeTemplate<PopupA>("A", true, true));
    AddTemplate(MakeTemplate<PopupB>("B", false, false));
    HalvixPopupHandler& handler = Handler();
    Inject::SignalBus& bus = Bus();
    // The handler subscribes when it shows a popup, not when it is installed.
    EXPECT_EQ(bus.SubscriberCount<HalvixPopupOnCloseSignal>(), 0u);

    handler.Show<PopupA>(0.0f);
    handler.Show<PopupB>(0.5f);  // one still waiting for its delay
    handler.Show<PopupA>(0.0f);
    EXPECT_EQ(bus.SubscriberCount<HalvixPopupOnCloseSignal>(), 1u);  // one subscription, however many are open

    // The handler empties its list while closing, so the test keeps references of its own to check
    // the popups afterwards.
    std::vector<Engine::Ref<HalvixPopup>> all(handler.activePopups().begin(), handler.activePopups().end());
    std::vector<std::string> order;
    for (std::size_t i = 0; i < all.size(); ++i) all[i]->SetName("popup" + std::to_string(i));
    // Brings the count to two beside the handler's subscription; after the close the count must
    // fall back to one.
    bus.Subscribe<HalvixPopupOnCloseSignal>([&](const HalvixPopupOnCloseSignal& s) { order.push_back(s.Popup()->name()); });

    runtime_.RunFrames(3, kPopupDt);  // mid-animation
    handler.CloseAllPopups();
    EXPECT_TRUE(handler.activePopups().empty());
    EXPECT_EQ(order, (std::vector<std::string>{"popup2", "popup1", "popup0"}));
    for (const auto& p : all) EXPECT_FALSE(p);
    EXPECT_FALSE(handler.subscribed());
    EXPECT_EQ(bus.SubscriberCount<HalvixPopupOnCloseSignal>(), 1u);  // only the test's own listener

    // 60 frames are 0.94 s, past the 0.5 s delay of the second popup, so its pending show would
    // come due in this time.
    runtime_.RunFrames(60, kPopupDt);  // the delayed show and the stopped animations never touch the dead popups
    EXPECT_EQ(log_.Count(LogType::Exception), 0u);
    EXPECT_EQ(log_.Count(LogType::Error), 0u);
}

TEST_F(HalvixPopupTest, RemovingAClosedPopupIsIdempotent) {
    AddTemplate(MakeTemplate<PopupA>("A", false, false));
    HalvixPopupHandler& handler = Handler();
    handler.Show<PopupA>(0.0f);
    handler.Show<PopupA>(0.0f);
    handler.Show<PopupA>(0.0f);
    // Fired by hand, the signal is enough to take this popup off the handler's list.
    PopupA* first = Open<PopupA>()[0];

    // The same close announced twice, and a close of a popup the handler never showed.
    Bus().Fire(HalvixPopupOnCloseSignal(first));
    Bus().Fire(HalvixPopupOnCloseSignal(first));
    GameObject* stranger = GameObject::Create("Stranger");
    stranger->SetActive(false);
    Bus().Fire(HalvixPopupOnCloseSignal(stranger->AddComponent<PopupB>()));
    // Three were shown and one removed. The repeated close and the stranger's close find no entry
    // and change nothing, so the handler stays subscribed for the two that remain.
    EXPECT_EQ(handler.activePopups().size(), 2u);
    EXPECT_TRUE(handler.subscribed());

    // A popup destroyed behind the handler's back reads as gone instead of breaking it.
    PopupA* second = Open<PopupA>()[0];
    Engine::DestroyImmediate(second->gameObject());
    // The list holds a dead entry ahead of the live one. Hide must pass over the first and close
    // the second, after which the list is empty and the subscription dropped.
    EXPECT_TRUE(handler.Hide<PopupA>());  // the remaining live one
    EXPECT_FALSE(handler.Hide<PopupA>());
    EXPECT_TRUE(handler.activePopups().empty());
    EXPECT_FALSE(handler.subscribed());
    first->Close();  // closing a popup twice is harmless
    first->Close();
}

// Installs into a child container whose parent already has the bus and the declared signal. A
// second bus would split the listeners and a second declaration would be an error, so the
// installer has to look for both first.
TEST_F(HalvixPopupTest, InstallerReusesADeclaredSignalAndABusOfTheParent) {
    Inject::Container parent;
    Inject::SignalBusInstaller::Install(parent);
    parent.Resolve<Inject::SignalBus>()->DeclareSignal<HalvixPopupOnCloseSignal>();
    // Declared after the parent, so it is destroyed before the container it looks things up in.
    Inject::Container child(&parent);
    AddTemplate(MakeTemplate<PopupA>("A", false, false));
    EXPECT_NO_THROW(child.Install(*installer_));
    EXPECT_NO_THROW(HalvixPopupInstaller::Install(child));  // declaring twice is skipped, not an error

    HalvixPopupHandler* handler = child.Resolve<HalvixPopupHandler>();
    EXPECT_EQ(child.Resolve<HalvixPopupHandler>(), handler);  // one for all
    handler->Show<PopupA>(0.0f);
    int heard = 0;
    // Listens on the parent's bus; hearing a close made through the child's handler proves that
    // both share one bus.
    parent.Resolve<Inject::SignalBus>()->Subscribe<HalvixPopupOnCloseSignal>([&] { ++heard; });
    EXPECT_TRUE(handler->Hide<PopupA>());
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(handler->activePopups().empty());
}

TEST_F(HalvixPopupTest, MissingParentIsLoggedAndThePopupStillShows) {
    AddTemplate(MakeTemplate<PopupA>("A", false, false));
    // Destroyed before the handler is installed, so the settings hold a parent that is already
    // gone.
    Engine::DestroyImmediate(canvas_);
    Handler().Show<PopupA>(0.0f);
    EXPECT_TRUE(log_.Contains(LogType::Error, "popup parent transform is missing"));
    ASSERT_EQ(Open<PopupA>().size(), 1u);
    EXPECT_TRUE(Open<PopupA>()[0]->gameObject()->activeSelf());
}

TEST_F(HalvixPopupTest, TemplateAuthoredAsJson) {
    // The background is named by a component id, "#bg", and the content by an object path. Both
    // must resolve inside the template and then again inside its copy.
    Engine::Template* t = Engine::Template::FromJson(R"({"root": {
        "name": "Authored", "active": false,
        "components": [{"type": "HalvixGames.Tests.PopupA",
                        "fields": {"background": "#bg", "popupContent": "Authored/Panel"}}],
        "children": [
            {"name": "Panel", "children": [
                {"name": "Shade", "components": [{"type": "Image", "id": "bg", "fields": {"color": [0, 0, 0, 0.5]}}]}]}]}})",
                                                       "popup fixture");
    ASSERT_NE(t, nullptr);
    AddTemplate(t);
    Handler().Show<PopupA>(0.0f);
    PopupA* popup = Open<PopupA>().at(0);
    ASSERT_NE(popup->popupContent(), nullptr);
    EXPECT_EQ(popup->popupContent()->name(), "Panel");
    // A copy that still pointed into the template would animate the stored object instead of the
    // one on screen.
    EXPECT_NE(popup->popupContent(), t->root()->transform()->GetChild(0)->gameObject());  // points into the copy
    ASSERT_NE(popup->background(), nullptr);
    runtime_.RunFrames(20, kPopupDt);
    EXPECT_EQ(popup->background()->color().a, 0.5f);
    EXPECT_EQ(popup->popupContent()->transform()->localScale(), Engine::Vector3::one);
    EXPECT_EQ(log_.Count(LogType::Error), 0u);
}

// The forced-update popup: message, store pages and the update button.
class UpdatePopupTest : public HalvixPopupTest {
protected:
    // The settings are bound before any show, so the container can supply them when the popup is
    // made. The template's parts are children of its root and are copied along with it.
    UpdatePopupTest() {
        facts_.productName = "Hair Run";
        facts_.identifier = "com.example.hairrun";
        settings_ = Engine::ScriptableObject::CreateInstance<HalvixFrameworkSettings>();
        container_.Bind<HalvixFrameworkSettings>().FromInstance(settings_);

        Engine::Template* t = MakeTemplate<UpdatePopup>("UpdatePopup", true, false);
        auto* popup = t->root()->GetComponent<UpdatePopup>();
        auto* label = GameObject::Create("Message", t->root()->transform())->AddComponent<Engine::TextLabel>();
        // The message fills the places in the order product name, latest version, store wording.
        label->SetText("{0} {1} {2}");
        popup->SetContent(label);
        popup->SetUpdateButton(GameObject::Create("Update", t->root()->transform())->AddComponent<Engine::Button>());
        // The first text is for iOS and the second for Android.
        popup->storeText() = HalvixPlatformSpecificString("on the phone store", "on the shop");
        AddTemplate(t);
    }
    UpdatePopup* ShowIt() {
        Handler().Show<UpdatePopup>(0.0f);
        runtime_.Step(kPopupDt);  // Init runs on the popup's first frame
        return Open<UpdatePopup>().at(0);
    }
    // Sets the field by its registered name, from text. A failed ASSERT here leaves just this
    // helper, not the calling test, which then goes on with the old version.
    void SetLatestVersion(const std::string& version) {
        const Engine::FieldInfo* f = Engine::Registry::TypeOf<HalvixFrameworkSettings>()->FindField("latestAppVersion");
        ASSERT_NE(f, nullptr);
        std::string error;
        ASSERT_TRUE(f->SetText(settings_, version, &error)) << error;
    }

    Engine::AppFacts facts_;
    Engine::ScopedAppFacts scope_{facts_};
    HalvixFrameworkSettings* settings_ = nullptr;
};

TEST_F(UpdatePopupTest, AuthoredTemplateWaitsUnseenThenFadesToItsOpacity) {
    ExpectDelayedShowOfAuthoredTemplate("templates/framework/UpdatePopup.json", 0.6f);
}

TEST_F(UpdatePopupTest, MessageNamesProductVersionAndStore) {
    settings_->AppleStoreId = "123456";
    SetLatestVersion("2.4.0");
    UpdatePopup* popup = ShowIt();
    EXPECT_EQ(popup->content()->text(), "Hair Run 2.4.0 on the shop");  // Android wording on Android
    EXPECT_EQ(popup->storeUrl().android, "https://play.google.com/store/apps/details?id=com.example.hairrun");
    EXPECT_EQ(popup->storeUrl().iOS, "https://apps.apple.com/us/app/id123456");
}

TEST_F(UpdatePopupTest, UpdateButtonOpensThePageOfTheRunningPlatformAnyNumberOfTimes) {
    // Neither a store id nor a version is set, which gives the iOS address with nothing after
    // "id".
    UpdatePopup* popup = ShowIt();
    Engine::Button* button = popup->GetComponentInChildren<Engine::Button>();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->Click());
    // Changed between two clicks on the same popup, so the platform has to be read at the click
    // and not kept from when the popup opened.
    facts_.platform = Engine::RuntimePlatform::LinuxEditor;  // every platform but Android uses the iOS page
    EXPECT_TRUE(button->Click());
    const std::vector<std::string> expected = {
        "https://play.google.com/store/apps/details?id=com.example.hairrun",
        "https://apps.apple.com/us/app/id",  // no store id: the address ends after the path
    };
    EXPECT_EQ(facts_.openedUrls, expected);
    EXPECT_TRUE(Engine::IsAlive(popup));  // the popup stays
}

TEST_F(UpdatePopupTest, RemoteTextIsInsertedVerbatim) {
    // The version itself looks like placeholders. Filling the places one after another over the
    // growing text would replace them with the product name and the store wording.
    SetLatestVersion("{0}{2}");
    UpdatePopup* popup = ShowIt();
    EXPECT_EQ(popup->content()->text(), "Hair Run {0}{2} on the shop");
}

// The installation-id popup: the token from the cloud platform, copied or shared, never logged.
class PopupInstanceIdTest : public HalvixPopupTest {
protected:
    // Runs after the SDK environment member is built, so the token is set inside that environment.
    // The label starts as "waiting" so that a test can see whether the popup has written to it.
    PopupInstanceIdTest() {
        Sdk::CloudInstallations::SetToken("token-7f3a");
        Engine::Template* t = MakeTemplate<PopupInstanceId>("PopupInstanceId", false, false);
        auto* popup = t->root()->GetComponent<PopupInstanceId>();
        auto* label = GameObject::Create("Token", t->root()->transform())->AddComponent<Engine::TextLabel>();
        label->SetText("waiting");
        popup->SetContentText(label);
        popup->SetButtons(GameObject::Create("Copy", t->root()->transform())->AddComponent<Engine::Button>(),
                          GameObject::Create("Share", t->root()->transform())->AddComponent<Engine::Button>());
        AddTemplate(t);
    }
    // Unlike the update popup's helper this steps no frame, so Init, and with it the token
    // request, is still to come when it returns.
    PopupInstanceId* ShowIt() {
        Handler().Show<PopupInstanceId>(0.0f);
        return Open<PopupInstanceId>().at(0);
    }
    // Returns null when no button has the name; the tests use the result unchecked, so a renamed
    // button ends in a null access and not in a failed expectation.
    Engine::Button* ButtonNamed(PopupInstanceId* popup, const std::string& name) {
        for (Engine::Button* b : popup->GetComponentsInChildren<Engine::Button>())
            if (b->name() == name) return b;
        return nullptr;
    }

    Engine::AppFacts facts_;
    Engine::ScopedAppFacts scope_{facts_};
    Sdk::Environment sdk_;
};

TEST_F(PopupInstanceIdTest, AuthoredTemplateWaitsUnseenThenFadesToItsOpacity) {
    ExpectDelayedShowOfAuthoredTemplate("templates/framework/PopupInstanceId.json", 0.6f);
}

// A template stored active (authoring slip) still waits out its delay unseen and fades to its opacity.
TEST_F(HalvixPopupTest, ActiveTemplateStillWaitsUnseenAndFadesToItsOpacity) {
    // The inactive state must come from the handler here, since the template no longer brings it
    // along.
    Engine::Template* t = MakeTemplate<PopupA>("Active", true, false);
    t->root()->SetActive(true);
    AddTemplate(t);
    Handler().Show<PopupA>(0.5f);
    PopupA* popup = Open<PopupA>().at(0);
    EXPECT_FALSE(popup->gameObject()->activeSelf());
    runtime_.RunFrames(31, kPopupDt);
    EXPECT_FALSE(popup->gameObject()->activeSelf());
    runtime_.RunFrames(40, kPopupDt);
    EXPECT_TRUE(popup->gameObject()->activeSelf());
    EXPECT_EQ(popup->background()->color().a, kAuthoredAlpha);
}

TEST_F(PopupInstanceIdTest, ShowsTheTokenOnceItArrivesAndCopiesItThenCloses) {
    PopupInstanceId* popup = ShowIt();
    runtime_.Step(kPopupDt);  // Init asks for the token; it comes through the posting queue
    runtime_.Step(kPopupDt);
    EXPECT_EQ(popup->text(), "token-7f3a");
    EXPECT_EQ(popup->contentText()->text(), "token-7f3a");
    // The click destroys the popup, so its end is watched through a reference and the raw pointer
    // is not used after it.
    Engine::Ref<PopupInstanceId> ref(popup);
    EXPECT_TRUE(ButtonNamed(popup, "Copy")->Click());
    EXPECT_EQ(facts_.systemCopyBuffer, "token-7f3a");
    EXPECT_FALSE(ref);  // closed
    EXPECT_TRUE(Handler().activePopups().empty());
    EXPECT_FALSE(log_.Contains("token-7f3a"));  // never written to a log
}

TEST_F(PopupInstanceIdTest, WithoutATokenCopyAndShareOnlySaySoAndThePopupStays) {
    // A request that hangs never answers, so the popup has no token for as long as the test runs.
    ASSERT_TRUE(sdk_.faults().Set("cloud.installations.get_token", Sdk::Fault::Hang()));
    PopupInstanceId* popup = ShowIt();
    runtime_.RunFrames(5, kPopupDt);
    EXPECT_EQ(popup->contentText()->text(), "waiting");
    EXPECT_TRUE(ButtonNamed(popup, "Copy")->Click());
    EXPECT_TRUE(ButtonNamed(popup, "Share")->Click());
    // Sharing waits a frame before it acts, so its message needs these frames to appear.
    runtime_.RunFrames(2, kPopupDt);
    // One line from each button, with the clipboard left empty and the popup still open.
    EXPECT_EQ(log_.Count("Firebase token is empty!"), 2u);
    EXPECT_TRUE(Engine::IsAlive(popup));
    EXPECT_EQ(facts_.systemCopyBuffer, "");
}

TEST_F(PopupInstanceIdTest, AFailedRequestLeavesTheLabelAsAuthored) {
    // Set before the popup's first frame, because that is when Init sends the request.
    ASSERT_TRUE(sdk_.faults().Set("cloud.installations.get_token", Sdk::Fault::Fail()));
    PopupInstanceId* popup = ShowIt();
    runtime_.RunFrames(3, kPopupDt);
    EXPECT_EQ(popup->contentText()->text(), "waiting");
    // The popup's own text stays empty too, so a later copy or share would count as having no
    // token.
    EXPECT_EQ(popup->text(), "");
    EXPECT_EQ(log_.Count(LogType::Exception), 0u);
}

TEST_F(PopupInstanceIdTest, ShareWaitsAFrameOpensTheSheetAndKeepsThePopupOpen) {
    PopupInstanceId* popup = ShowIt();
    runtime_.RunFrames(2, kPopupDt);
    ASSERT_EQ(popup->text(), "token-7f3a");
    // Called directly and not through the button, so the test holds the task and can see when it
    // ends.
    Tasks::Task<> share = popup->ShareText();
    EXPECT_FALSE(share.IsCompleted());
    EXPECT_EQ(sdk_.log().Count("share_sheet.share"), 0u);
    runtime_.Step(kPopupDt);
    EXPECT_TRUE(share.IsCompleted());
    ASSERT_EQ(sdk_.log().Count("share_sheet.share"), 1u);
    EXPECT_EQ(Sdk::ShareSheet::lastSubject(), "Firebase ID");
    EXPECT_EQ(Sdk::ShareSheet::lastText(), "token-7f3a");
    runtime_.Step(kPopupDt);  // the sheet reports back through the posting queue
    EXPECT_TRUE(log_.Contains("Firebase Token Completed shared to com.example.messages successfully!"));
    EXPECT_TRUE(Engine::IsAlive(popup));

    // A sheet that fails (or is dismissed) is not reported as a success.
    ASSERT_TRUE(sdk_.faults().Set("share_sheet.share", Sdk::Fault::Fail()));
    // The second share uses the same popup and token, so the changed result comes from the fault
    // alone.
    Tasks::Task<> failed = popup->ShareText();
    runtime_.RunFrames(2, kPopupDt);
    EXPECT_TRUE(failed.IsCompleted());
    EXPECT_TRUE(log_.Contains(LogType::Warning, "Firebase Token was not shared (Dismissed)."));
    // The count is still the one from the first share, so the failed one added no success line.
    EXPECT_EQ(log_.Count("successfully!"), 1u);
    // The token is shown and shared, never recorded or logged.
    EXPECT_FALSE(log_.Contains("token-7f3a"));
    // The SDK's call records keep arguments as well, so they are searched for the token along with
    // the log.
    for (const auto& record : sdk_.log().records()) EXPECT_EQ(record.args.dump().find("token-7f3a"), std::string::npos);
}

TEST(PopupEases, CurvesMatchTheirFormulas) {
    EXPECT_EQ(HalvixPopup::EaseOutBack(0.0f, 1.0f, 0.0f), 0.0f);
    EXPECT_EQ(HalvixPopup::EaseOutBack(0.0f, 1.0f, 1.0f), 1.0f);
    // 0.58 is where the curve peaks, about a tenth above its end value.
    EXPECT_NEAR(HalvixPopup::EaseOutBack(0.0f, 1.0f, 0.58f), 1.0998f, 1e-3f);
    // The range scales the overshoot as well: from 2 to 4 the halfway value is about 4.175,
    // already past the end.
    EXPECT_NEAR(HalvixPopup::EaseOutBack(2.0f, 4.0f, 0.5f), 2.0f + 2.0f * 1.0876975f, 1e-5f);
    EXPECT_EQ(HalvixPopup::EaseOutSine(0.0f, 1.0f, 0.0f), 0.0f);
    EXPECT_NEAR(HalvixPopup::EaseOutSine(0.0f, 1.0f, 1.0f), 1.0f, 1e-7f);
    // Half of the sine ease is sin(45°), so from 1 to 3 the value is about 2.414.
    EXPECT_NEAR(HalvixPopup::EaseOutSine(1.0f, 3.0f, 0.5f), 1.0f + 2.0f * 0.70710678f, 1e-6f);
}

}  // namespace

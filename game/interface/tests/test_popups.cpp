// Popups: creation from templates, the background tap, destruction after the disappear, and the
// no-internet popup's polling.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/engine.h"
#include "foundation/Halvix.h"
#include "interface/PanelService.h"
#include "interface/PopupService.h"
#include "interface/Popups.h"

using namespace HalvixGames;
using Engine::GameObject;

// Every test starts from one PanelService object and one PopupCanvas object carrying both the
// canvas and the PopupService. Tests reach the popups through service_, move time with runtime_
// and read error lines from log_.
class HalvixPopups : public ::testing::Test {
protected:
    // The members are constructed before this body runs, so runtime_ and log_ already exist when
    // the first object is created.
    HalvixPopups() {
        Halvix::Clear();
        GameObject::Create("PanelService")->AddComponent<PanelService>();
        GameObject* popupCanvas = GameObject::Create("PopupCanvas");
        canvas_ = popupCanvas->AddComponent<Engine::Canvas>();
        service_ = popupCanvas->AddComponent<PopupService>();
        // Only these two kinds have a template. LoadingPopup has none on purpose: the first test
        // needs a kind that cannot be created.
        service_->PopupTemplates() = {Template<NoInternetPopup>("NoInternetPopup"), Template<SettingsPopup>("SettingsPopup")};
    }
    // The reachability is not part of the fixture, so a value set by Offline would carry over into
    // the next test unless it is put back here.
    ~HalvixPopups() override {
        Halvix::Clear();
        Engine::AppFacts::Current().internetReachability = Engine::NetworkReachability::ReachableViaLocalAreaNetwork;
    }

    /// A popup template: the popup with a full-screen background button.
    template <class P>
    P* Template(const std::string& name) {
        // The button sits under the template's root, so it belongs to what is copied and each copy
        // can be tapped through its own backgroundButton().
        Engine::Template* t = Engine::Template::Create(name);
        GameObject* button = GameObject::Create("Background", t->root()->transform());
        auto* popup = t->root()->AddComponent<P>();
        popup->SetBackgroundButton(button->AddComponent<Engine::Button>());
        return popup;
    }
    // Online here means carrier data, while the destructor restores the local network; the popup
    // has to accept the carrier value as a connection too.
    static void Offline(bool offline) {
        Engine::AppFacts::Current().internetReachability =
            offline ? Engine::NetworkReachability::NotReachable : Engine::NetworkReachability::ReachableViaCarrierDataNetwork;
    }
    // A failed ASSERT in a helper returns from the helper only, so the calling test still goes on
    // after a tap that found no working button.
    static void TapBackground(BasePopup* popup) { ASSERT_TRUE(popup->backgroundButton()->Click()); }

    Engine::Runtime runtime_;
    Engine::LogCapture log_;
    Engine::Canvas* canvas_ = nullptr;
    PopupService* service_ = nullptr;
};

TEST_F(HalvixPopups, EveryShowMakesANewCopyOnTopAndLookUpsTakeTheLaterOne) {
    service_->Show<SettingsPopup>();
    service_->Show<SettingsPopup>();
    ASSERT_EQ(service_->Popups().size(), 2u);
    auto* first = dynamic_cast<SettingsPopup*>(service_->Popups()[0]);
    auto* second = dynamic_cast<SettingsPopup*>(service_->Popups()[1]);
    EXPECT_EQ(second->name(), "SettingsPopup(Clone)");
    EXPECT_EQ(second->transform()->parent(), canvas_->transform());
    // On top means last among the canvas's children: with n children the index must be n - 1.
    EXPECT_EQ(second->transform()->GetSiblingIndex(), canvas_->transform()->childCount() - 1);
    EXPECT_EQ(service_->Get<SettingsPopup>(), second);
    runtime_.RunFrames(2);
    EXPECT_TRUE(service_->IsVisible<SettingsPopup>());
    EXPECT_TRUE(service_->IsAnyVisible());
    EXPECT_FALSE(service_->IsVisible<NoInternetPopup>());

    // Hiding by type reaches only the copy that Get returns, the later one, so the first copy
    // stays visible underneath.
    service_->Hide<SettingsPopup>();
    runtime_.RunFrames(2);
    EXPECT_TRUE(first->IsVisible());
    EXPECT_FALSE(second->IsVisible());

    // No template of a kind: the error line and nothing shown.
    service_->Show<LoadingPopup>();
    EXPECT_TRUE(log_.Contains(Engine::LogType::Error, PopupService::kNoTemplateMessage));
    // Hiding a kind with no live copy must do nothing, and HideAll then closes the first
    // SettingsPopup, which is still open.
    service_->Hide<LoadingPopup>();
    service_->HideAll();
    runtime_.RunFrames(2);
    EXPECT_FALSE(service_->IsAnyVisible());
    // Hidden popups leave the list only when they are destroyed, a tenth of a second after the
    // disappear, and 0.2 s is past that.
    runtime_.RunFor(0.2f);
    EXPECT_TRUE(service_->Popups().empty());
    service_->HideAll();  // nothing live: nothing
}

TEST_F(HalvixPopups, ABackgroundTapClosesThePopupWhichIsDestroyedATenthOfASecondAfterItsDisappear) {
    auto* popup = service_->Create<SettingsPopup>();
    ASSERT_NE(popup, nullptr);
    // The Ref turns false when the popup is destroyed, whereas the raw pointer would be left
    // dangling and must not be used after the last wait.
    Engine::Ref<SettingsPopup> watch = popup;
    std::vector<std::string> readByTheSubscriber;
    // The name is read through the Ref, so a popup destroyed before its event would record "gone"
    // instead of its name.
    popup->OnPostDisappear().Subscribe([&] { readByTheSubscriber.push_back(watch ? watch->name() : "gone"); });
    popup->Appear();
    runtime_.RunFrames(2);
    ASSERT_TRUE(popup->IsVisible());

    TapBackground(popup);
    EXPECT_TRUE(popup->IsDisappearing());
    runtime_.RunFrames(2);
    EXPECT_EQ(readByTheSubscriber, (std::vector<std::string>{"SettingsPopup(Clone)"}));
    EXPECT_FALSE(popup->Canvas() != nullptr && popup->Canvas()->enabled());
    // 0.08 s is still inside the tenth of a second, and the next 0.05 s brings the wait to 0.13 s,
    // past it.
    runtime_.RunFor(0.08f);
    EXPECT_TRUE(watch);
    runtime_.RunFor(0.05f);
    EXPECT_FALSE(watch);
    EXPECT_EQ(service_->Get<SettingsPopup>(), nullptr);
}

TEST_F(HalvixPopups, TheNoInternetPopupPollsEveryHalfSecondAndClosesItselfOnceOnline) {
    Offline(true);
    auto* popup = service_->Create<NoInternetPopup>();
    int closed = 0;
    popup->OnPostDisappear().Subscribe([&closed] { ++closed; });
    popup->Appear();
    // 3.25 s falls between the checks at 3.0 s and 3.5 s, so going online now is not noticed at
    // once.
    runtime_.RunFor(3.25f);
    EXPECT_TRUE(popup->IsVisible());
    EXPECT_TRUE(popup->internetCheckRoutine().IsRunning());

    // Back online between two checks: the next one, at 3.5 s, closes it.
    Offline(false);
    // This reaches 3.45 s, just before the check; the 0.1 s that follows reaches 3.55 s, just
    // after it.
    runtime_.RunFor(0.2f);
    EXPECT_TRUE(popup->IsVisible());
    runtime_.RunFor(0.1f);
    EXPECT_TRUE(popup->IsDisappearing() || !popup->IsVisible());
    EXPECT_FALSE(popup->internetCheckRoutine().IsRunning());
    runtime_.RunFrames(3);
    EXPECT_EQ(closed, 1);
    // Another second would hold two more half-second checks, so a routine left running could close
    // the popup again and raise the count.
    runtime_.RunFor(1.0f);
    EXPECT_EQ(closed, 1);
}

TEST_F(HalvixPopups, AnyCloseOfTheNoInternetPopupStopsItsPolling) {
    Offline(true);
    for (const char* how : {"close button", "background"}) {
        SCOPED_TRACE(how);
        auto* popup = service_->Create<NoInternetPopup>();
        Engine::Ref<NoInternetPopup> watch = popup;
        popup->Appear();
        // 0.7 s is past the first check at 0.5 s, which shows that polling goes on while there is
        // no connection.
        runtime_.RunFor(0.7f);
        ASSERT_TRUE(popup->internetCheckRoutine().IsRunning());
        if (std::string(how) == "close button") popup->OnCloseButtonPressed();
        else TapBackground(popup);
        // One step is short enough that the popup still exists, so it can be asked about its
        // routine; after the 0.3 s below only the Ref may be used.
        runtime_.Step();
        EXPECT_FALSE(popup->internetCheckRoutine().IsRunning());
        EXPECT_TRUE(popup->IsDisappearing());
        runtime_.RunFor(0.3f);
        EXPECT_FALSE(watch);  // closed and destroyed
    }
}

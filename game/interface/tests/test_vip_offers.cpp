// The VIP offers: the rewarded video accepted, refused and lost, the tap guards (a double tap on lose skips
// the level once), the button animations' timing, and the VIP hair state that opens its popup.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "effects/animator.h"
#include "engine/engine.h"
#include "foundation/GameManager.h"
#include "foundation/GameService.h"
#include "foundation/Halvix.h"
#include "foundation/SceneService.h"
#include "interface/PanelService.h"
#include "interface/PopupService.h"
#include "interface/VipOffers.h"
#include "minigames/CarrierController.h"
#include "minigames/GameStates.h"
#include "test_support/fields.h"

using namespace HalvixGames;
using Engine::GameObject;

namespace {

// Keeps every request pending until the test answers it.
class PendingAds : public IGameAds {
public:
    // The placement keeps its kind as a prefix, so one list shows both which ad was asked for and
    // in what order.
    struct Request {
        std::string placement;
        Completion complete;
    };
    std::vector<Request> requests;
    std::vector<std::string> events;
    void ShowRewardedVideo(std::string_view placement, Completion onComplete) override {
        requests.push_back({"rewarded " + std::string(placement), std::move(onComplete)});
    }
    void ShowInterstitial(std::string_view placement, Completion onComplete, bool) override {
        requests.push_back({"interstitial " + std::string(placement), std::move(onComplete)});
    }
    void TrackEvent(std::string_view eventName, const Parameters&) override { events.emplace_back(eventName); }
    // Runs the stored completion on the spot and leaves the request in the list, so a test can
    // answer the same index twice to imitate a duplicate callback. A failed bounds check returns
    // from here but does not stop the calling test.
    void Answer(std::size_t index, bool result) {
        ASSERT_LT(index, requests.size());
        if (requests[index].complete) requests[index].complete(result);
    }
};

class HalvixVipOffers : public ::testing::Test {
protected:
    HalvixVipOffers() {
        Halvix::Clear();
        GameManager::SetAds(&ads_);
        // Reload requests land in reloads_ rather than in ads_.requests. The completion is
        // dropped, so the reload stops at the request and no scene change follows in the test.
        SceneService::SetInterstitialRequest([this](std::string_view placement, const Framework::Analytics::EventParams&,
                                                    std::function<void(bool)>) { reloads_.emplace_back(placement); });
        GameObject* services = GameObject::Create("Services");
        services->AddComponent<PanelService>();
        game_ = services->AddComponent<GameService>();
        services->AddComponent<SceneService>();
        services->AddComponent<GameManager>();
        GameObject* popupCanvas = GameObject::Create("PopupCanvas");
        popupCanvas->AddComponent<Engine::Canvas>();
        popups_ = popupCanvas->AddComponent<PopupService>();
        popups_->PopupTemplates() = {Template<VipHairPopUp>("VipHairPopUp"), Template<VipPaintingPopUp>("VipPaintingPopUp")};
        runtime_.Step();
        // Subscribed after the first step, so skips_ counts just the changes to Skipped raised
        // from here on.
        game_->OnGameStateChanged.Subscribe([this](GameState state) {
            if (state == GameState::Skipped) ++skips_;
        });
    }
    // The ad pointer and the lambda holding this are detached while ads_ and reloads_ still exist,
    // because members are destroyed after this body has run.
    ~HalvixVipOffers() override {
        GameManager::SetAds(nullptr);
        SceneService::SetInterstitialRequest(nullptr);
        Halvix::Clear();
    }

    /// An offer template as authored: open-now and lose-it buttons (lose-it at scale 0), no background button.
    template <class P>
    P* Template(const std::string& name) {
        Engine::Template* t = Engine::Template::Create(name);
        GameObject* openNow = GameObject::Create("OpenNowButton", t->root()->transform());
        openNow->AddComponent<Engine::Button>();
        GameObject* loseIt = GameObject::Create("LoseItButton", t->root()->transform());
        loseIt->AddComponent<Engine::Button>();
        // Starting at scale 0 lets the timing test see the button grow from nothing to 1.
        loseIt->transform()->SetLocalScale(Engine::Vector3(0, 0, 0));
        auto* popup = t->root()->AddComponent<P>();
        TestSupport::SetRef(*popup, "openNowButton", openNow->transform());
        TestSupport::SetRef(*popup, "loseItButton", loseIt->transform());
        TestSupport::SetRef(*popup, "activeButton", openNow->transform());
        return popup;
    }
    VipPaintingPopUp* OpenPainting() {
        auto* popup = popups_->Create<VipPaintingPopUp>();
        static_cast<IPanel*>(popup)->Appear();
        Settle(0.5f);
        return popup;
    }
    // Clicks the component directly, so the lose button can be tapped while it is still at scale
    // 0. Click must return true even for taps the offer ignores: the guards are judged by their
    // effects, not by a refused click.
    static void Tap(Engine::Transform* button) { ASSERT_TRUE(button->gameObject()->GetComponent<Engine::Button>()->Click()); }
    void Settle(float seconds) {
        // Counts frames at 60 per second; the added 0.5 rounds to the nearest frame instead of
        // truncating. Settle(1.95f) gives 117 steps and Settle(0.5f) gives 30.
        for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i) runtime_.Step();
    }

    // Declared first, so the engine exists before the other members and is destroyed after them.
    Engine::Runtime runtime_;
    Engine::LogCapture log_;
    PendingAds ads_;
    GameService* game_ = nullptr;
    PopupService* popups_ = nullptr;
    std::vector<std::string> reloads_;
    int skips_ = 0;
};

}  // namespace

TEST_F(HalvixVipOffers, AWatchedVideoClosesTheOfferAndTheLevelPlays) {
    VipPaintingPopUp* popup = OpenPainting();
    ASSERT_TRUE(static_cast<IPanel*>(popup)->IsVisible());
    Tap(popup->OpenNowButton());
    Tap(popup->OpenNowButton());
    ASSERT_EQ(ads_.requests.size(), 1u) << "a double tap sends one request";
    EXPECT_EQ(ads_.requests[0].placement, "rewarded vip_painting_rewarded");
    // Lose must not send an interstitial here, or two ads would be pending for one offer.
    Tap(popup->LoseItButton());
    EXPECT_EQ(ads_.requests.size(), 1u) << "lose waits while the rewarded video is pending";
    ads_.Answer(0, true);
    EXPECT_EQ(ads_.events, std::vector<std::string>{"custom_rewarded_watched"});
    Settle(0.5f);
    EXPECT_EQ(popups_->Get<VipPaintingPopUp>(), nullptr) << "gone 0.1 s after its disappear";
    // A watched video must neither skip the level nor ask for a reload; both belong to the lose
    // path.
    EXPECT_EQ(skips_, 0);
    EXPECT_TRUE(reloads_.empty());
}

TEST_F(HalvixVipOffers, ARefusedVideoLeavesTheOfferAndTheButtonWorksAgain) {
    VipPaintingPopUp* popup = OpenPainting();
    Tap(popup->OpenNowButton());
    ads_.Answer(0, false);
    // The refusal has to clear the clicked flag, otherwise the next tap would be swallowed by the
    // double-tap guard and no second request would appear.
    EXPECT_FALSE(popup->IsClicked());
    EXPECT_TRUE(static_cast<IPanel*>(popup)->IsVisible());
    Tap(popup->OpenNowButton());
    ASSERT_EQ(ads_.requests.size(), 2u);
    ads_.Answer(1, true);
    EXPECT_TRUE(popup->IsDone());
    ads_.Answer(1, true);  // a completion delivered twice runs once
    EXPECT_EQ(skips_, 0);
}

TEST_F(HalvixVipOffers, LosingSkipsTheLevelOnceAndReloadsWhateverTheInterstitialDid) {
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        // Both passes share one fixture, so the records are cleared by hand; the check at the end
        // of the pass also ensures the next one opens a fresh popup.
        skips_ = 0;
        reloads_.clear();
        ads_.requests.clear();
        VipPaintingPopUp* popup = OpenPainting();
        Tap(popup->LoseItButton());
        Tap(popup->LoseItButton());
        Tap(popup->OpenNowButton());
        ASSERT_EQ(ads_.requests.size(), 1u) << "both buttons ignore taps once lose is under way";
        EXPECT_EQ(ads_.requests[0].placement, "interstitial vip_painting_interstitial");
        ads_.Answer(0, shown);
        // The repeated answer must not skip or reload again: skips_ stays at 1 and reloads_ keeps
        // its single entry.
        ads_.Answer(0, shown);
        EXPECT_EQ(skips_, 1);
        EXPECT_EQ(reloads_, std::vector<std::string>{std::string(SceneService::kReloadPlacement)});
        Settle(0.5f);
        EXPECT_EQ(popups_->Get<VipPaintingPopUp>(), nullptr);
    }
}

TEST_F(HalvixVipOffers, TheLoseButtonGrowsInAfterTwoSecondsAndThePunchesStartFourSecondsLater) {
    auto* popup = popups_->Create<VipPaintingPopUp>();
    // Opened by hand because OpenPainting would already spend half a second of the measured time.
    static_cast<IPanel*>(popup)->Appear(0.0f);
    runtime_.Step();
    Engine::Transform* loseIt = popup->LoseItButton();
    // With the step above this makes 118 frames, about 1.97 s, just short of the two-second wait.
    Settle(1.95f);
    EXPECT_EQ(loseIt->localScale().x, 0.0f);
    Settle(0.5f);  // 2.45 s: grown
    EXPECT_FLOAT_EQ(loseIt->localScale().x, 1.0f);
    ASSERT_TRUE(popup->LoseButtonSequence());
    // Now 382 frames, about 6.37 s, with under 4 s elapsed in the sequence; 12 more frames take it
    // past 4 s. Together the two checks place the sequence's start between roughly 2.37 s and 2.57
    // s, right after the growth.
    Settle(3.9f);  // 6.35 s: the punch has not started
    EXPECT_TRUE(popup->LoseButtonSequence().IsActive());
    EXPECT_LT(popup->LoseButtonSequence().Elapsed(), 4.0f);
    Settle(0.2f);
    EXPECT_GT(popup->LoseButtonSequence().Elapsed(), 4.0f);
}

TEST_F(HalvixVipOffers, TheVipHairStateShowsItsCharacterAndOpensItsPopupBoundToIt) {
    GameObject* stateGo = GameObject::Create("VipHairGameState");
    auto* state = stateGo->AddComponent<VipHairGameState>();
    GameObject* character = GameObject::Create("VipCharacter", stateGo->transform());
    // The character and the camera start inactive, so finding them active later proves that
    // OnEnter switched them on.
    character->SetActive(false);
    character->AddComponent<Effects::Animator>();
    // A child object, there to show that the render layer reaches the character's children and not
    // just its root.
    GameObject::Create("Hair", character->transform());
    auto* carrier = character->AddComponent<CarrierController>();
    GameObject* camera = GameObject::Create("RenderCamera", stateGo->transform());
    camera->SetActive(false);
    TestSupport::SetRef(*state, "carrierController", carrier);
    TestSupport::SetRef(*state, "characterRenderCamera", camera);
    runtime_.Step();

    // Called directly, without a runner or a game-state slot, so entry has to work without either.
    state->OnEnter();
    EXPECT_TRUE(character->activeSelf());
    EXPECT_EQ(character->layer(), VipHairGameState::kRenderLayer);
    EXPECT_EQ(character->transform()->children()[0]->gameObject()->layer(), VipHairGameState::kRenderLayer);
    EXPECT_TRUE(camera->activeSelf());
    // The camera began as a child of the state's object; entry must detach it.
    EXPECT_EQ(camera->transform()->parent(), nullptr);
    VipHairPopUp* popup = state->Popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->State(), state);
    Settle(0.5f);
    Tap(popup->OpenNowButton());
    ASSERT_EQ(ads_.requests.size(), 1u);
    EXPECT_EQ(ads_.requests[0].placement, "rewarded vip_hair_rewarded");
    ads_.Answer(0, true);
    EXPECT_FALSE(stateGo->activeSelf()) << "a watched offer ends the state";
}

// Play widgets: the swipe hint's loop and removal when play starts, the carrier booster offer by level and
// advertisement answer, the rewarded-availability switch, and the finger overlay's stored settings, its
// self-removal and its hand animations, with the debug options reading through it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "foundation/GameManager.h"
#include "foundation/Halvix.h"
#include "foundation/LevelService.h"
#include "foundation/SaveService.h"
#include "framework/HalvixFramework.h"
#include "interface/PlayWidgets.h"
#include "interface_ads_journal.h"
#include "test_support/fields.h"
#include "test_support/game_state.h"
#include "test_support/temp_folder.h"

using namespace HalvixGames;
using Engine::GameObject;

namespace {

// The current level is whatever the test writes into number. Initialize calls the BaseService step
// directly instead of LevelService's version.
class WidgetLevels : public LevelService {
public:
    int number = 0;
    int CurrentLevelNumber() const override { return number; }
    void Initialize() override { BaseService<LevelService>::Initialize(); }
};

}  // namespace

HX_REGISTER(WidgetLevels);

class PlayWidgets : public ::testing::Test {
protected:
    PlayWidgets() {
        TestSupport::ResetProcessState();
        FingerController::ResetForNewRun();
        // The old path is saved before it is replaced, and the save is deleted after that, so the
        // deletion hits the temporary folder and not the machine's real save.
        previousPath_ = Engine::Application::persistentDataPath();
        Engine::Application::SetPersistentDataPath(dataDir_.path().string());
        SaveService::DeleteSave(false);
        GameManager::SetAds(&ads_);
        GameObject* services = GameObject::Create("Services");
        levels_ = services->AddComponent<WidgetLevels>();
        manager_ = services->AddComponent<GameManager>();
    }
    ~PlayWidgets() override {
        // The manager holds a pointer to the member ads_ in static state, so it is taken back
        // before ads_ is destroyed.
        GameManager::SetAds(nullptr);
        FingerController::ResetForNewRun();
        TestSupport::ResetProcessState();
        Engine::Application::SetPersistentDataPath(previousPath_);
    }

    // The button is assigned while the object is inactive, so the controller has it on waking. At
    // a level without an offer the object goes away within a frame, so callers keep the result in
    // a Ref and not as a bare pointer.
    CarrierBoosterButtonController* Booster() {
        GameObject* go = GameObject::Create("CarrierBoosterButton");
        go->SetActive(false);
        Engine::Button* button = go->AddComponent<Engine::Button>();
        auto* booster = go->AddComponent<CarrierBoosterButtonController>();
        booster->SetButton(button);
        go->SetActive(true);
        return booster;
    }

    /// A finger overlay with three hand sprites, woken with the stored settings of the moment.
    FingerController* Overlay() {
        GameObject* go = GameObject::Create("FingerOverlay");
        go->SetActive(false);
        const auto image = [go](const char* name) {
            GameObject* child = GameObject::Create(name, go->transform());
            child->AddComponent<Engine::RectTransform>();
            return child->AddComponent<Engine::Image>();
        };
        Engine::Image* hand = image("Hand");
        Engine::Image* shadow = image("Shadow");
        auto* overlay = go->AddComponent<FingerController>();
        // The hand sprites and images are authored fields, filled in before the overlay wakes. The
        // sprites differ in size and pivot, so a switch shows in the rect as well as in the name.
        TestSupport::SetField(*overlay, "handSprites", nlohmann::json::array({
            {{"name", "hand-a"}, {"size", {100, 200}}, {"pivot", {50, 20}}},
            {{"name", "hand-b"}, {"size", {120, 240}}, {"pivot", {60, 24}}},
            {{"name", "hand-c"}, {"size", {80, 160}}, {"pivot", {40, 16}}}}));
        TestSupport::SetRef(*overlay, "handImage", hand);
        TestSupport::SetRef(*overlay, "shadowImage", shadow);
        go->SetActive(true);
        return overlay;
    }

    // Turns seconds into frames at 60 a second. Adding 0.5 rounds to the nearest whole frame: 0.15
    // s gives 9.5, cut to 9, where a product just under 9 would otherwise be cut to 8.
    void Seconds(float s) { runtime_.RunFrames(static_cast<int>(s * 60.0f + 0.5f)); }

    Engine::Runtime runtime_;
    Engine::LogCapture log_;
    TestSupport::TempFolder dataDir_{"halvix-play-widgets"};
    std::string previousPath_;
    TestSupport::RewardedJournal ads_;
    WidgetLevels* levels_ = nullptr;
    GameManager* manager_ = nullptr;
};

TEST_F(PlayWidgets, TheSwipeHintGrowsInLoopsAndShrinksAwayOnceKilled) {
    GameObject* hint = GameObject::Create("SwipeHint");
    hint->SetActive(false);
    // Starts from nothing, so the full size seen after 0.55 s is the hint's own growth.
    hint->transform()->SetLocalScale(Engine::Vector3(0, 0, 0));
    GameObject* hand = GameObject::Create("Hand", hint->transform());
    GameObject* left = GameObject::Create("Left", hint->transform());
    left->transform()->SetLocalPosition(Engine::Vector3(-100, 0, 0));
    GameObject* right = GameObject::Create("Right", hint->transform());
    right->transform()->SetLocalPosition(Engine::Vector3(100, 0, 0));
    GameObject* middle = GameObject::Create("Middle", hint->transform());
    auto* swipe = hint->AddComponent<SwipeToPlayController>();
    TestSupport::SetRef(*swipe, "_parent", hint);
    TestSupport::SetRef(*swipe, "_handTransform", hand->transform());
    TestSupport::SetRef(*swipe, "_handLeft", left->transform());
    TestSupport::SetRef(*swipe, "_handRight", right->transform());
    TestSupport::SetRef(*swipe, "_handMiddle", middle->transform());
    hint->SetActive(true);

    Seconds(0.55f);
    EXPECT_NEAR(hint->transform()->localScale().x, 1.0f, 1e-4f);
    ASSERT_TRUE(swipe->SwipeSequence().IsActive());
    // The hand is still easing towards the marker at -100, hence the wide tolerance of 1 on its
    // position, while the press to 0.8 is already complete.
    Seconds(0.75f);  // pressed in, then nearly over at the left marker (OutSine)
    EXPECT_NEAR(hand->transform()->position().x, -100.0f, 1.0f);
    EXPECT_NEAR(hand->transform()->localScale().x, 0.8f, 1e-3f);

    // The hint destroys itself at the end, so it is watched through a Ref, which then reads null;
    // the bare pointer would dangle.
    const Engine::Ref<GameObject> alive(hint);
    swipe->KillSequence();
    swipe->KillSequence();  // a resume's second call changes nothing
    EXPECT_FALSE(swipe->SwipeSequence().IsActive());
    // Killing the loop does not remove the hint at once. After 0.25 s it is still shrinking, and
    // after 0.55 s in all it is gone.
    Seconds(0.25f);
    EXPECT_GT(hint->transform()->localScale().x, 0.0f);
    Seconds(0.3f);
    EXPECT_EQ(alive.get(), nullptr);
}

TEST_F(PlayWidgets, TheCarrierBoosterIsOfferedFromTheThirdLevelAndGoesOnceWatched) {
    struct Case {
        int levelNumber;
        bool offered;
    };
    // The third level has number 2, as the numbers count from 0. The cases 1 and 2 sit on either
    // side of that limit.
    for (const Case c : {Case{0, false}, Case{1, false}, Case{2, true}, Case{9, true}}) {
        SCOPED_TRACE(c.levelNumber);
        levels_->number = c.levelNumber;
        const Engine::Ref<CarrierBoosterButtonController> booster(Booster());
        runtime_.Step();
        EXPECT_EQ(booster.get() != nullptr, c.offered);
        // A button that stayed is removed before the next case. Destroy takes effect with a frame,
        // hence the step after it.
        if (CarrierBoosterButtonController* b = booster.get()) Engine::Destroy(b->gameObject());
        runtime_.Step();
    }

    levels_->number = 4;
    const Engine::Ref<CarrierBoosterButtonController> booster(Booster());
    runtime_.Step();
    ASSERT_TRUE(booster.get()->Button()->Click());
    EXPECT_EQ(ads_.lines, std::vector<std::string>{"rewarded claim_carrier_booster_rewarded"});
    ads_.Answer(false);  // declined: the offer stays and can be tapped again
    runtime_.Step();
    ASSERT_NE(booster.get(), nullptr);
    EXPECT_TRUE(booster.get()->gameObject()->activeSelf());

    ads_.lines.clear();
    ASSERT_TRUE(booster.get()->Button()->Click());
    // Both requests are open when the single answer comes, and each gets it, so the watched event
    // is logged twice. The levelIndex=4 in those lines is the number set above.
    ASSERT_TRUE(booster.get()->Button()->Click());  // a second tap before the answer
    ads_.Answer(true);
    EXPECT_EQ(ads_.lines, (std::vector<std::string>{
                              "rewarded claim_carrier_booster_rewarded", "rewarded claim_carrier_booster_rewarded",
                              "event custom_rewarded_watched placementID=claim_carrier_booster_rewarded level= levelIndex=4",
                              "event custom_rewarded_watched placementID=claim_carrier_booster_rewarded level= levelIndex=4"}));
    runtime_.Step();
    // No runner in this scene: the button still goes and nothing else happens.
    EXPECT_EQ(booster.get(), nullptr);
}

TEST_F(PlayWidgets, TheAvailabilitySwitchFollowsTheRewardedVideoWhileEnabled) {
    GameObject* go = GameObject::Create("RewardedSwitch");
    go->SetActive(false);
    GameObject* on = GameObject::Create("WatchAdButton");
    GameObject* off = GameObject::Create("NoAdLabel");
    auto* checker = go->AddComponent<RewardedAvailabilityChecker>();
    checker->onRewardedObjects = {on};
    // The empty entry must be skipped without stopping the switch for the objects next to it.
    checker->offRewardedObjects = {off, nullptr};
    go->SetActive(true);
    // No ad service: nothing is ready.
    EXPECT_FALSE(on->activeSelf());
    EXPECT_TRUE(off->activeSelf());

    Framework::HalvixFramework::OnRewardedAvailabilityChanged().Raise(true);
    EXPECT_TRUE(on->activeSelf());
    EXPECT_FALSE(off->activeSelf());

    checker->SetEnabled(false);
    // A disabled checker does not follow the event, so the objects keep the state of the last
    // answer it heard.
    Framework::HalvixFramework::OnRewardedAvailabilityChanged().Raise(false);
    EXPECT_TRUE(on->activeSelf());
    checker->SetEnabled(true);  // enabling again applies the facade's answer of now
    EXPECT_FALSE(on->activeSelf());
    EXPECT_TRUE(off->activeSelf());
}

TEST_F(PlayWidgets, TheFingerOverlayWithDefaultSettingsStaysInactiveAndTheOptionsReadThroughIt) {
    FingerController* overlay = Overlay();
    // The overlay is switched off but not destroyed, so the options can still reach it and change
    // its images.
    EXPECT_FALSE(overlay->gameObject()->activeSelf());
    runtime_.RunFrames(3);
    ASSERT_TRUE(Engine::IsAlive(overlay));
    EXPECT_EQ(overlay->HandImage()->color().a, 0.0f);
    EXPECT_EQ(overlay->HandImage()->spriteName(), "hand-a");

    SROptionsFingerController options;
    options.SetImageIndex(7);  // 7 modulo 3 sprites
    // The wrapped index is what gets stored, not the 7 that was passed in.
    EXPECT_EQ(SaveService::Get<std::int32_t>("Halvix.FingerController.ImageIndex", -1), 1);
    EXPECT_EQ(options.ImageIndex(), 1);
    EXPECT_EQ(overlay->HandImage()->spriteName(), "hand-b");
    EXPECT_EQ(overlay->HandImage()->GetComponent<Engine::RectTransform>()->sizeDelta(), Engine::Vector2(120, 240));
    // The sprite's pivot is in pixels and the rect's is a fraction of its size: 60 / 120 = 0.5 and
    // 24 / 240 = 0.1.
    EXPECT_EQ(overlay->HandImage()->GetComponent<Engine::RectTransform>()->pivot(), Engine::Vector2(0.5f, 0.1f));
    // Goes round to the last of the three sprites. The % operator alone would give -1 here, so the
    // wrap has to bring negative results back into 0 to 2.
    overlay->SetImageIndex(-1);  // stored and authored indexes never go negative
    EXPECT_EQ(overlay->ImageIndex(), 2);

    options.SetScale(2.0f);
    options.SetHandRotation(30.0f);
    EXPECT_EQ(options.Scale(), 2.0f);
    EXPECT_EQ(overlay->ShadowImage()->transform()->localScale(), Engine::Vector3(2, 2, 2));
    EXPECT_NEAR(overlay->HandImage()->transform()->localEulerAngles().z, 30.0f, 1e-3f);
    EXPECT_EQ(options.HandRotation(), 30.0f);
    EXPECT_FALSE(options.IsHandActive());
    EXPECT_FALSE(options.IsHandAlwaysActive());
}

TEST_F(PlayWidgets, AnActiveFingerOverlayRemovesItselfAndTheOptionsThenReadTheDefaults) {
    // Stored before Overlay() is called, because the overlay reads its settings when it wakes.
    SaveService::Set<bool>("Halvix.FingerController.IsActive", true);
    SaveService::Set<float>("Halvix.FingerController.Scale", 3.0f);
    const Engine::Ref<FingerController> overlay(Overlay());
    EXPECT_TRUE(overlay.get()->gameObject()->activeSelf());
    runtime_.RunFrames(2);
    EXPECT_EQ(overlay.get(), nullptr);

    // Without an overlay the options do not fall back on the save: they give false and 1 although
    // true and 3 are stored.
    SROptionsFingerController options;
    EXPECT_FALSE(options.IsHandActive());
    EXPECT_EQ(options.Scale(), 1.0f);
    // With no overlay to pass it on, the value does not reach the save either, which still holds
    // 3.
    options.SetScale(5.0f);  // dropped
    EXPECT_EQ(SaveService::Get<float>("Halvix.FingerController.Scale", 0.0f), 3.0f);
    EXPECT_TRUE(SaveService::Get<bool>("Halvix.FingerController.IsActive", false));
}

TEST_F(PlayWidgets, ShowHandFadesInThenPressesAndHideHandReversesIt) {
    FingerController* overlay = Overlay();
    Engine::Image* hand = overlay->HandImage();
    Engine::Image* shadow = overlay->ShadowImage();
    // With default settings the overlay's object is inactive, as a test above shows, yet the
    // animation plays. It cannot depend on the object being active.
    overlay->ShowHand();
    // After 0.15 s the fade is over and the press has not begun: the hand is opaque, its shadow
    // stops at 0.25, and the scale is still 1.
    Seconds(0.15f);
    EXPECT_NEAR(hand->color().a, 1.0f, 1e-4f);
    EXPECT_NEAR(shadow->color().a, 0.25f, 1e-4f);
    EXPECT_NEAR(hand->transform()->localScale().x, 1.0f, 1e-4f);
    Seconds(0.2f);
    EXPECT_NEAR(hand->transform()->localScale().x, 0.9f, 1e-4f);
    EXPECT_NEAR(shadow->transform()->localScale().x, 0.9f, 1e-4f);

    overlay->HideHand();
    // The steps run backwards. First the hand is released from 0.9 to 1 while still opaque, and
    // the fade-out follows in the next 0.15 s.
    Seconds(0.2f);
    EXPECT_NEAR(hand->transform()->localScale().x, 1.0f, 1e-4f);
    EXPECT_NEAR(hand->color().a, 1.0f, 1e-4f);
    Seconds(0.15f);
    EXPECT_NEAR(hand->color().a, 0.0f, 1e-4f);
    EXPECT_NEAR(shadow->color().a, 0.0f, 1e-4f);
}

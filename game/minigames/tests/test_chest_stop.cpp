// The chest stop and its chests: the chest placed is the level's offer (the money chest once every offered
// accessory is unlocked), every way the offer can go ends the stop, and a watched accessory is worn,
// unlocked and saved at once.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "../../runner/tests/hair_test_support.h"
#include "../../runner/tests/runner_test_support.h"
#include "economy/CharacterUpgradeService.h"
#include "economy/Chests.h"
#include "economy/Currency.h"
#include "effects/haptics.h"
#include "engine/application.h"
#include "engine/asset.h"
#include "engine/engine.h"
#include "foundation/GameManager.h"
#include "foundation/Halvix.h"
#include "foundation/SaveService.h"
#include "minigames/GameStates.h"
#include "physics/collider.h"
#include "runner/BasePlayerController.h"
#include "runner/CharacterSettings.h"
#include "runner/Extensions.h"
#include "runner/PlayerHairController.h"
#include "test_support/fields.h"
#include "test_support/game_state.h"
#include "test_support/save_folder.h"

using namespace HalvixGames;
using Engine::GameObject;

namespace {

// Answers rewarded requests at once with a scripted result, or holds them until Answer.
class ChestAds : public IGameAds {
public:
    std::vector<std::string> placements;
    bool answer = true;
    // While this is set, a request is recorded but not answered; its completion stays in pending
    // until the test calls Answer.
    bool hold = false;
    Completion pending;
    // The placement is recorded before anything else, so a request still counts in placements
    // while it is held. The tests compare this list to prove both that a request was made and that
    // no second one followed.
    void ShowRewardedVideo(std::string_view placement, Completion onComplete) override {
        placements.emplace_back(placement);
        if (hold) {
            // There is room for one held request. A second one arriving before Answer would
            // replace the first completion, which then would not be called.
            pending = std::move(onComplete);
            return;
        }
        if (onComplete) onComplete(answer);
    }
    // Interstitials fail at once and leave no entry in placements, so the lists the tests compare
    // hold rewarded requests only.
    void ShowInterstitial(std::string_view, Completion onComplete, bool) override {
        if (onComplete) onComplete(false);
    }
    void TrackEvent(std::string_view, const Parameters&) override {}
    void Answer(bool watched) {
        // The completion is moved out and the member cleared before the call. A completion that
        // asks for another video can then park a new request without it being wiped afterwards,
        // and a second Answer finds nothing to call.
        Completion done = std::move(pending);
        pending = nullptr;
        if (done) done(watched);
    }
};

// The defaults describe a complete scene with an accessory still to offer. A test names just the
// piece it changes and leaves the rest as it is.
struct StopSetup {
    bool everyAccessoryUnlocked = false;
    bool gameManager = true;
    // When this is false the runner gets no UpgradeableObjectController. The chest can still ask
    // for its video and open, but the accessory has nowhere to go.
    bool attachmentPoints = true;
    // This withholds the money chest's template only, so it shows its effect when no accessory is
    // left to offer.
    bool moneyChest = true;
};

class HalvixChestStop : public ::testing::Test {
protected:
    // The members already exist when this body runs, so the address of ads_ is valid. It is handed
    // over before Build creates any object that could ask for a video.
    HalvixChestStop() {
        TestSupport::ResetProcessState();
        Effects::Haptics::ClearRecords();
        GameManager::SetAds(&ads_);
    }
    // This body runs before the members are destroyed, so GameManager drops its pointer while ads_
    // still exists.
    ~HalvixChestStop() override {
        GameManager::SetAds(nullptr);
        TestSupport::ResetProcessState();
    }

    // The assertions in here return from Build alone and not from the test that called it, which
    // is why Build has to return void and why the tests assert again on what they use.
    void Build(const StopSetup& setup) {
        front_ = Engine::Assets::Load<UpgradeableObjectData>("data/economy/AccessoriesFront.json");
        top_ = Engine::Assets::Load<UpgradeableObjectData>("data/economy/AccessoriesTop.json");
        ASSERT_NE(front_, nullptr);
        ASSERT_NE(top_, nullptr);
        // The items are unlocked before the service and the stop exist, so the stop finds no
        // accessory left when it comes to choose its chest.
        if (setup.everyAccessoryUnlocked)
            for (UpgradeableObjectData* category : {front_, top_})
                for (UpgradeableObject& item : category->UpgradeableObjectList()) item.Unlock();
        {
            // The suspender lives to the end of this block, so the setters called after each
            // AddComponent are done before it goes. The first frame runs only after the block.
            Engine::WakeSuspender suspend;
            GameObject::Create("ExtensionHelper")->AddComponent<ExtensionHelper>();
            GameObject::Create("CurrencyService")->AddComponent<CurrencyService>();
            if (setup.gameManager) GameObject::Create("GameManager")->AddComponent<GameManager>();
            service_ = GameObject::Create("CharacterUpgradeService")->AddComponent<CharacterUpgradeService>();
            service_->SetUpgradeableObjectDatas({front_, top_});
            service_->SetUpgradeSpawnOrder(Engine::Assets::Load<UpgradeSpawnOrder>("data/economy/UpgradeSpawnOrder.json"));

            settings_ = Engine::ScriptableObject::CreateInstance<CharacterSettings>();
            settings_->SetVerticalSpeed(6.0f);
            runner_ = RunnerTest::MakeRunner(RunnerTest::MakeStraightPath(400.0f), settings_, RunnerTest::StandardStateAssets());
            Engine::GameObject* body = runner_->gameObject();
            body->AddComponent<PlayerUpgradeManager>();
            // There is one attachment point for each category, named after the category's data id
            // and parented to the runner's body.
            if (setup.attachmentPoints)
                for (UpgradeableObjectData* category : {front_, top_})
                    GameObject::Create(category->DataId(), body->transform())
                        ->AddComponent<UpgradeableObjectController>()
                        ->SetUpgradeableObjectData(category);
            GameObject* hairParent = GameObject::Create("HairParent", body->transform());
            porch_ = HairTest::MakeLineHair<PorchHairController>(15, "Porch");
            porch_->transform()->SetParent(hairParent->transform(), false);
            porch_->SetHairData(HairTest::Data(3, 0.0f));
            auto* hair = body->AddComponent<PlayerHairController>();
            hair->SetHairParent(hairParent);
            hair->SetBaseHairControllerList({porch_});

            GameObject* stopObject = GameObject::Create("ChestStop");
            // The tests enter the stop through ChangeBaseGameState and do not wait for the runner
            // to reach this trigger. The collider still matters, because a stop without a chest is
            // expected to switch it off.
            stopObject->transform()->SetPosition(Engine::Vector3(0, 0, 20));
            auto* trigger = stopObject->AddComponent<Physics::BoxCollider>();
            trigger->SetIsTrigger(true);
            stop_ = stopObject->AddComponent<ChestGameState>();
            stop_->SetStateChangeCollider(trigger);
            stop_->SetChestSpawnTarget(GameObject::Create("ChestSpawn", stopObject->transform())->transform());
            if (setup.moneyChest) stop_->SetMoneyChestTemplate(Engine::Assets::LoadTemplate("templates/economy/chests/MoneyChest.json"));
        }
        // The order matters. One step lets the new components start, then the level starts, and
        // half a second (30 frames) covers the placement delay, so the chest is already in place
        // when Build returns.
        runtime_.Step();
        runner_->OnLevelStart();
        Settle(0.5f);  // the stop places its chest 0.45 s after it started
        // The hair is set growing before a test enters the stop, so that the path test can check
        // that growth is back once the runner moves on.
        porch_->ActivateAutoGrow();
    }

    void Settle(float seconds) {
        // Adding one half rounds to the nearest frame. 0.45 s is 27 frames even if the product
        // lands just below 27, where plain truncation would give 26.
        const int frames = static_cast<int>(seconds * 60.0f + 0.5f);
        for (int i = 0; i < frames; ++i) runtime_.Step();
    }
    // A runner without a current state gives an empty string, so a comparison fails with a
    // readable message instead of reading through null.
    std::string RunnerState() const {
        const BaseCharacterState* state = runner_->CurrentState();
        return state ? state->name() : "";
    }
    // The currency service is created by Build, so this is valid only after Build.
    double Money() const { return Halvix::GetService<CurrencyService>()->GetCurrency("Money")->Currency(); }
    /// Enters the stop and runs frames until the chest has called back (at most 10 s).
    void EnterAndWaitForTheEnd() {
        runner_->ChangeBaseGameState(stop_);
        // The cap of 600 frames keeps a stop that does not end from hanging the test. Running out
        // of frames is silent here, so a caller that depends on the end has to check IsEnding
        // itself.
        for (int i = 0; i < 600 && !stop_->IsEnding(); ++i) runtime_.Step();
    }

    // Members are destroyed in reverse order, so the runtime, declared first, outlives the log
    // capture, the save folder and the ads double.
    Engine::Runtime runtime_;
    Engine::LogCapture log_;
    TestSupport::SaveFolder saveFolder_{"halvix-chest-stop"};
    ChestAds ads_;
    // These stay null until Build fills them. The fixture does not delete what they point to.
    UpgradeableObjectData* front_ = nullptr;
    UpgradeableObjectData* top_ = nullptr;
    CharacterUpgradeService* service_ = nullptr;
    CharacterSettings* settings_ = nullptr;
    PlayerController* runner_ = nullptr;
    PorchHairController* porch_ = nullptr;
    ChestGameState* stop_ = nullptr;
};

// The offer is read after the chest was placed, so the test also relies on the service giving the
// same answer until that offer is taken. The clone's name ties the chest to the offer's own
// template.
TEST_F(HalvixChestStop, ThePlacedChestIsTheLevelsOfferOrTheMoneyChestOnceNoneIsLeft) {
    Build({});
    UpgradeableObject* offer = service_->GetUpgradeableObject();
    ASSERT_NE(offer, nullptr);
    ASSERT_NE(stop_->GetChestBase(), nullptr);
    EXPECT_NE(dynamic_cast<Chest*>(stop_->GetChestBase()), nullptr);
    EXPECT_EQ(stop_->GetChestBase()->gameObject()->name(), offer->ChestTemplate()->name() + "(Clone)");
    EXPECT_EQ(stop_->GetChestBase()->transform()->parent(), stop_->ChestSpawnTarget());
    auto* chest = static_cast<Chest*>(stop_->GetChestBase());
    ASSERT_NE(chest->SpawnHandler(), nullptr);
    EXPECT_FALSE(chest->UpgradeableObjectSpawnTarget()->gameObject()->activeSelf()) << "the model waits hidden in the chest";
    EXPECT_TRUE(chest->RewardedIcon()->activeSelf());
}

TEST_F(HalvixChestStop, EveryOfferedAccessoryUnlockedPlacesTheMoneyChest) {
    Build({.everyAccessoryUnlocked = true});
    EXPECT_EQ(service_->GetUpgradeableObject(), nullptr);
    EXPECT_NE(dynamic_cast<MoneyChest*>(stop_->GetChestBase()), nullptr);
}

// One row holds a scene, the answer the ads would give and everything expected at the end.
struct ChestPath {
    const char* name;
    StopSetup setup;
    // This is only what the ads double would answer. It has no effect when no request reaches the
    // double: the row without a game manager sets it to true and still expects a declined offer.
    bool watched;
    const char* placement;  // "" when no request reaches the ads
    const char* outcome;    // "accessory" stands for "accessory <offered id>"
    double money;
    // This is compared only when there was an offer. In the money rows the offer is null, so their
    // value is not looked at.
    bool offerUnlocked;
    // GoogleTest finds this by argument lookup and prints the row's name in a failure message
    // instead of the raw bytes of the struct.
    friend void PrintTo(const ChestPath& path, std::ostream* os) { *os << path.name; }
};

class HalvixChestPaths : public HalvixChestStop, public ::testing::WithParamInterface<ChestPath> {};

TEST_P(HalvixChestPaths, EveryWayTheOfferGoesEndsTheStop) {
    const ChestPath& c = GetParam();
    ads_.answer = c.watched;
    Build(c.setup);
    // The offer and its id are taken before the stop is entered. Once the accessory is unlocked,
    // the service could answer with a different one.
    const UpgradeableObject* offer = service_->GetUpgradeableObject();
    const std::string offered = offer ? offer->ObjectID() : "";

    EnterAndWaitForTheEnd();
    ASSERT_TRUE(stop_->IsEnding());
    EXPECT_EQ(RunnerState(), IdleState::kStateName) << "the runner waits for the chest to go";
    // An empty placement string stands for an empty list, so that row fails if even one request is
    // made.
    EXPECT_EQ(ads_.placements, c.placement[0] ? std::vector<std::string>{c.placement} : std::vector<std::string>{});
    // The two waits bracket the 500 ms delay: after 27 frames the runner must still be idle, and
    // after 33 it must be running.
    Settle(0.45f);
    EXPECT_EQ(RunnerState(), IdleState::kStateName);
    Settle(0.1f);
    EXPECT_EQ(RunnerState(), AutoRunWhileHorizontalMovementState::kStateName) << "500 ms after the callback";
    EXPECT_TRUE(porch_->IsCarrierActive()) << "the hair grows by itself again";
    // This brings the time since the callback to about 0.95 s, by when the stop must be removed
    // and its chest destroyed.
    Settle(0.4f);
    EXPECT_TRUE(stop_->IsRemoved());
    EXPECT_EQ(stop_->GetChestBase(), nullptr) << "the chest is gone";

    // The accessory's id comes from the data files, so the table cannot spell it out. The word
    // "accessory" is extended with the id read earlier, and other outcomes are compared as
    // written.
    const std::string expected = std::string(c.outcome) == "accessory" ? "accessory " + offered : c.outcome;
    EXPECT_EQ(stop_->SectionOutcome(), expected);
    EXPECT_EQ(Money(), c.money);
    if (offer != nullptr) EXPECT_EQ(offer->IsUnlocked(), c.offerUnlocked);
}

// The rows cover watched and declined for both kinds of chest, then two incomplete scenes. Without
// an attachment point the video is requested and watched, yet the offer has to stay locked. The
// lambda turns each row's name into part of the test's name, so names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Chests, HalvixChestPaths,
    ::testing::Values(ChestPath{"AccessoryWatched", {}, true, "collect_chest_rewarded", "accessory", 0, true},
                      ChestPath{"AccessoryDeclined", {}, false, "collect_chest_rewarded", "declined", 0, false},
                      ChestPath{"MoneyWatched", {.everyAccessoryUnlocked = true}, true, "money_collect_chest_rewarded", "money 100", 100, true},
                      ChestPath{"MoneyDeclined", {.everyAccessoryUnlocked = true}, false, "money_collect_chest_rewarded", "declined", 0, true},
                      ChestPath{"NoGameManager", {.gameManager = false}, true, "", "declined", 0, false},
                      ChestPath{"NoAttachmentPoint", {.attachmentPoints = false}, true, "collect_chest_rewarded",
                                "opened, nothing attached", 0, false}),
    [](const ::testing::TestParamInfo<ChestPath>& info) { return std::string(info.param.name); });

TEST_F(HalvixChestStop, AWatchedAccessoryIsWornUnlockedActiveAndSavedBeforeAnyPause) {
    Build({});
    UpgradeableObject* offer = service_->GetUpgradeableObject();
    ASSERT_NE(offer, nullptr);
    // The attachment point is looked up before the chest opens, because the selection could move
    // on once the offer has been taken.
    UpgradeableObjectController* point = service_->GetSelectedUpgradeableObjectController();
    ASSERT_NE(point, nullptr);
    EnterAndWaitForTheEnd();
    ASSERT_NE(point->SpawnedUpgradeableObjectHandler(), nullptr);
    EXPECT_EQ(point->SpawnedUpgradeableObjectHandler()->ObjectID(), offer->ObjectID());
    EXPECT_EQ(service_->WornSummary(), offer->GetUpgradeableObjectData()->DataId() + " " + offer->ObjectID());
    EXPECT_EQ(offer->GetUpgradeableObjectData()->GetActiveObject(), offer);
    // No frames run between the chest's callback and this read, so the unlocked and active flags
    // must already have been written by then.
    SaveService::Read();  // what the file holds now
    EXPECT_TRUE(offer->IsUnlocked());
    EXPECT_TRUE(offer->IsActive());
    // The lid's own haptic gave way to the chest's completion.
    EXPECT_EQ(Effects::Haptics::CountPlayed(Effects::HapticPreset::HeavyImpact), 0);
}

TEST_F(HalvixChestStop, ATapWhileTheAdvertisementIsPendingAsksNothingMore) {
    Build({});
    ads_.hold = true;
    runner_->ChangeBaseGameState(stop_);
    // 0.6 s gives the chest time to send its request. The held completion keeps the stop waiting
    // from here on.
    Settle(0.6f);
    ASSERT_EQ(ads_.placements.size(), 1u);
    auto* chest = static_cast<RewardedChest*>(stop_->GetChestBase());
    EXPECT_TRUE(chest->IsClicked());
    // This call stands for a second tap. The chest is still marked as clicked, so it must not
    // reach the ads again.
    chest->CollisionChest(stop_);
    EXPECT_EQ(ads_.placements.size(), 1u);
    EXPECT_FALSE(stop_->IsEnding()) << "no time-out: the runner waits for the answer";
    // The answer is handled inside this call: the click mark is cleared and the stop begins to end
    // without another frame.
    ads_.Answer(false);
    EXPECT_FALSE(chest->IsClicked()) << "a declined offer may be asked again";
    EXPECT_TRUE(stop_->IsEnding());
}

TEST_F(HalvixChestStop, AChestGoneWhileTheAdvertisementRunsStillEndsTheStop) {
    Build({});
    ads_.hold = true;
    runner_->ChangeBaseGameState(stop_);
    Settle(0.6f);
    // The completion is still parked while its chest is destroyed, and the step lets the
    // destruction take effect. The answer that follows must end the stop although the chest is
    // gone.
    Engine::Destroy(stop_->GetChestBase()->gameObject());
    runtime_.Step();
    ads_.Answer(true);
    EXPECT_TRUE(stop_->IsEnding());
    Settle(0.6f);
    EXPECT_EQ(RunnerState(), AutoRunWhileHorizontalMovementState::kStateName);
}

TEST_F(HalvixChestStop, AStopWithoutAChestDoesNotStopTheRunner) {
    // Both settings are needed. With an accessory still locked, the stop would place that
    // accessory's chest and the missing money template would not matter.
    Build({.everyAccessoryUnlocked = true, .moneyChest = false});
    EXPECT_EQ(stop_->GetChestBase(), nullptr);
    EXPECT_TRUE(log_.Contains("no chest template to place"));
    // No frame runs after this call, so the checks below show that the runner is back in its
    // running state at once, with the collider already switched off.
    runner_->ChangeBaseGameState(stop_);
    EXPECT_TRUE(log_.Contains("there is no chest at this stop"));
    EXPECT_EQ(RunnerState(), AutoRunWhileHorizontalMovementState::kStateName);
    EXPECT_FALSE(stop_->StateChangeCollider()->enabled());
    EXPECT_EQ(stop_->SectionOutcome(), "no chest");
}

TEST_F(HalvixChestStop, TheEndGameChestPaysItsAmountWhenOpened) {
    Build({});
    struct Case {
        double impact;
        double paid;
    };
    for (const Case c : {Case{250, 250}, Case{0, 0}}) {
        // The balance carries over from one case to the next, so each case measures the difference
        // it makes itself.
        const double before = Money();
        GameObject* go = GameObject::Create("EndGameChest");
        GameObject* lid = GameObject::Create("Lid", go->transform());
        auto* chest = go->AddComponent<EndGameChest>();
        TestSupport::SetRef(*chest, "chestTop", lid);
        TestSupport::SetField(*chest, "impactValue", c.impact);
        // Clearing here makes the count at the end of the loop belong to this chest alone.
        Effects::Haptics::ClearRecords();
        // The money must arrive inside this call, before any frame runs. The heavy impact is
        // checked 0.8 s later, and the chest worth 0 must play it as well.
        chest->OpenChest();
        EXPECT_EQ(Money() - before, c.paid);
        Settle(0.8f);
        EXPECT_EQ(Effects::Haptics::CountPlayed(Effects::HapticPreset::HeavyImpact), 1);
    }
}

}  // namespace

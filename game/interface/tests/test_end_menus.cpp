// The won and fail menus as authored in the game interface: the arrow's label and award rules, the plain and
// multiplied rewards paid through the money flow, an advertisement not watched, the hair-skin step with its
// unlock offer, and the fail menu's retry and skip; every path ends by asking for the game scene's reload.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "economy/Currency.h"
#include "economy/HairSkins.h"
#include "engine/application.h"
#include "engine/engine.h"
#include "foundation/DataService.h"
#include "foundation/GameManager.h"
#include "foundation/GameService.h"
#include "foundation/Halvix.h"
#include "foundation/SaveService.h"
#include "foundation/SceneService.h"
#include "framework/HalvixFramework.h"
#include "framework/HalvixFrameworkSettings.h"
#include "interface/GameEndMenus.h"
#include "interface/MenuService.h"
#include "runner/RunnerSettingsSource.h"
#include "test_support/game_ads.h"
#include "test_support/game_state.h"
#include "test_support/temp_folder.h"

using namespace HalvixGames;

namespace {

using TestSupport::AdJournal;

using Range = GameWonMenu::MultiplierRange;

// Tests act on the real interface template through button taps and simulated time, then read four
// records: ads_ for the advertisements asked for, reloads_ for scene reloads, and paid_ with from_
// for money flows. A reload is only noted, so the scene and its menus stay in place and a test can
// go on tapping after it.
class HalvixEndMenus : public ::testing::Test {
protected:
    // The order matters: process state is reset first, the save path moves to the temporary folder
    // before the save is deleted, and the advertisement and reload hooks are in place before the
    // services and the interface are created.
    HalvixEndMenus() {
        TestSupport::ResetProcessState();
        previousPath_ = Engine::Application::persistentDataPath();
        Engine::Application::SetPersistentDataPath(data_.path().string());
        SaveService::DeleteSave(false);
        GameManager::SetAds(&ads_);
        // The reload's own advertisement is where a reload shows: it is noted and never answered.
        SceneService::SetInterstitialRequest(
            [this](std::string_view placement, const Framework::Analytics::EventParams&, std::function<void(bool)>) {
                reloads_.push_back(std::string(placement));
            });
        // The switch lives in settings that outlive one test, so it is set off here and again in
        // the destructor; only the skin test turns it on.
        SetProgressSystem(false);
        Engine::GameObject* services = Engine::GameObject::Create("Services");
        services->AddComponent<DataService>();
        game_ = services->AddComponent<GameService>();
        services->AddComponent<SceneService>();
        services->AddComponent<CurrencyService>();
        skins_ = services->AddComponent<HairSkinService>();
        services->AddComponent<GameManager>();
        Engine::Template* ui = Engine::Assets::LoadTemplate("templates/interface/GameInterface.json");
        // A fatal assertion cannot be used in a constructor because it expands to a return
        // statement, so the failure is recorded here and the null check guards the instantiation.
        EXPECT_NE(ui, nullptr);
        if (ui != nullptr) Engine::Instantiate(ui);
        // The interface runs a few frames before its menus are looked up. If the menu service is
        // absent both menu pointers stay null, which is why tests begin with ASSERT_NE on the menu
        // they use.
        runtime_.RunFrames(3);
        auto* menus = Halvix::GetService<MenuService>();
        won_ = menus ? menus->Get<GameWonMenu>() : nullptr;
        fail_ = menus ? menus->Get<GameFailMenu>() : nullptr;
        money_ = Halvix::GetService<CurrencyService>()->GetCurrency("Money");
    }
    // The hooks hold a pointer to ads_ and a lambda capturing this, so they are taken out before
    // the members die. The body also runs before data_ is destroyed, so the path is restored while
    // the temporary folder still exists.
    ~HalvixEndMenus() override {
        GameManager::SetAds(nullptr);
        SceneService::SetInterstitialRequest({});
        SetProgressSystem(false);
        TestSupport::ResetProcessState();
        Engine::Application::SetPersistentDataPath(previousPath_);
    }

    static void SetProgressSystem(bool on) {
        HalvixFrameworkSettings* settings = RunnerSettingsSource();
        ASSERT_NE(settings, nullptr);
        // The field is written by its registered name, so renaming it breaks this at run time and
        // not at compile time. A fatal assertion leaves only this helper; the calling test or
        // constructor goes on.
        ASSERT_TRUE(Engine::Registry::TypeOf<HalvixFrameworkSettings>()->FindField("hairProgressSystemActive")->Set(*settings, on));
    }

    // The level is won: the won menu shows and gets the score, as the finish hands it over.
    void Win(int score) {
        game_->WinGame();
        won_->Init(score);
        runtime_.RunFor(0.1f);
    }
    // Runs until the arrow swings (the multiplier panel's items are in by then).
    void UntilTheArrowSwings() {
        // The condition is tested before each step, so an arrow already swinging costs no time.
        // The cap of 120 steps turns an arrow that never starts into a failure instead of an
        // endless loop.
        for (int i = 0; i < 120 && !won_->IsArrowSwinging(); ++i) runtime_.Step();
        ASSERT_TRUE(won_->IsArrowSwinging());
    }
    // Notes where each payment flies from and lets it land at once (the receiver added last gets the flows).
    void WatchPayments() {
        // Calling done inside the receiver completes the payment within the same call, so a test
        // can read the balance without running frames for flying coins. paid_ and from_ grow
        // together: the same index describes the same payment.
        money_->AddFlowReceiver([this](double delta, Engine::Vector2 from, FlowCallback done, std::uint32_t) {
            paid_.push_back(delta);
            from_.push_back(from);
            if (done) done();
        });
    }
    // An object that is not found and one hidden by an inactive parent both count as not up, so a
    // false result alone does not tell them apart.
    static bool Up(const char* name) {
        const Engine::GameObject* go = Engine::Find(name);
        return go != nullptr && go->activeInHierarchy();
    }

    // Declared first and therefore destroyed last: the log capture, the temporary folder and the
    // journals all go before the runtime does.
    Engine::Runtime runtime_;
    Engine::LogCapture log_;
    TestSupport::TempFolder data_{"hx-end-menus"};
    std::string previousPath_;
    AdJournal ads_;
    std::vector<std::string> reloads_;
    std::vector<double> paid_;
    std::vector<Engine::Vector2> from_;
    GameService* game_ = nullptr;
    HairSkinService* skins_ = nullptr;
    GameWonMenu* won_ = nullptr;
    GameFailMenu* fail_ = nullptr;
    HalvixCurrency* money_ = nullptr;
};

}  // namespace

// Two lookups over the same sectors differ on purpose. The label checks both ends, inclusive, on
// the exact angle; the award checks only the upper end, exclusive, on a whole number.
TEST(HalvixWonMenuRules, TheLabelTakesTheLastSectorHoldingTheAngleTheAwardTheFirstSectorEndingAboveIt) {
    const std::vector<Range> sectors = {{-70, -40, 2, {}}, {-40, 40, 3, {}}, {40, 70, 5, {}}};
    struct Case {
        float angle;
        int label;
        int award;  // of the angle truncated toward zero
    };
    // For -40.6 the label finds only the first sector and gives 2. The award sees -40, which is
    // not below the first end of -40, so the second sector gives 3. At -75 no sector holds the
    // angle and the label is 0, but the award never checks the lower end and gives 2. At 75 no end
    // lies above, so both are 0.
    for (const Case c : {Case{55.3f, 5, 5}, Case{-40.6f, 2, 3}, Case{-40.0f, 3, 3}, Case{40.0f, 5, 5}, Case{-55, 2, 2},
                         Case{0, 3, 3}, Case{75, 0, 0}, Case{-75, 0, 2}}) {
        SCOPED_TRACE(c.angle);
        EXPECT_EQ(GameWonMenu::LabelMultiplier(sectors, c.angle), c.label);
        Engine::Runtime runtime;
        auto* menu = Engine::GameObject::Create("Won")->AddComponent<GameWonMenu>();
        menu->SetMultipliers(sectors);
        EXPECT_EQ(menu->GetMultiplierValue(static_cast<int>(c.angle)), c.award);
    }
    // NaN compares false with every bound, so no sector can hold it and the multiplier is 0, the
    // same answer as for an empty sector list.
    EXPECT_EQ(GameWonMenu::LabelMultiplier(sectors, std::nanf("")), 0);
    EXPECT_EQ(GameWonMenu::LabelMultiplier({}, 10), 0);
    EXPECT_EQ(GameWonMenu::Reward(20, 5), 100);
    // 2000000000 times 5 is 10000000000, beyond a 32-bit int, so the reward stops at the largest
    // int. A negative score pays 0, not a negative amount.
    EXPECT_EQ(GameWonMenu::Reward(2000000000, 5), 2147483647) << "saturated";
    EXPECT_EQ(GameWonMenu::Reward(-3, 2), 0);
}

TEST_F(HalvixEndMenus, InitShowsThePlainRewardAndTheArrowStartsHalfASecondAfterTheMultiplierPanel) {
    ASSERT_NE(won_, nullptr);
    // Win is not used here because it already runs 0.1 s, which would shift the timing below. The
    // checks at 0.45 s and 0.55 s bracket the half-second delay.
    game_->WinGame();
    won_->Init(37);
    EXPECT_EQ(won_->NormalGetText()->text(), "37");
    ASSERT_NE(won_->HairSkinUI(), nullptr);
    EXPECT_FALSE(won_->HairSkinUI()->gameObject()->activeSelf()) << "progress off: no skin widget";
    runtime_.RunFor(0.45f);
    EXPECT_FALSE(won_->IsArrowSwinging()) << "not before 500 ms";
    runtime_.RunFor(0.1f);
    EXPECT_TRUE(won_->IsArrowSwinging());
    // At 1.05 s in total the buttons have finished scaling in, so their scale can be compared
    // exactly with one.
    runtime_.RunFor(0.5f);
    EXPECT_TRUE(Up("RewardedGetButton"));
    EXPECT_TRUE(Up("NormalGetButton"));
    EXPECT_EQ(Engine::Find("NormalGetButton")->transform()->localScale(), Engine::Vector3::one) << "scaled in";
    // The label follows the arrow: the multiplied reward under the sector the arrow is in.
    EXPECT_EQ(won_->RewardedGetText()->text(),
              std::to_string(37 * GameWonMenu::LabelMultiplier(won_->Multipliers(), won_->CurrentArrowAngle())));
}

TEST_F(HalvixEndMenus, TheMultipliedRewardPaysWhatTheLabelShowedOnTheStoppedArrowThenReloads) {
    ASSERT_NE(won_, nullptr);
    Win(20);
    UntilTheArrowSwings();
    WatchPayments();  // after the counter's own receiver, which came with the menu
    // Lets the arrow travel for a while first, so the tap stops it somewhere along its swing and
    // not at its starting angle.
    runtime_.RunFor(0.37f);
    Engine::TapButton("RewardedGetButton");
    const float stopped = won_->CurrentArrowAngle();
    const std::string shown = won_->RewardedGetText()->text();
    Engine::TapButton("RewardedGetButton");  // acts once
    // The two short runs bracket the delay before the advertisement: nothing is asked at 0.2 s
    // after the tap, and by 0.4 s it has been asked, answered and paid.
    runtime_.RunFor(0.2f);
    EXPECT_EQ(won_->CurrentArrowAngle(), stopped) << "the arrow waits for the answer";
    EXPECT_TRUE(ads_.Requests().empty()) << "asked 0.3 s after the tap";
    runtime_.RunFor(0.2f);
    ASSERT_EQ(ads_.Requests(), std::vector<std::string>{"rewarded gamewonmenuget_rewarded"});
    ASSERT_EQ(paid_.size(), 1u);
    EXPECT_EQ(std::to_string(static_cast<int>(paid_[0])), shown);
    // The payment follows the label's rule on the exact stopped angle, not the award rule on the
    // truncated one. The two can differ near a sector border, and then the player would be paid
    // something other than what was shown.
    EXPECT_EQ(paid_[0], 20.0 * GameWonMenu::LabelMultiplier(won_->Multipliers(), stopped));
    EXPECT_EQ(from_[0], Engine::Vector2(0, -125));
    EXPECT_EQ(money_->Currency(), paid_[0]);
    EXPECT_FALSE(won_->RewardedGetButton()->interactable());
    EXPECT_TRUE(reloads_.empty()) << "a quarter second after the last piece";
    // Brings the time since the tap to about 0.7 s. The payment landed at about 0.3 s, so the
    // quarter-second pause before the reload is over.
    runtime_.RunFor(0.3f);
    EXPECT_EQ(reloads_, std::vector<std::string>{std::string(SceneService::kReloadPlacement)});
}

TEST_F(HalvixEndMenus, ARewardedVideoNotWatchedLetsTheArrowSwingOnAndBothButtonsWorkAgain) {
    ASSERT_NE(won_, nullptr);
    ads_.answer = false;
    Win(20);
    UntilTheArrowSwings();
    WatchPayments();
    Engine::TapButton("RewardedGetButton");
    // Longer than the 0.3 s between the tap and the request, so the refusal has already come back
    // when the menu's state is checked.
    runtime_.RunFor(0.4f);
    EXPECT_FALSE(won_->IsClicked());
    EXPECT_TRUE(won_->IsArrowSwinging());
    EXPECT_TRUE(paid_.empty());
    EXPECT_EQ(money_->Currency(), 0.0) << "no reward for an advertisement not watched";
    ads_.answer = true;
    Engine::TapButton("NormalGetButton");
    // The second tap must add neither a payment nor a request nor a reload; the exact lists below
    // would show any of them.
    Engine::TapButton("NormalGetButton");
    ASSERT_EQ(paid_, std::vector<double>{20.0}) << "the plain reward, once";
    EXPECT_EQ(from_[0], Engine::Vector2(0, -640));
    // The journal covers the whole test, so the refused rewarded request is still first. The plain
    // reward asks for an interstitial instead, and the reload follows without any further frames.
    EXPECT_EQ(ads_.Requests(), (std::vector<std::string>{"rewarded gamewonmenuget_rewarded", "interstitial game_won_normal_button_interstitial rating"}));
    EXPECT_EQ(reloads_.size(), 1u);
}

TEST_F(HalvixEndMenus, APaymentWithNobodyToReceiveItStillLandsAndTheMenuReloads) {
    ASSERT_NE(won_, nullptr);
    ads_.answer = false;  // the interstitial is not shown: the scene reloads all the same
    Win(15);
    UntilTheArrowSwings();
    // The counter of the won menu is the only receiver; it leaves with the menu.
    Engine::Find("MoneyCounter")->SetActive(false);
    // WatchPayments is deliberately not called, so no receiver is left to call done. The money
    // must still be credited in full and the reload must not wait for a landing that nobody will
    // report.
    Engine::TapButton("NormalGetButton");
    EXPECT_EQ(money_->Currency(), 15.0);
    EXPECT_EQ(reloads_.size(), 1u);
}

TEST_F(HalvixEndMenus, TheWinThatCompletesASkinOffersItAndLoseItKeepsItUnlocked) {
    ASSERT_NE(won_, nullptr);
    SetProgressSystem(true);
    // The first item is unlocked by default, so it is passed over and the braid, which needs two
    // plays, becomes the target. Both conditions are set through the registry by field name.
    auto* porch = Engine::ScriptableObject::CreateInstance<HairSkinOrderItem>();
    HairData porchHair;
    ASSERT_TRUE(Engine::Registry::TypeOf<HairSkinOrderItem>()->FindField("defaultUnlock")->Set(*porch, true));
    porch->SetHairData(porchHair);
    auto* braid = Engine::ScriptableObject::CreateInstance<HairSkinOrderItem>();
    HairData braidHair;
    braidHair.SetHairType(HairType::Braid);
    braid->SetHairData(braidHair);
    ASSERT_TRUE(Engine::Registry::TypeOf<HairSkinOrderItem>()->FindField("numberOfPlaysToUnlock")->Set(*braid, 2));
    auto* order = Engine::ScriptableObject::CreateInstance<HairSkinOrder>();
    order->SetHairSkinOrderItems({porch, braid});
    // The order has to be in place before the first win, because the target item is already
    // checked right after it.
    skins_->SetHairSkinOrder(order);

    Win(10);  // the first play of two
    EXPECT_EQ(won_->TargetHairSkinOrderItem(), braid);
    EXPECT_EQ(braid->NumberOfPlayCount(), 1);
    // Two seconds is longer than the 1.7 s after which the second win shows its offer, so the
    // absence of the offer here means none is coming.
    runtime_.RunFor(2.0f);
    EXPECT_FALSE(Up("KeepItButton"));
    EXPECT_TRUE(won_->IsArrowSwinging());

    Win(10);  // the second play unlocks it: the offer comes once the fill has run
    EXPECT_TRUE(braid->IsUnlocked());
    // Win has run only 0.1 s: the unlock is already recorded while the offer is still waiting for
    // the fill.
    EXPECT_FALSE(Up("KeepItButton"));
    runtime_.RunFor(1.6f);
    EXPECT_TRUE(Up("KeepItButton"));
    EXPECT_TRUE(Up("LoseItButton"));
    // While the offer is open the reward buttons are held back; they and the arrow come only once
    // the offer has been answered.
    EXPECT_FALSE(Up("RewardedGetButton"));
    Engine::TapButton("LoseItButton");
    runtime_.RunFor(1.5f);
    EXPECT_FALSE(Up("KeepItButton"));
    EXPECT_TRUE(Up("NormalGetButton"));
    EXPECT_TRUE(won_->IsArrowSwinging());
    EXPECT_TRUE(braid->IsUnlocked()) << "lose-it leaves the unlocked skin";
    EXPECT_TRUE(ads_.Requests().empty());
}

TEST_F(HalvixEndMenus, TheFailMenuRetriesTheSameLevelAndSkipsOnlyAfterAWatchedVideo) {
    ASSERT_NE(fail_, nullptr);
    game_->FailGame();
    runtime_.RunFor(1.0f);
    ASSERT_TRUE(fail_->IsVisible());
    ads_.answer = false;
    Engine::TapButton("SkipButton");
    // No frames run between the tap and these checks: the refusal is handled within the tap and
    // leaves the menu ready for another choice.
    EXPECT_FALSE(fail_->IsClicked()) << "not watched: the offer stays";
    EXPECT_EQ(game_->CurrentGameState(), GameState::Failed);
    EXPECT_TRUE(reloads_.empty());

    Engine::TapButton("RetryButton");
    // The answer is still false, so this also shows that the retry does not depend on the
    // interstitial being shown. Two taps leave a single request and a single reload.
    Engine::TapButton("RetryButton");
    EXPECT_EQ(ads_.Requests(), (std::vector<std::string>{"rewarded gamefailmenuskip_rewarded", "interstitial game_fail_retry_interstitial rating"}));
    EXPECT_EQ(reloads_.size(), 1u) << "the scene reloads whatever the interstitial did, once";
    EXPECT_EQ(game_->CurrentGameState(), GameState::Failed) << "the same level again";
}

TEST_F(HalvixEndMenus, AWatchedSkipSkipsTheLevelAndReloads) {
    ASSERT_NE(fail_, nullptr);
    game_->FailGame();
    runtime_.RunFor(1.0f);
    Engine::TapButton("SkipButton");
    // A skip costs one rewarded video and no interstitial on top. The reload's own request goes to
    // reloads_, not to this journal.
    EXPECT_EQ(ads_.Requests(), std::vector<std::string>{"rewarded gamefailmenuskip_rewarded"});
    EXPECT_EQ(game_->CurrentGameState(), GameState::Skipped);
    EXPECT_EQ(reloads_.size(), 1u);
    Engine::TapButton("RetryButton");
    EXPECT_EQ(reloads_.size(), 1u) << "the menu acts once";
}

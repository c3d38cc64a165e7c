// The slap, VIP and painting finishes on a runner built the way a level scene authors it: the tap meter fed
// by a finger at chosen rates, the flight to the platform of the hair step, the scores handed to the won
// menu, and a reload during each finish leaving nothing running.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../../runner/tests/hair_runner_support.h"
#include "../../runner/tests/hair_test_support.h"
#include "../../runner/tests/runner_test_support.h"
#include "effects/animator.h"
#include "effects/text_mesh.h"
#include "engine/engine.h"
#include "foundation/Halvix.h"
#include "economy/Chests.h"
#include "minigames/CarrierController.h"
#include "minigames/EndGame.h"
#include "minigames/EnemyController.h"
#include "minigames/FinishGameState.h"
#include "minigames/FinishSlapGameState.h"
#include "minigames/PaintingFinishGameState.h"
#include "minigames/VipFinishGameState.h"
#include "physics/collider.h"
#include "physics/rigidbody.h"
#include "runner/BasePlayerController.h"
#include "runner/CharacterSettings.h"
#include "runner/Collectables.h"
#include "runner/Extensions.h"
#include "runner/PlayerHairController.h"
#include "runner/ProgressBar.h"
#include "runner/ToolPlayer.h"
#include "tasks/routine.h"
#include "test_support/fields.h"
#include "touch/input.h"
#include "touch/sources.h"
#include "tween/tween.h"

using namespace HalvixGames;
using Engine::GameObject;
using TestSupport::SetField;
using TestSupport::SetRef;

namespace {

// Seconds are turned into frame counts with this rate, so it has to agree with the time one
// runtime step advances.
constexpr int kFps = 60;

class HalvixFinishes : public ::testing::Test {
protected:
    HalvixFinishes() {
        Halvix::Clear();
        Touch::Input::Reset();
        // Everything a test creates afterwards lands in this active scene, which lets Reload drop
        // the whole level by unloading it.
        scene_ = Engine::SceneManager::CreateScene("Level");
        Engine::SceneManager::SetActiveScene(scene_);
        // Each win appends its score, so the tests can check how often the level was won as well
        // as the value.
        FinishGameState::SetWonMenuInit([this](int score) { scores_.push_back(score); });
    }
    // The won handler captures this fixture, so it is removed before the members it writes to are
    // destroyed.
    ~HalvixFinishes() override {
        FinishGameState::SetWonMenuInit(nullptr);
        Touch::Input::Reset();
        Halvix::Clear();
    }

    // This is the smallest carrier the finishes can use: an animator, one ragdoll body and a head
    // for the hair to sit on.
    CarrierController* MakeCarrier(const std::string& name, Engine::Transform* parent) {
        GameObject* go = GameObject::Create(name, parent);
        go->AddComponent<Effects::Animator>();
        auto* carrier = go->AddComponent<CarrierController>();
        GameObject* limb = GameObject::Create(name + ".Arm", go->transform());
        carrier->RagdollRigidbodyList().emplace_back(limb->AddComponent<Physics::Rigidbody>());
        carrier->SetHairTargetTransform(GameObject::Create(name + ".Head", go->transform())->transform());
        return carrier;
    }

    /// The runner with a porch hair at that step and its length label (initial 10, 5 a step).
    void BuildRunner(int step) {
        // The helper object is created first, before the runner and its hair.
        ExtensionHelperObject();
        bar_ = Engine::ScriptableObject::CreateInstance<ProgressBarSettings>();
        bar_->SetInitialLength(10.0f);
        bar_->SetLengthPerCollectable(5.0f);
        auto* settings = Engine::ScriptableObject::CreateInstance<CharacterSettings>();
        GameObject* runnerGo = GameObject::Create("Runner");
        // The runner stays inactive until its path, settings, states, hair and label are attached,
        // so its components do not start without them.
        runnerGo->SetActive(false);
        runnerGo->AddComponent<Splines::SplineFollower>()->SetSpline(RunnerTest::MakeStraightPath(400.0f));
        runner_ = runnerGo->AddComponent<PlayerController>();
        runner_->SetCharacterSettings(settings);
        runner_->SetBaseCharacterStateList(RunnerTest::StandardStateAssets());
        const RunnerTest::HairAndLabel worn = RunnerTest::AddPorchHairAndLabel(runnerGo, step, bar_);
        porch_ = worn.porch;
        hair_ = worn.hair;
        label_ = worn.label;
        runnerGo->SetActive(true);
        // The label is set by hand to the length that belongs to the step. Step 4 reads 10 + 5 x 4
        // = 30. The finishes choose their platform from this hair, so the label and the step must
        // agree.
        label_->SetCurrentProgressBarValue(10.0f + 5.0f * static_cast<float>(step));
    }
    void ExtensionHelperObject() { GameObject::Create("ExtensionHelper")->AddComponent<ExtensionHelper>(); }

    /// A row of platforms of kind T (the last marked last), scores 10, 20, ... (divider 8 on 10 + 14 x 5).
    template <class T>
    EndGamePlatformGenerator* Row(const std::string& name, int count, float spacing) {
        GameObject* root = GameObject::Create(name);
        // The root is activated at the end, once every platform has its points, its label and, for
        // the final one, its last flag.
        root->SetActive(false);
        root->transform()->SetPosition(Engine::Vector3(0, 0, 20));
        auto* generator = root->AddComponent<EndGamePlatformGenerator>();
        auto* tweens = Engine::ScriptableObject::CreateInstance<EndGameTweenController>();
        tweens->colors = {Engine::Color::red};
        SetRef(*generator, "progressBarSettings", bar_);
        SetRef(*generator, "tweenController", tweens);
        // 80 divided by 8 gives a step of 10. A hair of step 2 has length 20 and matches the
        // second platform, and step 6 has length 40 and matches the fourth.
        SetField(*generator, "textDivider", 8.0f);
        for (int i = 0; i < count; ++i) {
            GameObject* go = GameObject::Create(name + std::to_string(i), root->transform());
            // Every second platform is shifted one unit sideways, so the row is not a straight
            // line and a finish has to head for the platform's real position.
            go->transform()->SetLocalPosition(Engine::Vector3(static_cast<float>(i % 2), 0, spacing * static_cast<float>(i)));
            auto* platform = go->AddComponent<T>();
            auto* right = GameObject::Create("Right", go->transform());
            right->transform()->SetLocalPosition(Engine::Vector3(1, 0, 0));
            auto* left = GameObject::Create("Left", go->transform());
            left->transform()->SetLocalPosition(Engine::Vector3(-1, 0, 0));
            SetRef(*platform, "rightPoint", right->transform());
            SetRef(*platform, "leftPoint", left->transform());
            SetRef(*platform, "multiplierText", GameObject::Create("Label", go->transform())->AddComponent<Effects::TextMesh3D>());
            if (i == count - 1) SetField(*platform, "isLastPlatform", true);
        }
        root->SetActive(true);
        return generator;
    }

    void Settle(float seconds) {
        const int frames = static_cast<int>(std::lround(seconds * kFps));
        for (int i = 0; i < frames; ++i) runtime_.Step();
    }
    // The condition is tested before the first frame, so a condition that already holds returns 0.
    // When the time runs out, the frame limit is returned without any failure, so callers check
    // the condition or the count themselves.
    template <class Done>
    int StepUntil(Done done, float maxSeconds) {
        int frames = 0;
        while (!done() && frames < static_cast<int>(maxSeconds * kFps)) {
            runtime_.Step();
            ++frames;
        }
        return frames;
    }
    // A reload: the level's scene unloads while a new one becomes active.
    void Reload() {
        // The new scene becomes active before the old one is unloaded, so there is an active scene
        // throughout.
        Engine::Scene* next = Engine::SceneManager::CreateScene("Next");
        Engine::SceneManager::SetActiveScene(next);
        Engine::SceneManager::UnloadSceneAsync(scene_);
        // The member moves on to the new scene, so a test that loops can call Build again and
        // later unload that level too. The plain pointers filled by the previous Build must not be
        // used until then.
        scene_ = next;
        // Unloading is asynchronous, and these frames let it finish.
        runtime_.Step();
        runtime_.Step();
        // The reset also drops the tap source of the finished case, which would otherwise go on
        // feeding touches into the next one.
        Touch::Input::Reset();
    }

    // Declared first and so destroyed last, after the log capture and the stored scores.
    Engine::Runtime runtime_;
    Engine::LogCapture log_;
    Engine::Scene* scene_ = nullptr;
    std::vector<int> scores_;
    ProgressBarSettings* bar_ = nullptr;
    PlayerController* runner_ = nullptr;
    PorchHairController* porch_ = nullptr;
    PlayerHairController* hair_ = nullptr;
    ProgressBarController* label_ = nullptr;
};

// --- finish slap game ---

/// A finger that taps (down one frame, up the next) every `period` frames once the meter runs; 0: never.
std::shared_ptr<Touch::HookSource> Tapper(int period, const Engine::Ref<FinishSlapGameState>* state) {
    // The source receives a pointer to the reference, not the state itself, because it is added
    // before the reference is set. The counter lives inside the lambda, so each source starts its
    // own rhythm.
    return std::make_shared<Touch::HookSource>(Touch::HookSource::SingleSteering(
        [period, state, count = 0](int frame) mutable -> std::optional<Engine::Vector2> {
            (void)frame;
            // No finger is down until the meter runs, and the counter does not advance either. The
            // first frame of the meter is therefore always a tap when the period is above 0.
            if (period <= 0 || !*state || !(*state)->IsTapToSlapActive()) return std::nullopt;
            // With a period of 8 the finger is down on counts 0, 8, 16 and so on. That is 60 / 8 =
            // 7.5 taps a second, with seven frames up between them.
            const bool down = count % period == 0;
            ++count;
            if (down) return Engine::Vector2(540, 900);
            return std::nullopt;
        }));
}

class HalvixFinishSlap : public HalvixFinishes {
protected:
    void Build(int step, int platforms) {
        // The runner comes first because it creates the progress bar settings that Row hands to
        // the generator.
        BuildRunner(step);
        row_ = Row<SlapEndGamePlatform>("Glass", platforms, 4.0f);
        GameObject* go = GameObject::Create("SlapFinish");
        go->AddComponent<Physics::BoxCollider>()->SetIsTrigger(true);
        state_ = go->AddComponent<FinishSlapGameState>();
        state_->SetStateChangeCollider(go->GetComponent<Physics::Collider>());
        finish_ = MakeCarrier("FinishGirl", go->transform());
        GameObject* enemyGo = GameObject::Create("Enemy", go->transform());
        // The enemy starts six units ahead of the finish. The flight is judged later by where this
        // object ends up.
        enemyGo->transform()->SetLocalPosition(Engine::Vector3(0, 0, 6));
        enemyGo->AddComponent<Effects::Animator>();
        enemy_ = enemyGo->AddComponent<EnemyController>();
        enemy_->SetHairParent(GameObject::Create("EnemyHair", enemyGo->transform()));
        enemy_->RagdollRigidbodyList().emplace_back(GameObject::Create("EnemyArm", enemyGo->transform())->AddComponent<Physics::Rigidbody>());
        GameObject* afroGo = GameObject::Create("AfroEnemy", go->transform());
        // The picker is given a second candidate, but the checks follow only enemy_.
        auto* afro = afroGo->AddComponent<EnemyController>();
        auto* picker = go->AddComponent<SlapCharacterPicker>();
        SetRef(*picker, "EnemyController", enemy_);
        SetRef(*picker, "AfroEnemyController", afro);
        GameObject* canvasGo = GameObject::Create("TapCanvas", go->transform());
        // The canvas starts hidden, so a visible canvas later shows that the finish itself opened
        // the meter.
        canvasGo->SetActive(false);
        canvas_ = canvasGo->AddComponent<Engine::Canvas>();
        countdown_ = GameObject::Create("Countdown", canvasGo->transform())->AddComponent<Engine::TextLabel>();
        fill_ = GameObject::Create("Fill", canvasGo->transform())->AddComponent<Engine::Image>();
        SetRef(*state_, "Canvas", canvas_);
        SetRef(*state_, "CountdownText", countdown_);
        SetRef(*state_, "FillImage", fill_);
        SetRef(*state_, "SlapCharacterPicker", picker);
        SetRef(*state_, "CarrierController", finish_);
        SetRef(*state_, "EndGamePlatformGenerator", row_);
        // The meter loses 0.5 a second and gains 0.1 a tap, so five taps a second break even. The
        // tap rates in the bonus test are chosen around that balance, and changing any of these
        // three values moves its expected results.
        SetField(*state_, "TapTimer", 3.0f);
        SetField(*state_, "TapValueDecreaseSpeed", 0.5f);
        SetField(*state_, "TapValueIncreasePerTap", 0.1f);
        // This delay is in milliseconds, unlike the timer above, which is in seconds.
        SetField(*state_, "EnemyMovementDelay", 500);
        SetRef(*state_, "_tapTextImage_0", GameObject::Create("Tap0", canvasGo->transform())->transform());
        // One step lets the scene start. The log is then cleared, so messages from building it are
        // not kept.
        runtime_.Step();
        log_.Clear();
    }
    /// Enters the finish and runs to the meter's start (3.7 s: 1.1 + 1.1 + 0.5 + 1).
    void EnterAndApproach(int tapPeriod) {
        Touch::Input::AddSource(Tapper(tapPeriod, &watched_));
        runner_->ChangeBaseGameState(state_);
        // The tapper reads this member through its pointer, so assigning it here is enough to aim
        // the taps at the state made by the latest Build.
        watched_ = state_;
        // The limit leaves room beyond the expected 3.7 s. If the meter has not started by then,
        // this returns without failing, and the bonus test asserts on it next.
        StepUntil([this] { return state_->IsTapToSlapActive(); }, 6.0f);
    }

    EndGamePlatformGenerator* row_ = nullptr;
    FinishSlapGameState* state_ = nullptr;
    Engine::Ref<FinishSlapGameState> watched_;
    CarrierController* finish_ = nullptr;
    EnemyController* enemy_ = nullptr;
    Engine::Canvas* canvas_ = nullptr;
    Engine::TextLabel* countdown_ = nullptr;
    Engine::Image* fill_ = nullptr;
};

TEST(FinishSlapRules, TheCountdownTextTheBonusTheLandingAndTheFlightTime) {
    struct Countdown {
        float seconds;
        const char* text;
    };
    // Halves go to the even neighbour: 2.5 shows "2" and 3.5 shows "4". Negative values and values
    // that are not a number show "0", so the label cannot read "-1" or "nan" in the last frame.
    for (const Countdown c : {Countdown{2.5f, "2"}, Countdown{3.5f, "4"}, Countdown{1.49f, "1"}, Countdown{0.5f, "0"},
                              Countdown{-0.01f, "0"}, Countdown{-0.6f, "0"}, Countdown{std::nanf(""), "0"}}) {
        EXPECT_EQ(FinishSlapGameState::CountdownLabel(c.seconds), c.text) << c.seconds;
    }
    // A meter at exactly one half already earns the bonus.
    EXPECT_EQ(FinishSlapGameState::BonusFor(0.5f), 1);
    EXPECT_EQ(FinishSlapGameState::BonusFor(0.49f), 0);
    struct Flight {
        int step, bonus, index;
        float seconds;
    };
    // The landing index is step plus bonus and is held at 14. The flight time is (step + bonus) /
    // 3 + 2 without that limit, so step 14 with a bonus lands on 14 but flies for 15 / 3 + 2 = 7
    // s.
    for (const Flight f : {Flight{3, 0, 3, 3.0f}, Flight{14, 1, 14, 7.0f}, Flight{0, 0, 0, 2.0f}, Flight{4, 1, 5, 5.0f / 3.0f + 2.0f}}) {
        EXPECT_EQ(FinishSlapGameState::LandingIndex(f.step, f.bonus), f.index) << f.step;
        EXPECT_FLOAT_EQ(FinishSlapGameState::FlightSeconds(f.step, f.bonus), f.seconds) << f.step;
    }
}

// The meter's net gain follows from the tap rate. Six taps a second gain 0.6 and lose 0.5, which
// leaves about 0.3 after 3 s and no bonus. At 7.5 taps the net is 0.25 a second, about 0.75 in
// all, which passes one half. Twenty taps gain a net 1.5 a second, so the meter fills long before
// the timer ends.
TEST_F(HalvixFinishSlap, TheTapRateDecidesTheBonusThePlatformAndTheScore) {
    struct Case {
        const char* name;
        int tapPeriod;  // frames between taps (0: no taps)
        int bonus;
        bool endsEarly;  // the meter filled before the timer ran out
    };
    const Case cases[] = {
        {"no taps: no bonus, the platform of the hair step", 0, 0, false},
        {"5 taps a second just hold the decay", 12, 0, false},
        {"6 taps a second stay below one half", 10, 0, false},
        {"7.5 taps a second pass one half", 8, 1, false},
        {"20 taps a second fill the meter early", 3, 1, true},
    };
    // Step 4 lands on index 4, or 5 with the bonus. Both are well inside the row of eight and
    // neither is its last platform.
    constexpr int kStep = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scores_.clear();
        Build(kStep, 8);
        EnterAndApproach(c.tapPeriod);
        ASSERT_TRUE(state_->IsTapToSlapActive());
        EXPECT_TRUE(canvas_->gameObject()->activeSelf());
        EXPECT_EQ(countdown_->text(), "3");
        // During the finish the runner is carried by the finish's own character, not by the one it
        // ran with.
        EXPECT_EQ(runner_->CarrierController(), finish_);
        const int meterFrames = StepUntil([this] { return state_->HasSlapped(); }, 5.0f);
        EXPECT_FALSE(canvas_->gameObject()->activeSelf());
        if (c.endsEarly) {
            // A margin of 10 frames separates a meter that filled early from one that merely ended
            // a frame or two before the timer.
            EXPECT_LT(meterFrames, 3 * kFps - 10);
            EXPECT_GE(state_->TapValue(), FinishSlapGameState::kFullMeter);
        } else {
            EXPECT_NEAR(meterFrames, 3 * kFps, 2);
            EXPECT_EQ(countdown_->text(), "0");
        }
        // The landing platform is chosen after the half-second movement delay, so it is not known
        // yet when the slap happens.
        StepUntil([this] { return state_->LandingPlatformIndex() >= 0; }, 1.0f);
        EXPECT_EQ(state_->Bonus(), c.bonus);
        ASSERT_EQ(state_->LandingPlatformIndex(), kStep + c.bonus);
        EXPECT_FLOAT_EQ(state_->FlightTime(), static_cast<float>(kStep + c.bonus) / 3.0f + 2.0f);
        const int flightFrames = StepUntil([this] { return scores_.size() == 1; }, 12.0f);
        // The won menu follows 1.5 s after the landing. Without a bonus that is 3.33 + 1.5 = 4.83
        // s, or 290 frames.
        EXPECT_NEAR(flightFrames, std::lround((state_->FlightTime() + 1.5f) * kFps), 3);
        const Engine::Vector3 platform = row_->EndGamePlatforms()[static_cast<std::size_t>(kStep + c.bonus)]->transform()->position();
        // The platform's real position is compared: index 4 lies at z = 20 + 4 x 4 = 36 and index
        // 5 at 40.
        EXPECT_NEAR(enemy_->transform()->position().z, platform.z, 0.5f);
        // Hair length 10 + 5 x 4 = 30, plus 10 with the bonus, into a money value of 0.
        ASSERT_EQ(scores_.size(), 1u);
        EXPECT_EQ(scores_[0], 30 + 10 * c.bonus);
        EXPECT_EQ(label_->CurrentMoneyProgressBarValue(), static_cast<float>(30 + 10 * c.bonus));
        // Three more seconds would show a second win caused by a timer or tween that was left
        // running.
        Settle(3.0f);
        EXPECT_EQ(scores_.size(), 1u) << "the level is won once";
        // The level is dropped at the end of each case, so the next Build does not share a scene
        // with the old runner and row.
        Reload();
    }
}

TEST_F(HalvixFinishSlap, WithoutThePlatformTheEnemyDoesNotFlyAndTheLevelIsWonAtOnce) {
    // Step 5 asks for index 5 in a row of three, so there is no platform to fly to. The landing
    // index stays at -1, and the level must still be won with the hair length of 10 + 5 x 5 = 35.
    Build(5, 3);
    EnterAndApproach(0);
    StepUntil([this] { return state_->HasSlapped(); }, 5.0f);
    const int frames = StepUntil([this] { return !scores_.empty(); }, 3.0f);
    // The delay of 500 ms is 30 frames, with two more allowed for the steps around it.
    EXPECT_LE(frames, 32) << "0.5 s movement delay, then at once";
    EXPECT_EQ(state_->LandingPlatformIndex(), -1);
    EXPECT_EQ(scores_, std::vector<int>{35});
}

TEST_F(HalvixFinishSlap, AReloadDuringTheMeterOrTheFlightLeavesNothingRunning) {
    // One second falls inside the 3 s meter. 4.5 s is past the meter and the half-second delay,
    // about a second into a flight of at least 6 / 3 + 2 = 4 s.
    for (const float extra : {1.0f, 4.5f}) {  // in the meter; in the flight
        SCOPED_TRACE(extra);
        scores_.clear();
        Build(6, 8);
        EnterAndApproach(7);
        Settle(extra);
        Reload();
        // Twelve seconds outlast whatever was left of the finish, so a surviving timer would have
        // reached the won menu by now.
        Settle(12.0f);
        EXPECT_TRUE(scores_.empty());
        EXPECT_EQ(Tweening::TotalActiveTweens(), 0);
    }
}

// --- VIP finish ---

class HalvixVipFinish : public HalvixFinishes {
protected:
    void Build(int step, int platforms, float moneyValue) {
        BuildRunner(step);
        row_ = Row<VipEndGamePlatform>("Vip", platforms, 3.0f);
        for (const auto& entry : row_->EndGamePlatforms()) {
            auto* platform = static_cast<VipEndGamePlatform*>(entry.get());
            // Each platform gets eight pieces, which is two rows of four, the arrangement that
            // SpawnMoney works on.
            std::vector<Engine::Ref<GameObject>> pieces;
            for (int i = 0; i < 8; ++i) {
                GameObject* piece = GameObject::Create("Money" + std::to_string(i), platform->transform());
                piece->AddComponent<MoneyCollectable>()->impactValue = moneyValue;
                pieces.emplace_back(piece);
            }
            platform->SetMoneyList(std::move(pieces));
        }
        (void)platforms;
        // Children are returned in the order they were created, so the last entry is the platform
        // that Row marked as last. Only that one is given a chest.
        VipEndGamePlatform* last = row_->gameObject()->GetComponentsInChildren<VipEndGamePlatform>().back();
        GameObject* chestGo = GameObject::Create("Chest", last->transform());
        chestLid_ = GameObject::Create("Lid", chestGo->transform());
        chest_ = chestGo->AddComponent<EndGameChest>();
        SetRef(*chest_, "chestTop", chestLid_);
        SetRef(*last, "chest", chest_);
        GameObject* go = GameObject::Create("VipFinish");
        go->AddComponent<Physics::BoxCollider>()->SetIsTrigger(true);
        state_ = go->AddComponent<VipFinishGameState>();
        state_->SetStateChangeCollider(go->GetComponent<Physics::Collider>());
        finish_ = MakeCarrier("VipGirl", go->transform());
        SetRef(*state_, "_carrierController", finish_);
        SetRef(*state_, "endGamePlatformGenerator", row_);
        runtime_.Step();
        log_.Clear();
    }
    // The cast is valid because this fixture fills its row with VipEndGamePlatform objects only.
    // The index is not checked.
    VipEndGamePlatform* At(int i) const { return static_cast<VipEndGamePlatform*>(row_->EndGamePlatforms()[static_cast<std::size_t>(i)].get()); }

    /// True once the chest's lid has opened (turned to -90 about x).
    bool ChestOpened() const {
        // A tolerance of one degree absorbs rounding, and a lid that is still turning counts as
        // closed.
        return Engine::Quaternion::Angle(chestLid_->transform()->localRotation(), Engine::Quaternion::Euler(-90, 0, 0)) < 1.0f;
    }

    EndGamePlatformGenerator* row_ = nullptr;
    EndGameChest* chest_ = nullptr;
    GameObject* chestLid_ = nullptr;
    VipFinishGameState* state_ = nullptr;
    CarrierController* finish_ = nullptr;
};

// A marked character hides the piece at row x 4 + column. In "xx.." and "...x" the first row hides
// pieces 0 and 1, and the second row hides 4 + 3 = 7. A pattern with one or three rows hides
// nothing, and characters past the fourth column are ignored.
TEST(VipPlatformMoney, ATwoRowSubPatternHidesItsMarkedPieces) {
    // This test uses no fixture, so it needs a runtime of its own, alive for as long as the
    // objects it creates.
    Engine::Runtime runtime;
    struct Case {
        std::vector<std::string> rows;
        std::vector<int> hidden;
    };
    const Case cases[] = {
        {{"xx..", "...x"}, {0, 1, 7}},
        {{"....", "xxxx"}, {4, 5, 6, 7}},
        {{"x"}, {}},
        {{"x", "x", "x"}, {}},
        {{"xxxxxx", ""}, {0, 1, 2, 3}},  // at most four columns
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows.size());
        auto* platform = GameObject::Create("Vip")->AddComponent<VipEndGamePlatform>();
        std::vector<Engine::Ref<GameObject>> pieces;
        for (int i = 0; i < 8; ++i) pieces.emplace_back(GameObject::Create("Money", platform->transform()));
        platform->SetMoneyList(pieces);
        // The template is null because these platforms do not create money. They only switch their
        // existing pieces off.
        platform->SpawnMoney(nullptr, SubPattern{c.rows});
        for (int i = 0; i < 8; ++i) {
            const bool hidden = std::find(c.hidden.begin(), c.hidden.end(), i) != c.hidden.end();
            EXPECT_EQ(pieces[static_cast<std::size_t>(i)]->activeSelf(), !hidden) << i;
        }
    }
}

TEST_F(HalvixVipFinish, TheScoreIsTheMoneyCollectedTruncated) {
    struct Case {
        int pieces;
        int score;
    };
    // Three pieces of 2.5 make 7.5, which is cut to 7. The hair length of 20 is not added, unlike
    // in the slap finish.
    for (const Case c : {Case{0, 0}, Case{4, 10}, Case{3, 7}}) {
        SCOPED_TRACE(c.pieces);
        scores_.clear();
        Build(2, 4, 2.5f);  // hair 20: platform 1 of the scores 10, 20, 30, 40
        runner_->ChangeBaseGameState(state_);
        // A few frames let the finish begin before any money is credited.
        Settle(0.1f);
        // In spite of its name, this call adds to the running total: four calls with 2.5 make the
        // 10 that the table expects.
        for (int i = 0; i < c.pieces; ++i) label_->SetCurrentMoneyProgressBarValue(2.5f);
        StepUntil([this] { return !scores_.empty(); }, 15.0f);
        ASSERT_EQ(scores_.size(), 1u);
        EXPECT_EQ(scores_[0], c.score);
        EXPECT_EQ(state_->CurrentSelectedEndGamePlatform(), At(1));
        EXPECT_TRUE(At(0)->SelectedEndGamePlatform());
        EXPECT_TRUE(row_->ContactedEndGamePlatforms().empty()) << "VIP platforms do not join the contacted list";
        EXPECT_FALSE(ChestOpened()) << "no chest opens away from the last platform";
        Reload();
    }
}

TEST_F(HalvixVipFinish, TheLastPlatformSelectsOnlyTheOneBeforeItAndOpensItsChest) {
    Build(6, 4, 1.0f);  // hair 40: the last platform
    runner_->ChangeBaseGameState(state_);
    // The wait ends as soon as the platform is chosen, before the walk there is over, so the chest
    // can be checked both closed and open.
    StepUntil([this] { return state_->CurrentSelectedEndGamePlatform() != nullptr; }, 3.0f);
    EXPECT_EQ(state_->CurrentSelectedEndGamePlatform(), At(3));
    // This differs from the ordinary finish, where a last platform also selects the one two before
    // it.
    EXPECT_FALSE(At(1)->SelectedEndGamePlatform()) << "no selection two before the last";
    EXPECT_TRUE(At(2)->SelectedEndGamePlatform());
    EXPECT_FALSE(ChestOpened());
    StepUntil([this] { return !scores_.empty(); }, 15.0f);
    EXPECT_TRUE(ChestOpened()) << "the chest opens on arrival, 3 s before the win";
    // The test credits no money to the label, so the score is 0. Opening the chest must not change
    // that.
    EXPECT_EQ(scores_, std::vector<int>{0});
}

TEST_F(HalvixVipFinish, AReloadDuringTheWalkLeavesNothingRunning) {
    Build(3, 6, 1.0f);
    runner_->ChangeBaseGameState(state_);
    Settle(3.0f);  // the walk started at 2.7 s
    Reload();
    // Ten seconds are enough for a walk or a win timer that survived the reload to show itself.
    Settle(10.0f);
    EXPECT_TRUE(scores_.empty());
    EXPECT_EQ(Tweening::TotalActiveTweens(), 0);
}

// --- painting finish ---

class HalvixPaintingFinish : public HalvixFinishes {
protected:
    void Build() {
        GameObject* brushGo = GameObject::Create("Brush");
        // The brush stays inactive until its path and its wig are assigned.
        brushGo->SetActive(false);
        brushGo->AddComponent<Splines::SplineFollower>()->SetSpline(RunnerTest::MakeStraightPath(100.0f));
        brush_ = brushGo->AddComponent<BrushPlayer>();
        // The collider sits on the brush object itself. The finish looks for the brush on the
        // object that touched it, so a collider on a child does not start it.
        brushGo->AddComponent<Physics::SphereCollider>();
        GameObject* wigGo = GameObject::Create("TargetWig");
        wig_ = wigGo->AddComponent<PaintableTargetHair>();
        // The rack is a child of the wig, so it would travel along unless the finish detaches it.
        rack_ = GameObject::Create("WigRack", wigGo->transform());
        SetRef(*wig_, "wigRack", rack_);
        SetRef(*brush_, "paintableTargetHair", wig_);
        brushGo->SetActive(true);
        GameObject* finishGo = GameObject::Create("PaintingFinish");
        finishGo->transform()->SetPosition(Engine::Vector3(0, 0, 30));
        finishGo->AddComponent<Physics::BoxCollider>()->SetIsTrigger(true);
        finish_ = finishGo->AddComponent<PaintingFinishGameState>();
        character_ = GameObject::Create("Character", finishGo->transform())->AddComponent<Effects::Animator>();
        head_ = GameObject::Create("Head", character_->transform())->transform();
        // The head is two units above the character, so the wig has to be moved to the head and
        // not just to the character's origin.
        head_->SetLocalPosition(Engine::Vector3(0, 2, 0));
        SetRef(*finish_, "character", character_);
        SetRef(*finish_, "hairTarget", head_);
        runtime_.Step();
    }

    BrushPlayer* brush_ = nullptr;
    PaintableTargetHair* wig_ = nullptr;
    GameObject* rack_ = nullptr;
    PaintingFinishGameState* finish_ = nullptr;
    Effects::Animator* character_ = nullptr;
    Engine::Transform* head_ = nullptr;
};

TEST_F(HalvixPaintingFinish, OnlyTheBrushStartsItOnceAndTheWigLandsForTheFixedScore) {
    Build();
    // A collider without a brush, and one on a child of the brush, leave the finish unused.
    auto* stranger = GameObject::Create("Stranger")->AddComponent<Physics::BoxCollider>();
    // Contacts are made by calling the trigger handler directly, so the test decides which
    // collider arrives and when.
    finish_->OnTriggerEnter(*stranger);
    auto* part = GameObject::Create("BrushPart", brush_->transform())->AddComponent<Physics::BoxCollider>();
    finish_->OnTriggerEnter(*part);
    EXPECT_FALSE(finish_->CollisionControl());

    finish_->OnTriggerEnter(*brush_->GetComponent<Physics::Collider>());
    EXPECT_TRUE(finish_->CollisionControl());
    // The finish is marked as used by the first contact, so trying again is refused and the wig
    // does not start a second flight.
    EXPECT_FALSE(finish_->TryStart(brush_)) << "a second contact is ignored";
    Settle(0.1f);
    EXPECT_EQ(wig_->transform()->parent(), head_);
    EXPECT_NE(rack_->transform()->parent(), wig_->transform()) << "the rack stays behind";
    // This is 0.8 s after the contact: past the 0.7 s move to the head but still inside the drop,
    // which ends at about 1.45 s.
    Settle(0.7f);
    EXPECT_FALSE(finish_->HasLanded());
    StepUntil([this] { return finish_->HasLanded(); }, 2.0f);
    // The wig is a child of the head by now, so a local offset of zero means that it sits exactly
    // on it.
    EXPECT_NEAR(wig_->transform()->localPosition().y, 0.0f, 1e-3f);
    EXPECT_NEAR(wig_->transform()->localPosition().z, 0.0f, 1e-3f);
    // 0.7 s to the head, 0.75 s drop, 1.5 s to the won menu: 2.95 s from the contact.
    const int frames = StepUntil([this] { return !scores_.empty(); }, 3.0f);
    // The frames are counted from the landing, so the 1.5 s wait for the won menu is 90 frames
    // whatever the flight took.
    EXPECT_NEAR(frames, 90, 2);
    EXPECT_EQ(scores_, std::vector<int>{PaintingFinishGameState::kScore});
    EXPECT_EQ(scores_[0], 100);
}

TEST_F(HalvixPaintingFinish, AReloadDuringTheDropLeavesNothingRunning) {
    Build();
    // Starting the finish directly gives the same sequence without a collider.
    finish_->TryStart(brush_);
    // One second is past the 0.7 s move and inside the 0.75 s drop, so the reload catches a tween
    // in progress.
    Settle(1.0f);
    Reload();
    // Less than 2 s of the sequence was left, so 4 s would reveal a win that still came through.
    Settle(4.0f);
    EXPECT_TRUE(scores_.empty());
    EXPECT_EQ(Tweening::TotalActiveTweens(), 0);
}

}  // namespace

// The ending choice and the scoring platforms: numbering, scores, labels, colours, money patterns, the
// selection and the one-time touch reaction.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effects/material.h"
#include "effects/renderer.h"
#include "effects/text_mesh.h"
#include "engine/engine.h"
#include "framework/HalvixFrameworkSettings.h"
#include "minigames/EndGame.h"
#include "minigames/FinishGameState.h"
#include "runner/BasePlayerController.h"
#include "runner/RunnerSettingsSource.h"
#include "spline/spline_computer.h"
#include "spline/spline_positioner.h"
#include "test_support/fields.h"
#include "test_support/game_state.h"

using namespace HalvixGames;

namespace {

using TestSupport::SetField;
using TestSupport::SetRef;

/// A money-grid platform that records what the layout hands it.
class RecordingPlatform : public BaseEndGamePlatform {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Tests.RecordingPlatform";
    // Nothing is placed. The rows are copied and the call is counted, so a test can tell a
    // platform that was skipped from one that received a pattern.
    void SpawnMoney(const Engine::Template* money, const SubPattern& pattern) override {
        (void)money;
        rows = pattern.subPatternList;
        ++spawned;
    }
    // This holds the rows of the latest call only, while spawned adds up over every call.
    std::vector<std::string> rows;
    int spawned = 0;
    // The type is described with the platform class as its base. Row sets fields of that base by
    // name, such as isLastPlatform.
    static void Describe(Engine::TypeBuilder<RecordingPlatform>& t) { t.Name(std::string(kTypeName)).Base<BaseEndGamePlatform>(); }
};

class EndGameTest : public ::testing::Test {
protected:
    // The reset runs before the body of each test as well as after it, so a test does not depend
    // on the one before it having tidied up.
    EndGameTest() { TestSupport::ResetProcessState(); }
    ~EndGameTest() override { TestSupport::ResetProcessState(); }

    /// A generator with count platforms (the last one marked last when lastFlag), not yet started.
    EndGamePlatformGenerator* Row(int count, float divider, std::vector<Engine::Color> colors, bool lastFlag = true) {
        Engine::GameObject* root = Engine::GameObject::Create("DefaultEnding");
        // The root stays inactive while references, fields and platforms are filled in, so the
        // generator does not start half set up.
        root->SetActive(false);
        auto* generator = root->AddComponent<EndGamePlatformGenerator>();
        bar_ = Engine::ScriptableObject::CreateInstance<ProgressBarSettings>();
        // These two values feed the score step. With the divider 8 used by most tests the step is
        // a round 10, which makes platform i worth 10 x (i + 1).
        bar_->SetInitialLength(10);
        bar_->SetLengthPerCollectable(5);
        tweens_ = Engine::ScriptableObject::CreateInstance<EndGameTweenController>();
        tweens_->colors = std::move(colors);
        SetRef(*generator, "progressBarSettings", bar_.get());
        SetRef(*generator, "tweenController", tweens_.get());
        SetField(*generator, "textDivider", divider);
        SetField(*generator, "textPrefix", "x");
        SetField(*generator, "textPostfix", "!");
        for (int i = 0; i < count; ++i) {
            Engine::GameObject* go = Engine::GameObject::Create("Platform" + std::to_string(i), root->transform());
            go->transform()->SetLocalPosition(Engine::Vector3(0, 0, 4.0f * static_cast<float>(i)));
            auto* platform = go->AddComponent<RecordingPlatform>();
            auto* renderer = go->AddComponent<Effects::MeshRenderer>();
            auto* material = Engine::ScriptableObject::CreateInstance<Effects::Material>();
            // Black is in none of the colour lists the tests pass, so a platform that is still
            // black was not coloured by the layout.
            material->SetColor(BaseEndGamePlatform::kAlbedoColor, Engine::Color::black);
            renderer->SetMaterial(material);
            auto* label = Engine::GameObject::Create("Label", go->transform())->AddComponent<Effects::TextMesh3D>();
            SetRef(*platform, "endGameMeshRenderer", renderer);
            SetRef(*platform, "multiplierText", label);
            // Without the flag the final platform is treated like the others. With it, the layout
            // gives that platform neither a colour nor money.
            if (lastFlag && i == count - 1) SetField(*platform, "isLastPlatform", true);
        }
        root->SetActive(true);  // only active platforms are laid out
        return generator;
    }

    // The cast holds only for platforms that Row created itself. The index is not checked, and the
    // tests lay the row out before calling this.
    static RecordingPlatform* At(EndGamePlatformGenerator* g, int i) {
        return static_cast<RecordingPlatform*>(g->EndGamePlatforms()[static_cast<std::size_t>(i)].get());
    }

    Engine::Runtime runtime_;
    Engine::LogCapture log_;
    // These are kept as members so that a test can change them after Row returns, as the money
    // test does with its templates and patterns. A second call to Row replaces both.
    Engine::Ref<ProgressBarSettings> bar_;
    Engine::Ref<EndGameTweenController> tweens_;
};

TEST_F(EndGameTest, PlatformsAreNumberedScoredLabelledAndColouredInTurn) {
    const Engine::Color a = Engine::Color::red, b = Engine::Color::green, c = Engine::Color::blue;
    // There are five platforms and three colours, so the fourth platform starts the colours again.
    // It has id 3, score 40, the label "x40!" and the first colour.
    EndGamePlatformGenerator* row = Row(5, 8, {a, b, c});
    row->LayoutPlatforms();
    ASSERT_EQ(row->EndGamePlatforms().size(), 5u);
    EXPECT_EQ(row->ScoreStep(), 10);  // (10 + 14 x 5) / 8
    const Engine::Color expected[] = {a, b, c, a, Engine::Color::black};  // the last keeps its own colour
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        RecordingPlatform* p = At(row, i);
        EXPECT_EQ(p->Id(), i);
        EXPECT_EQ(p->PlatformScore(), 10.0f * static_cast<float>(i + 1));
        EXPECT_EQ(p->MultiplierText()->text(), "x" + std::to_string(10 * (i + 1)) + "!");
        EXPECT_EQ(p->MeshColor(), expected[i]);
        EXPECT_EQ(p->Generator(), row);
    }
}

// The base length is 80 in every case. Divided by 7 it gives 11.43, cut to 11, so the second
// platform scores 22. A divider of 1e-30 would give a step far beyond the range of an int, and it
// must end as 0 just like a zero or negative divider.
TEST_F(EndGameTest, BadAuthoredLayoutValuesAreGuarded) {
    struct Case {
        const char* name;
        float divider;
        int step;
    };
    for (const Case& c : {Case{"a divider of 7 truncates", 7, 11}, Case{"zero divider", 0, 0}, Case{"negative divider", -2, 0},
                          Case{"tiny divider", 1e-30f, 0}}) {
        SCOPED_TRACE(c.name);
        // Each case lays out a fresh row with an empty colour list, so the fallback for missing
        // colours is tested along with the divider.
        EndGamePlatformGenerator* row = Row(2, c.divider, {});
        row->LayoutPlatforms();  // no colours: logged, platforms keep theirs
        EXPECT_EQ(row->ScoreStep(), c.step);
        EXPECT_EQ(At(row, 1)->PlatformScore(), static_cast<float>(2 * c.step));
        EXPECT_EQ(At(row, 0)->MeshColor(), Engine::Color::black);
    }
    EXPECT_GT(log_.Count(Engine::LogType::Error), 0u);
}

TEST_F(EndGameTest, OneDrawnPatternGivesEveryPlatformButTheLastItsRows) {
    EndGamePlatformGenerator* row = Row(3, 8, {Engine::Color::red});
    row->LayoutPlatforms();
    row->LayoutMoney();  // no money templates: nothing
    EXPECT_EQ(At(row, 0)->spawned, 0);

    // One template is enough to get past the early return for an empty list. The recording
    // platforms ignore the template itself.
    tweens_->moneyCollectableTemplates.emplace_back(Engine::Template::Create("Money"));
    Pattern pattern;
    // Two sub-patterns are enough for three platforms, because the last one gets no money.
    // Platform i takes the sub-pattern at index i.
    pattern.patternList = {SubPattern{{"xx..", "...x"}}, SubPattern{{"x"}}};
    // With a single pattern in the list there is only one that can be drawn, so the expected rows
    // are certain.
    tweens_->moneyPatternList = {pattern};
    row->LayoutMoney();
    EXPECT_EQ(At(row, 0)->rows, (std::vector<std::string>{"xx..", "...x"}));
    EXPECT_EQ(At(row, 1)->rows, (std::vector<std::string>{"x"}));
    EXPECT_EQ(At(row, 2)->spawned, 0);

    tweens_->moneyPatternList[0].patternList.resize(1);  // too short for the row: logged, the rest get none
    // The count is taken before the call so that the check can ask for exactly one new error.
    // Platform 0 still receives its rows a second time, while platform 1 stays at one call because
    // its sub-pattern is gone.
    const std::size_t errors = log_.Count(Engine::LogType::Error);
    row->LayoutMoney();
    EXPECT_EQ(At(row, 0)->spawned, 2);
    EXPECT_EQ(At(row, 1)->spawned, 1);
    EXPECT_EQ(log_.Count(Engine::LogType::Error), errors + 1);
}

TEST_F(EndGameTest, SelectionAndTheCurrentSelectedPlatform) {
    EndGamePlatformGenerator* row = Row(4, 8, {Engine::Color::red});
    row->LayoutPlatforms();
    EXPECT_EQ(row->CurrentSelectedEndGamePlatform(), nullptr);
    // An index below zero selects the first platform and logs nothing. The single error counted at
    // the end of the test belongs to the index past the end.
    row->SelectPlatform(-1);
    EXPECT_TRUE(At(row, 0)->SelectedEndGamePlatform());
    EXPECT_EQ(row->CurrentSelectedEndGamePlatform(), At(row, 0));
    row->SelectPlatform(2);
    EXPECT_EQ(row->CurrentSelectedEndGamePlatform(), At(row, 2));
    row->SelectPlatform(3);  // the last platform: the one before it stands in
    EXPECT_EQ(row->CurrentSelectedEndGamePlatform(), At(row, 2));
    row->SelectPlatform(9);  // past the end: logged, nothing changes
    EXPECT_EQ(log_.Count(Engine::LogType::Error), 1u);
}

TEST_F(EndGameTest, APlatformTouchedTwiceReactsOnceAndIsListedOnce) {
    // The row is created empty because this test needs real EndGamePlatform objects, not the
    // recording ones. They are added under the root by hand before the layout.
    EndGamePlatformGenerator* row = Row(0, 8, {Engine::Color::red});
    auto* first = Engine::GameObject::Create("P0", row->transform())->AddComponent<EndGamePlatform>();
    auto* second = Engine::GameObject::Create("P1", row->transform())->AddComponent<EndGamePlatform>();
    row->gameObject()->SetActive(true);
    row->LayoutPlatforms();
    row->SelectPlatform(1);
    auto* runner = Engine::GameObject::Create("Runner")->AddComponent<PlayerController>();
    // The touches are made by direct calls, so no colliders or physics frames are needed. The
    // repeated touch must not add a second entry, and the list must keep the order of first
    // contact.
    first->TriggerEnter(runner);
    first->TriggerEnter(runner);
    second->TriggerEnter(runner);
    EXPECT_TRUE(first->IsTriggered());
    ASSERT_EQ(row->ContactedEndGamePlatforms().size(), 2u);
    EXPECT_EQ(row->ContactedEndGamePlatforms()[0].get(), first);
    EXPECT_EQ(row->ContactedEndGamePlatforms()[1].get(), second);
}

// Only the exact values 1 and 2 choose the VIP and slap endings. Anything else, including 3 and
// the fraction 1.5, falls back to the default ending.
TEST_F(EndGameTest, TheSettingChoosesOneEndingAtTheEndOfTheTrack) {
    struct Case {
        float index;
        int shown;  // 0 default, 1 VIP, 2 slap
    };
    for (const Case c : {Case{0, 0}, Case{3, 0}, Case{1.5f, 0}, Case{1, 1}, Case{2, 2}}) {
        SCOPED_TRACE(c.index);
        // The setting is written through its registered field. The assertion stops the test if the
        // field rejects the value, since every later check would then describe the wrong setting.
        ASSERT_TRUE(Engine::Registry::TypeOf<HalvixFrameworkSettings>()->FindField("endGameIndex")->Set(*RunnerSettingsSource(), c.index));
        Engine::GameObject* level = Engine::GameObject::Create("Level");
        // The level is activated only after the controller has its track and its three endings,
        // because it makes its choice when it starts.
        level->SetActive(false);
        auto* track = Engine::GameObject::Create("Track", level->transform())->AddComponent<Splines::SplineComputer>();
        // The track ends at z = 100, which is where the chosen ending must be found.
        track->SetPoints({Splines::SplinePoint(Engine::Vector3(0, 0, 0)), Splines::SplinePoint(Engine::Vector3(0, 0, 100))});
        std::vector<Engine::GameObject*> endings;
        for (const char* name : {"Default", "Vip", "Slap"}) {
            Engine::GameObject* go = Engine::GameObject::Create(name, level->transform());
            go->AddComponent<Splines::SplinePositioner>();
            endings.push_back(go);
        }
        auto* controller = level->AddComponent<EndGameController>();
        controller->SetTrackPath(track);
        controller->SetDefaultEndGame(endings[0]);
        controller->SetVipEndGame(endings[1]);
        controller->SetSlapEndGame(endings[2]);
        level->SetActive(true);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(endings[static_cast<std::size_t>(i)]->activeSelf(), i == c.shown) << i;
        EXPECT_NEAR(endings[static_cast<std::size_t>(c.shown)]->transform()->position().z, 100.0f, 0.01f);
        // The level is destroyed at once, so its controller and endings are gone before the next
        // case builds its own.
        Engine::DestroyImmediate(level);
    }
    // An ending without a positioner stays hidden.
    ASSERT_TRUE(Engine::Registry::TypeOf<HalvixFrameworkSettings>()->FindField("endGameIndex")->Set(*RunnerSettingsSource(), 0.0f));
    Engine::GameObject* bare = Engine::GameObject::Create("Bare");
    auto* controller = Engine::GameObject::Create("Level")->AddComponent<EndGameController>();
    controller->SetDefaultEndGame(bare);
    // This controller was added to an active object before it had an ending, so the choice is made
    // by calling Initialize by hand.
    controller->Initialize();
    EXPECT_FALSE(bare->activeSelf());
}

// A platform whose band holds the length wins. Otherwise the nearest score is taken and the length
// is reported as outside. With a third argument of 10, a length of 63 is 3 away from 60 and counts
// as inside, while 46 is 6 away from 40 and 14 from 60, so it is outside and goes to 40 at index
// 1.
TEST_F(EndGameTest, TheHairLengthChoosesThePlatformInOrNearestToItsBand) {
    struct Case {
        const char* name;
        float length;
        int index;
        bool outside;
    };
    const std::vector<float> scores{20, 40, 60, 80};
    const Case cases[] = {
        {"on a score", 60, 2, false},
        {"inside the band", 63, 2, false},
        {"exactly half a step away matches nothing: nearest, higher index on the tie", 50, 2, true},
        {"between bands, nearer the lower", 46, 1, true},
        {"below every score", 3, 0, true},
        {"above every score", 500, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This starts as false, so a true value can only have come from the call.
        bool outside = false;
        EXPECT_EQ(FinishGameState::ChoosePlatformIndex(scores, c.length, 10, &outside), c.index);
        EXPECT_EQ(outside, c.outside);
    }
    // Two platforms within the band: the higher index wins.
    EXPECT_EQ(FinishGameState::ChoosePlatformIndex({20, 24, 60}, 22, 10), 1);
    // An empty row and a length that is not a number both give -1. Callers have to test for that
    // before using the result as an index.
    EXPECT_EQ(FinishGameState::ChoosePlatformIndex({}, 22, 10), -1);
    EXPECT_EQ(FinishGameState::ChoosePlatformIndex({20}, std::nanf(""), 10), -1);

    // The score is the length cut towards zero. Lengths that are negative or not a number become
    // 0, so they do not turn into a meaningless score.
    EXPECT_EQ(FinishGameState::ScoreFor(37.9f), 37);
    EXPECT_EQ(FinishGameState::ScoreFor(std::nanf("")), 0);
    EXPECT_EQ(FinishGameState::ScoreFor(-4), 0);
}

// The chosen platform selects itself and the one before it. A length of 30 picks index 2 and so
// selects 1 and 2, while 10 picks index 0, which has nothing before it. A platform marked last
// reaches back one further if the row is long enough: 40 picks index 3 and selects 1, 2 and 3.
TEST_F(EndGameTest, TheChosenPlatformSelectsItsNeighbours) {
    struct Case {
        int platforms;
        bool lastFlag;
        float length;
        std::vector<bool> selected;
    };
    // Scores are 10, 20, 30 ... (step 10) with bands of 2.5 on either side.
    const Case cases[] = {
        {4, false, 30, {false, true, true, false}},
        {4, false, 10, {true, false, false, false}},
        {2, true, 20, {true, true}},             // a last platform with index 1 selects 0 and 1
        {4, true, 40, {false, true, true, true}},  // the last platform also selects the one two before
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        EndGamePlatformGenerator* row = Row(c.platforms, 8, {Engine::Color::red}, c.lastFlag);
        row->LayoutPlatforms();
        auto* state = Engine::GameObject::Create("Finish")->AddComponent<FinishGameState>();
        SetRef(*state, "endGamePlatformGenerator", row);
        // The choice is made by a direct call, so no runner is needed. Each length in the table
        // equals a score exactly, which is why the chosen platform's score can be compared with
        // it.
        BaseEndGamePlatform* chosen = state->GetCalculatedEndGamePlatform(c.length);
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(chosen->PlatformScore(), c.length);
        for (int i = 0; i < c.platforms; ++i) EXPECT_EQ(At(row, i)->SelectedEndGamePlatform(), c.selected[static_cast<std::size_t>(i)]) << i;
    }
}

TEST_F(EndGameTest, AFinishWithoutARunnerStillWinsOnceWithTheScore) {
    std::vector<int> scores;
    // The handler appends each score it is given, so the size of the list is the number of times
    // the level was won.
    FinishGameState::SetWonMenuInit([&](int score) { scores.push_back(score); });
    auto* state = Engine::GameObject::Create("Finish")->AddComponent<FinishGameState>();
    state->OnEnter();
    // The second entry must change nothing. With no runner there is no hair length to read, and
    // the score is 0.
    state->OnEnter();
    EXPECT_TRUE(state->HasWon());
    EXPECT_EQ(scores, std::vector<int>{0});
}

}  // namespace

// The registration stands outside the unnamed namespace, whose types are still visible in the rest
// of this source file.
HX_REGISTER(RecordingPlatform);

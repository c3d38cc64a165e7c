// The game manager on the runner demo scene: play starts a frame after Playing and only once the main
// camera's blend has ended; its advertisement requests and watched-ad events reach the ad sink in order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera/brain.h"
#include "engine/content.h"
#include "engine/engine.h"
#include "foundation/GameManager.h"
#include "foundation/GameService.h"
#include "foundation/Halvix.h"
#include "interface/CameraService.h"
#include "minigames/GameEventSO.h"
#include "runner/BasePlayerController.h"
#include "runner/CharacterStates.h"

#include "test_support/game_ads.h"

using namespace HalvixGames;

namespace {

using TestSupport::AdJournal;

// Loads the runner demo scene, drives it frame by frame with Runtime::Step and watches the game
// manager through its events, the runner's state and speed, and a journal of ad calls. The
// constructor clears the services and sets the ad sink before the scene is loaded, then steps one
// frame and looks up the manager and the runner. Tests change the game state through GameService
// or call the manager directly, then count frames to check when the effect appears. The sink is
// set through a static call, so the destructor has to take it back.
class HalvixGameManager : public ::testing::Test {
protected:
    HalvixGameManager() {
        Halvix::Clear();
        GameManager::SetAds(&ads_);
        Engine::Content::Install();
        // gtest's ASSERT macros cannot be used in a constructor, so a failed load does not stop
        // here. The tests therefore check manager_ themselves before using it.
        EXPECT_NE(Engine::SceneManager::LoadScene("RunnerDemo"), nullptr);
        runtime_.Step();
        manager_ = Engine::FindObjectOfType<GameManager>();
        runner_ = Engine::FindObjectOfType<PlayerController>();
    }
    ~HalvixGameManager() override {
        // The manager's static sink refers to ads_, so it must be reset while that member still
        // exists.
        GameManager::SetAds(nullptr);
        Halvix::Clear();
    }

    // Members are destroyed in reverse order, so the runtime goes last, after ads_. By then the
    // sink is already null.
    Engine::Runtime runtime_;
    AdJournal ads_;
    GameManager* manager_ = nullptr;
    PlayerController* runner_ = nullptr;
};

}  // namespace

TEST_F(HalvixGameManager, PlayStartsAFrameAfterPlayingAndOnlyOnceTheCameraBlendHasEnded) {
    ASSERT_NE(manager_, nullptr);
    ASSERT_NE(runner_, nullptr);
    EXPECT_EQ(manager_->PlayerController(), runner_);
    auto* cameras = Halvix::GetService<CameraService>();
    ASSERT_NE(cameras, nullptr);
    Cameras::CameraBrain* brain = cameras->MainCameraBrain();
    ASSERT_NE(brain, nullptr);
    int gameStarted = 0;
    manager_->GetGameEventSO()->OnGameStarted().Subscribe([&gameStarted]() { ++gameStarted; });
    int playStarted = 0;
    manager_->PlayStarted().Subscribe([&playStarted]() { ++playStarted; });

    // A camera switch on the same change makes the brain blend (its default blend is 1 s).
    cameras->SetVirtualCamera(cameras->GamePlayingVirtualCamera());
    // The camera is switched before the state change, so the blend is under way in the next frame,
    // when play could otherwise begin.
    Halvix::GetService<GameService>()->StartGame();
    EXPECT_EQ(runner_->CurrentState(), nullptr) << "never in the frame of the change";
    runtime_.Step();
    ASSERT_TRUE(brain->IsBlending());
    int frames = 1;
    // The limit of 200 frames ends the loop if the blend never finishes, so the test fails and
    // does not hang.
    while (brain->IsBlending() && frames < 200) {
        EXPECT_EQ(runner_->CurrentState(), nullptr) << "not while the camera blends, frame " << frames;
        runtime_.Step();
        ++frames;
    }
    // A second takes about 60 steps, so more than 50 frames shows that nearly the whole blend was
    // waited for without fixing the exact frame.
    EXPECT_GT(frames, 50) << "the 1 s blend held play";
    // Play may begin a frame after the blend is seen to end, so one more step is given before the
    // state is checked.
    runtime_.Step();
    ASSERT_NE(runner_->CurrentState(), nullptr);
    EXPECT_EQ(runner_->CurrentState()->name(), AutoRunWhileHorizontalMovementState::kStateName);
    EXPECT_EQ(gameStarted, 1);
    EXPECT_EQ(playStarted, 1);

    // A resume is a new assignment of Playing: the sequence runs again (the run state is already current).
    Halvix::GetService<GameService>()->PauseGame();
    Halvix::GetService<GameService>()->ResumeGame();
    runtime_.Step();
    runtime_.Step();
    EXPECT_EQ(gameStarted, 2);
}

TEST_F(HalvixGameManager, AdRequestsWrapTheWatchedEventBeforeTheCallerAndCheckTheRatingForInterstitials) {
    ASSERT_NE(manager_, nullptr);
    const GameManager::Parameters params = GameManager::PlacementParameters("keepItHairType_rewarded", {{"hairType", "Braid"}});
    // One parameter is passed in, and the placement id, level and level index are added to it, as
    // the expected text below shows.
    EXPECT_EQ(params.size(), 4u);

    struct Case {
        bool rewarded;
        bool answer;
        bool withCallback;
        std::vector<std::string> expected;
    };
    const std::string p = " placementID=keepItHairType_rewarded hairType=Braid level= levelIndex=0";
    const std::vector<Case> cases = {
        {true, true, true, {"rewarded keepItHairType_rewarded", "event custom_rewarded_watched" + p, "callback 1"}},
        {true, false, true, {"rewarded keepItHairType_rewarded", "callback 0"}},
        {true, true, false, {"rewarded keepItHairType_rewarded", "event custom_rewarded_watched" + p}},
        {false, true, true,
         {"interstitial keepItHairType_rewarded rating", "event custom_interstitial_watched" + p, "callback 1"}},
        {false, false, true, {"interstitial keepItHairType_rewarded rating", "callback 0"}},
    };
    for (const Case& c : cases) {
        // The journal is shared by all cases, so it is emptied before each one.
        ads_.lines.clear();
        ads_.answer = c.answer;
        // Without a callback this stays an empty std::function, which throws when called, so the
        // manager has to check it first.
        GameManager::Completion callback;
        // The callback writes to the same journal as the sink, so one comparison checks the order
        // too: the watched event comes before the callback, and a refused ad gives no event.
        if (c.withCallback) callback = [this](bool result) { ads_.lines.push_back(std::string("callback ") + (result ? "1" : "0")); };
        if (c.rewarded)
            manager_->ShowRewarded("keepItHairType_rewarded", params, callback);
        else
            manager_->ShowInterstitial("keepItHairType_rewarded", params, callback);
        EXPECT_EQ(ads_.lines, c.expected) << "rewarded=" << c.rewarded << " answer=" << c.answer;
    }
}

TEST_F(HalvixGameManager, FinishStopsTheRunnerAtOnceAndEndsTheGameHalfASecondLater) {
    ASSERT_NE(manager_, nullptr);
    auto* game = Halvix::GetService<GameService>();
    game->StartGame();
    for (int i = 0; i < 30; ++i) runtime_.Step();
    ASSERT_GT(runner_->SplineFollower()->followSpeed(), 0.0f);
    manager_->FinishGame(true);
    // No frame is stepped in between, so the speed must be zero as soon as FinishGame returns.
    EXPECT_EQ(runner_->SplineFollower()->followSpeed(), 0.0f);
    // 29 steps are about 0.48 s, just short of the half second, and two more reach about 0.52 s.
    // Checking on both sides avoids depending on the exact frame.
    for (int i = 0; i < 29; ++i) runtime_.Step();
    EXPECT_EQ(game->CurrentGameState(), GameState::Playing);
    for (int i = 0; i < 2; ++i) runtime_.Step();
    // Passing true to FinishGame leads to Failed, so the flag marks a lost run.
    EXPECT_EQ(game->CurrentGameState(), GameState::Failed);
}

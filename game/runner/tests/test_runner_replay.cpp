// The demo scene played from finger scripts: the same script gives the same runner path, frame by frame,
// on every run, and a recording of a steered run replays into the path it recorded. The checked-in script's
// run is also pinned to fixed values, so a change that shifts every run alike is caught too.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "runner/BaseCharacterState.h"
#include "runner/BasePlayerController.h"
#include "runner/PlayerCollisionController.h"
#include "test_support/demo_run.h"
#include "test_support/state_hash.h"
#include "touch/input.h"
#include "touch/sources.h"

using namespace HalvixGames;

namespace {

constexpr int kFrames = 12 * 60;  // the whole track at the run speed, and a little more

struct RunResult {
    std::vector<std::uint64_t> hashes;  // one per frame
    std::vector<std::string> touched;
    std::vector<std::string> states;
    float maxSideways = 0.0f;
    double finalPercent = 0.0;
    int endFrame = -1;  // the first frame on which the runner stood at the end of the track
    int loadErrors = 0;
};

// One run of the demo scene with the given finger source (none: no finger at all).
RunResult PlayReplay(std::shared_ptr<Touch::Source> source, Touch::Recorder* recorder = nullptr) {
    RunResult result;
    TestSupport::DemoRun run;
    result.loadErrors = run.loadErrors();
    PlayerController* runner = run.runner();
    auto* sensor = Engine::FindObjectOfType<PlayerCollisionController>();
    if (runner == nullptr || sensor == nullptr || run.rig() == nullptr) {
        ADD_FAILURE() << "the demo scene lacks the runner, its sensor or the camera rig";
        return result;
    }
    sensor->ItemTouched().Subscribe([&](Engine::GameObject& go) { result.touched.push_back(go.name()); });
    runner->StateChanged().Subscribe(
        [&](BaseCharacterState*, BaseCharacterState* to) { result.states.push_back(to->name()); });

    if (recorder) recorder->Start();
    run.Start(std::move(source));
    Splines::SplineFollower* follower = runner->SplineFollower();
    run.Play(kFrames, [&](int frame) {
        result.hashes.push_back(run.FrameHash());
        result.maxSideways = std::max(result.maxSideways, std::fabs(runner->CurrentHorizontalValue()));
        if (result.endFrame < 0 && follower->percent() >= 1.0) result.endFrame = frame;
    });
    result.finalPercent = follower->percent();
    if (recorder) recorder->Stop();
    return result;
}

// A finger that weaves left and right across the screen while it holds, with a lift in the middle.
std::shared_ptr<Touch::HookSource> Weaver() {
    return std::make_shared<Touch::HookSource>([](int frame) -> std::optional<Engine::Vector2> {
        if (frame < 20 || (frame > 300 && frame < 330)) return std::nullopt;
        const float x = 540.0f + 300.0f * std::sin(static_cast<float>(frame) * 0.035f);
        return Engine::Vector2(x, 700.0f);
    });
}

std::string ReplayFile() { return std::string(HX_ASSETS_DIR) + "/../game/runner/tests/data/runner_demo_fingers.jsonl"; }

}  // namespace

TEST(HalvixRunnerReplay, DemoSceneLoadsCompleteAndTheRunnerRunsTheTrack) {
    const RunResult run = PlayReplay(nullptr);
    EXPECT_EQ(run.loadErrors, 0);
    EXPECT_EQ(run.states, (std::vector<std::string>{"AutoRunWhileHorizontalMovementState"}));
    EXPECT_DOUBLE_EQ(run.finalPercent, 1.0);  // the end of the main track
    EXPECT_EQ(run.maxSideways, 0.0f);
    // Straight down the middle it runs through the pick-ups placed there.
    EXPECT_FALSE(run.touched.empty());
}

TEST(HalvixRunnerReplay, ARecordedSteeredRunReplaysToTheSamePathEveryFrame) {
    Touch::Recorder recorder;
    const RunResult steered = PlayReplay(Weaver(), &recorder);
    ASSERT_FALSE(recorder.lines().empty());
    EXPECT_GT(steered.maxSideways, 1.0f);  // the finger really steered

    std::string script;
    for (const std::string& line : recorder.lines()) script += line + "\n";
    const RunResult first = PlayReplay(Touch::ScriptSource::FromText(script, "recording"));
    const RunResult second = PlayReplay(Touch::ScriptSource::FromText(script, "recording"));
    ASSERT_EQ(first.hashes.size(), steered.hashes.size());
    for (std::size_t i = 0; i < steered.hashes.size(); ++i) {
        ASSERT_EQ(first.hashes[i], steered.hashes[i]) << "replay left the recorded path at frame " << i;
        ASSERT_EQ(second.hashes[i], first.hashes[i]) << "two replays differ at frame " << i;
    }
    EXPECT_EQ(first.touched, steered.touched);

    // Another finger gives another path.
    const RunResult straight = PlayReplay(nullptr);
    EXPECT_NE(straight.hashes.back(), steered.hashes.back());
}

TEST(HalvixRunnerReplay, TheCheckedInFingerScriptGivesTheSamePathOnEveryRun) {
    auto load = [] {
        auto script = Touch::ScriptSource::FromFile(ReplayFile());
        EXPECT_TRUE(script->loaded());
        EXPECT_EQ(script->badLines(), 0);
        EXPECT_FALSE(script->events().empty());
        return script;
    };
    const RunResult first = PlayReplay(load());
    const RunResult second = PlayReplay(load());
    EXPECT_EQ(first.hashes, second.hashes);
    EXPECT_EQ(first.touched, second.touched);
    EXPECT_GT(first.maxSideways, 0.5f);
}

// The checked-in script's run, pinned: its last frame's state hash and the frame on which the runner reached
// the end of the track. A gameplay change that moves the runner (speed, track, steering, the demo scene, the
// script) changes them on purpose; then run
//     build/dev/game/runner_tests --gtest_filter=HalvixRunnerReplay.TheCheckedInFingerScriptRunIsPinned
// and copy the two values its failure prints here.
constexpr std::uint64_t kPinnedFinalHash = 0x29445c6eef1d5301ull;
constexpr int kPinnedEndFrame = 679;

TEST(HalvixRunnerReplay, TheCheckedInFingerScriptRunIsPinned) {
    auto script = Touch::ScriptSource::FromFile(ReplayFile());
    ASSERT_TRUE(script->loaded());
    const RunResult run = PlayReplay(std::move(script));
    ASSERT_EQ(run.hashes.size(), static_cast<std::size_t>(kFrames));
    const bool same = run.hashes.back() == kPinnedFinalHash && run.endFrame == kPinnedEndFrame;
    EXPECT_TRUE(same) << "the pinned run changed; if the change is meant, set\n"
                      << "constexpr std::uint64_t kPinnedFinalHash = " << TestSupport::HexText(run.hashes.back())
                      << "ull;\nconstexpr int kPinnedEndFrame = " << run.endFrame << ";";
}

// The demo scene played from finger scripts: the same script gives the same runner path, frame by frame,
// on every run, and a recording of a steered run replays into the path it recorded.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/content.h"
#include "engine/engine.h"
#include "engine/random.h"
#include "foundation/Halvix.h"
#include "interface/CameraFollower.h"
#include "physics/world.h"
#include "runner/BaseCharacterState.h"
#include "runner/BasePlayerController.h"
#include "runner/ItemService.h"
#include "runner/PlayerCollisionController.h"
#include "spline/spline_projector.h"
#include "touch/input.h"
#include "touch/sources.h"

using namespace HalvixGames;

namespace {

constexpr int kFrames = 12 * 60;  // the whole track at the run speed, and a little more
constexpr float kFrameLength = 1.0f / 60.0f;

// FNV-1a over the bytes of the values that make up the runner's path.
class StateHash {
public:
    void Add(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) hash_ = (hash_ ^ p[i]) * 1099511628211ull;
    }
    void Add(float v) { Add(&v, sizeof v); }
    void Add(double v) { Add(&v, sizeof v); }
    void Add(const Engine::Vector2& v) { Add(v.x), Add(v.y); }
    void Add(const Engine::Vector3& v) { Add(v.x), Add(v.y), Add(v.z); }
    void Add(const Engine::Quaternion& q) { Add(q.x), Add(q.y), Add(q.z), Add(q.w); }
    void Add(const std::string& s) { Add(s.data(), s.size()); }
    std::uint64_t value() const { return hash_; }

private:
    std::uint64_t hash_ = 14695981039346656037ull;
};

struct RunResult {
    std::vector<std::uint64_t> hashes;  // one per frame
    std::vector<std::string> touched;
    std::vector<std::string> states;
    float maxSideways = 0.0f;
    double finalPercent = 0.0;
    int loadErrors = 0;
};

// One run of the demo scene with the given finger source (none: no finger at all).
RunResult PlayDemo(std::shared_ptr<Touch::Source> source, Touch::Recorder* recorder = nullptr) {
    RunResult result;
    Halvix::Clear();
    Engine::Runtime runtime;
    Engine::Random::InitState(0);
    {
        Engine::LogCapture capture;
        Engine::Content::Install();
        EXPECT_NE(Engine::SceneManager::LoadScene("RunnerDemo"), nullptr);
        result.loadErrors = static_cast<int>(capture.Count(Engine::LogType::Error));
        for (const Engine::LogLine& line : capture.lines())
            if (line.type == Engine::LogType::Error) ADD_FAILURE() << line.message;
    }
    auto* runner = Engine::FindObjectOfType<PlayerController>();
    auto* sensor = Engine::FindObjectOfType<PlayerCollisionController>();
    auto* rig = Engine::FindObjectOfType<CameraFollower>();
    if (runner == nullptr || sensor == nullptr || rig == nullptr) {
        ADD_FAILURE() << "the demo scene lacks the runner, its sensor or the camera rig";
        return result;
    }
    sensor->ItemTouched().Subscribe([&](Engine::GameObject& go) { result.touched.push_back(go.name()); });
    runner->StateChanged().Subscribe(
        [&](BaseCharacterState*, BaseCharacterState* to) { result.states.push_back(to->name()); });

    // What the game manager does at the start of play.
    runner->OnLevelStart();
    runner->ToggleTouchEvents(true);
    if (recorder) recorder->Start();
    if (source) Touch::Input::AddSource(std::move(source));

    Splines::SplineFollower* follower = runner->SplineFollower();
    Splines::SplineProjector* projector = rig->SplineProjector();
    for (int frame = 0; frame < kFrames; ++frame) {
        runtime.Step(kFrameLength);
        StateHash h;
        h.Add(follower->percent());
        h.Add(follower->followSpeed());
        h.Add(follower->motionOffset());
        h.Add(follower->rotationOffset());
        h.Add(runner->transform()->position());
        h.Add(runner->transform()->rotation());
        h.Add(runner->CurrentHorizontalValue());
        h.Add(runner->CurrentState() ? runner->CurrentState()->name() : std::string());
        h.Add(projector->motionOffset());
        h.Add(rig->transform()->position());
        result.hashes.push_back(h.value());
        result.maxSideways = std::max(result.maxSideways, std::fabs(runner->CurrentHorizontalValue()));
    }
    result.finalPercent = follower->percent();
    if (recorder) recorder->Stop();
    Halvix::Clear();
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
    const RunResult run = PlayDemo(nullptr);
    EXPECT_EQ(run.loadErrors, 0);
    EXPECT_EQ(run.states, (std::vector<std::string>{"AutoRunWhileHorizontalMovementState"}));
    EXPECT_DOUBLE_EQ(run.finalPercent, 1.0);  // the end of the main track
    EXPECT_EQ(run.maxSideways, 0.0f);
    // Straight down the middle it runs through the pick-ups placed there.
    EXPECT_FALSE(run.touched.empty());
}

TEST(HalvixRunnerReplay, ARecordedSteeredRunReplaysToTheSamePathEveryFrame) {
    Touch::Recorder recorder;
    const RunResult steered = PlayDemo(Weaver(), &recorder);
    ASSERT_FALSE(recorder.lines().empty());
    EXPECT_GT(steered.maxSideways, 1.0f);  // the finger really steered

    std::string script;
    for (const std::string& line : recorder.lines()) script += line + "\n";
    const RunResult first = PlayDemo(Touch::ScriptSource::FromText(script, "recording"));
    const RunResult second = PlayDemo(Touch::ScriptSource::FromText(script, "recording"));
    ASSERT_EQ(first.hashes.size(), steered.hashes.size());
    for (std::size_t i = 0; i < steered.hashes.size(); ++i) {
        ASSERT_EQ(first.hashes[i], steered.hashes[i]) << "replay left the recorded path at frame " << i;
        ASSERT_EQ(second.hashes[i], first.hashes[i]) << "two replays differ at frame " << i;
    }
    EXPECT_EQ(first.touched, steered.touched);

    // Another finger gives another path.
    const RunResult straight = PlayDemo(nullptr);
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
    const RunResult first = PlayDemo(load());
    const RunResult second = PlayDemo(load());
    EXPECT_EQ(first.hashes, second.hashes);
    EXPECT_EQ(first.touched, second.touched);
    EXPECT_GT(first.maxSideways, 0.5f);
}

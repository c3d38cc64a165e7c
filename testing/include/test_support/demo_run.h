#pragma once
// Playing a demo scene the way the game does, for tests that link the game:
//
//     HalvixGames::TestSupport::DemoRun run;           // fresh process state, runtime, content, "RunnerDemo"
//     run.Start(Touch::ScriptSource::FromFile(path));  // the level starts; the finger source joins the input
//     run.Play(12 * 60, [&](int) { hashes.push_back(run.FrameHash()); });
//
// Each error line logged while the scene loads fails the test (and is counted in loadErrors()). Frames are
// 1/60 s. The process state is reset before the runtime is made and again after it is gone, so runs in one
// test binary never see each other. One DemoRun at a time.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/content.h"
#include "engine/engine.h"
#include "engine/random.h"
#include "interface/CameraFollower.h"
#include "runner/BaseCharacterState.h"
#include "runner/BasePlayerController.h"
#include "spline/spline_follower.h"
#include "spline/spline_projector.h"
#include "test_support/game_state.h"
#include "test_support/state_hash.h"
#include "touch/input.h"
#include "touch/sources.h"

namespace HalvixGames::TestSupport {

class DemoRun {
public:
    static constexpr float kFrameLength = 1.0f / 60.0f;

    explicit DemoRun(std::string_view scene = "RunnerDemo") {
        ResetProcessState();
        runtime_.emplace();
        Engine::Random::InitState(0);
        Engine::LogCapture capture;
        Engine::Content::Install();
        EXPECT_NE(Engine::SceneManager::LoadScene(std::string(scene)), nullptr) << scene;
        for (const Engine::LogLine& line : capture.lines()) {
            if (line.type != Engine::LogType::Error) continue;
            ++loadErrors_;
            ADD_FAILURE() << line.message;
        }
        runner_ = Engine::FindObjectOfType<HalvixGames::PlayerController>();
        rig_ = Engine::FindObjectOfType<HalvixGames::CameraFollower>();
        if (runner_ == nullptr) ADD_FAILURE() << "the scene " << scene << " has no runner";
    }
    ~DemoRun() {
        runtime_.reset();
        ResetProcessState();
    }
    DemoRun(const DemoRun&) = delete;
    DemoRun& operator=(const DemoRun&) = delete;

    /// The scene's runner and camera rig (null when missing; the constructor failed the test for the runner).
    HalvixGames::PlayerController* runner() const { return runner_; }
    HalvixGames::CameraFollower* rig() const { return rig_; }
    /// Error lines logged while the scene loaded.
    int loadErrors() const { return loadErrors_; }
    Engine::Runtime& runtime() { return *runtime_; }

    /// What the game manager does at the start of play: the runner's level start, its touch events on, then
    /// the finger source joins the input (null: no finger at all).
    void Start(std::shared_ptr<Touch::Source> source) {
        if (runner_ != nullptr) {
            runner_->OnLevelStart();
            runner_->ToggleTouchEvents(true);
        }
        if (source) Touch::Input::AddSource(std::move(source));
    }

    /// Steps `frames` frames of kFrameLength; afterFrame(frame index) runs after each.
    void Play(int frames, const std::function<void(int)>& afterFrame = {}) {
        for (int frame = 0; frame < frames; ++frame) {
            runtime_->Step(kFrameLength);
            if (afterFrame) afterFrame(frame);
        }
    }

    /// The state that makes up the runner's path this frame: its follower (percent, speed, offsets), its
    /// transform, steering value and state, and the camera rig's projector offset and position.
    std::uint64_t FrameHash() const {
        StateHash h;
        if (runner_ == nullptr) return h.value();
        if (const Splines::SplineFollower* follower = runner_->SplineFollower()) {
            h.Add(follower->percent());
            h.Add(follower->followSpeed());
            h.Add(follower->motionOffset());
            h.Add(follower->rotationOffset());
        }
        h.Add(runner_->transform()->position());
        h.Add(runner_->transform()->rotation());
        h.Add(runner_->CurrentHorizontalValue());
        h.Add(runner_->CurrentState() ? runner_->CurrentState()->name() : std::string());
        if (rig_ != nullptr) {
            if (Splines::SplineProjector* projector = rig_->SplineProjector()) h.Add(projector->motionOffset());
            h.Add(rig_->transform()->position());
        }
        return h.value();
    }

private:
    std::optional<Engine::Runtime> runtime_;
    HalvixGames::PlayerController* runner_ = nullptr;
    HalvixGames::CameraFollower* rig_ = nullptr;
    int loadErrors_ = 0;
};

}  // namespace HalvixGames::TestSupport

// A scripted scene with physics, a path follower, tweens and finger input, run twice from the same script,
// must give the same state every frame, and the same final state as the pinned one.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "physics/collider.h"
#include "physics/rigidbody.h"
#include "physics/world.h"
#include "spline/spline.h"
#include "touch/input.h"
#include "touch/sources.h"
#include "test_support/state_hash.h"
#include "tween/tweening.h"

namespace {

// Steers the follower sideways with the finger, as the runner does.
class Steering : public Engine::Component {
public:
    Splines::SplineFollower* follower = nullptr;
    float offset = 0.0f;

    void Awake() override {
        connection_ = Touch::Input::OnFingerUpdate().Subscribe([this](const Touch::Finger& f) {
            if (!f.up) offset = Engine::Mathf::Clamp(offset + f.ScaledScreenDelta().x * 0.01f, -2.0f, 2.0f);
        });
    }
    void OnDestroy() override { Touch::Input::OnFingerUpdate().Unsubscribe(connection_); }
    void Update() override {
        if (follower) follower->SetMotionOffset({offset, 0.0f});
    }

private:
    Engine::EventHandle connection_{};
};

// Counts the gates the runner touches.
class GateCounter : public Engine::Component, public Physics::ITriggerListener {
public:
    std::vector<std::string>* log = nullptr;
    void OnTriggerEnter(Physics::Collider& other) override {
        if (log) log->push_back(gameObject()->name() + " enter " + other.gameObject()->name());
    }
    void OnTriggerExit(Physics::Collider& other) override {
        if (log) log->push_back(gameObject()->name() + " exit " + other.gameObject()->name());
    }
};

struct WorldRunResult {
    std::vector<std::uint64_t> frameHashes;
    std::vector<std::string> events;
    float widestSteer = 0.0f;
};

constexpr const char* kScript =
    R"({"frame":5,"finger":0,"phase":"down","x":500,"y":300}
{"frame":20,"finger":0,"phase":"move","x":620,"y":300}
{"frame":40,"finger":0,"phase":"move","x":420,"y":310}
{"frame":70,"finger":0,"phase":"move","x":700,"y":320}
{"frame":90,"finger":0,"phase":"up","x":700,"y":320}
{"frame":120,"finger":0,"phase":"down","x":300,"y":300}
{"frame":150,"finger":0,"phase":"move","x":100,"y":300}
{"frame":160,"finger":0,"phase":"up","x":100,"y":300}
)";

WorldRunResult RunScriptedScene() {
    WorldRunResult result;
    Engine::Runtime runtime;
    Engine::Debug::SetConsoleEnabled(false);
    Physics::Install(runtime);

    auto* pathObject = Engine::GameObject::Create("Track");
    auto* path = pathObject->AddComponent<Splines::SplineComputer>();
    path->SetPoints({Splines::SplinePoint({0, 0, 0}), Splines::SplinePoint({0, 0, 20}), Splines::SplinePoint({10, 0, 40}),
                     Splines::SplinePoint({10, 0, 60}), Splines::SplinePoint({0, 0, 80})});

    auto* runner = Engine::GameObject::Create("Runner");
    auto* follower = runner->AddComponent<Splines::SplineFollower>();
    follower->SetSpline(path);
    follower->SetFollowSpeed(12.0f);
    auto* sensor = runner->AddComponent<Physics::SphereCollider>();
    sensor->SetRadius(0.5f);
    sensor->SetIsTrigger(true);
    runner->AddComponent<Physics::Rigidbody>()->SetIsKinematic(true);
    auto* steering = runner->AddComponent<Steering>();
    steering->follower = follower;

    for (int i = 0; i < 6; ++i) {
        auto* gate = Engine::GameObject::Create("Gate" + std::to_string(i));
        gate->transform()->SetPosition(path->Evaluate(0.15 + 0.13 * i).position);
        auto* box = gate->AddComponent<Physics::BoxCollider>();
        box->SetSize({3.0f, 2.0f, 0.5f});
        box->SetIsTrigger(true);
        gate->AddComponent<GateCounter>()->log = &result.events;
    }

    // A falling body and a looping tween share the frames with the follower.
    auto* crate = Engine::GameObject::Create("Crate");
    crate->transform()->SetPosition({2.0f, 10.0f, 5.0f});
    crate->AddComponent<Physics::BoxCollider>();
    crate->AddComponent<Physics::Rigidbody>()->AddForce({1.0f, 2.0f, 0.0f}, Physics::ForceMode::Impulse);
    auto* pulse = Engine::GameObject::Create("Pulse");
    Tweening::Scale(pulse->transform(), 1.5f, 0.4f).SetLoops(-1, Tweening::LoopType::Yoyo);

    Touch::Input::AddSource(Touch::ScriptSource::FromText(kScript, "determinism"));

    for (int frame = 0; frame < 240; ++frame) {
        runtime.Step(1.0f / 60.0f);
        HalvixGames::TestSupport::StateHash h;
        h.Add(runner->transform()->position());
        h.Add(crate->transform()->position());
        h.Add(pulse->transform()->localScale());
        h.Add(follower->percent());
        h.Add(result.events.size());
        result.frameHashes.push_back(h.value());
        result.widestSteer = std::max(result.widestSteer, std::abs(steering->offset));
    }
    return result;
}

TEST(WorldDeterminism, SameScriptGivesTheSameStateEveryFrame) {
    const WorldRunResult first = RunScriptedScene();
    const WorldRunResult second = RunScriptedScene();
    ASSERT_EQ(first.frameHashes.size(), second.frameHashes.size());
    for (std::size_t i = 0; i < first.frameHashes.size(); ++i)
        ASSERT_EQ(first.frameHashes[i], second.frameHashes[i]) << "diverged at frame " << i;
    EXPECT_EQ(first.events, second.events);
    // The run is not trivially still: the runner passes gates and the state changes over time.
    EXPECT_FALSE(first.events.empty());
    EXPECT_GT(first.widestSteer, 0.5f) << "the finger script steers the runner";
    EXPECT_NE(first.frameHashes.front(), first.frameHashes.back());
}

// The run's last frame hash and its trigger events, pinned. A change to the physics, path, tween or input
// stand-ins that moves this scene changes them; when that is meant, run
//     build/dev/tests/e2e_tests --gtest_filter=WorldDeterminism.TheScriptedRunIsPinned
// and copy the two values its failure prints here.
constexpr std::uint64_t kPinnedFinalHash = 0x0cf9147150370199ull;
constexpr std::size_t kPinnedEvents = 8;

TEST(WorldDeterminism, TheScriptedRunIsPinned) {
    const WorldRunResult run = RunScriptedScene();
    ASSERT_FALSE(run.frameHashes.empty());
    const bool same = run.frameHashes.back() == kPinnedFinalHash && run.events.size() == kPinnedEvents;
    EXPECT_TRUE(same) << "the pinned run changed; if the change is meant, set\n"
                      << "constexpr std::uint64_t kPinnedFinalHash = "
                      << HalvixGames::TestSupport::HexText(run.frameHashes.back())
                      << "ull;\nconstexpr std::size_t kPinnedEvents = " << run.events.size() << ";";
}

}  // namespace

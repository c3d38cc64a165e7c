// Path followers per frame: 1,000 followers advancing along a winding track (budget: 100 us a frame).

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/engine.h"
#include "spline/spline.h"

namespace {

using Engine::GameObject;
using Engine::Vector3;

constexpr int kFollowers = 1000;

/// A 60-point winding, climbing track about 600 units long, with a node every tenth point.
Splines::SplineComputer* MakeTrack() {
    auto* path = GameObject::Create("Track")->AddComponent<Splines::SplineComputer>();
    std::vector<Splines::SplinePoint> pts;
    for (int i = 0; i < 60; ++i) {
        const float z = static_cast<float>(i) * 10.0f;
        pts.emplace_back(Vector3(std::sin(static_cast<float>(i) * 0.4f) * 6.0f, std::sin(static_cast<float>(i) * 0.1f) * 3.0f, z));
    }
    path->SetPoints(std::move(pts));
    for (int i = 5; i < 60; i += 10)
        GameObject::Create("Node")->AddComponent<Splines::Node>()->AddConnection(path, i);
    return path;
}

std::vector<Splines::SplineFollower*> MakeFollowers(Splines::SplineComputer* path, int count = kFollowers) {
    std::vector<Splines::SplineFollower*> out;
    for (int i = 0; i < count; ++i) {
        auto* f = GameObject::Create("Follower")->AddComponent<Splines::SplineFollower>();
        f->SetSpline(path);
        f->SetWrapMode(Splines::WrapMode::PingPong);  // never stops, crosses nodes and ends now and then
        f->SetFollowSpeed(8.0f + static_cast<float>(i % 7));
        f->SetMotionOffset({static_cast<float>(i % 5) - 2.0f, 0.0f});
        f->SetPercent(static_cast<double>(i) / count);
        f->onNode().Subscribe([](const std::vector<Splines::NodePass>& p) { benchmark::DoNotOptimize(p.size()); });
        out.push_back(f);
    }
    return out;
}

/// A whole engine frame with 1,000 followers (the followers are the only per-frame components).
void BM_FollowersEngineFrame(benchmark::State& state) {
    Engine::Runtime rt;
    Engine::Debug::SetConsoleEnabled(false);
    auto* path = MakeTrack();
    auto followers = MakeFollowers(path);
    rt.RunFrames(5);
    for (auto _ : state) rt.Step();
    state.counters["followers"] = kFollowers;
}
BENCHMARK(BM_FollowersEngineFrame)->Unit(benchmark::kMicrosecond);

/// The followers' own work for one frame: 1,000 advances by a frame's distance, objects placed.
void BM_FollowersAdvance(benchmark::State& state) {
    Engine::Runtime rt;
    Engine::Debug::SetConsoleEnabled(false);
    auto* path = MakeTrack();
    auto followers = MakeFollowers(path, static_cast<int>(state.range(0)));
    rt.RunFrames(5);
    for (auto _ : state)
        for (Splines::SplineFollower* f : followers) f->Move(f->followSpeed() * Engine::kDefaultFrameLength);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FollowersAdvance)->Arg(10)->Arg(kFollowers)->ArgNames({"followers"})->Unit(benchmark::kMicrosecond);

/// One projection of a moving target onto the track, by mode.
void BM_Projection(benchmark::State& state) {
    Engine::Runtime rt;
    Engine::Debug::SetConsoleEnabled(false);
    auto* path = MakeTrack();
    auto* target = GameObject::Create("Target")->transform();
    auto* proj = GameObject::Create("Rig")->AddComponent<Splines::SplineProjector>();
    proj->SetTarget(target);
    proj->SetSpline(path);
    proj->SetMode(state.range(0) == 0 ? Splines::ProjectionMode::Cached : Splines::ProjectionMode::Accurate);
    double p = 0.0;
    for (auto _ : state) {
        p += 0.0005;
        if (p > 1.0) p = 0.0;
        target->SetPosition(path->EvaluatePosition(p) + Vector3(1.5f, 0.5f, 0.0f));
        proj->Project();
        benchmark::DoNotOptimize(proj->percent());
    }
}
BENCHMARK(BM_Projection)->Arg(0)->Arg(1)->ArgNames({"accurate"})->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();

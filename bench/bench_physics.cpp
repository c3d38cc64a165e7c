// One physics step over a track-sized scene: 2,000 colliders of which 50 move every frame.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "physics/physics.h"

namespace {

class Counter : public Engine::Component, public Physics::ITriggerListener {
public:
    void OnTriggerEnter(Physics::Collider&) override { ++events; }
    void OnTriggerStay(Physics::Collider&) override { ++events; }
    void OnTriggerExit(Physics::Collider&) override { ++events; }
    long events = 0;
};

/// 1,950 static colliders on a 10 m x 400 m track (every fifth a trigger pick-up, the rest mixed solid
/// shapes) plus 50 movers: moving triggers (kinematic-style, driven through their transforms) or falling
/// rigid bodies.
// Built step by step: g++ 12 warns falsely (-Wrestrict) on a literal + std::to_string in optimised builds.
std::string Name(const char* prefix, int i) {
    std::string name = prefix;
    name += std::to_string(i);
    return name;
}

struct Scene {
    explicit Scene(bool bodies) {
        Engine::Debug::SetConsoleEnabled(false);
        world = &Physics::Install(runtime);
        Engine::RandomGenerator rng(5);
        for (int i = 0; i < 1950; ++i) {
            Engine::GameObject* go = Engine::GameObject::Create(Name("S", i));
            go->transform()->SetPosition({rng.Range(-5.0f, 5.0f), rng.Range(0.0f, 2.0f), rng.Range(0.0f, 400.0f)});
            Physics::Collider* c = nullptr;
            switch (i % 3) {
                case 0: c = go->AddComponent<Physics::SphereCollider>(); break;
                case 1: {
                    auto* b = go->AddComponent<Physics::BoxCollider>();
                    b->SetSize({0.8f, 0.8f, 0.8f});
                    c = b;
                    break;
                }
                default: {
                    auto* k = go->AddComponent<Physics::CapsuleCollider>();
                    k->SetRadius(0.3f);
                    k->SetHeight(1.2f);
                    c = k;
                }
            }
            c->SetIsTrigger(i % 5 == 0);
        }
        for (int i = 0; i < 50; ++i) {
            Engine::GameObject* go = Engine::GameObject::Create(Name("M", i));
            go->transform()->SetPosition({rng.Range(-4.0f, 4.0f), 1.0f, 8.0f * static_cast<float>(i)});
            auto* s = go->AddComponent<Physics::SphereCollider>();
            s->SetRadius(0.5f);
            s->SetIsTrigger(true);
            counters.push_back(go->AddComponent<Counter>());
            movers.push_back(go->transform());
            if (bodies) {
                auto* rb = go->AddComponent<Physics::Rigidbody>();
                rb->SetUseGravity(false);
                rb->SetVelocity({rng.Range(-1.0f, 1.0f), 0.0f, 6.0f});
            }
        }
        world->Simulate(0.0f);  // first step: everything is new
    }
    void MoveAll(int frame) {
        const float t = static_cast<float>(frame) / 60.0f;
        for (std::size_t i = 0; i < movers.size(); ++i) {
            const float z = std::fmod(8.0f * static_cast<float>(i) + 6.0f * t, 400.0f);
            movers[i]->SetPosition({4.0f * std::sin(t + static_cast<float>(i)), 1.0f, z});
        }
    }
    Engine::Runtime runtime;
    Physics::World* world = nullptr;
    std::vector<Engine::Transform*> movers;
    std::vector<Counter*> counters;
};

void ReportCounters(benchmark::State& state, Scene& scene) {
    const Physics::StepStats& s = scene.world->lastStepStats();
    state.counters["colliders"] = scene.world->colliderCount();
    state.counters["retested"] = s.collidersRetested;
    state.counters["narrow"] = s.narrowPhaseTests;
    state.counters["events"] = s.enters + s.stays + s.exits;
}

// The runner's case: movers placed by game code, then the step (refresh, re-test, delivery).
void BM_Step2000Colliders50MovingTransforms(benchmark::State& state) {
    Scene scene(false);
    int frame = 0;
    for (auto _ : state) {
        scene.MoveAll(++frame);
        scene.world->Simulate(1.0f / 60.0f);
    }
    ReportCounters(state, scene);
}
BENCHMARK(BM_Step2000Colliders50MovingTransforms)->Unit(benchmark::kMicrosecond);

// The same scene with the 50 movers as rigid bodies integrated by the step itself.
void BM_Step2000Colliders50MovingBodies(benchmark::State& state) {
    Scene scene(true);
    for (auto _ : state) {
        scene.world->Simulate(1.0f / 60.0f);
        for (Engine::Transform* t : scene.movers)  // keep them on the track
            if (t->position().z > 400.0f) t->SetPosition(t->position() - Engine::Vector3(0.0f, 0.0f, 400.0f));
    }
    ReportCounters(state, scene);
}
BENCHMARK(BM_Step2000Colliders50MovingBodies)->Unit(benchmark::kMicrosecond);

// Nothing moves: the cost of looking at 2,000 colliders and keeping the known pairs.
void BM_Step2000CollidersIdle(benchmark::State& state) {
    Scene scene(false);
    for (auto _ : state) scene.world->Simulate(1.0f / 60.0f);
    ReportCounters(state, scene);
}
BENCHMARK(BM_Step2000CollidersIdle)->Unit(benchmark::kMicrosecond);

// One ray down the track against all 2,000 colliders.
void BM_Raycast2000Colliders(benchmark::State& state) {
    Scene scene(false);
    for (auto _ : state) {
        auto hit = scene.world->Raycast({0.0f, 1.0f, -1.0f}, {0.0f, 0.0f, 1.0f}, 400.0f);
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_Raycast2000Colliders)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

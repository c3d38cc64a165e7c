// Costs that must stay linear, each printed as a ratio to a baseline measured in the same run (the tween
// and task ratios are printed by bench_tween and bench_tasks):
//   - destroying a tenth of 10k and of 100k tweened objects, destroying a tenth of 10k and 100k colliders,
//     tearing down a scene of 10k and 100k objects (target: the 100k case at most 12 times the 10k case);
//   - reloading the demo game scene (reloads from the 50th on against the first ones: no growth across levels);
//   - a frame of the demo run with the command line's reporting on, against one without (within 10%).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench_demo.h"
#include "bench_support.h"
#include "cosmetics_reporter.h"
#include "engine/engine.h"
#include "interface_reporter.h"
#include "level_reporter.h"
#include "menu_driver.h"
#include "physics/physics.h"
#include "run_driver.h"
#include "scene_reporter.h"
#include "section_reporter.h"
#include "tween/tweening.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// --- removals that must cost what they remove ---

// Objects made a moment ago sit in the processor's caches when 10k of them fit there, and not when 100k do:
// the ratio would measure the cache size rather than how the cost grows. So each timed part starts with
// the caches emptied (three times the size of a large last-level cache written through), as a destroy or a
// tear-down long after the objects were made does in a game.
void EvictCaches() {
    static std::vector<unsigned char> buffer(std::size_t{96} << 20);
    for (std::size_t i = 0; i < buffer.size(); i += 64) buffer[i] = static_cast<unsigned char>(buffer[i] + 1);
    benchmark::ClobberMemory();
}

void BM_DestroyTenthOfTweenedObjects(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto rt = std::make_unique<Engine::Runtime>();
        Engine::Debug::SetConsoleEnabled(false);
        Tweening::Clear();
        std::vector<Engine::GameObject*> objects;
        objects.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            Engine::GameObject* go = Engine::GameObject::Create("T");
            Tweening::LocalMove(go->transform(), Engine::Vector3(1, 2, 3), 1.0f).SetLoops(-1);
            objects.push_back(go);
        }
        rt->Step(kFrame);
        EvictCaches();
        state.ResumeTiming();
        for (int i = 0; i < n; i += 10) Engine::DestroyImmediate(objects[static_cast<std::size_t>(i)]);
        state.PauseTiming();
        Tweening::Clear();
        rt.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DestroyTenthOfTweenedObjects)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DestroyTenthOfColliders(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto rt = std::make_unique<Engine::Runtime>();
        Engine::Debug::SetConsoleEnabled(false);
        Physics::World& world = Physics::Install(*rt);
        std::vector<Engine::GameObject*> objects;
        objects.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            Engine::GameObject* go = Engine::GameObject::Create("C");
            // Rows of touching triggers: every collider is in a pair or two.
            go->transform()->SetPosition({static_cast<float>(i % 100) * 0.9f, 0.0f, static_cast<float>(i / 100) * 3.0f});
            go->AddComponent<Physics::BoxCollider>()->SetIsTrigger(true);
            objects.push_back(go);
        }
        world.Simulate(0.0f);
        EvictCaches();
        state.ResumeTiming();
        for (int i = 0; i < n; i += 10) Engine::DestroyImmediate(objects[static_cast<std::size_t>(i)]);
        state.PauseTiming();
        state.counters["pairs"] = world.pairCount();
        rt.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DestroyTenthOfColliders)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_TearDownScene(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto rt = std::make_unique<Engine::Runtime>();
        Engine::Debug::SetConsoleEnabled(false);
        for (int i = 0; i < n; ++i) Engine::GameObject::Create("R")->AddComponent<Engine::Component>();
        EvictCaches();
        state.ResumeTiming();
        rt.reset();
    }
}
BENCHMARK(BM_TearDownScene)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

// --- the demo run ---

using bench::Demo;

// The game scene loaded again and again, as each level does: the cost of a reload must not grow.
void BM_ReloadGameScene(benchmark::State& state) {
    Demo demo;
    if (!demo.ready()) {
        state.SkipWithError("the demo did not reach the game scene");
        return;
    }
    for (int i = 1; i < state.range(0); ++i) {
        Engine::SceneManager::LoadScene(demo.gameScene());
        demo.runtime().Step(kFrame);
    }
    for (auto _ : state) {
        Engine::SceneManager::LoadScene(demo.gameScene());
        demo.runtime().Step(kFrame);
    }
    state.counters["roots"] = Engine::SceneManager::GetActiveScene()->rootCount();
}
// Reloads 1 to 20, and reloads 50 to 69 after 49 unmeasured ones.
BENCHMARK(BM_ReloadGameScene)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(20);

// The frames of one demo run, each timed twice: the engine step alone, and the step with every per-frame
// watcher of `hairrun play --verbose` after it (none of them taps or starts anything here). Both figures come
// from the same frames, so the ratio does not depend on how the run or the machine differs between two runs.
void BM_DemoFrameReporting(benchmark::State& state) {
    Demo demo;
    if (!demo.ready()) {
        state.SkipWithError("the demo did not reach the game scene");
        return;
    }
    std::FILE* sink = std::fopen("/dev/null", "w");
    HairRun::RunDriver driver(false, true, sink);
    HairRun::LevelReporter reporter(sink);
    HairRun::MenuDriver menus(false, true, sink);
    HairRun::SectionReporter sections(true, sink);
    HairRun::GameSceneReporter scenes(true, sink);
    HairRun::InterfaceReporter interface(true, sink);
    HairRun::CosmeticsReporter cosmetics(true, sink);
    using Clock = std::chrono::steady_clock;
    Clock::duration stepping{}, reporting{};
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        demo.runtime().Step(kFrame);
        const Clock::time_point t1 = Clock::now();
        driver.AfterFrame();
        reporter.AfterFrame();
        menus.AfterFrame();
        sections.AfterFrame();
        interface.AfterFrame();
        cosmetics.AfterFrame();
        scenes.AfterFrame();
        reporting += Clock::now() - t1;
        stepping += t1 - t0;
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["quiet_us"] = std::chrono::duration<double, std::micro>(stepping).count() / frames;
    state.counters["reporting_us"] =
        std::chrono::duration<double, std::micro>(stepping + reporting).count() / frames;
    // The ratio of this run's own two figures: with repetitions its median is taken, so a repetition that the
    // machine slowed as a whole does not pair with another one's figure.
    if (stepping.count() > 0)
        state.counters["reporting_ratio"] = static_cast<double>((stepping + reporting).count()) / static_cast<double>(stepping.count());
    state.counters["roots"] = Engine::SceneManager::GetActiveScene()->rootCount();
    if (sink) std::fclose(sink);
}
BENCHMARK(BM_DemoFrameReporting)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace

int main(int argc, char** argv) {
    return bench::RunWithRatios(
        argc, argv,
        {{"destroy a tenth of tweened objects 100k / 10k", "BM_DestroyTenthOfTweenedObjects/100000/iterations:5",
          "BM_DestroyTenthOfTweenedObjects/10000/iterations:5", 12.0},
         {"destroy a tenth of colliders 100k / 10k", "BM_DestroyTenthOfColliders/100000/iterations:5",
          "BM_DestroyTenthOfColliders/10000/iterations:5", 12.0},
         {"tear down a scene 100k / 10k", "BM_TearDownScene/100000/iterations:5", "BM_TearDownScene/10000/iterations:5", 12.0},
         {"game scene reload: 50th on / 1st on", "BM_ReloadGameScene/50/iterations:20", "BM_ReloadGameScene/1/iterations:20", 1.5},
         {"demo frame reporting / quiet", "BM_DemoFrameReporting/iterations:3000:reporting_ratio", "", 1.10}});
}

// Costs that must stay linear, each printed as a ratio to a baseline measured in the same run (the tween
// and task ratios are printed by bench_tween and bench_tasks):
//   - destroying a tenth of 10k and of 100k tweened objects, destroying a tenth of 10k and 100k colliders,
//     tearing down a scene of 10k and 100k objects, the two sizes timed by turns (target: the 100k case at
//     most 12 times the 10k case);
//   - reloading the demo game scene (reloads from the 50th on against the first ones: no growth across levels);
//   - a frame of the demo run with the command line's reporting on, against one without (within 10%).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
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
constexpr int kPairs = 10;  // timed pairs of a removal (even: each size comes first as often)

using bench::Median;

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

// The 10k and the 100k case of one removal, timed by turns (bench::TimedPairs). `once(n)` sets up n objects
// untimed and gives the processor seconds of its timed part.
template <class Once>
void TimePairs(benchmark::State& state, Once&& once) {
    bench::TimedPairs pairs;
    for (auto _ : state) {
        const double large = pairs.Time([&] { return once(100000); }, [&] { return once(10000); });
        state.SetIterationTime(large);
    }
    state.counters["ms_10k"] = 1e3 * pairs.baselineMedian();
    state.counters["ms_100k"] = 1e3 * pairs.measuredMedian();
    state.counters["ratio"] = pairs.ratio();
}

// Processor seconds of `work`, run with the caches emptied first.
template <class Work>
double TimeOnce(Work&& work) {
    EvictCaches();
    return bench::SecondsPerCall(1, work);
}

void BM_DestroyTenthOfTweenedObjects(benchmark::State& state) {
    TimePairs(state, [](int n) {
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
        const double seconds = TimeOnce([&] {
            for (int i = 0; i < n; i += 10) Engine::DestroyImmediate(objects[static_cast<std::size_t>(i)]);
        });
        Tweening::Clear();
        return seconds;
    });
}
BENCHMARK(BM_DestroyTenthOfTweenedObjects)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kPairs);

void BM_DestroyTenthOfColliders(benchmark::State& state) {
    TimePairs(state, [](int n) {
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
        return TimeOnce([&] {
            for (int i = 0; i < n; i += 10) Engine::DestroyImmediate(objects[static_cast<std::size_t>(i)]);
        });
    });
}
BENCHMARK(BM_DestroyTenthOfColliders)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kPairs);

void BM_TearDownScene(benchmark::State& state) {
    TimePairs(state, [](int n) {
        auto rt = std::make_unique<Engine::Runtime>();
        Engine::Debug::SetConsoleEnabled(false);
        for (int i = 0; i < n; ++i) Engine::GameObject::Create("R")->AddComponent<Engine::Component>();
        return TimeOnce([&] { rt.reset(); });
    });
}
BENCHMARK(BM_TearDownScene)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kPairs);

// --- the demo run ---

using bench::Demo;

// The game scene loaded again and again, as each level does: the cost of a reload must not grow. In each of a
// few boots of the demo, the median of reloads 50 to 69 against that of reloads 1 to 20; the ratio is the
// median of the boots' own, so a stretch of machine noise over one boot's reloads does not move it.
constexpr int kReloads = 69;
constexpr int kBoots = 5;
void BM_ReloadGameScene(benchmark::State& state) {
    std::vector<double> first, later, ratios;
    for (auto _ : state) {
        Demo demo;
        if (!demo.ready()) {
            state.SkipWithError("the demo did not reach the game scene");
            return;
        }
        std::vector<double> bootFirst, bootLater;
        double measured = 0.0;
        for (int reload = 1; reload <= kReloads; ++reload) {
            const double start = bench::CpuSeconds();
            Engine::SceneManager::LoadScene(demo.gameScene());
            demo.runtime().Step(kFrame);
            const double seconds = bench::CpuSeconds() - start;
            if (reload <= 20) bootFirst.push_back(seconds);
            if (reload >= 50) bootLater.push_back(seconds);
            measured += seconds;
        }
        state.counters["roots"] = Engine::SceneManager::GetActiveScene()->rootCount();
        state.SetIterationTime(measured / kReloads);  // a reload's mean
        if (const double firstMedian = Median(bootFirst); firstMedian > 0.0)
            ratios.push_back(Median(bootLater) / firstMedian);
        first.insert(first.end(), bootFirst.begin(), bootFirst.end());
        later.insert(later.end(), bootLater.begin(), bootLater.end());
    }
    state.counters["ms_1st_20"] = 1e3 * Median(first);
    state.counters["ms_50th_on"] = 1e3 * Median(later);
    if (!ratios.empty()) state.counters["ratio"] = Median(ratios);
}
BENCHMARK(BM_ReloadGameScene)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kBoots);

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
    auto watch = [&] {
        driver.AfterFrame();
        reporter.AfterFrame();
        menus.AfterFrame();
        sections.AfterFrame();
        interface.AfterFrame();
        cosmetics.AfterFrame();
        scenes.AfterFrame();
    };
    // The watchers' first frame finds what they watch (each type's first look-up), once a run: untimed, as
    // the demo's own first frames are.
    demo.runtime().Step(kFrame);
    watch();
    using Clock = std::chrono::steady_clock;
    Clock::duration stepping{}, reporting{};
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        demo.runtime().Step(kFrame);
        const Clock::time_point t1 = Clock::now();
        watch();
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

std::string PairRatio(const char* benchmark) { return bench::ManualTimeCounter(benchmark, kPairs, "ratio"); }

}  // namespace

int main(int argc, char** argv) {
    return bench::RunWithRatios(
        argc, argv,
        {{"destroy a tenth of tweened objects 100k / 10k", PairRatio("BM_DestroyTenthOfTweenedObjects"), "", 12.0},
         {"destroy a tenth of colliders 100k / 10k", PairRatio("BM_DestroyTenthOfColliders"), "", 12.0},
         {"tear down a scene 100k / 10k", PairRatio("BM_TearDownScene"), "", 12.0},
         {"game scene reload: 50th on / 1st on", bench::ManualTimeCounter("BM_ReloadGameScene", kBoots, "ratio"), "", 1.5},
         {"demo frame reporting / quiet", "BM_DemoFrameReporting/iterations:3000:reporting_ratio", "", 1.10}});
}

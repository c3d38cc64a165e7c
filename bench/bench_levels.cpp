// One whole demo level, headless with the autopilot, as `hairrun play --levels N --autopilot` plays it: from
// the home menu's tap on play through the run, the finish, the won menu's choice and the reload of the game
// scene. The boot is done once, outside the measurement; each iteration plays the next level.
// Target: at most 12 ms of wall time for a 60-second level (5,000 times real time); the counters give the
// simulated seconds per level, wall and CPU time per level and per 60 s of play, and the speed-up over real
// time (wall). On a loaded machine the CPU figures are the steadier ones.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "bench_demo.h"
#include "bench_support.h"
#include "level_loop.h"
#include "menu_driver.h"
#include "run_driver.h"
#include "touch/input.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kMaxFramesPerLevel = 60 * 300;

using bench::CpuSeconds;

void BM_DemoLevel(benchmark::State& state) {
    bench::Demo demo;
    if (!demo.ready()) {
        state.SkipWithError("the demo did not reach the game scene");
        return;
    }
    std::FILE* sink = std::fopen("/dev/null", "w");
    Touch::Input::AddSource(HairRun::Autopilot::MakeSource(std::make_shared<HairRun::Autopilot>()));
    HairRun::MenuDriver menus(true, false, sink);
    double simulated = 0;
    double wall = 0;
    double cpu = 0;
    long long levels = 0;
    for (auto _ : state) {
        HairRun::LevelLoop loop(1, true, sink);
        const double from = demo.runtime().frameTime().unscaledTime;
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = CpuSeconds();
        int frames = 0;
        for (; frames < kMaxFramesPerLevel && !loop.done(); ++frames) {
            demo.runtime().Step(kFrame);
            menus.AfterFrame();
            loop.AfterFrame();
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += CpuSeconds() - cpuStart;
        if (!loop.done()) {
            state.SkipWithError("a level did not end within 300 simulated seconds");
            break;
        }
        simulated += demo.runtime().frameTime().unscaledTime - from;
        ++levels;
    }
    if (levels > 0) {
        const double n = static_cast<double>(levels);
        state.counters["sim_s_per_level"] = simulated / n;
        state.counters["wall_ms_per_level"] = wall / n * 1000.0;
        state.counters["cpu_ms_per_level"] = cpu / n * 1000.0;
        state.counters["wall_ms_per_60s"] = wall / simulated * 60.0 * 1000.0;
        state.counters["cpu_ms_per_60s"] = cpu / simulated * 60.0 * 1000.0;
        state.counters["x_real_time"] = simulated / wall;
    }
    if (sink) std::fclose(sink);
}
BENCHMARK(BM_DemoLevel)->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace

BENCHMARK_MAIN();

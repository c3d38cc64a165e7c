// The whole boot, as `hairrun play` runs it: the boot scene's injection, the framework start-up with the
// SDK stand-ins answering at once, the loading screen opening the game's first scene and unloading the boot
// scene. Each iteration is a fresh run in a fresh data folder (a first start). Budget: 20 ms of wall time.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "bench_demo.h"

namespace {

using bench::ForgetProcessState;
namespace HF = HalvixGames::Framework;

constexpr int kMaxFrames = 600;

// Boots once; returns the frames it took until the boot scene was gone and the game's first scene loaded,
// or -1 when that did not happen within kMaxFrames.
int BootOnce(const std::filesystem::path& folder) {
    std::filesystem::remove_all(folder);
    Engine::AppFacts facts;
    facts.clock = std::make_shared<Engine::ManualWallClock>();
    facts.persistentDataPath = folder.string();
    Engine::ScopedAppFacts scopedFacts(facts);
    Engine::PrefsStore prefs(folder);
    Engine::ScopedPrefsStore scopedPrefs(prefs);
    ForgetProcessState();
    int frames = -1;
    {
        Engine::Runtime rt;
        Engine::Debug::SetConsoleEnabled(false);  // a runtime's log starts with the console on
        Sdk::Environment sdk;
        HF::RegisterFrameworkTypes();
        Engine::Content::Install();
        if (Engine::SceneManager::LoadScene(0) != nullptr) {
            const std::string boot = Engine::SceneManager::GetScenePathByBuildIndex(0);
            const std::string bootName = Engine::SceneManager::SceneNameFromPath(boot);
            for (int f = 1; f <= kMaxFrames; ++f) {
                rt.Step();
                if (Engine::SceneManager::GetSceneByName(bootName) == nullptr && Engine::SceneManager::sceneCount() >= 1) {
                    frames = f;
                    break;
                }
            }
        }
        rt.SendApplicationQuit();
    }
    ForgetProcessState();
    return frames;
}

void BM_BootToGameScene(benchmark::State& state) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("hx-bench-boot-" + std::to_string(::getpid()));
    int frames = 0;
    for (auto _ : state) {
        frames = BootOnce(folder);
        if (frames < 0) {
            state.SkipWithError("the boot did not reach the game's first scene");
            break;
        }
    }
    state.counters["frames"] = frames;
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_BootToGameScene)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();

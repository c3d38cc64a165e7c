// The running runner on the demo track with 500 pick-ups: one whole engine frame, and the runner's own
// update (budget: 50 us a frame).

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/content.h"
#include "engine/engine.h"
#include "engine/resources.h"
#include "foundation/Halvix.h"
#include "runner/BasePlayerController.h"
#include "runner/ItemService.h"
#include "spline/spline_follower.h"

namespace {

constexpr int kItems = 500;

/// The demo scene with its item container holding kItems pick-ups in eight lanes beside the runner's line
/// (so the run does not use them up), spread over the whole track; no two pick-ups overlap.
std::string DemoWithItems() {
    std::ifstream in(Engine::Resources::FullPath("scenes/RunnerDemo.json"));
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json scene = nlohmann::json::parse(text.str());
    const float lanes[] = {-5.3f, -4.0f, -2.7f, -1.4f, 1.4f, 2.7f, 4.0f, 5.3f};
    for (nlohmann::json& object : scene["objects"]) {
        if (object.value("name", "") != "ItemContainer") continue;
        nlohmann::json items = nlohmann::json::array();
        for (int i = 0; i < kItems; ++i) {
            const double percent = 0.02 + 0.96 * static_cast<double>(i) / kItems;
            items.push_back({{"name", "Slot" + std::to_string(i)},
                             {"components",
                              {{{"type", "Splines.SplinePositioner"},
                                {"fields",
                                 {{"spline", "#mainTrack"},
                                  {"percent", percent},
                                  {"motion", {{"offset", {lanes[i % 8], 1.0}}}}}}}}},
                             {"children", {{{"template", "templates/runner/HairLengthCollectable.json"},
                                            {"name", "HairLength" + std::to_string(i)}}}}});
        }
        object["children"] = items;
    }
    return scene.dump();
}

struct Level {
    HalvixGames::PlayerController* runner = nullptr;
    Splines::SplineFollower* follower = nullptr;
};

Level StartLevel() {
    HalvixGames::Halvix::Clear();
    Engine::Debug::SetConsoleEnabled(false);
    Engine::Content::InstallSceneBuilder();
    Engine::SceneManager::SetActiveScene(Engine::SceneManager::CreateScene("RunnerBench"));
    Engine::Content::LoadSceneJson(DemoWithItems(), "bench RunnerDemo with items");
    Level level;
    level.runner = Engine::FindObjectOfType<HalvixGames::PlayerController>();
    level.follower = level.runner ? level.runner->SplineFollower() : nullptr;
    if (level.runner) {
        level.runner->OnLevelStart();
        level.runner->ToggleTouchEvents(true);
    }
    return level;
}

/// Keeps the runner running: back to the start once it reached the end (outside the timing).
void Lap(benchmark::State& state, const Level& level) {
    if (level.follower->percent() < 0.999) return;
    state.PauseTiming();
    level.follower->SetPercent(0.0);
    state.ResumeTiming();
}

void BM_RunnerFrame(benchmark::State& state) {
    Engine::Runtime rt;
    const Level level = StartLevel();
    if (!level.follower) {
        state.SkipWithError("the demo scene has no runner");
        return;
    }
    rt.RunFrames(10);
    for (auto _ : state) {
        rt.Step();
        Lap(state, level);
    }
    auto* items = HalvixGames::Halvix::GetService<HalvixGames::ItemService>();
    state.counters["items"] = items ? static_cast<double>(items->HairLengthCollectableControllerList().size()) : 0.0;
}
BENCHMARK(BM_RunnerFrame)->Unit(benchmark::kMicrosecond);

void BM_RunnerUpdate(benchmark::State& state) {
    Engine::Runtime rt;
    const Level level = StartLevel();
    if (!level.follower) {
        state.SkipWithError("the demo scene has no runner");
        return;
    }
    rt.RunFrames(10);
    for (auto _ : state) {
        // The runner's own frame: its state's steering, the game-state slot, the camera rig's follow, and
        // the path follower's advance along the track.
        level.runner->Update();
        level.follower->Move(11.0f / 60.0f);
        Lap(state, level);
    }
}
BENCHMARK(BM_RunnerUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

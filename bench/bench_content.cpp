// Content costs: copying a 1,000-object template (budget 2 ms) and loading a 1,000-object scene from JSON
// text, parsing included (budget 20 ms).

#include <benchmark/benchmark.h>

#include <string>

#include "engine/content.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "engine/template.h"
#include "engine/ui.h"

namespace {

// Carries a number, a vector, an object reference and a list, so that loading and copying are
// measured over different kinds of field.
class BenchMover : public Engine::Component {
public:
    float speed = 1.0f;
    Engine::Vector3 offset;
    Engine::Ref<Engine::GameObject> target;
    std::vector<float> steps;
    // The type name and field names are the ones SceneText writes; renaming one here means
    // renaming it there as well.
    static void Describe(Engine::TypeBuilder<BenchMover>& t) {
        t.Name("Bench.Mover")
            .Field("speed", &BenchMover::speed)
            .Field("offset", &BenchMover::offset)
            .Field("target", &BenchMover::target)
            .Field("steps", &BenchMover::steps);
    }
};

// The benchmarks compare against and report a literal 1000, so changing either constant means
// changing those too.
constexpr int kRows = 9;
constexpr int kPerRow = 110;  // 1 root + 9 rows + 990 items = 1,000 objects

/// A scene text of 1,000 objects: each item has a transform, a mover pointing at its row and an image.
std::string SceneText() {
    // Each row gets an id such as "row3", and its items refer to it as "#row3", so building the
    // scene includes resolving 990 references. Item 7 of row 3 sits at [7,0,3].
    std::string s = R"({"objects":[{"name":"Level","children":[)";
    for (int r = 0; r < kRows; ++r) {
        if (r) s += ',';
        s += R"({"name":"Row )" + std::to_string(r) + R"(","id":"row)" + std::to_string(r) + R"(","children":[)";
        for (int i = 0; i < kPerRow; ++i) {
            if (i) s += ',';
            s += R"({"name":"Item )" + std::to_string(i) + R"(","transform":{"position":[)" + std::to_string(i) +
                 R"(,0,)" + std::to_string(r) + R"(],"rotation":[0,90,0]},"components":[)" +
                 R"({"type":"Bench.Mover","fields":{"speed":2.5,"offset":[0,1,0],"target":"#row)" + std::to_string(r) +
                 R"(","steps":[1,2,3]}},{"type":"Image","fields":{"color":"#FF8000FF","fillAmount":0.5}}]})";
        }
        s += "]}";
    }
    s += "]}]}";
    return s;
}

// Counts the object itself plus everything below it, so a leaf gives 1.
int Count(const Engine::GameObject* go) {
    int n = 1;
    for (const Engine::Transform* t : go->transform()->children()) n += Count(t->gameObject());
    return n;
}

void BM_CopyTemplate1000(benchmark::State& state) {
    Engine::Runtime rt;
    Engine::Debug::SetConsoleEnabled(false);
    const std::string text = SceneText();
    // Cuts the single Level object out of the scene text: the opening {"objects":[ is 12
    // characters and the closing ]} is 2, hence size - 14. A change to that wrapper in SceneText
    // must be matched here.
    Engine::Template* level = Engine::Template::FromJson(R"({"root":)" + text.substr(12, text.size() - 14) + "}", "bench");
    // Checked before timing starts, so a template of another size cannot yield a figure labelled
    // as 1,000 objects.
    if (!level || Count(level->root()) != 1000) {
        state.SkipWithError("template not built");
        return;
    }
    for (auto _ : state) {
        Engine::GameObject* copy = Engine::Instantiate(level);
        benchmark::DoNotOptimize(copy);
        // Destroying the copy and stepping the runtime happen off the clock. They keep copies from
        // piling up and slowing later iterations.
        state.PauseTiming();
        Engine::DestroyImmediate(copy);
        rt.Step();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_CopyTemplate1000)->Unit(benchmark::kMillisecond);

void BM_LoadScene1000(benchmark::State& state) {
    Engine::Runtime rt;
    Engine::Debug::SetConsoleEnabled(false);
    // Built once outside the loop, so the timing covers parsing and loading but not composing the
    // text.
    const std::string text = SceneText();
    for (auto _ : state) {
        const Engine::LoadResult r = Engine::Content::LoadSceneJson(text, "bench");
        benchmark::DoNotOptimize(r);
        state.PauseTiming();
        if (!r.loaded || r.errors != 0) state.SkipWithError("scene did not load cleanly");
        // Removes the loaded objects while the timer is paused, so the next load does not run on
        // top of the last one's thousand.
        for (Engine::GameObject* root : Engine::SceneManager::GetActiveScene()->GetRootGameObjects())
            Engine::DestroyImmediate(root);
        rt.Step();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    // Total bytes over all iterations, from which the library reports a parsing throughput next to
    // the objects per second.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_LoadScene1000)->Unit(benchmark::kMillisecond);

}  // namespace

// Registers the component type, so that "Bench.Mover" in the JSON can be matched to this class
// when the benchmarks run.
HX_REGISTER(BenchMover);

BENCHMARK_MAIN();

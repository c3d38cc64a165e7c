// Tween pass cost: 10,000 running tweens per frame (budget: 300 us a frame in release).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_support.h"
#include "engine/engine.h"
#include "tween/tweening.h"

namespace {

constexpr int kTweens = 10000;
constexpr float kFrame = 1.0f / 60.0f;

// The baseline: the same work by hand (elapsed time, yoyo loops, OutQuad, the value written).
class PlainFloats {
public:
    PlainFloats() : values_(kTweens, 0.0f) {
        for (int i = 0; i < kTweens; ++i) items_.push_back({0.0f, 0.5f + 0.0001f * static_cast<float>(i), false});
    }
    void Frame() {
        for (std::size_t i = 0; i < items_.size(); ++i) {
            Item& it = items_[i];
            it.elapsed += kFrame;
            if (it.elapsed >= it.duration) {
                it.elapsed -= it.duration;
                it.back = !it.back;
            }
            const float t = it.elapsed / it.duration;
            values_[i] = Tweening::Evaluate(Tweening::Ease::OutQuad, it.back ? 1.0f - t : t);
        }
        benchmark::DoNotOptimize(values_.data());
    }

private:
    struct Item {
        float elapsed, duration;
        bool back;
    };
    std::vector<Item> items_;
    std::vector<float> values_;
};

constexpr int kBlockFrames = 20;  // frames of each kind in one timed pair of blocks
constexpr int kBlocks = 40;

// 10,000 float tweens looping for ever (the common case: no allocation, no engine objects), each made by
// `make(value, duration)`, against the plain loop: blocks of frames of each timed by turns (bench::TimedPairs).
// The time is a tween frame's.
template <class Make>
void FloatTweenPass(benchmark::State& state, Make make) {
    Engine::Runtime rt;
    Tweening::Clear();
    Tweening::SetCapacity(kTweens, 0);
    std::vector<float> values(kTweens, 0.0f);
    for (int i = 0; i < kTweens; ++i)
        make(&values[static_cast<std::size_t>(i)], 0.5f + 0.0001f * static_cast<float>(i))
            .SetLoops(-1, Tweening::LoopType::Yoyo);
    Tweening::Update(kFrame, kFrame);
    PlainFloats plain;
    plain.Frame();
    auto tweenFrame = [&] {
        Tweening::Update(kFrame, kFrame);
        benchmark::DoNotOptimize(values.data());
    };
    bench::TimedPairs pairs;
    for (auto _ : state)
        state.SetIterationTime(pairs.Time([&] { return bench::SecondsPerCall(kBlockFrames, tweenFrame); },
                                          [&] { return bench::SecondsPerCall(kBlockFrames, [&] { plain.Frame(); }); }));
    state.counters["tweens"] = static_cast<double>(Tweening::TotalPlayingTweens());
    state.counters["plain_us"] = 1e6 * pairs.baselineMedian();
    state.counters["ratio"] = pairs.ratio();
    Tweening::Clear();
}

// Through a getter and a setter.
void BM_TweenPass_10kFloatTweens(benchmark::State& state) {
    FloatTweenPass(state, [](float* v, float duration) {
        return Tweening::To([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, duration);
    });
}
BENCHMARK(BM_TweenPass_10kFloatTweens)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(kBlocks);

// The floats in place (To(float*, ...)): the pass writes each float itself.
void BM_TweenPass_10kFloatsInPlace(benchmark::State& state) {
    FloatTweenPass(state, [](float* v, float duration) { return Tweening::To(v, 1.0f, duration); });
}
BENCHMARK(BM_TweenPass_10kFloatsInPlace)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(kBlocks);

// Transform shortcuts on 10,000 objects: local moves with the default ease, writing into the engine's
// transforms (the engine's own write cost is part of the figure).
void BM_TweenPass_10kTransformMoves(benchmark::State& state) {
    Engine::Runtime rt;
    Tweening::Clear();
    Tweening::SetCapacity(kTweens, 0);
    for (int i = 0; i < kTweens; ++i) {
        Engine::Transform* t = Engine::GameObject::Create("T")->transform();
        Tweening::LocalMove(t, Engine::Vector3(1, 2, 3), 1.0f + 0.0001f * static_cast<float>(i))
            .SetLoops(-1, Tweening::LoopType::Yoyo);
    }
    Tweening::Update(kFrame, kFrame);
    for (auto _ : state) Tweening::Update(kFrame, kFrame);
    state.counters["tweens"] = static_cast<double>(Tweening::TotalPlayingTweens());
    Tweening::Clear();
}
BENCHMARK(BM_TweenPass_10kTransformMoves)->Unit(benchmark::kMicrosecond);

// A mix through the real frame loop: floats, rotations, scale punches and sequences (whole frame measured).
void BM_Frame_10kMixedTweens(benchmark::State& state) {
    Engine::Runtime rt;
    Tweening::Clear();
    Tweening::SetCapacity(kTweens, 1000);
    std::vector<float> values(kTweens, 0.0f);
    int made = 0;
    for (int i = 0; made < kTweens; ++i) {
        float* v = &values[static_cast<std::size_t>(i % kTweens)];
        switch (i % 4) {
            case 0:
                Tweening::To([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, 0.7f).SetLoops(-1);
                ++made;
                break;
            case 1: {
                Engine::Transform* t = Engine::GameObject::Create("R")->transform();
                Tweening::LocalRotate(t, Engine::Vector3(0, 0, 90), 0.9f, Tweening::RotateMode::LocalAxisAdd)
                    .SetLoops(-1);
                ++made;
                break;
            }
            case 2: {
                Engine::Transform* t = Engine::GameObject::Create("P")->transform();
                Tweening::PunchScale(t, Engine::Vector3(0.1f, 0.1f, 0.1f), 0.5f).SetLoops(-1);
                ++made;
                break;
            }
            default:
                Tweening::NewSequence()
                    .Append(Tweening::To([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, 0.3f))
                    .Append(Tweening::To([v] { return *v; }, [v](float x) { *v = x; }, 0.0f, 0.3f))
                    .SetLoops(-1, Tweening::LoopType::Yoyo);
                made += 2;
                break;
        }
    }
    rt.Step(kFrame);
    for (auto _ : state) rt.Step(kFrame);
    state.counters["tweens"] = static_cast<double>(made);
    Tweening::Clear();
}
BENCHMARK(BM_Frame_10kMixedTweens)->Unit(benchmark::kMicrosecond);

std::string PairRatio(const char* benchmark) { return bench::ManualTimeCounter(benchmark, kBlocks, "ratio"); }

}  // namespace

int main(int argc, char** argv) {
    return bench::RunWithRatios(argc, argv,
                                {{"10k float tweens / plain loop of the same ease", PairRatio("BM_TweenPass_10kFloatTweens"), "", 2.0},
                                 {"10k floats tweened in place / plain loop", PairRatio("BM_TweenPass_10kFloatsInPlace"), "", 2.0}});
}

// Engine core frame cost: one Step with many active components (updating or idle), and allocations per frame.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/engine.h"

namespace {

std::atomic<long long> g_allocations{0};

class Spinner : public Engine::Component {
public:
    void Update() override { angle += Engine::Time::deltaTime() * 90.0f; }
    float angle = 0.0f;
};

class Sleeper : public Engine::Component {};

class Mover : public Engine::Component {
public:
    void Update() override { transform()->SetLocalPosition(transform()->localPosition() + Engine::Vector3(0, 0, 0.1f)); }
};

template <class T>
void FrameWith(benchmark::State& state) {
    Engine::Runtime rt;
    Engine::Debug::SetConsoleEnabled(false);
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) Engine::GameObject::Create("Object")->AddComponent<T>();
    rt.RunFrames(3);  // start phase done, lists settled
    const long long before = g_allocations.load();
    for (auto _ : state) rt.Step();
    const long long after = g_allocations.load();
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(after - before) / static_cast<double>(state.iterations()));
    state.counters["ns/component"] = benchmark::Counter(static_cast<double>(count),
                                                        benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
}

void BM_Frame_UpdatingComponents(benchmark::State& state) { FrameWith<Spinner>(state); }
void BM_Frame_IdleComponents(benchmark::State& state) { FrameWith<Sleeper>(state); }
void BM_Frame_MovingTransforms(benchmark::State& state) { FrameWith<Mover>(state); }

BENCHMARK(BM_Frame_UpdatingComponents)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame_IdleComponents)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame_MovingTransforms)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

// Counts heap allocations so the steady-state frame can be shown allocation-free. The replacement pairs
// malloc with free on purpose; the compiler cannot see that pairing across the replaced operators.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

BENCHMARK_MAIN();

// Task and routine resumption cost per frame (the frame loop's own cost is measured alone for reference).

#include <benchmark/benchmark.h>

#include <coroutine>
#include <vector>

#include "bench_support.h"
#include "engine/engine.h"
#include "tasks/tasks.h"

namespace {

Tasks::Task<void> SpinTask(const bool* stop) {
    while (!*stop) co_await Tasks::NextFrame();
}

Tasks::Routine SpinRoutine(const bool* stop) {
    while (!*stop) co_yield nullptr;
}

Tasks::Task<void> LongDelay(double seconds) { co_await Tasks::Delay(seconds); }

Tasks::Task<int> AddOne(Tasks::Task<int> previous) {
    const int v = co_await previous;
    co_return v + 1;
}

void EmptyFrame(benchmark::State& state) {
    Engine::Runtime rt;
    Engine::Debug::SetConsoleEnabled(false);
    for (auto _ : state) rt.Step();
}
BENCHMARK(EmptyFrame)->Unit(benchmark::kMicrosecond);

// The target: 10 000 tasks waiting on the next frame cost at most 500 us a frame.
void TasksResumedEachFrame(benchmark::State& state) {
    Engine::Runtime rt;
    Engine::Debug::SetConsoleEnabled(false);
    bool stop = false;
    std::vector<Tasks::Task<void>> tasks;
    tasks.reserve(static_cast<std::size_t>(state.range(0)));
    for (int i = 0; i < state.range(0); ++i) tasks.push_back(SpinTask(&stop));
    rt.Step();
    for (auto _ : state) rt.Step();
    state.SetItemsProcessed(state.iterations() * state.range(0));
    stop = true;
    rt.Step();
}
BENCHMARK(TasksResumedEachFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The baseline: the same number of bare coroutines doing the same work by hand. Like a task waiting on the
// next frame, each one puts its handle on the list of the next pass when it suspends, and a pass swaps the
// lists and resumes every handle: the least any frame wait needs (no owners, no cancellation, no order).
struct RawCoroutine {
    struct promise_type {
        RawCoroutine get_return_object() { return {std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() {}
    };
    std::coroutine_handle<promise_type> handle;
};

struct RawNextPass {
    std::vector<std::coroutine_handle<>>* next;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const { next->push_back(h); }
    void await_resume() const noexcept {}
};

RawCoroutine RawSpin(const bool* stop, std::vector<std::coroutine_handle<>>* next) {
    while (!*stop) co_await RawNextPass{next};
}

// n bare coroutines and their two lists; Pass() resumes each once.
class RawSpinners {
public:
    explicit RawSpinners(int n) {
        for (int i = 0; i < n; ++i) all_.push_back(RawSpin(&stop_, &next_).handle);
        now_ = all_;  // not started yet
        now_.reserve(all_.size());
        next_.reserve(all_.size());
    }
    ~RawSpinners() {
        for (std::coroutine_handle<> h : all_) h.destroy();
    }
    RawSpinners(const RawSpinners&) = delete;
    RawSpinners& operator=(const RawSpinners&) = delete;
    void Pass() {
        for (std::coroutine_handle<> h : now_) h.resume();
        now_.swap(next_);
        next_.clear();
        benchmark::DoNotOptimize(now_.data());
    }

private:
    bool stop_ = false;
    std::vector<std::coroutine_handle<>> all_, now_, next_;
};

void RawHandlesResumed(benchmark::State& state) {
    RawSpinners raw(static_cast<int>(state.range(0)));
    for (auto _ : state) raw.Pass();
}
BENCHMARK(RawHandlesResumed)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The ratio: 10k tasks resumed by the frame loop against 10k raw handles, blocks of frames of each timed by
// turns (bench::TimedPairs). The time is a task frame's.
constexpr int kBlockFrames = 20;
constexpr int kBlocks = 40;
void TasksAgainstRawHandles(benchmark::State& state) {
    Engine::Runtime rt;
    Engine::Debug::SetConsoleEnabled(false);
    bool stop = false;
    std::vector<Tasks::Task<void>> tasks;
    tasks.reserve(10000);
    for (int i = 0; i < 10000; ++i) tasks.push_back(SpinTask(&stop));
    rt.Step();
    RawSpinners raw(10000);
    raw.Pass();
    bench::TimedPairs pairs;
    for (auto _ : state)
        state.SetIterationTime(pairs.Time([&] { return bench::SecondsPerCall(kBlockFrames, [&] { rt.Step(); }); },
                                          [&] { return bench::SecondsPerCall(kBlockFrames, [&] { raw.Pass(); }); }));
    state.counters["raw_us"] = 1e6 * pairs.baselineMedian();
    state.counters["ratio"] = pairs.ratio();
    stop = true;
    rt.Step();
}
BENCHMARK(TasksAgainstRawHandles)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(kBlocks);

// For reference: resuming bare handles from a fixed list, with nothing registered again (less than any wait).
RawCoroutine RawBareSpin(const bool* stop, long* count) {
    while (!*stop) {
        ++*count;
        co_await std::suspend_always{};
    }
}

void RawHandlesResumedBare(benchmark::State& state) {
    bool stop = false;
    long count = 0;
    std::vector<std::coroutine_handle<>> handles;
    for (int i = 0; i < state.range(0); ++i) handles.push_back(RawBareSpin(&stop, &count).handle);
    for (auto _ : state) {
        for (std::coroutine_handle<> h : handles) h.resume();
        benchmark::DoNotOptimize(count);
    }
    for (std::coroutine_handle<> h : handles) h.destroy();
}
BENCHMARK(RawHandlesResumedBare)->Arg(10000)->Unit(benchmark::kMicrosecond);

void RoutinesResumedEachFrame(benchmark::State& state) {
    Engine::Runtime rt;
    Engine::Debug::SetConsoleEnabled(false);
    bool stop = false;
    Engine::GameObject* go = Engine::GameObject::Create("Host");
    auto* host = go->AddComponent<Engine::Component>();
    for (int i = 0; i < state.range(0); ++i) Tasks::StartRoutine(host, SpinRoutine(&stop));
    rt.Step();
    for (auto _ : state) rt.Step();
    state.SetItemsProcessed(state.iterations() * state.range(0));
    stop = true;
    rt.Step();
}
BENCHMARK(RoutinesResumedEachFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Waiting (not yet due) time waits are looked at once a frame.
void PendingDelaysEachFrame(benchmark::State& state) {
    Engine::Runtime rt;
    Engine::Debug::SetConsoleEnabled(false);
    std::vector<Tasks::Task<void>> tasks;
    for (int i = 0; i < state.range(0); ++i) tasks.push_back(LongDelay(1.0e9));
    for (auto _ : state) rt.Step();
}
BENCHMARK(PendingDelaysEachFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Making a chain of awaiting tasks and completing it from its source.
void CompletionChain(benchmark::State& state) {
    Engine::Runtime rt;
    Engine::Debug::SetConsoleEnabled(false);
    for (auto _ : state) {
        Tasks::CompletionSource<int> source;
        Tasks::Task<int> last = source.Task();
        for (int i = 0; i < state.range(0); ++i) last = AddOne(std::move(last));
        source.TrySetResult(0);
        benchmark::DoNotOptimize(last.Result());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(CompletionChain)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::RunWithRatios(argc, argv,
                                {{"10k tasks resumed / raw coroutine handles",
                                  bench::ManualTimeCounter("TasksAgainstRawHandles", kBlocks, "ratio"), "", 3.0}});
}

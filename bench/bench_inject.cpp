// Injection hot paths: resolving bound services and firing signals.
// Budgets: a single-bound service resolves in <= 200 ns; a signal reaches 100 subscribers in <= 5 us.

#include <benchmark/benchmark.h>

#include "inject/container.h"
#include "inject/signal_bus.h"

namespace {

struct Service {
    int value = 1;
};
struct IService {
    virtual ~IService() = default;
    virtual int Value() const = 0;
};
// Gives Impl a non-empty polymorphic first base, so the IService part lies at a non-zero offset
// and converting Impl* to IService* has to shift the pointer. With IService as the first base
// there would be no shift to measure.
struct Padding {
    virtual ~Padding() = default;
    int pad = 0;
};
struct Impl : Padding, IService {
    using Interfaces = Inject::Types<IService>;
    int Value() const override { return 2; }
};
struct Tick {
    int frame = 0;
};

void BM_ResolveSingle(benchmark::State& state) {
    Inject::Container c;
    c.Bind<Service>().AsSingle();
    // One resolve ahead of the loop keeps any first-request work out of the timing.
    c.Resolve<Service>();
    for (auto _ : state) {
        Service* s = c.Resolve<Service>();
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_ResolveSingle);

// An interface with a pointer adjustment, among 50 other bindings.
void BM_ResolveInterfaceAmongMany(benchmark::State& state) {
    Inject::Container c;
    c.BindInterfacesAndSelfTo<Impl>().AsSingle();
    // Filler only: IService is bound through Impl alone, so these bindings don't compete for the
    // request.
    for (int i = 0; i < 50; ++i) c.Bind<Service>().AsCached();
    c.Resolve<IService>();
    for (auto _ : state) {
        IService* s = c.Resolve<IService>();
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_ResolveInterfaceAmongMany);

// Found two parents up.
void BM_ResolveFromGrandParent(benchmark::State& state) {
    Inject::Container root;
    root.Bind<Service>().AsSingle();
    // Each child holds its parent's address; declaring parents first means they are destroyed
    // last.
    Inject::Container mid(&root);
    Inject::Container leaf(&mid);
    leaf.Resolve<Service>();
    for (auto _ : state) {
        Service* s = leaf.Resolve<Service>();
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_ResolveFromGrandParent);

// Creation cost for comparison: a transient made (and owned) per request.
void BM_ResolveTransient(benchmark::State& state) {
    for (auto _ : state) {
        // A new container per iteration keeps owned transients from piling up beyond 100; building
        // and destroying it stay untimed.
        state.PauseTiming();
        auto c = std::make_unique<Inject::Container>();
        c->Bind<Service>();
        state.ResumeTiming();
        for (int i = 0; i < 100; ++i) benchmark::DoNotOptimize(c->Resolve<Service>());
        state.PauseTiming();
        c.reset();
        state.ResumeTiming();
    }
    // Reported time covers 100 resolves, while the item rate counts single ones.
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_ResolveTransient);

void BM_FireSignalTo100(benchmark::State& state) {
    Inject::SignalBus bus;
    bus.DeclareSignal<Tick>();
    long sum = 0;
    for (int i = 0; i < 100; ++i) bus.Subscribe<Tick>([&sum](const Tick& t) { sum += t.frame; });
    int frame = 0;
    for (auto _ : state) {
        // The payload changes each time: the first fire adds 100 x 1 to sum, the second 100 x 2,
        // giving 300.
        bus.Fire(Tick{++frame});
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_FireSignalTo100);

}  // namespace

BENCHMARK_MAIN();

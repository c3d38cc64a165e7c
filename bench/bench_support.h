#pragma once
// Shared by the benchmark programs: ratios to a baseline measured in the same run.

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

/// Processor time of the whole process, in seconds.
inline double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

/// The median (0 for none).
inline double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const std::size_t h = v.size() / 2;
    return v.size() % 2 == 1 ? v[h] : (v[h - 1] + v[h]) / 2.0;
}

/// Processor seconds per call, over `calls` calls of fn.
template <class Fn>
double SecondsPerCall(int calls, Fn&& fn) {
    const double start = CpuSeconds();
    for (int i = 0; i < calls; ++i) fn();
    return (CpuSeconds() - start) / calls;
}

/// Two cases timed by turns in one run, the first of each pair alternating: a stretch of machine noise, or what
/// the process ran before, then falls on both. Each case is a callable giving the processor seconds of its
/// timed part. The ratio is the median of the pairs' own, so one pair that a burst of noise hit does not move it.
class TimedPairs {
public:
    /// Times one pair; gives the measured case's seconds.
    template <class Measured, class Baseline>
    double Time(Measured&& measured, Baseline&& baseline) {
        double m = 0.0, b = 0.0;
        if (baselineFirst_) {
            b = baseline();
            m = measured();
        } else {
            m = measured();
            b = baseline();
        }
        baselineFirst_ = !baselineFirst_;
        measured_.push_back(m);
        baseline_.push_back(b);
        if (b > 0.0) ratios_.push_back(m / b);
        return m;
    }
    double measuredMedian() const { return Median(measured_); }
    double baselineMedian() const { return Median(baseline_); }
    /// The median of the pairs' ratios (0 before any pair).
    double ratio() const { return Median(ratios_); }

private:
    std::vector<double> measured_, baseline_, ratios_;
    bool baselineFirst_ = true;
};

/// The console output, plus each run's mean CPU time per iteration, kept for the ratios. CPU time, not wall
/// time: every benchmark here is single-threaded, and on a shared machine wall time also counts the time the
/// program waited for a processor, which is noise in a ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.iterations <= 0 || r.error_occurred) continue;
            // With --benchmark_repetitions the median of the repetitions stands for the run (it comes after
            // them and replaces the last one); a loaded machine makes single repetitions stray.
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (r.run_type == Run::RT_Aggregate && !median) continue;
            const std::string name = median ? r.run_name.str() : r.benchmark_name();
            seconds[name] = r.cpu_accumulated_time / static_cast<double>(r.iterations);
            // Counters too ("name:counter"), for ratios of two figures taken in one run.
            for (const auto& [counter, value] : r.counters) seconds[name + ":" + counter] = value.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

/// One ratio line: the run named `measured` over the run named `baseline`, with its target. An empty baseline:
/// the measured figure is a ratio already (a counter that a run computed from two figures of its own).
inline void PrintRatio(const RatioReporter& r, const char* what, const std::string& measured, const std::string& baseline,
                       double target) {
    const auto x = r.seconds.find(measured);
    if (x == r.seconds.end()) return;
    double ratio = x->second;
    if (!baseline.empty()) {
        const auto y = r.seconds.find(baseline);
        if (y == r.seconds.end() || y->second <= 0.0) return;
        ratio = x->second / y->second;
    }
    std::printf("ratio %-48s %7.2f  (target at most %.2f: %s)\n", what, ratio, target, ratio <= target ? "met" : "NOT met");
}

/// The name under which a counter of a run with a fixed number of iterations and manual time is kept.
inline std::string ManualTimeCounter(const std::string& benchmark, int iterations, const char* counter) {
    return benchmark + "/iterations:" + std::to_string(iterations) + "/manual_time:" + counter;
}

struct Ratio {
    const char* what;
    std::string measured, baseline;
    double target;
};

/// A main: runs the benchmarks asked for, then prints the ratios whose two runs took place.
inline int RunWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    for (const Ratio& r : ratios) PrintRatio(reporter, r.what, r.measured, r.baseline, r.target);
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench

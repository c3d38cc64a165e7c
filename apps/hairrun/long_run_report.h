#pragma once
// The account of a long run of levels: the wall time each level took and the resident memory after it,
// summed up at the end for the first and the last hundred levels, so a run of a thousand levels shows
// whether the game grows or slows as a session goes on. Every line it prints holds "wall time" (the
// figures change from run to run; tests comparing two runs drop such lines).

#include <cstdio>
#include <optional>
#include <vector>

namespace HairRun {

/// The resident memory of this process in bytes (nothing where the system does not say).
std::optional<long long> ResidentBytes();

class LongRunReport {
public:
    /// Levels counted in each end of the summary.
    static constexpr int kWindow = 100;

    struct Sample {
        double wallMs = 0;          // wall time the level took, from the end of the one before (or the start)
        long long residentBytes = 0;  // after the level; 0 when unknown
    };
    struct Window {
        int first = 0, last = 0;  // level numbers, from 1
        double wallMsPerLevel = 0;
        long long residentBytesAfter = 0;  // after level `last`
    };
    struct Summary {
        Window head, tail;
        double wallRatio = 0;      // tail per-level time / head per-level time (0 when the head took no time)
        double residentRatio = 0;  // after the last level / after the head's last level (0 when unknown)
    };

    /// Starts the clock for the first level.
    LongRunReport();

    /// At the end of each level: the wall time since the last mark and the resident memory now.
    void LevelEnded();
    /// The same with given figures (tests).
    void Add(Sample sample) { samples_.push_back(sample); }

    int levels() const { return static_cast<int>(samples_.size()); }
    const std::vector<Sample>& samples() const { return samples_; }
    /// Nothing before the first level ended. The two windows overlap when fewer than 200 levels ended.
    std::optional<Summary> Summarise() const;
    /// Prints the summary (a line for each window, one when they are the same, and the ratios), or nothing
    /// before the first level ended.
    void Print(std::FILE* out) const;

private:
    std::vector<Sample> samples_;
    double markMs_ = 0;
};

}  // namespace HairRun

/*
 * Measures how wall time per level and resident memory develop over a long run. Each LevelEnded
 * adds a sample and restarts the clock; Summarise compares a window at the start of the samples
 * with one at the end, and Print writes the result.
 */
#include "long_run_report.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>

namespace HairRun {

namespace {
double NowMs() {
    // The steady clock does not jump when the system time is set, so differences cannot turn
    // negative.
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
double Megabytes(long long bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }
}  // namespace

std::optional<long long> ResidentBytes() {
    // The second figure of statm is the resident set in pages.
    std::ifstream statm("/proc/self/statm");
    long long size = 0, resident = 0;
    if (!(statm >> size >> resident)) return std::nullopt;
    const long page = ::sysconf(_SC_PAGESIZE);
    if (page <= 0) return std::nullopt;
    // Pages to bytes: 5000 pages of 4096 bytes are 20480000 bytes.
    return resident * page;
}

LongRunReport::LongRunReport() : markMs_(NowMs()) {}

void LongRunReport::LevelEnded() {
    // One reading ends this level and starts the next, so no time is lost between samples; reading
    // the memory counts towards the next level.
    const double now = NowMs();
    samples_.push_back({now - markMs_, ResidentBytes().value_or(0)});
    markMs_ = now;
}

std::optional<LongRunReport::Summary> LongRunReport::Summarise() const {
    const int n = levels();
    if (n == 0) return std::nullopt;
    // With 250 levels the windows are 1-100 and 151-250, with 150 they are 1-100 and 51-150, and
    // with 40 both are 1-40.
    const int width = std::min(n, kWindow);
    auto window = [&](int first) {
        Window w{first + 1, first + width, 0, samples_[static_cast<std::size_t>(first + width - 1)].residentBytes};
        for (int i = first; i < first + width; ++i) w.wallMsPerLevel += samples_[static_cast<std::size_t>(i)].wallMs;
        w.wallMsPerLevel /= width;
        return w;
    };
    Summary s{window(0), window(n - width), 0, 0};
    // A ratio stays 0 when its divisor is 0, which avoids a division by zero.
    if (s.head.wallMsPerLevel > 0) s.wallRatio = s.tail.wallMsPerLevel / s.head.wallMsPerLevel;
    if (s.head.residentBytesAfter > 0 && s.tail.residentBytesAfter > 0)
        s.residentRatio = static_cast<double>(s.tail.residentBytesAfter) / static_cast<double>(s.head.residentBytesAfter);
    return s;
}

void LongRunReport::Print(std::FILE* out) const {
    const std::optional<Summary> s = Summarise();
    if (!s || out == nullptr) return;
    auto window = [out](const Window& w) {
        std::fprintf(out, "hairrun: levels %d-%d: %.2f ms wall time per level, %.1f MB resident after level %d\n", w.first,
                     w.last, w.wallMsPerLevel, Megabytes(w.residentBytesAfter), w.last);
    };
    window(s->head);
    if (s->tail.first != s->head.first) window(s->tail);  // one window: said once
    std::fprintf(out, "hairrun: last %d levels against the first: wall time per level x%.3f, resident memory x%.3f\n",
                 s->tail.last - s->tail.first + 1, s->wallRatio, s->residentRatio);
    std::fflush(out);
}

}  // namespace HairRun

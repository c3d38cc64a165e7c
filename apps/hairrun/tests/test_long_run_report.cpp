// The long-run account: the first and last hundred levels' time per level and the memory after each, and
// the two ratios the soak judges by.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "long_run_report.h"

namespace {

using HairRun::LongRunReport;

// Print writes to a C stream, so the text goes through a temporary file and is read back from its
// start.
std::string Printed(const LongRunReport& report) {
    std::FILE* file = std::tmpfile();
    report.Print(file);
    std::rewind(file);
    std::string text;
    // c is an int so that EOF stays distinct from every byte value.
    for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
    std::fclose(file);
    return text;
}

// With 150 levels the tail window is 51-150: fifty levels at 10 ms and fifty at 20 ms average 15
// ms, against 10 ms for the head, so the ratio is 1.5. Memory is compared at the last level of
// each window, 150 MB against 100 MB. With 30 levels both windows are the same, so both ratios are
// 1.
TEST(LongRunReport, SumsUpTheFirstAndLastHundredLevels) {
    constexpr long long MB = 1024 * 1024;
    struct Case {
        const char* name;
        int levels;
        double msHead, msTail;  // each level of levels 1-100 takes msHead, each later one msTail
        int headFirst, headLast, tailFirst, tailLast;
        double wallRatio, residentRatio;
    } cases[] = {
        {"a thousand levels", 1000, 10, 11, 1, 100, 901, 1000, 1.1, 1000.0 / 100.0},
        {"under two hundred: the windows overlap", 150, 10, 20, 1, 100, 51, 150, 15.0 / 10.0, 150.0 / 100.0},
        {"fewer than a hundred: one window", 30, 4, 4, 1, 30, 1, 30, 1.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LongRunReport report;
        // Memory after level i is i MB, so the ratio shows which levels each end ends on.
        for (int i = 1; i <= c.levels; ++i) report.Add({i <= 100 ? c.msHead : c.msTail, i * MB});
        const auto s = report.Summarise();
        // Stops the test here when there is no summary, since the lines below dereference it.
        ASSERT_TRUE(s.has_value());
        EXPECT_EQ(s->head.first, c.headFirst);
        EXPECT_EQ(s->head.last, c.headLast);
        EXPECT_EQ(s->tail.first, c.tailFirst);
        EXPECT_EQ(s->tail.last, c.tailLast);
        EXPECT_DOUBLE_EQ(s->wallRatio, c.wallRatio);
        EXPECT_DOUBLE_EQ(s->residentRatio, c.residentRatio);
    }
}

TEST(LongRunReport, PrintsEachWindowAndTheRatiosOnWallTimeLines) {
    LongRunReport report;
    // Without samples there is no summary, and Print writes nothing at all rather than dividing by
    // zero levels.
    EXPECT_FALSE(report.Summarise().has_value());
    EXPECT_EQ(Printed(report), "");

    // 100 << 20 bytes print as 100.0 MB. The ratios follow from 3.0 / 2.0 = 1.5 and 110 / 100 =
    // 1.1.
    for (int i = 0; i < 200; ++i) report.Add({i < 100 ? 2.0 : 3.0, i < 100 ? 100 << 20 : 110 << 20});
    EXPECT_EQ(Printed(report),
              "hairrun: levels 1-100: 2.00 ms wall time per level, 100.0 MB resident after level 100\n"
              "hairrun: levels 101-200: 3.00 ms wall time per level, 110.0 MB resident after level 200\n"
              "hairrun: last 100 levels against the first: wall time per level x1.500, resident memory x1.100\n");

    // Three levels make one window, so its line is printed once, and the closing line names 3
    // levels instead of 100.
    LongRunReport short_;
    for (int i = 0; i < 3; ++i) short_.Add({5.0, 1 << 20});
    EXPECT_EQ(Printed(short_),
              "hairrun: levels 1-3: 5.00 ms wall time per level, 1.0 MB resident after level 3\n"
              "hairrun: last 3 levels against the first: wall time per level x1.000, resident memory x1.000\n");
}

// Time and memory differ from run to run, so only lower bounds are checked. The wall time may be 0
// on a coarse clock; the resident size may not.
TEST(LongRunReport, MeasuresThisProcess) {
    const auto resident = HairRun::ResidentBytes();
    ASSERT_TRUE(resident.has_value());
    EXPECT_GT(*resident, 0);
    LongRunReport report;
    report.LevelEnded();
    // Guards the index into samples() below.
    ASSERT_EQ(report.levels(), 1);
    EXPECT_GE(report.samples()[0].wallMs, 0.0);
    EXPECT_GT(report.samples()[0].residentBytes, 0);
}

}  // namespace

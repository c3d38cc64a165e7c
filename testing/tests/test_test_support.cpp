// The test support itself: temporary folders come fresh and go with everything in them; the process reset
// runs every registered reset once, highest layer first.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "test_support/process_state.h"
#include "test_support/state_hash.h"
#include "test_support/temp_folder.h"

namespace TS = HalvixGames::TestSupport;

namespace {

// The log the three fake resets write to; the order of its entries is the order in which
// ResetProcessState called them.
std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}
void ResetLow() { Calls().push_back("services"); }
void ResetHigh() { Calls().push_back("game"); }
void ResetMiddle() { Calls().push_back("framework"); }

}  // namespace

TEST(TestSupportTempFolder, FreshEmptyAndRemovedWithItsContents) {
    // Declared outside the block so the path outlives the folder object and can be looked up after
    // its destructor has run.
    std::filesystem::path kept;
    {
        TS::TempFolder a("hx-support");
        TS::TempFolder b("hx-support");
        EXPECT_NE(a.path(), b.path());
        ASSERT_TRUE(std::filesystem::is_directory(a.path()));
        EXPECT_TRUE(std::filesystem::is_empty(a.path()));
        std::filesystem::create_directories(a / "deep" / "er");
        std::ofstream(a / "deep" / "er" / "file.txt") << "x";
        kept = a.path();
    }
    EXPECT_FALSE(std::filesystem::exists(kept));
}

TEST(TestSupportProcessState, RunsEachResetOnceHighestLayerFirst) {
    // The layers are registered as 1, 3, 2, so neither registration order nor its reverse gives
    // the expected 3, 2, 1.
    TS::AddProcessReset(TS::ResetLayer::Services, &ResetLow);
    TS::AddProcessReset(TS::ResetLayer::Game, &ResetHigh);
    TS::AddProcessReset(TS::ResetLayer::Framework, &ResetMiddle);
    TS::AddProcessReset(TS::ResetLayer::Game, &ResetHigh);  // a second registration is ignored
    // Only the log is cleared. The registrations stay in the process-wide list for the rest of the
    // test program.
    Calls().clear();
    TS::ResetProcessState();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"game", "framework", "services"}));
}

TEST(TestSupportStateHash, OrderAndEveryBitCount) {
    struct V3 {
        float x, y, z;
    };
    const auto hash = [](float a, float b) { return TS::StateHash().Add(a).Add(b).value(); };
    EXPECT_EQ(hash(1.0f, 2.0f), hash(1.0f, 2.0f));
    EXPECT_NE(hash(1.0f, 2.0f), hash(2.0f, 1.0f));
    // 0.0f and -0.0f compare equal but differ in the sign bit. The hash reads the bytes, so it
    // tells them apart.
    EXPECT_NE(hash(0.0f, 1.0f), hash(-0.0f, 1.0f));
    // The vector overload adds x, y and z through the float overload, so it must match three
    // single additions.
    EXPECT_EQ(TS::StateHash().Add(V3{1, 2, 3}).value(), TS::StateHash().Add(1.0f).Add(2.0f).Add(3.0f).value());
    EXPECT_NE(TS::StateHash().Add(std::string("ab")).value(), TS::StateHash().Add(std::string("ba")).value());
    // FNV-1a of nothing is its offset basis; of "a" the published value.
    EXPECT_EQ(TS::StateHash().value(), 0xcbf29ce484222325ull);
    EXPECT_EQ(TS::StateHash().Add(std::string("a")).value(), 0xaf63dc4c8601ec8cull);
    // 0xabc has three digits, so thirteen zeros fill it up to sixteen.
    EXPECT_EQ(TS::HexText(0xabcull), "0x0000000000000abc");
}

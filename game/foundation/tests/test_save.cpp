/*
 * Checks the keyed save store against real files in a temporary folder. The usual path is to set
 * values, write them, restart to drop the memory and read the file again, then get the values with
 * defaults that would show a loss. The store is static and shared by the process, so the fixture
 * resets it around each test. A read has to come before a write, as a store that was not loaded
 * refuses to write. The failure cases also compare the bytes on disk and the log, and the last
 * test reaches the store through the application's pause and quit.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/application.h"
#include "engine/engine.h"
#include "foundation/ApplicationTracker.h"
#include "foundation/GameStartup.h"
#include "foundation/SaveService.h"
#include "test_support/game_state.h"
#include "test_support/temp_folder.h"

using namespace HalvixGames;
namespace fs = std::filesystem;
using Engine::LogType;

namespace {

// Binary mode keeps the bytes as they are, which the byte-for-byte comparisons rely on. A file
// that cannot be opened gives an empty text, so tests check existence separately where that
// matters.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces the whole file. The stream closes on return, so the text is on disk before a following
// Restart reads it; an empty text leaves a file of zero length.
void WriteText(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// A fresh data folder per test, current for the save store; every test starts a new run.
class HalvixSaveTest : public ::testing::Test {
protected:
    HalvixSaveTest()
        : scope_(facts_) {
        // The data path is set before the reset, so that from the first reset on the facts name
        // this test's folder.
        facts_.persistentDataPath = dir_.string();
        TestSupport::ResetProcessState();
    }
    // Runs while the runtime, the log and the folder still exist, since members are destroyed
    // after this body.
    ~HalvixSaveTest() override { TestSupport::ResetProcessState(); }

    fs::path SavePath() const { return dir_ / "Save.dat"; }
    // A new run in the same folder: nothing in memory, the file read again.
    void Restart() {
        GameStartup::ResetForNewRun();
        // Cleared between the reset and the read, so that afterwards the log holds just what the
        // read reported.
        log_.Clear();
        SaveService::Read();
    }

    // The order of these members matters: dir_ is taken from folder_ and scope_ is built on
    // facts_. Destruction runs in reverse, so the scope ends before its facts and the folder goes
    // last.
    TestSupport::TempFolder folder_{"hx-save"};
    const fs::path dir_ = folder_.path();
    Engine::AppFacts facts_;
    Engine::ScopedAppFacts scope_;
    Engine::Runtime runtime_;
    Engine::LogCapture log_;
};

// Compares by bit pattern, because == would call 0.0 and -0.0 equal although their bits differ
// (0x00000000 and 0x80000000 for a float). Two NaNs count as the same whatever their payload;
// other types use plain ==.
template <class T>
bool SameBits(T a, T b) {
    if constexpr (std::is_floating_point_v<T>) {
        if (std::isnan(a) && std::isnan(b)) return true;
        // bit_cast needs types of equal size, so the integer is chosen by the size of T: 32 bits
        // for float, 64 bits for double.
        return std::bit_cast<std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>(a) ==
               std::bit_cast<std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>(b);
    } else {
        return a == b;
    }
}

// Writes edge values of the five kinds, restarts and compares them exactly, with the kind implied
// by the type of the default passed to Get.
TEST_F(HalvixSaveTest, EveryKindReadsBackWithItsValueAndKind) {
    SaveService::Read();
    const std::vector<std::pair<std::string, bool>> bools = {{"b.true", true}, {"b.false", false}};
    const std::vector<std::pair<std::string, std::int32_t>> ints = {
        {"i.zero", 0}, {"i.min", std::numeric_limits<std::int32_t>::min()},
        {"i.max", std::numeric_limits<std::int32_t>::max()}, {"i.neg", -42}};
    // JSON has no literal for NaN or infinity, so the last few entries need a form of their own in
    // the file. The negative zero and the denormal show whether sign and precision survive.
    const std::vector<std::pair<std::string, float>> floats = {
        {"f.tenth", 0.1f},
        {"f.negzero", -0.0f},
        {"f.max", std::numeric_limits<float>::max()},
        {"f.denorm", std::numeric_limits<float>::denorm_min()},
        {"f.nan", std::numeric_limits<float>::quiet_NaN()},
        {"f.inf", std::numeric_limits<float>::infinity()},
        {"f.ninf", -std::numeric_limits<float>::infinity()},
        {"f.third", 1.0f / 3.0f}};
    // The whole number 12345678.0 has to come back as a double and not turn into an int on its way
    // through the file.
    const std::vector<std::pair<std::string, double>> doubles = {
        {"d.tenth", 0.1},
        {"d.big", 1.7976931348623157e308},
        {"d.tiny", 5e-324},
        {"d.whole", 12345678.0},
        {"d.nan", std::numeric_limits<double>::quiet_NaN()},
        {"d.ninf", -std::numeric_limits<double>::infinity()}};
    // The last text looks like part of a save file and must come back as plain text.
    const std::vector<std::pair<std::string, std::string>> strings = {
        {"s.empty", ""}, {"s.quotes", "say \"hi\"\n\t\\"}, {"s.unicode", "Ça va? 髪 💇"}, {"s.json", "{\"kind\":1}"}};

    for (const auto& [k, v] : bools) SaveService::Set(k, v);
    for (const auto& [k, v] : ints) SaveService::Set(k, v);
    for (const auto& [k, v] : floats) SaveService::Set(k, v);
    for (const auto& [k, v] : doubles) SaveService::Set(k, v);
    for (const auto& [k, v] : strings) SaveService::Set(k, v);
    // Keys are compared exactly.
    SaveService::Set("Case.Key", 1);
    SaveService::Set("case.key", 2);
    ASSERT_TRUE(SaveService::Write());
    EXPECT_TRUE(log_.Contains(LogType::Log, "Writing save data to disk..."));

    Restart();
    EXPECT_TRUE(log_.Contains(LogType::Log, "Reading save data from disk..."));
    // The default is the opposite of the stored value, so a lost key fails the check. The other
    // kinds use defaults that occur in none of their lists.
    for (const auto& [k, v] : bools) EXPECT_EQ(SaveService::Get(k, !v), v) << k;
    for (const auto& [k, v] : ints) EXPECT_EQ(SaveService::Get(k, std::int32_t{7}), v) << k;
    for (const auto& [k, v] : floats) EXPECT_TRUE(SameBits(SaveService::Get(k, 7.0f), v)) << k;
    for (const auto& [k, v] : doubles) EXPECT_TRUE(SameBits(SaveService::Get(k, 7.0), v)) << k;
    for (const auto& [k, v] : strings) EXPECT_EQ(SaveService::Get(k, std::string("?")), v) << k;
    EXPECT_EQ(SaveService::Get("Case.Key", 0), 1);
    EXPECT_EQ(SaveService::Get("case.key", 0), 2);
    EXPECT_EQ(SaveService::Get("CASE.KEY", 0), 0);
    // A value read back with another kind would have logged a warning.
    EXPECT_EQ(log_.Count(LogType::Warning), 0u);

    // A second write of what was read gives the same bytes (nothing drifts across runs).
    const std::string first = ReadText(SavePath());
    ASSERT_TRUE(SaveService::Write());
    EXPECT_EQ(ReadText(SavePath()), first);
}

TEST_F(HalvixSaveTest, FirstRunCreatesAnEmptyFileAndEveryReadGivesItsDefault) {
    ASSERT_FALSE(SaveService::HasSave());
    // With no file present this writes an empty one at once, before anything is set.
    SaveService::Initialize();
    EXPECT_TRUE(log_.Contains(LogType::Log, "App is running for the first time..."));
    EXPECT_TRUE(SaveService::HasSave());
    EXPECT_TRUE(SaveService::Data().empty());
    EXPECT_EQ(SaveService::Get("Halvix.LevelService.CurrentLevelNumber", 0), 0);
    EXPECT_TRUE(SaveService::Get("Halvix.DataService.IsNewUser", true));
    EXPECT_EQ(SaveService::Get("missing", "fallback"), "fallback");

    // The file it wrote is a readable empty store.
    Restart();
    EXPECT_TRUE(log_.Contains(LogType::Log, "Reading save data from disk..."));
    EXPECT_FALSE(log_.Contains("Reading error"));
}

// Files that cannot be read: kept aside byte for byte, the Part's line, an empty store; the next write makes
// a fresh file and never touches the kept copy.
TEST_F(HalvixSaveTest, UnreadableFilesAreKeptAsideAndTheStoreStartsEmpty) {
    SaveService::Read();
    SaveService::Set("Halvix.LevelService.CurrentLevelNumber", 12);
    SaveService::Set("Halvix.ScoreService.BestScore", 99.5);
    ASSERT_TRUE(SaveService::Write());
    // The good bytes are kept so that the truncated case can be cut from a real save.
    const std::string good = ReadText(SavePath());

    // The name labels a failure, the bytes become the save file, and the reason is a piece of text
    // that the log must contain.
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    // The number cases lie outside their kind's range: 2147483648 is one more than the largest
    // 32-bit int, and 1e39 exceeds the largest float, about 3.4e38. The rest fail at different
    // stages, from parsing to the single value.
    const std::vector<Case> cases = {
        {"truncated", good.substr(0, good.size() / 2), "not valid JSON"},
        {"empty", "", "empty"},
        {"garbage", "\x01\x02 not json", "not valid JSON"},
        {"not a dictionary", "[1, 2, 3]", "does not hold a save dictionary"},
        {"null document", "null", "does not hold a save dictionary"},
        {"no version", R"({"values": {}})", "no format version"},
        {"newer version", R"({"version": 2, "values": {}})", "unknown format version 2"},
        {"unknown kind", R"({"version": 1, "values": {"k": {"kind": "long", "value": 1}}})", "unknown kind \"long\""},
        {"int out of range", R"({"version": 1, "values": {"k": {"kind": "int", "value": 2147483648}}})",
         "32-bit integer"},
        {"float out of range", R"({"version": 1, "values": {"k": {"kind": "float", "value": 1e39}}})", "not a float"},
        {"value of the wrong kind", R"({"version": 1, "values": {"k": {"kind": "bool", "value": "yes"}}})",
         "not a bool"},
        {"bare value", R"({"version": 1, "values": {"k": 3}})", "not an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the copy kept by the previous case; otherwise this one would be stored under a
        // numbered name and the checks below would look at the wrong file.
        fs::remove(dir_ / "Save.dat.corrupt");
        WriteText(SavePath(), c.bytes);
        Restart();

        EXPECT_TRUE(log_.Contains(LogType::Log, "Reading error: ")) << ::testing::PrintToString(log_.messages());
        EXPECT_TRUE(log_.Contains(c.reason)) << ::testing::PrintToString(log_.messages());
        EXPECT_TRUE(log_.Contains(LogType::Warning, "Save.dat.corrupt"));
        // The store counts as loaded although the read failed, which is what lets the write
        // further down go through.
        EXPECT_TRUE(SaveService::IsLoaded());
        EXPECT_TRUE(SaveService::Data().empty());
        EXPECT_EQ(SaveService::Get("Halvix.LevelService.CurrentLevelNumber", -1), -1);
        ASSERT_TRUE(fs::exists(dir_ / "Save.dat.corrupt"));
        EXPECT_EQ(ReadText(dir_ / "Save.dat.corrupt"), c.bytes);
        // The bad file is moved, not copied, so its old name is free for a fresh save.
        EXPECT_FALSE(fs::exists(SavePath()));

        SaveService::Set("after", true);
        ASSERT_TRUE(SaveService::Write());
        EXPECT_EQ(ReadText(dir_ / "Save.dat.corrupt"), c.bytes);
        Restart();
        EXPECT_TRUE(SaveService::Get("after", false));
    }
}

TEST_F(HalvixSaveTest, ASecondUnreadableFileDoesNotReplaceTheFirstKeptCopy) {
    WriteText(SavePath(), "first broken");
    Restart();
    // The first restart moved the broken file away, so this creates a new one at the same path.
    // Its kept copy finds the plain name taken and gets the suffix .1.
    WriteText(SavePath(), "second broken");
    Restart();
    EXPECT_EQ(ReadText(dir_ / "Save.dat.corrupt"), "first broken");
    EXPECT_EQ(ReadText(dir_ / "Save.dat.corrupt.1"), "second broken");
}

// A key holds one kind: reading it as another is no conversion, but a warning and the default.
TEST_F(HalvixSaveTest, AKeyReadAsAnotherKindGivesTheDefaultWithAWarning) {
    SaveService::Read();
    SaveService::Set("int", 3);
    SaveService::Set("float", 2.5f);
    SaveService::Set("double", 2.5);
    SaveService::Set("bool", true);
    SaveService::Set("text", "7");
    log_.Clear();

    EXPECT_EQ(SaveService::Get("int", 9.0f), 9.0f);
    EXPECT_EQ(SaveService::Get("int", 9.0), 9.0);
    // A conversion would turn 3 into true, so the false here can come only from the default.
    EXPECT_EQ(SaveService::Get("int", false), false);
    // Even float to double, which would lose nothing, is refused.
    EXPECT_EQ(SaveService::Get("float", 9.0), 9.0);
    EXPECT_EQ(SaveService::Get("double", 9.0f), 9.0f);
    EXPECT_EQ(SaveService::Get("bool", 9), 9);
    EXPECT_EQ(SaveService::Get("text", 9), 9);
    // Seven mismatched reads, one warning for each; the log was cleared after the values were set.
    EXPECT_EQ(log_.Count(LogType::Warning), 7u);
    EXPECT_TRUE(log_.Contains(LogType::Warning, "\"int\" is stored as int and was read as float"));

    // The stored values are untouched and still read with their own kind.
    EXPECT_EQ(SaveService::Get("int", 0), 3);
    EXPECT_EQ(SaveService::Get("float", 0.0f), 2.5f);
    EXPECT_EQ(SaveService::Get("text", ""), "7");
    // Setting another kind replaces value and kind.
    SaveService::Set("int", 4.5);
    EXPECT_EQ(SaveService::Get("int", 0.0), 4.5);
}

TEST_F(HalvixSaveTest, EmptyKeysAndNullTextsStoreNothing) {
    SaveService::Read();
    log_.Clear();
    SaveService::Set("", 1);
    SaveService::Set("", std::string("x"));
    EXPECT_EQ(log_.Count("Key is null or empty"), 2u);
    // The cast gives the null a text pointer type. A std::string cannot be built from a null
    // pointer, so this case has to be caught before any conversion.
    SaveService::Set("text", static_cast<const char*>(nullptr));
    EXPECT_EQ(log_.Count("Value is null"), 1u);
    EXPECT_TRUE(SaveService::Data().empty());
    EXPECT_EQ(SaveService::Get("", 5), 5);
}

TEST_F(HalvixSaveTest, AFailedWriteKeepsTheOldFileAndTheValuesInMemory) {
    SaveService::Read();
    SaveService::Set("level", 1);
    ASSERT_TRUE(SaveService::Write());
    const std::string before = ReadText(SavePath());

    // The temporary file cannot be made: a folder sits at its name.
    fs::create_directories(dir_ / "Save.dat.tmp" / "blocker");
    SaveService::Set("level", 2);
    log_.Clear();
    EXPECT_FALSE(SaveService::Write());
    EXPECT_TRUE(log_.Contains(LogType::Log, "Writing error: "));
    // This line stands for a successful write, so it must be missing after a failed one.
    EXPECT_FALSE(log_.Contains("Writing save data to disk..."));
    EXPECT_EQ(ReadText(SavePath()), before);
    // Memory and disk now differ on purpose: the store holds 2 while the file still has 1.
    EXPECT_EQ(SaveService::Get("level", 0), 2);

    // The rename cannot replace the file: a folder sits at the save path. Nothing is lost from memory.
    fs::remove_all(dir_ / "Save.dat.tmp");
    fs::rename(SavePath(), dir_ / "old.dat");
    // The inner folder makes the one at the save path non-empty, and a rename cannot replace that.
    fs::create_directories(SavePath() / "blocker");
    EXPECT_FALSE(SaveService::Write());
    // A failed rename also removes the temporary file, so nothing is left in the way of the next
    // attempt.
    EXPECT_FALSE(fs::exists(dir_ / "Save.dat.tmp"));
    EXPECT_EQ(SaveService::Get("level", 0), 2);

    // Once the way is clear the next write goes through.
    fs::remove_all(SavePath());
    EXPECT_TRUE(SaveService::Write());
    Restart();
    EXPECT_EQ(SaveService::Get("level", 0), 2);
}

TEST_F(HalvixSaveTest, DeleteSaveEmptiesTheStoreWithoutReadingTheFileAgain) {
    SaveService::Read();
    SaveService::Set("level", 4);
    ASSERT_TRUE(SaveService::Write());
    log_.Clear();

    // The argument decides whether the outcome is logged; the deletion itself is the same with
    // false.
    SaveService::DeleteSave(false);
    EXPECT_FALSE(SaveService::HasSave());
    EXPECT_FALSE(log_.Contains("Save deleted successfully"));
    // The store is empty, not missing: a file that appears now is not read in.
    WriteText(SavePath(), R"({"version": 1, "values": {"level": {"kind": "int", "value": 8}}})");
    EXPECT_EQ(SaveService::Get("level", 0), 0);

    // There is a file to delete again, the one written by hand just above.
    SaveService::DeleteSave(true);
    EXPECT_TRUE(log_.Contains("Save deleted successfully: " + SavePath().string()));
    log_.Clear();
    SaveService::Set("level", 5);
    // No file exists this time, yet the value in memory is dropped as well, so level reads as 0
    // below.
    SaveService::DeleteSave(true);
    EXPECT_TRUE(log_.Contains("There is no save data to delete!"));
    EXPECT_EQ(SaveService::Get("level", 0), 0);
    EXPECT_FALSE(SaveService::HasSave());
}

// A store that was never read must not replace the file's values: writing it is refused, and setting a
// value reads the file first.
TEST_F(HalvixSaveTest, NothingWrittenBeforeTheFileWasReadLosesItsValues) {
    WriteText(SavePath(), R"({"version": 1, "values": {"level": {"kind": "int", "value": 8}}})");
    // The refused write does not load the file either, so the store is still unloaded afterwards.
    EXPECT_FALSE(SaveService::Write());
    EXPECT_TRUE(log_.Contains("Writing error: "));
    EXPECT_FALSE(SaveService::IsLoaded());

    // This first loads level 8 from the file and then adds coins, so the write below holds both.
    SaveService::Set("coins", 3.0);
    ASSERT_TRUE(SaveService::Write());
    Restart();
    EXPECT_EQ(SaveService::Get("level", 0), 8);
    EXPECT_EQ(SaveService::Get("coins", 0.0), 3.0);
}

// The tracker's pause and quit reach the store: every pause writes the whole store, a resume writes
// nothing, the quit writes once however it is noticed.
TEST_F(HalvixSaveTest, PauseAndQuitWriteTheFile) {
    // The startup loads the store and brings up the tracker that passes pause and quit on to it.
    GameStartup::Run();
    ASSERT_NE(ApplicationTracker::Instance(), nullptr);
    // Counts successful writes since the test began. The log is not cleared until the final
    // restart, so the checks compare against the starting count.
    auto writes = [&] { return log_.Count("Writing save data to disk..."); };
    const std::size_t initial = writes();  // the first run's empty file

    SaveService::Set("Halvix.LevelService.CurrentLevelNumber", 3);
    runtime_.SendApplicationPause(true);
    EXPECT_EQ(writes(), initial + 1);
    const std::string afterFirst = ReadText(SavePath());
    EXPECT_NE(afterFirst.find("Halvix.LevelService.CurrentLevelNumber"), std::string::npos);

    runtime_.SendApplicationPause(false);
    EXPECT_EQ(writes(), initial + 1);
    runtime_.SendApplicationPause(true);
    EXPECT_EQ(writes(), initial + 2);
    // Nothing was set between the two pauses: the file is written again but with the same bytes.
    EXPECT_EQ(ReadText(SavePath()), afterFirst);

    SaveService::Set("Halvix.LevelService.CurrentLevelNumber", 4);
    runtime_.SendApplicationQuit();
    EXPECT_EQ(writes(), initial + 3);
    EXPECT_TRUE(ApplicationTracker::IsQuitting());
    // The tracker's destruction afterwards is a second trigger; the store hears the quit once.
    auto* tracker = Engine::FindObjectOfType<ApplicationTracker>();
    ASSERT_NE(tracker, nullptr);
    // Destroys the object at once, so that the tracker's own teardown runs before the count is
    // checked.
    Engine::DestroyImmediate(tracker->gameObject());
    EXPECT_EQ(writes(), initial + 3);

    Restart();
    EXPECT_EQ(SaveService::Get("Halvix.LevelService.CurrentLevelNumber", 0), 4);
}

}  // namespace

/*
 * These tests pin how PrefsStore keeps typed values in memory and in a prefs.json file inside a
 * given folder. Most of them change a store, save it, then build a second store on the same
 * folder, so that whatever the second one returns must have come from disk. Others plant a damaged
 * file first and check that loading moves it aside, or block the temporary file to make a save
 * fail. The last test drives the static PlayerPrefs calls, which go to whichever store is current
 * at that moment.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "engine/application.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "test_support/temp_folder.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

// Gives each test its own folder, so no prefs file carries over from one test to the next. The
// order of the members matters: dir_ is initialised from folder_, so folder_ must stay declared
// first.
class PrefsTest : public ::testing::Test {
protected:

    fs::path file() const { return dir_ / "prefs.json"; }
    // Binary mode keeps the bytes exactly as given, with no newline translation, which the byte
    // comparisons against Read depend on. The parent folder must already exist, because opening
    // the stream does not create it.
    void Write(const fs::path& p, const std::string& text) const {
        std::ofstream out(p, std::ios::binary);
        out << text;
    }
    // A file that cannot be opened also yields an empty string, so check that it exists first
    // wherever empty content is an expected result.
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    HalvixGames::TestSupport::TempFolder folder_{"hx-prefs"};
    const fs::path dir_ = folder_.path();
};

}  // namespace

// The first store lives in an inner scope and is gone before the second one loads, so the values
// can only come from the file. The numbers sit at the edges of their types, where a text format
// most easily loses precision or range.
TEST_F(PrefsTest, ValuesSurviveSaveAndReloadWithTheirTypes) {
    const std::string tricky = "quote \" backslash \\ newline \n tab \t unicode \xC3\xA9\xE2\x82\xAC";
    {
        PrefsStore store(dir_);
        store.SetInt("HalvixFramework.SessionCountKey", 12);
        store.SetInt("min", std::numeric_limits<int>::min());
        // 0.1f has no exact binary form, yet it is compared with plain equality below, so the
        // saved text must carry enough digits to give back the same float.
        store.SetFloat("volume", 0.1f);
        store.SetFloat("tiny", std::numeric_limits<float>::denorm_min());
        store.SetFloat("max", std::numeric_limits<float>::max());
        store.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        store.SetFloat("inf", -std::numeric_limits<float>::infinity());
        store.SetString("HalvixGames.Framework.Config.FirstOpenTime", "1700000000");
        store.SetString(tricky, tricky);
        store.SetString("empty", "");
        ASSERT_TRUE(store.Save());
    }
    PrefsStore again(dir_);
    EXPECT_EQ(again.count(), 10u);
    EXPECT_EQ(again.GetInt("HalvixFramework.SessionCountKey"), 12);
    EXPECT_EQ(again.GetInt("min"), std::numeric_limits<int>::min());
    EXPECT_EQ(again.GetFloat("volume"), 0.1f);
    EXPECT_EQ(again.GetFloat("tiny"), std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(again.GetFloat("max"), std::numeric_limits<float>::max());
    // NaN compares unequal even to itself, so equality cannot be used here.
    EXPECT_TRUE(std::isnan(again.GetFloat("nan")));
    EXPECT_EQ(again.GetFloat("inf"), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(again.GetString("HalvixGames.Framework.Config.FirstOpenTime"), "1700000000");
    EXPECT_EQ(again.GetString(tricky), tricky);
    EXPECT_TRUE(again.HasKey("empty"));
    // The non-empty default tells a stored empty string apart from a missing key, which would give
    // "default".
    EXPECT_EQ(again.GetString("empty", "default"), "");
    // Loading values does not count as a change.
    EXPECT_FALSE(again.dirty());
}

// Getters do not convert: the int 5 is not readable as a float, nor the text "7" as an int. A type
// mismatch acts like a missing key and returns the caller's default, or 0 or "" when none is
// passed.
TEST_F(PrefsTest, ReadingAKeyAsAnotherTypeGivesTheDefault) {
    PrefsStore store(dir_);
    store.SetInt("i", 5);
    store.SetFloat("f", 2.5f);
    store.SetString("s", "7");
    EXPECT_EQ(store.GetString("i", "d"), "d");
    EXPECT_EQ(store.GetFloat("i", -1.0f), -1.0f);
    EXPECT_EQ(store.GetInt("f", -1), -1);
    EXPECT_EQ(store.GetInt("s", -1), -1);
    EXPECT_EQ(store.GetInt("missing", 3), 3);
    EXPECT_EQ(store.GetInt("missing"), 0);
    EXPECT_EQ(store.GetString("missing"), "");
    // Setting another type replaces value and type.
    store.SetString("i", "now text");
    EXPECT_EQ(store.GetInt("i", -1), -1);
    EXPECT_EQ(store.GetString("i"), "now text");
}

// Uses the presence of the file as a probe for writes: once it is removed by hand, it can only
// come back if Flush really saves.
TEST_F(PrefsTest, DeletionsPersistAndFlushWritesOnlyChanges) {
    {
        PrefsStore store(dir_);
        store.SetInt("a", 1);
        store.SetInt("b", 2);
        ASSERT_TRUE(store.Save());
        store.DeleteKey("a");
        // Deleting a key that was not set is harmless; the store is dirty here because "a" was
        // removed.
        store.DeleteKey("never-there");
        EXPECT_TRUE(store.dirty());
        ASSERT_TRUE(store.Flush());
        EXPECT_FALSE(store.dirty());
    }
    {
        PrefsStore store(dir_);
        EXPECT_FALSE(store.HasKey("a"));
        EXPECT_EQ(store.GetInt("b"), 2);
        fs::remove(file());
        EXPECT_TRUE(store.Flush());  // nothing changed: no write
        EXPECT_FALSE(fs::exists(file()));
        // Key "b" is still in memory, so this is a real change, and the Flush after it recreates
        // the file with no entries.
        store.DeleteAll();
        EXPECT_TRUE(store.Flush());
        EXPECT_TRUE(fs::exists(file()));
    }
    PrefsStore store(dir_);
    EXPECT_EQ(store.count(), 0u);
}

// Destroying a store does not save it: "unsaved" is set after the last Save and is lost when the
// scope ends. Reload likewise discards memory in favour of the file, so "kept" goes from 9 back to
// 1.
TEST_F(PrefsTest, UnsavedChangesAreNotWrittenAndReloadDropsThem) {
    {
        PrefsStore store(dir_);
        store.SetInt("kept", 1);
        store.Save();
        store.SetInt("unsaved", 2);
    }
    PrefsStore store(dir_);
    EXPECT_FALSE(store.HasKey("unsaved"));
    store.SetInt("kept", 9);
    store.Reload();
    EXPECT_EQ(store.GetInt("kept"), 1);
}

// Covers text that is not JSON as well as valid JSON of the wrong shape. One bad entry rejects the
// whole file, and a key may appear under one type only. For example, 4294967296 is 2^32, too large
// for an int, so that file loads as zero entries instead of a wrapped value.
TEST_F(PrefsTest, UnreadableFilesAreSetAsideAndReported) {
    struct Case {
        const char* name;
        const char* content;
    } cases[] = {
        {"garbage", "this is not json {"},
        {"empty file", ""},
        {"array", "[1, 2, 3]"},
        {"unknown section", R"({"int": {}, "bool": {"x": true}})"},
        {"int as text", R"({"int": {"x": "5"}})"},
        {"int out of range", R"({"int": {"x": 4294967296}})"},
        {"fractional int", R"({"int": {"x": 1.5}})"},
        {"float as bool", R"({"float": {"x": true}})"},
        {"float beyond range", R"({"float": {"x": 1e300}})"},
        {"string as number", R"({"string": {"x": 5}})"},
        {"key in two sections", R"({"int": {"x": 1}, "string": {"x": "1"}})"},
        {"section not object", R"({"int": 3})"},
        {"truncated", R"({"int": {"x": 1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the .corrupt copy left by the previous case; otherwise the next copy would get a
        // numbered name and the checks below would read the old one.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        Write(file(), c.content);
        // Must exist before the store, since loading, and so the error, happens in the
        // constructor.
        LogCapture log;
        PrefsStore store(dir_);
        EXPECT_EQ(store.count(), 0u);
        ASSERT_EQ(log.Count(LogType::Error), 1u);
        EXPECT_TRUE(log.Contains(LogType::Error, file().string()));
        EXPECT_TRUE(log.Contains(LogType::Error, "prefs.json.corrupt"));
        EXPECT_FALSE(fs::exists(file()));
        // Stops the test here if the copy is missing, because Read would return "" and the "empty
        // file" case would pass wrongly.
        ASSERT_TRUE(fs::exists(dir_ / "prefs.json.corrupt"));
        EXPECT_EQ(Read(dir_ / "prefs.json.corrupt"), c.content);  // kept byte for byte
    }
}

// With prefs.json.corrupt already taken, the next damaged file goes to prefs.json.corrupt.1. The
// store stays usable after that and saves a new prefs.json under the freed name.
TEST_F(PrefsTest, EarlierCorruptCopiesAreNeverOverwritten) {
    Write(dir_ / "prefs.json.corrupt", "first");
    Write(file(), "second");
    {
        LogCapture log;
        PrefsStore store(dir_);
        store.SetInt("fresh", 1);
        ASSERT_TRUE(store.Save());
    }
    EXPECT_EQ(Read(dir_ / "prefs.json.corrupt"), "first");
    EXPECT_EQ(Read(dir_ / "prefs.json.corrupt.1"), "second");
    PrefsStore store(dir_);
    EXPECT_EQ(store.GetInt("fresh"), 1);
}

TEST_F(PrefsTest, WritesAreAtomicAndAFailedWriteKeepsTheOldFile) {
    PrefsStore store(dir_);
    store.SetString("k", "old");
    ASSERT_TRUE(store.Save());
    const std::string before = Read(file());
    EXPECT_FALSE(fs::exists(dir_ / "prefs.json.tmp"));

    // Block the temporary file's name with a folder: the write must fail cleanly.
    fs::create_directory(dir_ / "prefs.json.tmp");
    store.SetString("k", "new");
    {
        LogCapture log;
        EXPECT_FALSE(store.Save());
        EXPECT_TRUE(log.Contains(LogType::Error, "prefs.json.tmp"));
    }
    EXPECT_EQ(Read(file()), before);
    EXPECT_TRUE(store.dirty());  // still unsaved, so a later flush retries
    EXPECT_EQ(store.GetString("k"), "new");

    // Removing the empty folder frees the name, and the Flush succeeds without setting the value
    // again because the store stayed dirty.
    fs::remove(dir_ / "prefs.json.tmp");
    EXPECT_TRUE(store.Flush());
    EXPECT_EQ(PrefsStore(dir_).GetString("k"), "new");
}

// Neither "a" nor "a/b" exists beforehand, so saving has to create the whole chain of parent
// folders.
TEST_F(PrefsTest, CreatesItsFolderOnFirstWrite) {
    const fs::path nested = dir_ / "a" / "b";
    PrefsStore store(nested);
    store.SetInt("x", 1);
    ASSERT_TRUE(store.Save());
    EXPECT_TRUE(fs::exists(nested / "prefs.json"));
}

// Inside the scope the statics act on the local store; once it ends they fall back to a store in
// the application data folder.
TEST_F(PrefsTest, PlayerPrefsGoesToTheCurrentStore) {
    PrefsStore store(dir_);
    {
        ScopedPrefsStore scope(store);
        PlayerPrefs::SetInt("n", 3);
        PlayerPrefs::SetFloat("f", 1.5f);
        PlayerPrefs::SetString("s", "t");
        EXPECT_TRUE(PlayerPrefs::HasKey("n"));
        EXPECT_EQ(PlayerPrefs::GetInt("n"), 3);
        EXPECT_EQ(PlayerPrefs::GetFloat("f"), 1.5f);
        EXPECT_EQ(PlayerPrefs::GetString("s"), "t");
        PlayerPrefs::DeleteKey("s");
        EXPECT_FALSE(PlayerPrefs::HasKey("s"));
        EXPECT_TRUE(PlayerPrefs::Flush());
    }
    EXPECT_EQ(PrefsStore(dir_).GetInt("n"), 3);

    // Without an explicit store the statics use the application data folder.
    AppFacts facts;
    // A subfolder keeps the two stores' files apart, so "default" found there cannot have come
    // from the scoped store. The path has to be in place before the first PlayerPrefs call that
    // relies on it.
    facts.persistentDataPath = (dir_ / "data").string();
    ScopedAppFacts factsScope(facts);
    PlayerPrefs::SetInt("default", 4);
    EXPECT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(PrefsStore(dir_ / "data").GetInt("default"), 4);
    EXPECT_EQ(PrefsStore::Current().folder(), dir_ / "data");
}

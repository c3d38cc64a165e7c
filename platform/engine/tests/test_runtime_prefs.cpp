#include <gtest/gtest.h>

#include <filesystem>

#include "engine/prefs.h"
#include "engine/runtime.h"

namespace {

namespace fs = std::filesystem;

class RuntimePrefs : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("hx-runtime-prefs-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

TEST_F(RuntimePrefs, PauseAndQuitWriteChangedPreferences) {
    Engine::Runtime runtime;
    Engine::PrefsStore store(folder);
    Engine::ScopedPrefsStore scoped(store);

    Engine::PlayerPrefs::SetInt("a", 1);
    runtime.SendApplicationPause(false);
    EXPECT_FALSE(fs::exists(store.filePath())) << "resuming writes nothing";
    runtime.SendApplicationPause(true);
    ASSERT_TRUE(fs::exists(store.filePath()));

    Engine::PlayerPrefs::SetInt("b", 2);
    runtime.SendApplicationQuit();
    Engine::PrefsStore reread(folder);
    EXPECT_EQ(reread.GetInt("a"), 1);
    EXPECT_EQ(reread.GetInt("b"), 2);
}

}  // namespace

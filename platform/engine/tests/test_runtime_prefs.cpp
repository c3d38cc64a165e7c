/*
 * Checks that preferences set through PlayerPrefs reach the file of the scoped store when the
 * runtime is paused or quits, but not when it resumes.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/prefs.h"
#include "engine/runtime.h"
#include "test_support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class RuntimePrefs : public ::testing::Test {
protected:
    HalvixGames::TestSupport::TempFolder temp{"hx-runtime-prefs"};
    const fs::path folder = temp.path();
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
    // A second store on the same folder can learn the values only from the file, so finding both
    // proves the two writes were kept.
    Engine::PrefsStore reread(folder);
    EXPECT_EQ(reread.GetInt("a"), 1);
    EXPECT_EQ(reread.GetInt("b"), 2);
}

}  // namespace

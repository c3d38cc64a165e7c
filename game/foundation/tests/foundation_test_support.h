#pragma once
// The fixture game-foundation tests share: a fresh runtime, a temporary data folder, pinned application facts,
// every engine line captured, and the process state reset before and after each test.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/application.h"
#include "engine/engine.h"
#include "test_support/game_state.h"
#include "test_support/temp_folder.h"

namespace HalvixGames::TestSupport {

class FoundationTest : public ::testing::Test {
protected:
    explicit FoundationTest(const std::string& prefix) : folder_(prefix + "data"), dir_(folder_.path()), scope_(facts_) {
        facts_.persistentDataPath = dir_.string();
        ResetProcessState();
    }
    ~FoundationTest() override { ResetProcessState(); }

    TempFolder folder_;
    const std::filesystem::path dir_;
    Engine::AppFacts facts_;
    Engine::ScopedAppFacts scope_;
    Engine::Runtime runtime_;
    Engine::LogCapture log_;
};

}  // namespace HalvixGames::TestSupport

#pragma once
// The fixture game-foundation tests share: a fresh runtime, a temporary data folder, pinned application facts,
// every engine line captured, and the framework and start-up state reset before and after each test.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/application.h"
#include "engine/engine.h"
#include "foundation/GameStartup.h"
#include "framework/HalvixFramework.h"

namespace HalvixGames::TestSupport {

class FoundationTest : public ::testing::Test {
protected:
    explicit FoundationTest(const std::string& prefix)
        : dir_(std::filesystem::temp_directory_path() /
               (prefix + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name())),
          scope_(facts_) {
        std::filesystem::remove_all(dir_);
        facts_.persistentDataPath = dir_.string();
        GameStartup::ResetForNewRun();
        Framework::HalvixFramework::Reset();
    }
    ~FoundationTest() override {
        GameStartup::ResetForNewRun();
        Framework::HalvixFramework::Reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    std::filesystem::path dir_;
    Engine::AppFacts facts_;
    Engine::ScopedAppFacts scope_;
    Engine::Runtime runtime_;
    Engine::LogCapture log_;
};

}  // namespace HalvixGames::TestSupport

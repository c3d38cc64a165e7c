#pragma once
// Shared fixture of the services tests: a frame loop, fresh application facts with a pinned clock, fresh
// preferences, a fresh SDK environment, the process state reset before and after (the class-wide wrapper
// state forgotten), and every framework log line collected (tag and message) through HalvixLog::OnLog.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "framework/HalvixFrameworkSettings.h"
#include "framework/HalvixLog.h"
#include "sdk/sdk.h"
#include "test_support/services_state.h"
#include "test_support/temp_folder.h"

namespace services_test {

using HalvixGames::Framework::HalvixLog;
using HalvixGames::Framework::HalvixLogLevel;

/// One framework log line.
struct FrameworkLine {
    std::string tag;
    std::string message;
    friend bool operator==(const FrameworkLine&, const FrameworkLine&) = default;
};

struct ServicesFixture : ::testing::Test {
    // Order matters: facts and preferences first, the loop, then the SDK environment (destroyed first).
    Engine::AppFacts facts;
    Engine::ScopedAppFacts scopedFacts{facts};
    std::shared_ptr<Engine::ManualWallClock> clock = std::make_shared<Engine::ManualWallClock>();
    HalvixGames::TestSupport::TempFolder prefsFolder{"hx-services"};
    Engine::PrefsStore prefs{prefsFolder.path()};
    Engine::ScopedPrefsStore scopedPrefs{prefs};
    Engine::Runtime rt;
    Engine::LogCapture log;
    mutable Sdk::Environment env;
    std::vector<FrameworkLine> lines;
    Engine::ScopedConnection logHook;
    HalvixLogLevel previousLevel = HalvixLog::LogLevel();

    ServicesFixture() {
        Engine::Debug::SetConsoleEnabled(false);
        facts.clock = clock;
        HalvixGames::TestSupport::ResetProcessState();
        HalvixLog::SetLogLevel(HalvixLogLevel::DEBUG);
        logHook = HalvixLog::OnLog.Connect(
            [this](std::string_view tag, std::string_view message) { lines.push_back({std::string(tag), std::string(message)}); });
    }
    ~ServicesFixture() override {
        HalvixGames::TestSupport::ResetProcessState();
        HalvixLog::SetLogLevel(previousLevel);
    }

    /// Framework lines of one tag, messages only, in order.
    std::vector<std::string> Messages(std::string_view tag) const {
        std::vector<std::string> out;
        for (const FrameworkLine& l : lines)
            if (l.tag == tag) out.push_back(l.message);
        return out;
    }
    /// Engine log messages that begin with prefix, in order.
    std::vector<std::string> EngineLines(std::string_view prefix) const {
        std::vector<std::string> out;
        for (const Engine::LogLine& l : log.lines())
            if (l.message.rfind(prefix, 0) == 0) out.push_back(l.message);
        return out;
    }
    /// The SDK calls of one SDK (or of all when empty), full names in order.
    std::vector<std::string> Calls(std::string_view sdk = {}) const {
        return sdk.empty() ? env.log().Names() : env.log().Names(sdk);
    }

    /// A fresh settings asset (code defaults) owned by the runtime's asset store.
    static HalvixFrameworkSettings* NewSettings() {
        return Engine::ScriptableObject::CreateInstance<HalvixFrameworkSettings>();
    }
    /// Sets a settings field by its authored name from text.
    static void SetField(HalvixFrameworkSettings& s, std::string_view field, std::string_view text) {
        const Engine::FieldInfo* f = Engine::Registry::TypeOf<HalvixFrameworkSettings>()->FindField(field);
        ASSERT_NE(f, nullptr) << field;
        ASSERT_TRUE(f->SetText(s, std::string(text))) << field << " = " << text;
    }

    /// Frames of a quarter second: delays in whole quarters land on exact frames.
    void Quarters(int n) { rt.RunFrames(n, 0.25f); }
};

}  // namespace services_test

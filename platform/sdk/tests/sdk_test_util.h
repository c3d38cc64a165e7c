#pragma once
// Shared fixture of the SDK stand-in tests: a frame loop, a log capture and a fresh SDK environment.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <exception>
#include <string>

#include "engine/engine.h"
#include "sdk/sdk.h"
#include "tasks/tasks.h"

namespace sdk_test {

struct SdkFixture : ::testing::Test {
    // Order matters: the environment goes first, while the loop that resumes cancelled awaiters still exists.
    Engine::Runtime rt;
    Engine::LogCapture log;
    Sdk::Environment env;

    SdkFixture() { Engine::Debug::SetConsoleEnabled(false); }

    /// Frames of a quarter second: delays in whole quarters land on exact frames.
    void Quarters(int n) { rt.RunFrames(n, 0.25f); }

    std::size_t Errors(const std::string& text) const {
        std::size_t n = 0;
        for (const auto& l : log.lines())
            if (l.type == Engine::LogType::Error && l.message.find(text) != std::string::npos) ++n;
        return n;
    }
};

/// The code of the SdkError a task failed with ("" when it failed otherwise or did not fail).
template <class T>
std::string SdkErrorCode(const Tasks::Task<T>& task) {
    const std::exception_ptr e = task.Error();
    if (!e) return {};
    try {
        std::rethrow_exception(e);
    } catch (const Sdk::SdkError& error) {
        return error.code();
    } catch (...) {
        return {};
    }
}

/// True when the task failed with an error of type E.
template <class E, class T>
bool FailedWith(const Tasks::Task<T>& task) {
    const std::exception_ptr e = task.Error();
    if (!e) return false;
    try {
        std::rethrow_exception(e);
    } catch (const E&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace sdk_test

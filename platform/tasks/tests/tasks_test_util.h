#pragma once
// Shared fixture for the task tests: a runtime with a log capture and a journal of what ran when.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/text.h"
#include "tasks/tasks.h"

namespace tasks_test {

using Journal = std::vector<std::string>;

inline std::string At(const std::string& what) { return what + "@" + std::to_string(Engine::Time::frameCount()); }

/// Component that notes its Update and LateUpdate with the frame number.
class Recorder : public Engine::Component {
public:
    explicit Recorder(Journal* j = nullptr) : journal(j) {}
    void Update() override {
        if (journal) journal->push_back(At("U"));
    }
    void LateUpdate() override {
        if (journal) journal->push_back(At("L"));
    }
    Journal* journal;
};

/// Plain owner component without per-frame hooks.
class Host : public Engine::Component {};

/// Notes its destruction: put one in a coroutine to see the frame being destroyed.
struct DestroyProbe {
    Journal* journal;
    std::string name;
    ~DestroyProbe() { journal->push_back(name + " destroyed"); }
};

struct TasksFixture : ::testing::Test {
    Engine::Runtime rt;
    Engine::LogCapture log;
    Journal j;

    TasksFixture() { Engine::Debug::SetConsoleEnabled(false); }

    Host* MakeHost(const std::string& name = "Host") { return Engine::GameObject::Create(name)->AddComponent<Host>(); }
    std::size_t ExceptionLines(const std::string& text) const {
        std::size_t n = 0;
        for (const auto& l : log.lines())
            if (l.type == Engine::LogType::Exception && l.message.find(text) != std::string::npos) ++n;
        return n;
    }
};

}  // namespace tasks_test

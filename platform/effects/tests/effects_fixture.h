#pragma once
// Shared fixture for the effects tests: a fresh runtime per test with its log captured.

#include <gtest/gtest.h>

#include <string>

#include "effects/effects.h"
#include "engine/engine.h"

namespace fx {

class EffectsTest : public ::testing::Test {
protected:
    EffectsTest() { Engine::Debug::SetConsoleEnabled(false); }

    /// A new active root object carrying one T.
    template <class T>
    T* Make(const std::string& name = "Object") {
        return Engine::GameObject::Create(name)->AddComponent<T>();
    }
    /// Steps n frames of dt.
    void Frames(int n, float dt = 0.25f) { runtime.RunFrames(n, dt); }

    Engine::Runtime runtime;
    Engine::LogCapture log;
};

}  // namespace fx

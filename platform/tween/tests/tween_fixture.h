#pragma once
// Shared fixture: a fresh runtime per test, a clean library before and after, and frame helpers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "tween/tweening.h"

namespace tweentest {

struct TweenTest : ::testing::Test {
    Engine::Runtime rt;
    std::vector<std::string> log;

    TweenTest() { Tweening::Clear(); }
    ~TweenTest() override { Tweening::Clear(); }

    /// Runs n frames of dt seconds (1/8 s by default: exact in binary, so sums land on whole values).
    void Frames(int n, float dt = kFrame) { rt.RunFrames(n, dt); }
    static constexpr float kFrame = 0.125f;
    /// A callback that writes tag into the log.
    Tweening::Callback Note(std::string tag) {
        return [this, tag] { log.push_back(tag); };
    }
    /// A float getter / setter pair on a variable.
    static auto Get(float& v) {
        return [&v] { return v; };
    }
    static auto Set(float& v) {
        return [&v](float x) { v = x; };
    }
};

}  // namespace tweentest

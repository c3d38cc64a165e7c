#pragma once
// Shared helpers for the touch tests: a runtime with pinned screen facts and a journal of deliveries.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/engine.h"
#include "touch/touch.h"

namespace touchtest {

/// One delivery as a handler saw it.
struct Seen {
    std::string what;  // "down", "update", "up"
    int frame = 0;
    Touch::Finger finger;
};

inline bool SameDelivery(const Seen& a, const Seen& b, int frameShift) {
    const Touch::Finger& f = a.finger;
    const Touch::Finger& g = b.finger;
    return a.what == b.what && a.frame + frameShift == b.frame && f.index == g.index &&
           f.screenPosition.Equals(g.screenPosition) && f.lastScreenPosition.Equals(g.lastScreenPosition) &&
           f.startScreenPosition.Equals(g.startScreenPosition) && f.isDown == g.isDown && f.up == g.up &&
           f.tap == g.tap && f.age == g.age && f.deltaScale == g.deltaScale;
}

/// Subscribes to the three finger events of the current runtime and journals them.
struct Journal {
    std::vector<Seen> seen;
    Engine::ScopedConnection down, update, up;
    Journal() {
        down = Touch::Input::OnFingerDown().Connect([this](const Touch::Finger& f) { Note("down", f); });
        update = Touch::Input::OnFingerUpdate().Connect([this](const Touch::Finger& f) { Note("update", f); });
        up = Touch::Input::OnFingerUp().Connect([this](const Touch::Finger& f) { Note("up", f); });
    }
    void Note(const char* what, const Touch::Finger& f) { seen.push_back({what, Engine::Time::frameCount(), f}); }
    std::vector<Seen> Only(const std::string& what) const {
        std::vector<Seen> out;
        for (const Seen& s : seen)
            if (s.what == what) out.push_back(s);
        return out;
    }
};

/// A runtime whose screen is 1080 x 1920 at 320 dpi (scale factor 2 at the default reference).
struct TouchTest : ::testing::Test {
    Engine::AppFacts facts;
    Engine::ScopedAppFacts scopedFacts{facts};
    Engine::Runtime rt;
    TouchTest() {
        facts.screenWidth = 1080;
        facts.screenHeight = 1920;
        facts.screenDpi = 320.0f;
        Engine::Debug::SetConsoleEnabled(false);
    }
    ~TouchTest() override { Engine::Debug::SetConsoleEnabled(true); }
};

}  // namespace touchtest

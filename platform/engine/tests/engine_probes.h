#pragma once
// Probe components for the engine tests: they record every hook they receive into a shared journal.

#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace probes {

using Journal = std::vector<std::string>;

/// Records "<tag>.<Hook>" for each hook; optional per-hook actions let a test change things mid-pass.
class Recorder : public Engine::Component {
public:
    Recorder(Journal* journal, std::string tag) : journal_(journal), tag_(std::move(tag)) {}
    void Awake() override { Note("Awake", onAwake); }
    void OnEnable() override { Note("OnEnable", onEnable); }
    void Start() override { Note("Start", onStart); }
    void Update() override {
        ++updates;
        Note("Update", onUpdate);
    }
    void LateUpdate() override { Note("LateUpdate", onLateUpdate); }
    void OnDisable() override { Note("OnDisable", onDisable); }
    void OnDestroy() override { Note("OnDestroy", onDestroy); }
    void OnApplicationPause(bool p) override { Note(p ? "Pause(true)" : "Pause(false)", nullptr); }
    void OnApplicationFocus(bool f) override { Note(f ? "Focus(true)" : "Focus(false)", nullptr); }
    void OnApplicationQuit() override { Note("Quit", nullptr); }

    std::function<void(Recorder&)> onAwake, onEnable, onStart, onUpdate, onLateUpdate, onDisable, onDestroy;
    int updates = 0;
    const std::string& tagName() const { return tag_; }

private:
    void Note(const char* hook, const std::function<void(Recorder&)>& action) {
        if (journal_) journal_->push_back(tag_ + "." + hook);
        if (action) action(*this);
    }
    Journal* journal_;
    std::string tag_;
};

/// Counts updates only (cheap; used by order and bench tests).
class Counter : public Engine::Component {
public:
    void Update() override { ++updates; }
    int updates = 0;
};

/// No per-frame hooks at all.
class Idle : public Engine::Component {};

struct IMarker {
    virtual ~IMarker() = default;
    virtual int mark() const = 0;
};
class Marked : public Engine::Component, public IMarker {
public:
    explicit Marked(int m = 0) : m_(m) {}
    int mark() const override { return m_; }

private:
    int m_;
};

inline Journal Only(const Journal& j, const std::string& needle) {
    Journal out;
    for (const auto& s : j)
        if (s.find(needle) != std::string::npos) out.push_back(s);
    return out;
}

}  // namespace probes

#pragma once
// Shared fixture and probes for the physics tests.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "physics/physics.h"

namespace probes {

using Journal = std::vector<std::string>;

/// Writes "<object>:<tag> <Kind> <other object>" for every trigger event; optional actions per kind.
class TriggerProbe : public Engine::Component, public Physics::ITriggerListener {
public:
    TriggerProbe(Journal* journal, std::string tag = "") : journal_(journal), tag_(std::move(tag)) {}
    void OnTriggerEnter(Physics::Collider& other) override { Note("Enter", other, onEnter); }
    void OnTriggerStay(Physics::Collider& other) override { Note("Stay", other, onStay); }
    void OnTriggerExit(Physics::Collider& other) override { Note("Exit", other, onExit); }

    std::function<void(TriggerProbe&, Physics::Collider&)> onEnter, onStay, onExit;

private:
    void Note(const char* kind, Physics::Collider& other,
              const std::function<void(TriggerProbe&, Physics::Collider&)>& action) {
        if (journal_) {
            std::string who = gameObject()->name();
            if (!tag_.empty()) who += ":" + tag_;
            journal_->push_back(who + " " + kind + " " + other.gameObject()->name());
        }
        if (action) action(*this, other);
    }
    Journal* journal_;
    std::string tag_;
};

/// A fresh runtime (with its own physics world) per test, log captured, console quiet.
class PhysicsTest : public ::testing::Test {
protected:
    PhysicsTest() { Engine::Debug::SetConsoleEnabled(false); }

    Physics::World& world() { return Physics::Install(runtime); }

    /// Object at a world position with one collider of type T.
    template <class T>
    T* Make(const std::string& name, const Engine::Vector3& position, bool trigger = false) {
        Engine::GameObject* go = Engine::GameObject::Create(name);
        go->transform()->SetPosition(position);
        T* c = go->AddComponent<T>();
        c->SetIsTrigger(trigger);
        return c;
    }
    Physics::SphereCollider* Sphere(const std::string& name, const Engine::Vector3& position, float radius,
                                    bool trigger = false) {
        auto* c = Make<Physics::SphereCollider>(name, position, trigger);
        c->SetRadius(radius);
        return c;
    }
    Physics::BoxCollider* Box(const std::string& name, const Engine::Vector3& position, const Engine::Vector3& size,
                              bool trigger = false) {
        auto* c = Make<Physics::BoxCollider>(name, position, trigger);
        c->SetSize(size);
        return c;
    }
    TriggerProbe* Probe(Physics::Collider* c, const std::string& tag = "") {
        return c->gameObject()->AddComponent<TriggerProbe>(&journal, tag);
    }
    /// Steps one frame and returns (and clears) the journal of that frame.
    Journal Frame(float dt = 0.1f) {
        journal.clear();
        runtime.Step(dt);
        Journal out = journal;
        journal.clear();
        return out;
    }

    Engine::Runtime runtime;
    Engine::LogCapture log;
    Journal journal;
};

}  // namespace probes

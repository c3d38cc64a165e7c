// Determinism: a scripted scene run twice in fresh runtimes gives the same per-frame state hashes and the
// same trigger journal.

#include <gtest/gtest.h>

#include "physics_probes.h"

using Engine::Vector3;
using probes::Journal;
using probes::TriggerProbe;

namespace {

// One scripted run's record: hashes gets an entry per frame, while journal is filled by the
// probes, which hold a pointer to it.
struct Recording {
    std::vector<std::uint64_t> hashes;
    Journal journal;
};

// Builds and plays the scene from nothing, drawing all randomness from one generator with a fixed
// seed. The draws form a single sequence, so inserting one shifts the values of everything drawn
// after it.
Recording Script() {
    Engine::Debug::SetConsoleEnabled(false);
    Engine::Runtime runtime;
    Recording run;
    Engine::RandomGenerator rng(77);
    Physics::World& world = Physics::Install(runtime);
    // Even gates sit on layer 3 and bodies 0, 3, 6 and so on sit on layer 4, so this switches off
    // Gate0 with Body0 but leaves Gate1 with Body0.
    world.SetLayerCollision(3, 4, false);
    // A row of trigger gates and a floor-less field of falling, pushed and spinning bodies.
    for (int i = 0; i < 12; ++i) {
        auto* go = Engine::GameObject::Create("Gate" + std::to_string(i));
        // Braces evaluate their elements left to right, which fixes the order of the three draws.
        // Plain function arguments would not promise that.
        go->transform()->SetPosition({rng.Range(-4.0f, 4.0f), rng.Range(-6.0f, 2.0f), rng.Range(-4.0f, 4.0f)});
        go->SetLayer(i % 2 == 0 ? 3 : 0);
        auto* box = go->AddComponent<Physics::BoxCollider>();
        box->SetSize({rng.Range(0.5f, 2.0f), 0.5f, rng.Range(0.5f, 2.0f)});
        box->SetIsTrigger(true);
        go->AddComponent<TriggerProbe>(&run.journal);
    }
    std::vector<Physics::Rigidbody*> bodies;
    for (int i = 0; i < 20; ++i) {
        auto* go = Engine::GameObject::Create("Body" + std::to_string(i));
        go->transform()->SetPosition({rng.Range(-4.0f, 4.0f), rng.Range(2.0f, 6.0f), rng.Range(-4.0f, 4.0f)});
        go->SetLayer(i % 3 == 0 ? 4 : 0);
        if (i % 2 == 0) {
            go->AddComponent<Physics::SphereCollider>()->SetRadius(rng.Range(0.2f, 0.6f));
        } else {
            auto* cap = go->AddComponent<Physics::CapsuleCollider>();
            cap->SetRadius(0.3f);
            cap->SetDirection(Physics::CapsuleDirection::Z);
        }
        go->AddComponent<TriggerProbe>(&run.journal);
        auto* rb = go->AddComponent<Physics::Rigidbody>();
        rb->SetMass(rng.Range(0.5f, 3.0f));
        rb->SetDrag(0.1f);
        rb->AddForce({rng.Range(-2.0f, 2.0f), rng.Range(0.0f, 3.0f), rng.Range(-2.0f, 2.0f)}, Physics::ForceMode::Impulse);
        rb->AddTorque({0, rng.Range(-1.0f, 1.0f), 0}, Physics::ForceMode::VelocityChange);
        bodies.push_back(rb);
    }
    for (int frame = 0; frame < 90; ++frame) {
        // Fires on frames 0, 10 and so on up to 80: nine blasts.
        if (frame % 10 == 0) {
            Physics::Rigidbody* rb = bodies[static_cast<std::size_t>(rng.Range(0, 19))];
            rb->AddExplosionForce(8.0f, {0, -2, 0}, 10.0f, 1.0f, Physics::ForceMode::Impulse);
        }
        if (frame == 45) bodies[3]->SetIsKinematic(true);
        if (frame == 50) Engine::Destroy(bodies[5]->gameObject());
        runtime.Step(1.0f / 60.0f);
        // Hashed after the step, so the index of the first differing entry is the frame in which
        // two runs parted.
        run.hashes.push_back(world.StateHash());
    }
    return run;
}

TEST(Determinism, AScriptedSceneRunTwiceGivesTheSameHashesAndEvents) {
    const Recording first = Script();
    const Recording second = Script();
    // Two empty recordings would compare equal, hence the check on length first.
    ASSERT_EQ(first.hashes.size(), 90u);
    EXPECT_EQ(first.hashes, second.hashes);
    EXPECT_EQ(first.journal, second.journal);
    // The scene really moves and really triggers: the hash changes and events were delivered.
    EXPECT_NE(first.hashes.front(), first.hashes.back());
    EXPECT_GT(first.journal.size(), 10u);
}

}  // namespace

// Particle systems: play state and IsAlive over scaled time, stop behaviours, pause, children, the
// disable rule and particle-hit delivery.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects_fixture.h"

using Effects::ParticleCallKind;
using Effects::ParticleStopBehavior;
using Effects::ParticleSystem;

namespace {

// Checks particle systems by stepping 0.25 s frames and comparing play state with hand-counted
// times. A system emits while it plays and stays alive after a plain stop until its newest
// particles have lived out their lifetime; the clock it counts on may be scaled or not. Calls on a
// parent can reach child systems, and hits are handed to listeners on both objects. Systems come
// from a helper that sets the timing before the object wakes.
class ParticlesTest : public fx::EffectsTest {
protected:
    /// A system that does not play on awake, with the given timing.
    ParticleSystem* System(const std::string& name, float duration, float lifetime, bool loop,
                           Engine::Transform* parent = nullptr) {
        Engine::GameObject* go = Engine::GameObject::Create(name, parent);
        go->SetActive(false);  // set up before it wakes, as authored content is
        auto* ps = go->AddComponent<ParticleSystem>();
        // Must be set while the object is inactive: on an active object the component would start
        // playing as soon as it is added.
        ps->main().playOnAwake = false;
        ps->main().duration = duration;
        ps->main().startLifetime = lifetime;
        ps->main().loop = loop;
        go->SetActive(true);
        return ps;
    }
};

/// Records particle hits as "<listener object> hit by/hits <other>".
class HitProbe : public Engine::Component, public Effects::IParticleCollisionListener {
public:
    // The journal stays the caller's, and several probes may share one to record the order of
    // calls.
    explicit HitProbe(std::vector<std::string>* journal) : journal_(journal) {}
    void OnParticleCollision(Engine::GameObject& other) override {
        // The listener's own object comes first, then the other one: "Dirt<-Hair" is written by
        // the probe on Dirt.
        journal_->push_back(gameObject()->name() + "<-" + other.name());
    }

private:
    std::vector<std::string>* journal_;
};

TEST_F(ParticlesTest, StoppedLoopingSystemStaysAliveForItsLifetime) {
    ParticleSystem* ps = System("Burst", 1.0f, 1.0f, true);
    ps->Play();
    Frames(8);  // 2 s of looping
    EXPECT_TRUE(ps->isPlaying());
    // A plain stop ends emission only; particles already out are left to finish.
    ps->Stop();
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_FALSE(ps->isEmitting());
    // Alive while the newest particles finish their lifetime: 1 s = 4 frames of 0.25 s.
    for (int frame = 1; frame <= 4; ++frame) {
        Frames(1);
        // Frames 1 to 3 reach 0.75 s, short of the 1 s lifetime; the fourth reaches it and the
        // system is dead.
        EXPECT_EQ(ps->IsAlive(), frame < 4) << "frame " << frame;
    }
    EXPECT_TRUE(ps->isStopped());
}

TEST_F(ParticlesTest, TimeFollowsTheScaledClock) {
    ParticleSystem* ps = System("Slow", 1.0f, 1.0f, true);
    ps->Play();
    Frames(1);
    ps->Stop();
    Engine::Time::SetTimeScale(0.5f);
    Frames(7);  // 1.75 s of frames, 0.875 s scaled
    EXPECT_TRUE(ps->IsAlive());
    Frames(1);  // 1 s scaled
    EXPECT_FALSE(ps->IsAlive());

    // An unscaled system ignores the scale.
    ParticleSystem* fast = System("Unscaled", 1.0f, 1.0f, true);
    fast->main().useUnscaledTime = true;
    fast->Play();
    Frames(1);
    fast->Stop();
    // The scale is still 0.5 here, yet four frames count as a full second.
    Frames(4);
    EXPECT_FALSE(fast->IsAlive());
}

TEST_F(ParticlesTest, NonLoopingSystemEndsByItself) {
    ParticleSystem* ps = System("OneShot", 0.5f, 0.5f, false);
    ps->Play();
    Frames(2);  // 0.5 s: emission ends
    EXPECT_FALSE(ps->isEmitting());
    // Emission is over, but the system counts as playing until its last particles are gone, at 0.5
    // + 0.5 = 1 s.
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_TRUE(ps->IsAlive());
    Frames(1);
    EXPECT_TRUE(ps->IsAlive());
    Frames(1);  // its last particles die, and the system stops by itself
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_FALSE(ps->IsAlive());
    // Ending by itself is not recorded as a Stop call, so the count shows explicit stops.
    EXPECT_EQ(ps->CountCalls(ParticleCallKind::Stop), 0);
}

TEST_F(ParticlesTest, StopAndClearEndsAtOnceAndClearKeepsEmission) {
    ParticleSystem* ps = System("Sparks", 1.0f, 2.0f, true);
    ps->Play();
    Frames(2);
    // Clearing removes particles but not the emission, so a playing system stays alive.
    ps->Clear();
    EXPECT_TRUE(ps->isEmitting());
    EXPECT_TRUE(ps->IsAlive());
    ps->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_FALSE(ps->IsAlive());

    ps->Play();
    ps->Stop();
    EXPECT_TRUE(ps->IsAlive());
    // Emission has already ended here, so removing the particles leaves nothing and the system is
    // dead at once, without waiting for its 2 s lifetime.
    ps->Clear();
    EXPECT_FALSE(ps->IsAlive());
}

TEST_F(ParticlesTest, PauseFreezesAndPlayResumes) {
    ParticleSystem* ps = System("Dust", 4.0f, 1.0f, true);
    ps->Play();
    Frames(3);
    const float t = ps->time();
    ps->Pause();
    EXPECT_TRUE(ps->isPaused());
    EXPECT_FALSE(ps->isPlaying());
    // Paused is neither playing nor dead: the particles are frozen, and code that waits for
    // IsAlive to turn false would keep waiting.
    EXPECT_TRUE(ps->IsAlive());
    Frames(4);
    EXPECT_FLOAT_EQ(ps->time(), t);
    ps->Play();
    EXPECT_TRUE(ps->isPlaying());
    Frames(1);
    EXPECT_GT(ps->time(), t);
}

TEST_F(ParticlesTest, ChildSystemsFollowTheirParent) {
    ParticleSystem* parent = System("Confetti", 1.0f, 1.0f, true);
    ParticleSystem* child = System("Stars", 1.0f, 3.0f, true, parent->transform());
    ParticleSystem* inactive = System("Hidden", 1.0f, 1.0f, true, parent->transform());
    inactive->gameObject()->SetActive(false);

    // Play passes on to child systems, but one on an inactive object is skipped.
    parent->Play();
    EXPECT_TRUE(child->isPlaying());
    EXPECT_FALSE(inactive->isPlaying());
    Frames(1);
    parent->Stop();
    // One second passes after the stop, which ends the parent's 1 s particles and leaves the
    // child's 2 s to go.
    Frames(4);  // the parent's particles are gone, the child's live 3 s
    // With false the parent answers for itself alone; with true a living child keeps the answer
    // true.
    EXPECT_FALSE(parent->IsAlive(false));
    EXPECT_TRUE(parent->IsAlive(true));

    parent->Play(false);
    EXPECT_TRUE(parent->isPlaying());
    EXPECT_FALSE(child->isPlaying());
    // The one recorded call came from the parent's first Play; Play(false) did not reach the
    // child.
    EXPECT_EQ(child->CountCalls(ParticleCallKind::Play), 1);
}

TEST_F(ParticlesTest, PlayOnAwakeAndDisableRule) {
    Engine::GameObject* go = Engine::GameObject::Create("Aura");
    auto* ps = go->AddComponent<ParticleSystem>();  // plays on awake by default
    EXPECT_TRUE(ps->isPlaying());
    // Deactivating ends the system at once, with no lifetime to wait out.
    go->SetActive(false);
    EXPECT_FALSE(ps->IsAlive());
    ps->Play();  // ignored while inactive
    EXPECT_FALSE(ps->isPlaying());
    // Waking again starts play anew, without an explicit Play call.
    go->SetActive(true);
    EXPECT_TRUE(ps->isPlaying());
}

TEST_F(ParticlesTest, BadModuleValuesReadAsZeroWithOneWarning) {
    // Both the negative duration and the NaN lifetime read as 0, so the system has nothing to emit
    // or wait for. The two bad values over two frames leave a single warning, not one per frame.
    ParticleSystem* ps = System("Broken", -1.0f, std::numeric_limits<float>::quiet_NaN(), false);
    ps->Play();
    Frames(2);
    EXPECT_FALSE(ps->IsAlive());
    EXPECT_EQ(log.Count("reads as 0"), 1u);
}

TEST_F(ParticlesTest, HitsReachBothSidesOnlyWithCollisionOnWhileAlive) {
    std::vector<std::string> journal;
    ParticleSystem* ps = System("Dirt", 1.0f, 1.0f, true);
    ps->gameObject()->AddComponent<HitProbe>(&journal);
    Engine::GameObject* hair = Engine::GameObject::Create("Hair");
    hair->AddComponent<HitProbe>(&journal);

    ps->Play();
    EXPECT_EQ(ps->SendParticleCollision(hair), 0);  // module off
    ps->collision().enabled = true;
    // The result is the number of listeners called, one on each object; the system's own side
    // hears first.
    EXPECT_EQ(ps->SendParticleCollision(hair), 2);
    EXPECT_EQ(journal, (std::vector<std::string>{"Dirt<-Hair", "Hair<-Dirt"}));

    ps->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(ps->SendParticleCollision(hair), 0);  // no particles
    // A null target is refused with a warning and counts as no listeners.
    EXPECT_EQ(ps->SendParticleCollision(nullptr), 0);
    EXPECT_TRUE(log.Contains(Engine::LogType::Warning, "needs a live object"));
}

TEST_F(ParticlesTest, ThrowingListenerIsLoggedAndOthersStillHear) {
    struct Thrower : Engine::Component, Effects::IParticleCollisionListener {
        void OnParticleCollision(Engine::GameObject&) override { throw std::runtime_error("boom"); }
    };
    std::vector<std::string> journal;
    ParticleSystem* ps = System("Spray", 1.0f, 1.0f, true);
    ps->collision().enabled = true;
    Engine::GameObject* target = Engine::GameObject::Create("Target");
    target->AddComponent<Thrower>();
    target->AddComponent<HitProbe>(&journal);
    ps->Play();
    // The throwing listener is counted too. The system's own object has no listener here, so both
    // calls are on the target.
    EXPECT_EQ(ps->SendParticleCollision(target), 2);
    EXPECT_EQ(journal, std::vector<std::string>{"Target<-Spray"});
    EXPECT_TRUE(log.Contains(Engine::LogType::Exception, "boom"));
}

}  // namespace

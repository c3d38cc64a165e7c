#pragma once
// Particle system stand-in: play state over simulated time, the main and collision modules, child systems
// and particle-hit delivery. Single particles are not simulated; a system only knows how long its
// newest particle still lives.
//
// Timeline (scaled frame time, or unscaled with main.useUnscaledTime; times simulationSpeed):
//  - Play starts emitting at time 0. A looping system emits until stopped; a non-looping one stops
//    emitting after main.duration. Once emission ends the newest particles live main.startLifetime more.
//  - isPlaying: from Play until Stop, or until the last particle of a system that ended by itself died.
//  - IsAlive: while emitting and while particles remain (also after Stop with StopEmitting; also paused).
//  - Pause freezes everything (isPaused; isPlaying false); Play resumes it.
//  - A system only advances in frames it is active and enabled, from the frame after it started (the
//    engine's Start rule); a disabled system stops and clears. main.playOnAwake plays it on enable.
// Negative or non-finite module values read as 0 (warned once per system).
// "withChildren" reaches every particle system on objects below this one that are active in the
// hierarchy, in hierarchy order (self first). Main-thread; every member is callback-safe.

#include <cmath>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/gameobject.h"
#include "engine/math.h"
#include "engine/registry.h"

namespace Effects {

/// Main module: timing, start values and play-on-awake.
struct ParticleMainModule {
    /// Seconds of one emission cycle.
    float duration = 5.0f;
    bool loop = true;
    /// Seconds each particle lives.
    float startLifetime = 5.0f;
    /// Start colour of new particles (one constant colour).
    Engine::Color startColor = Engine::Color::white;
    float startSize = 1.0f;
    /// Time multiplier of the simulation.
    float simulationSpeed = 1.0f;
    /// Play when the component is enabled (and when its object wakes).
    bool playOnAwake = true;
    /// Advance with unscaled frame time.
    bool useUnscaledTime = false;
    static void Describe(Engine::TypeBuilder<ParticleMainModule>& t);
};

/// Collision module: only the switch matters (particle hits are delivered only while it is on).
struct ParticleCollisionModule {
    bool enabled = false;
    static void Describe(Engine::TypeBuilder<ParticleCollisionModule>& t);
};

/// How Stop ends a system.
enum class ParticleStopBehavior {
    StopEmitting,          ///< no new particles; the living ones finish their lifetime
    StopEmittingAndClear,  ///< no new particles and the living ones removed
};

/// Receives particle hits. Implement it on a component: the particle system's own object hears
/// OnParticleCollision(hit object), the hit object hears OnParticleCollision(particle system's object).
class IParticleCollisionListener {
public:
    virtual ~IParticleCollisionListener() = default;
    virtual void OnParticleCollision(Engine::GameObject& other) = 0;
};

enum class ParticleCallKind { Play, Stop, StopAndClear, Pause, Clear };

/// One recorded control call (made directly or reached through a parent's withChildren call).
struct ParticleCall {
    ParticleCallKind kind = ParticleCallKind::Play;
    int frame = 0;
};

class ParticleSystem : public Engine::Component {
public:
    ParticleSystem();

    /// The modules; edit their values directly (bad values read as 0 at use).
    ParticleMainModule& main() { return main_; }
    const ParticleMainModule& main() const { return main_; }
    ParticleCollisionModule& collision() { return collision_; }
    const ParticleCollisionModule& collision() const { return collision_; }
    /// main().startColor shortcuts.
    Engine::Color startColor() const { return main_.startColor; }
    void SetStartColor(const Engine::Color& c) { main_.startColor = c; }

    /// Starts (or resumes a paused system); a playing system goes on as it is. Ignored while the object is
    /// inactive in the hierarchy.
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
    void Pause(bool withChildren = true);
    /// Removes the living particles (a playing system keeps emitting).
    void Clear(bool withChildren = true);

    bool isPlaying() const { return playing_ && !paused_; }
    bool isEmitting() const { return emitting_ && !paused_; }
    bool isPaused() const { return paused_; }
    /// Neither playing nor paused.
    bool isStopped() const { return !playing_ && !paused_; }
    /// True while emitting or while particles live (see the header comment).
    bool IsAlive(bool withChildren = true) const;
    /// Seconds into the current emission cycle.
    float time() const { return static_cast<float>(time_); }

    /// A particle of this system hit `other`: delivers OnParticleCollision to the listeners of both
    /// objects (see IParticleCollisionListener) when the collision module is on and the system is alive.
    /// Returns the number of listeners called. Listener exceptions are logged and delivery goes on.
    int SendParticleCollision(Engine::GameObject* other);

    /// Control calls in order (the latest 1024 are kept).
    const std::vector<ParticleCall>& calls() const { return calls_; }
    int CountCalls(ParticleCallKind kind) const;
    void ClearCalls() { calls_.clear(); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    static void Describe(Engine::TypeBuilder<ParticleSystem>& t);

private:
    std::vector<ParticleSystem*> Targets(bool withChildren);
    void PlaySelf();
    void StopSelf(ParticleStopBehavior behavior);
    void PauseSelf();
    void ClearSelf();
    void Advance(double dt);
    bool AliveSelf() const { return emitting_ || remaining_ > 0.0; }
    /// The value, or 0 (warned once) when negative or not finite. Read several times a frame: the check is inline.
    float Safe(float value) const { return std::isfinite(value) && value >= 0.0f ? value : Unsafe(value); }
    float Unsafe(float value) const;
    void Record(ParticleCallKind kind);
    void RefreshHooks();

    ParticleMainModule main_;
    ParticleCollisionModule collision_;
    bool playing_ = false;
    bool emitting_ = false;
    bool paused_ = false;
    double time_ = 0.0;       // double: float sums of frame steps drift below durations
    double remaining_ = 0.0;  // seconds the newest particle still lives
    mutable bool warned_ = false;
    std::vector<ParticleCall> calls_;
};

}  // namespace Effects

HX_REGISTER(Effects::ParticleMainModule);
HX_REGISTER(Effects::ParticleCollisionModule);
HX_REGISTER(Effects::ParticleSystem);

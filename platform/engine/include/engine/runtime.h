#pragma once
// Runtime: owns the whole engine state (objects, scenes, time, queues, log sinks, hooks) and runs frames.
//
// One frame (Step) runs these phases in order:
//   1  time advance (frameCount + 1; scaled delta = dt * timeScale, unscaled = dt)
//      then Phase::FrameStart hooks
//   2  Start of components pending start (those queued before this phase began)
//   3  Phase::EarlyUpdate hooks (input sources)
//   4  Update of components
//   5  Phase::Update hooks (task / routine resumption, then tweens: order them by the hook order value)
//   6  Phase::Physics hooks (trigger detection and buffered delivery)
//   7  LateUpdate of components
//   8  Phase::LateUpdate hooks (cameras)
//   9  Phase::EndOfFrame hooks (routines waiting for the end of the frame)
//  10  posting queue drain (FIFO; items posted while draining run next frame)
//  11  deferred destroys (delay 0 and delays that have elapsed in scaled time)
//  12  asynchronous scene operations, then Phase::FrameEnd hooks; memory of destroyed objects is freed
//
// List policies (all lists may change during a pass):
//  - components (start / update / late update): index loop up to the count at the start of the pass;
//    removed entries are nulled and swept after the pass; entries added during a pass first run next pass.
//  - phase hooks: same; a hook added during its own phase's pass runs from the next pass on.
//  - posting queue: swapped out before the drain; posts made while draining run next frame.
// Exceptions thrown by component hooks, phase hooks and posted work are caught and logged as exceptions.
//
// Threading and re-entrance: everything runs on the main thread. Unless a doc line says otherwise, every
// engine call may be made from inside hooks, event handlers and posted work. Only Post / MainThread::Post
// and the log are thread safe.

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/event.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/random.h"

namespace Engine {

class Component;
class Scene;
namespace detail {
struct World;
}

/// Hook points of the frame (see the order above).
enum class Phase { FrameStart, EarlyUpdate, Update, Physics, LateUpdate, EndOfFrame, FrameEnd };
inline constexpr int kPhaseCount = 7;

/// Identifies a phase hook; 0 = none.
struct HookHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(HookHandle a, HookHandle b) { return a.id == b.id; }
};

/// Snapshot of the frame clock.
struct FrameTime {
    float deltaTime = 0.0f;          ///< scaled frame length
    float unscaledDeltaTime = 0.0f;  ///< frame length
    double time = 0.0;               ///< scaled seconds since start
    double unscaledTime = 0.0;       ///< seconds since start
    float timeScale = 1.0f;
    int frameCount = 0;              ///< frames stepped so far (0 before the first Step)
    float fixedDeltaTime = 0.02f;
};

inline constexpr float kDefaultFrameLength = 1.0f / 60.0f;

class Runtime {
public:
    /// Makes this runtime current (an empty scene named "Untitled" is active).
    Runtime();
    /// Tears down: OnDisable / OnDestroy for every object, hooks and queues dropped; restores the runtime
    /// that was current before.
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    /// The current runtime, or nullptr.
    static Runtime* Current();

    /// Runs one frame of dt seconds (negative or non-finite dt: error logged, 0 used). Not re-entrant:
    /// a Step from inside a frame is refused (error logged).
    void Step(float dt = kDefaultFrameLength);
    /// Runs n frames (stops early once quit is requested).
    void RunFrames(int n, float dt = kDefaultFrameLength);
    /// Runs frames of dt until `seconds` of unscaled time have passed (ceil(seconds / dt) frames).
    void RunFor(float seconds, float dt = kDefaultFrameLength);
    /// True while inside Step.
    bool inFrame() const;
    /// Frame clock.
    const FrameTime& frameTime() const;

    /// Adds a hook; lower order runs first, equal orders in insertion order. Callback-safe.
    HookHandle AddPhaseHook(Phase phase, std::function<void()> fn, int order = 0);
    /// Removes a hook; false when unknown. Callback-safe (a removed hook is not called again).
    bool RemovePhaseHook(HookHandle handle);

    /// Queues work for the posting drain. Thread safe; callable from callbacks.
    void Post(std::function<void()> fn);

    /// Application events: every live woken component first (scene order, hierarchy pre-order,
    /// component order), then the event.
    void SendApplicationPause(bool paused);
    void SendApplicationFocus(bool focused);
    /// Sets isQuitting, sends OnApplicationQuit, then raises quitting().
    void SendApplicationQuit();
    Event<bool>& applicationPause();
    Event<bool>& applicationFocus();
    Event<>& quitting();

    /// Asks the outer loop to stop (RunFrames / RunFor stop early); the owner then calls SendApplicationQuit.
    void RequestQuit();
    bool quitRequested() const;
    /// True from construction until teardown starts.
    bool isPlaying() const;
    /// True once SendApplicationQuit ran or teardown started.
    bool isQuitting() const;

    /// Raised for each game object and component whose destroy took effect, right after it is marked dead
    /// (Refs read null; its memory, id and name are still readable during the call).
    Event<Object&>& objectDestroyed();
    /// Raised just before each component's Awake (injection point). Handlers must not destroy the component.
    Event<Component&>& beforeAwake();

    /// This runtime's shared random generator (seeded 0; current for Engine::Random while this runtime is).
    RandomGenerator& random();

    /// Internal state; for the engine's own sources.
    detail::World& world() { return *world_; }

private:
    std::unique_ptr<detail::World> world_;
    Runtime* previous_ = nullptr;
};

/// RAII: while any suspender is alive, components added to active objects and objects becoming active do
/// not wake. When the last suspender ends (or Resume is called on it), everything deferred wakes in the
/// order it was deferred (hierarchy pre-order per object). Injectors use this to fill a copy before Awake.
class WakeSuspender {
public:
    WakeSuspender();
    ~WakeSuspender();
    WakeSuspender(const WakeSuspender&) = delete;
    WakeSuspender& operator=(const WakeSuspender&) = delete;
    /// Ends this suspender early; harmless twice.
    void Resume();

private:
    Runtime* runtime_;
    bool active_ = true;
};

/// Clock facade over the current runtime (zeros without one).
class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float time();
    static double timeAsDouble();
    static float unscaledTime();
    static double unscaledTimeAsDouble();
    /// Unscaled simulated seconds since start (no wall clock).
    static float realtimeSinceStartup();
    static float timeScale();
    /// Negative or non-finite values are refused (error logged). Takes effect next frame.
    static void SetTimeScale(float scale);
    static int frameCount();
    static float fixedDeltaTime();
    /// Positive finite values only (error logged otherwise).
    static void SetFixedDeltaTime(float seconds);
};

/// Posting queue facade over the current runtime.
class MainThread {
public:
    /// Queues fn for the next posting drain (phase 10). Thread safe. Without a runtime: error, dropped.
    static void Post(std::function<void()> fn);
};

}  // namespace Engine

#pragma once
// The per-runtime scheduler: resumption lists driven by phase hooks, the frame registry and owner lists.

#include <memory>
#include <unordered_map>

#include "engine/runtime.h"
#include "tasks/detail/core.h"

namespace Engine {
class Scene;
}

namespace Tasks::detail {

inline constexpr const char* kOwnerDestroyed = "its owner was destroyed";
inline constexpr const char* kSceneUnloaded = "its owner's scene was unloaded";
inline constexpr const char* kDeactivated = "its owner was deactivated";
inline constexpr const char* kStopped = "it was stopped";
inline constexpr const char* kShutdown = "the frame loop shut down";

class Scheduler {
public:
    explicit Scheduler(Engine::Runtime* rt) : runtime(rt) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    /// The current runtime's scheduler, made on first use; null without a runtime or while it tears down.
    static Scheduler* Current();
    /// The current runtime's scheduler if it exists (never makes one).
    static Scheduler* Existing();

    void UpdatePass();
    void EndOfFramePass();
    void OnObjectDestroyed(Engine::Object& object);
    void OnSceneUnloading(Engine::Scene& scene);
    /// Destroys every frame without resuming anything (runtime teardown).
    void Shutdown();

    Engine::Runtime* runtime;
    List updateWaits;    // frame, time, predicate and race-deadline nodes
    List endWaits;       // end-of-frame nodes
    List allFrames;      // every live registered frame
    List routineFrames;  // routines bound to objects (deactivation sweep)
    std::unordered_map<int, List> objectOwners;  // by instance id
    std::unordered_map<int, List> sceneOwners;   // by scene handle
    bool shuttingDown = false;

private:
    void SweepRoutines();
};

/// True while nothing may be resumed (scheduler shutdown, runtime teardown).
bool Silent() noexcept;
/// True during a scheduler shutdown on this thread.
bool InShutdown() noexcept;
/// Writes "Unobserved task error: ..." (skipped while silent).
void LogUnobserved(const std::exception_ptr& error) noexcept;

}  // namespace Tasks::detail

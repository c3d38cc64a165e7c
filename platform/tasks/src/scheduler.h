#pragma once
// The per-runtime scheduler: resumption arrays and heaps driven by phase hooks, the frame registry and owner
// lists.

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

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

class Scheduler : public SchedulerBase {
public:
    explicit Scheduler(Engine::Runtime* rt) : runtime(rt), frameTime(&rt->frameTime()) {
        incoming = &arrays_[static_cast<std::size_t>(incoming_)];
        incomingPlace = ArrayPlace(incoming_);
        frameCount = &frameTime->frameCount;
    }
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

    /// Parks p's wait for the update phase: frame and predicate waits in the incoming array, time waits (and
    /// race deadlines) in the heap of their clock.
    void Schedule(PromiseBase& p) noexcept {
        WaitNode& n = p.wait;
        n.order = nextOrder++;
        if (n.kind == WaitKind::Time) ScheduleTime(n);
        else Place(*incoming, incomingPlace, p, n);
    }
    /// Takes n out of whichever array or heap holds it (no-op when none).
    void Unschedule(WaitNode& n) noexcept;
    /// Frame, time and predicate waits parked now.
    std::size_t ScheduledCount() const noexcept;

    Engine::Runtime* runtime;
    const Engine::FrameTime* frameTime;  // the runtime's, read at every wait
    List endWaits;       // end-of-frame nodes
    List allFrames;      // every live registered frame
    List routineFrames;  // routines bound to objects (deactivation sweep)
    std::unordered_map<int, List> objectOwners;  // by instance id
    std::unordered_map<int, List> sceneOwners;   // by scene handle
    bool shuttingDown = false;

private:
    void SweepRoutines();
    /// Time waits are kept in a binary min-heap on (due, order): a pass looks only at the due ones.
    using Heap = std::vector<WaitNode*>;
    Heap& HeapOf(WaitPlace place) noexcept { return place == WaitPlace::ScaledHeap ? scaledTimes_ : unscaledTimes_; }
    void HeapPush(Heap& h, WaitPlace place, WaitNode& n) noexcept;
    void HeapRemove(Heap& h, std::uint32_t slot) noexcept;
    void SiftUp(Heap& h, std::uint32_t slot) noexcept;
    void SiftDown(Heap& h, std::uint32_t slot) noexcept;
    /// Moves the due time waits of one clock (made before this frame) into `out`.
    void TakeDue(Heap& h, double now, int frame, std::vector<WaitNode*>& out);
    void ScheduleTime(WaitNode& n) noexcept;
    /// Appends `entry` (n, or the promise holding it) to v and records where n sits (out of memory: n stays
    /// parked where nothing resumes it, as a wait that never ends).
    template <class E>
    static void Place(std::vector<E*>& v, WaitPlace place, E& entry, WaitNode& n) noexcept {
        if (v.size() == v.capacity()) {
            PlaceGrowing(v, place, entry, n);  // out of line: keeps the common path lean
            return;
        }
        v.push_back(&entry);
        n.place = place;
        n.slot = static_cast<std::uint32_t>(v.size() - 1);
    }
    template <class E>
    [[gnu::noinline]] static void PlaceGrowing(std::vector<E*>& v, WaitPlace place, E& entry, WaitNode& n) noexcept {
        try {
            v.push_back(&entry);
        } catch (...) {
            n.place = WaitPlace::None;
            return;
        }
        n.place = place;
        n.slot = static_cast<std::uint32_t>(v.size() - 1);
    }

    static WaitPlace ArrayPlace(int array) noexcept {
        return static_cast<WaitPlace>(static_cast<int>(WaitPlace::Array0) + array);
    }

    // Contiguous arrays of the promises whose `wait` is parked there (a pass reads a frame wait's promise
    // first, and its node beside it); a wait that leaves one leaves a null behind. Frame and predicate
    // waits sit in two arrays, `kept_` (older, still waiting after a pass) and `incoming_` (made since the
    // last pass began); both are in registration order and every kept wait is older than every incoming
    // one. A pass walks those two (they become the passing pair) and fills the other two: roles swap, nodes
    // are not touched for it.
    std::array<std::vector<PromiseBase*>, 4> arrays_;
    int kept_ = 0, incoming_ = 1, passingKept_ = 2, passingIncoming_ = 3;
    std::vector<WaitNode*> due_;    // the due time waits of the running pass, in registration order
    std::vector<WaitNode*> later_;  // scratch: due time waits made in this frame (back to their heap)
    Heap scaledTimes_, unscaledTimes_;
};

/// True while nothing may be resumed (scheduler shutdown, runtime teardown).
bool Silent() noexcept;
/// True during a scheduler shutdown on this thread.
bool InShutdown() noexcept;
/// Writes "Unobserved task error: ..." (skipped while silent).
void LogUnobserved(const std::exception_ptr& error) noexcept;

}  // namespace Tasks::detail

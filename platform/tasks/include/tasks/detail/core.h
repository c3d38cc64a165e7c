#pragma once
// Internals shared by tasks and routines: intrusive lists, wait nodes, the shared completion state and the
// common promise. Not for direct use.
//
// Lifetime model:
//  - A coroutine frame owns itself while it runs or waits; it is destroyed when it finishes or is cancelled.
//  - Its outcome lives in a separate reference-counted state (TaskState), shared with Task / RoutineHandle /
//    CompletionSource objects, so results stay readable after the frame is gone.
//  - A waiting frame is linked, through one of the two wait nodes inside its promise, into exactly the list
//    that will resume it (a scheduler list or a state's waiter list). Destroying the frame unlinks it, so a
//    cancelled frame can never be resumed.

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "tasks/owner.h"

namespace Tasks {

/// Outcome of a task or routine.
enum class TaskStatus : std::uint8_t { Pending, Succeeded, Faulted, Cancelled };

/// Which clock a time wait follows: scaled game time (stalls at time scale 0) or unscaled time.
enum class DelayType : std::uint8_t { Scaled, Unscaled };

/// Order of the resumption hooks in the Update and EndOfFrame phases (tweens run after, at higher orders).
inline constexpr int kResumeHookOrder = -100;

namespace detail {

struct PromiseBase;
class Scheduler;

/// Doubly linked intrusive link; unlinks itself on destruction.
struct Link {
    Link* prev = nullptr;
    Link* next = nullptr;
    Link() = default;
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;
    ~Link() { Unlink(); }
    bool linked() const noexcept { return next != nullptr; }
    void Unlink() noexcept {
        if (next) {
            prev->next = next;
            next->prev = prev;
            prev = next = nullptr;
        }
    }
};

/// Circular list with a sentinel; not movable. Destroying it detaches the remaining links.
class List {
public:
    List() noexcept { head_.prev = head_.next = &head_; }
    List(const List&) = delete;
    List& operator=(const List&) = delete;
    ~List() { Clear(); }
    bool empty() const noexcept { return head_.next == &head_; }
    Link* front() const noexcept { return empty() ? nullptr : head_.next; }
    void PushBack(Link* l) noexcept {
        l->prev = head_.prev;
        l->next = &head_;
        head_.prev->next = l;
        head_.prev = l;
    }
    /// Moves every link of `other` to the end of this list.
    void AppendAll(List& other) noexcept {
        if (other.empty()) return;
        Link* first = other.head_.next;
        Link* last = other.head_.prev;
        other.head_.prev = other.head_.next = &other.head_;
        first->prev = head_.prev;
        last->next = &head_;
        head_.prev->next = first;
        head_.prev = last;
    }
    /// Moves every link of `other` to the front of this list.
    void PrependAll(List& other) noexcept {
        if (other.empty()) return;
        Link* first = other.head_.next;
        Link* last = other.head_.prev;
        other.head_.prev = other.head_.next = &other.head_;
        last->next = head_.next;
        first->prev = &head_;
        head_.next->prev = last;
        head_.next = first;
    }
    void Clear() noexcept {
        while (!empty()) head_.next->Unlink();
    }
    /// True when pred holds for some link, front to back (pred must not change the list).
    template <class Pred>
    bool Any(Pred&& pred) const {
        for (const Link* l = head_.next; l != &head_; l = l->next)
            if (pred(*l)) return true;
        return false;
    }
    std::size_t size() const noexcept {
        std::size_t n = 0;
        for (const Link* l = head_.next; l != &head_; l = l->next) ++n;
        return n;
    }

private:
    Link head_;
};

/// Link back to a frame (frame registry, owner lists, routine list).
struct FrameLink : Link {
    PromiseBase* frame = nullptr;
};

enum class WaitKind : std::uint8_t { None, Frame, Time, Predicate, EndOfFrame, Task };

/// Where a wait node sits in its scheduler, apart from lists: none, one of the scheduler's arrays of frame
/// and predicate waits (which array plays which role changes each update pass), the due time waits of the
/// pass, or a time-wait heap.
enum class WaitPlace : std::uint8_t { None, Array0, Array1, Array2, Array3, Due, ScaledHeap, UnscaledHeap };

/// What parking a wait writes and an update pass reads: kept apart from the rest of the node so that, with
/// the promise's own hot fields, it fills the frame's first cache line (see PromiseBase).
struct WaitSlot {
    std::uint64_t order = 0;  // registration order: waits resumed in one pass go in this order
    long long targetFrame = 0;
    std::uint32_t slot = 0;
    WaitPlace place = WaitPlace::None;
    WaitKind kind = WaitKind::None;
};

/// One registration of a waiting frame. Lives in the frame's promise. It sits in a list (end-of-frame waits,
/// a state's awaiters) through its link, or in one of its scheduler's arrays at `slot` (see WaitPlace).
/// A frame wait writes only the WaitSlot part; the fields below are set by the waits that read them.
struct WaitNode : WaitSlot, Link {
    PromiseBase* frame = nullptr;
    std::exception_ptr error;  // thrown by the predicate, or a refused wait; rethrown on resume
    WaitNode* partner = nullptr;  // the other half of a race; unlinked when this one fires
    double due = 0.0;
    const std::function<bool()>* predicate = nullptr;
    int registeredFrame = 0;  // time and predicate waits are first checked in a later frame
    DelayType clock = DelayType::Scaled;
    bool untilValue = true;   // predicate waits resume when the predicate returns this
    bool limited = false;     // predicate wait with a deadline (`due` on `clock`)
    bool timedOut = false;    // set when a deadline fired
};

/// The part of a scheduler that parking a frame wait writes, reachable from the promise so the awaiter
/// parks the common case inline (see TryParkFrameWait); the scheduler derives from it.
struct SchedulerBase {
    std::vector<PromiseBase*>* incoming = nullptr;  // the array new frame and predicate waits join
    const int* frameCount = nullptr;                // the frame loop's, read at every wait
    std::uint64_t nextOrder = 1;                    // registration order of the next wait
    WaitPlace incomingPlace = WaitPlace::None;      // where `incoming` is
};

/// Outcome shared by a frame and its handles. Main thread only.
struct TaskStateBase {
    TaskStateBase() = default;
    TaskStateBase(const TaskStateBase&) = delete;
    TaskStateBase& operator=(const TaskStateBase&) = delete;
    virtual ~TaskStateBase() = default;

    std::uint32_t refs = 0;       // handles, awaiters and the running frame
    std::uint32_t producers = 0;  // completion sources that may still complete it
    TaskStatus status = TaskStatus::Pending;
    bool observed = false;   // someone read the error (await, Result, Error)
    bool forgotten = false;  // Forget: report a failure as soon as it happens
    bool isRoutine = false;
    std::exception_ptr error;   // Faulted / Cancelled
    List waiters;               // WaitNodes of awaiting frames
    PromiseBase* frame = nullptr;  // running frame, null once it is gone

    bool done() const noexcept { return status != TaskStatus::Pending; }
    void AddRef() noexcept { ++refs; }
};

/// Drops one reference; the last one reports an unobserved failure and frees the state.
void ReleaseState(TaskStateBase* state) noexcept;

template <class T>
struct TaskState : TaskStateBase {
    std::optional<T> value;
};
template <>
struct TaskState<void> : TaskStateBase {};

/// Intrusive strong reference to a state.
template <class S>
class StateRef {
public:
    StateRef() noexcept = default;
    explicit StateRef(S* s) noexcept : s_(s) {
        if (s_) s_->AddRef();
    }
    StateRef(const StateRef& o) noexcept : StateRef(o.s_) {}
    StateRef(StateRef&& o) noexcept : s_(std::exchange(o.s_, nullptr)) {}
    template <class U>
        requires std::is_convertible_v<U*, S*>
    StateRef(const StateRef<U>& o) noexcept : StateRef(o.get()) {}  // NOLINT: implicit on purpose
    StateRef& operator=(StateRef o) noexcept {
        std::swap(s_, o.s_);
        return *this;
    }
    ~StateRef() { reset(); }
    void reset() noexcept {
        if (S* s = std::exchange(s_, nullptr)) ReleaseState(s);
    }
    S* get() const noexcept { return s_; }
    S* operator->() const noexcept { return s_; }
    S& operator*() const noexcept { return *s_; }
    explicit operator bool() const noexcept { return s_ != nullptr; }

private:
    S* s_ = nullptr;
};

/// The parts of a frame that a plain wait never touches: its owner, its links in the frame registry and the
/// owner lists, the second wait node of a race and a pending cancel's reason. Frames made by this library
/// carry it just before the coroutine frame, in the same allocation (see PromiseBase::operator new), so the
/// frame that every resume walks (promise, then the coroutine's own state) stays a few cache lines long.
struct FrameCold {
    FrameLink allLink;      // scheduler's registry of live frames
    FrameLink ownerLink;    // owner's list
    FrameLink routineLink;  // scheduler's routines-with-object-owners list
    WaitNode aux;
    Owner owner;
    const char* cancelReason = nullptr;
    void* block = nullptr;  // the allocation holding this and the frame (see PromiseBase::operator new)
};

/// State common to every frame of this library (tasks and routines).
struct PromiseBase {
    PromiseBase() noexcept;
    PromiseBase(const PromiseBase&) = delete;
    PromiseBase& operator=(const PromiseBase&) = delete;
    ~PromiseBase();

    /// Frames are allocated with their FrameCold in front.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame) noexcept;
    /// Binds the cold part once `handle` is set: the one in front of the frame, or (a frame this library's
    /// allocation did not make) one of its own.
    void AttachCold() noexcept;

    // Laid out for the common wait (park, pass, resume): the frame's first cache line holds the coroutine's
    // resume pointer and everything a frame wait and its resume read or write (handle, scheduler, flags and
    // the node's WaitSlot); the rest of the promise fills the next line, which a frame wait never touches,
    // and the coroutine's own state follows.
    std::coroutine_handle<> handle;
    SchedulerBase* scheduler = nullptr;  // set when registered with a frame loop
    bool suspended = false;        // parked at one of this library's waits (or not started)
    bool cancelRequested = false;  // cancel arrived while running: stop at the next wait
    bool owned = false;            // owner is not None (read before every resume, beside the rest)
    bool waitFailed = false;       // wait.error is set (read after every resume, beside the rest)
    bool isRoutine = false;
    bool ownsCold = false;         // `cold` was allocated apart (freed with the promise)
    WaitNode wait;
    TaskStateBase* state = nullptr;  // one reference held
    FrameCold* cold = nullptr;       // set by AttachCold (always, before the frame first runs)
};

// --- operations (scheduler.cpp) ---

/// Joins the current frame loop's registry (no-op without a running frame loop).
void RegisterFrame(PromiseBase& p) noexcept;
/// Binds a frame to an owner. A gone owner cancels the frame (at once, or at its next wait when running).
void BindFrame(PromiseBase& p, const Owner& owner) noexcept;
/// Records the exception being handled as the frame's failure (CancelledError means cancelled).
void CaptureError(PromiseBase& p) noexcept;
/// Final step of a frame: settles the state, frees the frame and hands over to the awaiters.
std::coroutine_handle<> FinishFrame(PromiseBase& p) noexcept;
/// Stops a frame: destroyed now when parked, else at its next wait. Awaiters get CancelledError.
void CancelFrame(PromiseBase& p, const char* reason) noexcept;
/// Stops whatever completes this state (its frame, or settles a source-made state as cancelled).
bool CancelState(TaskStateBase& s, const char* reason) noexcept;
/// Completes a frame-less state; false when it was already complete. Awaiters resume inside the call.
bool CompleteState(TaskStateBase& s, TaskStatus status, std::exception_ptr error) noexcept;
/// Marks a state forgotten; a failure (now or later) is written to the log as unobserved.
void ForgetState(TaskStateBase& s) noexcept;
/// Throws the state's failure (or TaskError when it is still pending); marks it observed.
[[noreturn]] void ThrowOutcome(TaskStateBase& s);
/// Rethrows an error parked on the wait node (refused wait, throwing predicate).
[[noreturn]] void ThrowWaitError(PromiseBase* p);
/// After a resume: rethrows an error parked on the wait node, if any (inline: most waits have none).
inline void AfterWait(PromiseBase* p) {
    if (p && p->waitFailed) ThrowWaitError(p);
}

// await_suspend bodies: true = parked (or destroyed), false = go on at once.
bool WaitFrames(PromiseBase& p, int frames) noexcept;  // what TryParkFrameWait leaves
bool WaitTime(PromiseBase& p, double seconds, DelayType clock) noexcept;
bool WaitPredicate(PromiseBase& p, const std::function<bool()>* predicate, bool untilValue, bool limited,
                   double limitSeconds, DelayType clock) noexcept;
bool WaitEndOfFrame(PromiseBase& p) noexcept;
bool WaitState(PromiseBase& p, TaskStateBase& s) noexcept;
bool WaitRace(PromiseBase& p, TaskStateBase& s, double seconds, DelayType clock) noexcept;
/// A frame wait's common case, inline: parks p on its scheduler's incoming array for `frames` (at least one)
/// frames. False, touching nothing, when the full WaitFrames must decide (a pending cancel, no frame loop
/// yet, an array that must grow).
inline bool TryParkFrameWait(PromiseBase& p, int frames) noexcept {
    SchedulerBase* s = p.scheduler;
    if (p.cancelRequested || s == nullptr) [[unlikely]]
        return false;
    std::vector<PromiseBase*>& v = *s->incoming;
    if (v.size() == v.capacity()) [[unlikely]]
        return false;
    p.wait.kind = WaitKind::Frame;
    p.wait.targetFrame = static_cast<long long>(*s->frameCount) + (frames > 1 ? frames : 1);
    p.wait.order = s->nextOrder++;
    v.push_back(&p);
    p.wait.place = s->incomingPlace;
    p.wait.slot = static_cast<std::uint32_t>(v.size() - 1);
    p.suspended = true;
    return true;
}
/// Starts a not yet started routine frame nested in `parent` (same owner); `parent` resumes when it ends.
std::coroutine_handle<> StartNested(PromiseBase& parent, PromiseBase& child) noexcept;
/// Starts a not yet started routine frame from ordinary code; false when the owner refuses it (logged).
bool StartRoot(PromiseBase& child, const Owner& owner) noexcept;

/// Checks a time value: NaN is logged and gives `fallback`; negatives are logged and give 0; infinity stays.
double CheckSeconds(double seconds, const char* what, double fallback) noexcept;

}  // namespace detail
}  // namespace Tasks

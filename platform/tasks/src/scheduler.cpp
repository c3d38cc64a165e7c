#include "scheduler.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/scene.h"
#include "engine/text.h"
#include "tasks/errors.h"
#include "tasks/tasks.h"

namespace Tasks::detail {

namespace {

thread_local int tl_silent = 0;

// Resume trampoline. g++ turns symmetric transfer into a tail call only when optimising, so a long chain of
// completions (each awaiter finishing and handing over to the next) would grow the stack in debug builds.
// When the finishing frame was resumed directly by Drive, its continuation is handed back to Drive's loop
// instead of being called from inside it; everywhere else the real symmetric transfer is used.
thread_local void* tl_current = nullptr;             // frame Drive resumed last (innermost Drive)
thread_local std::coroutine_handle<> tl_next;        // continuation left for that Drive

void Drive(std::coroutine_handle<> h) noexcept {
    void* saved = tl_current;
    while (h) {
        tl_current = h.address();
        h.resume();
        h = tl_next;
        if (h) tl_next = nullptr;  // most resumes leave none: no store
    }
    tl_current = saved;
}

struct Registry {
    std::vector<std::shared_ptr<Scheduler>> items;
    Scheduler* cache = nullptr;
};
Registry& Reg() {
    static Registry r;
    return r;
}

// Shuts the scheduler down when the runtime drops its phase hooks (the hooks own the guard).
struct ShutdownGuard {
    std::weak_ptr<Scheduler> scheduler;
    ShutdownGuard() = default;
    ShutdownGuard(const ShutdownGuard&) = delete;
    ShutdownGuard& operator=(const ShutdownGuard&) = delete;
    ~ShutdownGuard() {
        std::shared_ptr<Scheduler> s = scheduler.lock();
        if (!s) return;
        s->Shutdown();
        Registry& r = Reg();
        if (r.cache == s.get()) r.cache = nullptr;
        std::erase(r.items, s);
    }
};

double Now(const Engine::FrameTime& ft, DelayType clock) {
    return clock == DelayType::Scaled ? ft.time : ft.unscaledTime;
}

bool IsCancelledError(const std::exception_ptr& e) noexcept {
    if (!e) return false;
    try {
        std::rethrow_exception(e);
    } catch (const CancelledError&) {
        return true;
    } catch (...) {
        return false;
    }
}

std::exception_ptr MakeCancelled(const char* reason) noexcept {
    if (InShutdown()) return nullptr;  // nobody will read it; keep teardown light
    try {
        return std::make_exception_ptr(CancelledError(std::string("The operation was cancelled: ") + reason + "."));
    } catch (...) {
        return nullptr;
    }
}

void LogRoutineFailure(const std::exception_ptr& error) noexcept {
    if (Silent()) return;
    try {
        Engine::Debug::Write(Engine::LogType::Exception, "Routine stopped by an error: " + DescribeError(error));
    } catch (...) {
    }
}

// Takes a node out of the list or scheduler array that holds it.
void Leave(WaitNode& n) noexcept {
    n.Unlink();
    if (n.place != WaitPlace::None) static_cast<Scheduler*>(n.frame->scheduler)->Unschedule(n);
}

PromiseBase* Fire(WaitNode& n) noexcept {
    Leave(n);
    if (n.partner) Leave(*n.partner);
    return n.frame;
}

// A pass walks frames scattered over the heap, each for a few cache lines: the lines of the frames a few
// places ahead are asked for early, so a resume rarely waits for memory. Only a hint: it never faults, so
// a gone or null entry is harmless and not tested for.
constexpr std::size_t kPrefetchAhead = 8;
inline void PrefetchWaiter(const PromiseBase* p) noexcept {
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    __builtin_prefetch(reinterpret_cast<const void*>(at), 1, 3);  // the frame's first line: flags and WaitSlot
    __builtin_prefetch(reinterpret_cast<const void*>(at + sizeof(PromiseBase)), 1, 3);  // the coroutine's state
}

WaitNode& WaitOf(WaitNode& n) noexcept { return n; }
WaitNode& WaitOf(PromiseBase& p) noexcept { return p.wait; }

bool Earlier(const WaitNode* a, const WaitNode* b) noexcept {
    return a->due < b->due || (a->due == b->due && a->order < b->order);
}

// Last check before a parked frame runs again: nothing resumes into a gone (or, for routines, inactive)
// owner, and nothing resumes while the frame loop shuts down.
bool PrepareResume(PromiseBase& p, bool silent) noexcept {
    const char* reason = nullptr;
    if (silent) {
        reason = kShutdown;
    } else if (p.owned) {
        const Owner& owner = p.cold->owner;
        // A routine's owner must be active, which holds only while it is alive: one look in the common case.
        if (p.isRoutine ? !owner.IsActive() : !owner.IsAlive()) {
            if (!owner.IsAlive()) reason = owner.kind() == Owner::Kind::Scene ? kSceneUnloaded : kOwnerDestroyed;
            else reason = kDeactivated;
        }
    }
    if (reason) {
        CancelFrame(p, reason);
        return false;
    }
    p.suspended = false;
    return true;
}

// Resumes every awaiter of a completed state in registration order; with transferLast the last one is
// returned (null when none) for the caller to transfer to, instead of being resumed here.
std::coroutine_handle<> ResumeWaiters(TaskStateBase& s, bool transferLast) noexcept {
    if (s.waiters.empty()) return nullptr;
    StateRef<TaskStateBase> keep(&s);
    const bool silent = Silent();
    while (!s.waiters.empty()) {
        PromiseBase* p = Fire(*static_cast<WaitNode*>(s.waiters.front()));
        const bool last = s.waiters.empty();
        if (!PrepareResume(*p, silent)) continue;
        if (last && transferLast) return p->handle;
        Drive(p->handle);
    }
    return nullptr;
}

// A cancel that arrived while the frame ran takes effect at its next wait.
bool ApplyPendingCancel(PromiseBase& p) noexcept {
    if (!p.cancelRequested) return false;
    p.suspended = true;
    CancelFrame(p, p.cold->cancelReason ? p.cold->cancelReason : kStopped);
    return true;
}

Scheduler* SchedulerOf(PromiseBase& p) noexcept {
    if (!p.scheduler) RegisterFrame(p);
    return static_cast<Scheduler*>(p.scheduler);
}

bool Refuse(PromiseBase& p, const char* what) noexcept {
    try {
        p.wait.error = std::make_exception_ptr(
            TaskError(std::string(what) + " needs a running frame loop (no Engine::Runtime exists)."));
        p.waitFailed = true;
    } catch (...) {
    }
    return false;
}

void Arm(WaitNode& n, WaitKind kind, const Engine::FrameTime& ft) noexcept {
    n.kind = kind;
    n.partner = nullptr;
    n.timedOut = false;
    n.limited = false;
    n.predicate = nullptr;
    n.registeredFrame = ft.frameCount;
}

List* OwnerList(Scheduler& s, const Owner& owner) {
    if (owner.kind() == Owner::Kind::Object) return &s.objectOwners[owner.key()];
    if (owner.kind() == Owner::Kind::Scene) return &s.sceneOwners[owner.key()];
    return nullptr;
}

}  // namespace

bool Silent() noexcept {
    if (tl_silent > 0) return true;
    Engine::Runtime* rt = Engine::Runtime::Current();
    return rt != nullptr && !rt->isPlaying();
}

bool InShutdown() noexcept { return tl_silent > 0; }

void LogUnobserved(const std::exception_ptr& error) noexcept {
    if (Silent()) return;
    try {
        Engine::Debug::Write(Engine::LogType::Exception, "Unobserved task error: " + DescribeError(error));
    } catch (...) {
    }
}

// --- scheduler ---

Scheduler::~Scheduler() { Shutdown(); }

Scheduler* Scheduler::Existing() {
    Engine::Runtime* rt = Engine::Runtime::Current();
    if (!rt) return nullptr;
    Registry& r = Reg();
    if (r.cache && r.cache->runtime == rt) return r.cache;
    for (const auto& s : r.items) {
        if (s->runtime == rt) {
            r.cache = s.get();
            return r.cache;
        }
    }
    return nullptr;
}

Scheduler* Scheduler::Current() {
    if (Scheduler* s = Existing()) return s;
    Engine::Runtime* rt = Engine::Runtime::Current();
    if (!rt || !rt->isPlaying() || InShutdown()) return nullptr;
    auto s = std::make_shared<Scheduler>(rt);
    auto guard = std::make_shared<ShutdownGuard>();
    guard->scheduler = s;
    std::weak_ptr<Scheduler> weak = s;
    rt->AddPhaseHook(
        Engine::Phase::Update,
        [weak, guard] {
            if (auto x = weak.lock()) x->UpdatePass();
        },
        kResumeHookOrder);
    rt->AddPhaseHook(
        Engine::Phase::EndOfFrame,
        [weak, guard] {
            if (auto x = weak.lock()) x->EndOfFramePass();
        },
        kResumeHookOrder);
    rt->objectDestroyed().Subscribe([weak](Engine::Object& o) {
        if (auto x = weak.lock()) x->OnObjectDestroyed(o);
    });
    Engine::SceneManager::sceneUnloading().Subscribe([weak](Engine::Scene& scene) {
        if (auto x = weak.lock()) x->OnSceneUnloading(scene);
    });
    Registry& r = Reg();
    r.items.push_back(s);
    r.cache = s.get();
    return r.cache;
}

void Scheduler::SweepRoutines() {
    // Most passes stop nothing: look first, without moving a link. Nothing changes during the look, and
    // routines of one owner mostly follow one another: an owner just found active is not asked again.
    const Owner* active = nullptr;
    const bool anyToStop = routineFrames.Any([&active](const Link& l) {
        const Owner& owner = static_cast<const FrameLink&>(l).frame->cold->owner;
        if (active != nullptr && owner == *active) return false;
        if (!owner.IsActive()) return true;  // gone or inactive
        active = &owner;
        return false;
    });
    if (!anyToStop) return;
    List pending;
    pending.AppendAll(routineFrames);
    while (!pending.empty()) {
        auto* link = static_cast<FrameLink*>(pending.front());
        link->Unlink();
        routineFrames.PushBack(link);
        PromiseBase& p = *link->frame;
        if (!p.cold->owner.IsAlive())
            CancelFrame(p, kOwnerDestroyed);
        else if (!p.cold->owner.IsActive())
            CancelFrame(p, kDeactivated);
    }
}

// --- parked waits ---

void Scheduler::ScheduleTime(WaitNode& n) noexcept {
    if (std::isnan(n.due)) n.due = HUGE_VAL;  // never due (and keeps the heap ordered)
    const WaitPlace place = n.clock == DelayType::Scaled ? WaitPlace::ScaledHeap : WaitPlace::UnscaledHeap;
    HeapPush(HeapOf(place), place, n);
}

void Scheduler::Unschedule(WaitNode& n) noexcept {
    switch (n.place) {
        case WaitPlace::None: return;
        case WaitPlace::Array0:
        case WaitPlace::Array1:
        case WaitPlace::Array2:
        case WaitPlace::Array3:
            arrays_[static_cast<std::size_t>(n.place) - static_cast<std::size_t>(WaitPlace::Array0)][n.slot] = nullptr;
            break;
        case WaitPlace::Due: due_[n.slot] = nullptr; break;
        case WaitPlace::ScaledHeap:
        case WaitPlace::UnscaledHeap: HeapRemove(HeapOf(n.place), n.slot); break;
    }
    n.place = WaitPlace::None;
}

std::size_t Scheduler::ScheduledCount() const noexcept {
    std::size_t n = scaledTimes_.size() + unscaledTimes_.size();
    auto live = [](const auto& v) {
        return static_cast<std::size_t>(std::count_if(v.begin(), v.end(), [](const auto* w) { return w != nullptr; }));
    };
    for (const auto& v : arrays_) n += live(v);
    return n + live(due_);
}

void Scheduler::HeapPush(Heap& h, WaitPlace place, WaitNode& n) noexcept {
    Place(h, place, n, n);
    if (n.place != WaitPlace::None) SiftUp(h, n.slot);
}

void Scheduler::HeapRemove(Heap& h, std::uint32_t slot) noexcept {
    h[slot]->place = WaitPlace::None;
    WaitNode* last = h.back();
    h.pop_back();
    if (slot == h.size()) return;
    h[slot] = last;
    last->slot = slot;
    SiftUp(h, slot);
    SiftDown(h, last->slot);
}

void Scheduler::SiftUp(Heap& h, std::uint32_t slot) noexcept {
    WaitNode* n = h[slot];
    while (slot > 0) {
        const std::uint32_t parent = (slot - 1) / 2;
        if (!Earlier(n, h[parent])) break;
        h[slot] = h[parent];
        h[slot]->slot = slot;
        slot = parent;
    }
    h[slot] = n;
    n->slot = slot;
}

void Scheduler::SiftDown(Heap& h, std::uint32_t slot) noexcept {
    WaitNode* n = h[slot];
    const auto size = static_cast<std::uint32_t>(h.size());
    for (;;) {
        std::uint32_t child = 2 * slot + 1;
        if (child >= size) break;
        if (child + 1 < size && Earlier(h[child + 1], h[child])) ++child;
        if (!Earlier(h[child], n)) break;
        h[slot] = h[child];
        h[slot]->slot = slot;
        slot = child;
    }
    h[slot] = n;
    n->slot = slot;
}

void Scheduler::TakeDue(Heap& h, double now, int frame, std::vector<WaitNode*>& out) {
    if (h.empty() || !(h.front()->due <= now)) return;
    const WaitPlace place = h.front()->place;
    later_.clear();
    while (!h.empty() && h.front()->due <= now) {
        WaitNode* n = h.front();
        HeapRemove(h, 0);
        (n->registeredFrame >= frame ? later_ : out).push_back(n);
    }
    for (WaitNode* n : later_) HeapPush(h, place, *n);
}

void Scheduler::UpdatePass() {
    SweepRoutines();
    const Engine::FrameTime& ft = *frameTime;
    const int frame = ft.frameCount;
    due_.clear();
    TakeDue(scaledTimes_, ft.time, frame, due_);
    TakeDue(unscaledTimes_, ft.unscaledTime, frame, due_);
    if (arrays_[kept_].empty() && arrays_[incoming_].empty() && due_.empty()) return;
    std::sort(due_.begin(), due_.end(), [](const WaitNode* a, const WaitNode* b) { return a->order < b->order; });
    for (std::size_t i = 0; i < due_.size(); ++i) {
        due_[i]->place = WaitPlace::Due;
        due_[i]->slot = static_cast<std::uint32_t>(i);
    }
    // The kept and incoming arrays become the passing pair; the pass fills the two emptied ones. Waits made
    // during the pass land in the new incoming array and are first looked at next frame.
    std::swap(kept_, passingKept_);
    std::swap(incoming_, passingIncoming_);
    incoming = &arrays_[static_cast<std::size_t>(incoming_)];
    incomingPlace = ArrayPlace(incoming_);
    arrays_[kept_].clear();
    arrays_[incoming_].clear();
    std::size_t d = 0;
    // Looks at one wait (already taken from its slot): resumes it, keeps it, or (a predicate that stopped
    // its frame) lets it go.
    auto visit = [&](WaitNode* n) {
        PromiseBase& p = *n->frame;
        bool ready = true;
        if (n->kind == WaitKind::Frame) {
            ready = frame >= n->targetFrame;  // its target is at least one frame after the one it was made in
        } else if (n->registeredFrame >= frame) {
            ready = false;
        } else {
            switch (n->kind) {
                case WaitKind::Time:  // due: taken from its heap
                    if (n->partner) n->timedOut = true;
                    break;
                case WaitKind::Predicate: {
                    p.suspended = false;  // a cancel raised by the predicate waits until the check is over
                    bool matched = true;
                    try {
                        matched = (*n->predicate)() == n->untilValue;
                    } catch (...) {
                        n->error = std::current_exception();
                        p.waitFailed = true;
                    }
                    p.suspended = true;
                    if (p.cancelRequested) {
                        n->place = WaitPlace::None;
                        CancelFrame(p, p.cold->cancelReason ? p.cold->cancelReason : kStopped);
                        return;
                    }
                    ready = matched;
                    if (!ready && n->limited && Now(ft, n->clock) >= n->due) {
                        ready = true;
                        n->timedOut = true;
                    }
                    break;
                }
                default:
                    break;
            }
        }
        if (!ready) {
            Place(arrays_[kept_], ArrayPlace(kept_), p, *n);
            return;
        }
        n->place = WaitPlace::None;  // fired (it is in no list)
        if (n->partner) Leave(*n->partner);
        if (PrepareResume(p, false)) Drive(p.handle);
    };
    // Registration order: the passing kept waits, then the passing incoming ones, with the due time waits
    // merged in by order. A wait that leaves during the pass leaves a null behind.
    auto dueBefore = [&](std::uint64_t order) {
        for (; d < due_.size(); ++d) {
            WaitNode* t = due_[d];
            if (t == nullptr) continue;
            if (t->order > order) return;
            due_[d] = nullptr;
            visit(t);
        }
    };
    const std::size_t dueCount = due_.size();  // fixed during the pass (a wait that leaves nulls its entry)
    for (const int array : {passingKept_, passingIncoming_}) {
        std::vector<PromiseBase*>& v = arrays_[static_cast<std::size_t>(array)];
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (i + kPrefetchAhead < v.size()) PrefetchWaiter(v[i + kPrefetchAhead]);
            PromiseBase* p = v[i];
            if (p == nullptr) continue;
            WaitNode* n = &p->wait;
            if (d < dueCount) {
                dueBefore(n->order);
                if (v[i] != p) continue;  // a due wait resumed just now stopped this one
            }
            v[i] = nullptr;
            // The common case inline, reading only the frame's first line (visit does the same for it).
            if (n->kind == WaitKind::Frame) {
                if (frame < n->targetFrame) {
                    Place(arrays_[kept_], ArrayPlace(kept_), *p, *n);
                    continue;
                }
                n->place = WaitPlace::None;  // fired (frame waits have no partner)
                if (PrepareResume(*p, false)) Drive(p->handle);
                continue;
            }
            visit(n);
        }
    }
    dueBefore(UINT64_MAX);
    arrays_[passingKept_].clear();
    arrays_[passingIncoming_].clear();
    due_.clear();
}

void Scheduler::EndOfFramePass() {
    if (endWaits.empty()) return;
    List pending;
    pending.AppendAll(endWaits);
    while (!pending.empty()) {
        PromiseBase* p = Fire(*static_cast<WaitNode*>(pending.front()));
        if (PrepareResume(*p, false)) Drive(p->handle);
    }
}

void Scheduler::OnObjectDestroyed(Engine::Object& object) {
    if (objectOwners.empty()) return;
    auto it = objectOwners.find(object.GetInstanceID());
    if (it == objectOwners.end()) return;
    List doomed;
    doomed.AppendAll(it->second);
    objectOwners.erase(it);
    while (!doomed.empty()) {
        auto* link = static_cast<FrameLink*>(doomed.front());
        link->Unlink();
        CancelFrame(*link->frame, kOwnerDestroyed);
    }
}

void Scheduler::OnSceneUnloading(Engine::Scene& scene) {
    if (sceneOwners.empty()) return;
    auto it = sceneOwners.find(scene.handle());
    if (it == sceneOwners.end()) return;
    List doomed;
    doomed.AppendAll(it->second);
    sceneOwners.erase(it);
    while (!doomed.empty()) {
        auto* link = static_cast<FrameLink*>(doomed.front());
        link->Unlink();
        CancelFrame(*link->frame, kSceneUnloaded);
    }
}

void Scheduler::Shutdown() {
    if (shuttingDown) return;
    shuttingDown = true;
    // Nothing parked is resumed any more: let go of every node first (the frames are destroyed below).
    auto release = [](auto& v) {
        for (auto* n : v)
            if (n != nullptr) WaitOf(*n).place = WaitPlace::None;
        v.clear();
    };
    for (auto& v : arrays_) release(v);
    release(due_);
    release(scaledTimes_);
    release(unscaledTimes_);
    ++tl_silent;
    while (!allFrames.empty()) {
        auto* link = static_cast<FrameLink*>(allFrames.front());
        link->Unlink();
        PromiseBase& p = *link->frame;
        p.scheduler = nullptr;
        p.suspended = true;  // nothing runs during teardown
        CancelFrame(p, kShutdown);
    }
    --tl_silent;
    endWaits.Clear();
    routineFrames.Clear();
    objectOwners.clear();
    sceneOwners.clear();
}

// --- promise ---

namespace {
// Frames start on a cache line, so the few lines a resume walks are whole. The block is a plain allocation
// with room to move the frame up to its line (an aligned allocation costs more to make and free).
constexpr std::size_t kFrameAlign = 64;
constexpr std::size_t kNewAlign = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
constexpr std::size_t kColdBytes = (sizeof(FrameCold) + kNewAlign - 1) / kNewAlign * kNewAlign;
static_assert(alignof(FrameCold) <= kNewAlign && kFrameAlign % kNewAlign == 0);
thread_local void* tl_madeFrame = nullptr;  // the frame operator new returned last, until its promise claims it

FrameCold* ColdBefore(void* frame) noexcept {
    return reinterpret_cast<FrameCold*>(static_cast<unsigned char*>(frame) - kColdBytes);
}
}  // namespace

void* PromiseBase::operator new(std::size_t size) {
    // Asked so that the heap's blocks (a size word before each) follow one another a whole number of lines
    // apart: frames side by side then sit at the same place in their lines.
    constexpr std::size_t kHeapWord = sizeof(std::size_t);
    const std::size_t want = kColdBytes + size + (kFrameAlign - kNewAlign) + kHeapWord;
    auto* block = static_cast<unsigned char*>(
        ::operator new((want + kFrameAlign - 1) / kFrameAlign * kFrameAlign - kHeapWord));
    const auto start = reinterpret_cast<std::uintptr_t>(block) + kColdBytes;
    unsigned char* frame = block + kColdBytes + ((kFrameAlign - start % kFrameAlign) % kFrameAlign);
    FrameCold* cold = new (frame - kColdBytes) FrameCold();
    cold->block = block;
    tl_madeFrame = frame;
    return frame;
}

void PromiseBase::operator delete(void* frame) noexcept {
    FrameCold* cold = ColdBefore(frame);
    void* const block = cold->block;
    cold->~FrameCold();
    ::operator delete(block);
}

void PromiseBase::AttachCold() noexcept {
    if (cold) return;
    // Checked, not assumed: a frame made elsewhere (or whose parameters made another frame first) gets its
    // own cold part.
    void* const frame = handle.address();
    if (frame != nullptr && frame == tl_madeFrame) {
        cold = ColdBefore(frame);
    } else {
        cold = new FrameCold();  // noexcept context: out of memory ends the program, as a full registry does
        ownsCold = true;
    }
    tl_madeFrame = nullptr;
    cold->allLink.frame = this;
    cold->ownerLink.frame = this;
    cold->routineLink.frame = this;
    cold->aux.frame = this;
}

PromiseBase::PromiseBase() noexcept { wait.frame = this; }

PromiseBase::~PromiseBase() {
    Leave(wait);
    if (cold) {
        Leave(cold->aux);
        cold->ownerLink.Unlink();
        cold->routineLink.Unlink();
        cold->allLink.Unlink();
    }
    if (TaskStateBase* s = std::exchange(state, nullptr)) {
        s->frame = nullptr;
        if (!s->done()) s->status = TaskStatus::Cancelled;  // discarded before it ended (unstarted routine)
        ReleaseState(s);
    }
    if (FrameCold* c = std::exchange(cold, nullptr)) {
        c->owner = Owner();  // the owner's handle goes with the promise
        if (ownsCold) delete c;
    }
}

// --- operations ---

void ReleaseState(TaskStateBase* s) noexcept {
    if (--s->refs != 0) return;
    if (s->status == TaskStatus::Faulted && !s->observed && !s->isRoutine) LogUnobserved(s->error);
    delete s;
}

void RegisterFrame(PromiseBase& p) noexcept {
    if (p.scheduler) return;
    if (Scheduler* s = Scheduler::Current()) {
        p.scheduler = s;
        s->allFrames.PushBack(&p.cold->allLink);
    }
}

void BindFrame(PromiseBase& p, const Owner& owner) noexcept {
    p.cold->ownerLink.Unlink();
    p.cold->routineLink.Unlink();
    p.cold->owner = owner;
    p.owned = !owner.IsNone();
    if (!p.owned) return;
    if (!owner.IsAlive()) {
        CancelFrame(p, owner.kind() == Owner::Kind::Scene ? kSceneUnloaded : kOwnerDestroyed);
        return;
    }
    if (p.isRoutine && !owner.IsActive()) {
        CancelFrame(p, kDeactivated);
        return;
    }
    Scheduler* s = SchedulerOf(p);
    if (!s) return;  // no frame loop: the owner is still checked before every resume
    if (List* list = OwnerList(*s, owner)) list->PushBack(&p.cold->ownerLink);
    if (p.isRoutine && owner.kind() == Owner::Kind::Object) s->routineFrames.PushBack(&p.cold->routineLink);
}

void CaptureError(PromiseBase& p) noexcept {
    TaskStateBase& s = *p.state;
    s.error = std::current_exception();
    s.status = IsCancelledError(s.error) ? TaskStatus::Cancelled : TaskStatus::Faulted;
}

std::coroutine_handle<> FinishFrame(PromiseBase& p) noexcept {
    void* const self = p.handle.address();
    StateRef<TaskStateBase> keep(p.state);
    TaskStateBase& s = *keep;
    if (s.status == TaskStatus::Pending) s.status = TaskStatus::Succeeded;
    p.handle.destroy();  // p is gone from here on
    if (s.status == TaskStatus::Faulted && !s.observed && s.waiters.empty()) {
        if (s.isRoutine) {
            s.observed = true;
            LogRoutineFailure(s.error);
        } else if (s.forgotten) {
            s.observed = true;
            LogUnobserved(s.error);
        }
    }
    std::coroutine_handle<> next = ResumeWaiters(s, true);
    if (!next) return std::noop_coroutine();
    if (tl_current == self) {  // resumed by Drive: let its loop run the continuation
        tl_next = next;
        return std::noop_coroutine();
    }
    return next;
}

void CancelFrame(PromiseBase& p, const char* reason) noexcept {
    if (!p.suspended) {
        p.cancelRequested = true;
        if (!p.cold->cancelReason) p.cold->cancelReason = reason;
        return;
    }
    StateRef<TaskStateBase> keep(p.state);
    if (!keep->done()) {
        keep->status = TaskStatus::Cancelled;
        keep->error = MakeCancelled(reason);
    }
    p.handle.destroy();
    ResumeWaiters(*keep, false);
}

bool CancelState(TaskStateBase& s, const char* reason) noexcept {
    if (s.done()) return false;
    if (s.frame) {
        CancelFrame(*s.frame, reason);
        return true;
    }
    return CompleteState(s, TaskStatus::Cancelled, MakeCancelled(reason));
}

bool CompleteState(TaskStateBase& s, TaskStatus status, std::exception_ptr error) noexcept {
    if (s.done()) return false;
    if (status == TaskStatus::Faulted && IsCancelledError(error)) status = TaskStatus::Cancelled;
    StateRef<TaskStateBase> keep(&s);
    s.status = status;
    s.error = std::move(error);
    if (s.forgotten && status == TaskStatus::Faulted && !s.observed && s.waiters.empty()) {
        s.observed = true;
        LogUnobserved(s.error);
    }
    ResumeWaiters(s, false);
    return true;
}

void ForgetState(TaskStateBase& s) noexcept {
    s.forgotten = true;
    if (s.status == TaskStatus::Faulted && !s.observed) {
        s.observed = true;
        LogUnobserved(s.error);
    }
}

void ThrowOutcome(TaskStateBase& s) {
    s.observed = true;
    switch (s.status) {
        case TaskStatus::Pending:
            throw TaskError("The task has not completed yet.");
        case TaskStatus::Faulted:
            if (s.error) std::rethrow_exception(s.error);
            throw TaskError("The task failed.");
        case TaskStatus::Cancelled:
            if (s.error) std::rethrow_exception(s.error);
            throw CancelledError();
        case TaskStatus::Succeeded:
            break;
    }
    throw TaskError("The task succeeded; there is no error to throw.");
}

void ThrowWaitError(PromiseBase* p) {
    p->waitFailed = false;
    std::rethrow_exception(std::exchange(p->wait.error, nullptr));
}

// The cases TryParkFrameWait leaves: a pending cancel, no frame loop yet, an incoming array that must grow.
// Like it, writes only the frame's first line: a frame wait reads none of the node's other fields (the pass
// tells it by kind and target alone; at least one frame keeps it from resuming in the frame it was made in).
bool WaitFrames(PromiseBase& p, int frames) noexcept {
    if (ApplyPendingCancel(p)) return true;
    Scheduler* s = SchedulerOf(p);
    if (!s) return Refuse(p, "A frame wait");
    p.wait.kind = WaitKind::Frame;
    p.wait.targetFrame = static_cast<long long>(*s->frameCount) + std::max(frames, 1);
    s->Schedule(p);
    p.suspended = true;
    return true;
}

bool WaitTime(PromiseBase& p, double seconds, DelayType clock) noexcept {
    if (ApplyPendingCancel(p)) return true;
    Scheduler* s = SchedulerOf(p);
    if (!s) return Refuse(p, "A time wait");
    const Engine::FrameTime& ft = *s->frameTime;
    Arm(p.wait, WaitKind::Time, ft);
    p.wait.clock = clock;
    p.wait.due = Now(ft, clock) + seconds;
    s->Schedule(p);
    p.suspended = true;
    return true;
}

bool WaitPredicate(PromiseBase& p, const std::function<bool()>* predicate, bool untilValue, bool limited,
                   double limitSeconds, DelayType clock) noexcept {
    if (ApplyPendingCancel(p)) return true;
    Scheduler* s = SchedulerOf(p);
    if (!s) return Refuse(p, "A predicate wait");
    if (limited && !(limitSeconds > 0.0)) {  // no time left: the check made on entry was the only one
        p.wait.timedOut = true;
        return false;
    }
    const Engine::FrameTime& ft = *s->frameTime;
    Arm(p.wait, WaitKind::Predicate, ft);
    p.wait.predicate = predicate;
    p.wait.untilValue = untilValue;
    p.wait.limited = limited;
    p.wait.clock = clock;
    p.wait.due = limited ? Now(ft, clock) + limitSeconds : 0.0;
    s->Schedule(p);
    p.suspended = true;
    return true;
}

bool WaitEndOfFrame(PromiseBase& p) noexcept {
    if (ApplyPendingCancel(p)) return true;
    Scheduler* s = SchedulerOf(p);
    if (!s) return Refuse(p, "An end-of-frame wait");
    Arm(p.wait, WaitKind::EndOfFrame, *s->frameTime);
    s->endWaits.PushBack(&p.wait);
    p.suspended = true;
    return true;
}

bool WaitState(PromiseBase& p, TaskStateBase& st) noexcept {
    if (ApplyPendingCancel(p)) return true;
    if (st.done()) return false;
    p.wait.kind = WaitKind::Task;
    p.wait.partner = nullptr;
    p.wait.timedOut = false;
    st.waiters.PushBack(&p.wait);
    p.suspended = true;
    return true;
}

bool WaitRace(PromiseBase& p, TaskStateBase& st, double seconds, DelayType clock) noexcept {
    if (ApplyPendingCancel(p)) return true;
    if (st.done()) return false;
    Scheduler* s = SchedulerOf(p);
    if (!s) return Refuse(p, "A time limit");
    const Engine::FrameTime& ft = *s->frameTime;
    Arm(p.wait, WaitKind::Time, ft);
    p.wait.clock = clock;
    p.wait.due = Now(ft, clock) + seconds;
    p.wait.partner = &p.cold->aux;
    p.cold->aux.kind = WaitKind::Task;
    p.cold->aux.partner = &p.wait;
    p.cold->aux.timedOut = false;
    s->Schedule(p);
    st.waiters.PushBack(&p.cold->aux);
    p.suspended = true;
    return true;
}

std::coroutine_handle<> StartNested(PromiseBase& parent, PromiseBase& child) noexcept {
    if (ApplyPendingCancel(parent)) {
        child.handle.destroy();
        return std::noop_coroutine();
    }
    const Owner& owner = parent.cold->owner;
    if (!owner.IsNone() && (!owner.IsAlive() || (parent.isRoutine && !owner.IsActive()))) {
        child.handle.destroy();
        parent.suspended = true;
        CancelFrame(parent, owner.IsAlive() ? kDeactivated : kOwnerDestroyed);
        return std::noop_coroutine();
    }
    if (!owner.IsNone() && !owner.IsActive()) {
        // A task whose owner is inactive: the routine may not run; the task gets CancelledError.
        try {
            Engine::Debug::LogError("A nested routine could not start: its owner is inactive.");
        } catch (...) {
        }
        StateRef<TaskStateBase> st(child.state);
        st->status = TaskStatus::Cancelled;
        st->error = MakeCancelled(kDeactivated);
        child.handle.destroy();
        return parent.handle;
    }
    if (parent.scheduler && !child.scheduler) {
        child.scheduler = parent.scheduler;
        static_cast<Scheduler*>(parent.scheduler)->allFrames.PushBack(&child.cold->allLink);
    } else {
        RegisterFrame(child);
    }
    BindFrame(child, owner);
    parent.wait.kind = WaitKind::Task;
    parent.wait.partner = nullptr;
    parent.wait.timedOut = false;
    child.state->waiters.PushBack(&parent.wait);
    parent.suspended = true;
    child.suspended = false;
    return child.handle;
}

bool StartRoot(PromiseBase& child, const Owner& owner) noexcept {
    if (!owner.IsNone() && !owner.IsActive()) {
        try {
            Engine::Debug::LogError(owner.IsAlive() ? "A routine could not start: its owner is inactive."
                                                    : "A routine could not start: its owner is destroyed.");
        } catch (...) {
        }
        return false;
    }
    RegisterFrame(child);
    BindFrame(child, owner);
    child.suspended = false;
    Drive(child.handle);
    return true;
}

double CheckSeconds(double seconds, const char* what, double fallback) noexcept {
    try {
        if (std::isnan(seconds)) {
            Engine::Debug::LogError(std::string(what) + ": the time is not a number; using " +
                                    Engine::ToText(fallback) + ".");
            return fallback;
        }
        if (seconds < 0.0) {
            Engine::Debug::LogWarning(std::string(what) + ": negative time " + Engine::ToText(seconds) +
                                      "; using 0.");
            return 0.0;
        }
    } catch (...) {
        return std::isnan(seconds) ? fallback : std::max(seconds, 0.0);
    }
    return seconds;
}

}  // namespace Tasks::detail

namespace Tasks {

int Diagnostics::LiveFrames() {
    detail::Scheduler* s = detail::Scheduler::Existing();
    return s ? static_cast<int>(s->allFrames.size()) : 0;
}

int Diagnostics::ScheduledWaits() {
    detail::Scheduler* s = detail::Scheduler::Existing();
    return s ? static_cast<int>(s->ScheduledCount() + s->endWaits.size()) : 0;
}

}  // namespace Tasks

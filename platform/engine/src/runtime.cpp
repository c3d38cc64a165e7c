// Runtime: frame loop, phase hooks, posting queue, application events, time facade.

#include "engine/runtime.h"
#include "engine/prefs.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/text.h"
#include "world.h"

namespace Engine {

namespace {
// Runs the frame loop of a World owned by its Runtime: Step advances the clock, then runs starts,
// updates, posted callbacks, destroys and scene operations in a fixed order, with phase hooks in
// between. g_current names the runtime that Time, MainThread and WakeSuspender act on; a new
// Runtime saves the previous one and its destructor puts it back, so runtimes can nest. Callbacks
// may add or remove work while a list is being walked, so each walk fixes its length first and
// leaves clean-up until afterwards. Other threads hand work in through Post, whose queue has its
// own mutex.
std::atomic<Runtime*> g_current{nullptr};

using detail::Guarded;
using detail::HookList;
using detail::ListKind;
using detail::World;

// While running is set, AddPhaseHook parks new hooks in pending and RemovePhaseHook only marks
// entries dead, so entries keeps its size and the references into it stay valid. Both kinds of
// change are applied after the loop.
void RunHooks(World& w, Phase phase) {
    HookList& h = w.hooks[static_cast<std::size_t>(phase)];
    if (h.entries.empty() && h.pending.empty()) return;
    h.running = true;
    const std::size_t n = h.entries.size();
    for (std::size_t i = 0; i < n; ++i) {
        detail::HookEntry& e = h.entries[i];
        if (e.alive) Guarded([&] { e.fn(); });
    }
    h.running = false;
    if (h.dirty) {
        std::erase_if(h.entries, [](const detail::HookEntry& e) { return !e.alive; });
        h.dirty = false;
    }
    for (auto& p : h.pending) {
        // upper_bound places a hook behind those of equal order, so ties run in the order they
        // were added: 5 joining 0, 5, 10 lands between 5 and 10.
        auto pos = std::upper_bound(h.entries.begin(), h.entries.end(), p.order,
                                    [](int order, const detail::HookEntry& e) { return order < e.order; });
        h.entries.insert(pos, std::move(p));
    }
    h.pending.clear();
}

void RunStarts(World& w) {
    auto& items = w.startList.items;
    // The count is taken up front, so components appended by a Start wait for a later frame.
    // Access by index survives the vector growing meanwhile.
    const std::size_t n = items.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = items[i];
        if (!c) continue;
        // Taken off the list before Start runs, so the entry is gone whatever Start does to the
        // component or to the list.
        EngineAccess::ListRemove(w, ListKind::Start, c);
        EngineAccess::StartComponent(w, c);
    }
    EngineAccess::ListSweep(w, ListKind::Start);
}

// Null entries are components that left the list during the walk; their slots stay until the sweep
// so that the indices of the others do not shift.
void RunUpdates(World& w) {
    auto& items = w.updateList.items;
    const std::size_t n = items.size();
    for (std::size_t i = 0; i < n; ++i)
        if (Component* c = items[i]) Guarded([c] { c->Update(); });
    EngineAccess::ListSweep(w, ListKind::Update);
}

void RunLateUpdates(World& w) {
    auto& items = w.lateList.items;
    const std::size_t n = items.size();
    for (std::size_t i = 0; i < n; ++i)
        if (Component* c = items[i]) Guarded([c] { c->LateUpdate(); });
    EngineAccess::ListSweep(w, ListKind::Late);
}

void DrainPosts(World& w) {
    {
        // The lock covers only the swap. Callbacks run without it, so one that calls Post does not
        // deadlock, and what it posts lands in the other list and runs next frame.
        std::lock_guard<std::mutex> lock(w.postMutex);
        w.draining.swap(w.posted);
    }
    for (auto& fn : w.draining)
        if (fn) Guarded([&] { fn(); });
    w.draining.clear();
}

void RunDestroys(World& w) {
    // Elapsed delays join this frame's queue.
    std::size_t keep = 0;
    // Compacts the list in place. With entries due at 1 and 5 and the clock at 2, the first goes
    // to the destroy queue, the second moves to slot 0 and the list shrinks to one. Due times are
    // compared with scaled time, so a time scale of 0 holds delayed destroys back.
    for (std::size_t i = 0; i < w.delayed.size(); ++i) {
        detail::DelayedDestroy& d = w.delayed[i];
        if (!d.object) continue;
        if (w.time.time >= d.due) {
            w.destroyQueue.push_back(d.object);
            continue;
        }
        // Skips moving an entry onto itself.
        if (keep != i) w.delayed[keep] = std::move(d);
        ++keep;
    }
    w.delayed.resize(keep);
    // Destroy hooks may ask for more destroys; finish those this frame too (bounded).
    for (int round = 0; round < 16 && !w.destroyQueue.empty(); ++round) {
        // The swap lets hooks push to destroyQueue while the batch is being walked. Requests left
        // after 16 rounds stay queued for the next frame.
        w.destroyDraining.swap(w.destroyQueue);
        for (const auto& ref : w.destroyDraining)
            if (Object* o = ref.get()) EngineAccess::DestroyNow(o);
        w.destroyDraining.clear();
    }
}

template <class Fn>
void ForEachWokenComponent(Fn&& fn) {
    // Targets are gathered before any callback runs, so a callback may create or destroy objects
    // without upsetting the walk. Components added meanwhile are not called, and references that
    // no longer resolve are skipped.
    std::vector<Ref<Component>> targets;
    detail::ForEachObject(true, [&](GameObject& go) {
        for (int i = 0; i < go.componentCount(); ++i) {
            Component* c = go.GetComponentAt(i);
            if (c && c->alive() && c->hasWoken()) targets.emplace_back(c);
        }
        return false;
    });
    for (const auto& r : targets)
        if (Component* c = r.get()) Guarded([&] { fn(*c); });
}

}  // namespace

detail::World::World() {
    // Serials start at 1 and differ between worlds in the process, even when worlds are created on
    // different threads.
    static std::atomic<std::uint64_t> next{0};
    serial = ++next;
}

// Null when no runtime exists; callers have to check.
detail::World* detail::CurrentWorld() {
    Runtime* rt = g_current.load(std::memory_order_acquire);
    return rt ? &rt->world() : nullptr;
}

void EngineAccess::StartComponent(detail::World& w, Component* c) {
    if (!c->alive() || c->destroying_ || c->started_ || !c->activeEnabled_) return;
    // Set before the call, so a nested request to start the same component returns early and Start
    // does not run twice.
    c->started_ = true;
    Guarded([c] { c->Start(); });
    // Start may have destroyed or disabled its own component, so the state is tested again before
    // it joins the frame lists.
    if (c->alive() && !c->destroying_ && c->activeEnabled_) RegisterFrameHooks(w, c);
}

// ---------------------------------------------------------------------------------------------------------

Runtime::Runtime() : world_(std::make_unique<World>()) {
    world_->runtime = this;
    previous_ = g_current.exchange(this);
    world_->previousRandom = Random::SetCurrent(&world_->random);
    // A blank scene with no path and build index -1 gives new objects a home and an active scene
    // before anything is loaded.
    Scene* s = EngineAccess::NewScene(*world_, "Untitled", "", -1);
    world_->loaded.push_back(s);
    world_->lookup = world_->loaded;
    world_->active = s;
}

Runtime::~Runtime() {
    World& w = *world_;
    Runtime* saved = g_current.exchange(this);  // teardown hooks see this runtime
    // The flags are set before the scenes are emptied, so destroy hooks already see isQuitting()
    // true and isPlaying() false.
    w.tearingDown = true;
    w.playing = false;
    w.quitting = true;
    w.sceneOps.clear();
    // A copy, because hooks may change the loaded list during teardown. The DontDestroyOnLoad
    // scene is not in that list and is added separately.
    std::vector<Scene*> scenes = w.loaded;
    if (w.ddol) scenes.push_back(w.ddol);
    // A destroy hook in one scene can create objects in another that was already emptied, so the
    // scenes are gone over up to four times.
    for (int round = 0; round < 4; ++round) {
        for (Scene* s : scenes) EngineAccess::DestroyScene(w, s);
        bool empty = true;
        for (Scene* s : scenes) empty = empty && s->roots().empty();
        if (empty) break;
    }
    for (auto& h : w.hooks) {
        h.entries.clear();
        h.pending.clear();
    }
    {
        // Other threads may still be posting.
        std::lock_guard<std::mutex> lock(w.postMutex);
        w.posted.clear();
    }
    w.draining.clear();
    w.destroyQueue.clear();
    w.delayed.clear();
    w.deferredWake.clear();
    w.startList.items.clear();
    w.updateList.items.clear();
    w.lateList.items.clear();
    w.graveyard.clear();
    Random::SetCurrent(w.previousRandom);
    // If another runtime became current meanwhile, it stays current.
    g_current.store(saved == this ? previous_ : saved);
    // Freed only after g_current has moved on, so CurrentWorld() cannot return this world while
    // its members are destroyed.
    world_.reset();
}

Runtime* Runtime::Current() { return g_current.load(std::memory_order_acquire); }

void Runtime::Step(float dt) {
    // Frames do not nest: the hook and component lists are in mid-walk while inFrame is set.
    World& w = *world_;
    if (w.inFrame) {
        Debug::LogError("Runtime::Step called from inside a frame; ignored.");
        return;
    }
    if (!std::isfinite(dt) || dt < 0.0f) {
        Debug::LogError("Runtime::Step: invalid frame length " + ToText(dt) + "; 0 used.");
        // The frame still runs in full with length 0, so hooks, posts and destroys are not held
        // up.
        dt = 0.0f;
    }
    w.inFrame = true;
    // 1 time
    FrameTime& t = w.time;
    ++t.frameCount;
    t.unscaledDeltaTime = dt;
    // With dt 0.02 and time scale 0.5, deltaTime is 0.01; time grows by 0.01 and unscaledTime by
    // 0.02. The sums are doubles, so small steps are not rounded away in long sessions.
    t.deltaTime = dt * t.timeScale;
    t.time += static_cast<double>(t.deltaTime);
    t.unscaledTime += static_cast<double>(dt);
    RunHooks(w, Phase::FrameStart);
    // 2 start
    RunStarts(w);
    // 3 early update hooks
    RunHooks(w, Phase::EarlyUpdate);
    // 4 update
    RunUpdates(w);
    // 5, 6 update and physics hooks
    RunHooks(w, Phase::Update);
    RunHooks(w, Phase::Physics);
    // 7 late update, 8 late hooks, 9 end of frame
    RunLateUpdates(w);
    RunHooks(w, Phase::LateUpdate);
    RunHooks(w, Phase::EndOfFrame);
    // 10 posting queue
    DrainPosts(w);
    // 11 deferred destroys
    RunDestroys(w);
    // 12 scene operations, frame end
    detail::AdvanceSceneOperations(w);
    RunHooks(w, Phase::FrameEnd);
    // Objects destroyed during the frame keep their memory until here, after the last hooks, so
    // raw pointers held further up the call stack do not dangle in mid-frame.
    w.graveyard.clear();
    w.inFrame = false;
}

void Runtime::RunFrames(int n, float dt) {
    // The quit flag is read between frames: the frame that requests it still completes, and no
    // further one starts.
    for (int i = 0; i < n && !world_->quitRequested; ++i) Step(dt);
}

void Runtime::RunFor(float seconds, float dt) {
    if (!std::isfinite(dt) || dt <= 0.0f || !std::isfinite(seconds)) {
        Debug::LogError("Runtime::RunFor: invalid duration or frame length.");
        return;
    }
    if (seconds <= 0.0f) return;
    // Rounds up to whole frames, less a small tolerance for float error. 0.3f / 0.1f comes out
    // just above 3 and would give 4 frames; with the tolerance it gives 3. A real remainder still
    // counts: 0.25 at 0.1 is 2.5, hence 3 frames.
    const double frames = std::ceil(static_cast<double>(seconds) / static_cast<double>(dt) - 1e-4);
    // Capped before the cast, since converting a double beyond the int range is undefined.
    const int n = frames > 1e9 ? 1000000000 : static_cast<int>(frames);
    RunFrames(n, dt);
}

bool Runtime::inFrame() const { return world_->inFrame; }
const FrameTime& Runtime::frameTime() const { return world_->time; }

// Only the phase being run defers its additions. An Update hook that adds a LateUpdate hook sees
// it run this frame; one that adds another Update hook sees it run from the next. An empty
// function or unknown phase gives an empty handle.
HookHandle Runtime::AddPhaseHook(Phase phase, std::function<void()> fn, int order) {
    if (!fn) return {};
    const auto index = static_cast<std::size_t>(phase);
    if (index >= world_->hooks.size()) return {};
    HookList& h = world_->hooks[index];
    detail::HookEntry e{world_->nextHookId++, order, std::move(fn), true};
    const HookHandle handle{e.id};
    if (h.running) {
        h.pending.push_back(std::move(e));
    } else {
        auto pos = std::upper_bound(h.entries.begin(), h.entries.end(), order,
                                    [](int o, const detail::HookEntry& x) { return o < x.order; });
        h.entries.insert(pos, std::move(e));
    }
    return handle;
}

bool Runtime::RemovePhaseHook(HookHandle handle) {
    if (!handle) return false;
    // A handle holds only an id, so every phase is searched, including hooks still waiting in
    // pending.
    for (HookList& h : world_->hooks) {
        for (auto it = h.entries.begin(); it != h.entries.end(); ++it) {
            if (it->id != handle.id || !it->alive) continue;
            if (h.running) {
                // Erasing now would shift the entries under RunHooks and could destroy the very
                // function being executed. A dead entry no longer matches, so removing it twice
                // returns false.
                it->alive = false;
                h.dirty = true;
            } else {
                h.entries.erase(it);
            }
            return true;
        }
        for (auto it = h.pending.begin(); it != h.pending.end(); ++it)
            if (it->id == handle.id) {
                h.pending.erase(it);
                return true;
            }
    }
    return false;
}

void Runtime::Post(std::function<void()> fn) {
    if (!fn) return;
    std::lock_guard<std::mutex> lock(world_->postMutex);
    world_->posted.push_back(std::move(fn));
}

// Components hear first, then event subscribers. The flush comes last, so preferences stored by
// either are included.
void Runtime::SendApplicationPause(bool paused) {
    ForEachWokenComponent([paused](Component& c) { c.OnApplicationPause(paused); });
    Guarded([&] { world_->appPause.Raise(paused); });
    // Preferences written while the app is still alive: a paused phone app may never come back.
    if (paused) PlayerPrefs::Flush();
}

void Runtime::SendApplicationFocus(bool focused) {
    ForEachWokenComponent([focused](Component& c) { c.OnApplicationFocus(focused); });
    Guarded([&] { world_->appFocus.Raise(focused); });
}

void Runtime::SendApplicationQuit() {
    if (world_->quitting && !world_->playing) return;
    // Set before the callbacks, so isQuitting() is true inside them.
    world_->quitting = true;
    ForEachWokenComponent([](Component& c) { c.OnApplicationQuit(); });
    Guarded([&] { world_->quittingEvent.Raise(); });
    PlayerPrefs::Flush();
}

Event<bool>& Runtime::applicationPause() { return world_->appPause; }
Event<bool>& Runtime::applicationFocus() { return world_->appFocus; }
Event<>& Runtime::quitting() { return world_->quittingEvent; }
// Only sets the flag that stops RunFrames; the quit callbacks come from SendApplicationQuit.
void Runtime::RequestQuit() { world_->quitRequested = true; }
bool Runtime::quitRequested() const { return world_->quitRequested; }
bool Runtime::isPlaying() const { return world_->playing; }
bool Runtime::isQuitting() const { return world_->quitting; }
Event<Object&>& Runtime::objectDestroyed() { return world_->objectDestroyed; }
Event<Component&>& Runtime::beforeAwake() { return world_->beforeAwake; }
RandomGenerator& Runtime::random() { return world_->random; }

// ---------------------------------------------------------------------------------------------------------

WakeSuspender::WakeSuspender() : runtime_(Runtime::Current()) {
    // A count, not a flag, so suspenders nest: with two alive, ending one leaves 1 and wakes
    // nothing, and ending the second reaches 0 and wakes what was deferred.
    if (runtime_) ++runtime_->world().suspendCount;
}

WakeSuspender::~WakeSuspender() { Resume(); }

void WakeSuspender::Resume() {
    // Makes an explicit Resume followed by the destructor count once.
    if (!active_) return;
    active_ = false;
    // The saved pointer is compared before it is used, since that runtime may have been destroyed
    // in the meantime.
    if (!runtime_ || runtime_ != Runtime::Current()) return;
    World& w = runtime_->world();
    if (w.suspendCount > 0 && --w.suspendCount == 0) EngineAccess::WakeDeferred(w);
}

// ---------------------------------------------------------------------------------------------------------

namespace {
const FrameTime& CurrentFrameTime() {
    // Default values answer time queries made without a runtime.
    static const FrameTime none{};
    World* w = detail::CurrentWorld();
    return w ? w->time : none;
}
}  // namespace

float Time::deltaTime() { return CurrentFrameTime().deltaTime; }
float Time::unscaledDeltaTime() { return CurrentFrameTime().unscaledDeltaTime; }
// Narrowing costs precision as the session grows: near 100000 seconds a float moves in steps of
// about 0.008. timeAsDouble() keeps the full value.
float Time::time() { return static_cast<float>(CurrentFrameTime().time); }
double Time::timeAsDouble() { return CurrentFrameTime().time; }
float Time::unscaledTime() { return static_cast<float>(CurrentFrameTime().unscaledTime); }
double Time::unscaledTimeAsDouble() { return CurrentFrameTime().unscaledTime; }
// This is the sum of the frame lengths given to Step, not a wall clock, and it does not move
// within a frame.
float Time::realtimeSinceStartup() { return static_cast<float>(CurrentFrameTime().unscaledTime); }
float Time::timeScale() { return CurrentFrameTime().timeScale; }
int Time::frameCount() { return CurrentFrameTime().frameCount; }
float Time::fixedDeltaTime() { return CurrentFrameTime().fixedDeltaTime; }

// Takes effect at the next Step, because this frame's deltaTime is already computed. 0 is allowed
// and stops scaled time.
void Time::SetTimeScale(float scale) {
    World* w = detail::CurrentWorld();
    if (!w) return;
    if (!std::isfinite(scale) || scale < 0.0f) {
        Debug::LogError("Time scale must be a finite value >= 0; " + ToText(scale) + " ignored.");
        return;
    }
    w->time.timeScale = scale;
}

void Time::SetFixedDeltaTime(float seconds) {
    World* w = detail::CurrentWorld();
    if (!w) return;
    // Unlike the time scale, 0 is refused here. Step itself does not read this value.
    if (!std::isfinite(seconds) || seconds <= 0.0f) {
        Debug::LogError("Fixed delta time must be a positive finite value; ignored.");
        return;
    }
    w->time.fixedDeltaTime = seconds;
}

void MainThread::Post(std::function<void()> fn) {
    Runtime* rt = Runtime::Current();
    if (!rt) {
        Debug::LogError("MainThread::Post without a running Engine::Runtime; dropped.");
        return;
    }
    rt->Post(std::move(fn));
}

}  // namespace Engine

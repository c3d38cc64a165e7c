// The tween pass, timelines, sequences and the link to the runtime.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <climits>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <string>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core.h"
#include "ease_eval.h"
#include "engine/log.h"
#include "plugins.h"

namespace Tweening::detail {
namespace {

// More loop ends than this inside one move are skipped over (only the last ones are played out), so a tiny
// looping tween cannot stall a frame.
constexpr int kMaxLoopsPerMove = 64;

bool Finite(float v) { return std::isfinite(v); }

// The loop that time t (after the delay, below the end) falls in, for loops of length dur > 0.
inline int LoopIndex(float t, float dur, int lastLoop) {
    const double q = std::floor(static_cast<double>(t) / static_cast<double>(dur));
    int loop = q >= static_cast<double>(lastLoop) ? lastLoop : static_cast<int>(std::max(0.0, q));
    // The bounds are float products; settle the rounding of the division against them.
    if (loop > 0 && t < dur * static_cast<float>(loop)) --loop;
    else if (loop < lastLoop && t >= dur * static_cast<float>(loop + 1)) ++loop;
    return loop;
}

// a when pick, else b, without a branch. With SSE the values stay in their registers: only the mask (known
// early) crosses over, not the freshly computed values (a broadcast, not a zeroed scalar, which would send
// them through an integer register on the critical path).
inline float Select(bool pick, float a, float b) {
#if defined(__SSE2__)
    const __m128 mask = _mm_castsi128_ps(_mm_cvtsi32_si128(-static_cast<int>(pick)));
    return _mm_cvtss_f32(_mm_or_ps(_mm_and_ps(mask, _mm_set1_ps(a)), _mm_andnot_ps(mask, _mm_set1_ps(b))));
#else
    const std::uint32_t mask = 0u - static_cast<std::uint32_t>(pick);
    return std::bit_cast<float>((std::bit_cast<std::uint32_t>(a) & mask) | (std::bit_cast<std::uint32_t>(b) & ~mask));
#endif
}

void SetMaskBit(Core& c, CallbackSlot slot) {
    const auto bit = static_cast<std::uint8_t>(1u << slot);
    c.callbackMask = static_cast<std::uint8_t>(c.callbacks[slot] ? (c.callbackMask | bit) : (c.callbackMask & ~bit));
}

}  // namespace

Manager& Manager::Get() {
    static Manager* instance = new Manager();  // never destroyed: tweens may be touched during static teardown
    return *instance;
}

// ---------------------------------------------------------------------------------------------------------
// Runtime link

void Manager::EnsureAttached() {
    Engine::Runtime* rt = Engine::Runtime::Current();
    const bool hookAlive = !sentinel_.expired();
    if (attached_ && rt == runtime_ && hookAlive) return;
    if (!attached_ && rt == nullptr) return;  // driven by hand, nothing to follow
    if (attached_) {
        // The runtime we followed is gone or no longer current: its tweens would call into its world.
        if (hookAlive && runtime_) runtime_->RemovePhaseHook(hook_);
        destroyed_.Disconnect();
        attached_ = false;
        runtime_ = nullptr;
        DropAll();
    }
    if (!rt) return;
    if (!rt->isPlaying()) {
        // A runtime tearing down: tweens made now belong to its world and must not outlive it.
        dropOnAttach_ = true;
        return;
    }
    // Tweens left from an earlier runtime (made while none was current) would call into its world.
    if (dropOnAttach_) DropAll();
    dropOnAttach_ = true;
    auto sentinel = std::make_shared<int>(0);
    sentinel_ = sentinel;
    runtime_ = rt;
    hook_ = rt->AddPhaseHook(
        Engine::Phase::Update,
        [rt, sentinel] {
            const Engine::FrameTime& ft = rt->frameTime();
            Manager::Get().Update(ft.deltaTime, ft.unscaledDeltaTime);
        },
        kUpdateHookOrder);
    destroyed_ = rt->objectDestroyed().Connect([](Engine::Object& o) { Manager::Get().OnObjectDestroyed(o); });
    attached_ = true;
}

void Manager::OnObjectDestroyed(Engine::Object& obj) {
    if (runtime_ && !runtime_->isPlaying()) {
        // Teardown: everything is going away; nothing may call back into it. Let go of the runtime too, so
        // the rest of its objects cost nothing here.
        destroyed_.Disconnect();
        attached_ = false;
        runtime_ = nullptr;
        DropAll();
        return;
    }
    const TargetTable::Ends* ends = targetTweens_.Find(static_cast<const void*>(&obj));
    if (ends == nullptr) return;
    // Killing unlists (and callbacks may make new tweens, or destroy other targets whose kills stack up
    // after these): take the slots first, then kill by index.
    const std::size_t base = killScratch_.size();
    for (std::uint32_t i = ends->first; i != TargetTable::kNone; i = Slot(i).targetNext) killScratch_.push_back(i);
    const std::size_t end = killScratch_.size();
    for (std::size_t k = base; k < end; ++k) {
        Core* c = &Slot(killScratch_[k]);
        if (!c->alive || !c->hasTarget || c->targetRaw != &obj) continue;
        // A nested tween dies alone: its sequence goes on without it.
        KillCore(*c, true);
    }
    killScratch_.resize(base);
}

void Manager::ListTarget(Core& c) {
    if (c.targetListed) return;
    TargetTable::Ends& ends = targetTweens_.Insert(static_cast<const void*>(c.targetRaw));
    c.targetPrev = ends.last;
    c.targetNext = TargetTable::kNone;
    if (ends.last != TargetTable::kNone)
        Slot(ends.last).targetNext = c.index;
    else
        ends.first = c.index;
    ends.last = c.index;
    c.targetListed = true;
}

void Manager::UnlistTarget(Core& c) {
    if (!c.targetListed) return;
    c.targetListed = false;
    TargetTable::Ends* ends = targetTweens_.Find(static_cast<const void*>(c.targetRaw));
    if (ends == nullptr) return;
    if (c.targetPrev != TargetTable::kNone)
        Slot(c.targetPrev).targetNext = c.targetNext;
    else
        ends->first = c.targetNext;
    if (c.targetNext != TargetTable::kNone)
        Slot(c.targetNext).targetPrev = c.targetPrev;
    else
        ends->last = c.targetPrev;
    c.targetPrev = c.targetNext = TargetTable::kNone;
    if (ends->first == TargetTable::kNone) targetTweens_.Erase(static_cast<const void*>(c.targetRaw));
}

void Manager::DropAll() {
    for (std::uint32_t i = 0; i < slotCount_; ++i) {
        Core& c = Slot(i);
        if (!c.alive) continue;
        c.alive = false;
        c.inLane = false;
        c.listeners.clear();
        c.targetListed = false;
    }
    for (LaneTag& t : laneTag_) t.run = 0;
    targetTweens_.Clear();
    dirty_ = true;
    if (!updating_ && busy_ == 0) {
        // Nothing runs: reclaim at once.
        for (std::uint32_t i = 0; i < slotCount_; ++i) Slot(i).Reset();
        active_.clear();
        ResizeLane(0);
        free_.clear();
        for (std::uint32_t i = slotCount_; i-- > 0;) free_.push_back(i);
        dirty_ = false;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Pool

Core* Manager::Find(const Tween& t) {
    EnsureAttached();
    const std::uint32_t index = TweenAccess::Index(t);
    const std::uint32_t serial = TweenAccess::Serial(t);
    if (serial == 0 || index >= slotCount_) return nullptr;
    Core* c = &Slot(index);
    if (c->serial != serial || !c->alive) return nullptr;
    Settle(*c);
    return c;
}

Core* Manager::Create(Kind kind) {
    EnsureAttached();
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = slotCount_++;
        if (index / kBlock >= blocks_.size()) blocks_.push_back(std::make_unique<Core[]>(kBlock));
    }
    Core& c = Slot(index);
    c.index = index;
    c.serial = nextSerial_++;
    if (nextSerial_ == 0) nextSerial_ = 1;  // 0 marks free slots
    c.kind = kind;
    c.alive = true;
    c.ease = kind == Kind::Sequence ? Ease::Linear : defaultEase;
    c.activeSlot = active_.size();
    active_.push_back(&c);
    try {
        ResizeLane(active_.size());
    } catch (...) {
        active_.pop_back();
        ResizeLane(active_.size());  // shrinking does not throw
        throw;
    }
    return &c;
}

void Manager::ResizeLane(std::size_t n) {
    laneTag_.resize(n);
    lane_.resize(n);
    laneCold_.resize(n);
}

bool Manager::SetterIndex(SetterCall call, std::uint16_t& index) {
    if (!setterCalls_.empty() && setterCalls_[lastSetter_] == call) {  // most tweens share their neighbour's
        index = lastSetter_;
        return true;
    }
    const auto found = setterIndex_.find(call);
    if (found != setterIndex_.end()) {
        index = lastSetter_ = found->second;
        return true;
    }
    if (setterCalls_.size() > 0xFFFFu) return false;
    index = lastSetter_ = static_cast<std::uint16_t>(setterCalls_.size());
    setterCalls_.push_back(call);
    setterIndex_.emplace(call, index);
    return true;
}

void Manager::Release(Core& c) {
    // Children die with their sequence; reclaim them too.
    for (SeqItem& item : c.items)
        if (item.child) Release(*item.child);
    UnlistTarget(c);
    const bool wasUsed = c.serial != 0;
    const std::uint32_t index = c.index;
    c.Reset();
    if (wasUsed) free_.push_back(index);
}

void Core::Reset() {
    DestroyPlugin();
    const std::uint32_t keep = index;
    serial = 0;
    moves = 0;
    time = delay = duration = 0.0f;
    loopStart = 0.0f;
    loopEnd = -1.0f;
    loop = 0;
    loops = 1;
    ease = Ease::OutQuad;
    kind = Kind::Tweener;
    loopType = LoopType::Restart;
    easeMode = EaseMode::Builtin;
    callbackMask = 0;
    inLane = false;
    alive = started = startFired = complete = nested = unscaled = hasTarget = snapping = false;
    playing = autoKill = true;
    index = keep;
    relative = fromApplied = speedBased = false;
    overshoot = kDefaultOvershoot;
    amplitude = kDefaultAmplitude;
    period = 0.0f;
    activeSlot = 0;
    target.reset();
    targetRaw = nullptr;
    targetListed = false;
    parent = nullptr;
    items.clear();
    lastInsertAt = seqPos = 0.0f;
    curve.reset();
    curveLength = 1.0f;
    easeFn = nullptr;
    for (Callback& cb : callbacks) cb = nullptr;
    callDepth.fill(0);
    pending.reset();
    pendingMask = 0;
    listeners.clear();
    id = TweenId();
}

void Manager::Sweep() {
    if (!dirty_ || updating_ || busy_ != 0) return;
    dirty_ = false;
    std::size_t w = 0;
    for (std::size_t r = 0; r < active_.size(); ++r) {
        Core* c = active_[r];
        if (!c) continue;
        if (!c->alive) {
            Release(*c);
            continue;
        }
        c->activeSlot = w;
        laneTag_[w] = laneTag_[r];
        lane_[w] = lane_[r];
        laneCold_[w] = laneCold_[r];
        active_[w++] = c;
    }
    active_.resize(w);
    ResizeLane(w);
}

void Manager::SetCapacity(int tweens) {
    if (tweens <= 0) return;
    const auto n = static_cast<std::size_t>(tweens);
    blocks_.reserve(n / kBlock + 1);
    free_.reserve(n);
    active_.reserve(n);
    laneTag_.reserve(n);
    lane_.reserve(n);
    laneCold_.reserve(n);
}

// ---------------------------------------------------------------------------------------------------------
// Callbacks and endings

void Manager::InvokeSet(Core& c, CallbackSlot slot) {
    if (!c.callbacks[slot]) return;
    ++busy_;
    ++c.callDepth[slot];
    try {
        c.callbacks[slot]();
    } catch (const std::exception& e) {
        Engine::Debug::LogException(e);
    } catch (...) {
        Engine::Debug::LogException(std::current_exception());
    }
    if (--c.callDepth[slot] == 0 && (c.pendingMask & (1u << slot))) {
        c.callbacks[slot] = std::move((*c.pending)[slot]);
        c.pendingMask = static_cast<std::uint8_t>(c.pendingMask & ~(1u << slot));
        SetMaskBit(c, slot);
    }
    --busy_;
}

void Manager::SetCallback(Core& c, CallbackSlot slot, Callback fn) {
    if (c.callDepth[slot] > 0) {
        // Replacing the callback that is running would destroy it mid-call: apply on return.
        if (!c.pending) c.pending = std::make_unique<std::array<Callback, kCallbackCount>>();
        (*c.pending)[slot] = std::move(fn);
        c.pendingMask = static_cast<std::uint8_t>(c.pendingMask | (1u << slot));
        c.callbackMask = static_cast<std::uint8_t>(c.callbackMask | (1u << slot));  // until it returns
        return;
    }
    c.callbacks[slot] = std::move(fn);
    SetMaskBit(c, slot);
}

void Manager::AddListener(Core& c, std::function<void(TweenStatus)> fn) {
    if (!fn) return;
    if (c.complete) {
        ++busy_;
        try {
            fn(TweenStatus::Completed);
        } catch (...) {
            Engine::Debug::LogException(std::current_exception());
        }
        --busy_;
        return;
    }
    c.listeners.push_back(std::move(fn));
}

void Manager::Resolve(Core& c, TweenStatus status) {
    if (c.listeners.empty()) return;
    std::vector<std::function<void(TweenStatus)>> listeners;
    listeners.swap(c.listeners);
    ++busy_;
    for (auto& fn : listeners) {
        try {
            fn(status);
        } catch (...) {
            Engine::Debug::LogException(std::current_exception());
        }
    }
    --busy_;
}

void Manager::KillCore(Core& c, bool fire) {
    if (!c.alive) return;
    Settle(c);
    c.alive = false;
    c.playing = false;
    dirty_ = true;
    UnlistTarget(c);
    // A top-level tween stays in the active list (swept after the pass) so index loops keep their places.
    if (fire) Invoke(c, kOnKill);
    Resolve(c, TweenStatus::Killed);
    for (SeqItem& item : c.items)
        if (item.child) KillCore(*item.child, fire);
}

void Manager::Kill(Core& c, bool complete) {
    if (c.nested) {
        Engine::Debug::LogWarning("Tweening: a tween inside a sequence is controlled by its sequence; Kill ignored");
        return;
    }
    if (complete) {
        const std::uint32_t serial = c.serial;
        Complete(c);
        if (!c.alive || c.serial != serial) return;
    }
    KillCore(c, true);
}

template <class Fn>
void Manager::Guarded(Core& c, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Engine::Debug::LogException(e);
        KillCore(c, true);
    } catch (...) {
        Engine::Debug::LogException(std::current_exception());
        KillCore(c, true);
    }
}

void Manager::Complete(Core& c) {
    if (c.nested) {
        Engine::Debug::LogWarning("Tweening: a tween inside a sequence is controlled by its sequence; Complete ignored");
        return;
    }
    if (c.complete) return;
    Settle(c);
    Guarded(c, [&] {
        if (c.loops < 0) {
            // Infinite: end at the end of the loop being played.
            if (!c.started && !Startup(c)) {
                KillCore(c, true);
                return;
            }
            const float played = std::max(0.0f, c.time - c.delay);
            const int current = c.duration > 0.0f ? static_cast<int>(std::min(std::floor(played / c.duration), 1e9f)) : 0;
            c.loops = current + 1;
        }
        if (Goto(c, TotalTime(c), true) && c.complete && c.autoKill) KillCore(c, true);
    });
}

void Manager::Rewind(Core& c, bool includeDelay) {
    if (c.nested) {
        Engine::Debug::LogWarning("Tweening: a tween inside a sequence is controlled by its sequence; Rewind ignored");
        return;
    }
    Guarded(c, [&] {
        Goto(c, includeDelay ? 0.0f : c.delay, false);
        c.complete = false;
        c.playing = false;
    });
}

void Manager::GotoUser(Core& c, float seconds, bool andPlay) {
    if (c.nested) {
        Engine::Debug::LogWarning("Tweening: a tween inside a sequence is controlled by its sequence; Goto ignored");
        return;
    }
    if (!Finite(seconds) && !(seconds > 0.0f)) seconds = 0.0f;
    Guarded(c, [&] {
        const float to = c.delay + std::max(0.0f, seconds);
        if (Goto(c, to, false)) {
            c.playing = andPlay;
            if (c.complete && c.autoKill) KillCore(c, true);
        }
    });
}

void Manager::SetTarget(Core& c, const Engine::Object* target) {
    UnlistTarget(c);
    c.hasTarget = false;
    c.target.reset();
    c.targetRaw = nullptr;
    if (!target) return;
    if (!target->alive()) {
        Engine::Debug::LogWarning("Tweening: SetTarget with a destroyed object; target cleared");
        return;
    }
    c.target = Engine::Ref<Engine::Object>(const_cast<Engine::Object*>(target));
    c.targetRaw = target;
    c.hasTarget = true;
    if (c.alive) ListTarget(c);
}

// ---------------------------------------------------------------------------------------------------------
// Timeline

float Manager::TotalTime(const Core& c) {
    if (c.loops < 0) return std::numeric_limits<float>::infinity();
    return c.delay + c.duration * static_cast<float>(c.loops);
}

[[gnu::always_inline]] inline float Manager::EaseValue(const Core& c, float t) const {
    switch (c.easeMode) {
        case EaseMode::Builtin:
            // Only Elastic and Back read parameters (kept off the hot cache line).
            if (c.ease >= Ease::InElastic && c.ease <= Ease::InOutBack)
                return EvaluateBuiltin(c.ease, t, c.overshoot, c.amplitude, c.period);
            return EvaluateBuiltin(c.ease, t, kDefaultOvershoot, kDefaultAmplitude, 0.0f);
        case EaseMode::Curve: return c.curve->Evaluate(std::clamp(t, 0.0f, 1.0f) * c.curveLength);
        case EaseMode::Function: return c.easeFn(std::clamp(t, 0.0f, 1.0f));
    }
    return t;
}

// Inlined: returned through the stack, the small struct costs store-forwarding stalls on the hot path.
[[gnu::always_inline]] inline Manager::LoopPos Manager::At(Core& c, float t) {
    const float dur = c.duration;
    // Still inside the loop seen last: no division.
    if (t >= c.loopStart && t < c.loopEnd) return {c.loop, t - c.loopStart, false};
    const int lastLoop = c.loops < 0 ? INT_MAX - 1 : c.loops - 1;
    if (!(dur > 0.0f)) return {c.loops < 0 ? 0 : lastLoop, 0.0f, c.loops >= 0};
    if (c.loops >= 0 && t >= dur * static_cast<float>(c.loops)) return {lastLoop, dur, true};
    const int loop = LoopIndex(t, dur, lastLoop);
    c.loop = loop;
    c.loopStart = dur * static_cast<float>(loop);
    c.loopEnd = dur * static_cast<float>(loop + 1);
    return {loop, std::clamp(t - c.loopStart, 0.0f, dur), false};
}

bool Manager::Startup(Core& c) {
    if (c.kind == Kind::Sequence) return true;
    if (c.hasTarget && !c.target) return false;
    if (!c.plugin || !c.plugin->Startup(c)) return false;
    if (c.speedBased) {
        const float speed = c.duration;
        const float distance = c.plugin->Distance();
        if (!(speed > 0.0f) || !Finite(speed)) {
            Engine::Debug::LogError("Tweening: speed-based tween needs a positive speed, got " +
                                    std::to_string(speed) + "; it completes at once");
            c.duration = 0.0f;
        } else {
            c.duration = Finite(distance) ? distance / speed : 0.0f;
        }
        c.speedBased = false;
        c.loopEnd = -1.0f;
    }
    return true;
}

[[gnu::always_inline]] inline void Manager::ApplyTweener(Core& c, int loop, float pos) {
    const float t = c.duration > 0.0f ? pos / c.duration : 1.0f;
    // Yoyo loops alternate per tween in no pattern a branch predictor could follow: select, do not branch.
    const bool back = c.loopType == LoopType::Yoyo && (loop & 1);
    const float e = EaseValue(c, Select(back, 1.0f - t, t));
    const int offsetLoops = c.loopType == LoopType::Incremental ? loop : 0;
    if (c.floatValue) static_cast<ValuePlugin<float>*>(c.plugin)->Apply(c, e, offsetLoops);  // final: direct
    else c.plugin->Apply(c, e, offsetLoops);
}

float Manager::MapSequence(const Core& c, int loop, float pos) const {
    if (!(c.duration > 0.0f)) return 0.0f;
    float p = pos;
    if (c.loopType == LoopType::Yoyo && (loop & 1)) p = c.duration - pos;
    if (c.easeMode == EaseMode::Builtin && c.ease == Ease::Linear) return p;
    return EaseValue(c, p / c.duration) * c.duration;
}

void Manager::Advance(Core& c, int loop, float pos, bool fire) {
    if (c.kind == Kind::Sequence) MoveChildren(c, MapSequence(c, loop, pos), fire);
    else ApplyTweener(c, loop, pos);
}

// The common move, inline: a running tweener without callbacks that stays inside the loop it is in. Does
// what Goto does for it (no loop end, no completion, nothing to fire); false = not such a move, use Goto.
[[gnu::always_inline]] inline bool Manager::MoveWithinLoop(Core& c, float step) {
    if (c.kind != Kind::Tweener || !c.started || !c.startFired || c.callbackMask != 0 || !(step >= 0.0f)) return false;
    const float from = c.time - c.delay;
    const float to = c.time + step;
    const float t1 = to - c.delay;
    if (!(from >= c.loopStart) || !(t1 < c.loopEnd)) return false;
    if (c.loops >= 0 && !(to < TotalTime(c))) return false;
    ++c.moves;
    c.time = to;
    ApplyTweener(c, c.loop, t1 - c.loopStart);
    return true;
}

void Manager::SettleLane(Core& c, std::size_t slot) {
    const LaneCold& k = laneCold_[slot];
    c.time = lane_[slot].time;
    c.loop = k.loop;
    c.loopStart = lane_[slot].loopStart;
    c.loopEnd = k.loopEnd;
    laneCold_[slot].settledMoves = c.moves;
    laneTag_[slot].run = 0;
    c.inLane = false;
}

namespace {

constexpr int kLoopTypeCount = 3;
static_assert(static_cast<int>(LoopType::Incremental) == kLoopTypeCount - 1);
constexpr std::size_t kLaneRunCount = static_cast<std::size_t>(kEaseCount) * kLoopTypeCount;
static_assert(kLaneRunCount < 256, "a lane run fits its byte");

constexpr LaneRun LaneRunOf(Ease ease, LoopType loopType) {
    return static_cast<LaneRun>(1 + static_cast<int>(ease) * kLoopTypeCount + static_cast<int>(loopType));
}
constexpr Ease LaneEase(LaneRun run) { return static_cast<Ease>((run - 1) / kLoopTypeCount); }
constexpr LoopType LaneLoopType(LaneRun run) { return static_cast<LoopType>((run - 1) % kLoopTypeCount); }

// The least timeline time `to` whose time after the delay (to - delay, rounded) reaches loopEnd, or below
// `total`: what the general move's two tests (to < total, to - delay < loopEnd) say in one comparison. The
// rounded difference never falls as `to` grows, so the bound is one float, found from a close guess.
float LaneLimit(float delay, float loopEnd, float total) {
    float x = loopEnd;
    if (delay != 0.0f) {
        constexpr float kInf = std::numeric_limits<float>::infinity();
        x = loopEnd + delay;
        int guard = 0;
        while (x - delay >= loopEnd && ++guard < 256) x = std::nextafter(x, -kInf);
        while (!(x - delay >= loopEnd) && ++guard < 512) x = std::nextafter(x, kInf);
        if (guard >= 256) return -kInf;  // not found: every move takes the general tests
    }
    return std::min(x, total);
}

// The loop-dependent part of a lane record: the yoyo direction and what incremental loops add.
void SetLaneLoop(LaneTag& tag, const LaneHot& h, LaneCold& k, LoopType loopType, int loop) {
    auto flags = static_cast<std::uint8_t>(tag.flags & ~(LaneTag::kBack | LaneTag::kShifted));
    if (loopType == LoopType::Yoyo && (loop & 1)) flags |= LaneTag::kBack;
    k.shift = 0.0f;
    if (loopType == LoopType::Incremental && loop != 0) {
        flags |= LaneTag::kShifted;
        k.shift = (h.end - h.start) * static_cast<float>(loop);  // what Offset adds
    }
    tag.flags = flags;
}

}  // namespace

void Manager::EnterLane(Core& c, std::size_t slot) {
    if (!c.floatValue || c.kind != Kind::Tweener || !c.alive || !c.playing || c.complete || !c.started ||
        !c.startFired || c.callbackMask != 0 || c.nested || c.easeMode != EaseMode::Builtin)
        return;
    if (c.ease >= Ease::InElastic && c.ease <= Ease::InOutBack) return;  // they read parameters
    if (static_cast<int>(c.ease) >= kEaseCount || static_cast<int>(c.loopType) >= kLoopTypeCount) return;
    if (!(c.duration > 0.0f) || active_[slot] != &c) return;
    const float played = c.time - c.delay;
    if (!(played >= c.loopStart && played < c.loopEnd)) {
        // The loop cache may hold a loop the move passed through: bring it to the current one.
        if (!(played >= 0.0f) || At(c, played).complete) return;
        if (!(played >= c.loopStart && played < c.loopEnd)) return;
    }
    const auto* p = static_cast<const ValuePlugin<float>*>(c.plugin);
    const FloatSetter set = p->LaneSetter();
    const bool inPlace = set.call == &StoreFloat;
    std::uint16_t setter = 0;
    if (!inPlace && !SetterIndex(set.call, setter)) return;
    LaneCold& k = laneCold_[slot];
    k.delay = c.delay;
    k.loopEnd = c.loopEnd;
    k.total = TotalTime(c);
    k.loop = c.loop;
    k.loops = c.loops;
    LaneHot& h = lane_[slot];
    h.time = c.time;
    h.limit = LaneLimit(k.delay, k.loopEnd, k.total);
    h.loopStart = c.loopStart;
    h.duration = c.duration;
    h.start = p->start();
    h.end = p->end();
    std::memcpy(h.closure, set.closure, sizeof h.closure);
    LaneTag& tag = laneTag_[slot];
    tag.flags = static_cast<std::uint8_t>((c.snapping ? LaneTag::kSnapping : 0) | (c.unscaled ? LaneTag::kUnscaled : 0) |
                                          (c.delay != 0.0f ? LaneTag::kDelayed : 0) | (inPlace ? LaneTag::kInPlace : 0));
    tag.setter = setter;
    SetLaneLoop(tag, h, k, c.loopType, c.loop);
    tag.run = LaneRunOf(c.ease, c.loopType);
    c.inLane = true;
}

namespace {

// The eased value of a lane record at `pos` seconds into its current loop, before snapping: what ApplyTweener
// and the float plugin write (same arithmetic). The shift is read only for incremental loops after the first.
template <Ease E, LoopType L>
[[gnu::always_inline]] inline float LaneValue(std::uint8_t flags, const LaneHot& h, const LaneCold& k, float pos) {
    const float t = pos / h.duration;
    const bool back = L == LoopType::Yoyo && (flags & LaneTag::kBack);
    float v = Lerp(h.start, h.end, EvaluateBuiltin(E, Select(back, 1.0f - t, t), kDefaultOvershoot, kDefaultAmplitude, 0.0f));
    if (L == LoopType::Incremental && (flags & LaneTag::kShifted)) v = v + k.shift;
    return v;  // snapped by the caller
}

// Same, for any ease and loop type (loop ends).
float LaneValueOf(const LaneTag& tag, const LaneHot& h, const LaneCold& k, float pos) {
    const float t = pos / h.duration;
    const LoopType loopType = LaneLoopType(tag.run);
    const bool back = loopType == LoopType::Yoyo && (tag.flags & LaneTag::kBack);
    float v = Lerp(h.start, h.end, EvaluateBuiltin(LaneEase(tag.run), Select(back, 1.0f - t, t), kDefaultOvershoot,
                                                   kDefaultAmplitude, 0.0f));
    if (loopType == LoopType::Incremental && (tag.flags & LaneTag::kShifted)) v = v + k.shift;
    return (tag.flags & LaneTag::kSnapping) ? Snap(v) : v;
}

// A float in place is written here. Any other setter is called on a copy of its closure (it may make
// tweens, which can move the lane records), copied word for word so the call reads it straight back.
[[gnu::always_inline]] inline void CallSetter(SetterCall call, const unsigned char* closure, bool inPlace, float v) {
    static_assert(FloatSetter::kSize == sizeof(std::uint64_t));
    if (inPlace) {
        float* target;
        std::memcpy(&target, closure, sizeof target);
        *target = v;
        return;
    }
    std::uint64_t copy;
    std::memcpy(&copy, closure, sizeof copy);
    call(&copy, v);
}

}  // namespace

// MoveWithinLoop on lane records, with ease and loop type chosen once for the run, not once a record. A
// setter may make, kill or reach any tween: the lists are read afresh after each call.
template <LaneRun R, bool kPlain>
std::size_t Manager::MoveLaneRun(std::size_t i, std::size_t last, float dt, float unscaledDt) {
    constexpr Ease E = LaneEase(R);
    constexpr LoopType L = LaneLoopType(R);
    constexpr std::uint8_t kNotPlain = LaneTag::kDelayed | LaneTag::kSnapping | LaneTag::kUnscaled;
    const LaneTag* tags = laneTag_.data();
    LaneHot* hot = lane_.data();
    const LaneCold* cold = laneCold_.data();
    for (; i < last; ++i) {
        const LaneTag tag = tags[i];
        if (tag.run != R) break;
        if (kPlain && (tag.flags & kNotPlain)) break;
        LaneHot& h = hot[i];
        const float step = !kPlain && (tag.flags & LaneTag::kUnscaled) ? unscaledDt : dt;
        const float to = h.time + step;
        if (!(to < h.limit)) break;
        // A lane record's time never goes back and its loop starts at or before it, so MoveWithinLoop's
        // test of the start of the move against the loop start always holds here.
        const LaneCold& k = cold[i];  // read only for delays and incremental loops
        const float t1 = !kPlain && (tag.flags & LaneTag::kDelayed) ? to - k.delay : to;
        float v = LaneValue<E, L>(tag.flags, h, k, t1 - h.loopStart);
        if (!kPlain && (tag.flags & LaneTag::kSnapping)) v = Snap(v);
        h.time = to;
        if (tag.flags & LaneTag::kInPlace) {
            CallSetter(nullptr, h.closure, true, v);
            continue;
        }
        try {
            CallSetter(setterCalls_[tag.setter], h.closure, false, v);
        } catch (...) {
            LaneSetterThrew(i);
        }
        tags = laneTag_.data();
        hot = lane_.data();
        cold = laneCold_.data();
    }
    return i;
}

template <bool kPlain, std::size_t... I>
constexpr std::array<Manager::LaneRunMover, sizeof...(I)> Manager::LaneRunMovers(std::index_sequence<I...>) {
    return {&Manager::MoveLaneRun<static_cast<LaneRun>(I + 1), kPlain>...};
}

void Manager::LaneSetterThrew(std::size_t slot) {
    try {
        throw;
    } catch (const std::exception& e) {
        Engine::Debug::LogException(e);
    } catch (...) {
        Engine::Debug::LogException(std::current_exception());
    }
    KillCore(*active_[slot], true);
}

// Goto across one loop end of a tween without callbacks: the end of the loop left, then the new position.
bool Manager::WrapLane(std::size_t slot, float dt, float unscaledDt) {
    LaneHot& h = lane_[slot];
    const LaneCold& k = laneCold_[slot];
    const LaneTag tag = laneTag_[slot];
    const float step = (tag.flags & LaneTag::kUnscaled) ? unscaledDt : dt;
    const float from = h.time - k.delay;
    const float to = h.time + step;
    const float t1 = to - k.delay;
    if (!(from >= h.loopStart) || !(to < k.total) || !(t1 >= k.loopEnd)) return false;
    const float dur = h.duration;
    if (k.loops >= 0 && t1 >= dur * static_cast<float>(k.loops)) return false;  // completes
    const int next = LoopIndex(t1, dur, k.loops < 0 ? INT_MAX - 1 : k.loops - 1);
    if (next != k.loop + 1) return false;
    const bool inPlace = tag.flags & LaneTag::kInPlace;
    h.time = to;
    CallSetter(inPlace ? nullptr : setterCalls_[tag.setter], h.closure, inPlace, LaneValueOf(tag, h, k, dur));
    if (laneTag_[slot].run == 0) {
        FinishWrap(slot, next, t1);
        return true;
    }
    LaneTag& mt = laneTag_[slot];
    LaneHot& m = lane_[slot];
    LaneCold& mk = laneCold_[slot];
    mk.loop = next;
    m.loopStart = dur * static_cast<float>(next);
    mk.loopEnd = dur * static_cast<float>(next + 1);
    m.limit = LaneLimit(mk.delay, mk.loopEnd, mk.total);
    SetLaneLoop(mt, m, mk, LaneLoopType(mt.run), next);
    CallSetter(inPlace ? nullptr : setterCalls_[mt.setter], m.closure, inPlace, LaneValueOf(mt, m, mk, t1 - m.loopStart));
    return true;
}

void Manager::FinishWrap(std::size_t slot, int loop, float t1) {
    Core& c = *active_[slot];
    const std::uint32_t move = laneCold_[slot].settledMoves;
    auto stale = [&] { return !c.alive || c.moves != move; };
    if (stale()) return;  // killed or moved from the setter
    // What the general move does after the end of a loop (the setter may have set callbacks).
    Invoke(c, kOnStepComplete);
    if (stale()) return;
    ApplyTweener(c, loop, std::clamp(t1 - c.duration * static_cast<float>(loop), 0.0f, c.duration));
    if (stale()) return;
    Invoke(c, kOnUpdate);
    if (stale()) return;
    c.complete = false;
}

// Moves c to timeline time `to` (delay included), applying values and firing callbacks when `fire`.
// Returns false when the tween died or was moved by one of its callbacks (the caller must stop).
bool Manager::Goto(Core& c, float to, bool fire) {
    const std::uint32_t move = ++c.moves;
    auto stale = [&] { return !c.alive || c.moves != move; };
    if (!(to > 0.0f)) to = 0.0f;  // negatives and NaN
    float total = TotalTime(c);
    if (to > total) to = total;
    const float from = c.time;
    c.time = to;

    if (to < c.delay) {
        if (c.started && from >= c.delay) {
            // Back before the start: start values.
            if (c.kind == Kind::Sequence) RewindChildren(c);
            else ApplyTweener(c, 0, 0.0f);
            if (stale()) return false;
        }
        c.complete = false;
        return true;
    }

    const bool enteredNow = !c.started || from < c.delay;
    if (!c.started) {
        if (!Startup(c)) {
            KillCore(c, fire);
            return false;
        }
        c.started = true;
        if (c.loops < 0 && !(c.duration > 0.0f)) {
            Engine::Debug::LogWarning("Tweening: infinite loops of a zero-length tween would never end; one loop used");
            c.loops = 1;
        }
        total = TotalTime(c);  // speed-based tweens know their length now
        if (to > total) to = total;
        c.time = to;
    }
    if (fire && !c.startFired) {
        c.startFired = true;
        Invoke(c, kOnStart);
        if (stale()) return false;
    }

    const float t1 = to - c.delay;
    const float t0 = enteredNow ? 0.0f : std::max(0.0f, from - c.delay);
    LoopPos b = At(c, t1);
    // The end is judged on the timeline itself: (delay + length) - delay need not give the length back.
    if (c.loops >= 0 && to >= total && !b.complete) b = {c.loops - 1, c.duration, true};

    if (t1 >= t0) {
        const LoopPos a = enteredNow ? LoopPos{} : At(c, t0);
        int loop = a.loop;
        if (b.loop - loop > kMaxLoopsPerMove) {
            loop = b.loop - kMaxLoopsPerMove;
            if (c.kind == Kind::Sequence && c.loopType != LoopType::Yoyo) RewindChildren(c);
        }
        while (loop < b.loop) {
            Advance(c, loop, c.duration, fire);
            if (stale()) return false;
            if (fire) {
                Invoke(c, kOnStepComplete);
                if (stale()) return false;
            }
            ++loop;
            if (c.kind == Kind::Sequence && c.loopType != LoopType::Yoyo) {
                RewindChildren(c);
                if (stale()) return false;
            }
        }
        Advance(c, b.loop, b.pos, fire);
        if (stale()) return false;
    } else {
        // Backwards (rewinds, Goto, a parent sequence playing backwards).
        if (c.kind == Kind::Sequence) {
            const LoopPos a = At(c, t0);
            if (a.loop != b.loop) RewindChildren(c);
            if (stale()) return false;
        }
        Advance(c, b.loop, b.pos, fire);
        if (stale()) return false;
    }

    if (fire) {
        Invoke(c, kOnUpdate);
        if (stale()) return false;
    }
    if (b.complete) {
        if (!c.complete) {
            c.complete = true;
            if (fire) {
                Invoke(c, kOnStepComplete);
                if (stale()) return false;
                Invoke(c, kOnComplete);
                if (stale()) return false;
            }
            Resolve(c, TweenStatus::Completed);
            if (stale()) return false;
        }
    } else {
        c.complete = false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Sequences

void Manager::MoveChildren(Core& seq, float to, bool fire) {
    const float from = seq.seqPos;
    seq.seqPos = to;
    const std::uint32_t move = seq.moves;
    auto stale = [&] { return !seq.alive || seq.moves != move; };
    std::vector<SeqItem>& items = seq.items;
    if (to >= from) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            SeqItem& item = items[i];
            if (item.at > to) break;  // sorted by start
            if (!item.child) {
                if (!item.fired) {
                    item.fired = true;
                    if (fire && item.callback) {
                        ++busy_;
                        try {
                            item.callback();
                        } catch (...) {
                            Engine::Debug::LogException(std::current_exception());
                        }
                        --busy_;
                        if (stale()) return;
                    }
                }
                continue;
            }
            Core& child = *item.child;
            if (!child.alive) continue;
            const float target = std::min(to - item.at, item.span);
            const bool needed = target != child.time || (!child.started && target >= child.delay) ||
                                (target >= item.span && !child.complete);
            if (!needed) continue;
            Goto(child, target, fire);
            if (stale()) return;
        }
    } else {
        for (std::size_t i = items.size(); i-- > 0;) {
            SeqItem& item = items[i];
            if (!item.child) {
                if (item.at > to) item.fired = false;
                continue;
            }
            Core& child = *item.child;
            if (!child.alive || (!child.started && child.time <= 0.0f)) continue;
            const float target = std::clamp(to - item.at, 0.0f, item.span);
            if (target >= child.time) continue;
            Goto(child, target, fire);
            if (stale()) return;
        }
    }
}

void Manager::RewindChildren(Core& seq) {
    const std::uint32_t move = seq.moves;
    for (std::size_t i = seq.items.size(); i-- > 0;) {
        SeqItem& item = seq.items[i];
        if (!item.child) {
            item.fired = false;
            continue;
        }
        Core& child = *item.child;
        if (!child.alive) continue;
        if (child.started || child.time > 0.0f) Goto(child, 0.0f, false);
        child.complete = false;
        if (!seq.alive || seq.moves != move) return;
    }
    seq.seqPos = 0.0f;
}

bool Manager::Insert(Core& seq, float at, Core* child, Callback cb) {
    if (seq.kind != Kind::Sequence) {
        Engine::Debug::LogError("Tweening: not a sequence");
        return false;
    }
    if (seq.started || seq.nested) {
        Engine::Debug::LogError("Tweening: a sequence can only be filled before it starts or is nested");
        return false;
    }
    if (!Finite(at) || at < 0.0f) {
        Engine::Debug::LogWarning("Tweening: sequence insert time " + std::to_string(at) + " read as 0");
        at = 0.0f;
    }
    SeqItem item;
    item.at = at;
    if (child) {
        if (child == &seq) {
            Engine::Debug::LogError("Tweening: a sequence cannot contain itself");
            return false;
        }
        if (child->nested) {
            Engine::Debug::LogError("Tweening: the tween is already in a sequence");
            return false;
        }
        if (child->started || child->time > 0.0f) {
            Engine::Debug::LogError("Tweening: only tweens that have not started can join a sequence");
            return false;
        }
        if (child->loops < 0) {
            Engine::Debug::LogWarning("Tweening: infinite loops inside a sequence are not possible; one loop used");
            child->loops = 1;
        }
        if (child->speedBased) {
            Engine::Debug::LogWarning("Tweening: speed-based tweens cannot be nested; the speed is used as duration");
            child->speedBased = false;
        }
        // Leave the top-level list (the slot is compacted away after the pass).
        Settle(*child);
        if (child->activeSlot < active_.size() && active_[child->activeSlot] == child) {
            active_[child->activeSlot] = nullptr;
            dirty_ = true;
        }
        child->nested = true;
        child->parent = &seq;
        child->playing = true;
        item.child = child;
        item.span = TotalTime(*child);
    } else {
        item.callback = std::move(cb);
    }
    const auto pos = std::upper_bound(seq.items.begin(), seq.items.end(), at,
                                      [](float value, const SeqItem& it) { return value < it.at; });
    seq.items.insert(pos, std::move(item));
    seq.duration = std::max(seq.duration, at + (child ? TotalTime(*child) : 0.0f));
    seq.lastInsertAt = at;
    return true;
}

void Manager::AppendInterval(Core& seq, float seconds) {
    if (seq.kind != Kind::Sequence || seq.started || seq.nested) {
        Engine::Debug::LogError("Tweening: a sequence can only be filled before it starts or is nested");
        return;
    }
    if (!Finite(seconds) || seconds < 0.0f) seconds = 0.0f;
    seq.lastInsertAt = seq.duration;
    seq.duration += seconds;
}

void Manager::PrependInterval(Core& seq, float seconds) {
    if (seq.kind != Kind::Sequence || seq.started || seq.nested) {
        Engine::Debug::LogError("Tweening: a sequence can only be filled before it starts or is nested");
        return;
    }
    if (!Finite(seconds) || seconds < 0.0f) seconds = 0.0f;
    for (SeqItem& item : seq.items) item.at += seconds;
    seq.duration += seconds;
    seq.lastInsertAt += seconds;
}

// ---------------------------------------------------------------------------------------------------------
// Passes and globals

void Manager::Update(float dt, float unscaledDt) {
    if (updating_) {
        Engine::Debug::LogError("Tweening: Update called from inside a tween pass; refused");
        return;
    }
    EnsureAttached();
    if (!Finite(dt) || dt < 0.0f) dt = 0.0f;
    if (!Finite(unscaledDt) || unscaledDt < 0.0f) unscaledDt = 0.0f;
    updating_ = true;
    // Index loop up to the count at the start: tweens created by callbacks start next pass.
    const std::size_t n = active_.size();
    static constexpr auto kMovers = LaneRunMovers<false>(std::make_index_sequence<kLaneRunCount>{});
    static constexpr auto kPlainMovers = LaneRunMovers<true>(std::make_index_sequence<kLaneRunCount>{});
    constexpr std::uint8_t kNotPlain = LaneTag::kDelayed | LaneTag::kSnapping | LaneTag::kUnscaled;
    for (std::size_t i = 0; i < n; ++i) {
        if (const LaneTag tag = laneTag_[i]; tag.run != 0) {
            // The plain moves of the run starting here; a record it stops at that is of another run (or, for
            // the plain mover, has a delay, snapping or unscaled time) starts the next one.
            const auto& movers = (tag.flags & kNotPlain) ? kMovers : kPlainMovers;
            const std::size_t stop = (this->*movers[tag.run - 1])(i, n, dt, unscaledDt);
            if (stop != i) {
                i = stop - 1;
                continue;
            }
        }
        Core* c = nullptr;
        try {
            // Tweens whose target died were killed by the destroy notification (no liveness check per update).
            if (laneTag_[i].run != 0) {
                if (WrapLane(i, dt, unscaledDt)) continue;
                c = active_[i];
                SettleLane(*c, i);
            }
            c = active_[i];
            if (!c || !c->alive || !c->playing || c->complete) continue;
            const float step = c->unscaled ? unscaledDt : dt;
            if (MoveWithinLoop(*c, step)) {
                EnterLane(*c, i);
                continue;
            }
            if (Goto(*c, c->time + step, true)) {
                if (c->complete && c->autoKill) KillCore(*c, true);
                else EnterLane(*c, i);
            }
        } catch (const std::exception& e) {
            Engine::Debug::LogException(e);
            KillCore(c ? *c : *active_[i], true);  // a lane setter threw: c not read yet
        } catch (...) {
            Engine::Debug::LogException(std::current_exception());
            KillCore(c ? *c : *active_[i], true);
        }
    }
    updating_ = false;
    Sweep();
}

int Manager::KillAll(bool complete) {
    EnsureAttached();
    int count = 0;
    const std::size_t n = active_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Core* c = active_[i];
        if (!c || !c->alive) continue;
        Kill(*c, complete);
        ++count;
    }
    Sweep();
    return count;
}

void Manager::Clear() {
    KillAll(false);
    // Tweens created by OnKill callbacks during the kill go too.
    for (std::size_t i = 0; i < active_.size(); ++i)
        if (active_[i] && active_[i]->alive) KillCore(*active_[i], false);
    defaultEase = Ease::OutQuad;
    random.InitState(0);
    Sweep();
}

int Manager::CountActive(bool playingOnly) {
    EnsureAttached();
    int count = 0;
    for (const Core* c : active_) {
        if (!c || !c->alive) continue;
        if (playingOnly && (!c->playing || c->complete)) continue;
        ++count;
    }
    return count;
}

}  // namespace Tweening::detail

#pragma once
// Internal state of the tween library: tween records, value plugins and the manager that owns them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <utility>
#include <unordered_map>
#include <vector>

#include "engine/curve.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/random.h"
#include "engine/runtime.h"
#include "target_table.h"
#include "tween/tween.h"

namespace Tweening {

struct TweenAccess {
    static Tween Make(std::uint32_t index, std::uint32_t serial) {
        Tween t;
        t.index_ = index;
        t.serial_ = serial;
        return t;
    }
    static Sequence MakeSequence(std::uint32_t index, std::uint32_t serial) {
        Sequence s;
        s.index_ = index;
        s.serial_ = serial;
        return s;
    }
    static std::uint32_t Index(const Tween& t) { return t.index_; }
    static std::uint32_t Serial(const Tween& t) { return t.serial_; }
};

namespace detail {

struct Core;

/// What a tween animates. Startup reads the start state; Apply writes the state for an eased progress.
class Plugin {
public:
    virtual ~Plugin() = default;
    /// Reads start values when the delay is over; false = cannot start (the tween is killed).
    virtual bool Startup(Core& c) = 0;
    /// Writes the value for eased progress e (0 = start, 1 = end) in loop `loop` (0 unless incremental).
    virtual void Apply(Core& c, float e, int loop) = 0;
    /// Makes the tween a From tween (reads the current value now and applies the start). False = unsupported.
    virtual bool ApplyFrom(Core& c, bool relative) {
        (void)c;
        (void)relative;
        return false;
    }
    /// Distance between start and end for speed-based tweens (valid after Startup).
    virtual float Distance() const = 0;
    /// Whether SetRelative means something for this plugin.
    virtual bool SupportsRelative() const { return true; }
};

enum class Kind : std::uint8_t { Tweener, Sequence };
enum class EaseMode : std::uint8_t { Builtin, Curve, Function };
enum CallbackSlot : int { kOnStart = 0, kOnUpdate, kOnStepComplete, kOnComplete, kOnKill, kCallbackCount };

/// One entry of a sequence timeline: a child tween or a callback.
struct SeqItem {
    Core* child = nullptr;  // owned by the manager's pool; null for a callback
    Callback callback;
    float at = 0.0f;    // start in the sequence's time
    float span = 0.0f;  // child: delay + all loops; callback: 0
    bool fired = false;  // callback already fired in the current pass over the timeline
};

/// One tween or sequence. The first cache line holds everything a plain update reads, the next two the
/// plugin (stored in place when it fits), the rest is touched only by options, callbacks and sequences.
struct alignas(64) Core {
    Core() = default;
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;
    ~Core() { DestroyPlugin(); }

    // --- line 1: hot state ---
    std::uint32_t moves = 0;   // bumped on every move; lets a move notice that a callback moved the tween
    float time = 0.0f;         // position on the timeline, delay included
    float delay = 0.0f;
    float duration = 0.0f;     // one loop (speed for speed-based tweens before start)
    // Loop last landed in, with its bounds in time after the delay (a cache that spares the division).
    float loopStart = 0.0f;
    float loopEnd = -1.0f;     // < loopStart: nothing cached
    int loop = 0;
    int loops = 1;             // -1 = infinite
    Plugin* plugin = nullptr;
    Ease ease = Ease::OutQuad;
    Kind kind = Kind::Tweener;
    LoopType loopType = LoopType::Restart;
    EaseMode easeMode = EaseMode::Builtin;
    std::uint8_t callbackMask = 0;  // which callbacks are set (spares touching them every update)
    bool alive = false;
    bool playing = true;
    bool started = false;     // start values read
    bool startFired = false;  // OnStart fired
    bool complete = false;
    bool unscaled = false;
    bool autoKill = true;
    bool snapping = false;
    bool floatValue = false;  // the plugin is a float getter / setter one (applied by a direct call)
    bool inLane = false;      // moved by its lane record (see LaneHot); `time` is stale until settled

    // --- lines 2-3: the plugin, in place ---
    static constexpr std::size_t kInlinePlugin = 128;
    alignas(16) unsigned char pluginStorage[kInlinePlugin];

    // --- cold ---
    // First cold line: what a kill and a destroyed target's lookup read (the target list, listeners and
    // the children), so killing a target's tweens touches few lines of each.
    // Neighbours in the manager's list of its target's tweens (when targetListed), by slot index.
    std::uint32_t targetPrev = 0xFFFFFFFFu;
    std::uint32_t targetNext = 0xFFFFFFFFu;
    const Engine::Object* targetRaw = nullptr;  // identity of the target, never dereferenced
    std::vector<std::function<void(TweenStatus)>> listeners;
    bool targetListed = false;
    bool hasTarget = false;
    bool nested = false;
    bool relative = false;
    bool fromApplied = false;
    bool speedBased = false;
    bool pluginInline = false;
    std::vector<SeqItem> items;  // sequence only
    // The rest.
    std::uint32_t serial = 0;  // 0 = free slot
    std::uint32_t index = 0;
    float overshoot = kDefaultOvershoot;
    float amplitude = kDefaultAmplitude;
    float period = 0.0f;
    std::size_t activeSlot = 0;  // index in the manager's active list (top-level only)
    Engine::Ref<Engine::Object> target;
    Core* parent = nullptr;

    // --- sequence ---
    float lastInsertAt = 0.0f;
    float seqPos = 0.0f;  // sequence time last handed to the children

    // --- ease extras ---
    std::shared_ptr<const Engine::AnimationCurve> curve;
    float curveLength = 1.0f;
    EaseFunction easeFn;

    // --- callbacks ---
    std::array<Callback, kCallbackCount> callbacks;
    std::array<std::uint8_t, kCallbackCount> callDepth{};
    // Replacements set while the callback runs; applied when it returns.
    std::unique_ptr<std::array<Callback, kCallbackCount>> pending;
    std::uint8_t pendingMask = 0;

    TweenId id;

    /// Builds the plugin in place when it fits, on the heap otherwise.
    template <class P, class... A>
    P* EmplacePlugin(A&&... args) {
        DestroyPlugin();
        P* p;
        if constexpr (sizeof(P) <= kInlinePlugin && alignof(P) <= 16) {
            p = new (pluginStorage) P(std::forward<A>(args)...);
            pluginInline = true;
        } else {
            p = new P(std::forward<A>(args)...);
            pluginInline = false;
        }
        plugin = p;
        return p;
    }
    void DestroyPlugin() {
        floatValue = false;
        if (!plugin) return;
        if (pluginInline) plugin->~Plugin();
        else delete plugin;
        plugin = nullptr;
        pluginInline = false;
    }
    /// Back to a free slot (keeps the index).
    void Reset();
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(Core, pluginStorage) == 64, "the hot state of a tween fills one cache line");
static_assert(offsetof(Core, items) + 2 * sizeof(void*) <= offsetof(Core, pluginStorage) + Core::kInlinePlugin + 64,
              "what a kill reads shares the first cold line");
#pragma GCC diagnostic pop

/// The float lane: a running top-level float tween without callbacks, with a built-in ease that takes no
/// parameters, is moved from compact records beside the active list (same index) instead of from its record,
/// loop ends included. The records are split by how often a pass reads them: LaneTag (all the general path
/// reads) and LaneHot every move, LaneCold only at loop ends, when settled, and for delayed or incremental
/// tweens. While in the lane, the lane's time and loop are the tween's: every other path settles the tween
/// first (Manager::Settle writes them back and takes it out of the lane); the pass puts it back once it moves
/// plainly again. A lane move does what the general move does for such a tween, with the same arithmetic, so
/// values do not depend on which path ran.
using SetterCall = decltype(FloatSetter::call);
using LaneRun = std::uint8_t;  // 1 + ease * 3 + loop type; 0 = not in the lane
struct LaneTag {
    enum Flag : std::uint8_t { kBack = 1, kShifted = 2, kSnapping = 4, kUnscaled = 8, kDelayed = 16, kInPlace = 32 };
    LaneRun run = 0;
    std::uint8_t flags = 0;     // kBack: an odd yoyo loop; kShifted: add LaneCold::shift; kInPlace: a float store
    std::uint16_t setter = 0;   // the setter's call, in the manager's table (unless in place)
};
struct LaneHot {
    float time = 0.0f;       // timeline time, delay included
    float limit = 0.0f;      // a move to a time below this stays in the current loop and before the end
    float loopStart = 0.0f;  // the current loop's start, in time after the delay
    float duration = 0.0f;
    float start = 0.0f;
    float end = 0.0f;
    alignas(8) unsigned char closure[FloatSetter::kSize] = {};  // the setter's (a float's address when in place)
};
static_assert(sizeof(LaneHot) == 32, "two hot lane records a cache line");
struct LaneCold {
    float delay = 0.0f;
    float shift = 0.0f;  // incremental loops after the first: what the loops done add
    float loopEnd = 0.0f;
    float total = 0.0f;  // timeline end (infinity for infinite loops)
    int loop = 0;
    int loops = 1;
    std::uint32_t settledMoves = 0;  // the record's move count when it was settled
};

/// Owns every tween; runs the passes. One per process, following the current runtime.
class Manager {
public:
    static Manager& Get();

    // --- handles ---
    /// Live record of a handle, or null (settled: out of the float lane). Follows the current runtime first.
    Core* Find(const Tween& t);
    /// Takes a tween out of the float lane, its time written back (no-op when it is not in the lane).
    void Settle(Core& c) {
        if (c.inLane) SettleLane(c, c.activeSlot);
    }
    Core* Create(Kind kind);
    Tween HandleOf(const Core& c) const { return TweenAccess::Make(c.index, c.serial); }

    // --- operations ---
    void Kill(Core& c, bool complete);
    void Complete(Core& c);
    void Rewind(Core& c, bool includeDelay);
    void GotoUser(Core& c, float seconds, bool andPlay);
    void SetTarget(Core& c, const Engine::Object* target);
    void SetCallback(Core& c, CallbackSlot slot, Callback fn);
    void AddListener(Core& c, std::function<void(TweenStatus)> fn);
    bool Insert(Core& seq, float at, Core* child, Callback cb);
    void AppendInterval(Core& seq, float seconds);
    void PrependInterval(Core& seq, float seconds);

    // --- globals ---
    /// Calls fn on every live top-level tween existing at the call (settled); counts those for which fn
    /// returned true.
    template <class Fn>
    int ForEachTop(Fn&& fn);
    /// Same, restricted to tweens with this id or target.
    template <class Fn>
    int ForEachMatching(const TweenId& id, Fn&& fn);
    int KillAll(bool complete);
    void Clear();
    void SetCapacity(int tweens);
    void Update(float dt, float unscaledDt);
    int CountActive(bool playingOnly);

    Ease defaultEase = Ease::OutQuad;
    Engine::RandomGenerator random{0};

    // --- timeline helpers used by plugins and handles ---
    static float TotalTime(const Core& c);
    float EaseValue(const Core& c, float t) const;

    /// Drops every tween without callbacks (the world they would call into is gone).
    void DropAll();
    void EnsureAttached();

private:
    Manager() = default;

    struct LoopPos {
        int loop = 0;
        float pos = 0.0f;
        bool complete = false;
    };
    static LoopPos At(Core& c, float t);
    bool Goto(Core& c, float to, bool fire);
    bool MoveWithinLoop(Core& c, float step);
    void SettleLane(Core& c, std::size_t slot);
    /// Puts the top-level tween at `slot` of the active list, which has just moved, into the float lane
    /// when it qualifies.
    void EnterLane(Core& c, std::size_t slot);
    /// Moves the lane records from `i` on while they are of run R and their move stays inside their loop
    /// (setters called in order); returns where it stopped. kPlain: only records without a delay, snapping
    /// or unscaled time (it stops at any other).
    template <LaneRun R, bool kPlain>
    std::size_t MoveLaneRun(std::size_t i, std::size_t last, float dt, float unscaledDt);
    using LaneRunMover = std::size_t (Manager::*)(std::size_t, std::size_t, float, float);
    template <bool kPlain, std::size_t... I>
    static constexpr std::array<LaneRunMover, sizeof...(I)> LaneRunMovers(std::index_sequence<I...>);
    /// A lane setter threw: logged, its tween killed (as for any tween whose setter throws in the pass).
    void LaneSetterThrew(std::size_t slot);
    void ResizeLane(std::size_t n);
    /// The index of a setter call in setterCalls_ (added when new); false when the table is full.
    bool SetterIndex(SetterCall call, std::uint16_t& index);
    /// A lane move across one loop end (the end of the loop left is applied first, as the general path does);
    /// false = not such a move (the tween completes, or crosses several loop ends): the general path moves it.
    bool WrapLane(std::size_t slot, float dt, float unscaledDt);
    /// The rest of a lane wrap, on the record, after the setter reached its own tween (settling it).
    void FinishWrap(std::size_t slot, int loop, float t1);
    template <bool kSettleAll, class Fn>
    int VisitTop(Fn&& fn);
    bool Startup(Core& c);
    void Advance(Core& c, int loop, float pos, bool fire);
    void ApplyTweener(Core& c, int loop, float pos);
    float MapSequence(const Core& c, int loop, float pos) const;
    void MoveChildren(Core& seq, float to, bool fire);
    void RewindChildren(Core& seq);
    void KillCore(Core& c, bool fire);
    void Resolve(Core& c, TweenStatus status);
    /// Calls a callback if set (exceptions logged). Inline test first: most tweens have few callbacks.
    void Invoke(Core& c, CallbackSlot slot) {
        if (c.callbackMask & (1u << slot)) InvokeSet(c, slot);
    }
    void InvokeSet(Core& c, CallbackSlot slot);
    void Release(Core& c);
    void Sweep();
    void OnObjectDestroyed(Engine::Object& obj);
    void Detach();
    /// Runs fn; an exception from a getter, setter or ease is logged and kills the tween.
    template <class Fn>
    void Guarded(Core& c, Fn&& fn);

    // Records live in blocks (stable addresses, neighbours in memory); slot i is blocks_[i / kBlock][i % kBlock].
    static constexpr std::uint32_t kBlock = 256;
    Core& Slot(std::uint32_t index) { return blocks_[index / kBlock][index % kBlock]; }
    std::vector<std::unique_ptr<Core[]>> blocks_;
    std::uint32_t slotCount_ = 0;  // slots handed out so far (free or used)
    std::vector<std::uint32_t> free_;
    std::vector<Core*> active_;  // top-level tweens in creation order; null = removed (swept later)
    // The float lane, beside active_ (same index).
    std::vector<LaneTag> laneTag_;
    std::vector<LaneHot> lane_;
    std::vector<LaneCold> laneCold_;
    // The setter calls lane records name by index (a handful of distinct ones in a program, never dropped).
    std::vector<SetterCall> setterCalls_;
    std::unordered_map<SetterCall, std::uint16_t> setterIndex_;
    std::uint16_t lastSetter_ = 0;
    /// Live tweens of each target, so a destroyed target costs only its own tweens.
    TargetTable targetTweens_;
    std::vector<std::uint32_t> killScratch_;  // slots a destroy notification kills (nested ones stack up)
    void ListTarget(Core& c);
    void UnlistTarget(Core& c);
    std::uint32_t nextSerial_ = 1;
    bool updating_ = false;
    int busy_ = 0;        // user callbacks running outside a pass
    bool dirty_ = false;  // something to sweep

    // Attachment to the runtime.
    Engine::Runtime* runtime_ = nullptr;
    std::weak_ptr<void> sentinel_;  // alive while our phase hook is installed
    Engine::HookHandle hook_;
    Engine::Connection destroyed_;
    bool attached_ = false;
    bool dropOnAttach_ = false;  // tweens present at the next attach belong to an earlier world
};

template <bool kSettleAll, class Fn>
int Manager::VisitTop(Fn&& fn) {
    EnsureAttached();
    int count = 0;
    // Index loop up to the current count: tweens created by callbacks are not visited.
    const std::size_t n = active_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Core* c = active_[i];
        if (!c || !c->alive) continue;
        if constexpr (kSettleAll) Settle(*c);
        if (fn(*c)) ++count;
    }
    Sweep();
    return count;
}

template <class Fn>
int Manager::ForEachTop(Fn&& fn) {
    return VisitTop<true>(std::forward<Fn>(fn));
}

template <class Fn>
int Manager::ForEachMatching(const TweenId& id, Fn&& fn) {
    if (id.empty()) return 0;
    // Only the matching tweens are settled: a frequent query leaves the others in the lane.
    return VisitTop<false>([&](Core& c) {
        bool match = c.id == id;
        if (!match && id.kind() == TweenId::Kind::Pointer && c.hasTarget)
            match = static_cast<const void*>(c.targetRaw) == id.pointer();
        if (!match) return false;
        Settle(c);
        return fn(c);
    });
}

}  // namespace detail
}  // namespace Tweening

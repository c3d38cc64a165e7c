#pragma once
// Tweens and sequences: values driven over simulated time through a getter and a setter.
//
// Frame integration: the library registers itself on the current runtime's Phase::Update hooks with order
// kUpdateHookOrder, which runs after task / routine resumption (lower orders). Scaled tweens advance by the
// frame's deltaTime, unscaled ones (SetUpdate(true)) by unscaledDeltaTime. A tween created before the tween
// pass of a frame advances in that frame's pass by the full frame length.
//
// Timeline of one tween: [delay][loop 1][loop 2]...; each loop lasts Duration(false) seconds. A tween reads
// its start value (and computes relative ends and speed-based durations) at the moment its delay is over.
// A zero-length tween lands on its end value on the next tween pass and still fires its callbacks.
//
// Callback order in one update: OnStart (first start only), value applied, OnUpdate, then OnStepComplete
// for every loop that ended (loops ended inside one update fire in order), then OnComplete; a completed
// tween with auto-kill (the default) is then killed, which fires OnKill.
//
// List policy (safe to create, kill, complete or restart tweens from inside any callback):
//  - a tween created during a pass starts on the next pass;
//  - a killed tween is marked dead at once (its handle reads inactive) and its memory is reclaimed after
//    the pass;
//  - a callback that restarts, rewinds or moves its own tween takes precedence over the rest of the update
//    (no auto-kill after an OnComplete that restarted the tween).
// Tweens bound to an engine object (SetTarget, and every shortcut) are killed (not completed) when the
// object is destroyed. Killing resolves finish listeners as Killed, so awaiters never hang.
// When the runtime that drove the tweens goes away, its tweens are dropped without callbacks.
//
// Main thread only. Handles are cheap generational values; every operation on a dead or empty handle is
// harmless (queries read false / 0).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/curve.h"
#include "engine/math.h"
#include "engine/object.h"
#include "tween/ease.h"

namespace Tweening {

/// How a tween plays its loops: from the start each time, back and forth, or each loop continuing
/// from where the previous ended (adds end - start every loop).
enum class LoopType : std::uint8_t { Restart, Yoyo, Incremental };

/// Rotation paths for Euler-angle rotations.
///  Fast: each axis takes the shorter way (never more than 180 degrees);
///  FastBeyond360: the angles are interpolated as given (full turns possible);
///  WorldAxisAdd / LocalAxisAdd: the given angles are added to the current rotation about world / own axes.
enum class RotateMode : std::uint8_t { Fast, FastBeyond360, WorldAxisAdd, LocalAxisAdd };

/// How a tween ended, as reported to finish listeners.
enum class TweenStatus { Completed, Killed };

/// Order of the tween pass among Phase::Update hooks (task resumption uses lower orders and runs first).
inline constexpr int kUpdateHookOrder = 1000;

/// No-argument callback.
using Callback = std::function<void()>;

/// Tag for filtered operations and SetId: an int, a text or an object address. A pointer id also matches
/// tweens whose target is that object.
class TweenId {
public:
    enum class Kind : std::uint8_t { None, Int, Text, Pointer };

    TweenId() = default;
    TweenId(std::nullptr_t) {}                                                              // NOLINT
    TweenId(int value) : kind_(Kind::Int), int_(value) {}                                   // NOLINT
    TweenId(std::string_view text) : kind_(Kind::Text), text_(text) {}                      // NOLINT
    TweenId(const char* text) : kind_(text ? Kind::Text : Kind::None), text_(text ? text : "") {}  // NOLINT
    TweenId(const std::string& text) : kind_(Kind::Text), text_(text) {}                   // NOLINT
    TweenId(const void* pointer) : kind_(pointer ? Kind::Pointer : Kind::None), ptr_(pointer) {}  // NOLINT

    Kind kind() const { return kind_; }
    int intValue() const { return int_; }
    std::string_view text() const { return text_; }
    const void* pointer() const { return ptr_; }
    bool empty() const { return kind_ == Kind::None; }

    friend bool operator==(const TweenId& a, const TweenId& b) {
        if (a.kind_ != b.kind_) return false;
        switch (a.kind_) {
            case Kind::None: return true;
            case Kind::Int: return a.int_ == b.int_;
            case Kind::Text: return a.text_ == b.text_;
            case Kind::Pointer: return a.ptr_ == b.ptr_;
        }
        return false;
    }

private:
    Kind kind_ = Kind::None;
    int int_ = 0;
    std::string text_;
    const void* ptr_ = nullptr;
};

class Sequence;

/// Handle to a tween or a sequence. Setters return the handle for chaining. Everything may be called from
/// inside tween callbacks. Timing options (delay, loops, speed-based, from) only take effect before the
/// tween starts; a tween nested in a sequence is controlled by its sequence (its own Kill / Pause / Play /
/// Complete / Restart / Rewind / Goto are refused with a warning).
class Tween {
public:
    /// An empty handle (inactive).
    Tween() = default;

    // --- state ---
    /// True until the tween is killed (a completed tween without auto-kill stays active).
    bool IsActive() const;
    /// Active, not paused and not complete.
    bool IsPlaying() const;
    /// True once every loop has played (stays true for a tween without auto-kill until rewound).
    bool IsComplete() const;
    bool IsSequence() const;
    /// True when owned by a sequence.
    bool IsNested() const;
    /// Seconds played after the delay: over all loops, or within the current loop.
    float Elapsed(bool includeLoops = true) const;
    /// Length of one loop, or of all loops (infinity for infinite loops). Speed-based tweens know their
    /// length only once started (before that this reads the speed).
    float Duration(bool includeLoops = true) const;
    float Delay() const;
    /// Loops fully played.
    int CompletedLoops() const;
    /// Loop count (-1 = infinite).
    int Loops() const;

    // --- options ---
    /// Built-in ease with default parameters.
    Tween SetEase(Ease ease);
    /// overshootOrAmplitude: overshoot for Back, amplitude for Elastic.
    Tween SetEase(Ease ease, float overshootOrAmplitude);
    /// Elastic amplitude and period (period 0 = the ease's default).
    Tween SetEase(Ease ease, float amplitude, float period);
    /// Curve ease: normalised time t reads the curve at t * (time of its last key). An empty curve or one
    /// whose last key is at time <= 0 is refused (warning; ease unchanged).
    Tween SetEase(const Engine::AnimationCurve& curve);
    /// Custom ease function (t in [0, 1] -> progress). An empty function is refused (warning).
    Tween SetEase(EaseFunction ease);
    /// Seconds before the first loop starts (negative or non-finite: 0).
    Tween SetDelay(float seconds);
    /// Number of loops (-1, or any negative, = infinite; 0 counts as 1). Infinite loops of a zero-length tween are refused
    /// (warning; one loop).
    Tween SetLoops(int loops, LoopType type = LoopType::Restart);
    /// The end value is taken as an offset from the start value.
    Tween SetRelative(bool relative = true);
    /// Turns a To tween into a From tween: the current value becomes the end, the given end value (an
    /// offset from the current value when relative) becomes the start and is applied at once.
    Tween From(bool relative = false);
    /// The duration argument is a speed (units, or degrees, per second); the duration is distance / speed
    /// computed at start. Refused (warning) inside sequences.
    Tween SetSpeedBased(bool speedBased = true);
    /// true: advance with unscaled time (ignores the time scale).
    Tween SetUpdate(bool unscaledTime);
    /// Tag for the filtered global operations.
    Tween SetId(TweenId id);
    /// Binds the tween to an engine object (not owned): the tween dies with it, and the object's address
    /// works as a filter for the global operations. A null or dead object clears the target.
    Tween SetTarget(const Engine::Object* target);
    /// Whether the tween is killed once complete (default true).
    Tween SetAutoKill(bool autoKill = true);
    /// Rounds tweened components to whole numbers (float and vector tweens).
    Tween SetSnapping(bool snapping = true);

    // --- callbacks (setting one replaces the previous one; safe from inside that very callback) ---
    Tween OnStart(Callback fn);
    Tween OnUpdate(Callback fn);
    Tween OnStepComplete(Callback fn);
    Tween OnComplete(Callback fn);
    Tween OnKill(Callback fn);
    /// Adds a one-shot listener told how the tween ended (several may be added). Called at once with
    /// Completed when the tween is already complete, with Killed when the handle is inactive.
    Tween AddFinishListener(std::function<void(TweenStatus)> fn);

    // --- control ---
    /// Kills the tween, after completing it when asked (complete: fires OnComplete; OnKill always fires).
    void Kill(bool complete = false);
    /// Jumps to the end, firing the callbacks on the way (an infinite tween ends at the end of its current
    /// loop). Then auto-kills as usual.
    void Complete();
    void Pause();
    void Play();
    void TogglePause();
    /// Back to the start (includeDelay: before the delay) and playing.
    void Restart(bool includeDelay = true);
    /// Back to the start (includeDelay: before the delay), start values applied, paused.
    void Rewind(bool includeDelay = true);
    /// Moves to a time after the delay (over all loops) without firing callbacks; a tween that lands on its
    /// end is complete (and auto-killed). Paused unless andPlay.
    void Goto(float seconds, bool andPlay = false);

    /// Identity of the handle (0 for an empty one).
    std::uint64_t handleValue() const { return (static_cast<std::uint64_t>(serial_) << 32) | index_; }
    explicit operator bool() const { return IsActive(); }
    friend bool operator==(const Tween& a, const Tween& b) { return a.index_ == b.index_ && a.serial_ == b.serial_; }

protected:
    friend struct TweenAccess;
    std::uint32_t index_ = 0;
    std::uint32_t serial_ = 0;
};

/// A tween made of other tweens placed on a timeline. Children must be fresh (never updated, not in another
/// sequence); a sequence can only be filled before it starts. A child's span is its delay plus all its loops
/// (infinite children are refused). The sequence's own ease (default Linear) maps its time before it is
/// handed to the children. Incremental loops of a sequence play like Restart.
class Sequence : public Tween {
public:
    Sequence() = default;

    /// Adds t at the current end.
    Sequence Append(Tween t);
    /// Adds t at the start of the item added last (tween, callback or interval).
    Sequence Join(Tween t);
    /// Adds t at a time (seconds from the sequence start; negative: 0).
    Sequence Insert(float atSeconds, Tween t);
    /// Adds an empty stretch at the end.
    Sequence AppendInterval(float seconds);
    /// Adds an empty stretch at the start (everything moves later).
    Sequence PrependInterval(float seconds);
    /// Adds a callback at the current end.
    Sequence AppendCallback(Callback fn);
    /// Adds a callback at a time.
    Sequence InsertCallback(float atSeconds, Callback fn);

    // Chaining forms of the tween options (same meaning).
    Sequence SetEase(Ease ease) { Tween::SetEase(ease); return *this; }
    Sequence SetEase(Ease ease, float overshootOrAmplitude) { Tween::SetEase(ease, overshootOrAmplitude); return *this; }
    Sequence SetEase(const Engine::AnimationCurve& curve) { Tween::SetEase(curve); return *this; }
    Sequence SetEase(EaseFunction ease) { Tween::SetEase(std::move(ease)); return *this; }
    Sequence SetDelay(float seconds) { Tween::SetDelay(seconds); return *this; }
    Sequence SetLoops(int loops, LoopType type = LoopType::Restart) { Tween::SetLoops(loops, type); return *this; }
    Sequence SetUpdate(bool unscaledTime) { Tween::SetUpdate(unscaledTime); return *this; }
    Sequence SetId(TweenId id) { Tween::SetId(std::move(id)); return *this; }
    Sequence SetTarget(const Engine::Object* target) { Tween::SetTarget(target); return *this; }
    Sequence SetAutoKill(bool autoKill = true) { Tween::SetAutoKill(autoKill); return *this; }
    Sequence OnStart(Callback fn) { Tween::OnStart(std::move(fn)); return *this; }
    Sequence OnUpdate(Callback fn) { Tween::OnUpdate(std::move(fn)); return *this; }
    Sequence OnStepComplete(Callback fn) { Tween::OnStepComplete(std::move(fn)); return *this; }
    Sequence OnComplete(Callback fn) { Tween::OnComplete(std::move(fn)); return *this; }
    Sequence OnKill(Callback fn) { Tween::OnKill(std::move(fn)); return *this; }

private:
    friend struct TweenAccess;
};

/// A new empty sequence (playing; it starts on the next tween pass). Callback-safe.
Sequence NewSequence();

namespace detail {
template <class T>
using TweenValue = std::conditional_t<std::is_arithmetic_v<T>, float, T>;
template <class T>
inline constexpr bool kTweenable =
    std::is_same_v<T, float> || std::is_same_v<T, Engine::Vector2> || std::is_same_v<T, Engine::Vector3> ||
    std::is_same_v<T, Engine::Vector4> || std::is_same_v<T, Engine::Color> || std::is_same_v<T, Engine::Quaternion>;

/// A copy of a float setter that the tween pass can call without going through std::function: a
/// pointer-sized, trivially copyable callable whose call operator is const (so a copy behaves exactly as the
/// original), kept by value. `call` is null for any other setter.
struct FloatSetter {
    static constexpr std::size_t kSize = 8;
    void (*call)(const void* closure, float value) = nullptr;
    alignas(8) unsigned char closure[kSize] = {};
};
template <class S>
FloatSetter MakeFloatSetter(const S& setter) {
    FloatSetter f;
    if constexpr (std::is_trivially_copyable_v<S> && sizeof(S) <= FloatSetter::kSize && alignof(S) <= 8 &&
                  std::is_invocable_v<const S&, float>) {
        f.call = [](const void* closure, float value) { (*static_cast<const S*>(closure))(value); };
        std::memcpy(f.closure, static_cast<const void*>(&setter), sizeof(S));
    }
    return f;
}

Tween CreateValueTween(std::function<float()> get, std::function<void(float)> set, float end, float duration,
                       const FloatSetter& direct = {});
Tween CreateValueTween(std::function<Engine::Vector2()> get, std::function<void(Engine::Vector2)> set,
                       Engine::Vector2 end, float duration);
Tween CreateValueTween(std::function<Engine::Vector3()> get, std::function<void(Engine::Vector3)> set,
                       Engine::Vector3 end, float duration);
Tween CreateValueTween(std::function<Engine::Vector4()> get, std::function<void(Engine::Vector4)> set,
                       Engine::Vector4 end, float duration);
Tween CreateValueTween(std::function<Engine::Color()> get, std::function<void(Engine::Color)> set,
                       Engine::Color end, float duration);
/// Quaternions take the shorter arc (spherical interpolation).
Tween CreateValueTween(std::function<Engine::Quaternion()> get, std::function<void(Engine::Quaternion)> set,
                       Engine::Quaternion end, float duration);
}  // namespace detail

/// Tweens a value of type float, Vector2, Vector3, Vector4, Color or Quaternion from its value at start
/// (read through getter) to endValue in duration seconds, writing through setter. The getter and setter are
/// owned by the tween. A missing getter / setter or a bad duration logs an error (empty handle, or 0 s).
/// Callback-safe.
template <class Getter, class Setter, class T>
Tween To(Getter&& getter, Setter&& setter, const T& endValue, float duration) {
    using V = detail::TweenValue<T>;
    static_assert(detail::kTweenable<V>, "Tweening::To: the value must be float, Vector2, Vector3, Vector4, Color or Quaternion");
    if constexpr (std::is_same_v<V, float>) {
        const detail::FloatSetter direct = detail::MakeFloatSetter(setter);
        return detail::CreateValueTween(std::function<float()>(std::forward<Getter>(getter)),
                                        std::function<void(float)>(std::forward<Setter>(setter)), V(endValue),
                                        duration, direct);
    } else {
        return detail::CreateValueTween(std::function<V()>(std::forward<Getter>(getter)),
                                        std::function<void(V)>(std::forward<Setter>(setter)), V(endValue), duration);
    }
}

/// Tweens a float in place: *value from its value at start to endValue in duration seconds. The cheapest
/// float tween (the pass writes the float directly). The float must outlive the tween (SetTarget binds the
/// tween to an object it lives in). A null pointer or a bad duration logs an error (empty handle, or 0 s).
/// Callback-safe.
Tween To(float* value, float endValue, float duration);

// --- global operations (callback-safe; filtered ones act on top-level tweens and sequences only and return
// how many they touched) ---

/// Kills every tween, completing them first when asked.
int KillAll(bool complete = false);
/// Kills the tweens with this id, or whose target is this object.
int Kill(const TweenId& idOrTarget, bool complete = false);
/// Completes the tweens with this id / target.
int Complete(const TweenId& idOrTarget);
int Pause(const TweenId& idOrTarget);
int Play(const TweenId& idOrTarget);
int PauseAll();
int PlayAll();
/// True when an active tween has this id / target (and, when asked, is playing).
bool IsTweening(const TweenId& idOrTarget, bool alsoCheckIfPlaying = false);
/// Top-level tweens and sequences that are active, not paused and not complete.
int TotalPlayingTweens();
/// Top-level tweens and sequences that are active.
int TotalActiveTweens();
/// Kills every tween without completing it (OnKill fires, finish listeners get Killed) and resets the
/// settings (default ease OutQuad, shake random seed 0).
void Clear();
/// Reserves room for this many tweens (a hint; the library grows as needed).
void SetCapacity(int tweens, int sequences);
/// Ease given to tweens created from now on (OutQuad until changed). Sequences always start Linear.
void SetDefaultEase(Ease ease);
Ease DefaultEase();
/// Seeds the generator used by shakes (the library's own; the engine's shared generator is not touched).
void SetRandomSeed(int seed);
/// One tween pass by hand (the runtime's hook calls this every frame). Refused (error) from inside a pass.
void Update(float deltaTime, float unscaledDeltaTime);

}  // namespace Tweening

// Public handle operations and global functions.

#include <cmath>
#include <string>

#include "core.h"
#include "engine/log.h"
#include "plugins.h"

namespace Tweening {

using detail::Core;
using detail::Kind;
using detail::Manager;

namespace {

// Each operation below asks the manager again for the record behind its handle and holds no
// pointer between calls. A null result means the handle no longer names a live tween, and the call
// then does nothing or returns a neutral value.
Manager& M() { return Manager::Get(); }

// Returns false so that a guard can log and refuse in a single return statement, as
// CanChangeTiming does.
bool Warn(const char* message) {
    Engine::Debug::LogWarning(std::string("Tweening: ") + message);
    return false;
}

// Options that shape the timeline are fixed once the tween starts or joins a sequence.
bool CanChangeTiming(const Core& c, const char* what) {
    if (c.started) return Warn((std::string(what) + " ignored: the tween has already started").c_str());
    if (c.nested) return Warn((std::string(what) + " ignored: the tween is inside a sequence").c_str());
    return true;
}

}  // namespace

// --- state ---

bool Tween::IsActive() const { return M().Find(*this) != nullptr; }

// The tween's own complete flag is tested before climbing, so a finished child reports false even
// while its sequence still runs. Its own playing flag counts only when it has no parent.
bool Tween::IsPlaying() const {
    const Core* c = M().Find(*this);
    if (!c || c->complete) return false;
    // A nested tween plays while its top-level sequence plays.
    while (c->parent) c = c->parent;
    return c->playing && !c->complete;
}

bool Tween::IsComplete() const {
    const Core* c = M().Find(*this);
    return c && c->complete;
}

bool Tween::IsSequence() const {
    const Core* c = M().Find(*this);
    return c && c->kind == Kind::Sequence;
}

bool Tween::IsNested() const {
    const Core* c = M().Find(*this);
    return c && c->nested;
}

float Tween::Elapsed(bool includeLoops) const {
    const Core* c = M().Find(*this);
    if (!c) return 0.0f;
    const float played = std::max(0.0f, c->time - c->delay);
    // The negated comparison catches a zero duration and NaN alike, which keeps the division below
    // from running on them.
    if (includeLoops || !(c->duration > 0.0f)) return includeLoops ? played : 0.0f;
    // A finished tween stands at a whole number of loops, which the folding below would turn into
    // 0 instead of the full length.
    if (c->complete) return c->duration;
    return played - std::floor(played / c->duration) * c->duration;
}

float Tween::Duration(bool includeLoops) const {
    const Core* c = M().Find(*this);
    if (!c) return 0.0f;
    if (!includeLoops) return c->duration;
    // The total counts the delay as well, so it is taken off to leave the looping part alone.
    return Manager::TotalTime(*c) - c->delay;
}

float Tween::Delay() const {
    const Core* c = M().Find(*this);
    return c ? c->delay : 0.0f;
}

int Tween::CompletedLoops() const {
    const Core* c = M().Find(*this);
    if (!c) return 0;
    // A completed tween reports its configured count instead of dividing times, so rounding cannot
    // lose the last loop. An endless one (negative loops) has no such count and gives 0.
    if (c->complete) return c->loops < 0 ? 0 : c->loops;
    if (!(c->duration > 0.0f)) return 0;
    const float played = std::max(0.0f, c->time - c->delay);
    const double q = std::floor(static_cast<double>(played) / c->duration);
    // Converting a double beyond the range of int is undefined, so huge quotients stop at
    // 2000000000. An ordinary case: time 7, delay 1 and duration 2 give floor(6 / 2) = 3.
    return q > 2e9 ? 2000000000 : static_cast<int>(q);
}

int Tween::Loops() const {
    const Core* c = M().Find(*this);
    return c ? c->loops : 0;
}

// --- options ---

Tween Tween::SetEase(Ease ease) { return SetEase(ease, kDefaultOvershoot); }

Tween Tween::SetEase(Ease ease, float overshootOrAmplitude) {
    if (Core* c = M().Find(*this)) {
        c->easeMode = detail::EaseMode::Builtin;
        c->ease = ease;
        // One argument serves as overshoot or as amplitude. The default overshoot, which the
        // shorter overload passes, stands for "nothing given" and selects the default amplitude.
        // The match is exact, so passing that same number by hand has the same effect.
        const bool isDefault = overshootOrAmplitude == kDefaultOvershoot;
        c->overshoot = overshootOrAmplitude;
        c->amplitude = isDefault ? kDefaultAmplitude : overshootOrAmplitude;
        c->period = 0.0f;
        // Only one source of easing stays set: each overload drops what the others stored, which
        // also releases whatever the old function captured.
        c->curve.reset();
        c->easeFn = nullptr;
    }
    return *this;
}

Tween Tween::SetEase(Ease ease, float amplitude, float period) {
    if (Core* c = M().Find(*this)) {
        c->easeMode = detail::EaseMode::Builtin;
        c->ease = ease;
        c->overshoot = amplitude;
        c->amplitude = amplitude;
        // A negative, zero or non-finite period becomes 0, the same value the overload without a
        // period stores.
        c->period = std::isfinite(period) && period > 0.0f ? period : 0.0f;
        c->curve.reset();
        c->easeFn = nullptr;
    }
    return *this;
}

Tween Tween::SetEase(const Engine::AnimationCurve& curve) {
    if (Core* c = M().Find(*this)) {
        // The time of the last key serves as the curve's length. An empty curve gives 0 and is
        // refused by the next test, before anything in the tween has changed.
        const float last = curve.length() > 0 ? curve[curve.length() - 1].time : 0.0f;
        if (!(last > 0.0f) || !std::isfinite(last)) {
            Warn("an ease curve needs keys up to a positive time; ease unchanged");
            return *this;
        }
        c->easeMode = detail::EaseMode::Curve;
        // The tween holds its own curve object, so the caller's may go out of scope while the
        // tween still runs.
        c->curve = std::make_shared<const Engine::AnimationCurve>(curve);
        c->curveLength = last;
        c->easeFn = nullptr;
    }
    return *this;
}

Tween Tween::SetEase(EaseFunction ease) {
    if (Core* c = M().Find(*this)) {
        // Tested before any write, so a refused function leaves the previous ease whole.
        if (!ease) {
            Warn("empty ease function; ease unchanged");
            return *this;
        }
        c->easeMode = detail::EaseMode::Function;
        c->easeFn = std::move(ease);
        c->curve.reset();
    }
    return *this;
}

Tween Tween::SetDelay(float seconds) {
    // The guard runs only for a live tween, so a dead handle is ignored without a warning.
    if (Core* c = M().Find(*this); c && CanChangeTiming(*c, "SetDelay")) {
        // Negative, NaN and infinite delays all become 0.
        c->delay = std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f;
    }
    return *this;
}

Tween Tween::SetLoops(int loops, LoopType type) {
    if (Core* c = M().Find(*this); c && CanChangeTiming(*c, "SetLoops")) {
        // Brings odd counts into range: 0 becomes 1, and anything below -1, such as -5, becomes -1
        // (endless).
        if (loops == 0 || loops < -1) loops = loops < 0 ? -1 : 1;
        // Sequences are let through because their duration still grows as tweens are added. The
        // speed-based flag is read as it stands now, so on a zero-length tween SetSpeedBased has
        // to come before SetLoops(-1), or one loop is stored.
        if (loops < 0 && !(c->duration > 0.0f) && !c->speedBased && c->kind == Kind::Tweener) {
            Warn("infinite loops of a zero-length tween would never end; one loop used");
            loops = 1;
        }
        c->loops = loops;
        c->loopType = type;
    }
    return *this;
}

Tween Tween::SetRelative(bool relative) {
    if (Core* c = M().Find(*this); c && CanChangeTiming(*c, "SetRelative")) {
        if (c->kind == Kind::Sequence || !c->plugin || !c->plugin->SupportsRelative())
            Warn("SetRelative has no meaning for this tween; ignored");
        else
            c->relative = relative;
    }
    return *this;
}

Tween Tween::From(bool relative) {
    Core* c = M().Find(*this);
    if (!c || !CanChangeTiming(*c, "From")) return *this;
    // The starting value is applied once; a second call changes nothing, even with another value
    // of relative.
    if (c->fromApplied) return *this;
    if (c->kind == Kind::Sequence || !c->plugin) {
        Warn("From has no meaning for a sequence; ignored");
        return *this;
    }
    // A tween that had a target and now reads null has lost it, so the plugin is not asked to work
    // on it.
    if (c->hasTarget && !c->target) return *this;
    try {
        // The flag is set only after the plugin succeeds. When it declines or throws, the flag
        // stays false and From may be called again.
        if (c->plugin->ApplyFrom(*c, relative)) c->fromApplied = true;
        else Warn("From is not supported by this tween; ignored");
    } catch (...) {
        Engine::Debug::LogException(std::current_exception());
    }
    return *this;
}

Tween Tween::SetSpeedBased(bool speedBased) {
    if (Core* c = M().Find(*this); c && CanChangeTiming(*c, "SetSpeedBased")) {
        if (c->kind == Kind::Sequence) Warn("a sequence cannot be speed-based; ignored");
        else c->speedBased = speedBased;
    }
    return *this;
}

Tween Tween::SetUpdate(bool unscaledTime) {
    // No timing guard here: the clock may be switched after the start or inside a sequence.
    if (Core* c = M().Find(*this)) c->unscaled = unscaledTime;
    return *this;
}

Tween Tween::SetId(TweenId id) {
    if (Core* c = M().Find(*this)) c->id = std::move(id);
    return *this;
}

Tween Tween::SetTarget(const Engine::Object* target) {
    // Unlike the plain field writes around it, a change of target goes through the manager.
    if (Core* c = M().Find(*this)) M().SetTarget(*c, target);
    return *this;
}

Tween Tween::SetAutoKill(bool autoKill) {
    if (Core* c = M().Find(*this)) c->autoKill = autoKill;
    return *this;
}

Tween Tween::SetSnapping(bool snapping) {
    if (Core* c = M().Find(*this)) c->snapping = snapping;
    return *this;
}

// --- callbacks ---

Tween Tween::OnStart(Callback fn) {
    // On a dead handle the callback is dropped without being called, here and in the four setters
    // that follow. AddFinishListener is the one that still answers.
    if (Core* c = M().Find(*this)) M().SetCallback(*c, detail::kOnStart, std::move(fn));
    return *this;
}
Tween Tween::OnUpdate(Callback fn) {
    if (Core* c = M().Find(*this)) M().SetCallback(*c, detail::kOnUpdate, std::move(fn));
    return *this;
}
Tween Tween::OnStepComplete(Callback fn) {
    if (Core* c = M().Find(*this)) M().SetCallback(*c, detail::kOnStepComplete, std::move(fn));
    return *this;
}
Tween Tween::OnComplete(Callback fn) {
    if (Core* c = M().Find(*this)) M().SetCallback(*c, detail::kOnComplete, std::move(fn));
    return *this;
}
Tween Tween::OnKill(Callback fn) {
    if (Core* c = M().Find(*this)) M().SetCallback(*c, detail::kOnKill, std::move(fn));
    return *this;
}

Tween Tween::AddFinishListener(std::function<void(TweenStatus)> fn) {
    if (!fn) return *this;
    if (Core* c = M().Find(*this)) {
        M().AddListener(*c, std::move(fn));
    } else {
        // The tween is already gone, so the listener is told at once, inside this call, and
        // whoever waits on it is not left hanging. The status is Killed even if the tween had
        // completed before it went.
        try {
            fn(TweenStatus::Killed);
        } catch (...) {
            Engine::Debug::LogException(std::current_exception());
        }
    }
    return *this;
}

// --- control ---

void Tween::Kill(bool complete) {
    if (Core* c = M().Find(*this)) M().Kill(*c, complete);
}

void Tween::Complete() {
    if (Core* c = M().Find(*this)) M().Complete(*c);
}

void Tween::Pause() {
    if (Core* c = M().Find(*this)) {
        if (c->nested) Warn("a tween inside a sequence is controlled by its sequence; Pause ignored");
        else c->playing = false;
    }
}

void Tween::Play() {
    if (Core* c = M().Find(*this)) {
        if (c->nested) Warn("a tween inside a sequence is controlled by its sequence; Play ignored");
        else c->playing = true;
    }
}

void Tween::TogglePause() {
    if (Core* c = M().Find(*this)) {
        // Going through Pause and Play keeps their refusal of nested tweens; for those, the flag
        // only decides which warning appears.
        if (c->playing) Pause();
        else Play();
    }
}

void Tween::Restart(bool includeDelay) {
    Core* c = M().Find(*this);
    if (!c) return;
    if (c->nested) {
        Warn("a tween inside a sequence is controlled by its sequence; Restart ignored");
        return;
    }
    // The serial is noted before rewinding, because the record may be killed and taken by another
    // tween in the meantime.
    const std::uint32_t serial = c->serial;
    M().Rewind(*c, includeDelay);
    // Being alive is not enough, since the slot could now hold a different tween; only an
    // unchanged serial proves it is the same one, and only then is it set playing.
    if (c->alive && c->serial == serial) c->playing = true;
}

void Tween::Rewind(bool includeDelay) {
    if (Core* c = M().Find(*this)) M().Rewind(*c, includeDelay);
}

void Tween::Goto(float seconds, bool andPlay) {
    if (Core* c = M().Find(*this)) M().GotoUser(*c, seconds, andPlay);
}

// --- sequences ---

Sequence NewSequence() {
    Core* c = M().Create(Kind::Sequence);
    // The handle carries the slot index and serial, not a pointer, which lets a later lookup tell
    // a reused slot from the original.
    return TweenAccess::MakeSequence(c->index, c->serial);
}

Sequence Sequence::Append(Tween t) {
    if (Core* s = M().Find(*this)) {
        Core* child = M().Find(t);
        if (!child) Warn("Append of an inactive tween ignored");
        else M().Insert(*s, s->duration, child, nullptr);
    }
    return *this;
}

Sequence Sequence::Join(Tween t) {
    if (Core* s = M().Find(*this)) {
        Core* child = M().Find(t);
        if (!child) Warn("Join of an inactive tween ignored");
        else M().Insert(*s, s->lastInsertAt, child, nullptr);
    }
    return *this;
}

Sequence Sequence::Insert(float atSeconds, Tween t) {
    if (Core* s = M().Find(*this)) {
        Core* child = M().Find(t);
        if (!child) Warn("Insert of an inactive tween ignored");
        else M().Insert(*s, atSeconds, child, nullptr);
    }
    return *this;
}

Sequence Sequence::AppendInterval(float seconds) {
    if (Core* s = M().Find(*this)) M().AppendInterval(*s, seconds);
    return *this;
}

Sequence Sequence::PrependInterval(float seconds) {
    if (Core* s = M().Find(*this)) M().PrependInterval(*s, seconds);
    return *this;
}

Sequence Sequence::AppendCallback(Callback fn) {
    // A callback takes the same route as a tween, with a null child and the function in its place.
    if (Core* s = M().Find(*this)) M().Insert(*s, s->duration, nullptr, std::move(fn));
    return *this;
}

Sequence Sequence::InsertCallback(float atSeconds, Callback fn) {
    if (Core* s = M().Find(*this)) M().Insert(*s, atSeconds, nullptr, std::move(fn));
    return *this;
}

// --- globals ---

int KillAll(bool complete) { return M().KillAll(complete); }

int Kill(const TweenId& idOrTarget, bool complete) {
    // The lambda returns true for a tween it acted on and false for one it passed over, as in the
    // functions that follow.
    return M().ForEachMatching(idOrTarget, [&](Core& c) {
        M().Kill(c, complete);
        return true;
    });
}

int Complete(const TweenId& idOrTarget) {
    return M().ForEachMatching(idOrTarget, [&](Core& c) {
        if (c.complete) return false;
        M().Complete(c);
        return true;
    });
}

int Pause(const TweenId& idOrTarget) {
    return M().ForEachMatching(idOrTarget, [](Core& c) {
        if (!c.playing) return false;
        c.playing = false;
        return true;
    });
}

int Play(const TweenId& idOrTarget) {
    return M().ForEachMatching(idOrTarget, [](Core& c) {
        // Completed tweens are passed over, whereas the Play method on a handle sets the flag
        // without looking at completion.
        if (c.playing || c.complete) return false;
        c.playing = true;
        return true;
    });
}

int PauseAll() {
    // Top-level tweens are enough, because a nested one plays or rests with its outermost sequence
    // (see IsPlaying).
    return M().ForEachTop([](Core& c) {
        if (!c.playing) return false;
        c.playing = false;
        return true;
    });
}

int PlayAll() {
    return M().ForEachTop([](Core& c) {
        if (c.playing || c.complete) return false;
        c.playing = true;
        return true;
    });
}

bool IsTweening(const TweenId& idOrTarget, bool alsoCheckIfPlaying) {
    bool found = false;
    // The answer travels through found; the lambda changes no tween, so it returns false and the
    // returned number is ignored.
    M().ForEachMatching(idOrTarget, [&](Core& c) {
        if (!alsoCheckIfPlaying || (c.playing && !c.complete)) found = true;
        return false;
    });
    return found;
}

int TotalPlayingTweens() { return M().CountActive(true); }
int TotalActiveTweens() { return M().CountActive(false); }

void Clear() { M().Clear(); }

// Tweens and sequences share the same kind of record, so the two capacities are added: 200 and 50
// reserve 250. A negative sequence count adds nothing.
void SetCapacity(int tweens, int sequences) { M().SetCapacity(tweens + (sequences > 0 ? sequences : 0)); }

void SetDefaultEase(Ease ease) { M().defaultEase = ease; }
Ease DefaultEase() { return M().defaultEase; }

void SetRandomSeed(int seed) { M().random.InitState(seed); }

// Both time steps are handed over because each tween chooses between them through the flag set by
// SetUpdate.
void Update(float deltaTime, float unscaledDeltaTime) { M().Update(deltaTime, unscaledDeltaTime); }

}  // namespace Tweening

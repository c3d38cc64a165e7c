/*
 * Models a particle system as a few flags and two clocks, without tracking single particles: time_
 * is the place in the emission cycle, remaining_ the time until the last particle is gone. Play,
 * Stop, Pause and Clear pick their targets and change this state system by system, while Update
 * feeds scaled frame time to Advance. State changes end in RefreshHooks, which decides whether
 * Update is asked for at all. Particle hits come from outside through SendParticleCollision, which
 * calls the listeners on both objects.
 */
#include "effects/particles.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/runtime.h"
#include "engine/text.h"
#include "state.h"
#include "util.h"

namespace Effects {

void ParticleMainModule::Describe(Engine::TypeBuilder<ParticleMainModule>& t) {
    t.Name("Effects.ParticleMainModule")
        .Field("duration", &ParticleMainModule::duration)
        .Field("loop", &ParticleMainModule::loop)
        .Field("startLifetime", &ParticleMainModule::startLifetime)
        .Field("startColor", &ParticleMainModule::startColor)
        .Field("startSize", &ParticleMainModule::startSize)
        .Field("simulationSpeed", &ParticleMainModule::simulationSpeed)
        .Field("playOnAwake", &ParticleMainModule::playOnAwake)
        .Field("useUnscaledTime", &ParticleMainModule::useUnscaledTime);
}

void ParticleCollisionModule::Describe(Engine::TypeBuilder<ParticleCollisionModule>& t) {
    t.Name("Effects.ParticleCollisionModule").Field("enabled", &ParticleCollisionModule::enabled);
}

void ParticleSystem::Describe(Engine::TypeBuilder<ParticleSystem>& t) {
    t.Name("Effects.ParticleSystem").Field("main", &ParticleSystem::main_).Field("collision", &ParticleSystem::collision_);
}

ParticleSystem::ParticleSystem() = default;

// Yields 0 whatever the value is. One flag covers all module values, so after the first warning a
// second bad value of this system reads as 0 silently.
float ParticleSystem::Unsafe(float value) const {
    if (!warned_) {
        warned_ = true;
        detail::WarnOn(*this, "a module value " + Engine::ToText(value) + " is negative or not finite; it reads as 0.");
    }
    return 0.0f;
}

void ParticleSystem::Record(ParticleCallKind kind) { detail::AppendBounded(calls_, ParticleCall{kind, detail::Frame()}); }

// Counts only the calls still held: once 1024 are stored, AppendBounded drops the oldest 256
// before adding the next, so the result can fall.
int ParticleSystem::CountCalls(ParticleCallKind kind) const {
    return static_cast<int>(
        std::count_if(calls_.begin(), calls_.end(), [kind](const ParticleCall& c) { return c.kind == kind; }));
}

void ParticleSystem::RefreshHooks() {
    // Only systems with something to simulate take part in the frame's update pass.
    const bool busy = !paused_ && (emitting_ || remaining_ > 0.0);
    // A paused system keeps its remaining_ but gets no updates, so its particles do not age until
    // the pause ends.
    SetHooks(busy ? Engine::kHookUpdate : Engine::kHookNone);
}

std::vector<ParticleSystem*> ParticleSystem::Targets(bool withChildren) {
    std::vector<ParticleSystem*> out{this};
    if (!withChildren || gameObject() == nullptr) return out;
    std::vector<ParticleSystem*> below = gameObject()->GetComponentsInChildren<ParticleSystem>(false);
    // The search can return this system too, which already stands first; a second entry would
    // apply and record each call twice.
    for (ParticleSystem* p : below)
        if (p != this) out.push_back(p);
    return out;
}

// --- control ---

void ParticleSystem::Play(bool withChildren) {
    for (ParticleSystem* p : Targets(withChildren)) p->PlaySelf();
}

void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior behavior) {
    for (ParticleSystem* p : Targets(withChildren)) p->StopSelf(behavior);
}

void ParticleSystem::Pause(bool withChildren) {
    for (ParticleSystem* p : Targets(withChildren)) p->PauseSelf();
}

void ParticleSystem::Clear(bool withChildren) {
    for (ParticleSystem* p : Targets(withChildren)) p->ClearSelf();
}

// The call is recorded even if nothing starts, so CountCalls counts requests. A paused system
// resumes with its clocks untouched. A one-shot system keeps playing_ set after its emission ends,
// until the last particle is gone, so Play during that tail does not restart it.
void ParticleSystem::PlaySelf() {
    Record(ParticleCallKind::Play);
    if (!alive() || gameObject() == nullptr || !gameObject()->activeInHierarchy()) return;
    if (paused_) {
        paused_ = false;
    } else if (!playing_) {
        playing_ = true;
        emitting_ = true;
        time_ = 0.0;
        remaining_ = Safe(main_.startLifetime);
    }
    RefreshHooks();
}

void ParticleSystem::StopSelf(ParticleStopBehavior behavior) {
    Record(behavior == ParticleStopBehavior::StopEmitting ? ParticleCallKind::Stop : ParticleCallKind::StopAndClear);
    // Particles made until now live their lifetime; a system already done emitting keeps what it has left.
    if (emitting_) remaining_ = Safe(main_.startLifetime);
    // Has to follow the line above, which would otherwise refill remaining_. With a lifetime of 2,
    // a plain stop while emitting leaves 2 for Advance to count down; with clearing, 0 is left and
    // the update hook goes.
    if (behavior == ParticleStopBehavior::StopEmittingAndClear) remaining_ = 0.0;
    playing_ = false;
    emitting_ = false;
    // Stopping also lifts a pause, so leftover particles of a paused system age again.
    paused_ = false;
    time_ = 0.0;
    RefreshHooks();
}

void ParticleSystem::PauseSelf() {
    Record(ParticleCallKind::Pause);
    // An idle system must not get paused_ set: the next Play would then only clear the flag
    // instead of starting a cycle.
    if (!playing_ && !AliveSelf()) return;
    paused_ = true;
    RefreshHooks();
}

void ParticleSystem::ClearSelf() {
    Record(ParticleCallKind::Clear);
    if (emitting_) {
        // Emission goes on; only the particles made so far are gone, and new ones appear at once.
        remaining_ = Safe(main_.startLifetime);
    } else {
        remaining_ = 0.0;
        if (!paused_) playing_ = false;
    }
    RefreshHooks();
}

namespace {
/// True when a particle system on go (or, through active children, below it) is alive. Walks the tree in
/// place: game code polls IsAlive every frame, so it must not allocate.
bool AnyAlive(const Engine::GameObject& go, const ParticleSystem* skip) {
    for (int i = 0; i < go.componentCount(); ++i) {
        const auto* p = dynamic_cast<const ParticleSystem*>(go.GetComponentAt(i));
        // IsAlive(false) asks about that one system only; the descent is done by the recursion
        // here, so no part of the tree is walked twice.
        if (p != nullptr && p != skip && p->alive() && p->IsAlive(false)) return true;
    }
    for (const Engine::Transform* child : go.transform()->children()) {
        const Engine::GameObject* cg = child->gameObject();
        if (cg->activeSelf() && AnyAlive(*cg, skip)) return true;
    }
    return false;
}
}  // namespace

// The system's own state answers first, even on an inactive object. Systems below it count only
// while this object is active in the hierarchy.
bool ParticleSystem::IsAlive(bool withChildren) const {
    if (AliveSelf()) return true;
    if (!withChildren || gameObject() == nullptr || !gameObject()->activeInHierarchy()) return false;
    return AnyAlive(*gameObject(), this);
}

// --- simulation ---

void ParticleSystem::Advance(double dt) {
    if (paused_ || dt <= 0.0) return;
    if (emitting_) {
        const double duration = Safe(main_.duration);
        const double lifetime = Safe(main_.startLifetime);
        time_ += dt;
        if (main_.loop) {
            // fmod gives time_ itself below one cycle: called only once a cycle is over.
            time_ = duration > 0.0 ? (time_ < duration ? time_ : std::fmod(time_, duration)) : 0.0;
            // While emission goes on there is always a newest particle with its full life ahead,
            // so a looping system never runs out by itself.
            remaining_ = lifetime;
        } else if (time_ >= duration) {
            // Emission ended inside this step; the newest particle has aged by the overshoot.
            emitting_ = false;
            // With duration 5, lifetime 2 and a step from 4.9 to 5.3, the overshoot is 0.3 and 1.7
            // remains. A step that reaches 7 leaves 0 and ends playback at once. The overshoot
            // must be read before time_ is set back to duration.
            remaining_ = std::max(0.0, lifetime - (time_ - duration));
            time_ = duration;
            if (remaining_ <= 0.0) playing_ = false;
        } else {
            remaining_ = lifetime;
        }
    } else if (remaining_ > 0.0) {
        remaining_ -= dt;
        if (remaining_ <= 0.0) {
            remaining_ = 0.0;
            playing_ = false;  // a system that ended by itself stops with its last particle
        }
    }
    RefreshHooks();
}

void ParticleSystem::Update() {
    const Engine::Runtime* rt = Engine::Runtime::Current();
    if (rt == nullptr) return;
    const Engine::FrameTime* ft = &rt->frameTime();
    // The speed scales the step, not the module's times: at speed 2 a frame of 0.02 advances the
    // clocks by 0.04. At speed 0 the step is 0 and Advance changes nothing.
    const double dt = static_cast<double>(main_.useUnscaledTime ? ft->unscaledDeltaTime : ft->deltaTime) *
                      static_cast<double>(Safe(main_.simulationSpeed));
    Advance(dt);
}

void ParticleSystem::Awake() { RefreshHooks(); }

// Runs at each enable, not just the first. OnDisable has reset the state by then, so PlaySelf
// starts a new cycle instead of resuming the old one.
void ParticleSystem::OnEnable() {
    if (main_.playOnAwake) PlaySelf();
}

void ParticleSystem::OnDisable() {
    playing_ = false;
    emitting_ = false;
    paused_ = false;
    time_ = 0.0;
    remaining_ = 0.0;
    RefreshHooks();
}

// --- particle hits ---

int ParticleSystem::SendParticleCollision(Engine::GameObject* other) {
    if (other == nullptr || !other->alive()) {
        detail::WarnOn(*this, "a particle hit needs a live object; nothing is delivered.");
        return 0;
    }
    // Hits count only while this system itself is alive; living systems on child objects do not
    // matter here.
    if (!collision_.enabled || !IsAlive(false)) return 0;
    Engine::GameObject* self = gameObject();
    if (self == nullptr) return 0;
    // A listener may destroy either object, so both are held by handles that are read again before
    // each use instead of by raw pointers.
    Engine::Ref<Engine::GameObject> selfRef(self);
    Engine::Ref<Engine::GameObject> otherRef(other);
    int delivered = 0;
    auto deliver = [&delivered](const Engine::Ref<Engine::GameObject>& listenerObject,
                                const Engine::Ref<Engine::GameObject>& hit) {
        Engine::GameObject* go = listenerObject.get();
        if (go == nullptr || !go->activeInHierarchy()) return;
        // The listeners are gathered before the first call, so callbacks that add or remove
        // components do not disturb the loop; one destroyed meanwhile reads as null and is
        // skipped.
        std::vector<Engine::Ref<IParticleCollisionListener>> listeners;
        for (IParticleCollisionListener* l : go->GetComponents<IParticleCollisionListener>()) listeners.emplace_back(l);
        for (const auto& l : listeners) {
            IParticleCollisionListener* target = l.get();
            Engine::GameObject* hitObject = hit.get();
            if (target == nullptr || hitObject == nullptr) continue;
            // A listener need not be a component. One that is gets no hit before it has woken.
            if (const auto* c = dynamic_cast<const Engine::Component*>(target); c && !c->hasWoken()) continue;
            // Counted before the call, so a listener that throws still counts as delivered.
            ++delivered;
            try {
                target->OnParticleCollision(*hitObject);
            } catch (const std::exception& e) {
                Engine::Debug::LogException(e);
            } catch (...) {
                Engine::Debug::LogException(std::current_exception());
            }
        }
    };
    deliver(selfRef, otherRef);
    // When the system hits its own object, the first delivery has already reached its listeners.
    if (other != self) deliver(otherRef, selfRef);
    return delivered;
}

}  // namespace Effects

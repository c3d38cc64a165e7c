/*
 * Moves a runner through the special stops of its track, one game state at a time.
 * BaseGameStateChanger hands its state to the runner when touched, and GameStateSlot::Change exits
 * the state it holds, passes the runner to the next one and enters it. BaseGameState supplies
 * steps that concrete states build on, such as the push-back and the shrinking away. Slot and
 * state share the removal: a state that must go while it is held hides at once and is destroyed on
 * release.
 */
#include "minigames/BaseGameState.h"

#include <string>

#include "effects/haptics.h"
#include "engine/runtime.h"
#include "minigames/BaseGameStateChanger.h"
#include "minigames/GameStateSlot.h"
#include "runner/BasePlayerController.h"
#include "spline/spline_computer.h"
#include "tween/shortcuts.h"

namespace HalvixGames {

// --- BaseGameState ---

BaseGameState::~BaseGameState() = default;

void BaseGameState::Initialize() { BaseItem::Initialize(); }

void BaseGameState::SetCharacter(::HalvixGames::BasePlayerController* basePlayerController) {
    _basePlayerController = basePlayerController;
}

void BaseGameState::OnEnter() {}

void BaseGameState::OnExit() {
    if (Physics::Collider* collider = _stateChangeCollider.get()) collider->SetEnabled(false);
}

void BaseGameState::ComplateState() {}
void BaseGameState::StateUpdate() {}

void BaseGameState::ControlGameStateCamera(bool isActive) {
    if (Cameras::VirtualCamera* camera = _gameStateCamera.get()) camera->gameObject()->SetActive(isActive);
}

void BaseGameState::PlaySuccessParticle() {}
void BaseGameState::PlayFailParticle() {}

// Switches the collider off first, so the stop cannot be touched while it waits and shrinks. The
// object is removed when the tween completes, and the callback goes through a Ref because the
// state may be gone by then.
void BaseGameState::Disappear() {
    if (Physics::Collider* collider = _stateChangeCollider.get()) collider->SetEnabled(false);
    Engine::Ref<BaseGameState> self = this;
    Tweening::Sequence sequence = Tweening::NewSequence();
    sequence.AppendInterval(kDisappearDelay)
        .Append(Tweening::Scale(transform(), 0.0f, kDisappearDuration).SetEase(Tweening::Ease::InBack))
        .OnComplete([self] {
            if (BaseGameState* state = self.get()) state->RemoveFromScene();
        })
        .SetTarget(gameObject());
    _sequence = sequence;
}

// Without a runner this returns before building a sequence, and pushBackSequence keeps whatever it
// held. Callers therefore test it before attaching a completion callback.
void BaseGameState::PushBack() {
    ::HalvixGames::BasePlayerController* runner = _basePlayerController.get();
    if (runner == nullptr) return;
    runner->ChangeState(kIdleStateName);
    Effects::Haptics::Play(Effects::HapticPreset::MediumImpact);
    Engine::Ref<::HalvixGames::BasePlayerController> target = runner;
    // The tweened value is ignored; the tween serves as a per-frame clock. Each update steps back
    // by speed times frame time, so the total distance hardly depends on the frame rate.
    Tweening::Tween move = Tweening::Value(0.0f, 1.0f, kPushBackMoveDuration, [target](float) {
        if (::HalvixGames::BasePlayerController* r = target.get())
            r->SetDistance(kPushBackSpeed * Engine::Time::deltaTime(), Splines::Direction::Backward);
    });
    Tweening::Sequence sequence = Tweening::NewSequence();
    sequence.Append(move).AppendInterval(kPushBackHoldDuration).SetTarget(runner);
    pushBackSequence = sequence;
}

// The run state starts after the hold that follows the backward move, because the callback sits on
// the whole sequence.
void BaseGameState::PushBackThenRun() {
    PushBack();
    const Engine::Ref<::HalvixGames::BasePlayerController> runner(_basePlayerController.get());
    if (pushBackSequence)
        pushBackSequence.OnComplete([runner] {
            if (::HalvixGames::BasePlayerController* r = runner.get()) r->ChangeState(kRunStateName);
        });
}

void BaseGameState::TriggerEnter(::HalvixGames::BasePlayerController*) {}
void BaseGameState::TriggerStay(::HalvixGames::BasePlayerController*) {}
void BaseGameState::TriggerExit(::HalvixGames::BasePlayerController*) {}

void BaseGameState::RemoveFromScene() {
    // One-way latch: later calls return here, so the object is not destroyed twice.
    if (_removed) return;
    _removed = true;
    if (_heldBySlot) {
        // Still held: hide it now, destroy it once the slot lets go (its OnExit must stay callable).
        _removalPending = true;
        gameObject()->SetActive(false);
        return;
    }
    Engine::Destroy(gameObject());
}

void BaseGameState::OnTakenBySlot() { _heldBySlot = true; }

void BaseGameState::OnReleasedBySlot() {
    _heldBySlot = false;
    if (!_removalPending) return;
    _removalPending = false;
    Engine::Runtime* runtime = Engine::Runtime::Current();
    // A slot can also let go while the game is shutting down; the deferred destroy is then
    // skipped.
    if (runtime != nullptr && runtime->isPlaying()) Engine::Destroy(gameObject());
}

void BaseGameState::Describe(Engine::TypeBuilder<BaseGameState>& t) {
    t.Name(std::string(kTypeName))
        .Base<BaseItem>()
        .Field("_stateChangeCollider", &BaseGameState::_stateChangeCollider)
        .Field("_gameStateCamera", &BaseGameState::_gameStateCamera);
}

// --- GameStateSlot ---

GameStateSlot::~GameStateSlot() {
    // Destroying the slot releases the state without OnExit or a change event. The slot is emptied
    // first, as in Change.
    if (BaseGameState* held = _current.get()) {
        _current.reset();
        held->OnReleasedBySlot();
    }
}

// Listeners hear of a leave after OnExit and of an arrival before OnEnter. Asking for the state
// already held does nothing, and null just empties the slot.
void GameStateSlot::Change(BaseGameState* requested, BasePlayerController* runner) {
    BaseGameState* held = _current.get();
    if (requested == held) return;
    if (held != nullptr) {
        // The slot reads empty while the old state exits, so a nested request to leave does nothing.
        _current.reset();
        // OnExit and the listeners may destroy the old state, so it is looked up again through
        // this Ref before each use.
        Engine::Ref<BaseGameState> left = held;
        held->OnExit();
        if (BaseGameState* still = left.get()) _changed.Raise(still, false);
        if (BaseGameState* still = left.get()) still->OnReleasedBySlot();
        // Example: C is requested while A is held, and A's OnExit enters B. The nested call has
        // finished with B in the slot, so this one starts over, exits B and enters C.
        if (_current.get() != nullptr) {
            // The exit entered another state itself; the outer request replaces it.
            Change(requested, runner);
            return;
        }
    }
    if (requested == nullptr || !requested->alive()) return;
    _current = requested;
    // Marked as held and given its runner before OnEnter, so a removal requested during OnEnter is
    // deferred and the state can already use the runner.
    requested->OnTakenBySlot();
    requested->SetCharacter(runner);
    _changed.Raise(requested, true);
    requested->OnEnter();
}

void GameStateSlot::StateUpdate() {
    if (BaseGameState* held = _current.get()) held->StateUpdate();
}

// --- BaseGameStateChanger ---

void BaseGameStateChanger::TriggerEnter(::HalvixGames::BasePlayerController* basePlayerController) {
    if (basePlayerController == nullptr) return;
    basePlayerController->ChangeBaseGameState(_baseGameState.get());
}
void BaseGameStateChanger::TriggerStay(::HalvixGames::BasePlayerController*) {}
void BaseGameStateChanger::TriggerExit(::HalvixGames::BasePlayerController*) {}

void BaseGameStateChanger::Describe(Engine::TypeBuilder<BaseGameStateChanger>& t) {
    t.Name(std::string(kTypeName)).Field("_baseGameState", &BaseGameStateChanger::_baseGameState);
}

}  // namespace HalvixGames

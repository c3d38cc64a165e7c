#pragma once
// A track game state: a mini-game section of the track (slap duel, shower, carrier pick-up and drop,
// balance walk, chest stop, finish sections). It is a track item whose object lives in the level template.
// The runner holds at most one in its game-state slot (GameStateSlot); while held, the runner calls its
// StateUpdate every frame. A state steers the runner by switching the runner's character state by name and,
// at its end, hands it back to "AutoRunWhileHorizontalMovementState" and empties the slot.
//
// Touching a state's own object does nothing: states are entered through a BaseGameStateChanger, or by an
// owner that calls their hooks directly.
//
// Removal while held: the disappear move removes the state's object, but a held state must stay callable
// until the slot lets go of it (its OnExit still runs at the next change). While held, the object is only
// deactivated; it is destroyed when the slot releases it.

#include <string>
#include <string_view>

#include "engine/gameobject.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "physics/collider.h"
#include "runner/BaseItem.h"
#include "camera/virtual_camera.h"
#include "tween/tween.h"

namespace HalvixGames {

class BasePlayerController;
class GameStateSlot;

class BaseGameState : public BaseItem {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.BaseGameState";

    /// Character state the push-back move switches the runner to.
    static constexpr std::string_view kIdleStateName = "IdleState";
    /// Character state every section hands the runner back to.
    static constexpr std::string_view kRunStateName = "AutoRunWhileHorizontalMovementState";
    /// Push-back: backwards speed (track units per second), moving time and still time.
    static constexpr float kPushBackSpeed = 3.0f;
    static constexpr float kPushBackMoveDuration = 0.3f;
    static constexpr float kPushBackHoldDuration = 0.2f;
    /// Disappear: pause before shrinking, and the shrink time.
    static constexpr float kDisappearDelay = 0.1f;
    static constexpr float kDisappearDuration = 0.2f;

    ~BaseGameState() override;

    /// The track item's initialisation (caches the item registry); called when the object wakes.
    /// Overrides call the base first.
    void Initialize() override;
    /// Stores the runner without entering the state (the slot does this on entry, right before OnEnter).
    /// Callback-safe.
    virtual void SetCharacter(::HalvixGames::BasePlayerController* basePlayerController);
    /// Entry hook; nothing in the base. Called by the slot after it stored the state and set the runner.
    virtual void OnEnter();
    /// Exit hook; the base switches StateChangeCollider off when it is set (a destroyed one counts as not
    /// set). Overrides call the base first.
    virtual void OnExit();
    /// Nothing; kept for the states' interface.
    virtual void ComplateState();
    /// Per-frame hook while the state holds the slot (after the character state's); nothing in the base.
    virtual void StateUpdate();
    /// Activates or deactivates the object of GameStateCamera when it is set.
    virtual void ControlGameStateCamera(bool isActive);
    /// Nothing in the base.
    virtual void PlaySuccessParticle();
    /// Nothing in the base.
    virtual void PlayFailParticle();
    /// The disappear move (0.3 s): StateChangeCollider off, then a sequence stored in Sequence: a 0.1 s
    /// pause, the object's scale to 0 in 0.2 s (InBack); on completion the object is removed from the scene
    /// (deferred while the slot holds the state). Callback-safe.
    virtual void Disappear();
    /// The push-back move (0.5 s): the runner switches to "IdleState", a medium haptic plays, and a
    /// sequence stored in pushBackSequence moves the runner backwards by 3 x frame time per update for
    /// 0.3 s, then holds still 0.2 s. The caller hooks its continuation onto PushBackSequence() right after.
    /// The sequence is bound to the runner and dies with it. Nothing without a runner. Callback-safe.
    virtual void PushBack();
    /// The skip shape's tail: PushBack, then the run state once the push-back sequence completes.
    void PushBackThenRun();
    /// How the section went, for the run's account ("" while nothing happened yet); the sections say theirs.
    virtual std::string SectionOutcome() const { return {}; }

    // Contact hooks: empty (touching a state's own object does nothing).
    void TriggerEnter(::HalvixGames::BasePlayerController* basePlayerController) override;
    void TriggerStay(::HalvixGames::BasePlayerController* basePlayerController) override;
    void TriggerExit(::HalvixGames::BasePlayerController* basePlayerController) override;

    /// The state's current main sequence (the disappear move's, or the concrete state's entry or exit).
    Tweening::Sequence Sequence() const { return _sequence; }
    void SetSequence(Tweening::Sequence sequence) { _sequence = sequence; }
    /// The last push-back sequence (empty before the first push-back).
    Tweening::Sequence PushBackSequence() const { return pushBackSequence; }
    /// The trigger collider leading into this state (null when unset or destroyed).
    Physics::Collider* StateChangeCollider() const { return _stateChangeCollider.get(); }
    void SetStateChangeCollider(Physics::Collider* collider) { _stateChangeCollider = collider; }
    /// The runner this state acts on (null before entry or once the runner is gone).
    ::HalvixGames::BasePlayerController* BasePlayerController() const { return _basePlayerController.get(); }
    /// Optional camera switched by ControlGameStateCamera (null when unset or destroyed).
    Cameras::VirtualCamera* GameStateCamera() const { return _gameStateCamera.get(); }
    void SetGameStateCamera(Cameras::VirtualCamera* camera) { _gameStateCamera = camera; }
    /// True while a game-state slot holds this state.
    bool IsHeldBySlot() const { return _heldBySlot; }
    /// True once the disappear move removed the object (while held, the object is only deactivated).
    bool IsRemoved() const { return _removed; }

    static void Describe(Engine::TypeBuilder<BaseGameState>& t);

protected:
    /// Removes the state's object from the scene: destroyed now, or deactivated and destroyed when the slot
    /// releases the state.
    void RemoveFromScene();

    Tweening::Sequence pushBackSequence;

private:
    friend class GameStateSlot;
    /// Slot bookkeeping: taken on entry, released after the exit (performs a deferred removal).
    void OnTakenBySlot();
    void OnReleasedBySlot();

    Tweening::Sequence _sequence;
    Engine::Ref<Physics::Collider> _stateChangeCollider;
    Engine::Ref<::HalvixGames::BasePlayerController> _basePlayerController;
    Engine::Ref<Cameras::VirtualCamera> _gameStateCamera;
    bool _heldBySlot = false;
    bool _removed = false;
    bool _removalPending = false;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::BaseGameState);

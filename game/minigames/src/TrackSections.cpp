/*
 * Handles the track sections where the runner picks up a carrier, is washed in a shower, or drops
 * the carrier into a hole. The game states decide on entry whether the section applies and record
 * what happened for SectionOutcome. The character states then adjust follower speed, hair and
 * carrier while the section lasts. Speed is changed by factors, so entering and leaving must come
 * in pairs. Tweens and routines outlive the call that starts them, so their callbacks hold weak
 * references and check them before use.
 */
#include "minigames/TrackSections.h"

#include <string>

#include "effects/haptics.h"
#include "effects/tweens.h"
#include "engine/log.h"
#include "foundation/Halvix.h"
#include "interface/CameraFollower.h"
#include "minigames/CarrierController.h"
#include "minigames/GameStates.h"
#include "runner/BasePlayerController.h"
#include "runner/ItemService.h"
#include "runner/PlayerHairController.h"
#include "runner/PlayerParticleController.h"
#include "runner/ProgressBar.h"
#include "spline/spline_positioner.h"
#include "tween/shortcuts.h"

namespace HalvixGames {

namespace {

// The blend shape 0 weight of a curtain from where it is to `end`; an empty handle without a curtain.
Tweening::Tween CurtainTween(Effects::SkinnedMeshRenderer* curtain, float end, float duration) {
    // Shape index 0 exists only if the mesh has at least one blend shape. The empty handle tests
    // as false, so callers can fall back to a plain wait.
    if (curtain == nullptr || curtain->blendShapeCount() < 1) return {};
    return Effects::Tweens::BlendShapeWeight(curtain, 0, end, duration).SetTarget(curtain);
}

// The follower's rotation offset to (0, 0, 0), bound to the follower.
Tweening::Tween StraightenPath(Splines::SplineFollower* follower, float duration) {
    if (follower == nullptr) return {};
    const Engine::Ref<Splines::SplineFollower> ref(follower);
    // If the follower is gone, the getter reports a zero offset and the setter does nothing, so
    // the tween can run out without touching it.
    return Tweening::To([ref] { return ref.get() ? ref->rotationOffset() : Engine::Vector3(); },
                        [ref](Engine::Vector3 v) {
                            if (Splines::SplineFollower* f = ref.get()) f->SetRotationOffset(v);
                        },
                        Engine::Vector3(), duration)
        .SetTarget(follower);
}

IHairOperation* SectionHairOf(BasePlayerController* runner) {
    PlayerHairController* hair = runner ? runner->PlayerHairController() : nullptr;
    return hair ? hair->CurrentIHairOperation() : nullptr;
}

// Scales the current speed instead of setting a fixed one, so enter and exit factors have to
// cancel out. ShowerState goes from 8 to 4 and back to 8; a second entry without an exit would
// leave the runner at half speed.
void SetSpeed(Splines::SplineFollower* follower, float factor) {
    if (follower != nullptr) follower->SetFollowSpeed(follower->followSpeed() * factor);
}

}  // namespace

// --- ShowerController ---

void ShowerController::ControlCurtain(bool isEnter, float endValue, float duration) {
    if (Tweening::Tween t = CurtainTween(isEnter ? _enterCurtain.get() : _exitCurtain.get(), endValue, duration))
        t.SetEase(Tweening::Ease::OutQuint);
}

void ShowerController::Describe(Engine::TypeBuilder<ShowerController>& t) {
    t.Name(std::string(kTypeName))
        .Field("EnterCurtain", &ShowerController::_enterCurtain)
        .Field("ExitCurtain", &ShowerController::_exitCurtain);
}

// --- HoleController ---

void HoleController::OpenLids() {
    // The lids move to mirrored local positions: with an end value of (1, 0, 0), the left goes to
    // (-1, 0, 0) and the right to (1, 0, 0). OutBack carries them slightly past the end before
    // they settle.
    if (Engine::GameObject* left = _leftLid.get())
        Tweening::LocalMove(left->transform(), _endPositionValue * -1.0f, kOpenDuration).SetEase(Tweening::Ease::OutBack);
    if (Engine::GameObject* right = _rightLid.get())
        Tweening::LocalMove(right->transform(), _endPositionValue, kOpenDuration).SetEase(Tweening::Ease::OutBack);
    Effects::Haptics::Play(Effects::HapticPreset::MediumImpact);
}

void HoleController::Describe(Engine::TypeBuilder<HoleController>& t) {
    t.Name(std::string(kTypeName))
        .Field("EndPositionValue", &HoleController::_endPositionValue)
        .Field("LeftLid", &HoleController::_leftLid)
        .Field("RightLid", &HoleController::_rightLid);
}

// --- ShowerState ---

void ShowerState::OnEnter() { SetSpeed(SplineFollower(), 0.5f); }
void ShowerState::OnExit() { SetSpeed(SplineFollower(), 2.0f); }
void ShowerState::Describe(Engine::TypeBuilder<ShowerState>& t) { t.Name(std::string(kTypeName)).Base<BaseCharacterState>(); }

// --- CarrierState ---

void CarrierState::OnEnter() {
    // OnExit multiplies by the same kSpeedDivider. With a divider of 2, a speed of 10 drops to 5
    // and returns to 10.
    SetSpeed(SplineFollower(), 1.0f / kSpeedDivider);
    ::HalvixGames::PlayerHairController* hair = PlayerHairController();
    if (hair != nullptr) hair->MoveHair(PlayerHumanController(), kHairMoveDuration);
    if (::HalvixGames::CameraFollower* camera = CameraFollower()) camera->UpdateCameraTransform(true);
}

void CarrierState::OnExit() {
    SetCarrierRunFlag(true);
    SetSpeed(SplineFollower(), kSpeedDivider);
    // Auto-grow starts once the pick-up is over; CarrierDropState::OnExit switches it off again
    // when the carrier is gone.
    if (IHairOperation* hair = SectionHairOf(BasePlayerController())) hair->ActivateAutoGrow();
    if (::HalvixGames::BasePlayerController* runner = BasePlayerController()) runner->ChangeBaseGameState(nullptr);
}

void CarrierState::Describe(Engine::TypeBuilder<CarrierState>& t) { t.Name(std::string(kTypeName)).Base<BaseCharacterState>(); }

// --- CarrierDropState ---

void CarrierDropState::OnEnter() {
    ::HalvixGames::BasePlayerController* runner = BasePlayerController();
    if (runner == nullptr) return;
    Splines::SplineFollower* follower = SplineFollower();
    // Remembered before the drop begins, so that DelayedEnd can steer the runner back to the same
    // sideways position. Without a follower it is 0, the middle of the path.
    _oldMotionOffsetX = follower ? follower->motionOffset().x : 0.0f;
    if (ProgressBarController* label = runner->ProgressBarController()) label->ChangeTextColor(false);
    if (::HalvixGames::PlayerHairController* hair = PlayerHairController()) {
        // The collider list belongs to the carrier, so it is taken out of the hair controllers
        // before FallCarrier lets the carrier go.
        if (::HalvixGames::CarrierController* carrier = runner->CarrierController())
            hair->RemoveHairCollidersFromHairControllers(carrier->HairColliderList());
        hair->FallCarrier();
        hair->MoveHairBackToPlayer();
    }
    // The routine is tied to the runner, not to this state. It gets the runner and the offset as
    // arguments, so it doesn't read this state's fields after a wait.
    Tasks::StartRoutine(Tasks::Owner(runner), DelayedEnd(runner, _oldMotionOffsetX));
}

// Gives the fall time to play, then slides the runner back to the given offset and, after a second
// wait, returns it to the run state. The runner is checked again after the waits because it may be
// destroyed in between.
Tasks::Routine CarrierDropState::DelayedEnd(Engine::Ref<::HalvixGames::BasePlayerController> runner, float offset) {
    co_await Tasks::NextFrame();
    co_await Tasks::WaitForSeconds(kFirstWait);
    if (::HalvixGames::BasePlayerController* r = runner.get()) r->SetSplineMotionOffset(offset, kOffsetReturnDuration);
    co_await Tasks::WaitForSeconds(kLastWait);
    if (::HalvixGames::BasePlayerController* r = runner.get()) r->ChangeState(BaseGameState::kRunStateName);
}

void CarrierDropState::OnExit() {
    if (IHairOperation* hair = SectionHairOf(BasePlayerController())) hair->DeactivateAutoGrow();
    if (::HalvixGames::BasePlayerController* runner = BasePlayerController()) runner->ChangeBaseGameState(nullptr);
}

void CarrierDropState::Describe(Engine::TypeBuilder<CarrierDropState>& t) {
    t.Name(std::string(kTypeName)).Base<BaseCharacterState>();
}

// --- ShowerGameState ---

void ShowerGameState::OnEnter() {
    ::HalvixGames::BasePlayerController* runner = BasePlayerController();
    if (runner == nullptr) return;
    // The shower needs a carrier. _skipped is set first because OnExit reads it and then leaves
    // the hair where it is.
    if (runner->CarrierController() == nullptr) {
        _skipped = true;
        if (ItemService* items = GetItemService()) ItemService::RemoveFromList(items->ShowerGameStateList(), this);
        Disappear();
        PushBackThenRun();
        return;
    }
    ::HalvixGames::ShowerController* booth = _showerController.get();
    Tweening::Sequence sequence = Tweening::NewSequence();
    SetSequence(sequence);
    runner->ChangeState(kShowerStateName);
    // The rotation reset runs beside the curtain, so the step never takes less than its 0.25 s.
    if (Tweening::Tween curtain = CurtainTween(booth ? booth->EnterCurtain() : nullptr, kCurtainOpenWeight,
                                               _curtainMovementDuration))
        sequence.Append(curtain.SetEase(Tweening::Ease::Linear));
    else
        sequence.AppendInterval(_curtainMovementDuration);
    if (Tweening::Tween straighten = StraightenPath(runner->SplineFollower(), kRotationResetDuration))
        sequence.Join(straighten);
    // Slides the runner sideways to the booth's own offset. This runs beside the sequence with its
    // own duration, so the washing doesn't wait for it.
    if (const Splines::SplinePositioner* positioner = GetComponent<Splines::SplinePositioner>())
        runner->SetSplineMotionOffset(positioner->motionOffset().x, _playerMovementDuration);
    const Engine::Ref<ShowerGameState> self(this);
    const Engine::Ref<::HalvixGames::BasePlayerController> weak(runner);
    sequence.SetTarget(runner).OnComplete([self, weak] {
        ShowerGameState* state = self.get();
        ::HalvixGames::BasePlayerController* r = weak.get();
        if (state == nullptr || r == nullptr) return;
        Effects::Haptics::Play(Effects::HapticPreset::MediumImpact);
        if (PlayerParticleController* particles = r->PlayerParticleController()) particles->OnSoapCollectableTriggerEnter();
        if (IHairOperation* hair = SectionHairOf(r)) hair->ManageSoap();
        // Set only when the entry step has finished, so a shower broken off before that reports an
        // empty outcome.
        state->_washed = true;
        state->FinishState();
    });
}

// Second half of the shower: opens the exit curtain, or waits just as long if there is none, then
// puts the runner back into the run state and detaches the section.
void ShowerGameState::FinishState() {
    ::HalvixGames::ShowerController* booth = _showerController.get();
    Tweening::Sequence sequence = Tweening::NewSequence();
    SetSequence(sequence);
    if (Tweening::Tween curtain = CurtainTween(booth ? booth->ExitCurtain() : nullptr, kCurtainOpenWeight,
                                               _curtainMovementDuration))
        sequence.Append(curtain);
    else
        sequence.AppendInterval(_curtainMovementDuration);
    const Engine::Ref<::HalvixGames::BasePlayerController> weak(BasePlayerController());
    sequence.SetTarget(gameObject()).OnComplete([weak] {
        if (auto* r = weak.get()) {
            r->ChangeState(kRunStateName);
            r->ChangeBaseGameState(nullptr);
        }
    });
}

void ShowerGameState::OnExit() {
    BaseGameState::OnExit();
    ::HalvixGames::BasePlayerController* runner = BasePlayerController();
    if (runner == nullptr || _skipped) return;
    // Brings the carrier, or the hair root if there is no carrier, back to the centre of its
    // parent. Local x, z and rotation are reset; the height is left alone.
    Engine::Transform* moved = nullptr;
    if (::HalvixGames::CarrierController* carrier = runner->CarrierController()) moved = carrier->transform();
    else if (::HalvixGames::PlayerHairController* hair = runner->PlayerHairController())
        if (Engine::GameObject* root = hair->HairParent()) moved = root->transform();
    if (moved == nullptr) return;
    Tweening::Sequence sequence = Tweening::NewSequence();
    sequence.Append(Tweening::LocalMoveZ(moved, 0.0f, kRecentreDuration))
        .Join(Tweening::LocalMoveX(moved, 0.0f, kRecentreDuration))
        .Join(Tweening::LocalRotateQuaternion(moved, Engine::Quaternion::identity, kRecentreDuration))
        .SetTarget(moved);
    SetSequence(sequence);
}

std::string ShowerGameState::SectionOutcome() const {
    if (_skipped) return "skipped: no carrier, pushed back";
    return _washed ? "washed" : "";
}

void ShowerGameState::Describe(Engine::TypeBuilder<ShowerGameState>& t) {
    t.Name(std::string(kTypeName))
        .Base<BaseGameState>()
        .Field("PlayerMovementDuration", &ShowerGameState::_playerMovementDuration)
        .Field("CurtainMovementDuration", &ShowerGameState::_curtainMovementDuration)
        .Field("ShowerController", &ShowerGameState::_showerController);
}

// --- CarrierGameState ---

void CarrierGameState::OnEnter() {
    ::HalvixGames::BasePlayerController* runner = BasePlayerController();
    if (runner == nullptr) return;
    _entered = true;
    const bool carrying = runner->CarrierController() != nullptr;
    ItemService* items = GetItemService();
    // The pick-up leaves the list whether or not it is used, since a runner who already carries
    // someone passes it by.
    if (items != nullptr) ItemService::RemoveFromList(items->CarrierGameStateList(), this);
    if (carrying) {
        Disappear();
        return;
    }
    ::HalvixGames::CarrierController* carrier = _carrierController.get();
    // Nothing has been changed on the runner yet, so it can simply run on, and _takenOver stays
    // unset.
    if (carrier == nullptr) {
        Engine::Debug::LogError(std::string(kTypeName) + ": \"" + name() + "\" has no carrier; the runner runs on.");
        return;
    }
    if (items != nullptr) items->DeactivateCarriers();
    carrier->OnTakeOverCarrier();
    // Handed over before the state change, so that the new state starts with the carrier already
    // in place.
    runner->SetCarrierController(carrier);
    if (ProgressBarController* label = runner->ProgressBarController()) label->ChangeTextColor(true);
    _takenOver = true;
    runner->ChangeState(kCarrierStateName);
}

std::string CarrierGameState::SectionOutcome() const {
    if (_takenOver) return "picked up " + (_carrierController ? _carrierController->name() : std::string("a carrier"));
    return _entered ? "passed: already carrying" : "";
}

void CarrierGameState::Describe(Engine::TypeBuilder<CarrierGameState>& t) {
    t.Name(std::string(kTypeName)).Base<BaseGameState>().Field("_carrierController", &CarrierGameState::_carrierController);
}

// --- CarrierDropGameState ---

void CarrierDropGameState::OnEnter() {
    ::HalvixGames::BasePlayerController* runner = BasePlayerController();
    // Set before the check, so a runner with nobody to drop is reported as having passed, while a
    // section never reached stays blank.
    _entered = true;
    if (runner == nullptr || runner->CarrierController() == nullptr) return;
    _dropped = true;
    // The counterpart of DeactivateCarriers in CarrierGameState::OnEnter: with the carrier
    // dropped, pick-ups further along are wanted again.
    if (ItemService* items = GetItemService()) items->ActivateCarriers();
    runner->ChangeState(kCarrierDropStateName);
    if (::HalvixGames::HoleController* hole = _holeController.get()) hole->OpenLids();
}

// Does nothing, so a call to it leaves the hole and its lids on the track.
void CarrierDropGameState::Disappear() {}

std::string CarrierDropGameState::SectionOutcome() const {
    if (_dropped) return "dropped the carrier into the hole";
    return _entered ? "passed: nobody to drop" : "";
}

void CarrierDropGameState::Describe(Engine::TypeBuilder<CarrierDropGameState>& t) {
    t.Name(std::string(kTypeName)).Base<BaseGameState>().Field("HoleController", &CarrierDropGameState::_holeController);
}

}  // namespace HalvixGames

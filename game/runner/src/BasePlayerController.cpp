/*
 * Drives the runner along its spline and hands control to one character state at a time.
 * Initialize gathers the scene objects, copies the authored states and settings-dependent parts,
 * and leaves the runner standing at speed 0; OnLevelStart then enters the run state. Finger events
 * and frame updates go to the current state, which calls back into the movement methods here:
 * HorizontalMovement, RotatePlayer or VerticalRotate. Those write to the spline follower or to the
 * carrier. ChangeState is the regular way between states, while a separate slot holds the current
 * game state.
 */
#include "runner/BasePlayerController.h"

#include <cmath>
#include <string>

#include "economy/PlayerUpgradeManager.h"
#include "engine/application.h"
#include "engine/asset.h"
#include "engine/gameobject.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "framework/HalvixFrameworkSettings.h"
#include "interface/CameraFollower.h"
#include "minigames/BaseGameState.h"
#include "minigames/CarrierController.h"
#include "runner/Balance.h"
#include "runner/BaseCharacterState.h"
#include "runner/CharacterSettings.h"
#include "runner/CharacterStates.h"
#include "runner/PlayerHairController.h"
#include "runner/PlayerCollisionController.h"
#include "runner/PlayerParticleController.h"
#include "runner/ProgressBar.h"
#include "runner/RunnerSettingsSource.h"
#include "runner/TrackNavigation.h"
#include "touch/input.h"

namespace HalvixGames {

namespace {

// Reports a missing piece and returns; Initialize carries on without it, which is why later
// methods check their references for null.
void LogRunnerMissing(std::string_view what) {
    Engine::Debug::LogError(std::string(BasePlayerController::kTypeName) + ": " + std::string(what));
}

}  // namespace

BasePlayerController::BasePlayerController() = default;
BasePlayerController::~BasePlayerController() = default;

void BasePlayerController::Initialize() {
    _carrierBooster.Initialize(this);

    _cameraFollower = Engine::FindObjectOfType<::HalvixGames::CameraFollower>();
    if (!_cameraFollower) LogRunnerMissing("no CameraFollower in the scene; the camera rig stays where it is");
    _playerHairController = GetComponent<::HalvixGames::PlayerHairController>();
    ::HalvixGames::HairData::NoteLookChanged();  // the runner's look is read through this controller
    _playerParticleController = GetComponent<::HalvixGames::PlayerParticleController>();

    // The gauge has to be found before the states are copied below, because the balance state
    // reads it from the runner in its own Initialize.
    if (Engine::GameObject* gauge = Engine::FindWithTag(::HalvixGames::BalanceBarController::kTag))
        _balanceBarController = gauge->GetComponent<::HalvixGames::BalanceBarController>();
    // Hides the gauge until the balance state activates it.
    if (::HalvixGames::BalanceBarController* gauge = _balanceBarController.get()) gauge->Initialize();
    // The label is the runner's own copy of its template, under the camera rig; the hair reports to it.
    if (const Engine::Template* labelTemplate = _progressBarTemplate.get()) {
        ::HalvixGames::CameraFollower* rig = _cameraFollower.get();
        // Without a camera rig the parent is null, and the label is still created.
        if (Engine::GameObject* copy = Engine::Instantiate(labelTemplate, rig ? rig->transform() : nullptr)) {
            _progressBarController = copy->GetComponentInChildren<::HalvixGames::ProgressBarController>();
            if (!_progressBarController) LogRunnerMissing("the label template has no ProgressBarController; no label");
        }
        if (::HalvixGames::PlayerHairController* hair = _playerHairController.get())
            if (::HalvixGames::ProgressBarController* label = _progressBarController.get()) hair->SetProgressBar(label);
    }

    // The follower is taken before the states are copied, so each copy can keep it.
    _splineFollower = GetComponent<Splines::SplineFollower>();
    if (!_splineFollower) LogRunnerMissing("no SplineFollower on the runner's object; the runner cannot move");

    // Emptied first, so that a repeated Initialize does not leave two entries under one name.
    _initializedBaseCharacterStateList.clear();
    _initializedBaseCharacterStateList.reserve(_baseCharacterStateList.size());
    for (std::size_t i = 0; i < _baseCharacterStateList.size(); ++i) {
        const BaseCharacterState* asset = _baseCharacterStateList[i].get();
        if (asset == nullptr) {
            LogRunnerMissing("state asset " + std::to_string(i) + " of _baseCharacterStateList is missing; skipped");
            continue;
        }
        // The runner works on copies, leaving the authored state assets unchanged; OnDestroy
        // destroys the copies.
        BaseCharacterState* copy = Engine::Instantiate(asset);
        if (copy == nullptr) continue;
        // The copy is named "<asset name>(Clone)": the state is addressed by what stands before the "(".
        std::string name = copy->name();
        // Cuts at the first bracket: "Run(Clone)" becomes "Run". An asset name that itself
        // contains "(" is shortened there too, and ChangeState must be given the shortened form.
        if (const std::size_t bracket = name.find('('); bracket != std::string::npos) name.resize(bracket);
        copy->SetName(std::move(name));
        // Runs before the copy joins the list, so a state cannot be looked up by name until it has
        // been initialized.
        copy->Initialize(this);
        _initializedBaseCharacterStateList.emplace_back(copy);
    }

    if (Splines::SplineFollower* follower = _splineFollower.get()) {
        // Without an authored main way the follower keeps the spline it already has.
        if (Splines::SplineComputer* mainWay = _mainWayComputer.get()) follower->SetSpline(mainWay);
        follower->SetFollowSpeed(0.0f);
    }

    _followSpeedSequence.Rewind(true);
    _followSpeedSequence = Tweening::NewSequence().SetTarget(this);

    if (::HalvixGames::PlayerUpgradeManager* upgrades = PlayerUpgradeManager()) upgrades->Init(this);

    ::HalvixGames::CharacterSettings* settings = _characterSettings.get();
    if (settings == nullptr) {
        LogRunnerMissing("no CharacterSettings; the runner keeps its own clamp and cannot steer");
    } else {
        // Framework values overwrite the speeds held in the settings object, so HorizontalMovement
        // reads these and not the authored ones. Without a framework source the authored speeds
        // stay.
        if (const HalvixFrameworkSettings* framework = RunnerSettingsSource()) {
            settings->SetVerticalSpeed(framework->VerticalSpeed());
            settings->SetHorizontalSpeed(framework->HorizontalSpeed());
            settings->SetHorizontalLerpSpeed(framework->HorizontalLerpSpeed());
        }
        // The clamp is copied once. Later changes to the settings do not reach HorizontalMovement,
        // which reads this member.
        limitedMotionPositionX = settings->LimitedMotionPositionX();
    }

    if (const ::HalvixGames::CharacterNodeController* authored = _nodeController.get()) {
        // From here on the field holds the runner's own copy instead of the authored asset, and
        // that copy is what OnDestroy destroys.
        _nodeController = Engine::Instantiate(authored);
        if (::HalvixGames::CharacterNodeController* copy = _nodeController.get()) copy->Init(this);
    }
}

void BasePlayerController::Update() {
    if (BaseCharacterState* state = _currentState.get()) state->StateUpdate();
    _gameStateSlot.StateUpdate();
    // Comes last, so the camera reads the follower after both states have had their chance to move
    // it this frame.
    if (::HalvixGames::CameraFollower* rig = _cameraFollower.get()) rig->SetHorizontalPosition(_splineFollower.get());
}

void BasePlayerController::OnDestroy() {
    // Releases every binding still held, however many ToggleTouchEvents calls were left unpaired.
    for (Engine::Connection& c : _fingerConnections) c.Disconnect();
    _fingerConnections.clear();
    _followSpeedSequence.Kill(false);
    // The copies belong to this runner only.
    for (const Engine::Ref<BaseCharacterState>& copy : _initializedBaseCharacterStateList) Engine::Destroy(copy);
    _initializedBaseCharacterStateList.clear();
    _currentState.reset();
    if (::HalvixGames::CharacterNodeController* copy = _nodeController.get()) Engine::Destroy(copy);
}

// Does nothing when no state copy carries that name, since ChangeState ignores unknown names.
void BasePlayerController::OnLevelStart() { ChangeState(kRunStateName); }

// Bindings stack: each call with true adds a connection, and each call with false removes the
// newest one. Two binds therefore need two unbinds, and an unbind with nothing bound is ignored.
void BasePlayerController::ToggleTouchEvents(bool bind) {
    if (bind) {
        // The connection may outlive the runner, so the handler holds a Ref and checks it before
        // the call.
        const Engine::Ref<BasePlayerController> self(this);
        _fingerConnections.push_back(Touch::Input::OnFingerUpdate().Connect([self](const Touch::Finger& finger) {
            if (BasePlayerController* runner = self.get()) runner->OnFingerUpdate(finger);
        }));
        return;
    }
    if (_fingerConnections.empty()) return;
    _fingerConnections.back().Disconnect();
    _fingerConnections.pop_back();
}

void BasePlayerController::OnFingerUpdate(const Touch::Finger& finger) {
    if (BaseCharacterState* state = _currentState.get()) state->OnFingerUpdate(finger);
}

void BasePlayerController::SetDistance(float additionalDistance, Splines::Direction direction) {
    if (Splines::SplineFollower* follower = _splineFollower.get()) follower->SetDistance(additionalDistance, direction);
}

// Leaves the old state, then stores the new one, tells the listeners and enters it. During OnExit
// the old state is still current; listeners already see the new one, but its OnEnter has not run
// yet. An unknown name or the current state's own name changes nothing, so OnExit and OnEnter are
// not repeated.
void BasePlayerController::ChangeState(std::string_view targetStateName) {
    BaseCharacterState* current = _currentState.get();
    // The balance fall ends the level: nothing may take the runner out of it.
    if (dynamic_cast<BalanceFallState*>(current) != nullptr) return;
    BaseCharacterState* target = NameToCharacterStateBase(targetStateName);
    if (target == nullptr || target == current) return;
    if (current) current->OnExit();
    _currentState = target;
    _stateChanged.Raise(current, target);
    target->OnEnter();
}

// Compares against the shortened names given in Initialize. The first match wins, and null means
// there is none.
BaseCharacterState* BasePlayerController::NameToCharacterStateBase(std::string_view name) const {
    for (const Engine::Ref<BaseCharacterState>& copy : _initializedBaseCharacterStateList) {
        BaseCharacterState* state = copy.get();
        if (state != nullptr && state->name() == name) return state;
    }
    return nullptr;
}

void BasePlayerController::ChangeBaseGameState(BaseGameState* selectedState) { _gameStateSlot.Change(selectedState, this); }

// Takes effect at once and does not stop a running speed sequence; the timed overload below does.
void BasePlayerController::SetSplineSpeed(float speed) {
    if (Splines::SplineFollower* follower = _splineFollower.get()) follower->SetFollowSpeed(speed);
}

void BasePlayerController::SetSplineSpeed(float speed, bool forceThisValue, float accelerationTime,
                                          Tweening::Ease accelerationEase) {
    // Unless forced, the settings replace the caller's time and ease. The caller's values still
    // apply when there are no settings.
    if (!forceThisValue) {
        if (const ::HalvixGames::CharacterSettings* settings = _characterSettings.get()) {
            accelerationTime = settings->AccelerationTime();
            accelerationEase = settings->AccelerationEase();
        }
    }
    // Stops the previous speed change first, so that two tweens do not write the follow speed at
    // the same time.
    _followSpeedSequence.Kill(false);
    // The tween reads and writes through this Ref on later frames. Once the follower is gone,
    // reads give 0 and writes are dropped.
    const Engine::Ref<Splines::SplineFollower> follower = _splineFollower;
    Tweening::Tween speedTween = Tweening::To(
        [follower]() {
            const Splines::SplineFollower* f = follower.get();
            return f ? f->followSpeed() : 0.0f;
        },
        [follower](float value) {
            if (Splines::SplineFollower* f = follower.get()) f->SetFollowSpeed(value);
        },
        speed, accelerationTime);
    speedTween.SetEase(accelerationEase);
    _followSpeedSequence = Tweening::NewSequence().Append(speedTween).SetTarget(this);
}

namespace {

// Tweens both parts of the offset together, so a caller that wants to move sideways only must pass
// the current y in end.
Tweening::Tween TweenMotionOffset(const Engine::Ref<Splines::SplineFollower>& follower, Engine::Vector2 end,
                                  float duration) {
    return Tweening::To(
               [follower]() {
                   const Splines::SplineFollower* f = follower.get();
                   return f ? f->motionOffset() : Engine::Vector2();
               },
               [follower](Engine::Vector2 value) {
                   if (Splines::SplineFollower* f = follower.get()) f->SetMotionOffset(value);
               },
               end, duration)
        .SetTarget(follower.get());
}

}  // namespace

void BasePlayerController::ResetSplineOffset() {
    if (_splineFollower) TweenMotionOffset(_splineFollower, Engine::Vector2(0.0f, 0.0f), 0.0f);
    // Reset together with the offset, because HorizontalMovement builds on this value and would
    // otherwise steer back to the old side. It is reset even without a follower.
    _currentHorizontalValue = 0.0f;
}

void BasePlayerController::SetSplineMotionOffset(float motionXValue, float duration) {
    if (const Splines::SplineFollower* follower = _splineFollower.get())
        TweenMotionOffset(_splineFollower, Engine::Vector2(motionXValue, follower->motionOffset().y), duration);
    // Holds the end value at once, while the offset itself takes duration to arrive. Steering in
    // the meantime starts from the end value, and the next HorizontalMovement clamps it to the
    // limits.
    _currentHorizontalValue = motionXValue;
}

// Turns a finger delta into a sideways target and eases the follower toward it. The delta counts
// as a share of the screen width: 54 pixels on a 1080 wide screen are 0.05, which at a horizontal
// speed of 10 moves the target by 0.5.
void BasePlayerController::HorizontalMovement(float screenDeltaX) {
    Splines::SplineFollower* follower = _splineFollower.get();
    const ::HalvixGames::CharacterSettings* settings = _characterSettings.get();
    if (follower == nullptr || settings == nullptr) return;

    const int screenWidth = Engine::Screen::width();
    float value = _currentHorizontalValue;
    // A width of 0 would divide by zero, and a result that is not finite would stay in the running
    // value for good; in both cases the old value is kept.
    if (screenWidth > 0) {
        const float next = value + screenDeltaX / static_cast<float>(screenWidth) * settings->HorizontalSpeed();
        if (std::isfinite(next)) value = next;
    }
    value = Engine::Mathf::Clamp(value, limitedMotionPositionX.x, limitedMotionPositionX.y);
    // Stores the clamped value, so pushing on against a limit builds up no surplus that must be
    // undone before the runner turns back.
    _currentHorizontalValue = value;
    _currentMotionOffset.x = value;

    // A lerp speed of 10 with a 0.02 s frame gives 0.2. After a 0.5 s frame the product is 5, and
    // the clamp to 1 makes the offset land on the target instead of passing it.
    const float factor = Engine::Mathf::Clamp01(settings->HorizontalLerpSpeed() * Engine::Time::deltaTime());
    follower->SetMotionOffset(Engine::Vector2::Lerp(follower->motionOffset(), _currentMotionOffset, factor));
}

// The yaw target comes from this call's delta alone and does not add up. With a still finger the
// target is 0, if the clamp range includes 0, and the runner turns back to face forward.
void BasePlayerController::RotatePlayer(float screenDeltaX) {
    Splines::SplineFollower* follower = _splineFollower.get();
    const ::HalvixGames::CharacterSettings* settings = _characterSettings.get();
    if (follower == nullptr || settings == nullptr) return;

    const Engine::Vector2 yawClamp = settings->LimitedMotionRotationY();
    const float target = Engine::Mathf::Clamp(screenDeltaX * kRotationPerDelta, yawClamp.x, yawClamp.y);
    // A target that is not finite is dropped, and the previous one stays in use.
    if (std::isfinite(target)) _targetRotation = target;
    Engine::Vector3 rotation = follower->rotationOffset();
    // Only the yaw changes; the other two angles of the follower's offset are written back as
    // read.
    rotation.y = Engine::Mathf::Lerp(rotation.y, _targetRotation, kRotationLerp);
    follower->SetRotationOffset(rotation);
}

// Works one step of the lean: finger push, clamp, growth away from upright, then the carrier's
// rotation, the gauge and the fall test. Needs a carrier both here and in the hair controller, and
// otherwise leaves the lean as it is.
void BasePlayerController::VerticalRotate(float screenDeltaX) {
    const ::HalvixGames::PlayerHairController* hair = _playerHairController.get();
    ::HalvixGames::CarrierController* carrier = _carrierController.get();
    if (hair == nullptr || hair->CarrierController() == nullptr || carrier == nullptr) return;

    float t = _targetBalanceRotation;
    const float pushed = t + _rotateSensitivity * screenDeltaX;
    if (std::isfinite(pushed)) t = pushed;
    // Clamps before the growth is added, so the stored lean can pass the limit by one growth step
    // until the next call.
    t = Engine::Mathf::Clamp(t, -kBalanceClamp, kBalanceClamp);
    const float side = t >= 0.0f ? 1.0f : -1.0f;
    // Pushes the lean further to the side it is already on, faster the larger it is. With
    // _autoRotateSpeed 0.01, a lean of 10 grows by 1 plus kBalanceDrift. Exactly upright counts as
    // the positive side, so the drift starts there without any input.
    t += side * (t * t * _autoRotateSpeed + kBalanceDrift);
    _targetBalanceRotation = t;

    Engine::Transform* body = carrier->transform();
    // A turn about z by twice -t * DegreeToRadian; cos needs no minus because it is even. A
    // positive lean therefore gives a negative z.
    const Engine::Quaternion target(0.0f, 0.0f, std::sin(-t * DegreeToRadian), std::cos(t * DegreeToRadian));
    body->SetLocalRotation(Engine::Quaternion::Lerp(body->localRotation(), target, kBalanceLerp));
    if (::HalvixGames::BalanceBarController* gauge = _balanceBarController.get()) gauge->RotateIndicator(t);

    // Tests the carrier's eased rotation and not the target, so the fall comes once the body
    // itself has tipped past the angle.
    if (Engine::Quaternion::Angle(Engine::Quaternion::identity, body->localRotation()) <= kBalanceFallAngle) return;
    // ChangeState runs state code and listeners that may destroy the carrier, so it is held by Ref
    // and looked up again afterwards.
    const Engine::Ref<::HalvixGames::CarrierController> fallen(carrier);
    ChangeState(BalanceFallState::kStateName);
    if (::HalvixGames::CarrierController* c = fallen.get()) {
        c->FallCharacter(false);
        // Pushes toward the side of the lean. A positive z tips the top toward -x, so the force
        // points to -x; a negative z turns it to +x.
        const float sign = c->transform()->localRotation().z >= 0.0f ? 1.0f : -1.0f;
        c->ApplyForceToRagdoll(Engine::Vector3(-1.0f, 0.0f, 0.0f) * sign, kBalanceFallForce);
    }
}

void BasePlayerController::SetCarrierController(::HalvixGames::CarrierController* carrier) {
    _carrierController = carrier;
}

void BasePlayerController::SetCharacterSettings(::HalvixGames::CharacterSettings* settings) {
    _characterSettings = settings;
}

// Takes the asset, so it belongs before Initialize, which replaces it with a copy. OnDestroy
// destroys whatever this field holds.
void BasePlayerController::SetNodeController(::HalvixGames::CharacterNodeController* asset) { _nodeController = asset; }

void BasePlayerController::SetCameraFollower(::HalvixGames::CameraFollower* follower) { _cameraFollower = follower; }

::HalvixGames::ProgressBarController* BasePlayerController::ProgressBarController() const {
    // The runner's own label goes first; without one, the label known to the hair controller is
    // used, or null.
    if (::HalvixGames::ProgressBarController* own = _progressBarController.get()) return own;
    const ::HalvixGames::PlayerHairController* hair = _playerHairController.get();
    return hair ? hair->ProgressBar() : nullptr;
}

::HalvixGames::PlayerUpgradeManager* BasePlayerController::PlayerUpgradeManager() {
    // Looked up on first use and kept. While the component is absent, the search is repeated on
    // each call.
    if (!_playerUpgradeManager) _playerUpgradeManager = GetComponent<::HalvixGames::PlayerUpgradeManager>();
    return _playerUpgradeManager.get();
}

// Sets the field directly: no OnExit, OnEnter or change event, and no check for the balance fall.
// Use ChangeState for a real transition.
void BasePlayerController::SetCurrentState(BaseCharacterState* state) { _currentState = state; }

void BasePlayerController::Describe(Engine::TypeBuilder<BasePlayerController>& t) {
    // Lists authored values; references that Initialize finds itself, such as the follower and the
    // camera rig, are left out.
    t.Name(std::string(kTypeName))
        .Field("_carrierBooster", &BasePlayerController::_carrierBooster)
        .Field("_autoRotateSpeed", &BasePlayerController::_autoRotateSpeed)
        .Field("_rotateSensitivity", &BasePlayerController::_rotateSensitivity)
        .Field("_characterSettings", &BasePlayerController::_characterSettings)
        .Field("_nodeController", &BasePlayerController::_nodeController)
        .Field("_progressBarTemplate", &BasePlayerController::_progressBarTemplate)
        .Field("_baseCharacterStateList", &BasePlayerController::_baseCharacterStateList)
        .Field("_mainWayComputer", &BasePlayerController::_mainWayComputer);
}

void PlayerController::Describe(Engine::TypeBuilder<PlayerController>& t) {
    // Adds no fields of its own to those of the base.
    t.Name(std::string(kTypeName)).Base<BasePlayerController>();
}

}  // namespace HalvixGames

/*
 * Runs a brush along a spline, lets a sideways drag choose its colour and switches it between
 * idling and painting. Finger updates move a horizontal value, the gradient strip turns that value
 * into a colour, and the colour goes to the materials, particles and paint sphere. Each frame a
 * downward ray finds what lies below, and a change between idle and paint sets speed, hover
 * height, effects and haptics together. Trigger volumes move the brush on to the next wig and its
 * gradient. Init has to run before OnLevelStart, because it prepares the states that ChangeState
 * enters.
 */
#include "runner/ToolPlayer.h"

#include <string>

#include "effects/haptics.h"
#include "engine/application.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "foundation/GameManager.h"
#include "framework/HalvixFrameworkSettings.h"
#include "foundation/Halvix.h"
#include "interface/CameraFollower.h"
#include "interface/PopupService.h"
#include "interface/VipOffers.h"
#include "runner/CharacterSettings.h"
#include "runner/Extensions.h"
#include "runner/RunnerSettingsSource.h"
#include "tasks/waits.h"
#include "touch/input.h"
#include "tween/shortcuts.h"

namespace HalvixGames {

namespace {
constexpr float kSpeedChangeTime = 0.25f;
// This and the next value are fractions of the run speed. A brush that runs at 8 drops to 2.8 when
// painting starts and then settles at 6.
constexpr float kPaintEntrySpeed = 0.35f;
constexpr float kPaintSpeed = 0.75f;
constexpr float kBrushApproachRate = 5.0f;

// Missing settings give a speed of 0, so the tool stands still.
float RunSpeedOf(const CharacterSettings* settings) { return settings ? settings->VerticalSpeed() : 0.0f; }
}  // namespace

// --- tool states ---

void PlayerToolStateBase::Initialize(ToolPlayerBase* toolPlayerBase) {
    // Copies the references a state works with out of its tool. A state entered before this has no
    // tool, and its OnEnter then changes no speed. Passing null clears all four references.
    _toolPlayerBase = toolPlayerBase;
    _splineFollower = toolPlayerBase ? toolPlayerBase->SplineFollower() : nullptr;
    _cameraFollower = toolPlayerBase ? toolPlayerBase->CameraFollower() : nullptr;
    _characterSettings = toolPlayerBase ? toolPlayerBase->CharacterSettings() : nullptr;
}

void PlayerToolStateBase::Describe(Engine::TypeBuilder<PlayerToolStateBase>& t) { t.Name(std::string(kTypeName)); }

void OnlyMovePlayerToolState::OnEnter() {
    // Cleared so that a drag from an earlier visit to this state does not carry over.
    _screenDeltaX = 0.0f;
    if (ToolPlayerBase* tool = _toolPlayerBase.get())
        tool->SetSplineFollowSpeed(RunSpeedOf(_characterSettings.get()), kSpeedChangeTime, Tweening::Ease::Linear);
}

void OnlyMovePlayerToolState::Describe(Engine::TypeBuilder<OnlyMovePlayerToolState>& t) {
    t.Name(std::string(kTypeName)).Base<PlayerToolStateBase>();
}

void IdlePlayerToolState::OnEnter() {
    _screenDeltaX = 0.0f;
    // Brakes over the same quarter of a second that the moving state takes to speed up, instead of
    // stopping dead.
    if (ToolPlayerBase* tool = _toolPlayerBase.get()) tool->SetSplineFollowSpeed(0.0f, kSpeedChangeTime, Tweening::Ease::Linear);
}

void IdlePlayerToolState::Describe(Engine::TypeBuilder<IdlePlayerToolState>& t) {
    t.Name(std::string(kTypeName)).Base<PlayerToolStateBase>();
}

// --- ToolPlayerBase ---

ToolPlayerBase::~ToolPlayerBase() {
    // The list can hold several bindings, since each ToggleTouchEvents(true) adds one, so all of
    // them are disconnected.
    for (Engine::Connection& c : _fingerConnections) c.Disconnect();
}

void ToolPlayerBase::Init(GameManager* gameManager) {
    _gameManager = gameManager;
    // A null manager also takes the path away from the follower and the camera, because null is
    // passed on as the spline.
    SetSpline(gameManager ? gameManager->MainTrackPath() : nullptr);
    for (const Engine::Ref<PlayerToolStateBase>& ref : _initializedPlayerToolStateList)
        if (PlayerToolStateBase* state = ref.get()) state->Initialize(this);
}

// The tool's follower and the camera's projector have to sit on the same path, so change the
// spline through this method and not on one of them alone.
void ToolPlayerBase::SetSpline(Splines::SplineComputer* path) {
    if (Splines::SplineFollower* follower = SplineFollower()) follower->SetSpline(path);
    if (::HalvixGames::CameraFollower* rig = CameraFollower())
        if (Splines::SplineProjector* projector = rig->SplineProjector()) projector->SetSpline(path);
}

void ToolPlayerBase::SetPercent(float percentValue) {
    if (Splines::SplineFollower* follower = SplineFollower()) follower->SetPercent(percentValue);
}

// Bindings work like a stack: true adds one and false removes the newest. Two calls with true
// therefore need two with false, and in between each finger update is handled twice. A false with
// nothing bound does nothing.
void ToolPlayerBase::ToggleTouchEvents(bool bind) {
    if (bind) {
        const Engine::Ref<ToolPlayerBase> self(this);
        _fingerConnections.push_back(Touch::Input::OnFingerUpdate().Connect([self](const Touch::Finger& finger) {
            if (ToolPlayerBase* tool = self.get()) tool->OnFingerUpdate(finger);
        }));
        return;
    }
    if (_fingerConnections.empty()) return;
    _fingerConnections.back().Disconnect();
    _fingerConnections.pop_back();
}

void ToolPlayerBase::Update() {
    // The state takes its turn first, so the camera reads the follower after any change the state
    // made in this frame.
    if (PlayerToolStateBase* state = _currentPlayerToolState.get()) state->StateUpdate();
    if (::HalvixGames::CameraFollower* rig = CameraFollower()) rig->SetHorizontalPosition(SplineFollower());
}

void ToolPlayerBase::SetSplineFollowSpeed(float followSpeed, float accelerationTime, Tweening::Ease accelerationEase) {
    // The running speed change has to end first, or two tweens would write the follow speed in
    // turn. The new tween gets its starting value from the follower, so it carries on from the
    // speed reached so far.
    followSpeedSequence.Kill(false);
    const Engine::Ref<Splines::SplineFollower> follower(SplineFollower());
    Tweening::Tween speed = Tweening::To(
        [follower]() { return follower.get() ? follower->followSpeed() : 0.0f; },
        [follower](float value) {
            if (Splines::SplineFollower* f = follower.get()) f->SetFollowSpeed(value);
        },
        followSpeed, accelerationTime);
    speed.SetEase(accelerationEase);
    followSpeedSequence = Tweening::NewSequence().Append(speed).SetTarget(this);
}

// An unknown name or the state already active changes nothing, so repeated calls do not restart a
// state. The old state exits while it is still the current one, and the new one is stored before
// its OnEnter runs, so code called from there already sees it. On the first change there is no
// state to exit.
void ToolPlayerBase::ChangeState(std::string_view targetStateName) {
    PlayerToolStateBase* target = NameToCharacterStateBase(targetStateName);
    PlayerToolStateBase* current = _currentPlayerToolState.get();
    if (target == nullptr || target == current) return;
    if (current) current->OnExit();
    _currentPlayerToolState = target;
    target->OnEnter();
}

// Searches the list in order and takes the first state with a matching name, so names must be
// unique for each state to be reachable. Empty entries are skipped.
PlayerToolStateBase* ToolPlayerBase::NameToCharacterStateBase(std::string_view targetStateName) const {
    for (const Engine::Ref<PlayerToolStateBase>& ref : _initializedPlayerToolStateList)
        if (PlayerToolStateBase* state = ref.get(); state != nullptr && state->name() == targetStateName) return state;
    return nullptr;
}

// Looked up on first use and then kept. While the component is missing, each call searches again.
Splines::SplineFollower* ToolPlayerBase::SplineFollower() {
    if (!_splineFollower) _splineFollower = GetComponent<Splines::SplineFollower>();
    return _splineFollower.get();
}

::HalvixGames::CameraFollower* ToolPlayerBase::CameraFollower() {
    // This searches the scene, and Update asks for the camera each frame, so a scene without one
    // pays for the search every frame.
    if (!_cameraFollower) _cameraFollower = Engine::FindObjectOfType<::HalvixGames::CameraFollower>();
    return _cameraFollower.get();
}

void ToolPlayerBase::Describe(Engine::TypeBuilder<ToolPlayerBase>& t) {
    t.Name(std::string(kTypeName))
        .Field("_initializedPlayerToolStateList", &ToolPlayerBase::_initializedPlayerToolStateList)
        .Field("_characterSettings", &ToolPlayerBase::_characterSettings);
}

// --- gradient strip and wigs ---

void BrushGradientPanelOption::Describe(Engine::TypeBuilder<BrushGradientPanelOption>& t) {
    t.Name(std::string(kTypeName)).Field("gradient", &BrushGradientPanelOption::gradient);
}

// A missing option keeps the gradient that is already on the strip.
void BrushGradientPanelController::Init(const BrushGradientPanelOption* option) {
    if (option == nullptr) return;
    if (Effects::UIGradient* g = gradient.get()) g->SetGradient(option->gradient);
}

// Moves the hand along the strip and picks the colour under it. The value is held between 0.01 and
// 0.99: with a handMaxPosX of 200, an input of 1.3 puts the hand at 198. Without a hand image the
// method returns before picking, and without a gradient the hand still moves but the last colour
// stays.
void BrushGradientPanelController::SetPanel(float horizontalValue) {
    Engine::RectTransform* hand = handImage.get();
    if (hand == nullptr) return;
    const float t = Engine::Mathf::Clamp(horizontalValue, 0.01f, 0.99f);
    if (const Effects::UIGradient* g = gradient.get()) currentColor = g->Evaluate(t);
    hand->SetAnchoredPosition(Engine::Vector2(t * handMaxPosX, hand->anchoredPosition().y));
}

void BrushGradientPanelController::Describe(Engine::TypeBuilder<BrushGradientPanelController>& t) {
    t.Name(std::string(kTypeName))
        .Field("gradient", &BrushGradientPanelController::gradient)
        .Field("handImage", &BrushGradientPanelController::handImage)
        .Field("handMaxPosX", &BrushGradientPanelController::handMaxPosX);
}

void PaintableTargetHair::SetTransform(const Engine::Vector3& direction) {
    Tweening::Rotate(transform(), direction, 0.5f).SetEase(Tweening::Ease::OutSine);
}

void PaintableTargetHair::DeleteWigRack() {
    // The rack is not destroyed, only taken out of its parent, so it no longer moves with the wig.
    if (Engine::GameObject* rack = wigRack.get()) rack->transform()->SetParent(nullptr);
}

void PaintableTargetHair::Describe(Engine::TypeBuilder<PaintableTargetHair>& t) {
    t.Name(std::string(kTypeName))
        .Field("wigRack", &PaintableTargetHair::wigRack)
        .Field("hairChangeParticle", &PaintableTargetHair::hairChangeParticle)
        .Field("hairLandingParticle", &PaintableTargetHair::hairLandingParticle);
}

void PaintableHair::Start() {
    // The delayed callback gets a reference and tests it, because the wig may be destroyed before
    // the delay is over.
    const Engine::Ref<PaintableHair> self(this);
    Extensions::AddDelay(
        [](const Engine::Ref<PaintableHair>& wig) {
            PaintableHair* w = wig.get();
            if (w == nullptr) return;
            if (Effects::UIGradient* effect = w->gradientEffect.get())
                if (const BrushGradientPanelOption* option = w->brushGradientPanelOption.get()) effect->SetGradient(option->gradient);
            Effects::Renderer* target = w->targetRenderer.get();
            Effects::Renderer* own = w->hairPaintableRenderer.get();
            // Both renderers get the same set of materials. This is skipped unless both are
            // assigned.
            if (target != nullptr && own != nullptr) target->SetMaterials(own->materials());
        },
        static_cast<float>(kStartDelayMs) / 1000.0f, self);
}

void PaintableHair::SetPaintableTargetDirection() {
    if (PaintableTargetHair* target = paintableTargetHair.get()) target->SetTransform(paintableTargetDirection);
}

void PaintableHair::Describe(Engine::TypeBuilder<PaintableHair>& t) {
    t.Name(std::string(kTypeName))
        .Field("brushGradientPanelOption", &PaintableHair::brushGradientPanelOption)
        .Field("gradientEffect", &PaintableHair::gradientEffect)
        .Field("hairPaintableRenderer", &PaintableHair::hairPaintableRenderer)
        .Field("targetRenderer", &PaintableHair::targetRenderer)
        .Field("paintableTargetDirection", &PaintableHair::paintableTargetDirection)
        .Field("paintableTargetHair", &PaintableHair::paintableTargetHair);
}

void DescribeEnum(Engine::EnumBuilder<BrushAnimType>& e) {
    e.Name(std::string(kBrushAnimTypeTypeName))
        .Value("None", BrushAnimType::None)
        .Value("Idle", BrushAnimType::Idle)
        .Value("Paint", BrushAnimType::Paint);
}

void BrushAnimTypeSettings::Describe(Engine::TypeBuilder<BrushAnimTypeSettings>& t) {
    t.Name(std::string(kTypeName))
        .Field("offsetY", &BrushAnimTypeSettings::offsetY)
        .Field("brushDirectionLerpSpeed", &BrushAnimTypeSettings::brushDirectionLerpSpeed);
}

// --- BrushPlayer ---

void BrushPlayer::Init(GameManager* gameManager) {
    // The base part comes first because it sets the spline and prepares the states.
    ToolPlayerBase::Init(gameManager);
    // Without this, a second Init would list the same wigs twice.
    allPaintableHairList.clear();
    if (Engine::Transform* parent = hairsParent.get())
        for (PaintableHair* wig : parent->gameObject()->GetComponentsInChildren<PaintableHair>(true)) allPaintableHairList.emplace_back(wig);
    if (BrushGradientPanelController* strip = brushGradientPanelController.get()) strip->gameObject()->SetActive(true);
    // A drag of zero still applies the motion limits and colours the strip and brush, so they have
    // a colour before the first touch.
    HorizontalMovement(0.0f);
    // Holds the brush still until OnLevelStart enters the moving state.
    SetSplineFollowSpeed(0.0f, kSpeedChangeTime, Tweening::Ease::Linear);
    HairBoneInit();
    GetVipPaintingPopUp();
    // Has to follow the filling of the wig list, as it looks up the current wig there.
    ChangeBrushGradientPanel();
}

// Entering the moving state brings the brush up to run speed. Leaving BrushAnimType::None is what
// lets Update start casting its ray.
void BrushPlayer::OnLevelStart() {
    ChangeState(OnlyMovePlayerToolState::kStateName);
    SetAnim(BrushAnimType::Idle);
}

void BrushPlayer::OnFingerUpdate(const Touch::Finger& finger) {
    // Lifting the finger counts as a drag of zero: the chosen value stays, and the smoothed one
    // takes another step towards it.
    HorizontalMovement(finger.up ? 0.0f : finger.ScaledScreenDelta().x);
}

void BrushPlayer::HorizontalMovement(float screenDeltaX) {
    const HalvixFrameworkSettings* framework = RunnerSettingsSource();
    const float speed = framework ? framework->BrushHorizontalSpeed() : 5.0f;
    const float lerpSpeed = framework ? framework->BrushHorizontalLerpSpeed() : 30.0f;
    const int width = Engine::Screen::width();
    if (width > 0) {
        // The drag is measured against the screen width. With a width of 1000 and a speed of 5, a
        // delta of 100 adds 0.5.
        const float next = currentHorizontalValue + screenDeltaX / static_cast<float>(width) * speed;
        // The value builds on itself, so a single NaN or infinity let in here would spoil every
        // later step.
        if (std::isfinite(next)) currentHorizontalValue = next;
    }
    if (const ::HalvixGames::CharacterSettings* settings = CharacterSettings()) {
        // x is the lower limit and y the upper one. Without character settings the value has no
        // limit here, though the strip still clamps what it shows.
        const Engine::Vector2 clamp = settings->LimitedMotionPositionX();
        currentHorizontalValue = Engine::Mathf::Clamp(currentHorizontalValue, clamp.x, clamp.y);
    }
    // The shown value trails the chosen one. At a lerp speed of 30 and a frame of 0.02 seconds it
    // covers 60 percent of the gap, and from a thirtieth of a second upwards it jumps all the way.
    // It advances only when this method is called, not in Update.
    currentHorizontalLerpValue = Engine::Mathf::Lerp(currentHorizontalLerpValue, currentHorizontalValue,
                                                     Engine::Mathf::Clamp01(lerpSpeed * Engine::Time::deltaTime()));
    if (BrushGradientPanelController* strip = brushGradientPanelController.get()) strip->SetPanel(currentHorizontalLerpValue);
    SetToManipulate();
}

// Copies the strip's colour to everything that shows or applies paint. It has to run after
// SetPanel, which picks that colour.
void BrushPlayer::SetToManipulate() {
    const BrushGradientPanelController* strip = brushGradientPanelController.get();
    if (strip == nullptr) return;
    const Engine::Color colour = strip->CurrentColor();
    for (const Engine::Ref<Effects::Material>& ref : materialsToBeManipulated)
        if (Effects::Material* m = ref.get()) m->SetColor(kAlbedoColor, colour);
    for (const Engine::Ref<Effects::ParticleSystem>& ref : particlesToBeManipulated)
        if (Effects::ParticleSystem* p = ref.get()) p->main().startColor = colour;
    if (Effects::PaintSphere* sphere = paintSphere.get()) sphere->SetColor(colour);
}

// Keeps the index on an existing wig. With three wigs a request for 3 stays at 2, and an empty
// list gives 0.
void BrushPlayer::SetAllPaintableHairListIndex(int value) {
    const int last = static_cast<int>(allPaintableHairList.size()) - 1;
    allPaintableHairListIndex = last < 0 ? 0 : Engine::Mathf::Clamp(value, 0, last);
}

void BrushPlayer::ChangeBrushGradientPanel() {
    // Still needed after the clamping above: with an empty list the index is 0, which is already
    // out of range.
    if (allPaintableHairListIndex < 0 || allPaintableHairListIndex >= static_cast<int>(allPaintableHairList.size())) return;
    PaintableHair* wig = allPaintableHairList[static_cast<std::size_t>(allPaintableHairListIndex)].get();
    if (wig == nullptr) return;
    if (BrushGradientPanelController* strip = brushGradientPanelController.get()) {
        strip->Init(wig->Option());
        Tweening::PunchScale(strip->transform(), Engine::Vector3(0.1f, 0.1f, 0.1f), 0.25f, 1, 1.0f)
            .SetEase(Tweening::Ease::InOutBack);
    }
    wig->SetPaintableTargetDirection();
    // The hand has not moved, but the gradient under it has changed, so the colour must be picked
    // again.
    HorizontalMovement(0.0f);
}

// Casts from rayTarget along a direction given in that transform's own space and leaves the result
// in the shared member hit. Read hit only after a true result: a miss empties it, but a missing
// transform or world returns early and leaves the older result there.
bool BrushPlayer::DirectionControl(const Engine::Vector3& localDirection) {
    const Engine::Transform* from = rayTarget.get();
    Physics::World* world = Physics::World::Current();
    if (from == nullptr || world == nullptr) return false;
    hit = world->Raycast(from->position(), from->TransformDirection(localDirection), rayLenght, rayLayer);
    return hit.has_value();
}

void BrushPlayer::Update() {
    ToolPlayerBase::Update();
    if (currentBrushAnimType == BrushAnimType::None) return;
    const Engine::Vector3 p = transform()->position();
    // With nothing below, the brush keeps its height, tilt and animation for this frame.
    if (!DirectionControl(Engine::Vector3(0.0f, -1.0f, 0.0f))) return;
    // Copied because SetAnim may cast again and replace the shared hit before the normal is used
    // below.
    const Physics::RaycastHit h = *hit;
    // Only the height comes from the surface, while x and z stay as they are. SetAnim may change
    // offsetY two lines further down, so a new hover height counts from the next frame.
    const Engine::Vector3 target(p.x, h.point.y + offsetY, p.z);
    const Physics::Collider* collider = h.collider.get();
    // The layer of the object that was hit decides alone: a wig means painting, anything else
    // means idling.
    SetAnim(collider != nullptr && collider->gameObject()->layer() == kWigLayer ? BrushAnimType::Paint : BrushAnimType::Idle);
    SetPositionAndDirection(target, h.normal);
}

void BrushPlayer::SetPositionAndDirection(const Engine::Vector3& position, const Engine::Vector3& direction) {
    const float dt = Engine::Time::deltaTime();
    Engine::Transform* t = transform();
    // The first step closes a share of the gap equal to the frame time, 2 percent at 0.02 seconds,
    // and alone would never quite arrive. The fixed step after it makes sure the brush reaches the
    // target, and does not overshoot it.
    Engine::Vector3 next = Engine::Vector3::Slerp(t->position(), position, dt);
    next = Engine::Vector3::MoveTowards(next, position, kBrushApproachRate * dt);
    t->SetPosition(next);
    const Engine::Vector3 look = Engine::Quaternion::LookRotation(direction).eulerAngles();
    // LookRotation points forward along the surface normal. For level ground that is a pitch of
    // -90 degrees, or the equal 270, and the added 90 brings the brush back upright. The turn
    // about the vertical axis is held at 0.
    const Engine::Quaternion target = Engine::Quaternion::Euler(look.x + 90.0f, 0.0f, look.z);
    // The tilt is limited in degrees per second, so an edge in the surface does not make the brush
    // snap round.
    t->SetRotation(Engine::Quaternion::RotateTowards(t->rotation(), target, brushDirectionLerpSpeed * dt));
}

void BrushPlayer::SetAnim(BrushAnimType type) {
    // Update calls this every frame, so without the check the triggers, tweens and haptics would
    // restart each time.
    if (type == currentBrushAnimType) return;
    if (Effects::Animator* animator = anim.get()) animator->SetTrigger(type == BrushAnimType::Paint ? "Paint" : "Idle");
    currentBrushAnimType = type;
    // The trail is drawn only while the brush idles.
    if (Effects::TrailRenderer* trail = trailRenderer.get()) trail->SetEmitting(type == BrushAnimType::Idle);
    const float run = RunSpeed();
    if (type == BrushAnimType::Paint) {
        offsetY = paintTypeSettings.offsetY;
        // Touching a wig first slows the brush sharply and then lets it recover to its painting
        // speed.
        Tasks::StartRoutine(this, ChangeSplineFollowSpeed(kPaintEntrySpeed * run, kSpeedChangeTime, kPaintSpeed * run));
        brushDirectionLerpSpeed = paintTypeSettings.brushDirectionLerpSpeed;
        SetPaintingPos();
        Extensions::PlayParticle(splashParticle.get());
        if (Effects::HairBoneChain* bone = hairBone.get()) bone->SetBlendWeight(1.0f);
        Effects::Haptics::PlayConstant(0.2f, 0.33f, 3.0f);
    } else {
        offsetY = idleTypeSettings.offsetY;
        SetSplineFollowSpeed(run, kSpeedChangeTime, Tweening::Ease::Linear);
        brushDirectionLerpSpeed = idleTypeSettings.brushDirectionLerpSpeed;
        SetIdlePos();
        Extensions::StopParticle(splashParticle.get());
        if (Effects::HairBoneChain* bone = hairBone.get()) bone->SetBlendWeight(0.0f);
        // Ends the constant haptics that the paint branch starts.
        Effects::Haptics::StopAll();
    }
    // Raised after speed, offset and effects are set, so listeners meet the brush in its new mode.
    animChanged.Raise(type);
    // Looks for the wig below by a fresh cast, which overwrites hit. The PaintableHair is expected
    // on the parent of the collider's object, and without a parent nothing is turned.
    if (DirectionControl(Engine::Vector3(0.0f, -1.0f, 0.0f))) {
        const Physics::Collider* collider = hit->collider.get();
        const Engine::Transform* parent = collider ? collider->transform()->parent() : nullptr;
        if (PaintableHair* wig = parent ? parent->gameObject()->GetComponent<PaintableHair>() : nullptr)
            wig->SetPaintableTargetDirection();
    }
}

Tasks::Routine BrushPlayer::ChangeSplineFollowSpeed(float setCurrentSpeed, float waitDuration, float newCurrentSpeed) {
    SetSplineFollowSpeed(setCurrentSpeed, kSpeedChangeTime, Tweening::Ease::Linear);
    // SetAnim passes the same quarter of a second that the first speed change takes, so the second
    // begins about when the first is done.
    co_await Tasks::Delay(waitDuration);
    SetSplineFollowSpeed(newCurrentSpeed, kSpeedChangeTime, Tweening::Ease::Linear);
}

// Killing the sequence ends the idle sway, which loops without end and would keep writing the same
// rotation. The model then turns back to zero.
void BrushPlayer::SetPaintingPos() {
    brushDirectionSequence.Kill(false);
    Effects::Animator* animator = anim.get();
    if (animator == nullptr) return;
    brushDirectionSequence = Tweening::NewSequence()
                                 .Append(Tweening::LocalRotate(animator->transform(), Engine::Vector3(0.0f, 0.0f, 0.0f), 0.25f))
                                 .SetTarget(animator->transform());
}

void BrushPlayer::SetIdlePos() {
    brushDirectionSequence.Kill(false);
    Effects::Animator* animator = anim.get();
    if (animator == nullptr) return;
    // The loop can outlive the model, so the callback holds a reference and tests it at each step.
    const Engine::Ref<Engine::Transform> model(animator->transform());
    brushDirectionSequence = Tweening::NewSequence()
                                 .Append(Tweening::Value(-1.5f, 1.5f, 0.3f,
                                                         [model](float z) {
                                                             if (Engine::Transform* m = model.get())
                                                                 m->SetLocalRotation(Engine::Quaternion::Euler(-12.0f, 0.0f, z));
                                                         })
                                             .SetEase(Tweening::Ease::InOutSine))
                                 .SetLoops(-1, Tweening::LoopType::Yoyo)
                                 .SetTarget(animator->transform());
}

void BrushPlayer::HairBoneInit() {
    Effects::HairBoneChain* bone = hairBone.get();
    if (bone == nullptr) return;
    // The bone chain has no influence until painting starts, when SetAnim raises the weight to 1.
    bone->SetBlendWeight(0.0f);
    bone->ClearColliders();
    // The colliders are gathered once, so one that becomes active after Init is not part of the
    // chain.
    for (Effects::HairBoneColliderBase* c : Effects::HairBoneColliderBase::FindAllActive()) bone->AddCollider(c);
}

void BrushPlayer::GetVipPaintingPopUp() {
    // The service is requested only when it is registered or an instance is found in the scene.
    // The offer is optional, so failing both the level goes on with a warning.
    PopupService* popups = Halvix::HasService<PopupService>() || Engine::FindObjectOfType<PopupService>() != nullptr
                               ? Halvix::GetService<PopupService>()
                               : nullptr;
    if (popups == nullptr) {
        Engine::Debug::LogWarning(std::string(kTypeName) + ": no popup service for the painting offer; the level starts without it.");
        return;
    }
    // Avoids a second copy of an offer that is already on screen.
    if (popups->IsVisible<VipPaintingPopUp>()) return;
    if (VipPaintingPopUp* offer = popups->Create<VipPaintingPopUp>()) static_cast<IPanel*>(offer)->Appear();
}

float BrushPlayer::RunSpeed() const { return RunSpeedOf(CharacterSettings()); }

void BrushPlayer::Describe(Engine::TypeBuilder<BrushPlayer>& t) {
    t.Name(std::string(kTypeName))
        .Base<ToolPlayerBase>()
        .Field("materialsToBeManipulated", &BrushPlayer::materialsToBeManipulated)
        .Field("particlesToBeManipulated", &BrushPlayer::particlesToBeManipulated)
        .Field("splashParticle", &BrushPlayer::splashParticle)
        .Field("paintSphere", &BrushPlayer::paintSphere)
        .Field("hairBone", &BrushPlayer::hairBone)
        .Field("anim", &BrushPlayer::anim)
        .Field("trailRenderer", &BrushPlayer::trailRenderer)
        .Field("brushGradientPanelController", &BrushPlayer::brushGradientPanelController)
        .Field("paintableTargetHair", &BrushPlayer::paintableTargetHair)
        .Field("rayTarget", &BrushPlayer::rayTarget)
        .Field("hairsParent", &BrushPlayer::hairsParent)
        .Field("rayLenght", &BrushPlayer::rayLenght)
        .Field("rayLayer", &BrushPlayer::rayLayer)
        .Field("paintTypeSettings", &BrushPlayer::paintTypeSettings)
        .Field("idleTypeSettings", &BrushPlayer::idleTypeSettings);
}

// Works once per trigger volume: the flag is set after the first brush passes, so touching it
// again cannot skip a wig. Other colliders return before that and do not use it up. At the last
// wig the index stays put, and its gradient is simply applied again.
void PaintableHairChanger::OnTriggerEnter(Physics::Collider& other) {
    if (collisionControl) return;
    BrushPlayer* brush = other.gameObject()->GetComponent<BrushPlayer>();
    if (brush == nullptr) return;
    brushPlayer = brush;
    brush->SetAllPaintableHairListIndex(brush->AllPaintableHairListIndex() + 1);
    brush->ChangeBrushGradientPanel();
    collisionControl = true;
}

void PaintableHairChanger::Describe(Engine::TypeBuilder<PaintableHairChanger>& t) { t.Name(std::string(kTypeName)); }

}  // namespace HalvixGames

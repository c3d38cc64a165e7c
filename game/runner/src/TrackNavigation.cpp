/*
 * Moves a runner between spline paths and holds the level pieces that trigger such moves. Junction
 * handling follows the runner's spline follower through its events, lets a table of lateral
 * offsets pick the branch, and carries the distance between the last known percent and the
 * junction over to the new path. Stair triggers act once each: they store the runner, its follower
 * and camera rig, then change path, motion flags, state and speed, with later triggers undoing
 * what earlier ones switched off. The stair object's two flags are shared between triggers, so a
 * faded stair ignores path changes and an entered stair no longer fades. Clamp triggers pass a
 * text range to the player controller, and the level-design tools offer their operations in the
 * debug console while enabled.
 */
#include "runner/TrackNavigation.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "effects/debug_console.h"
#include "effects/renderer.h"
#include "effects/text_mesh.h"
#include "effects/tweens.h"
#include "engine/gameobject.h"
#include "engine/log.h"
#include "engine/text.h"
#include "foundation/GameManager.h"
#include "interface/CameraFollower.h"
#include "minigames/CarrierController.h"
#include "runner/BasePlayerController.h"
#include "runner/CharacterSettings.h"
#include "tasks/waits.h"

namespace HalvixGames {

// --- CharacterNodeController ---

CharacterNodeController::~CharacterNodeController() {
    for (Engine::Connection& c : _connections) c.Disconnect();
}

// Subscribes to the follower's events; without a runner or follower nothing is connected. Each
// call adds to _connections and removes nothing, so call it once per controller. The handlers hold
// a Ref instead of a raw pointer and do nothing once the controller is gone.
void CharacterNodeController::Init(BasePlayerController* runner) {
    basePlayerController = runner;
    Splines::SplineFollower* follower = runner ? runner->SplineFollower() : nullptr;
    if (follower == nullptr) return;
    const Engine::Ref<CharacterNodeController> self(this);
    const Engine::Ref<Splines::SplineFollower> weakFollower(follower);
    _connections.push_back(follower->onNode().Connect([self](const std::vector<Splines::NodePass>& passed) {
        if (CharacterNodeController* c = self.get()) c->OnJunction(passed);
    }));
    _connections.push_back(follower->onMotionApplied().Connect([self, weakFollower]() {
        CharacterNodeController* c = self.get();
        const Splines::SplineFollower* f = weakFollower.get();
        if (c != nullptr && f != nullptr) c->_lastPercent = f->percent();
    }));
    // At either end of the path the percent comes from the event itself, not from the follower.
    _connections.push_back(follower->onBeginningReached().Connect([self](double percent) {
        if (CharacterNodeController* c = self.get()) c->_lastPercent = percent;
    }));
    _connections.push_back(follower->onEndReached().Connect([self](double percent) {
        if (CharacterNodeController* c = self.get()) c->_lastPercent = percent;
    }));
}

// Handles only the first node of the pass. The switch needs two connections of that node: the one
// on the follower's current path, and the one on the branch chosen for the runner's lateral
// offset. If either is missing, the runner stays on its path.
void CharacterNodeController::OnJunction(const std::vector<Splines::NodePass>& passed) {
    if (passed.empty()) return;
    const Splines::Node* node = passed.front().node.get();
    const JunctionSwitch* junction = node ? node->GetComponent<JunctionSwitch>() : nullptr;
    BasePlayerController* runner = basePlayerController.get();
    Splines::SplineFollower* follower = runner ? runner->SplineFollower() : nullptr;
    if (junction == nullptr || follower == nullptr) return;
    const std::vector<Splines::NodeConnection>& connections = node->connections();
    const Splines::NodeConnection* from = nullptr;
    for (const Splines::NodeConnection& c : connections) {
        // The null check keeps a follower without a spline from matching a connection whose spline
        // is also null.
        if (c.spline.get() != nullptr && c.spline.get() == follower->spline()) {
            from = &c;
            break;
        }
    }
    const Splines::SplineComputer* selected = junction->GetSelectedBranchPath(follower->motionOffset().x);
    const Splines::NodeConnection* to = nullptr;
    // There is no break here, so the last connection on the chosen branch wins, whereas the search
    // above stops at the first match.
    for (const Splines::NodeConnection& c : connections)
        if (selected != nullptr && c.spline.get() == selected) to = &c;
    if (from == nullptr || to == nullptr) return;
    Engine::Debug::Log(std::string(kJunctionLog));
    // Copies: the switch may change the node's list through its handlers.
    const Splines::NodeConnection fromCopy = *from;
    const Splines::NodeConnection toCopy = *to;
    SwitchSpline(fromCopy, toCopy);
}

// Puts the follower on the new path as far from the junction as it was on the old one. Example
// with evenly spaced percents: on a 100 unit path with the junction at 0.50 and the last percent
// at 0.52, the distance is 2 units, so the follower lands 2 units from the junction point on the
// new path, in its direction of travel.
void CharacterNodeController::SwitchSpline(const Splines::NodeConnection& from, const Splines::NodeConnection& to) {
    BasePlayerController* runner = basePlayerController.get();
    Splines::SplineFollower* follower = runner ? runner->SplineFollower() : nullptr;
    Splines::SplineComputer* fromPath = from.spline.get();
    Splines::SplineComputer* toPath = to.spline.get();
    if (follower == nullptr || fromPath == nullptr || toPath == nullptr) return;
    // _lastPercent belongs to the old path, so the length is measured there and before the
    // follower changes, since the follower's events rewrite _lastPercent. The min and max order
    // the two ends, which makes the distance independent of which side of the junction the percent
    // lies on.
    const double junctionPercent = fromPath->GetPointPercent(from.pointIndex);
    const float distance = fromPath->CalculateLength(std::min(junctionPercent, _lastPercent), std::max(junctionPercent, _lastPercent));
    follower->SetSpline(toPath);
    follower->RebuildImmediate();
    // ClipPercent is asked of the follower, so the new path must already be set and rebuilt at
    // this point.
    const double start = follower->ClipPercent(toPath->GetPointPercent(to.pointIndex));
    follower->SetPercent(toPath->Travel(start, distance, follower->direction()), false, false);
    // Raised last, so that listeners find the follower already placed on the new path.
    _switched.Raise(toPath);
}

void CharacterNodeController::Describe(Engine::TypeBuilder<CharacterNodeController>& t) { t.Name(std::string(kTypeName)); }

// --- JunctionSwitch ---

void BridgeRangeValue::Describe(Engine::TypeBuilder<BridgeRangeValue>& t) {
    t.Name(std::string(kTypeName))
        .Field("offsetRange", &BridgeRangeValue::offsetRange)
        .Field("splineComputer", &BridgeRangeValue::splineComputer);
}

// Both ends of a range are inclusive and the last matching row wins. With rows -3 to 0 and 0 to 3,
// an offset of 0 matches both and gives the second row's path. An offset of 5 matches neither and
// falls back to the first row. An empty table gives null.
Splines::SplineComputer* JunctionSwitch::GetSelectedBranchPath(float offset) const {
    if (bridgeRangeValues.empty()) return nullptr;
    Splines::SplineComputer* selected = nullptr;
    bool found = false;
    for (const BridgeRangeValue& row : bridgeRangeValues) {
        if (row.offsetRange.x <= offset && offset <= row.offsetRange.y) {
            // A matching row may have no path. The separate found flag makes the result null in
            // that case, instead of the first row's path.
            selected = row.splineComputer.get();
            found = true;
        }
    }
    return found ? selected : bridgeRangeValues.front().splineComputer.get();
}

void JunctionSwitch::Describe(Engine::TypeBuilder<JunctionSwitch>& t) {
    t.Name(std::string(kTypeName)).Field("bridgeRangeValues", &JunctionSwitch::bridgeRangeValues);
}

// --- stairs ---

void DescribeEnum(Engine::EnumBuilder<StairCollisionType>& e) {
    e.Name(std::string(kStairCollisionTypeTypeName))
        .Value("SetTransparent", StairCollisionType::SetTransparent)
        .Value("OnEnter", StairCollisionType::OnEnter)
        .Value("OnExit", StairCollisionType::OnExit)
        .Value("FlyStart", StairCollisionType::FlyStart)
        .Value("FlyEnd", StairCollisionType::FlyEnd);
}

void Stair::Describe(Engine::TypeBuilder<Stair>& t) {
    t.Name(std::string(kTypeName)).Field("isTransparent", &Stair::isTransparent).Field("onEnter", &Stair::onEnter);
}

// Runs the action for this trigger's type once. The references are stored before the switch
// because the actions read them from the members, and Realign still needs them after its delay. A
// null runner is accepted: the actions check what they use.
void StairColliderController::TriggerEnter(BasePlayerController* runner) {
    if (collisionControl) return;
    basePlayerController = runner;
    splineFollower = runner ? runner->SplineFollower() : nullptr;
    cameraFollower = runner ? runner->CameraFollower() : nullptr;
    switch (stairCollisionType) {
        case StairCollisionType::SetTransparent: SetTransparent(); break;
        case StairCollisionType::OnEnter: Enter(); break;
        case StairCollisionType::OnExit: Exit(); break;
        case StairCollisionType::FlyStart: FlyStart(); break;
        case StairCollisionType::FlyEnd: FlyEnd(); break;
    }
    // Set even when the action returned early, for example on a transparent stair, so a later
    // touch does not try again.
    collisionControl = true;
}

// Looked up through the camera rig on each call, so it is null whenever the rig is missing.
Splines::SplineProjector* StairColliderController::Projector() const {
    CameraFollower* rig = cameraFollower.get();
    return rig ? rig->SplineProjector() : nullptr;
}

namespace {
// A missing stair counts as not transparent, so a trigger without one still changes the path.
bool IsTransparentStair(const Stair* stair) { return stair != nullptr && stair->IsTransparent(); }

// The projector onto the stair path; its percent is valid at once for the new path. 0 without one.
double MoveProjector(Splines::SplineProjector* projector, Splines::SplineComputer* path) {
    if (projector == nullptr) return 0.0;
    projector->SetSpline(path);
    return projector->percent();
}
}  // namespace

// Fades the stair unless the runner has already entered it. Together with the check in Enter this
// makes the two exclusive: whichever trigger comes first decides for that stair.
void StairColliderController::SetTransparent() {
    ::HalvixGames::Stair* s = stair.get();
    if (s == nullptr) {
        Engine::Debug::LogError(std::string(kTypeName) + ": " + gameObject()->name() + " has no stair; nothing fades.");
        return;
    }
    if (s->OnEnter()) return;
    // Set before the material is looked at, so the stair's other triggers stop acting even if no
    // transparent material is assigned and nothing fades.
    s->SetIsTransparent(true);
    const Effects::Material* transparent = transparentMaterial.get();
    const Engine::Ref<Engine::GameObject> self(gameObject());
    for (Effects::Renderer* renderer : s->GetComponentsInChildren<Effects::Renderer>(false)) {
        // Disabled renderers and those that carry a text mesh keep their material.
        if (!renderer->enabled() || renderer->GetComponent<Effects::TextMesh3D>() != nullptr) continue;
        if (transparent == nullptr) continue;
        const Effects::Material* present = renderer->sharedMaterial();
        Engine::Color colour = present ? present->color() : Engine::Color::white;
        // Every renderer gets its own copy, so its colour and fade do not touch the shared
        // material or the other renderers. The copy keeps the present colour, or white if there is
        // no material, and only the alpha is replaced by the fade's start value.
        Effects::Material* copy = Engine::Instantiate(transparent);
        if (copy == nullptr) continue;
        colour.a = kFadeStartAlpha;
        copy->SetColor(colour);
        renderer->SetMaterial(copy);
        // Each fade has this same completion step, and the Ref covers those that finish after the
        // trigger object is gone. If no renderer was faded, no completion runs and the trigger
        // object stays.
        Effects::Tweens::Fade(copy, 0.0f, kFadeDuration).SetTarget(copy).OnComplete([self]() {
            if (Engine::GameObject* trigger = self.get()) Engine::Destroy(trigger);
        });
    }
}

// Takes the runner onto the stair path: the horizontal value goes to 0, and sideways position and
// rotation are no longer applied. Realign and FlyEnd switch motion back on. Marking the stair as
// entered is what later stops SetTransparent from fading it.
void StairColliderController::Enter() {
    ::HalvixGames::Stair* s = stair.get();
    if (IsTransparentStair(s)) return;
    if (s) s->SetOnEnter(true);
    BasePlayerController* runner = basePlayerController.get();
    Splines::SplineFollower* follower = splineFollower.get();
    Splines::SplineProjector* projector = Projector();
    // The projector changes path first, because its percent on the stair path is where the
    // follower is placed. Without a projector the percent is 0, the start of the path.
    const double p = MoveProjector(projector, stairSplineComputer.get());
    if (runner) {
        runner->ChangeState("OnlyMoveState");
        runner->SetCurrentHorizontalValue(0.0f);
    }
    if (follower) {
        follower->SetRotationOffset(Engine::Vector3(0.0f, 0.0f, 0.0f));
        follower->SetSpline(stairSplineComputer.get());
        follower->SetPercent(p, false, false);
        follower->motion().applyPositionX = false;
        follower->motion().applyRotation = false;
    }
    if (projector) projector->motion().applyPositionX = false;
    if (CameraFollower* rig = cameraFollower.get()) rig->ChangeProjectorMode(Splines::ProjectionMode::Cached);
    if (projector) projector->motion().applyRotation = false;
}

// Puts the follower on the outgoing path at the projector's percent, but leaves the motion flags
// and the state to Realign, which runs after a delay.
void StairColliderController::Exit() {
    if (IsTransparentStair(stair.get())) return;
    const double p = MoveProjector(Projector(), stairSplineComputer.get());
    if (Splines::SplineFollower* follower = splineFollower.get()) {
        follower->SetSpline(stairSplineComputer.get());
        follower->SetPercent(p, false, false);
    }
    Tasks::StartRoutine(this, Realign());
}

// The references are read only after the wait, as the runner or follower may have gone in the
// meantime; the routine then ends without changes.
Tasks::Routine StairColliderController::Realign() {
    co_await Tasks::Delay(kRealignDelay);
    BasePlayerController* runner = basePlayerController.get();
    Splines::SplineFollower* follower = splineFollower.get();
    if (runner == nullptr || follower == nullptr) co_return;
    const Splines::SplineComputer* path = follower->spline();
    const Engine::Vector3 centre = path ? path->EvaluatePosition(follower->percent()) : runner->transform()->position();
    // The runner's distance from the path centre becomes its horizontal value, with the sign taken
    // from the motion offset. At 1.5 units from the centre with an offset x of -0.8 the value is
    // -1.5; an offset of exactly 0 also takes the negative side. The distance is measured in 3D,
    // so a height difference counts too. Without a path the centre is the runner's own position
    // and the distance is 0.
    const float d = Engine::Vector3::Distance(runner->transform()->position(), centre);
    runner->SetCurrentHorizontalValue(follower->motionOffset().x > 0.0f ? d : -d);
    follower->motion().applyRotation = true;
    follower->motion().applyPosition = true;
    if (Splines::SplineProjector* projector = Projector()) {
        projector->motion().applyPosition = true;
        projector->motion().applyRotation = true;
    }
    runner->ChangeState(BasePlayerController::kRunStateName);
}

// Begins the flight. Without a runner nothing changes, not even the follower. The speed is scaled
// from the settings, not from the current speed, and FlyEnd sets the unscaled value again.
// Rotation about X and Z is switched off while Y is left as it was.
void StairColliderController::FlyStart() {
    if (IsTransparentStair(stair.get())) return;
    BasePlayerController* runner = basePlayerController.get();
    if (runner == nullptr) return;
    runner->ChangeState("OnlyMoveState");
    if (const CharacterSettings* settings = runner->CharacterSettings())
        runner->SetSplineSpeed(settings->VerticalSpeed() * kFlySpeedFactor);
    if (Splines::SplineFollower* follower = splineFollower.get()) {
        follower->SetRotationOffset(Engine::Vector3(0.0f, 0.0f, 0.0f));
        follower->motion().applyRotationX = false;
        follower->motion().applyRotationZ = false;
        follower->motion().applyPositionX = false;
    }
    if (Splines::SplineProjector* projector = Projector()) projector->motion().applyRotation = false;
    if (::HalvixGames::CarrierController* carrier = runner->CarrierController())
        carrier->ControlAnimation(CharacterAnimType::JumpDown);
}

// Lands the runner on the next path. Position is switched off before the path and percent change
// and comes back after the run state and speed are set, so the steps between are not applied to
// the runner's position.
void StairColliderController::FlyEnd() {
    if (IsTransparentStair(stair.get())) return;
    BasePlayerController* runner = basePlayerController.get();
    Splines::SplineFollower* follower = splineFollower.get();
    Splines::SplineProjector* projector = Projector();
    if (follower) follower->motion().applyPosition = false;
    const double p = MoveProjector(projector, stairSplineComputer.get());
    if (follower) {
        follower->SetSpline(stairSplineComputer.get());
        follower->SetPercent(p, false, false);
    }
    // Replaces the cached mode chosen in Enter. The percent above was read before this change, so
    // it comes from the earlier mode.
    if (CameraFollower* rig = cameraFollower.get()) rig->ChangeProjectorMode(Splines::ProjectionMode::Accurate);
    if (runner) {
        runner->ChangeState(BasePlayerController::kRunStateName);
        if (const CharacterSettings* settings = runner->CharacterSettings()) runner->SetSplineSpeed(settings->VerticalSpeed());
    }
    if (follower) {
        follower->motion().applyPosition = true;
        follower->motion().applyRotation = true;
    }
    if (projector) projector->motion().applyRotation = true;
}

void StairColliderController::Describe(Engine::TypeBuilder<StairColliderController>& t) {
    t.Name(std::string(kTypeName))
        .Field("stairCollisionType", &StairColliderController::stairCollisionType)
        .Field("stairSplineComputer", &StairColliderController::stairSplineComputer)
        .Field("stair", &StairColliderController::stair)
        .Field("transparentMaterial", &StairColliderController::transparentMaterial);
}

// --- MotionClampChanger ---

void MotionClampChanger::SetGameManager(GameManager* value) { gameManager = value; }
void MotionClampChanger::SetPlayerController(::HalvixGames::PlayerController* value) { playerController = value; }

// Replaces both references; a null manager clears the player controller too, after which
// ChangeClampValue does nothing.
void MotionClampChanger::Init(GameManager* manager) {
    gameManager = manager;
    playerController = manager ? manager->PlayerController() : nullptr;
}

namespace {
// Infinity and NaN are refused here. NaN would otherwise pass the later check of minimum against
// maximum, since comparisons with NaN are false.
bool ParseClampNumber(std::string_view text, float& out) { return Engine::TryParseFloat(text, out) && std::isfinite(out); }
}  // namespace

// Reads the text as two numbers split at the first comma: "-2.5,2.5" gives -2.5 and 2.5. Equal
// numbers are accepted, while "3,1" is logged and refused. A missing player controller or empty
// text returns without a log entry.
void MotionClampChanger::ChangeClampValue(const std::string& changeValue) {
    ::HalvixGames::PlayerController* runner = playerController.get();
    if (runner == nullptr || changeValue.empty()) return;
    const std::size_t comma = changeValue.find(',');
    float minimum = 0.0f;
    float maximum = 0.0f;
    // The comma test must come first: without a comma the position is npos, and adding 1 to it
    // wraps to 0, so the second part would be the whole text.
    const bool parsed = comma != std::string::npos &&
                        ParseClampNumber(std::string_view(changeValue).substr(0, comma), minimum) &&
                        ParseClampNumber(std::string_view(changeValue).substr(comma + 1), maximum);
    if (!parsed || minimum > maximum) {
        Engine::Debug::LogError(std::string(kTypeName) + ": the clamp text \"" + changeValue +
                                "\" is not \"min,max\" with min <= max; the clamp stays.");
        return;
    }
    runner->SetLimitedMotionPositionX(Engine::Vector2(minimum, maximum));
}

void MotionClampChanger::Describe(Engine::TypeBuilder<MotionClampChanger>& t) {
    t.Name(std::string(kTypeName)).Field("gameManager", &MotionClampChanger::gameManager);
}

// Works once, and is used up even if no changer is assigned. The runner passed in is ignored,
// because the changer holds its own player controller.
void MotionClampTrigger::TriggerEnter(BasePlayerController*) {
    if (used) return;
    used = true;
    if (MotionClampChanger* c = changer.get()) c->ChangeClampValue(changeValue);
}

void MotionClampTrigger::Describe(Engine::TypeBuilder<MotionClampTrigger>& t) {
    t.Name(std::string(kTypeName))
        .Field("changer", &MotionClampTrigger::changer)
        .Field("changeValue", &MotionClampTrigger::changeValue);
}

// --- level-design tools ---

namespace {
using Effects::Debugging::DebugConsole;
using Effects::Debugging::Option;

// The tool's operations as one console group while it is enabled.
std::uint64_t OfferOptions(std::vector<Option> options) { return DebugConsole::Instance().AddOptions(std::move(options)); }
// A group of 0 means nothing is registered. Resetting it makes a second call harmless, which
// OnEnable and OnDisable rely on.
void WithdrawOptions(std::uint64_t& group) {
    if (group != 0) DebugConsole::Instance().RemoveOptions(group);
    group = 0;
}
}  // namespace

// Shifts each listed object along its own path, relative to where it is now, so running it again
// moves it further. The sign of the distance gives the direction and its absolute value the
// length. With evenly spaced percents, -5 on a 100 unit path takes an object from 0.30 back to
// 0.25, which is stored as 25 units.
void OffSetManager::SetRelativeDistance() {
    if (!std::isfinite(distance)) {
        Engine::Debug::LogError(std::string(kTypeName) + ": " + gameObject()->name() + " has a distance that is not a number; nothing moves.");
        return;
    }
    const Splines::Direction direction = distance > 0.0f ? Splines::Direction::Forward : Splines::Direction::Backward;
    int moved = 0;
    for (const Engine::Ref<Splines::SplinePositioner>& item : allItem) {
        Splines::SplinePositioner* positioner = item.get();
        const Splines::SplineComputer* path = positioner ? positioner->spline() : nullptr;
        // Empty entries and positioners without a path are skipped and not counted in the log.
        if (path == nullptr) continue;
        const double q = path->Travel(positioner->percent(), std::fabs(distance), direction);
        // Travel returns a percent while SetDistance takes units, hence the length from the start
        // of the path.
        positioner->SetDistance(path->CalculateLength(0.0, q));
        // The toggle comes after the new distance is set, and leaves the positioner enabled even
        // if it was disabled before.
        positioner->SetEnabled(false);
        positioner->SetEnabled(true);
        ++moved;
    }
    Engine::Debug::Log(std::string(kTypeName) + ": moved " + Engine::ToText(moved) + " objects by " + Engine::ToText(distance) + " units.");
}

// Adds to the present offset, so repeated runs accumulate: an x of 2 with a setting of 1 becomes
// 3, then 4.
void OffSetManager::SetRelativeMotionOffset() {
    for (const Engine::Ref<Splines::SplinePositioner>& item : allItem)
        if (Splines::SplinePositioner* positioner = item.get()) positioner->SetMotionOffset(positioner->motionOffset() + setMotionOffset);
}

// Overwrites the present offset, so repeated runs give the same result.
void OffSetManager::SetMotionOffset() {
    for (const Engine::Ref<Splines::SplinePositioner>& item : allItem)
        if (Splines::SplinePositioner* positioner = item.get()) positioner->SetMotionOffset(setMotionOffset);
}

// Empties only the list; the objects in it are left alone.
void OffSetManager::Clear() { allItem.clear(); }

// Any earlier group is withdrawn first, so enabling twice does not leave two sets of options in
// the console.
void OffSetManager::OnEnable() {
    WithdrawOptions(optionGroup_);
    const Engine::Ref<OffSetManager> self(this);
    // Wraps a member function as a callable without arguments. The inner lambda outlives this
    // call, so it copies the Ref and the function pointer instead of referring to them, and does
    // nothing if the manager is gone.
    const auto run = [self](void (OffSetManager::*op)()) {
        return [self, op] {
            if (OffSetManager* m = self.get()) (m->*op)();
        };
    };
    const std::string category(kOptionCategory);
    optionGroup_ = OfferOptions({Option::Action("SetRelativeDistance", category, 0, run(&OffSetManager::SetRelativeDistance)),
                                 Option::Action("SetRelativeMotionOffset", category, 0, run(&OffSetManager::SetRelativeMotionOffset)),
                                 Option::Action("SetMotionOffset", category, 0, run(&OffSetManager::SetMotionOffset)),
                                 Option::Action("Clear", category, 0, run(&OffSetManager::Clear))});
}

void OffSetManager::OnDisable() { WithdrawOptions(optionGroup_); }

void OffSetManager::Describe(Engine::TypeBuilder<OffSetManager>& t) {
    t.Name(std::string(kTypeName))
        .Field("allItem", &OffSetManager::allItem)
        .Field("distance", &OffSetManager::distance)
        .Field("setMotionOffset", &OffSetManager::setMotionOffset);
}

// Removes the enabled colliders found under the target; disabled ones stay. They are all gathered
// before the first is destroyed, because DestroyImmediate takes effect at once and would change
// the hierarchy during the search.
void ColliderDeleteManager::DestroyColliders() {
    Engine::Transform* root = target.get();
    if (root == nullptr) {
        Engine::Debug::LogWarning(std::string(kTypeName) + ": " + gameObject()->name() + " has no target; no collider is removed.");
        return;
    }
    childColliders.clear();
    for (Physics::Collider* collider : root->GetComponentsInChildren<Physics::Collider>(false))
        if (collider->enabled()) childColliders.emplace_back(collider);
    for (const Engine::Ref<Physics::Collider>& collider : childColliders)
        if (Physics::Collider* c = collider.get()) Engine::DestroyImmediate(c);
    // The count is that of the gathered list, which stays filled until the next run clears it.
    Engine::Debug::Log(std::string(kTypeName) + ": removed " + Engine::ToText(childColliders.size()) + " colliders under " +
                       root->gameObject()->name() + ".");
}

// Uses OffSetManager's category, so both tools' options are listed under the same heading.
void ColliderDeleteManager::OnEnable() {
    WithdrawOptions(optionGroup_);
    const Engine::Ref<ColliderDeleteManager> self(this);
    optionGroup_ = OfferOptions({Option::Action("DestroyColliders", std::string(OffSetManager::kOptionCategory), 0, [self] {
        if (ColliderDeleteManager* m = self.get()) m->DestroyColliders();
    })});
}

void ColliderDeleteManager::OnDisable() { WithdrawOptions(optionGroup_); }

// Only the target is registered; the collider list is rebuilt on every run.
void ColliderDeleteManager::Describe(Engine::TypeBuilder<ColliderDeleteManager>& t) {
    t.Name(std::string(kTypeName)).Field("target", &ColliderDeleteManager::target);
}

}  // namespace HalvixGames

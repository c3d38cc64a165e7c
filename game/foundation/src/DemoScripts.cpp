/*
 * Components of a demonstration scene: a drop-down that picks the skybox, a rotator that turns it,
 * a first-person walker, a smoothed mouse look, and a driver that plays timed input. The driver
 * writes axes and buttons into Touch::Input, from which the walker and the look read them in their
 * own updates, so scripted input takes the same path as real input. Changer and rotator meet in
 * the current skybox material, whose rotation property both write. The walker must pass Start
 * before its Update does anything.
 */
#include "foundation/DemoScripts.h"

#include <cmath>
#include <numeric>
#include <string>

#include "engine/gameobject.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/text.h"
#include "engine/transform.h"
#include "physics/collider.h"
#include "physics/rigidbody.h"
#include "physics/world.h"
#include "touch/input.h"

namespace HalvixGames {

// --- skybox ---

void SkyboxChanger::Awake() {
    _dropdown = GetComponent<Engine::Dropdown>();
    // Stands for the scene binding of the drop-down's change to ChangeSkybox.
    if (Engine::Dropdown* list = _dropdown.get()) {
        // The handler holds a Ref and checks it on each call, so a change that arrives after the
        // component is gone does nothing.
        const Engine::Ref<SkyboxChanger> self(this);
        _changed = list->onValueChanged().Connect([self](int) {
            if (SkyboxChanger* changer = self.get()) changer->ChangeSkybox();
        });
    }
}

void SkyboxChanger::ChangeSkybox() {
    const Engine::Dropdown* list = _dropdown.get();
    // An index of -1 stands for a missing drop-down, so that case, an index past the list and an
    // empty slot all end in the same error branch and leave the current skybox in place.
    const int index = list ? list->value() : -1;
    Effects::Material* material = index >= 0 && index < static_cast<int>(skyboxes.size()) ? skyboxes[static_cast<std::size_t>(index)].get() : nullptr;
    if (material == nullptr) {
        Engine::Debug::LogError(std::string(kTypeName) + ": " + gameObject()->name() +
                                (list ? " has no skybox at index " + Engine::ToText(index) : std::string(" has no drop-down")) +
                                "; the skybox stays.");
        return;
    }
    Effects::RenderSettings::SetSkybox(material);
    // The rotation is kept in the material itself, so an angle left from earlier use would
    // otherwise show when the skybox is chosen again.
    material->SetFloat(kRotationProperty, 0.0f);
}

void SkyboxChanger::Describe(Engine::TypeBuilder<SkyboxChanger>& t) {
    t.Name(std::string(kTypeName)).Field("Skyboxes", &SkyboxChanger::skyboxes);
}

void SkyboxRotator::Update() {
    if (!_rotate) return;
    // The angle comes from the total time, not from a running sum: at 2 degrees per second it is
    // 60 after 30 seconds, whatever the frame rate.
    if (Effects::Material* skybox = Effects::RenderSettings::skybox())
        skybox->SetFloat(SkyboxChanger::kRotationProperty, Engine::Time::time() * rotationPerSecond);
}

void SkyboxRotator::Describe(Engine::TypeBuilder<SkyboxRotator>& t) {
    t.Name(std::string(kTypeName)).Field("RotationPerSecond", &SkyboxRotator::rotationPerSecond).Field("_rotate", &SkyboxRotator::_rotate);
}

// --- walker ---

void FPSWalkerEnhanced::Start() {
    controller_ = GetComponent<Physics::CharacterController>();
    const Physics::CharacterController* controller = controller_.get();
    if (controller == nullptr) {
        Engine::Debug::LogError(std::string(kTypeName) + ": " + gameObject()->name() + " has no character controller; it does not walk.");
        return;
    }
    speed_ = walkSpeed;
    // Reaches from the transform's position past the foot of the capsule by one radius: height 2
    // and radius 0.5 give a ray of 1.5.
    rayDistance_ = controller->height() * 0.5f + controller->radius();
    // Slightly under the controller's own limit, so sliding sets in just before the controller
    // would refuse the slope; a limit of 45 slides above 44.9 degrees.
    slideLimit_ = controller->slopeLimit() - 0.1f;
    // Starting with a full count lets the first jump happen at once.
    jumpTimer_ = antiBunnyHopFactor;
    started_ = true;
}

void FPSWalkerEnhanced::Update() {
    if (!started_ || controller_.get() == nullptr) return;
    // In toggle mode a press swaps the speed, and only on the ground; in hold mode Step picks the
    // speed from the button instead.
    if (toggleRun && grounded_ && Touch::Input::GetButtonDown("Run")) speed_ = speed_ == walkSpeed ? runSpeed : walkSpeed;
    Step(Engine::Time::deltaTime());
}

// Runs one movement step. The ground state comes from the previous step's Move, because only the
// controller's collision flags tell whether the walker stands on something; this step's Move then
// sets it for the next one.
void FPSWalkerEnhanced::Step(float dt) {
    Physics::CharacterController* controller = controller_.get();
    Engine::Transform* t = transform();
    const float inputX = Touch::Input::GetAxis("Horizontal");
    const float inputY = Touch::Input::GetAxis("Vertical");
    // Applies only when both axes are in use, since full input on both would give a vector of
    // length 1.41 instead of 1.
    const float factor = inputX != 0.0f && inputY != 0.0f && limitDiagonalSpeed ? kDiagonalFactor : 1.0f;

    if (grounded_) {
        bool sliding = false;
        const Engine::Vector3 down = Engine::Vector3::down;
        std::optional<Physics::RaycastHit> hit = Physics::Raycast(t->position(), down, rayDistance_);
        // The ray from the centre can miss when the capsule rests on an edge or a steep slope, so
        // a second one starts a unit above the last contact point.
        if (!hit) hit = Physics::Raycast(contactPoint_ + Engine::Vector3::up, down);
        if (hit && Engine::Vector3::Angle(hit->normal, Engine::Vector3::up) > slideLimit_) sliding = true;

        if (falling_) {
            falling_ = false;
            // The drop is measured from the height recorded in the first airborne step, not from
            // the top of a jump: 5 down to 1 is a fall of 4 units. Landing is only logged; no
            // damage is dealt here.
            if (t->position().y < fallStartLevel_ - fallingDamageThreshold)
                Engine::Debug::Log("Ouch! Fell " + Engine::ToText(fallStartLevel_ - t->position().y) + " units!");
        }
        if (!toggleRun) speed_ = Touch::Input::GetButton("Run") ? runSpeed : walkSpeed;

        const Physics::Collider* ground = hit ? hit->collider.get() : nullptr;
        const bool onSlide = slideOnTaggedObjects && ground != nullptr && ground->gameObject()->CompareTag("Slide");
        // Both conditions imply a hit, which is what makes reading hit->normal below valid.
        if ((sliding && slideWhenOverSlopeLimit) || onSlide) {
            // Down the slope: the normal's direction with its vertical part turned down, made orthogonal to it.
            const Engine::Vector3 normal = hit->normal.normalized();
            Engine::Vector3 along(normal.x, -normal.y, normal.z);
            // Subtracting the part along the normal leaves a vector in the slope's plane. For the
            // normal (0.6, 0.8, 0), along starts as (0.6, -0.8, 0), the dot product is -0.28, and
            // the result is (0.8, -0.6, 0), pointing downhill.
            along = (along - normal * Engine::Vector3::Dot(along, normal)).normalized();
            moveDirection_ = along * slideSpeed;
            playerControl_ = false;
        } else {
            // The downward part presses the walker onto the ground, so that Move keeps reporting
            // contact on bumps and downhill. It is scaled by the speed too: a factor of 0.75 at
            // speed 6 pushes down at 4.5.
            moveDirection_ = t->TransformDirection(Engine::Vector3(inputX * factor, -antiBumpFactor, inputY * factor)) * speed_;
            playerControl_ = true;
        }

        // The timer counts grounded steps with the button released, and a jump needs
        // antiBunnyHopFactor of them. Holding the button therefore does not bounce the walker
        // again on landing.
        if (!Touch::Input::GetButton("Jump")) {
            ++jumpTimer_;
        } else if (jumpTimer_ >= antiBunnyHopFactor) {
            moveDirection_.y = jumpSpeed;
            jumpTimer_ = 0;
        }
    } else {
        if (!falling_) {
            falling_ = true;
            fallStartLevel_ = t->position().y;
        }
        // After a slide playerControl_ is false, so leaving the slope gives no steering until the
        // walker has stood on walkable ground again.
        if (airControl && playerControl_) {
            moveDirection_.x = inputX * speed_ * factor;
            moveDirection_.z = inputY * speed_ * factor;
            moveDirection_ = t->TransformDirection(moveDirection_);
        }
    }

    // Gravity changes the velocity, and the velocity times dt is the distance moved, hence dt
    // twice. On the ground the vertical speed is rebuilt each step, so it builds up only in the
    // air.
    moveDirection_.y -= gravity * dt;
    const Physics::CollisionFlags flags = controller->Move(moveDirection_ * dt);
    grounded_ = Physics::HasFlag(flags, Physics::CollisionFlags::Below);
    // The controller reports no contact point: the foot of the capsule stands for it.
    if (grounded_) contactPoint_ = t->position() + controller->center() - Engine::Vector3::up * (controller->height() * 0.5f);
}

void FPSWalkerEnhanced::Describe(Engine::TypeBuilder<FPSWalkerEnhanced>& t) {
    t.Name(std::string(kTypeName))
        .Field("walkSpeed", &FPSWalkerEnhanced::walkSpeed)
        .Field("runSpeed", &FPSWalkerEnhanced::runSpeed)
        .Field("limitDiagonalSpeed", &FPSWalkerEnhanced::limitDiagonalSpeed)
        .Field("toggleRun", &FPSWalkerEnhanced::toggleRun)
        .Field("jumpSpeed", &FPSWalkerEnhanced::jumpSpeed)
        .Field("gravity", &FPSWalkerEnhanced::gravity)
        .Field("fallingDamageThreshold", &FPSWalkerEnhanced::fallingDamageThreshold)
        .Field("slideWhenOverSlopeLimit", &FPSWalkerEnhanced::slideWhenOverSlopeLimit)
        .Field("slideOnTaggedObjects", &FPSWalkerEnhanced::slideOnTaggedObjects)
        .Field("slideSpeed", &FPSWalkerEnhanced::slideSpeed)
        .Field("airControl", &FPSWalkerEnhanced::airControl)
        .Field("antiBumpFactor", &FPSWalkerEnhanced::antiBumpFactor)
        .Field("antiBunnyHopFactor", &FPSWalkerEnhanced::antiBunnyHopFactor);
}

// --- look ---

void DescribeEnum(Engine::EnumBuilder<RotationAxes>& e) {
    e.Name(std::string(kRotationAxesTypeName))
        .Value("MouseXAndY", RotationAxes::MouseXAndY)
        .Value("MouseX", RotationAxes::MouseX)
        .Value("MouseY", RotationAxes::MouseY);
}

float SmoothMouseLook::ClampAngle(float angle, float min, float max) {
    // The remainder keeps the sign, so 370 becomes 10 and -370 becomes -10 before the limits
    // apply.
    angle = std::fmod(angle, 360.0f);
    return Engine::Mathf::Clamp(angle, min, max);
}

float SmoothMouseLook::Average(std::vector<float>& window, float angle, int size) {
    window.push_back(angle);
    // The oldest entry goes as soon as the window reaches size, so it settles at size - 1 entries.
    // With size 3, pushing 10, 20 and 30 leaves 20 and 30 and returns 25. A size of 1 or less
    // empties the window, and the angle comes back unsmoothed.
    if (static_cast<int>(window.size()) >= size && !window.empty()) window.erase(window.begin());
    if (window.empty()) return angle;
    return std::accumulate(window.begin(), window.end(), 0.0f) / static_cast<float>(window.size());
}

// Keeps the starting rotations, because Update applies its turns to these rather than to the
// current rotation. A rigidbody has its rotation frozen so that physics does not turn the object
// as well.
void SmoothMouseLook::Start() {
    if (auto* body = GetComponent<Physics::Rigidbody>()) body->SetFreezeRotation(true);
    originalRotation_ = transform()->localRotation();
    if (const Engine::Transform* parent = transform()->parent()) parentOriginalRotation_ = parent->localRotation();
}

void SmoothMouseLook::Update() {
    if (!Touch::Input::GetButton("Look")) return;
    Engine::Transform* t = transform();
    Engine::Transform* parent = t->parent();
    Engine::Quaternion xTurn = Engine::Quaternion::identity;
    Engine::Quaternion yTurn = Engine::Quaternion::identity;
    if (axes != RotationAxes::MouseY) {
        rotationX_ += Touch::Input::GetAxis("Mouse X") * sensitivityX;
        const float average = ClampAngle(Average(rotArrayX_, rotationX_, frameCounter), minimumX, maximumX);
        xTurn = Engine::Quaternion::AngleAxis(average, Engine::Vector3::up);
    }
    if (axes != RotationAxes::MouseX) {
        rotationY_ += Touch::Input::GetAxis("Mouse Y") * sensitivityY;
        const float average = ClampAngle(Average(rotArrayY_, rotationY_, frameCounter), minimumY, maximumY);
        yTurn = Engine::Quaternion::AngleAxis(average, Engine::Vector3::left);
    }
    // With a parent the work is split: the parent turns sideways and this object tilts, so a body
    // can turn while only its camera looks up and down. Without one, this object takes both turns.
    if (parent != nullptr) {
        if (axes != RotationAxes::MouseX) t->SetLocalRotation(originalRotation_ * yTurn);
        if (axes != RotationAxes::MouseY) parent->SetLocalRotation(parentOriginalRotation_ * xTurn);
    } else {
        // The sideways turn stands left of the tilt, so the tilt happens about the already turned
        // axis and the view does not roll.
        t->SetLocalRotation(originalRotation_ * xTurn * yTurn);
    }
}

void SmoothMouseLook::Describe(Engine::TypeBuilder<SmoothMouseLook>& t) {
    t.Name(std::string(kTypeName))
        .Field("axes", &SmoothMouseLook::axes)
        .Field("sensitivityX", &SmoothMouseLook::sensitivityX)
        .Field("sensitivityY", &SmoothMouseLook::sensitivityY)
        .Field("minimumX", &SmoothMouseLook::minimumX)
        .Field("maximumX", &SmoothMouseLook::maximumX)
        .Field("minimumY", &SmoothMouseLook::minimumY)
        .Field("maximumY", &SmoothMouseLook::maximumY)
        .Field("frameCounter", &SmoothMouseLook::frameCounter);
}

// --- demonstration driver ---

void DemoInputStep::Describe(Engine::TypeBuilder<DemoInputStep>& t) {
    t.Name(std::string(kTypeName))
        .Field("at", &DemoInputStep::at)
        .Field("axis", &DemoInputStep::axis)
        .Field("button", &DemoInputStep::button)
        .Field("value", &DemoInputStep::value)
        .Field("dropdown", &DemoInputStep::dropdown)
        .Field("toggleRotation", &DemoInputStep::toggleRotation);
}

void DemoScriptsDriver::Update() {
    const float now = Engine::Time::time();
    // Authored in time order; a step listed out of order fires when its predecessors have.
    while (next_ < steps.size() && steps[next_].at <= now) {
        const DemoInputStep& step = steps[next_++];
        if (!step.axis.empty()) Touch::Input::SetAxis(step.axis, step.value);
        if (!step.button.empty()) Touch::Input::SetButton(step.button, step.value != 0.0f);
        // A negative index means that the step leaves the drop-down alone.
        if (step.dropdown >= 0)
            if (Engine::Dropdown* list = dropdown.get()) list->SetValue(step.dropdown);
        if (step.toggleRotation)
            if (SkyboxRotator* r = rotator.get()) r->ToggleSkyboxRotation();
    }
    const int second = static_cast<int>(std::floor(now));
    // Reports at most once per whole second; a frame that spans several seconds gives one line,
    // for the latest.
    if (second <= reportedSecond_) return;
    reportedSecond_ = second;
    std::string line = "demo scripts at " + Engine::ToText(second) + " s:";
    if (const Engine::Transform* w = walker.get()) {
        const Engine::Vector3 p = w->position();
        line += " walker (" + Engine::ToText(p.x) + ", " + Engine::ToText(p.y) + ", " + Engine::ToText(p.z) + ")";
    }
    if (const Effects::Material* sky = Effects::RenderSettings::skybox())
        line += ", skybox " + sky->name() + " turned " + Engine::ToText(sky->GetFloat(SkyboxChanger::kRotationProperty));
    if (const Engine::Transform* l = look.get()) line += ", looking " + Engine::ToText(l->eulerAngles().y) + " degrees";
    Engine::Debug::Log(line);
    Reported().Raise(line);
}

Engine::Event<const std::string&>& DemoScriptsDriver::Reported() {
    // A function-local static is built on first use, so listeners can connect before a driver
    // exists, and all drivers share the one event.
    static Engine::Event<const std::string&> reported;
    return reported;
}

void DemoScriptsDriver::Describe(Engine::TypeBuilder<DemoScriptsDriver>& t) {
    t.Name(std::string(kTypeName))
        .Field("steps", &DemoScriptsDriver::steps)
        .Field("dropdown", &DemoScriptsDriver::dropdown)
        .Field("rotator", &DemoScriptsDriver::rotator)
        .Field("walker", &DemoScriptsDriver::walker)
        .Field("look", &DemoScriptsDriver::look);
}

void RegisterDemoScriptTypes() {
    Engine::Registry::EnsureRegistered<SkyboxChanger>();
    Engine::Registry::EnsureRegistered<SkyboxRotator>();
    Engine::Registry::EnsureRegistered<FPSWalkerEnhanced>();
    Engine::Registry::EnsureRegistered<SmoothMouseLook>();
    Engine::Registry::EnsureRegistered<DemoScriptsDriver>();
}

}  // namespace HalvixGames

#pragma once
// Scripts of the engine-helpers demonstration scene: a skybox chosen from a drop-down list and turned over
// time, a first-person walker and a smoothed look. No game code refers to them. Input comes through the
// named axes and buttons of Touch::Input. The engine runs one physics step a frame, so the walker moves in
// Update by the frame's time. Main thread only.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "effects/material.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/transform.h"
#include "engine/ui.h"
#include "physics/character_controller.h"

namespace HalvixGames {

/// Makes the skybox the material at the drop-down's selected index (its "_Rotation" reset to 0). The
/// drop-down on the same object is found at wake and its changes call ChangeSkybox.
class SkyboxChanger : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.SkyboxChanger";
    static constexpr std::string_view kRotationProperty = "_Rotation";

    /// No drop-down, or an index without a material: one error line and the skybox stays.
    void ChangeSkybox();

    std::vector<Engine::Ref<Effects::Material>>& Skyboxes() { return skyboxes; }
    Engine::Dropdown* Dropdown() const { return _dropdown.get(); }

    void Awake() override;
    static void Describe(Engine::TypeBuilder<SkyboxChanger>& t);

private:
    std::vector<Engine::Ref<Effects::Material>> skyboxes;
    Engine::Ref<Engine::Dropdown> _dropdown;
    Engine::ScopedConnection _changed;
};

/// While rotating, the skybox's "_Rotation" is the time since start times RotationPerSecond.
class SkyboxRotator : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.SkyboxRotator";

    void ToggleSkyboxRotation() { _rotate = !_rotate; }
    bool Rotating() const { return _rotate; }
    float RotationPerSecond() const { return rotationPerSecond; }
    void SetRotationPerSecond(float value) { rotationPerSecond = value; }

    void Update() override;
    static void Describe(Engine::TypeBuilder<SkyboxRotator>& t);

private:
    float rotationPerSecond = 1.0f;
    bool _rotate = false;
};

/// A first-person walker on a character controller: walks or runs by the "Horizontal" and "Vertical"
/// axes, jumps on "Jump" (not again until the button was up for antiBunnyHopFactor grounded steps),
/// slides down slopes steeper than the controller's limit or on objects tagged "Slide" when asked to,
/// and reports falls deeper than fallingDamageThreshold.
class FPSWalkerEnhanced : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.FPSWalkerEnhanced";
    static constexpr float kDiagonalFactor = 0.7071f;

    float walkSpeed = 6.0f;
    float runSpeed = 11.0f;
    bool limitDiagonalSpeed = true;
    bool toggleRun = false;
    float jumpSpeed = 8.0f;
    float gravity = 20.0f;
    float fallingDamageThreshold = 10.0f;
    bool slideWhenOverSlopeLimit = false;
    bool slideOnTaggedObjects = false;
    float slideSpeed = 12.0f;
    bool airControl = false;
    float antiBumpFactor = 0.75f;
    int antiBunnyHopFactor = 1;

    bool Grounded() const { return grounded_; }
    float Speed() const { return speed_; }
    Engine::Vector3 MoveDirection() const { return moveDirection_; }

    void Start() override;
    void Update() override;
    static void Describe(Engine::TypeBuilder<FPSWalkerEnhanced>& t);

private:
    void Step(float dt);

    Engine::Ref<Physics::CharacterController> controller_;
    Engine::Vector3 moveDirection_{0, 0, 0};
    Engine::Vector3 contactPoint_{0, 0, 0};
    bool grounded_ = false;
    float speed_ = 0.0f;
    float rayDistance_ = 0.0f;
    float slideLimit_ = 0.0f;
    bool falling_ = false;
    float fallStartLevel_ = 0.0f;
    bool playerControl_ = false;
    int jumpTimer_ = 0;
    bool started_ = false;
};

/// Which rotations SmoothMouseLook drives.
enum class RotationAxes : int { MouseXAndY = 0, MouseX = 1, MouseY = 2 };
inline constexpr std::string_view kRotationAxesTypeName = "HalvixGames.RotationAxes";
void DescribeEnum(Engine::EnumBuilder<RotationAxes>& e);

/// While "Look" is held, "Mouse X" turns the parent about up and "Mouse Y" tilts the object about left,
/// each by the average of its last angles (a window of frameCounter frames), kept within its limits. An
/// object without a parent takes both turns itself.
class SmoothMouseLook : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.SmoothMouseLook";

    RotationAxes axes = RotationAxes::MouseXAndY;
    float sensitivityX = 15.0f;
    float sensitivityY = 15.0f;
    float minimumX = -360.0f;
    float maximumX = 360.0f;
    float minimumY = -60.0f;
    float maximumY = 60.0f;
    int frameCounter = 20;

    /// The angle reduced modulo 360 and clamped to [min, max].
    static float ClampAngle(float angle, float min, float max);

    void Start() override;
    void Update() override;
    static void Describe(Engine::TypeBuilder<SmoothMouseLook>& t);

private:
    static float Average(std::vector<float>& window, float angle, int size);

    float rotationX_ = 0.0f;
    float rotationY_ = 0.0f;
    std::vector<float> rotArrayX_;
    std::vector<float> rotArrayY_;
    Engine::Quaternion originalRotation_ = Engine::Quaternion::identity;
    Engine::Quaternion parentOriginalRotation_ = Engine::Quaternion::identity;
};

/// One scripted input of the demonstration scene: at `at` seconds, sets an axis to value, holds (value
/// != 0) or releases a button, selects a drop-down entry (dropdown >= 0) or toggles the skybox rotation.
struct DemoInputStep {
    static constexpr std::string_view kTypeName = "HalvixGames.DemoInputStep";
    float at = 0.0f;
    std::string axis;
    std::string button;
    float value = 0.0f;
    int dropdown = -1;
    bool toggleRotation = false;
    static void Describe(Engine::TypeBuilder<DemoInputStep>& t);
};

/// Plays the demonstration scene headless: feeds its authored steps in time order and writes one line a
/// second with the walker's position, the skybox and its rotation (to the log and to Reported()).
class DemoScriptsDriver : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.DemoScriptsDriver";
    /// Every report line of every driver (the command line's account lists them).
    static Engine::Event<const std::string&>& Reported();
    void Update() override;
    static void Describe(Engine::TypeBuilder<DemoScriptsDriver>& t);

private:
    std::vector<DemoInputStep> steps;
    Engine::Ref<Engine::Dropdown> dropdown;
    Engine::Ref<SkyboxRotator> rotator;
    Engine::Ref<Engine::Transform> walker;
    Engine::Ref<Engine::Transform> look;
    std::size_t next_ = 0;
    int reportedSecond_ = 0;
};

/// Registers the demonstration scripts for authored scenes (their code is referenced by nothing else).
void RegisterDemoScriptTypes();

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::DemoInputStep);
HX_REGISTER(HalvixGames::DemoScriptsDriver);
HX_REGISTER(HalvixGames::SkyboxChanger);
HX_REGISTER(HalvixGames::SkyboxRotator);
HX_REGISTER(HalvixGames::FPSWalkerEnhanced);
HX_REGISTER(HalvixGames::RotationAxes);
HX_REGISTER(HalvixGames::SmoothMouseLook);

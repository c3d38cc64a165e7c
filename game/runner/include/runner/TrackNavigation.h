#pragma once
// Moving the runner between the paths of a level's track: junction nodes with branch tables
// (CharacterNodeController, JunctionSwitch), stair and fly triggers (StairColliderController, Stair) and the
// sideways clamp changed from a text during play (MotionClampChanger), and two level-design tools that move
// path-placed objects (OffSetManager) or strip colliders (ColliderDeleteManager). Main thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "effects/material.h"
#include "engine/asset.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "physics/collider.h"
#include "runner/ITriggerable.h"
#include "spline/spline_attachment.h"
#include "spline/node.h"
#include "spline/spline_computer.h"
#include "spline/spline_projector.h"
#include "spline/spline_follower.h"
#include "spline/spline_positioner.h"
#include "tasks/routine.h"

namespace HalvixGames {

class BasePlayerController;
class CameraFollower;
class GameManager;
class PlayerController;

/// The runner's junction handler (designer data asset; the runner works on its own copy). At a junction
/// node it moves the runner onto the branch its sideways offset selects, as far past the junction point as
/// it had run past it on the old path.
class CharacterNodeController : public Engine::ScriptableObject {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.CharacterNodeController";
    static constexpr std::string_view kJunctionLog = "JOINN!!";

    ~CharacterNodeController() override;
    /// Stores the runner and follows its path follower's node, motion and end events.
    void Init(BasePlayerController* basePlayerController);
    /// A node was passed: the junction switch of the first passed node picks the branch (see the header).
    /// A node without a switch, or connections that hold neither the present path nor the selected one,
    /// leave the runner where it is.
    void OnJunction(const std::vector<Splines::NodePass>& passed);

    double LastPercent() const { return _lastPercent; }
    BasePlayerController* Runner() const { return basePlayerController.get(); }
    /// Raised after a switch with the new path (observers: the command line's account, tests).
    Engine::Event<Splines::SplineComputer*>& Switched() { return _switched; }

    static void Describe(Engine::TypeBuilder<CharacterNodeController>& t);

private:
    void SwitchSpline(const Splines::NodeConnection& from, const Splines::NodeConnection& to);

    Engine::Ref<BasePlayerController> basePlayerController;
    double _lastPercent = 0.0;
    std::vector<Engine::Connection> _connections;
    Engine::Event<Splines::SplineComputer*> _switched;
};

/// One row of a junction's branch table: the sideways offsets [min, max] that select a path.
struct BridgeRangeValue {
    static constexpr std::string_view kTypeName = "HalvixGames.BridgeRangeValue";
    Engine::Vector2 offsetRange;
    Engine::Ref<Splines::SplineComputer> splineComputer;
    static void Describe(Engine::TypeBuilder<BridgeRangeValue>& t);
};

/// The branch table on a junction node.
class JunctionSwitch : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.JunctionSwitch";
    /// The path of the last row whose range holds offset (ends inclusive); the first row's path when none
    /// does; null for an empty table.
    Splines::SplineComputer* GetSelectedBranchPath(float offset) const;
    std::vector<BridgeRangeValue>& BridgeRangeValues() { return bridgeRangeValues; }
    static void Describe(Engine::TypeBuilder<JunctionSwitch>& t);

private:
    std::vector<BridgeRangeValue> bridgeRangeValues;
};

enum class StairCollisionType : std::int32_t { SetTransparent = 0, OnEnter = 1, OnExit = 2, FlyStart = 3, FlyEnd = 4 };
inline constexpr std::string_view kStairCollisionTypeTypeName = "HalvixGames.StairCollisionType";
void DescribeEnum(Engine::EnumBuilder<StairCollisionType>& e);

/// A stair: either taken (onEnter) or faded away (isTransparent).
class Stair : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Stair";
    bool IsTransparent() const { return isTransparent; }
    void SetIsTransparent(bool value) { isTransparent = value; }
    bool OnEnter() const { return onEnter; }
    void SetOnEnter(bool value) { onEnter = value; }
    static void Describe(Engine::TypeBuilder<Stair>& t);

private:
    bool isTransparent = false;
    bool onEnter = false;
};

/// A trigger of a stair or fly section; acts on its first contact only.
class StairColliderController : public Engine::Component, public ITriggerable {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.StairColliderController";
    static constexpr float kRealignDelay = 0.25f;
    static constexpr float kFlySpeedFactor = 1.75f;
    static constexpr float kFadeStartAlpha = 0.5f;
    static constexpr float kFadeDuration = 0.5f;

    void TriggerEnter(BasePlayerController* basePlayerController) override;
    void TriggerStay(BasePlayerController*) override {}
    void TriggerExit(BasePlayerController*) override {}

    StairCollisionType CollisionType() const { return stairCollisionType; }
    /// The authored parts: what the trigger does, the path it moves the runner onto, its stair and fade.
    void Configure(StairCollisionType type, Splines::SplineComputer* path, ::HalvixGames::Stair* stairOf,
                   Effects::Material* fade) {
        stairCollisionType = type;
        stairSplineComputer = path;
        stair = stairOf;
        transparentMaterial = fade;
    }
    bool CollisionControl() const { return collisionControl; }

    static void Describe(Engine::TypeBuilder<StairColliderController>& t);

private:
    void SetTransparent();
    void Enter();
    void Exit();
    void FlyStart();
    void FlyEnd();
    Tasks::Routine Realign();
    Splines::SplineProjector* Projector() const;

    StairCollisionType stairCollisionType = StairCollisionType::SetTransparent;
    Engine::Ref<Splines::SplineComputer> stairSplineComputer;
    Engine::Ref<::HalvixGames::Stair> stair;
    Engine::Ref<Effects::Material> transparentMaterial;
    Engine::Ref<BasePlayerController> basePlayerController;
    Engine::Ref<CameraFollower> cameraFollower;
    Engine::Ref<Splines::SplineFollower> splineFollower;
    bool collisionControl = false;
};

/// Changes the runner's sideways clamp from a text "min,max" bound to a scene event.
class MotionClampChanger : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.MotionClampChanger";
    /// Stores the game manager and its runner.
    void Init(GameManager* gameManager);
    /// "min,max" with '.' as the decimal point: the runner's clamp becomes (min, max). No runner or an
    /// empty text: nothing. A text that is not two finite numbers with min <= max: one error line and the
    /// clamp stays.
    void ChangeClampValue(const std::string& changeValue);

    GameManager* GetGameManager() const { return gameManager.get(); }
    void SetGameManager(GameManager* value);
    ::HalvixGames::PlayerController* PlayerController() const { return playerController.get(); }
    void SetPlayerController(::HalvixGames::PlayerController* value);

    static void Describe(Engine::TypeBuilder<MotionClampChanger>& t);

private:
    Engine::Ref<GameManager> gameManager;
    Engine::Ref<::HalvixGames::PlayerController> playerController;
};

/// A track trigger standing for the scene event bound to a clamp changer: on the runner's first contact it
/// passes its authored text to the changer.
class MotionClampTrigger : public Engine::Component, public ITriggerable {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.MotionClampTrigger";
    void TriggerEnter(BasePlayerController* basePlayerController) override;
    void TriggerStay(BasePlayerController*) override {}
    void TriggerExit(BasePlayerController*) override {}
    static void Describe(Engine::TypeBuilder<MotionClampTrigger>& t);

private:
    Engine::Ref<MotionClampChanger> changer;
    std::string changeValue;
    bool used = false;
};

/// Level-design tool: moves or re-offsets a list of path-placed objects. No game code calls it; its
/// operations are offered on the debug console under "LevelTools" while it is enabled (the headless
/// stand-in for an editor button), so a tester can run them with --debug-option.
class OffSetManager : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.OffSetManager";
    static constexpr std::string_view kOptionCategory = "LevelTools";

    /// Each positioner, in list order, moves |distance| world units along its path (forwards when
    /// distance > 0, backwards otherwise, stopping at the path's ends) without path events, then is
    /// disabled and enabled again so it places its object at once. Destroyed entries are skipped.
    void SetRelativeDistance();
    /// Each positioner's motion offset grows by setMotionOffset.
    void SetRelativeMotionOffset();
    /// Each positioner's motion offset becomes setMotionOffset.
    void SetMotionOffset();
    /// Empties the list.
    void Clear();

    std::vector<Engine::Ref<Splines::SplinePositioner>>& AllItem() { return allItem; }
    float Distance() const { return distance; }
    void SetDistance(float value) { distance = value; }
    Engine::Vector2 MotionOffset() const { return setMotionOffset; }
    void SetMotionOffsetValue(Engine::Vector2 value) { setMotionOffset = value; }

    void OnEnable() override;
    void OnDisable() override;
    static void Describe(Engine::TypeBuilder<OffSetManager>& t);

private:
    std::vector<Engine::Ref<Splines::SplinePositioner>> allItem;
    float distance = 0.0f;
    Engine::Vector2 setMotionOffset;
    std::uint64_t optionGroup_ = 0;
};

/// Level-design tool: destroys at once every active collider on a target and under it (meant for editing a
/// level). Offered on the debug console like OffSetManager.
class ColliderDeleteManager : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.ColliderDeleteManager";

    /// childColliders becomes the active colliders on target and its children, and each is destroyed
    /// immediately (the list then reads null entries). No target: one warning line, nothing happens.
    void DestroyColliders();

    Engine::Transform* Target() const { return target.get(); }
    void SetTarget(Engine::Transform* value) { target = value; }
    const std::vector<Engine::Ref<Physics::Collider>>& ChildColliders() const { return childColliders; }

    void OnEnable() override;
    void OnDisable() override;
    static void Describe(Engine::TypeBuilder<ColliderDeleteManager>& t);

private:
    Engine::Ref<Engine::Transform> target;
    std::vector<Engine::Ref<Physics::Collider>> childColliders;
    std::uint64_t optionGroup_ = 0;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::CharacterNodeController);
HX_REGISTER(HalvixGames::BridgeRangeValue);
HX_REGISTER(HalvixGames::JunctionSwitch);
HX_REGISTER(HalvixGames::StairCollisionType);
HX_REGISTER(HalvixGames::Stair);
HX_REGISTER(HalvixGames::StairColliderController);
HX_REGISTER(HalvixGames::MotionClampChanger);
HX_REGISTER(HalvixGames::MotionClampTrigger);
HX_REGISTER(HalvixGames::OffSetManager);
HX_REGISTER(HalvixGames::ColliderDeleteManager);

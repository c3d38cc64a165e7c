#pragma once
// Painting levels: instead of the runner a brush travels the level's path over a row of wigs. A sideways
// swipe picks a colour on a gradient strip; a ray cast down from the brush finds the wig below (physics
// layer 8): over a wig the brush dips and paints in the chosen colour, between wigs it lifts and idles.
// Wig changers on the path move the brush on to the next wig and its gradient.
//
// ToolPlayerBase follows the path, keeps the camera rig beside it, runs tool states chosen by name and
// tweens its follow speed; BrushPlayer is the one tool player. The game manager initialises it when the
// scene starts, starts it when play begins and switches its touch input off when it is disabled.
// Main thread only.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "effects/animator.h"
#include "effects/gradient.h"
#include "effects/hair_bones.h"
#include "effects/material.h"
#include "effects/paint.h"
#include "effects/particles.h"
#include "effects/renderer.h"
#include "engine/asset.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/gameobject.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/ui.h"
#include "physics/collider.h"
#include "physics/world.h"
#include "spline/spline_computer.h"
#include "spline/spline_follower.h"
#include "tasks/routine.h"
#include "touch/finger.h"
#include "tween/ease.h"
#include "tween/tween.h"

namespace HalvixGames {

class CameraFollower;
class CharacterSettings;
class GameManager;
class ToolPlayerBase;

/// A tool state (designer data asset, used as is). The base takes the tool player's references.
class PlayerToolStateBase : public Engine::ScriptableObject {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.PlayerToolStateBase";
    virtual void Initialize(ToolPlayerBase* toolPlayerBase);
    virtual void OnEnter() {}
    virtual void OnExit() {}
    virtual void OnFingerUpdate(const Touch::Finger& finger) { (void)finger; }
    virtual void StateUpdate() {}
    float ScreenDeltaX() const { return _screenDeltaX; }
    static void Describe(Engine::TypeBuilder<PlayerToolStateBase>& t);

protected:
    float _screenDeltaX = 0.0f;
    Engine::Ref<::HalvixGames::CameraFollower> _cameraFollower;
    Engine::Ref<Splines::SplineFollower> _splineFollower;
    Engine::Ref<::HalvixGames::CharacterSettings> _characterSettings;
    Engine::Ref<ToolPlayerBase> _toolPlayerBase;
};

/// Moves at the run speed (0.25 s linear speed change on entry).
class OnlyMovePlayerToolState : public PlayerToolStateBase {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.OnlyMovePlayerToolState";
    static constexpr std::string_view kStateName = "OnlyMovePlayerToolState";
    void OnEnter() override;
    void OnExit() override { _screenDeltaX = 0.0f; }
    static void Describe(Engine::TypeBuilder<OnlyMovePlayerToolState>& t);
};

/// Stands (0.25 s linear speed change to 0 on entry).
class IdlePlayerToolState : public PlayerToolStateBase {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.IdlePlayerToolState";
    void OnEnter() override;
    void OnExit() override { _screenDeltaX = 0.0f; }
    static void Describe(Engine::TypeBuilder<IdlePlayerToolState>& t);
};

class ToolPlayerBase : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.ToolPlayerBase";
    ~ToolPlayerBase() override;

    /// Stores the manager, takes its main path, initialises every tool state in list order.
    virtual void Init(GameManager* gameManager);
    /// The path of the follower and of the camera rig's projector.
    virtual void SetSpline(Splines::SplineComputer* path);
    /// Places the follower at that fraction of its path.
    virtual void SetPercent(float percentValue);
    /// true: follows the touch library's finger updates (twice when called twice); false: one less.
    virtual void ToggleTouchEvents(bool bind);
    virtual void OnFingerUpdate(const Touch::Finger& finger) { (void)finger; }
    virtual void OnLevelStart() {}
    /// The current state's StateUpdate, then the camera rig's sideways follow.
    void Update() override;
    /// Kills the running speed change and tweens the follow speed to followSpeed.
    virtual void SetSplineFollowSpeed(float followSpeed, float accelerationTime, Tweening::Ease accelerationEase);
    /// The first state whose asset name is targetStateName; none or the current one: nothing.
    void ChangeState(std::string_view targetStateName);
    PlayerToolStateBase* NameToCharacterStateBase(std::string_view targetStateName) const;

    Splines::SplineFollower* SplineFollower();
    ::HalvixGames::CameraFollower* CameraFollower();
    ::HalvixGames::CharacterSettings* CharacterSettings() const { return _characterSettings.get(); }
    PlayerToolStateBase* CurrentState() const { return _currentPlayerToolState.get(); }
    GameManager* GetGameManager() const { return _gameManager.get(); }
    float CurrentHorizontalValue() const { return currentHorizontalValue; }

    static void Describe(Engine::TypeBuilder<ToolPlayerBase>& t);

protected:
    float currentHorizontalValue = 0.0f;

private:
    Tweening::Sequence followSpeedSequence;
    Engine::Ref<Splines::SplineFollower> _splineFollower;
    Engine::Ref<PlayerToolStateBase> _currentPlayerToolState;
    std::vector<Engine::Ref<PlayerToolStateBase>> _initializedPlayerToolStateList;
    Engine::Ref<::HalvixGames::CameraFollower> _cameraFollower;
    Engine::Ref<::HalvixGames::CharacterSettings> _characterSettings;
    Engine::Ref<GameManager> _gameManager;
    std::vector<Engine::Connection> _fingerConnections;
};

/// A wig's gradient (designer data asset).
class BrushGradientPanelOption : public Engine::ScriptableObject {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.BrushGradientPanelOption";
    Effects::Gradient gradient;
    static void Describe(Engine::TypeBuilder<BrushGradientPanelOption>& t);
};

/// The on-screen gradient strip with its hand marker.
class BrushGradientPanelController : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.BrushGradientPanelController";
    void Init(const BrushGradientPanelOption* option);
    /// Without a hand image: nothing. Else t = value clamped to 0.01..0.99 picks the colour and the marker's x.
    void SetPanel(float horizontalValue);
    const Engine::Color& CurrentColor() const { return currentColor; }
    static void Describe(Engine::TypeBuilder<BrushGradientPanelController>& t);

private:
    Engine::Ref<Effects::UIGradient> gradient;
    Engine::Ref<Engine::RectTransform> handImage;
    float handMaxPosX = 0.0f;
    Engine::Color currentColor = Engine::Color::white;
};

/// The wig that ends on the character.
class PaintableTargetHair : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.PaintableTargetHair";
    /// Turns to the Euler angles in 0.5 s (OutSine).
    void SetTransform(const Engine::Vector3& direction);
    /// Moves the rack to the scene root so it stays behind.
    void DeleteWigRack();
    Effects::ParticleSystem* HairChangeParticle() const { return hairChangeParticle.get(); }
    Effects::ParticleSystem* HairLandingParticle() const { return hairLandingParticle.get(); }
    static void Describe(Engine::TypeBuilder<PaintableTargetHair>& t);

private:
    Engine::Ref<Engine::GameObject> wigRack;
    Engine::Ref<Effects::ParticleSystem> hairChangeParticle;
    Engine::Ref<Effects::ParticleSystem> hairLandingParticle;
};

/// One wig on the painting path.
class PaintableHair : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.PaintableHair";
    static constexpr long long kStartDelayMs = 100;
    /// After 100 ms the wig's gradient effect shows its gradient; the target wig mirrors its paint.
    void Start() override;
    void SetPaintableTargetDirection();
    const BrushGradientPanelOption* Option() const { return brushGradientPanelOption.get(); }
    static void Describe(Engine::TypeBuilder<PaintableHair>& t);

private:
    Engine::Ref<BrushGradientPanelOption> brushGradientPanelOption;
    Engine::Ref<Effects::UIGradient> gradientEffect;
    Engine::Ref<Effects::Renderer> hairPaintableRenderer;
    Engine::Ref<Effects::Renderer> targetRenderer;
    Engine::Vector3 paintableTargetDirection;
    Engine::Ref<PaintableTargetHair> paintableTargetHair;
};

enum class BrushAnimType : std::int32_t { None = 0, Idle = 1, Paint = 2 };
inline constexpr std::string_view kBrushAnimTypeTypeName = "HalvixGames.BrushAnimType";
void DescribeEnum(Engine::EnumBuilder<BrushAnimType>& e);

struct BrushAnimTypeSettings {
    static constexpr std::string_view kTypeName = "HalvixGames.BrushAnimTypeSettings";
    float offsetY = 0.0f;
    float brushDirectionLerpSpeed = 15.0f;
    static void Describe(Engine::TypeBuilder<BrushAnimTypeSettings>& t);
};

class BrushPlayer : public ToolPlayerBase {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.BrushPlayer";
    static constexpr int kWigLayer = 8;
    static constexpr std::string_view kAlbedoColor = "_AlbedoColor";

    void Init(GameManager* gameManager) override;
    /// "OnlyMovePlayerToolState", then the idle brush.
    void OnLevelStart() override;
    /// Every finger update moves the colour choice by the finger's scaled x movement.
    void OnFingerUpdate(const Touch::Finger& finger) override;
    /// The base update; after play started the ray decides between painting and idling.
    void Update() override;

    void HorizontalMovement(float screenDeltaX);
    void SetToManipulate();
    void ChangeBrushGradientPanel();
    /// Casts the ray from rayTarget along its local direction; keeps the hit.
    bool DirectionControl(const Engine::Vector3& localDirection);
    void SetAnim(BrushAnimType type);

    BrushAnimType CurrentBrushAnimType() const { return currentBrushAnimType; }
    int AllPaintableHairListIndex() const { return allPaintableHairListIndex; }
    void SetAllPaintableHairListIndex(int value);
    const std::vector<Engine::Ref<PaintableHair>>& AllPaintableHairList() const { return allPaintableHairList; }
    BrushGradientPanelController* GradientPanel() const { return brushGradientPanelController.get(); }
    PaintableTargetHair* TargetHair() const { return paintableTargetHair.get(); }
    float CurrentHorizontalLerpValue() const { return currentHorizontalLerpValue; }
    float OffsetY() const { return offsetY; }
    /// Raised on every switch between Idle and Paint (observers: the command line's account, tests).
    Engine::Event<BrushAnimType>& AnimChanged() { return animChanged; }

    static void Describe(Engine::TypeBuilder<BrushPlayer>& t);

private:
    void SetPositionAndDirection(const Engine::Vector3& position, const Engine::Vector3& direction);
    void SetPaintingPos();
    void SetIdlePos();
    void HairBoneInit();
    void GetVipPaintingPopUp();
    Tasks::Routine ChangeSplineFollowSpeed(float setCurrentSpeed, float waitDuration, float newCurrentSpeed);
    float RunSpeed() const;

    std::vector<Engine::Ref<Effects::Material>> materialsToBeManipulated;
    std::vector<Engine::Ref<Effects::ParticleSystem>> particlesToBeManipulated;
    Engine::Ref<Effects::ParticleSystem> splashParticle;
    Engine::Ref<Effects::PaintSphere> paintSphere;
    Engine::Ref<Effects::HairBoneChain> hairBone;
    Engine::Ref<Effects::Animator> anim;
    Engine::Ref<Effects::TrailRenderer> trailRenderer;
    Engine::Ref<BrushGradientPanelController> brushGradientPanelController;
    Engine::Ref<PaintableTargetHair> paintableTargetHair;
    Engine::Ref<Engine::Transform> rayTarget;
    Engine::Ref<Engine::Transform> hairsParent;
    float rayLenght = 10.0f;
    float offsetY = 0.0f;
    int rayLayer = Physics::kDefaultRaycastLayers;
    float brushDirectionLerpSpeed = 15.0f;
    std::vector<Engine::Ref<PaintableHair>> allPaintableHairList;
    std::optional<Physics::RaycastHit> hit;
    float currentHorizontalLerpValue = 0.0f;
    BrushAnimType currentBrushAnimType = BrushAnimType::None;
    Tweening::Sequence brushDirectionSequence;
    int allPaintableHairListIndex = 0;
    BrushAnimTypeSettings paintTypeSettings{-0.75f, 15.0f};
    BrushAnimTypeSettings idleTypeSettings{0.0f, 50.0f};
    Engine::Event<BrushAnimType> animChanged;
};

/// A trigger on the painting path that moves the brush on to the next wig (first brush contact only).
class PaintableHairChanger : public Engine::Component, public Physics::ITriggerListener {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.PaintableHairChanger";
    void OnTriggerEnter(Physics::Collider& other) override;
    bool CollisionControl() const { return collisionControl; }
    static void Describe(Engine::TypeBuilder<PaintableHairChanger>& t);

private:
    Engine::Ref<BrushPlayer> brushPlayer;
    bool collisionControl = false;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::PlayerToolStateBase);
HX_REGISTER(HalvixGames::OnlyMovePlayerToolState);
HX_REGISTER(HalvixGames::IdlePlayerToolState);
HX_REGISTER(HalvixGames::ToolPlayerBase);
HX_REGISTER(HalvixGames::BrushGradientPanelOption);
HX_REGISTER(HalvixGames::BrushGradientPanelController);
HX_REGISTER(HalvixGames::PaintableTargetHair);
HX_REGISTER(HalvixGames::PaintableHair);
HX_REGISTER(HalvixGames::BrushAnimType);
HX_REGISTER(HalvixGames::BrushAnimTypeSettings);
HX_REGISTER(HalvixGames::BrushPlayer);
HX_REGISTER(HalvixGames::PaintableHairChanger);

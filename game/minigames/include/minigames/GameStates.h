#pragma once
// The kinds of track game state that the item registry lists. Their section flows (slap duel, chest stop,
// shower, balance walk, carrier pick-up and drop) are built on BaseGameState by their own sections.

#include <string>
#include <string_view>
#include <vector>

#include "effects/animator.h"
#include "effects/material.h"
#include "effects/text_mesh.h"
#include "engine/gameobject.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/template.h"
#include "tasks/routine.h"
#include "engine/registry.h"
#include "minigames/BaseGameState.h"
#include "minigames/CarrierController.h"
#include "minigames/EnemyController.h"
#include "minigames/ForceData.h"
#include "minigames/TrackSections.h"
#include "runner/ProgressBar.h"

namespace HalvixGames {

class ChestBase;
class CharacterUpgradeService;

/// Slap duel: a ring with an opponent. Without a carried character (or without the opponent's hair) the
/// runner is pushed back and runs on; otherwise the longer hair wins (a tie is the opponent's): the loser
/// falls as a ragdoll and 2 to 4 hair pieces fly. Pieces of a runner's win become collectable after 1 s;
/// after an opponent's win the runner loses its carrier and one hair step per piece. The delayed steps are
/// routines owned by the state and stop with its object.
class SlapGameState : public BaseGameState {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.SlapGameState";
    /// Tag of the ring's text renderers (hidden, not faded, at the hit).
    static constexpr std::string_view Text = "Text";
    static constexpr std::string_view kRingTrigger = "ActivateRing";
    /// Pieces per duel: uniform from kMinPieces to kMaxPieces, both included.
    static constexpr int kMinPieces = 2;
    static constexpr int kMaxPieces = 4;
    /// Piece growth, collectable delay and ring fade.
    static constexpr float kPieceScale = 3.0f;
    static constexpr float kPieceGrowDuration = 0.8f;
    static constexpr float kPieceCollectableDelay = 1.0f;
    static constexpr float kRingAlpha = 0.2f;
    static constexpr float kRingFadeDuration = 0.5f;

    enum class DuelOutcome { None, Skipped, RunnerWon, OpponentWon };

    /// The base initialisation, then the opponent's length label text.
    void Initialize() override;
    /// The duel (see the class note).
    void OnEnter() override;
    /// The base exit, then the state leaves the registry's slap list.
    void OnExit() override;
    /// Recolours the opponent's length label for the runner's hair step: green when the opponent's step is
    /// shorter, red otherwise; nothing without a label.
    virtual void ChangeTextColor(int playerHairIndex);
    /// Throws count pieces from characterTransform (see the duel's throw); collectable only when the
    /// opponent was slapped. Nothing without a piece template or a transform.
    void SpawnHairParts(int count, bool isPlayerGetSlapped, Engine::Transform* characterTransform);
    /// The ring's text renderers are hidden; every other active renderer gets fading copies of the
    /// transparent material.
    void MakeGateTransparent();

    /// The opponent's length label text for its hair step ("12.5cm").
    std::string LengthText(int partIndex) const;
    DuelOutcome Outcome() const { return _outcome; }
    /// Pieces thrown by the last hit (0 before).
    int PieceCount() const { return _pieceCount; }
    /// The pieces of the last hit (entries read null once gone).
    const std::vector<Engine::Ref<Engine::GameObject>>& Pieces() const { return _pieces; }
    std::string SectionOutcome() const override;

    ::HalvixGames::EnemyController* EnemyController() const { return _enemyController.get(); }
    void SetEnemyController(::HalvixGames::EnemyController* value) { _enemyController = value; }
    Effects::TextMesh3D* EnemyHairLengthText() const { return _enemyHairLengthText.get(); }
    void SetEnemyHairLengthText(Effects::TextMesh3D* value) { _enemyHairLengthText = value; }
    void SetProgressBarSettings(ProgressBarSettings* value) { _progressBarSettings = value; }
    void SetHairPartTemplate(Engine::Template* value) { _hairPartTemplate = value; }
    void SetSpawnHairPartsDelay(int milliseconds) { _spawnHairPartsDelay = milliseconds; }
    void SetBoxingRingParent(Engine::GameObject* value) { _boxingRingParent = value; }
    void SetRingParticle(Engine::GameObject* value) { _ringParticle = value; }
    void SetTextColors(const Engine::Color& red, const Engine::Color& green) { _redTextColor = red; _greenTextColor = green; }
    ForceData& EnemySlapForceData() { return _enemySlapForceData; }
    ForceData& PlayerSlapForceData() { return _playerSlapForceData; }
    Engine::Vector3 RagdollForceDirection() const { return _ragdollForceDirection; }
    float RagdollForce() const { return _ragdollForce; }
    void SetRagdollForce(float value) { _ragdollForce = value; }

    static void Describe(Engine::TypeBuilder<SlapGameState>& t);

private:
    void SkipDuel();
    Tasks::Routine OpponentSlap();
    Tasks::Routine OpponentWin();
    Tasks::Routine RunnerWin();
    float SpawnDelaySeconds() const;

    Engine::Color _redTextColor = Engine::Color::red;
    Engine::Color _greenTextColor = Engine::Color::green;
    Engine::Ref<Effects::TextMesh3D> _enemyHairLengthText;
    Engine::Ref<ProgressBarSettings> _progressBarSettings;
    Engine::Ref<Engine::Template> _hairPartTemplate;
    Engine::Ref<::HalvixGames::EnemyController> _enemyController;
    ForceData _enemySlapForceData;
    ForceData _playerSlapForceData;
    int _spawnHairPartsDelay = 0;
    Engine::Vector3 _ragdollForceDirection;
    float _ragdollForce = 0.0f;
    Engine::Ref<Engine::GameObject> _boxingRingParent;
    Engine::Ref<Effects::Animator> _boxingRingAnimator;
    Engine::Ref<Effects::Material> _transparentMaterial;
    Engine::Ref<Engine::GameObject> _ringParticle;
    DuelOutcome _outcome = DuelOutcome::None;
    int _pieceCount = 0;
    std::vector<Engine::Ref<Engine::GameObject>> _pieces;
};

/// Chest stop: 0.45 s after the level starts it places this level's chest (the chest of the offered
/// accessory, or the money chest when none is left to offer). The runner stops at it, is pushed back and the
/// chest makes its rewarded offer; when the chest calls EndMiniGame the chest goes and, 300 ms later, the
/// runner runs on and the stop shrinks away (it stays in the runner's slot until the next changer). Without
/// a chest the runner does not stop. The spawn wait and the end are routines owned by the state.
class ChestGameState : public BaseGameState {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.ChestGameState";
    static constexpr float kSpawnDelay = 0.45f;
    static constexpr int kRunOnDelayMs = 300;

    /// Starts the spawn wait when active and enabled.
    void Start() override;
    /// The stop (see the class note).
    void OnEnter() override;
    /// The base exit, then the runner's hair grows by itself again.
    void OnExit() override;
    /// Called by the chest when its offer is over: after delay ms the chest disappears, 300 ms later the
    /// runner runs on, the stop disappears and exits. Returns at once; a second call is ignored.
    void EndMiniGame(int delay);
    /// Places this level's chest now (the spawn wait's step; callable from tests). Nothing when a chest is
    /// placed already; logged when there is no template for it.
    void SpawnChest();

    /// The placed chest (null before the spawn or once it is gone).
    ChestBase* GetChestBase() const { return chestBase.get(); }
    Engine::Transform* ChestSpawnTarget() const { return chestSpawnTarget.get(); }
    void SetChestSpawnTarget(Engine::Transform* value) { chestSpawnTarget = value; }
    Engine::Template* MoneyChestTemplate() const { return moneyChestTemplate.get(); }
    void SetMoneyChestTemplate(Engine::Template* value) { moneyChestTemplate = value; }
    /// The cosmetics service, looked up on first use and cached (null when there is none).
    ::HalvixGames::CharacterUpgradeService* CharacterUpgradeService();
    /// True once EndMiniGame was called.
    bool IsEnding() const { return _ending; }
    std::string SectionOutcome() const override;

    static void Describe(Engine::TypeBuilder<ChestGameState>& t);

private:
    Tasks::Routine SpawnAfterDelay();
    Tasks::Routine EndAfter(int delay);

    Engine::Ref<::HalvixGames::CharacterUpgradeService> _characterUpgradeService;
    Engine::Ref<Engine::Transform> chestSpawnTarget;
    Engine::Ref<Engine::Template> moneyChestTemplate;
    Engine::Ref<ChestBase> chestBase;
    std::string _outcome;
    bool _ending = false;
};

/// Shower: a booth with an entry and an exit curtain. A runner carrying a character walks through at half
/// speed ("ShowerState"): the entry curtain opens while the path rotation straightens, the runner slides to
/// the booth's lateral offset (a path positioner on the state's object), the hair is soaped, the exit curtain
/// opens and the runner runs on. Without a carried character the runner is pushed back and the booth goes.
class ShowerGameState : public BaseGameState {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.ShowerGameState";
    static constexpr std::string_view kShowerStateName = "ShowerState";
    static constexpr float kCurtainOpenWeight = 100.0f;
    static constexpr float kRotationResetDuration = 0.25f;
    static constexpr float kRecentreDuration = 0.5f;

    void OnEnter() override;
    /// The base exit, then the carried character (or, with none, the hair root) slides back to the runner's
    /// centre line in 0.5 s.
    void OnExit() override;

    float PlayerMovementDuration() const { return _playerMovementDuration; }
    float CurtainMovementDuration() const { return _curtainMovementDuration; }
    void SetDurations(float playerMovement, float curtainMovement) {
        _playerMovementDuration = playerMovement;
        _curtainMovementDuration = curtainMovement;
    }
    ::HalvixGames::ShowerController* ShowerController() const { return _showerController.get(); }
    void SetShowerController(::HalvixGames::ShowerController* value) { _showerController = value; }
    /// True once the hair was soaped here.
    bool Washed() const { return _washed; }
    std::string SectionOutcome() const override;

    static void Describe(Engine::TypeBuilder<ShowerGameState>& t);

private:
    void FinishState();

    float _playerMovementDuration = 0.0f;
    float _curtainMovementDuration = 0.0f;
    Engine::Ref<::HalvixGames::ShowerController> _showerController;
    bool _skipped = false;
    bool _washed = false;
};

/// Balance walk: centres the runner in 0.3 s ("AutoRun"), then hands it to the balance state; at its end
/// straightens the path rotation in 0.3 s and returns the runner to the run (refused after a fall).
class BalanceGameState : public BaseGameState {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.BalanceGameState";
    static constexpr std::string_view kBalanceStateName = "BalanceAutoRunWithVerticalRotationState";
    static constexpr std::string_view kCentreStateName = "AutoRun";
    static constexpr float kCentreDuration = 0.3f;
    void OnEnter() override;
    void OnExit() override;
    static void Describe(Engine::TypeBuilder<BalanceGameState>& t);
};

/// Carrier pick-up: holds the carrier waiting on the track. Reached without a carrier, the runner takes this
/// one over ("CarrierState"); reached while carrying, the pick-up disappears with its carrier. Either way it
/// leaves the registry's carrier list.
class CarrierGameState : public BaseGameState {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.CarrierGameState";
    static constexpr std::string_view kCarrierStateName = "CarrierState";

    void OnEnter() override;
    /// The waiting carrier (null when unset or gone).
    ::HalvixGames::CarrierController* CarrierController() const { return _carrierController.get(); }
    void SetCarrierController(::HalvixGames::CarrierController* carrier) { _carrierController = carrier; }
    /// True once the runner took this carrier over.
    bool TakenOver() const { return _takenOver; }
    std::string SectionOutcome() const override;
    static void Describe(Engine::TypeBuilder<CarrierGameState>& t);

private:
    Engine::Ref<::HalvixGames::CarrierController> _carrierController;
    bool _entered = false;
    bool _takenOver = false;
};

/// Carrier drop into a hole: with a carried character the waiting carriers show again, the runner enters
/// "CarrierDropState" (the carrier falls through, the hair flies back) and the lids open. Without one
/// nothing happens and the state waits in the slot for the next changer. The hole never disappears.
class CarrierDropGameState : public BaseGameState {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.CarrierDropGameState";
    static constexpr std::string_view kCarrierDropStateName = "CarrierDropState";

    void OnEnter() override;
    /// Nothing: the hole stays.
    void Disappear() override;
    ::HalvixGames::HoleController* HoleController() const { return _holeController.get(); }
    void SetHoleController(::HalvixGames::HoleController* value) { _holeController = value; }
    /// True once a carrier was dropped here.
    bool Dropped() const { return _dropped; }
    std::string SectionOutcome() const override;
    static void Describe(Engine::TypeBuilder<CarrierDropGameState>& t);

private:
    Engine::Ref<::HalvixGames::HoleController> _holeController;
    bool _entered = false;
    bool _dropped = false;
};

class VipHairPopUp;

/// The VIP hair offer's state, made by the game manager on VIP hair levels of the afro kind (never entered
/// through the runner's slot): it shows its character with the VIP hair to the render camera (layer 7) and
/// opens the VIP hair popup bound to it. Leaving deactivates its object only.
class VipHairGameState : public BaseGameState {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.VipHairGameState";
    static constexpr int kRenderLayer = 7;
    void OnEnter() override;
    void OnExit() override;
    VipHairPopUp* Popup() const;
    ::HalvixGames::CarrierController* CarrierController() const { return carrierController.get(); }
    static void Describe(Engine::TypeBuilder<VipHairGameState>& t);

private:
    Engine::Ref<::HalvixGames::CarrierController> carrierController;
    Engine::Ref<Engine::GameObject> characterRenderCamera;
    Engine::Ref<Engine::Component> vipHairPopUpPopup;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::SlapGameState);
HX_REGISTER(HalvixGames::ChestGameState);
HX_REGISTER(HalvixGames::ShowerGameState);
HX_REGISTER(HalvixGames::BalanceGameState);
HX_REGISTER(HalvixGames::CarrierGameState);
HX_REGISTER(HalvixGames::CarrierDropGameState);
HX_REGISTER(HalvixGames::VipHairGameState);

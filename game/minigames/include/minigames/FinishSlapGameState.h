#pragma once
// The slap ending's finish: the runner hands its hair to the finish character, who walks up to the enemy;
// the player taps a meter while a countdown runs; when the time is up (or the meter nearly full) the hair
// slaps the enemy, who flies along the row of glass platforms and lands on the platform of the runner's hair
// step (one further when the meter reached half). The won menu gets the money value plus the hair length,
// plus 10 with the bonus.
//
// The meter reads taps from the finger input: a primary finger going down in a frame is one tap. The
// countdown prints whole seconds rounded half to even, never below 0 (so never "-0"). The flight time is
// (step + bonus) / 3 + 2 seconds, real division. With fewer platforms than the landing index needs, the
// enemy does not fly and the level is won at once. Every delayed step is a routine of this state and every
// tween is bound to the object it moves: a reload during the finish leaves nothing running.
// Main thread only.

#include <string>
#include <string_view>
#include <vector>

#include "camera/virtual_camera.h"
#include "effects/particles.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/template.h"
#include "engine/ui.h"
#include "minigames/BaseGameState.h"
#include "minigames/CarrierController.h"
#include "minigames/EndGame.h"
#include "minigames/EnemyController.h"
#include "physics/collider.h"
#include "physics/rigidbody.h"
#include "tasks/routine.h"
#include "tween/tween.h"

namespace HalvixGames {

/// Chooses the finish enemy when it starts: the afro enemy on VIP levels, the regular one otherwise (the
/// other is hidden).
class SlapCharacterPicker : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.EndGame.SlapCharacterPicker";
    void Initialize();
    void Start() override { Initialize(); }
    ::HalvixGames::EnemyController* CurrentEnemyController() const { return currentEnemyController.get(); }
    static void Describe(Engine::TypeBuilder<SlapCharacterPicker>& t);

private:
    Engine::Ref<::HalvixGames::EnemyController> currentEnemyController;
    Engine::Ref<::HalvixGames::EnemyController> enemyController;
    Engine::Ref<::HalvixGames::EnemyController> afroEnemyController;
};

/// A scoring platform with breakable glass: any collider entering its trigger breaks it (again and again:
/// each contact repeats the same changes and forces).
class SlapEndGamePlatform : public BaseEndGamePlatform, public Physics::ITriggerListener {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.EndGame.SlapEndGamePlatform";
    static constexpr float kUpwardsModifier = 3.0f;
    void OnTriggerEnter(Physics::Collider& other) override;
    /// Intact glass hidden, broken glass shown, label hidden; the shards fall free and every body within the
    /// radius of their centre is pushed by an explosion from behind it.
    void BreakGlass();
    /// How many times the glass broke.
    int BreakCount() const { return breakCount; }
    static void Describe(Engine::TypeBuilder<SlapEndGamePlatform>& t);

private:
    float explosionPower = 10.0f;
    float explosionRadius = 5.0f;
    Engine::Ref<Engine::GameObject> glass;
    Engine::Ref<Engine::GameObject> brokenGlass;
    std::vector<Engine::Ref<Physics::Rigidbody>> fracturedGlassList;
    int breakCount = 0;
};

class FinishSlapGameState : public BaseGameState {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.EndGame.FinishSlapGameState";
    static constexpr int kEndDelayMs = 1100;
    static constexpr float kFullMeter = 0.98f;
    static constexpr float kBonusMeter = 0.5f;
    static constexpr float kHitParticleDelay = 0.6f;
    static constexpr int kBonusMoney = 10;
    static constexpr int kWinDelayMs = 1500;

    /// The countdown label for the remaining seconds: rounded half to even, never below 0.
    static std::string CountdownLabel(float remainingSeconds);
    /// 1 when the meter reached one half, else 0.
    static int BonusFor(float tapValue);
    /// clamp(step + bonus, 0, 14).
    static int LandingIndex(int hairStep, int bonus);
    /// (step + bonus) / 3 + 2 seconds.
    static float FlightSeconds(int hairStep, int bonus);

    void OnEnter() override;
    /// The tap meter, every frame while it runs.
    void StateUpdate() override;

    bool IsTapToSlapActive() const { return isTapToSlapActive; }
    float TapValue() const { return tapValue; }
    /// Clamped to 0..1 (non-finite reads as 0).
    void SetTapValue(float value);
    float TapTimer() const { return tapTimer; }
    float TimerMod() const { return timerMod; }
    Engine::TextLabel* CountdownText() const { return countdownText.get(); }
    ::HalvixGames::EnemyController* EnemyController() const { return enemyController.get(); }
    /// The platform the enemy flies to (-1 before the flight or without one) and the flight's length.
    int LandingPlatformIndex() const { return landingPlatformIndex; }
    float FlightTime() const { return flightTime; }
    int Bonus() const { return bonus; }
    bool HasSlapped() const { return slapped; }
    bool HasWon() const { return won; }

    static void Describe(Engine::TypeBuilder<FinishSlapGameState>& t);

private:
    Tasks::Routine EndMiniGame(int delayMs);
    Tasks::Routine StartEnemyMovement(int delayMs);
    Tasks::Routine GetWonMenu(int delayMs);
    Tasks::Routine PlayHairHitParticleAfter(float seconds);
    void Slap();
    void OnMeterStarts();
    void StartTapTextTween();
    void PlayHairHitParticle();
    void OnEnemyLanded();
    void ShowCountdown();

    Engine::Ref<Engine::Canvas> canvas;
    Engine::Ref<Engine::Image> fillImage;
    Engine::Ref<Engine::Image> countdownFillImage;
    Engine::Ref<Engine::TextLabel> countdownText;
    float tapTimer = 5.0f;
    float tapValueDecreaseSpeed = 0.5f;
    float tapValueIncreasePerTap = 0.1f;
    int enemyMovementDelay = 500;
    Engine::Ref<Engine::Template> hairHitParticle;
    Engine::Ref<::HalvixGames::SlapCharacterPicker> slapCharacterPicker;
    Engine::Ref<::HalvixGames::CarrierController> carrierController;
    Engine::Ref<::HalvixGames::EndGamePlatformGenerator> endGamePlatformGenerator;
    Engine::Ref<Cameras::VirtualCamera> finishCamera;
    Engine::Ref<Engine::Transform> tapTextImage0;
    Engine::Ref<Engine::Transform> tapTextImage1;
    Engine::Ref<Engine::Transform> tapTextImage2;
    Engine::Ref<Engine::Transform> tapTextImage3;
    Engine::Ref<Engine::Transform> tapTextImage4;

    Engine::Ref<::HalvixGames::EnemyController> enemyController;
    Tweening::Sequence tapTextSequence;
    bool isTapToSlapActive = false;
    float tapValue = 0.0f;
    float timerMod = 0.0f;
    int landingPlatformIndex = -1;
    float flightTime = 0.0f;
    int bonus = 0;
    bool entered = false;
    bool slapped = false;
    bool won = false;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::SlapCharacterPicker);
HX_REGISTER(HalvixGames::SlapEndGamePlatform);
HX_REGISTER(HalvixGames::FinishSlapGameState);

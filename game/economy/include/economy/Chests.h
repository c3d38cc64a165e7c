#pragma once
// Chests: the accessory chest and the money chest of the chest stop, and the end-game chest of the VIP
// finish. The chest stop places the chest and drives it; the accessory and money chests each make one
// rewarded offer when the runner reaches them ("collect_chest_rewarded", "money_collect_chest_rewarded"):
// watched, the accessory flies onto the runner and is unlocked, worn and saved at once, or the money chest
// pays its amount; declined, nothing is given. Either way the chest hands the stop back its end delay
// (EndMiniGame(200)), so every path ends the stop, also when the chest or its attachment point is gone.
// The end-game chest pays when the VIP finish opens it, without an advertisement.
//
// Tweens are bound to the chest (or to the moving model) and die with them. Main thread only.

#include <functional>
#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/gameobject.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "tween/tween.h"

namespace Effects {
class ParticleSystem;
}

namespace HalvixGames {

class BaseGameState;
class BasePlayerController;
class ChestGameState;
class CharacterUpgradeService;

/// What all chests share: the lid, the particles, the idle motion and the disappearance.
class ChestBase : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.ChestBase";
    static constexpr float kLidDuration = 0.75f;
    static constexpr float kDisappearDuration = 0.35f;
    static constexpr float kShakeDuration = 0.5f;
    /// The end delay a chest hands back to its stop.
    static constexpr int kEndDelayMs = 200;

    /// Starts the authored idle motion (the skin bobs by idleHeight every idleDuration; none when 0).
    void Start() override;
    /// Prepares a newly placed chest.
    virtual void Init() = 0;
    /// Opens the lid: the previous lid tween completes and dies, the open particle plays, the lid turns to
    /// (-90, 0, 0) in 0.75 s (OutBack) and its completion plays the heavy haptic.
    virtual void OpenChest();
    /// Shakes the chest's scale (0.5 s, strength 0.1, vibrato 10, randomness 50).
    virtual void CollisionChest(BaseGameState* state);
    virtual void PlayOpenChestParticle();
    /// The destroy particle, then the chest shrinks to 0 in 0.35 s (InBack) and is destroyed.
    virtual void Disappear();
    /// Stops the idle motion (tweens on the chest and on its skin).
    virtual void PatrollTweenKill();
    /// Detaches the destroy particle (it outlives the chest) and plays it.
    virtual void PlayDestroyChestParticle();
    virtual void TravelUpgradeableObjectInChest(Engine::Transform* target);
    /// What the chest gave, for the run's account ("" while nothing happened).
    virtual std::string Outcome() const { return {}; }

    Tweening::Tween OpenChestTween() const { return openChestTween; }
    Engine::GameObject* ChestTop() const { return chestTop.get(); }
    Engine::GameObject* Skin() const { return skin.get(); }
    /// The upgrade service, looked up on first use and cached (null when there is none).
    ::HalvixGames::CharacterUpgradeService* CharacterUpgradeService();

    static void Describe(Engine::TypeBuilder<ChestBase>& t);

protected:
    /// Replaces the lid tween's completion with `then`; runs it at once when no lid is turning.
    void WhenLidOpen(std::function<void()> then);

    Tweening::Tween openChestTween;
    Tweening::Sequence travelUpgradeObjectSequence;

private:
    Engine::Ref<Engine::GameObject> chestTop;
    Engine::Ref<Engine::GameObject> skin;
    Engine::Ref<Effects::ParticleSystem> openChestParticle;
    Engine::Ref<Effects::ParticleSystem> chestDestroyParticle;
    float idleHeight = 0.0f;
    float idleDuration = 1.0f;
    Engine::Ref<::HalvixGames::CharacterUpgradeService> _characterUpgradeService;
};

/// A chest of the chest stop: one rewarded offer, then the stop ends.
class RewardedChest : public ChestBase {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.RewardedChest";

    /// Shakes; keeps the stop and its runner; asks for the advertisement once (a tap while it is pending
    /// or after it was watched does nothing). Watched: OnWatched. Declined: the stop ends, nothing is
    /// given and the chest may ask again.
    void CollisionChest(BaseGameState* state) override;
    /// The placement of the offer.
    virtual std::string_view Placement() const = 0;

    ChestGameState* GetChestGameState() const { return chestGameState.get(); }
    ::HalvixGames::BasePlayerController* BasePlayerController() const { return basePlayerController.get(); }
    Engine::GameObject* RewardedIcon() const { return rewardedIcon.get(); }
    bool IsClicked() const { return isClicked; }
    std::string Outcome() const override { return outcome; }

    static void Describe(Engine::TypeBuilder<RewardedChest>& t);

protected:
    /// The watched branch.
    virtual void OnWatched() = 0;
    /// The stop's EndMiniGame(200); nothing when the stop is gone.
    void EndStop();
    void ShowRewardedIcon(bool visible);

    std::string outcome;

private:
    void OnAdResult(bool isWatched);

    Engine::Ref<Engine::GameObject> rewardedIcon;
    Engine::Ref<ChestGameState> chestGameState;
    Engine::Ref<::HalvixGames::BasePlayerController> basePlayerController;
    bool isClicked = false;
};

/// The accessory chest: watched, the offered accessory rises, flies onto its attachment point and is worn,
/// unlocked and saved.
class Chest : public RewardedChest {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Chest";
    static constexpr std::string_view kPlacement = "collect_chest_rewarded";

    /// Hides the spawn target and takes its first child as the model; shows the advertisement icon.
    void Init() override;
    /// The lid; the icon hides; the model rises from -0.25 to its place in 0.5 s (OutSine).
    void OpenChest() override;
    /// The flight: the point's worn object shrinks out, the model moves to the point (0.5 s, OutSine), turns
    /// to the point's local angles (0.25 s) and scales to 1 (0.5 s, InSine); at the move's end the model
    /// goes and the real accessory is attached; at the flight's end the stop ends and the accessory is
    /// bought. Without a point or model the accessory is attached and bought at once.
    void TravelUpgradeableObjectInChest(Engine::Transform* target) override;
    std::string_view Placement() const override { return kPlacement; }

    Engine::GameObject* SpawnHandler() const { return spawnHandler.get(); }
    Engine::Transform* UpgradeableObjectSpawnTarget() const { return upgradeableObjectSpawnTarget.get(); }
    Tweening::Sequence TravelSequence() const { return travelUpgradeObjectSequence; }

    static void Describe(Engine::TypeBuilder<Chest>& t);

protected:
    void OnWatched() override;

private:
    void FinishFlight();

    Engine::Ref<Engine::GameObject> spawnHandler;
    Engine::Ref<Engine::Transform> upgradeableObjectSpawnTarget;
    bool flightFinished = false;
};

/// The money chest, used when no accessory is left to offer: watched, it pays impactValue.
class MoneyChest : public RewardedChest {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.MoneyChest";
    static constexpr std::string_view kPlacement = "money_collect_chest_rewarded";

    /// Hides the money inside; shows the advertisement icon.
    void Init() override;
    /// The lid; the icon hides and the money shows.
    void OpenChest() override;
    std::string_view Placement() const override { return kPlacement; }
    double ImpactValue() const { return impactValue; }

    static void Describe(Engine::TypeBuilder<MoneyChest>& t);

protected:
    void OnWatched() override;

private:
    double impactValue = 100.0;
    Engine::Ref<Engine::GameObject> moneyGOParent;
};

/// The chest on the VIP finish's last platform: pays when opened, without an advertisement.
class EndGameChest : public ChestBase {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.EndGameChest";

    void Init() override {}
    /// The lid (the heavy haptic at its end), the idle motion stops, the money shows and impactValue is
    /// added to "Money" at once.
    void OpenChest() override;
    double ImpactValue() const { return impactValue; }

    static void Describe(Engine::TypeBuilder<EndGameChest>& t);

private:
    Engine::Ref<Engine::GameObject> moneyTarget;
    double impactValue = 0.0;
};

/// Adds amount to "Money" without the flow effect (the counter counts up). Logged and skipped without it.
void PayChestMoney(double amount);

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::ChestBase);
HX_REGISTER(HalvixGames::RewardedChest);
HX_REGISTER(HalvixGames::Chest);
HX_REGISTER(HalvixGames::MoneyChest);
HX_REGISTER(HalvixGames::EndGameChest);

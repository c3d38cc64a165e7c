#pragma once
// The menus of a level's end: the won menu pays the level's reward in "Money", the fail menu retries or skips
// the level; every path ends by reloading the game scene.
//
// Won menu: Init(score) (from the finish, right after the win) advances the hair-skin progress by one play
// and then shows either the multiplier panel (a swinging arrow over sectors of multipliers) or, when that
// play unlocked a skin, the keep-it / lose-it panel first. The plain reward pays the score, then asks for an
// interstitial; the multiplied reward asks for a rewarded video and pays the score times the multiplier the
// label showed at the tap. Payments fly to the money counter; the scene reloads once the last piece lands
// (a payment with nobody to receive it completes at once, so the menu always reloads).
// Fail menu: retry (after an interstitial, whatever its result) replays the same level; skip (after a
// watched rewarded video) skips it and plays the next.
// Reward buttons act once; a rewarded video not watched returns the menu to its waiting state. Tweens and
// delays are owned by the menu and end with it. Main thread only; every member is callback-safe.

#include <string_view>
#include <vector>

#include "engine/event.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/transform.h"
#include "engine/ui.h"
#include "interface/Menus.h"
#include "tasks/routine.h"
#include "tween/ease.h"
#include "tween/tween.h"

namespace HalvixGames {

class HairSkinOrderItem;
class HairSkinUI;

class GameWonMenu : public BaseMenu {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.PanelSystem.GameWonMenu";
    static constexpr std::string_view kRewardedPlacement = "gamewonmenuget_rewarded";
    static constexpr std::string_view kKeepItPlacement = "keepItHairType_rewarded";
    static constexpr std::string_view kNormalPlacement = "game_won_normal_button_interstitial";
    static constexpr float kItemDuration = 0.45f;
    static constexpr float kItemStagger = 0.15f;
    static constexpr int kArrowDelayMs = 500;
    static constexpr int kPulseDelayMs = 300;
    static constexpr float kArrowFrom = -70.0f;
    static constexpr float kArrowTo = 70.0f;
    static constexpr float kArrowSeconds = 0.7f;

    /// One sector of the arrow's arc, in degrees.
    struct MultiplierRange {
        static constexpr std::string_view kTypeName = "HalvixGames.PanelSystem.GameWonMenu.MultiplierRange";
        int rangeStart = 0;
        int rangeEnd = 0;
        int multiplyAmount = 0;
        Engine::Ref<Engine::GameObject> itemGO;
        static void Describe(Engine::TypeBuilder<MultiplierRange>& t);
    };

    /// The label rule: the last sector holding the angle (both ends inclusive); 0 when none holds it or the
    /// angle is not finite.
    static int LabelMultiplier(const std::vector<MultiplierRange>& ranges, float angle);
    /// The award rule of the sectors: the first sector whose end lies above currentValue; 0 when none.
    int GetMultiplierValue(int currentValue) const;
    /// score x multiplier, saturated at the int range (a negative product reads as 0).
    static int Reward(int score, int multiplier);

    /// The score of the level; sets the plain label and runs the hair-skin step.
    void Init(int currentHairLength);
    void RewardedGetButtonTap();
    void NormalGetButtonTap();
    void KeepItButtonTap();
    void LoseItButtonTap();
    /// Reloads the game scene (with its own reload advertisement).
    void LoadGameScene();

    /// Wires the finish's won-menu hook to the won menu the menu service holds.
    void Awake() override;
    /// Binds the authored buttons.
    void Start() override;

    int CurrentHairLength() const { return currentHairLength; }
    float CurrentArrowAngle() const { return currentArrowAngle; }
    int Multiplier() const { return multiplier; }
    bool IsClicked() const { return isClicked; }
    bool KeepItClicked() const { return keepItClicked; }
    bool IsArrowSwinging() const;
    ::HalvixGames::HairSkinUI* HairSkinUI() const { return hairSkinUI.get(); }
    const std::vector<MultiplierRange>& Multipliers() const { return multipliers; }
    void SetMultipliers(std::vector<MultiplierRange> ranges) { multipliers = std::move(ranges); }
    Engine::TextLabel* RewardedGetText() const { return rewardedGetText.get(); }
    Engine::TextLabel* NormalGetText() const { return normalGetText.get(); }
    Engine::Button* RewardedGetButton() const { return rewardedGetButton.get(); }
    /// The skin whose progress this win advanced (null when none).
    HairSkinOrderItem* TargetHairSkinOrderItem() const { return targetCurrentHairSkinOrderItem.get(); }

    static void Describe(Engine::TypeBuilder<GameWonMenu>& t);

private:
    void SetHairSkinUI();
    void GetMultiplierPanel();
    void GetUnlockPanel();
    void EnabledMultiplierPanelItems(bool active, float duration, Tweening::Ease ease);
    void EnabledUnlockPanelItems(bool active, float duration, Tweening::Ease ease);
    void EnableItems(const std::vector<Engine::Ref<Engine::Transform>>& items, bool active, float duration, Tweening::Ease ease);
    void StartMultiplierTween(int delay);
    Tasks::Routine MultiplierTween(int delay);
    void OnArrow(float value);
    void Pulse(Engine::Button* button, float startDelay);
    void ToggleRewardedGetButton(bool state);
    void RewardedGetButtonTapWatchedRewarded(bool isWatched);
    void KeepItRewardedWatched(bool isWatched);
    void BackToMultiplierPanel(bool shrinkWidget);
    void ShowInterstitial();
    void WatchedInterstitial(bool isWatched);
    void Pay(int amount, Engine::Vector2 from, std::function<void()> onArrived);
    void Bind(Engine::Button* button, void (GameWonMenu::*tap)());

    // Editor fields.
    Engine::Ref<Engine::Button> rewardedGetButton;
    Engine::Ref<Engine::Button> normalGetButton;
    Engine::Ref<Engine::Button> rewardedKeepItButton;
    Engine::Ref<Engine::Button> loseItButton;
    Engine::Color disabledColor = Engine::Color(0.5f, 0.5f, 0.5f, 1.0f);
    Engine::Ref<Engine::TextLabel> rewardedGetText;
    Engine::Ref<Engine::TextLabel> normalGetText;
    std::vector<MultiplierRange> multipliers;
    std::vector<Engine::Ref<Engine::Image>> rewardedGetButtonGraphics;
    std::vector<Engine::Ref<Engine::Transform>> multiplierPanelItems;
    std::vector<Engine::Ref<Engine::Transform>> skinUnLockPanelItems;
    Engine::Ref<Engine::Image> arrow;
    Engine::Ref<::HalvixGames::HairSkinUI> hairSkinUI;

    // Run-time state.
    int currentHairLength = 0;
    bool isClicked = false;
    bool keepItClicked = false;
    Tweening::Tween arrowTween;
    Tweening::Tween rewardedGetButtonSequence;
    Tweening::Tween widgetBreath;
    float currentArrowAngle = 0;
    int multiplier = 0;
    Engine::Ref<HairSkinOrderItem> targetCurrentHairSkinOrderItem;
    Tasks::RoutineHandle arrowRoutine;
    std::vector<Engine::Connection> taps;
};

class GameFailMenu : public BaseMenu {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.PanelSystem.GameFailMenu";
    static constexpr std::string_view kSkipPlacement = "gamefailmenuskip_rewarded";
    static constexpr std::string_view kRetryPlacement = "game_fail_retry_interstitial";

    void OnSkipButtonTap();
    void OnRetryButtonTap();
    bool IsClicked() const { return isClicked; }
    Engine::Button* SkipButton() const { return skipButton.get(); }

    /// Binds the authored buttons.
    void Start() override;
    static void Describe(Engine::TypeBuilder<GameFailMenu>& t);

protected:
    /// Base hook, then the skip button's pulse.
    void PostAppear() override;
    /// Base hook, then the pulse stops.
    void PostDisappear() override;

private:
    void SkipButtonTapWatchedRewarded(bool isWatched);

    Engine::Ref<Engine::Button> skipButton;
    Engine::Ref<Engine::Button> retryButton;
    std::vector<Engine::Ref<Engine::Image>> skipButtonGraphics;
    Engine::Color disabledColor = Engine::Color(0.5f, 0.5f, 0.5f, 1.0f);

    bool isClicked = false;
    Tweening::Tween skipButtonSequence;
    std::vector<Engine::Connection> taps;
};

/// A retry control elsewhere in the interface: reloads the game scene once, with no advertisement of its own.
class RetryButtonHandler : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.PanelSystem.RetryButtonHandler";
    void OnRetryButtonClick();
    bool IsClicked() const { return isClicked; }
    /// Binds the engine button on its object, when there is one.
    void Start() override;
    static void Describe(Engine::TypeBuilder<RetryButtonHandler>& t);

private:
    bool isClicked = false;
    Engine::ScopedConnection tap;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::GameWonMenu::MultiplierRange);
HX_REGISTER(HalvixGames::GameWonMenu);
HX_REGISTER(HalvixGames::GameFailMenu);
HX_REGISTER(HalvixGames::RetryButtonHandler);

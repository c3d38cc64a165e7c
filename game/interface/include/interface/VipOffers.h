#pragma once
// The VIP offers: before a VIP level plays, a popup offers it for a rewarded advertisement (the open-now
// button) or lets the player give it up (the lose-it button: an interstitial, then the level is skipped and
// the game scene reloads for the next one). The hair offer is opened by the VIP hair game state and shows its
// character through a render camera; the painting offer is opened by the brush runner on painting levels.
//
// Taps are guarded: the watch button ignores taps while its rewarded request is pending and after the lose
// button was tapped; the lose button ignores taps while a rewarded request is pending and once it was tapped;
// each completion runs once, so a level is skipped at most once per offer. A refused or unwatched rewarded
// video lets the watch button work again. The offers are authored without a background button.
// Main thread only; the advertisement callbacks hold the popup weakly.

#include <string_view>

#include "engine/object.h"
#include "engine/registry.h"
#include "engine/ui.h"
#include "interface/Popups.h"
#include "tween/tween.h"

namespace HalvixGames {

class VipHairGameState;

/// What the two offers share: the buttons, their animations and the two advertisement requests.
class VipOfferPopUp : public BasePopup {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.PanelSystem.VipOfferPopUp";
    static constexpr float kLoseItDelay = 2.0f;
    static constexpr float kLoseItGrow = 0.4f;
    static constexpr float kPunchWait = 4.0f;

    /// The open-now button: a rewarded video of RewardedPlacement(); ignored while one is pending or once
    /// lose was tapped.
    void WatchAdButtonTap();
    /// The lose-it button: an interstitial of InterstitialPlacement(), then the level is skipped and the game
    /// scene reloads, whatever its result. Ignored while a rewarded video is pending and after the first tap.
    void LoseButton();
    void RewardedGetButtonTapWatchedRewarded(bool isWatched);
    void WatchedInterstitial(bool isWatched);
    /// The popup goes (the hair offer also ends its state).
    virtual void HidePanel() { Disappear(); }
    /// Starts (again) the lose-it button's grow and then its attention punches.
    void LoseItTweenActive();

    virtual std::string_view RewardedPlacement() const = 0;
    virtual std::string_view InterstitialPlacement() const = 0;

    bool IsClicked() const { return isClicked; }
    bool IsLosing() const { return losing; }
    /// Set once a completion ended the offer (watched or lost).
    bool IsDone() const { return done; }
    Engine::Transform* OpenNowButton() const { return openNowButton.get(); }
    Engine::Transform* LoseItButton() const { return loseItButton.get(); }
    Engine::Transform* ActiveButton() const { return activeButton.get(); }
    const Tweening::Tween& LoseItTween() const { return loseItTween; }
    const Tweening::Sequence& LoseButtonSequence() const { return loseButtonSequence; }

    static void Describe(Engine::TypeBuilder<VipOfferPopUp>& t);

protected:
    /// Base set-up, then the two buttons (a Button on each authored object) call the handlers.
    void Initialize() override;
    /// Base hook, then the open-now pulse.
    void PostAppear() override;
    /// After a watched rewarded video.
    virtual void OnWatched() = 0;
    /// After the lose path skipped the level and asked for the reload.
    virtual void OnLost() = 0;

private:
    Engine::Ref<Engine::Transform> openNowButton;
    Engine::Ref<Engine::Transform> loseItButton;
    Engine::Ref<Engine::Transform> activeButton;
    Tweening::Tween loseItTween;
    Tweening::Sequence loseButtonSequence;
    Tweening::Sequence openNowButtonSequence;
    bool isClicked = false;
    bool losing = false;
    bool done = false;
};

/// The VIP hair offer: the character with the VIP hair through the render camera.
class VipHairPopUp : public VipOfferPopUp {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.PanelSystem.VipHairPopUp";
    /// Binds the state, starts the lose-it animation and shows the render texture.
    void Init(VipHairGameState* state);
    /// Disappear(), then OnExit() on the bound state.
    void HidePanel() override;
    std::string_view RewardedPlacement() const override { return "vip_hair_rewarded"; }
    std::string_view InterstitialPlacement() const override { return "vip_hair_interstitial"; }
    VipHairGameState* State() const;
    static void Describe(Engine::TypeBuilder<VipHairPopUp>& t);

protected:
    void OnWatched() override { HidePanel(); }
    void OnLost() override { HidePanel(); }

private:
    Engine::Ref<Engine::GameObject> renderTexture;
    Engine::Ref<Engine::Component> vipHairGameState;
};

/// The VIP painting offer of painting levels.
class VipPaintingPopUp : public VipOfferPopUp {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.PanelSystem.VipPaintingPopUp";
    std::string_view RewardedPlacement() const override { return "vip_painting_rewarded"; }
    std::string_view InterstitialPlacement() const override { return "vip_painting_interstitial"; }
    static void Describe(Engine::TypeBuilder<VipPaintingPopUp>& t);

protected:
    /// Base pulse, then the lose-it animation.
    void PostAppear() override;
    void OnWatched() override { Disappear(); }
    void OnLost() override { Disappear(); }
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::VipOfferPopUp);
HX_REGISTER(HalvixGames::VipHairPopUp);
HX_REGISTER(HalvixGames::VipPaintingPopUp);

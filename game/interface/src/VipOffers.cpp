/*
 * Runs an offer popup with two ways out: watch a rewarded video to take the offer, or decline it,
 * which asks for an interstitial and then skips the level. Three flags carry the state between
 * taps and advertisement callbacks: isClicked while a video is pending, losing once the offer is
 * declined, and done once the outcome is settled. Callbacks hold an Engine::Ref to the popup and
 * do nothing if it is gone. The two derived popups start the decline button's delayed growth at
 * different points, one in Init and the other in PostAppear.
 */
#include "interface/VipOffers.h"

#include <string>

#include "engine/gameobject.h"
#include "engine/log.h"
#include "foundation/GameManager.h"
#include "foundation/GameService.h"
#include "foundation/Halvix.h"
#include "foundation/SceneService.h"
#include "minigames/GameStates.h"
#include "tween/shortcuts.h"

namespace HalvixGames {

namespace {
// A missing holder, or one without a Button, is skipped silently, so a popup may leave either
// button unassigned.
void Subscribe(Engine::Transform* holder, VipOfferPopUp* popup, void (VipOfferPopUp::*handler)()) {
    Engine::Button* button = holder ? holder->gameObject()->GetComponent<Engine::Button>() : nullptr;
    if (button == nullptr) return;
    Engine::Ref<VipOfferPopUp> self(popup);
    button->onClick().Subscribe([self, handler] {
        if (VipOfferPopUp* me = self.get()) (me->*handler)();
    });
}
}  // namespace

// --- VipOfferPopUp ---

void VipOfferPopUp::Initialize() {
    BasePopup::Initialize();
    Subscribe(openNowButton.get(), this, &VipOfferPopUp::WatchAdButtonTap);
    Subscribe(loseItButton.get(), this, &VipOfferPopUp::LoseButton);
}

void VipOfferPopUp::WatchAdButtonTap() {
    if (isClicked || losing || done) return;
    // Set before the video is requested, because the result handler ignores any result that
    // arrives while isClicked is false.
    isClicked = true;
    auto* manager = Halvix::GetService<GameManager>();
    if (manager == nullptr) {
        Engine::Debug::LogWarning(std::string(kTypeName) + ": no game manager; the rewarded video is refused.");
        // Reporting false clears isClicked, so both buttons respond again after the refusal.
        RewardedGetButtonTapWatchedRewarded(false);
        return;
    }
    Engine::Ref<VipOfferPopUp> self(this);
    manager->ShowRewarded(RewardedPlacement(), GameManager::PlacementParameters(RewardedPlacement()), [self](bool watched) {
        if (VipOfferPopUp* me = self.get()) me->RewardedGetButtonTapWatchedRewarded(watched);
    });
}

// An unwatched video only reopens the choice: isClicked returns to false and the player may retry
// or decline. A watched one sets done before OnWatched runs, so a repeated callback cannot grant
// the offer twice.
void VipOfferPopUp::RewardedGetButtonTapWatchedRewarded(bool isWatched) {
    if (done || !isClicked) return;
    if (!isWatched) {
        isClicked = false;
        return;
    }
    done = true;
    OnWatched();
}

// Declining is final, as losing is not reset here. From then on both button handlers return at
// their first check.
void VipOfferPopUp::LoseButton() {
    if (isClicked || losing || done) return;
    losing = true;
    Engine::Ref<VipOfferPopUp> self(this);
    // Shared by both branches below, so the level is skipped through the same path with or without
    // a game manager.
    auto complete = [self](bool shown) {
        if (VipOfferPopUp* me = self.get()) me->WatchedInterstitial(shown);
    };
    if (auto* manager = Halvix::GetService<GameManager>())
        manager->ShowInterstitial(InterstitialPlacement(), GameManager::PlacementParameters(InterstitialPlacement()), complete);
    else
        complete(false);  // the level is skipped without the advertisement
}

void VipOfferPopUp::WatchedInterstitial(bool isWatched) {
    (void)isWatched;  // the level is skipped either way
    // Lets the skip happen once, even if the advertisement reports back more than once.
    if (done || !losing) return;
    done = true;
    if (auto* game = Halvix::GetService<GameService>()) game->SkipGame();
    if (auto* scenes = Halvix::GetService<SceneService>()) scenes->LoadGameScene(true);
    OnLost();
}

void VipOfferPopUp::PostAppear() {
    BasePopup::PostAppear();
    // A sequence left from an earlier appearance is killed first, otherwise two would scale the
    // same button.
    if (openNowButtonSequence) openNowButtonSequence.Kill();
    Engine::Transform* button = openNowButton.get();
    if (button == nullptr) return;
    // The scale is relative: a button at 1 grows to 1.1 over 0.5, and Yoyo with -1 loops swings it
    // back and forth until the sequence is killed.
    openNowButtonSequence = Tweening::NewSequence()
                                .Append(Tweening::Scale(button, Engine::Vector3(0.1f, 0.1f, 0.1f), 0.5f)
                                            .SetRelative()
                                            .SetEase(Tweening::Ease::InOutSine))
                                .SetDelay(0.5f)
                                .SetLoops(-1, Tweening::LoopType::Yoyo)
                                .SetTarget(button);
}

// Brings the decline button to scale 1 after kLoseItDelay, then starts the endless punches on
// activeButton. The base class does not call this itself; a derived popup has to.
void VipOfferPopUp::LoseItTweenActive() {
    if (loseItTween) loseItTween.Kill();
    Engine::Transform* button = loseItButton.get();
    if (button == nullptr) return;
    Engine::Ref<VipOfferPopUp> self(this);
    loseItTween = Tweening::Scale(button, 1.0f, kLoseItGrow).SetDelay(kLoseItDelay).OnComplete([self] {
        // The popup and activeButton are looked up when the growth ends, not when it starts, since
        // either may have gone by then.
        VipOfferPopUp* me = self.get();
        if (me == nullptr) return;
        if (me->loseButtonSequence) me->loseButtonSequence.Kill();
        Engine::Transform* target = me->activeButton.get();
        if (target == nullptr) return;
        const Engine::Vector3 punch(0.35f, 0.35f, 0.35f);
        // The wait stays linear; only the punches are shaped.
        me->loseButtonSequence = Tweening::NewSequence()
                                     .AppendInterval(kPunchWait)
                                     .Append(Tweening::PunchScale(target, punch, 0.5f, 5, 0.0f).SetEase(Tweening::Ease::OutBack))
                                     .Append(Tweening::PunchScale(target, punch, 0.5f, 5, 0.0f).SetEase(Tweening::Ease::OutBack))
                                     .SetLoops(-1)
                                     .SetTarget(target);
    });
}

void VipOfferPopUp::Describe(Engine::TypeBuilder<VipOfferPopUp>& t) {
    t.Name(std::string(kTypeName))
        .Base<BasePopup>()
        .Field("openNowButton", &VipOfferPopUp::openNowButton)
        .Field("loseItButton", &VipOfferPopUp::loseItButton)
        .Field("activeButton", &VipOfferPopUp::activeButton);
}

// --- VipHairPopUp ---

void VipHairPopUp::Init(VipHairGameState* state) {
    // Stored before anything else so that State() can find it when HidePanel runs.
    vipHairGameState = state;
    LoseItTweenActive();
    if (Engine::GameObject* texture = renderTexture.get()) texture->SetActive(true);
}

// Gives null when the reference is empty or the object is not a VipHairGameState, so callers must
// check.
VipHairGameState* VipHairPopUp::State() const { return dynamic_cast<VipHairGameState*>(vipHairGameState.get()); }

// The popup starts to disappear before the state is told to exit; with no state, only the hiding
// takes place.
void VipHairPopUp::HidePanel() {
    Disappear();
    if (VipHairGameState* state = State()) state->OnExit();
}

void VipHairPopUp::Describe(Engine::TypeBuilder<VipHairPopUp>& t) {
    t.Name(std::string(kTypeName)).Base<VipOfferPopUp>().Field("renderTexture", &VipHairPopUp::renderTexture);
}

// --- VipPaintingPopUp ---

void VipPaintingPopUp::PostAppear() {
    // The base call starts the pulse on openNowButton, and the decline button's growth is added on
    // every appearance, with no separate Init needed.
    VipOfferPopUp::PostAppear();
    LoseItTweenActive();
}

void VipPaintingPopUp::Describe(Engine::TypeBuilder<VipPaintingPopUp>& t) {
    t.Name(std::string(kTypeName)).Base<VipOfferPopUp>();
}

}  // namespace HalvixGames

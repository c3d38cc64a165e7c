/*
 * Holds two game states and a booster that act on the runner and its carrier. The balance state
 * centres the runner on its spline and straightens it again on exit, moving it through its own
 * states as the tweens finish. The VIP state shows a character to its own camera and opens a popup
 * that is given the state itself. The booster creates a carrier and rebuilds the chain of runner,
 * carrier and hair around it. Initialize has to run before ActivateBoosterCarrier, which otherwise
 * finds no runner and only logs an error.
 */
#include "minigames/GameStates.h"

#include <string>

#include "engine/gameobject.h"
#include "engine/log.h"
#include "engine/template.h"
#include "foundation/Halvix.h"
#include "effects/tweens.h"
#include "foundation/LevelService.h"
#include "foundation/Levels.h"
#include "interface/CameraFollower.h"
#include "interface/PopupService.h"
#include "interface/VipOffers.h"
#include "minigames/CarrierBooster.h"
#include "minigames/CarrierController.h"
#include "spline/spline_follower.h"
#include "tween/tween.h"
#include "runner/BasePlayerController.h"
#include "runner/CharacterSettings.h"
#include "runner/ItemService.h"
#include "runner/PlayerHairController.h"
#include "runner/ProgressBar.h"

namespace HalvixGames {

namespace {

// The follower's offset and rotation offset to `offset` and `rotation` in `duration` (default ease), bound to
// the follower.
Tweening::Tween TweenFollowerOffset(const Engine::Ref<Splines::SplineFollower>& follower, Engine::Vector2 offset,
                                    float duration) {
    // Getter and setter go through the Ref at each step, so a follower that is gone reads as zero
    // and the write is skipped.
    return Tweening::To(
               [follower]() { return follower.get() ? follower->motionOffset() : Engine::Vector2(); },
               [follower](Engine::Vector2 v) {
                   if (Splines::SplineFollower* f = follower.get()) f->SetMotionOffset(v);
               },
               offset, duration)
        .SetTarget(follower.get());
}

// The goal is always zero rotation, which suits both entering and leaving the balance state.
Tweening::Tween TweenFollowerRotation(const Engine::Ref<Splines::SplineFollower>& follower, float duration) {
    return Tweening::To(
               [follower]() { return follower.get() ? follower->rotationOffset() : Engine::Vector3(); },
               [follower](Engine::Vector3 v) {
                   if (Splines::SplineFollower* f = follower.get()) f->SetRotationOffset(v);
               },
               Engine::Vector3(0.0f, 0.0f, 0.0f), duration)
        .SetTarget(follower.get());
}

// Does nothing without a carrier or an animator, or when the animator has fewer than two layers,
// since layer 1 would not exist. Because the weight is first set to 0, a call with weight 0 drops
// the pose at once.
void TweenCarrierPose(::HalvixGames::BasePlayerController* runner, float weight) {
    ::HalvixGames::CarrierController* carrier = runner ? runner->CarrierController() : nullptr;
    Effects::Animator* animator = carrier ? carrier->Animator() : nullptr;
    if (animator == nullptr || animator->layerCount() < 2) return;
    // The balancing pose lies on layer 1; its weight always starts from 0.
    animator->SetLayerWeight(1, 0.0f);
    Effects::Tweens::LayerWeight(animator, 1, weight, 0.5f).SetTarget(animator);
}

}  // namespace

// The runner is in the centring state while offset and rotation run to zero side by side, and
// changes to the balance state only when both are done.
void BalanceGameState::OnEnter() {
    ::HalvixGames::BasePlayerController* runner = BasePlayerController();
    if (runner == nullptr) return;
    runner->ChangeState(kCentreStateName);
    TweenCarrierPose(runner, 0.65f);
    const Engine::Ref<Splines::SplineFollower> follower(runner->SplineFollower());
    // The completion callback may come after the runner is gone, so it checks a Ref instead of
    // holding a plain pointer.
    const Engine::Ref<::HalvixGames::BasePlayerController> weak(runner);
    Tweening::Sequence sequence = Tweening::NewSequence()
                                      .Append(TweenFollowerOffset(follower, Engine::Vector2(0.0f, 0.0f), kCentreDuration))
                                      .Join(TweenFollowerRotation(follower, kCentreDuration))
                                      .SetTarget(runner)
                                      .OnComplete([weak]() {
                                          if (auto* r = weak.get()) r->ChangeState(kBalanceStateName);
                                      });
    SetSequence(sequence);
}

// Only the rotation is tweened here; the offset is left as it is. The runner goes back to the run
// state when the tween ends, not at the moment of exit.
void BalanceGameState::OnExit() {
    BaseGameState::OnExit();
    ::HalvixGames::BasePlayerController* runner = BasePlayerController();
    if (runner == nullptr) return;
    TweenCarrierPose(runner, 0.0f);
    const Engine::Ref<Splines::SplineFollower> follower(runner->SplineFollower());
    const Engine::Ref<::HalvixGames::BasePlayerController> weak(runner);
    Tweening::Sequence sequence = Tweening::NewSequence()
                                      .Append(TweenFollowerRotation(follower, kCentreDuration).SetEase(Tweening::Ease::OutCubic))
                                      .SetTarget(runner)
                                      .OnComplete([weak]() {
                                          if (auto* r = weak.get()) r->ChangeState(kRunStateName);
                                      });
    SetSequence(sequence);
}

void BalanceGameState::Describe(Engine::TypeBuilder<BalanceGameState>& t) {
    t.Name(std::string(kTypeName)).Base<BaseGameState>();
}

namespace {
// A layer belongs to a single object, so the whole tree is walked, depth first. The object passed
// in must not be null.
void SetLayerRecursively(Engine::GameObject* go, int layer) {
    go->SetLayer(layer);
    for (Engine::Transform* child : go->transform()->children()) SetLayerRecursively(child->gameObject(), layer);
}
}  // namespace

// Camera, character and popup are handled independently: if one is missing, the others are still
// set up.
void VipHairGameState::OnEnter() {
    BaseGameState::OnEnter();
    if (Engine::GameObject* camera = characterRenderCamera.get()) {
        camera->SetActive(true);
        // Detached from its parent, the camera no longer follows when that parent moves.
        camera->transform()->SetParent(nullptr, true);
    }
    if (::HalvixGames::CarrierController* character = carrierController.get()) {
        // The character is switched on before its animation is requested.
        character->gameObject()->SetActive(true);
        SetLayerRecursively(character->gameObject(), kRenderLayer);
        character->ControlAnimation(CharacterAnimType::ForAccessoryPopup);
    }
    PopupService* popups = Halvix::GetService<PopupService>();
    VipHairPopUp* popup = popups ? popups->Create<VipHairPopUp>() : nullptr;
    if (popups == nullptr) Engine::Debug::LogError(std::string(kTypeName) + ": no popup service; the VIP hair offer is not shown.");
    // Stored before the visibility check, so Popup() also finds a popup that was already open.
    // Such a popup is neither shown nor initialised again.
    vipHairPopUpPopup = popup;
    if (popup == nullptr || popup->IsVisible()) return;
    popup->Appear();
    popup->Init(this);
}

// Skipped when the object is already inactive, which includes the case of an inactive parent.
void VipHairGameState::OnExit() {
    if (gameObject()->activeInHierarchy()) gameObject()->SetActive(false);
}

// Gives null both when no popup was created and when the stored one is of another type.
VipHairPopUp* VipHairGameState::Popup() const { return dynamic_cast<VipHairPopUp*>(vipHairPopUpPopup.get()); }

void VipHairGameState::Describe(Engine::TypeBuilder<VipHairGameState>& t) {
    t.Name(std::string(kTypeName))
        .Base<BaseGameState>()
        .Field("carrierController", &VipHairGameState::carrierController)
        .Field("characterRenderCamera", &VipHairGameState::characterRenderCamera);
}

// --- CarrierBooster ---

void CarrierBooster::Initialize(::HalvixGames::BasePlayerController* basePlayerController) {
    _basePlayerController = basePlayerController;
    _itemService = Halvix::GetService<::HalvixGames::ItemService>();
}

// All checks that can end the call come first, so a failed activation leaves the runner, its hair
// and its current carrier untouched. After them, a missing hair controller, label, camera or item
// service only skips its own step.
void CarrierBooster::ActivateBoosterCarrier() {
    ::HalvixGames::BasePlayerController* runner = _basePlayerController.get();
    if (runner == nullptr) {
        Engine::Debug::LogError(std::string(kTypeName) + ": no runner; the booster gives no carrier.");
        return;
    }
    // Stays false without a level service or a current level, so the ordinary template is the
    // default.
    bool vipLevel = false;
    if (LevelService* levels = Halvix::GetService<LevelService>())
        if (const ILevel* level = levels->CurrentLevel()) vipLevel = level->VipHair();
    const Engine::Template* source = vipLevel ? _afroCarrierControllerTemplate.get() : _carrierControllerTemplate.get();
    Engine::GameObject* copy = source ? Engine::Instantiate(source) : nullptr;
    ::HalvixGames::CarrierController* carrier = copy ? copy->GetComponent<::HalvixGames::CarrierController>() : nullptr;
    if (carrier == nullptr) {
        Engine::Debug::LogError(std::string(kTypeName) + ": the " + (vipLevel ? "afro " : "") +
                                "carrier template is missing or holds no carrier; the booster gives no carrier.");
        // A copy without a carrier component is destroyed, or it would stay in the scene with
        // nothing pointing to it.
        if (copy != nullptr) Engine::Destroy(copy);
        return;
    }
    _carrierController = carrier;
    ++s_carrierRevision;
    Engine::Transform* runnerTransform = runner->transform();
    carrier->transform()->SetPosition(runnerTransform->position());
    if (::HalvixGames::ItemService* items = _itemService.get()) items->DeactivateCarriers();
    carrier->OnTakeOverCarrier();

    ::HalvixGames::PlayerHairController* hair = runner->PlayerHairController();
    // Runner and hair controller each keep their own carrier, so both have to be told.
    runner->SetCarrierController(carrier);
    if (hair != nullptr) hair->SetCarrierController(carrier);
    if (ProgressBarController* label = runner->ProgressBarController()) {
        label->ChangeTextColor(true);
        label->SetDefault();
    }
    if (::HalvixGames::CameraFollower* follower = runner->CameraFollower()) follower->UpdateCameraTransform(true);

    // The hair root is scaled and turned to match the carrier before it changes parent. Without a
    // hair root this part is skipped and the carrier is still attached.
    Engine::GameObject* hairRoot = hair ? hair->HairParent() : nullptr;
    if (hairRoot != nullptr) {
        Engine::Transform* root = hairRoot->transform();
        if (const ::HalvixGames::CharacterSettings* settings = runner->CharacterSettings()) {
            const float size = settings->HairSizeWithHuman();
            root->SetLocalScale({size, size, size});
        }
        root->SetRotation(carrier->transform()->rotation());
        Engine::Transform* target = carrier->HairTargetTransform();
        // A carrier without a hair target holds the hair at its own transform.
        if (target == nullptr) target = carrier->transform();
        root->SetParent(target, true);
        // Set after the change of parent, so the root ends exactly on the target wherever it was
        // before.
        root->SetPosition(target->position());
    }
    // The hair already hangs on the carrier, so attaching the carrier to the runner makes both
    // move with it.
    carrier->transform()->SetParent(runnerTransform, true);
    if (hair != nullptr) hair->AddHairCollidersToHairControllers(carrier->HairColliderList());
}

void CarrierBooster::Describe(Engine::TypeBuilder<CarrierBooster>& t) {
    // The registered names have no leading underscore, unlike the members they stand for.
    t.Name(std::string(kTypeName))
        .Field("CarrierControllerTemplate", &CarrierBooster::_carrierControllerTemplate)
        .Field("AfroCarrierControllerTemplate", &CarrierBooster::_afroCarrierControllerTemplate);
}

}  // namespace HalvixGames

#include "minigames/GameStates.h"

#include <string>

#include "foundation/Halvix.h"
#include "effects/tweens.h"
#include "minigames/CarrierBooster.h"
#include "minigames/CarrierController.h"
#include "spline/spline_follower.h"
#include "tween/tween.h"
#include "runner/BasePlayerController.h"
#include "runner/ItemService.h"

namespace HalvixGames {

void SlapGameState::ChangeTextColor(int playerHairIndex) { (void)playerHairIndex; }

void SlapGameState::Describe(Engine::TypeBuilder<SlapGameState>& t) { t.Name(std::string(kTypeName)).Base<BaseGameState>(); }
void ChestGameState::Describe(Engine::TypeBuilder<ChestGameState>& t) { t.Name(std::string(kTypeName)).Base<BaseGameState>(); }
void ShowerGameState::Describe(Engine::TypeBuilder<ShowerGameState>& t) {
    t.Name(std::string(kTypeName)).Base<BaseGameState>();
}
namespace {

// The follower's offset and rotation offset to `offset` and `rotation` in `duration` (default ease), bound to
// the follower.
Tweening::Tween TweenFollowerOffset(const Engine::Ref<Splines::SplineFollower>& follower, Engine::Vector2 offset,
                                    float duration) {
    return Tweening::To(
               [follower]() { return follower.get() ? follower->motionOffset() : Engine::Vector2(); },
               [follower](Engine::Vector2 v) {
                   if (Splines::SplineFollower* f = follower.get()) f->SetMotionOffset(v);
               },
               offset, duration)
        .SetTarget(follower.get());
}

Tweening::Tween TweenFollowerRotation(const Engine::Ref<Splines::SplineFollower>& follower, float duration) {
    return Tweening::To(
               [follower]() { return follower.get() ? follower->rotationOffset() : Engine::Vector3(); },
               [follower](Engine::Vector3 v) {
                   if (Splines::SplineFollower* f = follower.get()) f->SetRotationOffset(v);
               },
               Engine::Vector3(0.0f, 0.0f, 0.0f), duration)
        .SetTarget(follower.get());
}

void TweenCarrierPose(::HalvixGames::BasePlayerController* runner, float weight) {
    ::HalvixGames::CarrierController* carrier = runner ? runner->CarrierController() : nullptr;
    Effects::Animator* animator = carrier ? carrier->Animator() : nullptr;
    if (animator == nullptr || animator->layerCount() < 2) return;
    // The balancing pose lies on layer 1; its weight always starts from 0.
    animator->SetLayerWeight(1, 0.0f);
    Effects::Tweens::LayerWeight(animator, 1, weight, 0.5f).SetTarget(animator);
}

}  // namespace

void BalanceGameState::OnEnter() {
    ::HalvixGames::BasePlayerController* runner = BasePlayerController();
    if (runner == nullptr) return;
    runner->ChangeState(kCentreStateName);
    TweenCarrierPose(runner, 0.65f);
    const Engine::Ref<Splines::SplineFollower> follower(runner->SplineFollower());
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

void VipHairGameState::Describe(Engine::TypeBuilder<VipHairGameState>& t) {
    t.Name(std::string(kTypeName)).Base<BaseGameState>();
}
void CarrierGameState::Describe(Engine::TypeBuilder<CarrierGameState>& t) {
    t.Name(std::string(kTypeName)).Base<BaseGameState>().Field("_carrierController", &CarrierGameState::_carrierController);
}
void CarrierDropGameState::Describe(Engine::TypeBuilder<CarrierDropGameState>& t) {
    t.Name(std::string(kTypeName)).Base<BaseGameState>();
}

// --- CarrierBooster ---

void CarrierBooster::Initialize(::HalvixGames::BasePlayerController* basePlayerController) {
    _basePlayerController = basePlayerController;
    _itemService = Halvix::GetService<::HalvixGames::ItemService>();
}

void CarrierBooster::Describe(Engine::TypeBuilder<CarrierBooster>& t) {
    t.Name(std::string(kTypeName))
        .Field("CarrierControllerTemplate", &CarrierBooster::_carrierControllerTemplate)
        .Field("AfroCarrierControllerTemplate", &CarrierBooster::_afroCarrierControllerTemplate);
}

}  // namespace HalvixGames

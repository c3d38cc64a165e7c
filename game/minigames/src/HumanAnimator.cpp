// Animator access of the human figures. The animator is found on the human's own object when it wakes.
#include "effects/animator.h"
#include "minigames/BaseHumanController.h"

namespace HalvixGames {

void BaseHumanController::FindAnimator() { _animator = GetComponent<Effects::Animator>(); }

void BaseHumanController::SetAnimatorEnabled(bool enabled) {
    if (Effects::Animator* animator = _animator.get()) animator->SetEnabled(enabled);
}

void BaseHumanController::FireAnimatorTrigger(int hash) {
    if (Effects::Animator* animator = _animator.get()) animator->SetTrigger(hash);
}

void BaseHumanController::SetAnimatorBool(int hash, bool value) {
    if (Effects::Animator* animator = _animator.get()) animator->SetBool(hash, value);
}

}  // namespace HalvixGames

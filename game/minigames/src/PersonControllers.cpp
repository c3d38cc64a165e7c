/*
 * Gives the persons of a mini-game a shared way to set animator parameters by name; the man and
 * woman types register their walk targets and hair parent on top of it.
 */
#include "minigames/PersonControllers.h"

#include <string>

namespace HalvixGames {

// Has to run before the two setters: as long as no animator has been found they do nothing and
// give no message.
void BasePersonController::Initialize() { _animator = GetComponent<Effects::Animator>(); }

void BasePersonController::SetAnimatorBool(std::string_view name, bool value) {
    if (Effects::Animator* animator = _animator.get()) animator->SetBool(name, value);
}

void BasePersonController::SetAnimatorTrigger(std::string_view name) {
    if (Effects::Animator* animator = _animator.get()) animator->SetTrigger(name);
}

void BasePersonController::Describe(Engine::TypeBuilder<BasePersonController>& t) { t.Name(std::string(kTypeName)); }

void ManController::Describe(Engine::TypeBuilder<ManController>& t) {
    t.Name(std::string(kTypeName))
        .Base<BasePersonController>()
        .Field("WomanFailWalkTarget", &ManController::_womanFailWalkTarget)
        .Field("WomanSuccessWalkTarget", &ManController::_womanSuccessWalkTarget);
}

void WomanController::Describe(Engine::TypeBuilder<WomanController>& t) {
    t.Name(std::string(kTypeName)).Base<BasePersonController>().Field("HairParent", &WomanController::_hairParent);
}

}  // namespace HalvixGames

/*
 * Passes the runner's trigger contacts on to the touched object. Awake looks up the
 * PlayerController on the same object; OnTriggerEnter then finds an ITriggerable on the other
 * object, informs observers and calls its TriggerEnter with the runner. Without a controller,
 * contacts are dropped.
 */
#include "runner/PlayerCollisionController.h"

#include <string>

#include "engine/log.h"
#include "runner/BasePlayerController.h"

namespace HalvixGames {

void PlayerCollisionController::Awake() {
    _playerController = GetComponent<::HalvixGames::PlayerController>();
    if (!_playerController)
        Engine::Debug::LogError(std::string(kTypeName) + ": no PlayerController on " + name() +
                                "; contacts are not passed on");
}

void PlayerCollisionController::OnTriggerEnter(Physics::Collider& other) {
    ::HalvixGames::PlayerController* runner = _playerController.get();
    Engine::GameObject* touched = other.gameObject();
    if (runner == nullptr || touched == nullptr) return;
    // Looks only on the touched collider's own object, so the receiver has to sit beside the
    // collider. Objects without one are ignored without a message.
    ITriggerable* receiver = touched->GetComponent<ITriggerable>();
    if (receiver == nullptr) return;
    // The receiver may destroy the touched object; observers see it first.
    _itemTouched.Raise(*touched);
    receiver->TriggerEnter(runner);
}

void PlayerCollisionController::Describe(Engine::TypeBuilder<PlayerCollisionController>& t) {
    t.Name(std::string(kTypeName));
}

void CharacterBase::Describe(Engine::TypeBuilder<CharacterBase>& t) { t.Name(std::string(kTypeName)); }

void Player::Describe(Engine::TypeBuilder<Player>& t) { t.Name(std::string(kTypeName)).Base<CharacterBase>(); }

}  // namespace HalvixGames

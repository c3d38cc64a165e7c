#pragma once
// The runner's contact sensor, on the runner's collider object (which also carries the PlayerController).
// Every trigger contact that begins is handed to the first track item (ITriggerable) on the other
// collider's object, with the runner. Stay and exit are never passed on.

#include <string_view>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/gameobject.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "physics/collider.h"
#include "runner/ITriggerable.h"

namespace HalvixGames {

class PlayerController;

class PlayerCollisionController : public Engine::Component, public Physics::ITriggerListener {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.PlayerCollisionController";

    /// Finds the PlayerController on its own object (one error line when there is none).
    void Awake() override;
    /// A contact began: TriggerEnter of the first ITriggerable on the other collider's object, with the
    /// runner. Nothing without a runner or a receiver. Called from the physics phase.
    void OnTriggerEnter(Physics::Collider& other) override;

    /// The runner found at wake (null when none or gone).
    ::HalvixGames::PlayerController* PlayerController() const { return _playerController.get(); }

    /// Raised right before a receiver gets its TriggerEnter, with the touched object. For observers (the
    /// command line's account, tests); handlers must not destroy the runner.
    Engine::Event<Engine::GameObject&>& ItemTouched() { return _itemTouched; }

    static void Describe(Engine::TypeBuilder<PlayerCollisionController>& t);

private:
    Engine::Ref<::HalvixGames::PlayerController> _playerController;
    Engine::Event<Engine::GameObject&> _itemTouched;
};

/// Abstract character behaviour kept for the level content; its wake does nothing.
class CharacterBase : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.CharacterBase";
    void Awake() override {}
    static void Describe(Engine::TypeBuilder<CharacterBase>& t);

protected:
    CharacterBase() = default;
};

/// Kept for the level content; adds nothing.
class Player : public CharacterBase {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Player";
    static void Describe(Engine::TypeBuilder<Player>& t);
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::PlayerCollisionController);
HX_REGISTER(HalvixGames::CharacterBase);
HX_REGISTER(HalvixGames::Player);

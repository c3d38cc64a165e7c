#pragma once
// The carrier booster: a record serialised inside the runner that gives the runner a carrier at once once
// the player earned it (rewarded booster button).

#include <cstdint>
#include <string_view>

#include "engine/object.h"
#include "engine/registry.h"
#include "engine/template.h"

namespace HalvixGames {

class BasePlayerController;
class CarrierController;
class ItemService;

class CarrierBooster {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.CarrierBooster";

    /// Stores the runner and looks up the item registry. Called by the runner when it initialises.
    void Initialize(::HalvixGames::BasePlayerController* basePlayerController);

    /// Gives the runner a carrier at once (the rewarded booster button calls it once its advertisement was
    /// watched): a copy of the afro template on a VIP-hair level, else of the ordinary one, placed at the
    /// runner, the waiting carriers hidden, the copy carried by the runner and its hair, the label and the
    /// follow camera switched to their carrier looks, the hair root seated on the carrier's hair target and
    /// the carrier's hair colliders added to the runner's hair. The runner's character state, speed and
    /// game-state slot are untouched. Without a runner or a template: one error line, nothing else.
    void ActivateBoosterCarrier();

    /// The carrier the booster created, once it has (null before).
    ::HalvixGames::CarrierController* CarrierController() const { return _carrierController.get(); }
    /// Moves (process-wide) each time a booster gives its runner a carrier: while it and the liveness
    /// revision stay, every booster's CarrierController() reads as before.
    static std::uint64_t CarrierRevision() { return s_carrierRevision; }
    /// The ordinary carrier template.
    Engine::Template* CarrierControllerTemplate() const { return _carrierControllerTemplate.get(); }
    void SetCarrierControllerTemplate(Engine::Template* value) { _carrierControllerTemplate = value; }
    /// The carrier template used on levels marked VIP hair.
    Engine::Template* AfroCarrierControllerTemplate() const { return _afroCarrierControllerTemplate.get(); }
    void SetAfroCarrierControllerTemplate(Engine::Template* value) { _afroCarrierControllerTemplate = value; }
    /// The registry looked up by Initialize (null when none).
    ::HalvixGames::ItemService* ItemService() const { return _itemService.get(); }
    /// The runner given to Initialize (null before or once gone).
    ::HalvixGames::BasePlayerController* BasePlayerController() const { return _basePlayerController.get(); }

    static void Describe(Engine::TypeBuilder<CarrierBooster>& t);

private:
    Engine::Ref<::HalvixGames::CarrierController> _carrierController;
    static inline std::uint64_t s_carrierRevision = 0;
    Engine::Ref<Engine::Template> _carrierControllerTemplate;
    Engine::Ref<Engine::Template> _afroCarrierControllerTemplate;
    Engine::Ref<::HalvixGames::ItemService> _itemService;
    Engine::Ref<::HalvixGames::BasePlayerController> _basePlayerController;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::CarrierBooster);

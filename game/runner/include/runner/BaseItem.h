#pragma once
// Base component of every track item (pick-ups, gates, colour gates, track game states): a contact receiver
// that caches the item registry when it wakes.

#include <string_view>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "runner/ITriggerable.h"

namespace HalvixGames {

class ItemService;

class BaseItem : public Engine::Component, public ITriggerable {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.BaseItem";

    /// Caches the item registry (Halvix look-up; wakes and initialises the service when it has not woken
    /// yet). Runs when the component wakes; overrides call the base first.
    virtual void Initialize();
    /// Does nothing in the base.
    void TriggerEnter(BasePlayerController* basePlayerController) override;
    /// Does nothing in the base.
    void TriggerExit(BasePlayerController* basePlayerController) override;
    /// Does nothing in the base.
    void TriggerStay(BasePlayerController* basePlayerController) override;

    /// The registry cached at wake; null when the scene has none or it is gone.
    ItemService* GetItemService() const { return _itemService.get(); }

    /// Wake step: runs Initialize. Overrides must call it.
    void Awake() override { Initialize(); }

    static void Describe(Engine::TypeBuilder<BaseItem>& t);

protected:
    Engine::Ref<ItemService> _itemService;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::BaseItem);

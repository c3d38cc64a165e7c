#pragma once
// The item registry: a game service that, when it starts, collects the level's track items beneath the
// scene object "ItemContainer" and sorts them into typed lists. It serves three bulk operations: re-skinning
// every hair-length pick-up, recolouring the length label of every slap duel, and showing or hiding the
// carrier of every carrier state.
//
// The registry is built once. Items made later are never added; items inactive at that moment are in no
// list. Entries leave a list only when the item removes itself; a destroyed entry stays as a dead reference
// (it reads null) and the bulk operations skip it. Main thread only.

#include <string_view>
#include <vector>

#include "engine/object.h"
#include "engine/registry.h"
#include "foundation/BaseService.h"
#include "runner/HairType.h"

namespace HalvixGames {

class BaseItem;
class ItemContainer;
class GateController;
class PaintGateController;
class HairTypeCollectableController;
class HairLengthCollectableController;
class HairCombCollectableController;
class HairMessCollectableController;
class HairSoapCollectableController;
class HairDirtCollectableController;
class SlapGameState;
class ChestGameState;
class ShowerGameState;
class BalanceGameState;
class CarrierGameState;
class CarrierDropGameState;

/// A typed registry list: weak entries in container order.
template <class T>
using ItemList = std::vector<Engine::Ref<T>>;

class ItemService : public BaseService<ItemService> {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.ItemService";

    /// Base set-up, then builds the registry. Without a scene object "ItemContainer" carrying an
    /// ItemContainer, one error line is logged and every list stays empty.
    void Initialize() override;
    /// Base tear-down only.
    void DeInitialize() override;

    /// For every live hair-length pick-up, in list order: DeactivateAllCollectableSkins, then
    /// ChangeSkin(hairType). Callback-safe.
    void ChangeHairLengthCollectableSkins(HairType hairType);
    /// ChangeTextColor(playerHairIndex) on every live slap state. Callback-safe.
    void ChangeSlapGameStateTextColor(int playerHairIndex);
    /// ActivateCarrier on the carrier of every live carrier state (states without a carrier are skipped).
    void ActivateCarriers();
    /// DeactivateCarrier on the carrier of every live carrier state.
    void DeactivateCarriers();

    /// The container found at start (null when there was none or it is gone).
    ItemContainer* GetItemContainer() const { return _itemContainer.get(); }
    /// Copy of the container's list taken at start.
    const ItemList<BaseItem>& BaseItemList() const { return _baseItemList; }

    // Typed lists (public: items remove themselves). Entries may read null once destroyed.
    ItemList<GateController>& GateControllerList() { return _gateControllerList; }
    ItemList<PaintGateController>& PaintGateControllerList() { return _paintGateControllerList; }
    ItemList<HairTypeCollectableController>& HairTypeCollectableControllerList() { return _hairTypeCollectableControllerList; }
    ItemList<HairLengthCollectableController>& HairLengthCollectableControllerList() { return _hairLengthCollectableControllerList; }
    ItemList<HairCombCollectableController>& HairCombCollectableControllerList() { return _hairCombCollectableControllerList; }
    ItemList<HairMessCollectableController>& HairMessCollectableControllerList() { return _hairMessCollectableControllerList; }
    ItemList<HairSoapCollectableController>& HairSoapCollectableControllerList() { return _hairSoapCollectableControllerList; }
    ItemList<HairDirtCollectableController>& HairDirtCollectableControllerList() { return _hairDirtCollectableControllerList; }
    ItemList<SlapGameState>& SlapGameStateList() { return _slapGameStateList; }
    ItemList<ChestGameState>& ChestGameStateList() { return _chestGameStateList; }
    ItemList<ShowerGameState>& ShowerGameStateList() { return _showerGameStateList; }
    ItemList<BalanceGameState>& BalanceGameStateList() { return _balanceGameStateList; }
    ItemList<CarrierGameState>& CarrierGameStateList() { return _carrierGameStateList; }
    ItemList<CarrierDropGameState>& CarrierDropGameStateList() { return _carrierDropGameStateList; }

    /// Removes the first entry of list that is item (identity, also for an entry whose object is gone);
    /// true when one was removed. What items call to leave their list.
    template <class T>
    static bool RemoveFromList(ItemList<T>& list, const T* item) {
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->raw() == item) {
                list.erase(it);
                return true;
            }
        }
        return false;
    }

    static void Describe(Engine::TypeBuilder<ItemService>& t);

private:
    Engine::Ref<ItemContainer> _itemContainer;
    ItemList<BaseItem> _baseItemList;
    ItemList<GateController> _gateControllerList;
    ItemList<PaintGateController> _paintGateControllerList;
    ItemList<HairTypeCollectableController> _hairTypeCollectableControllerList;
    ItemList<HairLengthCollectableController> _hairLengthCollectableControllerList;
    ItemList<HairCombCollectableController> _hairCombCollectableControllerList;
    ItemList<HairMessCollectableController> _hairMessCollectableControllerList;
    ItemList<HairSoapCollectableController> _hairSoapCollectableControllerList;
    ItemList<HairDirtCollectableController> _hairDirtCollectableControllerList;
    ItemList<SlapGameState> _slapGameStateList;
    ItemList<ChestGameState> _chestGameStateList;
    ItemList<ShowerGameState> _showerGameStateList;
    ItemList<BalanceGameState> _balanceGameStateList;
    ItemList<CarrierGameState> _carrierGameStateList;
    ItemList<CarrierDropGameState> _carrierDropGameStateList;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::ItemService);

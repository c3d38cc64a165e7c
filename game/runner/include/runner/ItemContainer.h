#pragma once
// The scene component on the object "ItemContainer": the root under which a level template places its track
// items. The item registry reads its items once, when the registry starts.

#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/registry.h"

namespace HalvixGames {

class BaseItem;

class ItemContainer : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.ItemContainer";
    /// Name of the scene object the registry looks for.
    static constexpr std::string_view kObjectName = "ItemContainer";

    /// Collects the BaseItem components of this object and of its descendants that are active now, in
    /// hierarchy order (the object itself, then its children depth first), stores them and returns them.
    const std::vector<Engine::Ref<BaseItem>>& GetBaseItemList();
    /// The list of the last GetBaseItemList (entries read null once destroyed).
    const std::vector<Engine::Ref<BaseItem>>& BaseItemList() const { return _baseItemList; }

    static void Describe(Engine::TypeBuilder<ItemContainer>& t);

private:
    std::vector<Engine::Ref<BaseItem>> _baseItemList;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::ItemContainer);

#pragma once
// Hair skins: hair looks (a hair type with its hair data) that the runner wears for a whole level. The order
// asset lists them in unlock order; some are unlocked from the start, the others unlock by play. The skin
// service chooses the skin of the level once and keeps it.
//
// Stored per skin in the save store under the application's identifier, ".hairTypes." and the lower-case
// hair type name, followed by ".HairTypeNumberOfPlayCount" (int), ".IsUnlocked" (bool) or ".IsLastSelected"
// (bool); two skins of the same hair type share their values.
//
// This is the part the runner's hair asks for: the worn skin and the unlocked skins. The current level comes
// from the level service; without one (or before it chose a level) the level counts as a plain level without
// a hair asset of its own. Main thread only; every member is callback-safe.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/asset.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/ui.h"
#include "foundation/BaseService.h"
#include "tween/ease.h"
#include "tween/tween.h"
#include "runner/HairData.h"
#include "runner/HairType.h"

namespace HalvixGames {

class HairSkinService;
class LevelService;

/// One skin (designer data asset).
class HairSkinOrderItem : public Engine::ScriptableObject {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.HairSkinOrderItem";

    /// The hair worn with this skin (authored; readers keep copies).
    const ::HalvixGames::HairData& HairData() const { return hairData; }
    void SetHairData(const ::HalvixGames::HairData& value) { hairData = value; }
    const Engine::Sprite& SkinBGSprite() const { return skinBGSprite; }
    const Engine::Sprite& FillSprite() const { return fillSprite; }
    std::int32_t NumberOfPlaysToUnlock() const { return numberOfPlaysToUnlock; }
    bool DefaultUnlock() const { return defaultUnlock; }

    /// "<application identifier>.hairTypes.<hair type in lower case>".
    std::string SafeSaveKeyPrefix() const;
    /// Unlocked from the start, or by play (stored).
    bool IsUnlocked() const;
    void SetIsUnlocked(bool value) const;
    bool IsLastSelected() const;
    void SetIsLastSelected(bool value) const;
    /// Plays counted towards the unlock (stored).
    std::int32_t NumberOfPlayCount() const;
    /// Stores the count; reaching numberOfPlaysToUnlock unlocks the skin through the order (SetUnlockType).
    void SetNumberOfPlayCount(std::int32_t value) const;
    /// NumberOfPlayCount / numberOfPlaysToUnlock; 1 for a skin that needs no plays.
    float CalculateFillAmount() const;

    static void Describe(Engine::TypeBuilder<HairSkinOrderItem>& t);

private:
    ::HalvixGames::HairData hairData;
    Engine::Sprite skinBGSprite;
    Engine::Sprite fillSprite;
    std::int32_t numberOfPlaysToUnlock = 0;
    bool defaultUnlock = false;
};

/// The skins in unlock order, and the skin of VIP-hair levels (designer data asset).
class HairSkinOrder : public Engine::ScriptableObject {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.HairSkinOrder";

    /// The skins in order (entries read null when missing).
    const std::vector<Engine::Ref<HairSkinOrderItem>>& HairSkinOrderItems() const { return hairSkinOrderItems; }
    void SetHairSkinOrderItems(std::vector<Engine::Ref<HairSkinOrderItem>> items) { hairSkinOrderItems = std::move(items); }
    HairSkinOrderItem* VipHairSkinOrderItem() const { return vipHairSkinOrderItem.get(); }

    /// A new list of the unlocked skins, in order.
    std::vector<HairSkinOrderItem*> GetUnlockHairSkinOrderItems() const;
    /// A new list of the locked skins, in order.
    std::vector<HairSkinOrderItem*> GetLockHairSkinOrderItems() const;
    /// Unlocks the first skin of that hair type and makes it the only last-selected skin; nothing when no
    /// skin has the type.
    void SetUnlockType(HairType hairType) const;

    static void Describe(Engine::TypeBuilder<HairSkinOrder>& t);

private:
    std::vector<Engine::Ref<HairSkinOrderItem>> hairSkinOrderItems;
    Engine::Ref<HairSkinOrderItem> vipHairSkinOrderItem;
};

/// The game service of the hair skins.
class HairSkinService : public BaseService<HairSkinService> {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.HairSkinService";

    /// The order asset of the game (null when unset).
    ::HalvixGames::HairSkinOrder* HairSkinOrder() const { return hairSkinOrder.get(); }
    void SetHairSkinOrder(::HalvixGames::HairSkinOrder* order) { hairSkinOrder = order; }

    /// The skin worn in this level: chosen on the first request (GetRandomHairSkinOrderItem) and kept while
    /// it exists. Null when there is no skin to wear.
    HairSkinOrderItem* CurrentSelectedHairSkinOrderItem();
    /// Progress setting on: the first locked skin (null when all are unlocked); off: the skin of the level's
    /// own hair type.
    HairSkinOrderItem* GetTargetCurrentHairSkinOrderItem() const;
    /// The worn skin's choice. Setting on: the last-selected skin on a plain level; the VIP skin on a VIP-hair
    /// level; otherwise a random unlocked skin (the engine's shared generator). Setting off: the VIP skin on
    /// VIP-hair levels, otherwise the skin of the level's own hair type.
    HairSkinOrderItem* GetRandomHairSkinOrderItem() const;
    /// Clears IsLastSelected on every skin, then sets it on `item` (when given).
    void SetLastSelectHairSkinOrderItem(const HairSkinOrderItem* item) const;
    /// The last skin in the order whose IsLastSelected is set, or null.
    HairSkinOrderItem* GetLastSelectedHairSkinOrderItem() const;
    /// The first skin whose hair type is the hair type of the current level's own hair data; null without
    /// such a level or skin.
    HairSkinOrderItem* GetHairSkinOrderItem(HairType hairType) const;

    /// Marks on the active level set the levels whose win will unlock each skin not unlocked by default,
    /// counted in levels played from the current one and wrapped around the set; clears every other mark.
    /// Marks nothing with the progression off or every skin unlocked.
    void DetectHairSkinIconSlot() const;

    /// The level service, looked up on first use and cached (null when the scene has none).
    ::HalvixGames::LevelService* LevelService() const;

    static void Describe(Engine::TypeBuilder<HairSkinService>& t);

private:
    /// The current level is a VIP-hair level.
    bool IsVipHairLevel() const;
    /// The hair data asset of the current level when it is a scene level with one; null otherwise.
    const HairDataSO* LevelHairData() const;

    mutable Engine::Ref<::HalvixGames::LevelService> levelService;
    Engine::Ref<::HalvixGames::HairSkinOrder> hairSkinOrder;
    Engine::Ref<HairSkinOrderItem> currentSelectedHairSkinOrderItem;
};

/// The won menu's hair-skin progress widget: the skin's background and fill, and the percentage.
class HairSkinUI : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.HairSkinUI";

    /// Sprites of the skin, fill = percentValue, text "%" and percentValue x 100 (fractions included).
    void Init(float percentValue, const HairSkinOrderItem* item);
    /// Runs the fill to setPercentValue; the text follows in whole percents. Replaces a running fill.
    Tweening::Tween SetNewValue(float setPercentValue, float duration, Tweening::Ease ease, float delay);
    /// Moves and scales the widget to the target's place and scale. Replaces a running movement; the
    /// returned tween completes with the movement (empty without a target).
    Tweening::Tween SkinUIMovement(const Engine::Transform* target, float duration, Tweening::Ease ease);

    Engine::Image* BgImage() const { return bgImage.get(); }
    Engine::Image* FillImage() const { return fillImage.get(); }
    Engine::TextLabel* PercentText() const { return percentText.get(); }
    Engine::Transform* ReferenceDefaultPos() const { return referenceDefaultPos.get(); }
    Engine::Transform* ReferenceUnlockPos() const { return referenceUnlockPos.get(); }
    Tweening::Tween& SetValueSequence() { return setValueSequence; }
    Tweening::Tween& SkinMovementSequence() { return skinMovementSequence; }

    static void Describe(Engine::TypeBuilder<HairSkinUI>& t);

private:
    Engine::Ref<Engine::Image> bgImage;
    Engine::Ref<Engine::Image> fillImage;
    Engine::Ref<Engine::TextLabel> percentText;
    Engine::Ref<Engine::Transform> referenceDefaultPos;
    Engine::Ref<Engine::Transform> referenceUnlockPos;
    Tweening::Tween setValueSequence;
    Tweening::Tween skinMovementSequence;
    Tweening::Tween skinScaleTween;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::HairSkinUI);
HX_REGISTER(HalvixGames::HairSkinOrderItem);
HX_REGISTER(HalvixGames::HairSkinOrder);
HX_REGISTER(HalvixGames::HairSkinService);

#pragma once
// The cosmetics: accessories worn in the hair at the runner's attachment points, and hair colours. Items
// live in category assets (one accessory category per attachment point, colour categories beside them);
// each item has a tier, a price and two stored flags, unlocked and active (worn). A category keeps at most
// one active item.
//
// Stored flags: "<application identifier>.upgradeableobjects.<item key>.IsUnlocked" and ".IsActive" (bool,
// false when absent). The item key is the item id without white space, URL-escaped ("+" as "%20") and in
// lower case, so ids that differ only in case or spacing share their flags; the service reports such
// duplicates across all categories when it starts. Writing a flag changes the store in memory; the file is
// written at the next save, or at once by a chest's purchase.
//
// The character upgrade service links items to their categories, answers the shop (lists by tier,
// affordability, random locked items), keeps the worn objects at the attachment points in step with the
// active flags, computes the accessory a level's chest offers and records it when a chest gives it, and
// answers the hair's colour look-ups.
//
// Main thread only; every member is callback-safe.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/asset.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/template.h"
#include "engine/ui.h"
#include "foundation/BaseService.h"
#include "runner/ColorData.h"
#include "tween/ease.h"
#include "tween/tween.h"

namespace Effects {
class ParticleSystem;
}

namespace HalvixGames {

class BasePlayerController;
class BaseUpgradeableObjectData;
class LevelService;
class UpgradeableObjectController;
class UpgradeableObjectData;
class UpgradeableObjectHandler;

/// Tiers of the cosmetics shop: Good items are bought with money, Epic items by a rewarded advertisement.
enum class ShopType : std::int32_t { Good = 0, Epic = 1 };
inline constexpr std::string_view kShopTypeTypeName = "HalvixGames.ShopType";
void DescribeEnum(Engine::EnumBuilder<ShopType>& e);

/// The shop's two pages.
enum class ShopPart : std::int32_t { Color = 0, Accessory = 1 };
inline constexpr std::string_view kShopPartTypeName = "HalvixGames.ShopPart";
void DescribeEnum(Engine::EnumBuilder<ShopPart>& e);

/// One cosmetic item (a plain record owned by its category's list).
class BaseUpgradeableObject {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.BaseUpgradeableObject";
    virtual ~BaseUpgradeableObject() = default;

    /// The storage key of an id: white space removed, URL-escaped, lower case.
    static std::string ItemKey(std::string_view objectID);
    /// "<application identifier>.upgradeableobjects.<item key>" (the flags add ".IsUnlocked" / ".IsActive").
    std::string SaveKeyPrefix() const;

    const std::string& ObjectID() const { return objectID; }
    void SetObjectID(std::string value) { objectID = std::move(value); }
    const Engine::Sprite& ShopSprite() const { return shopSprite; }
    ::HalvixGames::ShopType ShopType() const { return shopType; }
    void SetShopType(::HalvixGames::ShopType value) { shopType = value; }
    float Price() const { return price; }
    void SetPrice(float value) { price = value; }
    bool DefaultUnlock() const { return defaultUnlock; }
    void SetDefaultUnlock(bool value) { defaultUnlock = value; }
    /// The owning category; set when the service starts (null before, or once the asset is gone).
    ::HalvixGames::BaseUpgradeableObjectData* BaseUpgradeableObjectData() const { return _baseUpgradeableObjectData.get(); }
    void SetBaseUpgradeableObjectData(::HalvixGames::BaseUpgradeableObjectData* value) { _baseUpgradeableObjectData = value; }

    /// The authored default, else the stored flag.
    bool IsUnlocked() const;
    /// Stores the flag (no effect on reading for a default-unlocked item).
    void SetIsUnlocked(bool value) const;
    bool IsActive() const;
    void SetIsActive(bool value) const;
    /// Money (the currency service's first currency) at least the price, compared in double precision. No
    /// currency service or currency: false, with one error line.
    bool CanAfford() const;
    void Unlock() const { SetIsUnlocked(true); }
    void SetActive(bool isActive) const { SetIsActive(isActive); }

    static void Describe(Engine::TypeBuilder<BaseUpgradeableObject>& t);

private:
    std::string objectID;
    ::HalvixGames::ShopType shopType = ::HalvixGames::ShopType::Good;
    Engine::Sprite shopSprite;
    float price = 0.0f;
    bool defaultUnlock = false;
    Engine::Ref<::HalvixGames::BaseUpgradeableObjectData> _baseUpgradeableObjectData;
};

/// An accessory: the object worn and the chest that offers it on the track.
class UpgradeableObject : public BaseUpgradeableObject {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.UpgradeableObject";

    /// The chest template of the chest stop (null when unset).
    Engine::Template* ChestTemplate() const { return chestTemplate.get(); }
    void SetChestTemplate(Engine::Template* value) { chestTemplate = value; }
    /// The worn object's template (its root carries an UpgradeableObjectHandler; null when unset).
    Engine::Template* ObjectTemplate() const { return objectTemplate.get(); }
    void SetObjectTemplate(Engine::Template* value) { objectTemplate = value; }
    /// The category its worn template names (null without a template or handler).
    UpgradeableObjectData* GetUpgradeableObjectData() const;

    static void Describe(Engine::TypeBuilder<UpgradeableObject>& t);

private:
    Engine::Ref<Engine::Template> chestTemplate;
    Engine::Ref<Engine::Template> objectTemplate;
};

/// A hair colour: a colour value for a colour type.
class UpgradeableColorObject : public BaseUpgradeableObject {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.UpgradeableColorObject";
    const ::HalvixGames::ColorData& ColorData() const { return _colorData; }
    void SetColorData(const ::HalvixGames::ColorData& value) { _colorData = value; }
    static void Describe(Engine::TypeBuilder<UpgradeableColorObject>& t);

private:
    ::HalvixGames::ColorData _colorData;
};

/// Base of every category (designer data asset).
class BaseUpgradeableObjectData : public Engine::ScriptableObject {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.BaseUpgradeableObjectData";
    const std::string& DataId() const { return _dataId; }
    void SetDataId(std::string value) { _dataId = std::move(value); }
    const Engine::Sprite& DataIcon() const { return _dataIcon; }
    /// Makes the item of that id the category's one active item; nothing in the base.
    virtual void SetActiveObjectByID(const std::string& objectID);
    /// The category's items as base records, in list order.
    virtual std::vector<BaseUpgradeableObject*> Items() { return {}; }
    static void Describe(Engine::TypeBuilder<BaseUpgradeableObjectData>& t);

private:
    std::string _dataId;
    Engine::Sprite _dataIcon;
};

/// The look-ups both category kinds offer on their own item lists.
template <class Item>
class UpgradeableItemList {
public:
    /// The first active item in list order, or null.
    Item* GetActiveObject() {
        for (Item& item : items_)
            if (item.IsActive()) return &item;
        return nullptr;
    }
    /// A new list of the items of that tier, in list order.
    std::vector<Item*> GetShopTypeObjects(ShopType shopType) {
        std::vector<Item*> out;
        for (Item& item : items_)
            if (item.ShopType() == shopType) out.push_back(&item);
        return out;
    }
    /// The first item whose id equals objectID exactly, or null.
    Item* GetObjectByID(std::string_view objectID) {
        for (Item& item : items_)
            if (item.ObjectID() == objectID) return &item;
        return nullptr;
    }
    void UnlockObjectByID(std::string_view objectID) {
        if (Item* item = GetObjectByID(objectID)) item->Unlock();
    }

protected:
    std::vector<Item> items_;
};

/// An accessory category: the items worn at one attachment point.
class UpgradeableObjectData : public BaseUpgradeableObjectData, public UpgradeableItemList<UpgradeableObject> {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.UpgradeableObjectData";
    /// The items (owned; a new list replaces the old one, so held item pointers die with it).
    std::vector<UpgradeableObject>& UpgradeableObjectList() { return items_; }
    void SetUpgradeableObjectList(std::vector<UpgradeableObject> list) { items_ = std::move(list); }
    /// The active item's worn template, or null.
    Engine::Template* GetActiveObjectTemplate();
    /// Every item inactive, then the item of that id active (the empty text leaves none active).
    void SetActiveObjectByID(const std::string& objectID) override;
    std::vector<BaseUpgradeableObject*> Items() override;
    static void Describe(Engine::TypeBuilder<UpgradeableObjectData>& t);
};

/// A colour category.
class UpgradeableColorObjectData : public BaseUpgradeableObjectData, public UpgradeableItemList<UpgradeableColorObject> {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.UpgradeableColorObjectData";
    std::vector<UpgradeableColorObject>& UpgradeableColorObjectList() { return items_; }
    void SetUpgradeableColorObjectList(std::vector<UpgradeableColorObject> list) { items_ = std::move(list); }
    /// Every item inactive, then the item of that id active when there is one.
    void SetActiveObjectByID(const std::string& objectID) override;
    std::vector<BaseUpgradeableObject*> Items() override;
    static void Describe(Engine::TypeBuilder<UpgradeableColorObjectData>& t);
};

/// One chest offer: the worn template of the accessory a chest gives.
struct UpgradeObjectOrderItem {
    static constexpr std::string_view kTypeName = "HalvixGames.UpgradeObjectOrderItem";
    Engine::Ref<Engine::Template> upgradeableObjectHandler;
    /// The handler on the template's root (null when unset).
    UpgradeableObjectHandler* Handler() const;
    static void Describe(Engine::TypeBuilder<UpgradeObjectOrderItem>& t);
};

/// The order in which chests offer accessories (designer data asset).
class UpgradeSpawnOrder : public Engine::ScriptableObject {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.UpgradeSpawnOrder";
    std::vector<UpgradeObjectOrderItem>& UpgradeObjectOrderItems() { return upgradeObjectOrderItems; }
    /// A new list of the entries whose item is still locked, in order (entries without a handler are left out).
    std::vector<const UpgradeObjectOrderItem*> GetUnlockList() const;
    static void Describe(Engine::TypeBuilder<UpgradeSpawnOrder>& t);

private:
    std::vector<UpgradeObjectOrderItem> upgradeObjectOrderItems;
};

/// The game service of the cosmetics.
class CharacterUpgradeService : public BaseService<CharacterUpgradeService> {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.CharacterUpgradeService";
    /// The category and item of the "wear nothing" choice.
    static constexpr std::string_view kDestroyCategoryId = "hairaccessoriesfront";
    static constexpr std::string_view kDestroyItemId = "DestroyAccessoriesButton";

    using AccessoryLists = std::map<ShopType, std::vector<UpgradeableObject*>>;
    using ColorLists = std::map<ShopType, std::vector<UpgradeableColorObject*>>;

    /// Links every item to its category and reports item keys shared across categories (one error each).
    void Start() override;

    // --- shop queries ---
    /// Good and Epic, each with the accessory items of that tier over the categories in order.
    AccessoryLists GetAccessoryListForShop() const;
    ColorLists GetColorListForShop() const;
    /// The items of a tier and page, as base records, in shop order.
    std::vector<BaseUpgradeableObject*> GetShopList(ShopType shopType, ShopPart shopPart) const;
    /// A uniformly chosen locked item of that tier and page (the engine's shared generator), or null.
    BaseUpgradeableObject* GetRandomUpgradeableObject(ShopType shopType, ShopPart shopPart) const;
    /// Some locked item of that tier and page is affordable.
    bool CanAffordType(ShopType shopType, ShopPart shopPart) const;
    /// Some item of that tier and page is locked.
    bool CanUpgradeType(ShopType shopType, ShopPart shopPart) const;
    /// The shop badge: a locked Good item of either page is affordable.
    bool NotificationActiveControl() const;

    // --- the runner ---
    /// The colour of the last colour item (all categories, locked ones too) of that colour type, or null.
    const ::HalvixGames::ColorData* GetColorData(ColorType colorType) const;
    /// A new list of the unlocked colour items of that tier, in shop order.
    std::vector<UpgradeableColorObject*> GetActiveColorItemList(ShopType shopType) const;

    // --- worn objects ---
    /// Appends the attachment point unless it is registered already (a null one is ignored).
    void AddController(UpgradeableObjectController* controller);
    /// Brings every attachment point in step with the active flags: nothing on a VIP-hair level; while the
    /// destroy item is active every worn object shrinks out; otherwise each category with an active item
    /// gets a new worn copy (growing in only for the category `animated`). Raises WornChanged.
    void SetAllActiveObjects(BaseUpgradeableObjectData* animated = nullptr);
    /// The destroy item; null (one error line per service) when its category or item is missing.
    UpgradeableObject* GetDestroyAccessoriesButton() const;
    /// Every accessory category loses its active item, then the destroy item becomes active.
    void DestroyAccessoriesButtonClicked();
    /// The destroy item becomes inactive when it is active.
    void DestroyAccessoriesButtonDisabled();
    /// "<category> <item>" of every worn object at the attachment points, joined by ", " ("nothing" when none).
    std::string WornSummary() const;
    /// Raised after each worn-object update and after a chest attached its accessory.
    Engine::Event<>& WornChanged() { return wornChanged; }

    // --- chest offer ---
    /// The offer a fresh pick gives now: the level number seeds the engine's shared generator (saved and
    /// restored around the draw) to pick among the still-locked spawn-order entries. Null when none is left.
    const UpgradeObjectOrderItem* GetCurrentUpgradeObjectOrderItem() const;
    /// This level's offer: picked on the first request and kept for the service's life (one level), so the
    /// chest that was placed is the chest that opens.
    Engine::Template* GetCurrentUpgradeableObjectHandler();
    /// The offered item in its category, or null.
    UpgradeableObject* GetUpgradeableObject();
    /// The first attachment point of the offered category, or null.
    UpgradeableObjectController* GetSelectedUpgradeableObjectController();
    /// Spawns the offered accessory (growing in) at its attachment point and keeps it as
    /// CurrentUpgradeableObjectHandler. Nothing without an offer or attachment point (logged).
    void AttachTheAccessoryToTheHairOfTheCharacter();
    /// The attached accessory becomes unlocked and active in its category; the save file is written at once.
    /// Nothing when no chest attached one.
    void BuySelectedUpgradeableObject();
    void NextUpgradeSpawnOrderIndex();
    void SaveData();

    // --- data ---
    const std::vector<Engine::Ref<UpgradeableObjectData>>& UpgradeableObjectDatas() const { return upgradeableObjectDatas; }
    void SetUpgradeableObjectDatas(std::vector<Engine::Ref<UpgradeableObjectData>> value) { upgradeableObjectDatas = std::move(value); }
    const std::vector<Engine::Ref<UpgradeableColorObjectData>>& UpgradeableColorObjectDataList() const {
        return _upgradeableColorObjectDataList;
    }
    void SetUpgradeableColorObjectDataList(std::vector<Engine::Ref<UpgradeableColorObjectData>> value) {
        _upgradeableColorObjectDataList = std::move(value);
    }
    ::HalvixGames::UpgradeSpawnOrder* UpgradeSpawnOrder() const { return upgradeSpawnOrder.get(); }
    void SetUpgradeSpawnOrder(::HalvixGames::UpgradeSpawnOrder* value) { upgradeSpawnOrder = value; }
    /// The registered attachment points, in registration order (entries read null once destroyed).
    const std::vector<Engine::Ref<UpgradeableObjectController>>& UpgradeableObjectControllers() const {
        return upgradeableObjectControllers;
    }
    UpgradeableObjectHandler* CurrentUpgradeableObjectHandler() const { return upgradeableObjectHandler.get(); }
    void SetCurrentUpgradeableObjectHandler(UpgradeableObjectHandler* value) { upgradeableObjectHandler = value; }
    /// The level service, looked up on first use and cached (null when there is none).
    ::HalvixGames::LevelService* LevelService() const;
    /// True once Start linked the items.
    bool IsStarted() const { return started; }

    static void Describe(Engine::TypeBuilder<CharacterUpgradeService>& t);

private:
    bool IsVipHairLevel() const;
    void ReportDuplicateKeys() const;

    std::vector<Engine::Ref<UpgradeableObjectData>> upgradeableObjectDatas;
    std::vector<Engine::Ref<UpgradeableColorObjectData>> _upgradeableColorObjectDataList;
    std::vector<Engine::Ref<UpgradeableObjectController>> upgradeableObjectControllers;
    Engine::Ref<::HalvixGames::UpgradeSpawnOrder> upgradeSpawnOrder;
    Engine::Ref<UpgradeableObjectHandler> upgradeableObjectHandler;
    mutable Engine::Ref<::HalvixGames::LevelService> _levelService;
    Engine::Ref<Engine::Template> offeredTemplate;
    bool offerFixed = false;
    bool started = false;
    mutable bool destroyItemMissingLogged = false;
    Engine::Event<> wornChanged;
};

/// One attachment point under the runner, bound to one accessory category.
class UpgradeableObjectController : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.UpgradeableObjectController";
    static constexpr float kSwapDuration = 0.25f;

    /// Registers with the character upgrade service (nothing when the scene has none).
    void Init();
    /// The worn object shrinks out (0.25 s, InBack, hidden at the end) and becomes the old one; it stays
    /// the spawned one too. Nothing when nothing is worn.
    void DisappearOldObject();
    /// Hides the worn object at once, wears a new copy of the template under this point (growing in over
    /// 0.25 s with OutBack when appearTweenActive) and returns it. Null for a null template or a template
    /// without a handler on its root.
    UpgradeableObjectHandler* SpawnObject(const Engine::Template* objectTemplate, bool appearTweenActive);

    ::HalvixGames::UpgradeableObjectData* UpgradeableObjectData() const { return upgradeableObjectData.get(); }
    void SetUpgradeableObjectData(::HalvixGames::UpgradeableObjectData* value) { upgradeableObjectData = value; }
    /// Authored text id; no operation uses it.
    const std::string& DataId() const { return dataId; }
    UpgradeableObjectHandler* SpawnedUpgradeableObjectHandler() const { return spawnedUpgradeableObjectHandler.get(); }
    UpgradeableObjectHandler* OldUpgradeableObjectHandler() const { return oldUpgradeableObjectHandler.get(); }

    static void Describe(Engine::TypeBuilder<UpgradeableObjectController>& t);

private:
    Engine::Ref<::HalvixGames::UpgradeableObjectData> upgradeableObjectData;
    std::string dataId;
    Engine::Ref<UpgradeableObjectHandler> spawnedUpgradeableObjectHandler;
    Engine::Ref<UpgradeableObjectHandler> oldUpgradeableObjectHandler;
};

/// On every worn object and its template: names its category and item, animates its scale.
class UpgradeableObjectHandler : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.UpgradeableObjectHandler";

    /// Kills the running scale sequence (not completed) and tweens the uniform scale to `scale` (from it
    /// with isFrom); with isDestroy the object is hidden (not destroyed) at the end. The sequence is bound to
    /// the object.
    void SetScale(float scale, float duration, Tweening::Ease ease, bool isFrom, bool isDestroy);
    /// Plays the show particle when asked, then grows in from 0 over 0.25 s with OutBack.
    void Appear(bool particlePlay);
    void Disappear(float duration, Tweening::Ease ease, bool isDestroy);
    /// The item of its category with its id is unlocked (false without category or item).
    bool UnlockControl() const;
    /// Its item in its category, or null.
    UpgradeableObject* Item() const;

    ::HalvixGames::UpgradeableObjectData* UpgradeableObjectData() const { return upgradeableObjectData.get(); }
    void SetUpgradeableObjectData(::HalvixGames::UpgradeableObjectData* value) { upgradeableObjectData = value; }
    const std::string& ObjectID() const { return objectID; }
    void SetObjectID(std::string value) { objectID = std::move(value); }
    Tweening::Sequence ScaleSequence() const { return scaleSequence; }

    static void Describe(Engine::TypeBuilder<UpgradeableObjectHandler>& t);

private:
    Engine::Ref<::HalvixGames::UpgradeableObjectData> upgradeableObjectData;
    std::string objectID;
    Engine::Ref<Effects::ParticleSystem> showParticle;
    Tweening::Sequence scaleSequence;
};

/// On the runner: finds the attachment points when the runner starts and has the worn cosmetics shown.
class PlayerUpgradeManager : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.PlayerUpgradeManager";

    /// Collects every attachment point among its children (inactive ones included) into a new list, runs
    /// each one's Init, then the service's SetAllActiveObjects without animation. The argument is not used.
    /// Called once by the runner's wake.
    void Init(BasePlayerController* basePlayerController);
    /// The attachment points of the last Init (entries read null once destroyed).
    const std::vector<Engine::Ref<UpgradeableObjectController>>& UpgradeableObjectControllers() const {
        return _upgradeableObjectControllers;
    }
    /// The service, looked up on first use and cached (null when the scene has none).
    CharacterUpgradeService* GetCharacterUpgradeService();

    static void Describe(Engine::TypeBuilder<PlayerUpgradeManager>& t);

private:
    std::vector<Engine::Ref<UpgradeableObjectController>> _upgradeableObjectControllers;
    Engine::Ref<CharacterUpgradeService> _characterUpgradeService;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::ShopType);
HX_REGISTER(HalvixGames::ShopPart);
HX_REGISTER(HalvixGames::BaseUpgradeableObject);
HX_REGISTER(HalvixGames::UpgradeableObject);
HX_REGISTER(HalvixGames::UpgradeableColorObject);
HX_REGISTER(HalvixGames::BaseUpgradeableObjectData);
HX_REGISTER(HalvixGames::UpgradeableObjectData);
HX_REGISTER(HalvixGames::UpgradeableColorObjectData);
HX_REGISTER(HalvixGames::UpgradeObjectOrderItem);
HX_REGISTER(HalvixGames::UpgradeSpawnOrder);
HX_REGISTER(HalvixGames::CharacterUpgradeService);
HX_REGISTER(HalvixGames::UpgradeableObjectController);
HX_REGISTER(HalvixGames::UpgradeableObjectHandler);
HX_REGISTER(HalvixGames::PlayerUpgradeManager);

/*
 * Keeps the unlocked and active state of cosmetic items, builds the shop lists from the designer
 * categories and dresses the character. Item flags live in SaveService under a key derived from
 * the item ID. PlayerUpgradeManager::Init registers the attachment points with
 * CharacterUpgradeService and then asks it to dress them; a point instantiates the active item's
 * template, and the handler on that copy scales it in or out. The per-level offer takes its own
 * path through the same points: a locked entry is picked, attached, and then bought, in that
 * order.
 */
#include "economy/CharacterUpgradeService.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "economy/Currency.h"
#include "effects/particles.h"
#include "engine/application.h"
#include "engine/gameobject.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/text.h"
#include "engine/transform.h"
#include "foundation/Halvix.h"
#include "foundation/LevelService.h"
#include "foundation/Levels.h"
#include "foundation/NumberFormatting.h"
#include "foundation/SaveService.h"
#include "runner/Extensions.h"
#include "tween/shortcuts.h"

namespace HalvixGames {

void DescribeEnum(Engine::EnumBuilder<ShopType>& e) {
    e.Name(std::string(kShopTypeTypeName)).Value("Good", ShopType::Good).Value("Epic", ShopType::Epic);
}

void DescribeEnum(Engine::EnumBuilder<ShopPart>& e) {
    e.Name(std::string(kShopPartTypeName)).Value("Color", ShopPart::Color).Value("Accessory", ShopPart::Accessory);
}

// --- items ---

std::string BaseUpgradeableObject::ItemKey(std::string_view objectID) {
    // Spaces go before escaping, so they never turn into escape codes, and lowering comes last, so
    // it also lowers the hex digits of escapes. "Red Hat" becomes "RedHat" and then "redhat", the
    // same key as an item called "redhat".
    std::string key = StringExtensions::EscapeURL(StringExtensions::RemoveAllWhiteSpaces(objectID));
    // The cast to unsigned char is required: tolower has undefined behaviour for a negative char.
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

// The category is not part of the key, so equal IDs in two categories share their flags. Changing
// an item's ID, or the application identifier, leaves the flags stored under the old key unread.
std::string BaseUpgradeableObject::SaveKeyPrefix() const {
    return Engine::Application::identifier() + ".upgradeableobjects." + ItemKey(objectID);
}

bool BaseUpgradeableObject::IsUnlocked() const {
    // A default-unlocked item never reads the save, so SetIsUnlocked(false) cannot lock it.
    return defaultUnlock || SaveService::Get<bool>(SaveKeyPrefix() + ".IsUnlocked", false);
}

void BaseUpgradeableObject::SetIsUnlocked(bool value) const { SaveService::Set<bool>(SaveKeyPrefix() + ".IsUnlocked", value); }

bool BaseUpgradeableObject::IsActive() const { return SaveService::Get<bool>(SaveKeyPrefix() + ".IsActive", false); }

void BaseUpgradeableObject::SetIsActive(bool value) const { SaveService::Set<bool>(SaveKeyPrefix() + ".IsActive", value); }

// Compares the price with the balance of currency 0; an exact match is enough, so 100 coins afford
// a price of 100. A missing service and a missing currency both end in the logged false.
bool BaseUpgradeableObject::CanAfford() const {
    const CurrencyService* currencies = Halvix::GetService<CurrencyService>();
    const HalvixCurrency* money = currencies ? currencies->GetCurrency(0) : nullptr;
    if (money == nullptr) {
        Engine::Debug::LogError("CanAfford: there is no money currency; " + objectID + " counts as unaffordable");
        return false;
    }
    return money->Currency() >= static_cast<double>(price);
}

void BaseUpgradeableObject::Describe(Engine::TypeBuilder<BaseUpgradeableObject>& t) {
    t.Name(std::string(kTypeName))
        .Field("objectID", &BaseUpgradeableObject::objectID)
        .Field("shopType", &BaseUpgradeableObject::shopType)
        .Field("shopSprite", &BaseUpgradeableObject::shopSprite)
        .Field("price", &BaseUpgradeableObject::price)
        .Field("defaultUnlock", &BaseUpgradeableObject::defaultUnlock);
}

// Finds the category through the handler on the worn template, not through the link that Start
// sets, so it needs a template with a handler and gives null otherwise.
UpgradeableObjectData* UpgradeableObject::GetUpgradeableObjectData() const {
    const Engine::Template* worn = objectTemplate.get();
    const UpgradeableObjectHandler* handler = worn ? worn->GetComponent<UpgradeableObjectHandler>() : nullptr;
    return handler ? handler->UpgradeableObjectData() : nullptr;
}

void UpgradeableObject::Describe(Engine::TypeBuilder<UpgradeableObject>& t) {
    t.Name(std::string(kTypeName))
        .Base<BaseUpgradeableObject>()
        .Field("chestTemplate", &UpgradeableObject::chestTemplate)
        .Field("objectTemplate", &UpgradeableObject::objectTemplate);
}

void UpgradeableColorObject::Describe(Engine::TypeBuilder<UpgradeableColorObject>& t) {
    t.Name(std::string(kTypeName)).Base<BaseUpgradeableObject>().Field("_colorData", &UpgradeableColorObject::_colorData);
}

// --- categories ---

void BaseUpgradeableObjectData::SetActiveObjectByID(const std::string&) {}

void BaseUpgradeableObjectData::Describe(Engine::TypeBuilder<BaseUpgradeableObjectData>& t) {
    t.Name(std::string(kTypeName))
        .Field("_dataId", &BaseUpgradeableObjectData::_dataId)
        .Field("_dataIcon", &BaseUpgradeableObjectData::_dataIcon);
}

namespace {

// The returned pointers refer to the elements of the given vector, so adding or removing items
// there invalidates them.
template <class Item>
std::vector<BaseUpgradeableObject*> AsBase(std::vector<Item>& items) {
    std::vector<BaseUpgradeableObject*> out;
    out.reserve(items.size());
    for (Item& item : items) out.push_back(&item);
    return out;
}

}  // namespace

// Null covers two cases: no item of the category is active, or the active one has no template.
Engine::Template* UpgradeableObjectData::GetActiveObjectTemplate() {
    const UpgradeableObject* active = GetActiveObject();
    return active ? active->ObjectTemplate() : nullptr;
}

void UpgradeableObjectData::SetActiveObjectByID(const std::string& objectID) {
    BaseUpgradeableObjectData::SetActiveObjectByID(objectID);
    // Every item is switched off before one is switched on, so switching to another item needs no
    // knowledge of the previous one. An unknown ID therefore leaves the category with nothing
    // switched on.
    for (UpgradeableObject& item : items_) item.SetActive(false);
    // An empty ID is the way to clear the category; DestroyAccessoriesButtonClicked relies on it.
    if (objectID.empty()) return;
    if (UpgradeableObject* item = GetObjectByID(objectID)) item->SetActive(true);
}

std::vector<BaseUpgradeableObject*> UpgradeableObjectData::Items() { return AsBase(items_); }

void UpgradeableObjectData::Describe(Engine::TypeBuilder<UpgradeableObjectData>& t) {
    // The registered name and the member name differ here; the string is passed separately, so
    // renaming the member does not change it.
    t.Name(std::string(kTypeName)).Base<BaseUpgradeableObjectData>().Field("_upgradeableObjectList", &UpgradeableObjectData::items_);
}

void UpgradeableColorObjectData::SetActiveObjectByID(const std::string& objectID) {
    BaseUpgradeableObjectData::SetActiveObjectByID(objectID);
    // Same clear-then-set order as for accessories, but an empty ID has no early return and goes
    // through the lookup like any other.
    for (UpgradeableColorObject& item : items_) item.SetActive(false);
    if (UpgradeableColorObject* item = GetObjectByID(objectID)) item->SetActive(true);
}

std::vector<BaseUpgradeableObject*> UpgradeableColorObjectData::Items() { return AsBase(items_); }

void UpgradeableColorObjectData::Describe(Engine::TypeBuilder<UpgradeableColorObjectData>& t) {
    t.Name(std::string(kTypeName))
        .Base<BaseUpgradeableObjectData>()
        .Field("_upgradeableColorObjectList", &UpgradeableColorObjectData::items_);
}

// --- spawn order ---

UpgradeableObjectHandler* UpgradeObjectOrderItem::Handler() const {
    // Reads the handler from the template itself; nothing is instantiated to answer questions
    // about an entry.
    const Engine::Template* worn = upgradeableObjectHandler.get();
    return worn ? worn->GetComponent<UpgradeableObjectHandler>() : nullptr;
}

void UpgradeObjectOrderItem::Describe(Engine::TypeBuilder<UpgradeObjectOrderItem>& t) {
    t.Name(std::string(kTypeName)).Field("upgradeableObjectHandler", &UpgradeObjectOrderItem::upgradeableObjectHandler);
}

// Despite its name, this collects the entries that are still locked. Entries without a handler are
// dropped, while a handler whose item cannot be found counts as locked and stays in. The pointers
// refer to upgradeObjectOrderItems and hold only while that vector is unchanged.
std::vector<const UpgradeObjectOrderItem*> UpgradeSpawnOrder::GetUnlockList() const {
    std::vector<const UpgradeObjectOrderItem*> out;
    for (const UpgradeObjectOrderItem& entry : upgradeObjectOrderItems) {
        const UpgradeableObjectHandler* handler = entry.Handler();
        if (handler != nullptr && !handler->UnlockControl()) out.push_back(&entry);
    }
    return out;
}

void UpgradeSpawnOrder::Describe(Engine::TypeBuilder<UpgradeSpawnOrder>& t) {
    t.Name(std::string(kTypeName)).Field("upgradeObjectOrderItems", &UpgradeSpawnOrder::upgradeObjectOrderItems);
}

// --- service ---

void CharacterUpgradeService::Start() {
    // The base start runs first; then each item gets a pointer to its category. Empty slots in the
    // designer lists are skipped.
    BaseService<CharacterUpgradeService>::Start();
    for (const Engine::Ref<UpgradeableObjectData>& data : upgradeableObjectDatas)
        if (UpgradeableObjectData* category = data.get())
            for (UpgradeableObject& item : category->UpgradeableObjectList()) item.SetBaseUpgradeableObjectData(category);
    for (const Engine::Ref<UpgradeableColorObjectData>& data : _upgradeableColorObjectDataList)
        if (UpgradeableColorObjectData* category = data.get())
            for (UpgradeableColorObject& item : category->UpgradeableColorObjectList()) item.SetBaseUpgradeableObjectData(category);
    ReportDuplicateKeys();
    started = true;
}

void CharacterUpgradeService::ReportDuplicateKeys() const {
    // Items whose keys collide would share their stored flags: buying one would unlock the other.
    std::map<std::string, std::string> seen;  // key -> "category/id" of its first item
    // Accessories and colours go through the same map, because their flags share one key space. A
    // collision is only logged, and both items stay in use.
    auto visit = [&seen](BaseUpgradeableObjectData* category) {
        if (category == nullptr) return;
        for (const BaseUpgradeableObject* item : category->Items()) {
            const std::string where = category->DataId() + "/" + item->ObjectID();
            // emplace keeps the first entry, so with three items on one key the second and the
            // third are both reported against the first.
            const auto [it, inserted] = seen.emplace(BaseUpgradeableObject::ItemKey(item->ObjectID()), where);
            if (!inserted)
                Engine::Debug::LogError("Duplicate cosmetic item key \"" + it->first + "\": " + where + " shares it with " +
                                        it->second);
        }
    };
    for (const Engine::Ref<UpgradeableObjectData>& data : upgradeableObjectDatas) visit(data.get());
    for (const Engine::Ref<UpgradeableColorObjectData>& data : _upgradeableColorObjectDataList) visit(data.get());
}

CharacterUpgradeService::AccessoryLists CharacterUpgradeService::GetAccessoryListForShop() const {
    AccessoryLists lists;
    for (ShopType tier : {ShopType::Good, ShopType::Epic}) {
        // Indexing creates the tier's entry even when no item belongs to it, so both tiers are
        // present in the result. Items follow the order of the categories.
        std::vector<UpgradeableObject*>& list = lists[tier];
        for (const Engine::Ref<UpgradeableObjectData>& data : upgradeableObjectDatas)
            if (UpgradeableObjectData* category = data.get())
                for (UpgradeableObject* item : category->GetShopTypeObjects(tier)) list.push_back(item);
    }
    return lists;
}

CharacterUpgradeService::ColorLists CharacterUpgradeService::GetColorListForShop() const {
    ColorLists lists;
    for (ShopType tier : {ShopType::Good, ShopType::Epic}) {
        std::vector<UpgradeableColorObject*>& list = lists[tier];
        for (const Engine::Ref<UpgradeableColorObjectData>& data : _upgradeableColorObjectDataList)
            if (UpgradeableColorObjectData* category = data.get())
                for (UpgradeableColorObject* item : category->GetShopTypeObjects(tier)) list.push_back(item);
    }
    return lists;
}

// Any part other than Color is treated as accessories. The lists are rebuilt on each call, but the
// pointers lead to the categories' own items, so changes made through them are seen everywhere.
std::vector<BaseUpgradeableObject*> CharacterUpgradeService::GetShopList(ShopType shopType, ShopPart shopPart) const {
    std::vector<BaseUpgradeableObject*> out;
    if (shopPart == ShopPart::Color) {
        ColorLists lists = GetColorListForShop();
        for (UpgradeableColorObject* item : lists[shopType]) out.push_back(item);
    } else {
        AccessoryLists lists = GetAccessoryListForShop();
        for (UpgradeableObject* item : lists[shopType]) out.push_back(item);
    }
    return out;
}

// Draws from the items still locked in this tier and part, and returns null once all are owned.
// Price plays no role in the choice. It advances the shared random sequence, unlike the level
// offer.
BaseUpgradeableObject* CharacterUpgradeService::GetRandomUpgradeableObject(ShopType shopType, ShopPart shopPart) const {
    std::vector<BaseUpgradeableObject*> locked;
    for (BaseUpgradeableObject* item : GetShopList(shopType, shopPart))
        if (!item->IsUnlocked()) locked.push_back(item);
    if (locked.empty()) return nullptr;
    return locked[static_cast<std::size_t>(Engine::Random::Range(0, static_cast<int>(locked.size())))];
}

bool CharacterUpgradeService::CanAffordType(ShopType shopType, ShopPart shopPart) const {
    const std::vector<BaseUpgradeableObject*> list = GetShopList(shopType, shopPart);
    // One affordable locked item is enough: with a balance of 50 and locked items at 40 and 80 the
    // answer is true. Owned items are ruled out first, which also spares the currency lookup.
    return std::any_of(list.begin(), list.end(), [](const BaseUpgradeableObject* item) { return !item->IsUnlocked() && item->CanAfford(); });
}

bool CharacterUpgradeService::CanUpgradeType(ShopType shopType, ShopPart shopPart) const {
    const std::vector<BaseUpgradeableObject*> list = GetShopList(shopType, shopPart);
    return std::any_of(list.begin(), list.end(), [](const BaseUpgradeableObject* item) { return !item->IsUnlocked(); });
}

// Only the Good tier counts here; an affordable Epic item does not raise the notification.
bool CharacterUpgradeService::NotificationActiveControl() const {
    return CanAffordType(ShopType::Good, ShopPart::Color) || CanAffordType(ShopType::Good, ShopPart::Accessory);
}

const ColorData* CharacterUpgradeService::GetColorData(ColorType colorType) const {
    const ColorData* found = nullptr;
    for (const Engine::Ref<UpgradeableColorObjectData>& data : _upgradeableColorObjectDataList)
        if (UpgradeableColorObjectData* category = data.get())
            for (const UpgradeableColorObject& item : category->UpgradeableColorObjectList())
                if (item.ColorData().ColorType() == colorType) found = &item.ColorData();
    return found;
}

// Filters by unlocked, not by active: the result holds every owned colour of the tier.
std::vector<UpgradeableColorObject*> CharacterUpgradeService::GetActiveColorItemList(ShopType shopType) const {
    std::vector<UpgradeableColorObject*> out;
    ColorLists lists = GetColorListForShop();
    for (UpgradeableColorObject* item : lists[shopType])
        if (item->IsUnlocked()) out.push_back(item);
    return out;
}

void CharacterUpgradeService::AddController(UpgradeableObjectController* controller) {
    if (controller == nullptr) return;
    // Init may run more than once for the same point; a second entry would make
    // SetAllActiveObjects spawn on it twice.
    const bool known = std::any_of(upgradeableObjectControllers.begin(), upgradeableObjectControllers.end(),
                                   [controller](const Engine::Ref<UpgradeableObjectController>& c) { return c.raw() == controller; });
    if (!known) upgradeableObjectControllers.emplace_back(controller);
}

void CharacterUpgradeService::SetAllActiveObjects(BaseUpgradeableObjectData* animated) {
    // On such a level nothing is touched and wornChanged is not raised.
    if (IsVipHairLevel()) return;
    const UpgradeableObject* destroyItem = GetDestroyAccessoriesButton();
    // The "wear nothing" choice is the saved active flag of a special item, and it overrides
    // whatever the categories have active.
    const bool wearNothing = destroyItem != nullptr && destroyItem->IsActive();
    for (const Engine::Ref<UpgradeableObjectController>& ref : upgradeableObjectControllers) {
        UpgradeableObjectController* point = ref.get();
        if (point == nullptr) continue;
        if (wearNothing) {
            point->DisappearOldObject();
            continue;
        }
        UpgradeableObjectData* category = point->UpgradeableObjectData();
        Engine::Template* worn = category ? category->GetActiveObjectTemplate() : nullptr;
        // A point whose category has no active template is left as it is; this branch does not
        // remove a copy it already carries.
        if (worn == nullptr) continue;
        // Only the point of the category passed in plays the appear tween. Passing the hat
        // category pops in the hat while the other points respawn at once; passing null animates
        // none.
        point->SpawnObject(worn, animated != nullptr && static_cast<BaseUpgradeableObjectData*>(category) == animated);
    }
    wornChanged.Raise();
}

UpgradeableObject* CharacterUpgradeService::GetDestroyAccessoriesButton() const {
    for (const Engine::Ref<UpgradeableObjectData>& data : upgradeableObjectDatas) {
        UpgradeableObjectData* category = data.get();
        if (category == nullptr || category->DataId() != kDestroyCategoryId) continue;
        if (UpgradeableObject* item = category->GetObjectByID(kDestroyItemId)) return item;
    }
    // The flag limits the error to one log, since this lookup runs on every dressing. A service
    // with no categories at all stays silent.
    if (!destroyItemMissingLogged && !upgradeableObjectDatas.empty()) {
        destroyItemMissingLogged = true;
        Engine::Debug::LogError("CharacterUpgradeService: no \"" + std::string(kDestroyItemId) + "\" item in a \"" +
                                std::string(kDestroyCategoryId) + "\" category; accessories are always worn");
    }
    return nullptr;
}

void CharacterUpgradeService::DestroyAccessoriesButtonClicked() {
    // The clearing pass also covers the category that holds the destroy item, so its flag has to
    // be set afterwards or the pass could undo it. The attachment points change only when
    // SetAllActiveObjects next runs.
    for (const Engine::Ref<UpgradeableObjectData>& data : upgradeableObjectDatas)
        if (UpgradeableObjectData* category = data.get()) category->SetActiveObjectByID("");
    if (const UpgradeableObject* item = GetDestroyAccessoriesButton()) item->SetIsActive(true);
}

void CharacterUpgradeService::DestroyAccessoriesButtonDisabled() {
    const UpgradeableObject* item = GetDestroyAccessoriesButton();
    // Checks the flag first so that nothing is written to the save when it is already off.
    if (item != nullptr && item->IsActive()) item->SetIsActive(false);
}

// Joins the worn objects as "category id" pairs with commas, for example "hat cap1, glasses
// round2". A handler without a category shows "?" in its place, and an empty result becomes
// "nothing".
std::string CharacterUpgradeService::WornSummary() const {
    std::string out;
    for (const Engine::Ref<UpgradeableObjectController>& ref : upgradeableObjectControllers) {
        const UpgradeableObjectController* point = ref.get();
        const UpgradeableObjectHandler* worn = point ? point->SpawnedUpgradeableObjectHandler() : nullptr;
        // A hidden copy is one that shrank out or was replaced: not worn.
        if (worn == nullptr || !worn->gameObject()->activeSelf() || worn == point->OldUpgradeableObjectHandler()) continue;
        const UpgradeableObjectData* category = worn->UpgradeableObjectData();
        if (!out.empty()) out += ", ";
        out += (category ? category->DataId() : std::string("?")) + " " + worn->ObjectID();
    }
    return out.empty() ? "nothing" : out;
}

const UpgradeObjectOrderItem* CharacterUpgradeService::GetCurrentUpgradeObjectOrderItem() const {
    const ::HalvixGames::UpgradeSpawnOrder* order = upgradeSpawnOrder.get();
    if (order == nullptr) return nullptr;
    const ::HalvixGames::LevelService* levels = LevelService();
    // Without a level service the number is 0, which still gives a fixed seed. Level 10 gives 10 *
    // 17 + 23454 = 23624.
    const std::int64_t levelNumber = levels ? levels->CurrentLevelNumber() : 0;
    // Wraps like 32-bit arithmetic would, without signed overflow.
    const auto seed = static_cast<std::int32_t>(static_cast<std::uint32_t>(levelNumber * 17 + 23454));
    // The shared random state is saved and put back around the draw, so asking for the offer does
    // not disturb other random results. The same level with the same locked entries gives the same
    // pick.
    const Engine::Random::State saved = Engine::Random::state();
    Engine::Random::InitState(seed);
    const std::vector<const UpgradeObjectOrderItem*> locked = order->GetUnlockList();
    const UpgradeObjectOrderItem* pick =
        locked.empty() ? nullptr : locked[static_cast<std::size_t>(Engine::Random::Range(0, static_cast<int>(locked.size())))];
    Engine::Random::SetState(saved);
    return pick;
}

// The first call fixes the offer for the life of the service, even when it is null. Without this,
// buying the offered item would shorten the locked list and a later call could return a different
// one. The level number must therefore be right before the first call.
Engine::Template* CharacterUpgradeService::GetCurrentUpgradeableObjectHandler() {
    if (!offerFixed) {
        offerFixed = true;
        const UpgradeObjectOrderItem* entry = GetCurrentUpgradeObjectOrderItem();
        offeredTemplate = entry ? entry->upgradeableObjectHandler.get() : nullptr;
    }
    return offeredTemplate.get();
}

// Goes from the offered template's handler to the item in its category, so it works before
// anything is attached.
UpgradeableObject* CharacterUpgradeService::GetUpgradeableObject() {
    const Engine::Template* offer = GetCurrentUpgradeableObjectHandler();
    const UpgradeableObjectHandler* handler = offer ? offer->GetComponent<UpgradeableObjectHandler>() : nullptr;
    return handler ? handler->Item() : nullptr;
}

UpgradeableObjectController* CharacterUpgradeService::GetSelectedUpgradeableObjectController() {
    const Engine::Template* offer = GetCurrentUpgradeableObjectHandler();
    const UpgradeableObjectHandler* handler = offer ? offer->GetComponent<UpgradeableObjectHandler>() : nullptr;
    const UpgradeableObjectData* category = handler ? handler->UpgradeableObjectData() : nullptr;
    if (category == nullptr) return nullptr;
    // Matches by category identity, not by ID text, and takes the first registered point. Points
    // whose objects are gone are skipped.
    for (const Engine::Ref<UpgradeableObjectController>& ref : upgradeableObjectControllers)
        if (UpgradeableObjectController* point = ref.get(); point != nullptr && point->UpgradeableObjectData() == category) return point;
    return nullptr;
}

void CharacterUpgradeService::AttachTheAccessoryToTheHairOfTheCharacter() {
    Engine::Template* offer = GetCurrentUpgradeableObjectHandler();
    UpgradeableObjectController* point = GetSelectedUpgradeableObjectController();
    if (offer == nullptr || point == nullptr) {
        Engine::Debug::LogError("CharacterUpgradeService: no offered accessory or no attachment point for it; nothing attached");
        return;
    }
    // The spawned handler is remembered because BuySelectedUpgradeableObject acts on it. Up to
    // that call the accessory is only shown, neither unlocked nor made active.
    upgradeableObjectHandler = point->SpawnObject(offer, true);
    wornChanged.Raise();
}

void CharacterUpgradeService::BuySelectedUpgradeableObject() {
    const UpgradeableObjectHandler* handler = upgradeableObjectHandler.get();
    // Nothing attached means nothing to buy, and the save is not written either.
    if (handler == nullptr) return;
    if (UpgradeableObjectData* category = handler->UpgradeableObjectData()) {
        // Unlocks the item and then makes it the category's active one, so later dressings spawn
        // it again. The price is not checked in this method.
        category->UnlockObjectByID(handler->ObjectID());
        category->SetActiveObjectByID(handler->ObjectID());
    }
    SaveService::Write();
}

// No index is advanced: the offer is derived from the level number, so this only writes the save.
void CharacterUpgradeService::NextUpgradeSpawnOrderIndex() { SaveService::Write(); }
void CharacterUpgradeService::SaveData() { SaveService::Write(); }

::HalvixGames::LevelService* CharacterUpgradeService::LevelService() const {
    // The service is looked up until it is found and then cached. Callers must accept null for as
    // long as it is not registered.
    if (!_levelService && Halvix::HasService<::HalvixGames::LevelService>())
        _levelService = Halvix::GetService<::HalvixGames::LevelService>();
    return _levelService.get();
}

// Without a level service or a current level this is false, so dressing goes ahead.
bool CharacterUpgradeService::IsVipHairLevel() const {
    const ::HalvixGames::LevelService* levels = LevelService();
    const ILevel* level = levels ? levels->CurrentLevel() : nullptr;
    return level != nullptr && level->VipHair();
}

void CharacterUpgradeService::Describe(Engine::TypeBuilder<CharacterUpgradeService>& t) {
    // Only the designer data is described. The registered points, the fixed offer and the cached
    // service are runtime state and stay out.
    t.Name(std::string(kTypeName))
        .Field("upgradeableObjectDatas", &CharacterUpgradeService::upgradeableObjectDatas)
        .Field("_upgradeableColorObjectDataList", &CharacterUpgradeService::_upgradeableColorObjectDataList)
        .Field("upgradeSpawnOrder", &CharacterUpgradeService::upgradeSpawnOrder);
}

// --- attachment points ---

void UpgradeableObjectController::Init() {
    // Without a service the point is not registered, and SetAllActiveObjects will not reach it.
    if (CharacterUpgradeService* service = Halvix::GetService<CharacterUpgradeService>()) service->AddController(this);
}

void UpgradeableObjectController::DisappearOldObject() {
    UpgradeableObjectHandler* worn = spawnedUpgradeableObjectHandler.get();
    if (worn == nullptr) return;
    // The spawned reference is kept and the same handler is also marked as old. WornSummary
    // compares the two, so the object stops counting as worn while it is still shrinking.
    oldUpgradeableObjectHandler = worn;
    worn->SetScale(0.0f, kSwapDuration, Tweening::Ease::InBack, false, true);
}

UpgradeableObjectHandler* UpgradeableObjectController::SpawnObject(const Engine::Template* objectTemplate, bool appearTweenActive) {
    if (objectTemplate == nullptr) return nullptr;
    // The template is checked before the current object is touched, so a bad template leaves the
    // point wearing what it had.
    if (objectTemplate->GetComponent<UpgradeableObjectHandler>() == nullptr) {
        Engine::Debug::LogError("UpgradeableObjectController: the worn template " + objectTemplate->name() +
                                " has no UpgradeableObjectHandler on its root; nothing worn");
        return nullptr;
    }
    if (UpgradeableObjectHandler* worn = spawnedUpgradeableObjectHandler.get()) {
        // The previous copy is collapsed with zero duration so that it does not overlap the new
        // one. As in DisappearOldObject, it ends up inactive rather than destroyed.
        worn->SetScale(0.0f, 0.0f, Tweening::Ease::InBack, false, true);
        oldUpgradeableObjectHandler = worn;
    }
    Engine::GameObject* copy = Engine::Instantiate(objectTemplate, transform());
    UpgradeableObjectHandler* handler = copy ? copy->GetComponent<UpgradeableObjectHandler>() : nullptr;
    // Stored even when null, so after a failed copy the point no longer claims to wear the
    // previous object.
    spawnedUpgradeableObjectHandler = handler;
    if (handler != nullptr && appearTweenActive) handler->SetScale(0.0f, kSwapDuration, Tweening::Ease::OutBack, true, false);
    return handler;
}

void UpgradeableObjectController::Describe(Engine::TypeBuilder<UpgradeableObjectController>& t) {
    t.Name(std::string(kTypeName))
        .Field("upgradeableObjectData", &UpgradeableObjectController::upgradeableObjectData)
        .Field("dataId", &UpgradeableObjectController::dataId);
}

// --- worn objects ---

void UpgradeableObjectHandler::SetScale(float scale, float duration, Tweening::Ease ease, bool isFrom, bool isDestroy) {
    // One scale sequence runs per object; an earlier one left alive would keep writing to the same
    // transform.
    scaleSequence.Kill();
    Tweening::Tween tween = Tweening::Scale(transform(), scale, duration).SetEase(ease);
    // From turns the direction round. For an object at scale 1 and a given scale of 0, it grows
    // from 0 to 1; without From it shrinks from 1 to 0.
    if (isFrom) tween.From();
    Tweening::Sequence sequence = Tweening::NewSequence();
    sequence.Append(tween).SetTarget(gameObject());
    // Despite its name, isDestroy deactivates the object when the sequence completes. The callback
    // holds a reference and tests it, because the object may be gone by then.
    if (isDestroy) {
        const Engine::Ref<Engine::GameObject> self = gameObject();
        sequence.OnComplete([self] {
            if (Engine::GameObject* object = self.get()) object->SetActive(false);
        });
    }
    scaleSequence = sequence;
}

void UpgradeableObjectHandler::Appear(bool particlePlay) {
    if (particlePlay) Extensions::PlayParticle(showParticle.get());
    SetScale(0.0f, UpgradeableObjectController::kSwapDuration, Tweening::Ease::OutBack, true, false);
}

// Shrinks to nothing; with isDestroy false the object stays active at scale 0.
void UpgradeableObjectHandler::Disappear(float duration, Tweening::Ease ease, bool isDestroy) {
    SetScale(0.0f, duration, ease, false, isDestroy);
}

// Looks the item up in the category on each call, so a spawned copy and its template reach the
// same item and the same flags.
UpgradeableObject* UpgradeableObjectHandler::Item() const {
    ::HalvixGames::UpgradeableObjectData* category = upgradeableObjectData.get();
    return category ? category->GetObjectByID(objectID) : nullptr;
}

bool UpgradeableObjectHandler::UnlockControl() const {
    const UpgradeableObject* item = Item();
    // A missing category or an unknown ID counts as locked, which keeps such an entry in
    // GetUnlockList.
    return item != nullptr && item->IsUnlocked();
}

void UpgradeableObjectHandler::Describe(Engine::TypeBuilder<UpgradeableObjectHandler>& t) {
    t.Name(std::string(kTypeName))
        .Field("upgradeableObjectData", &UpgradeableObjectHandler::upgradeableObjectData)
        .Field("objectID", &UpgradeableObjectHandler::objectID)
        .Field("showParticle", &UpgradeableObjectHandler::showParticle);
}

// --- runner ---

void PlayerUpgradeManager::Init(BasePlayerController* basePlayerController) {
    (void)basePlayerController;
    // Emptied first so that a repeated Init does not list the same points twice.
    _upgradeableObjectControllers.clear();
    for (UpgradeableObjectController* c : GetComponentsInChildren<UpgradeableObjectController>(true))
        _upgradeableObjectControllers.emplace_back(c);
    // All points must be registered before the dressing call below, which only walks the service's
    // registered points.
    for (const Engine::Ref<UpgradeableObjectController>& c : _upgradeableObjectControllers)
        if (UpgradeableObjectController* controller = c.get()) controller->Init();
    // Null means no category is animated: the character starts already dressed.
    if (CharacterUpgradeService* service = GetCharacterUpgradeService()) service->SetAllActiveObjects(nullptr);
}

CharacterUpgradeService* PlayerUpgradeManager::GetCharacterUpgradeService() {
    // Cached after the first successful lookup; while the service is missing, each call tries
    // again and returns null.
    if (!_characterUpgradeService) _characterUpgradeService = Halvix::GetService<CharacterUpgradeService>();
    return _characterUpgradeService.get();
}

void PlayerUpgradeManager::Describe(Engine::TypeBuilder<PlayerUpgradeManager>& t) { t.Name(std::string(kTypeName)); }

}  // namespace HalvixGames

/*
 * Decides which hair skin a level uses, saves the unlock flag, play count and last selection of a
 * skin under a key made from its hair type, and drives the progress display. A play count that
 * reaches its threshold passes from the item to the order, which unlocks the skin, and from there
 * to the service, which marks it as the last selected. With the progress system on, the service
 * picks from this saved state; with it off, it uses the hair set on the level. A VIP-hair level
 * takes the order's VIP item in both modes.
 */
#include "economy/HairSkins.h"

#include <cctype>

#include "engine/application.h"
#include "engine/random.h"
#include "foundation/Halvix.h"
#include "foundation/LevelService.h"
#include "foundation/Levels.h"
#include "foundation/SaveService.h"
#include "framework/HalvixFrameworkSettings.h"
#include "foundation/LevelSets.h"
#include "engine/text.h"
#include "engine/transform.h"
#include "runner/RunnerSettingsSource.h"
#include "tween/shortcuts.h"

namespace HalvixGames {

namespace {

bool ProgressSystemActive() {
    // Missing settings count as the progress system being off, so skins then come from the level's
    // own hair.
    const HalvixFrameworkSettings* settings = RunnerSettingsSource();
    return settings != nullptr && settings->HairProgressSystemActive();
}

HairSkinService* SkinService() { return Halvix::GetService<HairSkinService>(); }

}  // namespace

// --- HairSkinOrderItem ---

std::string HairSkinOrderItem::SafeSaveKeyPrefix() const {
    // Hair type names are plain letters, which URL escaping leaves as they are.
    std::string type(HairTypeName(hairData.HairType()));
    // tolower is only defined for values of unsigned char (and EOF), so a plain char that may be
    // negative is cast first.
    for (char& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Items with the same hair type share this prefix and therefore their saved state. A type
    // named Afro gives a prefix ending in ".hairTypes.afro", to which the accessors below add
    // their own suffix.
    return Engine::Application::identifier() + ".hairTypes." + type;
}

// A default unlock wins before the save is read, so a stored false cannot lock such a skin.
bool HairSkinOrderItem::IsUnlocked() const {
    return defaultUnlock || SaveService::Get<bool>(SafeSaveKeyPrefix() + ".IsUnlocked", false);
}

void HairSkinOrderItem::SetIsUnlocked(bool value) const { SaveService::Set<bool>(SafeSaveKeyPrefix() + ".IsUnlocked", value); }

bool HairSkinOrderItem::IsLastSelected() const {
    return SaveService::Get<bool>(SafeSaveKeyPrefix() + ".IsLastSelected", false);
}

void HairSkinOrderItem::SetIsLastSelected(bool value) const {
    SaveService::Set<bool>(SafeSaveKeyPrefix() + ".IsLastSelected", value);
}

std::int32_t HairSkinOrderItem::NumberOfPlayCount() const {
    return SaveService::Get<std::int32_t>(SafeSaveKeyPrefix() + ".HairTypeNumberOfPlayCount", 0);
}

// The count is stored first, whether or not it unlocks anything. With a threshold of 5, storing 4
// stops at the return, while 5 or more unlocks the skin and makes it the last selected; this
// happens again on each further call at or above the threshold.
void HairSkinOrderItem::SetNumberOfPlayCount(std::int32_t value) const {
    SaveService::Set<std::int32_t>(SafeSaveKeyPrefix() + ".HairTypeNumberOfPlayCount", value);
    if (value < numberOfPlaysToUnlock) return;
    if (HairSkinService* service = SkinService())
        if (const ::HalvixGames::HairSkinOrder* order = service->HairSkinOrder()) order->SetUnlockType(hairData.HairType());
}

float HairSkinOrderItem::CalculateFillAmount() const {
    // A skin that needs no plays shows as full, which also keeps the division below away from
    // zero.
    if (numberOfPlaysToUnlock <= 0) return 1.0f;
    // Three plays of five give 0.6. The result is not clamped, so six of five give 1.2.
    return static_cast<float>(NumberOfPlayCount()) / static_cast<float>(numberOfPlaysToUnlock);
}

void HairSkinOrderItem::Describe(Engine::TypeBuilder<HairSkinOrderItem>& t) {
    t.Name(std::string(kTypeName))
        .Field("hairData", &HairSkinOrderItem::hairData)
        .Field("skinBGSprite", &HairSkinOrderItem::skinBGSprite)
        .Field("fillSprite", &HairSkinOrderItem::fillSprite)
        .Field("numberOfPlaysToUnlock", &HairSkinOrderItem::numberOfPlaysToUnlock)
        .Field("defaultUnlock", &HairSkinOrderItem::defaultUnlock);
}

// --- HairSkinOrder ---

std::vector<HairSkinOrderItem*> HairSkinOrder::GetUnlockHairSkinOrderItems() const {
    // The pointers are borrowed from the order's references and keep list order; empty entries are
    // skipped.
    std::vector<HairSkinOrderItem*> out;
    for (const Engine::Ref<HairSkinOrderItem>& item : hairSkinOrderItems)
        if (item && item->IsUnlocked()) out.push_back(item.get());
    return out;
}

std::vector<HairSkinOrderItem*> HairSkinOrder::GetLockHairSkinOrderItems() const {
    std::vector<HairSkinOrderItem*> out;
    // List order matters here, because the first locked item is the one the service treats as the
    // current unlock target.
    for (const Engine::Ref<HairSkinOrderItem>& item : hairSkinOrderItems)
        if (item && !item->IsUnlocked()) out.push_back(item.get());
    return out;
}

void HairSkinOrder::SetUnlockType(HairType hairType) const {
    for (const Engine::Ref<HairSkinOrderItem>& item : hairSkinOrderItems) {
        // The first item of the type is the only one changed; a type that is not in the list
        // changes nothing.
        if (!item || item->HairData().HairType() != hairType) continue;
        item->SetIsUnlocked(true);
        // The unlock is already saved at this point, so it holds even when no service is there to
        // record the selection.
        if (HairSkinService* service = SkinService()) service->SetLastSelectHairSkinOrderItem(item.get());
        return;
    }
}

void HairSkinOrder::Describe(Engine::TypeBuilder<HairSkinOrder>& t) {
    t.Name(std::string(kTypeName))
        .Field("hairSkinOrderItems", &HairSkinOrder::hairSkinOrderItems)
        .Field("vipHairSkinOrderItem", &HairSkinOrder::vipHairSkinOrderItem);
}

// --- HairSkinService ---

HairSkinOrderItem* HairSkinService::CurrentSelectedHairSkinOrderItem() {
    // The pick is made once and then kept, so repeated calls agree even where the choice was
    // random. A null pick leaves the reference empty, and the next call tries again.
    if (!currentSelectedHairSkinOrderItem) currentSelectedHairSkinOrderItem = GetRandomHairSkinOrderItem();
    return currentSelectedHairSkinOrderItem.get();
}

HairSkinOrderItem* HairSkinService::GetTargetCurrentHairSkinOrderItem() const {
    const ::HalvixGames::HairSkinOrder* order = hairSkinOrder.get();
    if (order == nullptr) return nullptr;
    // With progress on, the target is the next skin to earn and is null once everything is
    // unlocked; otherwise it is the skin matching the level's hair.
    if (ProgressSystemActive()) {
        const std::vector<HairSkinOrderItem*> locked = order->GetLockHairSkinOrderItems();
        return locked.empty() ? nullptr : locked.front();
    }
    const HairDataSO* level = LevelHairData();
    return level ? GetHairSkinOrderItem(level->HairData().HairType()) : nullptr;
}

HairSkinOrderItem* HairSkinService::GetRandomHairSkinOrderItem() const {
    const ::HalvixGames::HairSkinOrder* order = hairSkinOrder.get();
    if (order == nullptr) return nullptr;
    if (ProgressSystemActive()) {
        HairSkinOrderItem* last = GetLastSelectedHairSkinOrderItem();
        // The saved selection comes first on ordinary levels. Random choice is reached only when
        // nothing has been selected yet and the level is not a VIP-hair level.
        if (last != nullptr && !IsVipHairLevel()) return last;
        if (IsVipHairLevel()) return order->VipHairSkinOrderItem();
        const std::vector<HairSkinOrderItem*> unlocked = order->GetUnlockHairSkinOrderItems();
        // An empty list has no valid index to draw, so it must be caught before the random call.
        if (unlocked.empty()) return nullptr;
        return unlocked[static_cast<std::size_t>(Engine::Random::Range(0, static_cast<int>(unlocked.size())))];
    }
    if (IsVipHairLevel()) return order->VipHairSkinOrderItem();
    const HairDataSO* level = LevelHairData();
    return level ? GetHairSkinOrderItem(level->HairData().HairType()) : nullptr;
}

// Clearing the flags of the whole list before setting one keeps at most one listed skin selected.
// Passing null just clears them.
void HairSkinService::SetLastSelectHairSkinOrderItem(const HairSkinOrderItem* item) const {
    const ::HalvixGames::HairSkinOrder* order = hairSkinOrder.get();
    if (order != nullptr)
        for (const Engine::Ref<HairSkinOrderItem>& skin : order->HairSkinOrderItems())
            if (skin) skin->SetIsLastSelected(false);
    if (item != nullptr) item->SetIsLastSelected(true);
}

HairSkinOrderItem* HairSkinService::GetLastSelectedHairSkinOrderItem() const {
    const ::HalvixGames::HairSkinOrder* order = hairSkinOrder.get();
    if (order == nullptr) return nullptr;
    // The scan does not stop at the first hit: if the save marks several skins, the one latest in
    // the list wins.
    HairSkinOrderItem* last = nullptr;
    for (const Engine::Ref<HairSkinOrderItem>& skin : order->HairSkinOrderItems())
        if (skin && skin->IsLastSelected()) last = skin.get();
    return last;
}

HairSkinOrderItem* HairSkinService::GetHairSkinOrderItem(HairType hairType) const {
    (void)hairType;  // callers pass the level's own hair type, which is what is compared
    const ::HalvixGames::HairSkinOrder* order = hairSkinOrder.get();
    const HairDataSO* level = LevelHairData();
    // The skin can only be matched on a scene level that carries hair data; elsewhere the answer
    // is null.
    if (order == nullptr || level == nullptr) return nullptr;
    for (const Engine::Ref<HairSkinOrderItem>& skin : order->HairSkinOrderItems())
        if (skin && skin->HairData().HairType() == level->HairData().HairType()) return skin.get();
    return nullptr;
}

void HairSkinService::DetectHairSkinIconSlot() const {
    ::HalvixGames::LevelService* levels = LevelService();
    LevelSetData* set = levels ? levels->CurrentLevelSet() : nullptr;
    if (set == nullptr) return;
    // Old marks are removed before the checks below, so turning progress off or unlocking the last
    // skin leaves no icon behind.
    const std::vector<Engine::Ref<BaseLevel>> list = set->Levels();
    for (const Engine::Ref<BaseLevel>& level : list)
        if (level) level->SetUnlockHairSkin(false);
    // A non-null target also proves that hairSkinOrder is set, which the loop relies on when it
    // dereferences it. The empty-list test protects the modulo.
    if (!ProgressSystemActive() || GetTargetCurrentHairSkinOrderItem() == nullptr || list.empty()) return;
    const std::int64_t count = static_cast<std::int64_t>(list.size());
    std::int64_t n = levels->CurrentLevelNumber();
    for (const Engine::Ref<HairSkinOrderItem>& skin : hairSkinOrder->HairSkinOrderItems()) {
        if (!skin || skin->DefaultUnlock()) continue;
        // The remaining plays add up from skin to skin, since each one is earned after the one
        // before. At level 3, a skin with 2 of 5 plays done moves n to 6 and marks index 5; a
        // following skin needing 4 moves it to 10 and marks index 9.
        n += static_cast<std::int64_t>(skin->NumberOfPlaysToUnlock()) - skin->NumberOfPlayCount();
        // Slots past the end wrap round: with 10 levels, n = 13 gives 12 % 10 = 2, the third
        // level.
        const std::int64_t i = (n - 1) % count;  // keeps the sign: levels before the first are not marked
        if (i >= 0 && list[static_cast<std::size_t>(i)]) list[static_cast<std::size_t>(i)]->SetUnlockHairSkin(true);
    }
}

::HalvixGames::LevelService* HairSkinService::LevelService() const {
    // The service is looked up on first use and kept; while none is registered, each call looks
    // again.
    if (!levelService) levelService = Halvix::GetService<::HalvixGames::LevelService>();
    return levelService.get();
}

bool HairSkinService::IsVipHairLevel() const {
    const ::HalvixGames::LevelService* levels = LevelService();
    const ILevel* level = levels ? levels->CurrentLevel() : nullptr;
    return level != nullptr && level->VipHair();
}

const HairDataSO* HairSkinService::LevelHairData() const {
    const ::HalvixGames::LevelService* levels = LevelService();
    // Casting a null level simply gives null, and so does a level that is not a SceneLevel, so
    // callers need one null check for all these cases.
    const auto* level = levels ? dynamic_cast<const SceneLevel*>(levels->CurrentLevel()) : nullptr;
    return level ? dynamic_cast<const HairDataSO*>(level->HairDataSO()) : nullptr;
}

void HairSkinService::Describe(Engine::TypeBuilder<HairSkinService>& t) {
    // Only the order is described as data; the level service and the current pick are filled in
    // while running.
    t.Name(std::string(kTypeName)).Field("hairSkinOrder", &HairSkinService::hairSkinOrder);
}

// --- HairSkinUI ---

void HairSkinUI::Init(float percentValue, const HairSkinOrderItem* item) {
    // Without an item the images keep their present sprites, and only the fill and the text are
    // updated.
    if (item != nullptr) {
        if (Engine::Image* bg = bgImage.get()) {
            // The sprite goes in before SetNativeSize, which takes the size from the image's
            // sprite.
            bg->SetSprite(item->SkinBGSprite());
            bg->SetNativeSize();
        }
        if (Engine::Image* fill = fillImage.get()) {
            fill->SetSprite(item->FillSprite());
            fill->SetNativeSize();
        }
    }
    // percentValue is a fraction: 0.25 fills a quarter and is shown as 25 behind the percent sign.
    if (Engine::Image* fill = fillImage.get()) fill->SetFillAmount(percentValue);
    if (Engine::TextLabel* text = percentText.get()) text->SetText("%" + Engine::Format("{0}", percentValue * 100.0f));
}

Tweening::Tween HairSkinUI::SetNewValue(float setPercentValue, float duration, Tweening::Ease ease, float delay) {
    // The earlier animation has to stop first, or two tweens would write the same fill and text.
    setValueSequence.Kill();
    // The callback captures its own copies of the references and tests them on each step, so it
    // does not reach through this.
    Engine::Ref<Engine::Image> fill = fillImage;
    Engine::Ref<Engine::TextLabel> text = percentText;
    // Starting from the fill now on screen lets an interrupted animation continue without a jump.
    const float from = fill ? fill->fillAmount() : 0.0f;
    setValueSequence = Tweening::Value(from, setPercentValue, duration, [fill, text](float value) {
                           if (fill) fill->SetFillAmount(value);
                           // The text uses the value read back from the image, so both agree if
                           // the image limits it. The cast cuts off decimals: 0.456 shows 45.
                           const float shown = fill ? fill->fillAmount() : value;
                           if (text) text->SetText("%" + std::to_string(static_cast<int>(shown * 100.0f)));
                       })
                           .SetEase(ease)
                           .SetDelay(delay)
                           .SetTarget(this);
    return setValueSequence;
}

Tweening::Tween HairSkinUI::SkinUIMovement(const Engine::Transform* target, float duration, Tweening::Ease ease) {
    // Both running tweens stop even when target is null; the caller then gets an empty tween.
    skinMovementSequence.Kill();
    skinScaleTween.Kill();
    if (target == nullptr) return {};
    skinScaleTween = Tweening::Scale(transform(), target->localScale(), duration).SetEase(ease);
    // Scale and move share duration and ease and so run side by side, but only the move is
    // returned to the caller.
    skinMovementSequence = Tweening::Move(transform(), target->position(), duration).SetEase(ease);
    return skinMovementSequence;
}

void HairSkinUI::Describe(Engine::TypeBuilder<HairSkinUI>& t) {
    t.Name(std::string(kTypeName))
        .Field("bgImage", &HairSkinUI::bgImage)
        .Field("fillImage", &HairSkinUI::fillImage)
        .Field("percentText", &HairSkinUI::percentText)
        .Field("referenceDefaultPos", &HairSkinUI::referenceDefaultPos)
        .Field("referenceUnlockPos", &HairSkinUI::referenceUnlockPos);
}

}  // namespace HalvixGames

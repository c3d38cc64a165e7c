/*
 * Builds the level progress row: the current theme's icon, a dash and a slot for each level, a
 * closing dash and the next theme's icon. The theme service supplies a record, either through the
 * receiver set in Awake or read there directly, and ThemePanelController clones its templates
 * under the layout parent in left-out-if-missing fashion. For each slot it picks an icon from the
 * level's kind and a background from the player's progress, then hands both to the cloned
 * indicator. Two independent handlers show the level number and open the settings popup.
 */
#include "interface/LevelProgressStrip.h"

#include <string>

#include "economy/HairSkins.h"
#include "engine/gameobject.h"
#include "engine/log.h"
#include "engine/template.h"
#include "foundation/CollectionExtensions.h"
#include "foundation/Halvix.h"
#include "foundation/LevelService.h"
#include "foundation/LevelSets.h"
#include "foundation/Levels.h"
#include "interface/PopupService.h"
#include "interface/Popups.h"

namespace HalvixGames {

namespace {

// The native size is taken from the sprite, so it has to be set after the sprite is assigned.
void ShowSprite(Engine::Image* image, const Engine::Sprite& sprite) {
    if (image == nullptr) return;
    image->SetSprite(sprite);
    image->SetNativeSize();
}

void LogStrip(const std::string& what) { Engine::Debug::LogError(std::string(ThemePanelController::kTypeName) + ": " + what); }

const Engine::Sprite kNoSprite{};
}  // namespace

// --- ThemeIndicatorController ---

void ThemeIndicatorController::SetThemeIndicator(const Engine::Sprite& themeSprite, const Engine::Sprite& themeBackgroundSprite) {
    // The icon keeps the size it has in the layout; only the background is resized to its sprite.
    if (Engine::Image* image = themeImage.get()) image->SetSprite(themeSprite);
    ShowSprite(backgroundImage.get(), themeBackgroundSprite);
}

void ThemeIndicatorController::Describe(Engine::TypeBuilder<ThemeIndicatorController>& t) {
    t.Name(std::string(kTypeName))
        .Field("themeImage", &ThemeIndicatorController::themeImage)
        .Field("backgroundImage", &ThemeIndicatorController::backgroundImage);
}

// --- LevelIndicatorController ---

void LevelIndicatorController::SetLevelIndicator(const Engine::Sprite& indicatorSprite, const Engine::Sprite& backgroundSprite,
                                                 const std::string& levelIndex) {
    if (Engine::TextLabel* text = indicatorText.get()) text->SetText(levelIndex);
    if (Engine::Image* image = indicatorImage.get()) {
        // An empty sprite switches the image off and leaves its old sprite and size untouched. A
        // later call with a real sprite switches it on again.
        image->SetEnabled(!indicatorSprite.empty());
        if (!indicatorSprite.empty()) ShowSprite(image, indicatorSprite);
    }
    if (Engine::Image* image = backgroundImage.get()) {
        image->SetEnabled(!backgroundSprite.empty());
        if (!backgroundSprite.empty()) ShowSprite(image, backgroundSprite);
    }
}

void LevelIndicatorController::Describe(Engine::TypeBuilder<LevelIndicatorController>& t) {
    t.Name(std::string(kTypeName))
        .Field("indicatorImage", &LevelIndicatorController::indicatorImage)
        .Field("backgroundImage", &LevelIndicatorController::backgroundImage)
        .Field("indicatorText", &LevelIndicatorController::indicatorText);
}

// --- ThemePanelController ---

void ThemePanelController::LevelIndicatorData::Describe(Engine::TypeBuilder<LevelIndicatorData>& t) {
    t.Name("HalvixGames.ThemeSystem.ThemePanelController.LevelIndicatorData")
        .Field("Id", &LevelIndicatorData::Id)
        .Field("Sprite", &LevelIndicatorData::Sprite)
        .Field("ActivatedSprite", &LevelIndicatorData::ActivatedSprite);
}

LevelService* ThemePanelController::LevelService() const { return levelService.get(); }

// The type needs its full name here because the member function LevelService hides the class of
// the same name inside this class.
void ThemePanelController::Initialize() { levelService = Halvix::GetService<::HalvixGames::LevelService>(); }

void ThemePanelController::Awake() {
    // The receiver holds a Ref, so a record delivered after this panel is destroyed is ignored.
    Engine::Ref<ThemePanelController> self = this;
    ThemeService::SetStripReceiver([self](const ThemeServiceInformationDataToBeTransfer& record) {
        if (self) self->CreateLevelIndicators(record);
    });
    // Covers a record that was filled in before this panel woke up. A total of zero or less counts
    // as not filled in, and the strip then waits for the receiver.
    if (Halvix::HasService<ThemeService>()) {
        const ThemeServiceInformationDataToBeTransfer& record = Halvix::GetService<ThemeService>()->Information();
        if (record.totalNumberOfLevels > 0) CreateLevelIndicators(record);
    }
}

// The second argument is the slot count, despite its name. Progress is wrapped into that range: if
// the wrapped value is 2, slots 0 and 1 get the completed sprite, slot 2 the current one and later
// slots the next one. The result must stay a reference to the member itself, because
// CreateLevelIndicators compares its address to learn the slot's state.
const Engine::Sprite& ThemePanelController::GetLevelIndicatorBackgroundSprite(int index, int totalNumberOfThemes) const {
    const ::HalvixGames::LevelService* levels = levelService.get();
    const int current = CollectionExtensions::WrapIndex(levels != nullptr ? levels->CurrentLevelNumber() : 0, totalNumberOfThemes);
    if (index == current) return currentLevelSprite;
    return index < current ? completedLevelSprite : nextLevelSprite;
}

const ThemePanelController::LevelIndicatorData* ThemePanelController::GetLevelIndicatorDataById(std::string_view id) const {
    // Searching from the back makes the last entry win when an id occurs twice. The returned
    // pointer goes into the list, so it must not be kept across changes to the list.
    for (auto it = levelIndicatorDataList.rbegin(); it != levelIndicatorDataList.rend(); ++it)
        if (it->Id == id) return &*it;
    return nullptr;
}

// The order of the checks is the priority: a level with both a permanent accessory reward and VIP
// hair shows as a chest. A missing level falls back to the default kind.
std::string_view ThemePanelController::SlotKind(const BaseLevel* level) {
    if (level == nullptr) return kDefaultId;
    if (level->HasPermanentAccessoryRewardedObject()) return kChestId;
    if (level->VipHair()) return kVipId;
    if (level->UnlockHairSkin()) return kHairId;
    return kDefaultId;
}

ThemeIndicatorController* ThemePanelController::AddThemeIndicator() {
    ThemeIndicatorController* source = themeIndicatorControllerTemplate.get();
    if (source == nullptr) {
        LogStrip("\"" + name() + "\" has no theme indicator template; the theme icon is left out.");
        return nullptr;
    }
    return Engine::Instantiate(source, layoutParent.get());
}

void ThemePanelController::AddDash() {
    if (const Engine::GameObject* dash = dashObject.get()) Engine::Instantiate(dash, layoutParent.get());
}

void ThemePanelController::CreateLevelIndicators(const ThemeServiceInformationDataToBeTransfer& record) {
    if (const HairSkinService* skins = Halvix::GetService<HairSkinService>()) skins->DetectHairSkinIconSlot();
    // Fetches the level service into the field that both this method and
    // GetLevelIndicatorBackgroundSprite read; Awake does not do so itself.
    Initialize();
    if (!layoutParent) {
        LogStrip("\"" + name() + "\" has no layout parent; the level strip is not built.");
        return;
    }
    // Unlike the layout parent, the dash is optional: AddDash does nothing without it, and
    // building goes on.
    if (!dashObject) LogStrip("\"" + name() + "\" has no dash object; the strip is built without dashes.");

    if (ThemeIndicatorController* first = AddThemeIndicator()) first->SetThemeIndicator(record.firstThemeIcon, currentThemeSprite);

    ::HalvixGames::LevelService* levels = levelService.get();
    const int levelNumber = levels != nullptr ? levels->CurrentLevelNumber() : 0;
    LevelSetData* set = levels != nullptr ? levels->CurrentLevelSet() : nullptr;
    const int levelCount = set != nullptr ? static_cast<int>(set->Levels().size()) : 0;
    // A negative total is treated as zero, which leaves just the two theme icons and a dash.
    const int slots = record.totalNumberOfLevels > 0 ? record.totalNumberOfLevels : 0;
    const int c = record.currentLevelNumber;
    if (slots > 0 && levelCount == 0) LogStrip("no levels in the current level set; every slot shows its number.");
    LevelIndicatorController* slotTemplate = levelIndicatorControllerTemplate.get();
    if (slots > 0 && slotTemplate == nullptr) LogStrip("\"" + name() + "\" has no level indicator template; the slots are left out.");

    for (int i = 0; i < slots && slotTemplate != nullptr; ++i) {
        AddDash();
        LevelIndicatorController* slot = Engine::Instantiate(slotTemplate, layoutParent.get());
        const Engine::Sprite& background = GetLevelIndicatorBackgroundSprite(i, slots);
        // The record's level number counts from 1, the service's from 0. With levelNumber 7 and c
        // 3, slot 0 looks up index 0 + 7 - 3 + 1 = 5 and slot 2 looks up 7, the current level.
        // Only the lookup is wrapped to the level list; the printed number is not, so slot 2 reads
        // 7 - 3 + 2 + 2 = 8 however short the list is.
        const BaseLevel* level = levelCount > 0 ? set->Levels()[static_cast<size_t>(CollectionExtensions::WrapIndex(i + levelNumber - c + 1, levelCount))].get() : nullptr;
        const std::string_view kind = SlotKind(level);
        const LevelIndicatorData* data = GetLevelIndicatorDataById(kind);
        if (data == nullptr) LogStrip("no level indicator entry \"" + std::string(kind) + "\"; the slot shows no icon.");
        if (slot == nullptr) continue;
        if (kind != kDefaultId) {
            // Addresses are compared, not sprite contents, so the state is still right when two of
            // the fields hold the same picture.
            const bool reached = &background == &currentLevelSprite || &background == &completedLevelSprite;
            // Chest, VIP and hair slots show their icon alone, without number or background, so
            // the activated icon is what marks them as reached.
            slot->SetLevelIndicator(data == nullptr ? kNoSprite : (reached ? data->ActivatedSprite : data->Sprite), kNoSprite, "");
        } else {
            slot->SetLevelIndicator(data == nullptr ? kNoSprite : data->Sprite, background, std::to_string(levelNumber - c + i + 2));
        }
    }

    AddDash();
    if (ThemeIndicatorController* next = AddThemeIndicator()) next->SetThemeIndicator(record.secondThemeIcon, nextThemeSprite);
}

void ThemePanelController::Describe(Engine::TypeBuilder<ThemePanelController>& t) {
    t.Name(std::string(kTypeName))
        .Field("dashSprite", &ThemePanelController::dashSprite)
        .Field("nextLevelSprite", &ThemePanelController::nextLevelSprite)
        .Field("currentLevelSprite", &ThemePanelController::currentLevelSprite)
        .Field("completedLevelSprite", &ThemePanelController::completedLevelSprite)
        .Field("nextThemeSprite", &ThemePanelController::nextThemeSprite)
        .Field("currentThemeSprite", &ThemePanelController::currentThemeSprite)
        .Field("dashObject", &ThemePanelController::dashObject)
        .Field("levelIndicatorControllerTemplate", &ThemePanelController::levelIndicatorControllerTemplate)
        .Field("themeIndicatorControllerTemplate", &ThemePanelController::themeIndicatorControllerTemplate)
        .Field("layoutParent", &ThemePanelController::layoutParent)
        .Field("levelIndicatorDataList", &ThemePanelController::levelIndicatorDataList);
}

// --- LevelIndicatorHandler ---

void LevelIndicatorHandler::Start() {
    // Level numbers count from 0, so number 4 is shown as "Level 5". Without a level service the
    // label reads "Level 1".
    const LevelService* levels = Halvix::GetService<LevelService>();
    const int number = levels != nullptr ? levels->CurrentLevelNumber() : 0;
    if (Engine::TextLabel* label = levelText.get()) label->SetText("Level " + std::to_string(number + 1));
}

void LevelIndicatorHandler::Describe(Engine::TypeBuilder<LevelIndicatorHandler>& t) {
    t.Name(std::string(kTypeName)).Field("levelText", &LevelIndicatorHandler::levelText);
}

// --- SettingsButtonHandler ---

void SettingsButtonHandler::Awake() {
    Engine::Button* button = GetComponent<Engine::Button>();
    if (button == nullptr) return;
    // The button's event may outlast this component, so the callback goes through a Ref and does
    // nothing once the handler is gone.
    const Engine::Ref<SettingsButtonHandler> self(this);
    button->onClick().Subscribe([self] {
        if (SettingsButtonHandler* me = self.get()) me->OnSettingsButtonClick();
    });
}

void SettingsButtonHandler::OnSettingsButtonClick() {
    if (PopupService* popups = Halvix::GetService<PopupService>()) popups->Show<SettingsPopup>();
}

void SettingsButtonHandler::Describe(Engine::TypeBuilder<SettingsButtonHandler>& t) { t.Name(std::string(kTypeName)); }

}  // namespace HalvixGames

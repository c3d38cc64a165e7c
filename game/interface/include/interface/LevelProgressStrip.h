#pragma once
// The home menu's level progress strip: the current colour theme's icon, one slot per level of that theme
// joined by dashes, and the next theme's icon. A slot shows its level's number on a background that tells
// completed / current / ahead, or only an icon when its level holds a chest offer, a VIP-hair section or a
// hair-skin unlock. The theme service hands the record once per game scene (CreateLevelIndicators); the
// strip is never rebuilt during the scene and its copies die with it.
// Beside it on the home menu: the "Level {0}" label and the settings button.
//
// Missing authored pieces (templates, layout parent, an indicator entry, an empty level set) log one error
// line and skip what needs them. Main thread only; every member is callback-safe.

#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/ui.h"
#include "economy/Themes.h"

namespace HalvixGames {

class BaseLevel;
class LevelService;

/// A theme icon of the strip.
class ThemeIndicatorController : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.ThemeSystem.ThemeIndicatorController";
    /// The theme image shows themeSprite; the background shows themeBackgroundSprite at its native size.
    void SetThemeIndicator(const Engine::Sprite& themeSprite, const Engine::Sprite& themeBackgroundSprite);
    Engine::Image* ThemeImage() const { return themeImage.get(); }
    Engine::Image* BackgroundImage() const { return backgroundImage.get(); }
    static void Describe(Engine::TypeBuilder<ThemeIndicatorController>& t);

private:
    Engine::Ref<Engine::Image> themeImage;
    Engine::Ref<Engine::Image> backgroundImage;
};

/// A level slot of the strip.
class LevelIndicatorController : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.ThemeSystem.LevelIndicatorController";
    /// The text shows levelIndex; an empty indicator sprite switches the indicator image off, another shows
    /// it at native size; an empty background switches the background image off, another shows it at
    /// native size.
    void SetLevelIndicator(const Engine::Sprite& indicatorSprite, const Engine::Sprite& backgroundSprite,
                           const std::string& levelIndex);
    Engine::Image* IndicatorImage() const { return indicatorImage.get(); }
    Engine::Image* BackgroundImage() const { return backgroundImage.get(); }
    Engine::TextLabel* IndicatorText() const { return indicatorText.get(); }
    static void Describe(Engine::TypeBuilder<LevelIndicatorController>& t);

private:
    Engine::Ref<Engine::Image> indicatorImage;
    Engine::Ref<Engine::Image> backgroundImage;
    Engine::Ref<Engine::TextLabel> indicatorText;
};

class ThemePanelController : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.ThemeSystem.ThemePanelController";
    static constexpr std::string_view kChestId = "Chest";
    static constexpr std::string_view kVipId = "Vip";
    static constexpr std::string_view kHairId = "Hair";
    static constexpr std::string_view kDefaultId = "Default";

    /// The icons of one slot kind ("Chest", "Vip", "Hair" or "Default").
    struct LevelIndicatorData {
        std::string Id;
        Engine::Sprite Sprite;
        Engine::Sprite ActivatedSprite;
        static void Describe(Engine::TypeBuilder<LevelIndicatorData>& t);
    };

    /// Builds the strip under layoutParent: the current theme icon, T pairs of dash and slot, a dash and the
    /// next theme icon (2T + 3 copies). The hair-skin service (when present) marks its slot first.
    void CreateLevelIndicators(const ThemeServiceInformationDataToBeTransfer& record);
    /// levelService = the locator's level service.
    void Initialize();
    /// Takes the theme service's record from now on (the service hands it over at each game-scene start),
    /// and builds the strip at once when the service already has one. The receiver holds the strip weakly,
    /// so a strip destroyed with its scene is simply skipped.
    void Awake() override;
    /// With k = the saved level number modulo T (non-negative): index k is current, below it completed,
    /// above it ahead.
    const Engine::Sprite& GetLevelIndicatorBackgroundSprite(int index, int totalNumberOfThemes) const;
    /// The last entry with that id, or null.
    const LevelIndicatorData* GetLevelIndicatorDataById(std::string_view id) const;
    /// The slot kind of a level, first match: chest offer, VIP hair, hair-skin unlock, else "Default".
    static std::string_view SlotKind(const BaseLevel* level);

    ::HalvixGames::LevelService* LevelService() const;
    const Engine::Sprite& NextLevelSprite() const { return nextLevelSprite; }
    const Engine::Sprite& CurrentLevelSprite() const { return currentLevelSprite; }
    const Engine::Sprite& CompletedLevelSprite() const { return completedLevelSprite; }
    const Engine::Sprite& NextThemeSprite() const { return nextThemeSprite; }
    const Engine::Sprite& CurrentThemeSprite() const { return currentThemeSprite; }
    Engine::Transform* LayoutParent() const { return layoutParent.get(); }
    void SetLayoutParent(Engine::Transform* value) { layoutParent = value; }
    std::vector<LevelIndicatorData>& LevelIndicatorDataList() { return levelIndicatorDataList; }

    static void Describe(Engine::TypeBuilder<ThemePanelController>& t);

private:
    ThemeIndicatorController* AddThemeIndicator();
    void AddDash();

    Engine::Ref<::HalvixGames::LevelService> levelService;
    Engine::Sprite dashSprite;
    Engine::Sprite nextLevelSprite;
    Engine::Sprite currentLevelSprite;
    Engine::Sprite completedLevelSprite;
    Engine::Sprite nextThemeSprite;
    Engine::Sprite currentThemeSprite;
    Engine::Ref<Engine::GameObject> dashObject;
    Engine::Ref<LevelIndicatorController> levelIndicatorControllerTemplate;
    Engine::Ref<ThemeIndicatorController> themeIndicatorControllerTemplate;
    Engine::Ref<Engine::Transform> layoutParent;
    std::vector<LevelIndicatorData> levelIndicatorDataList;
};

/// The home menu's "Level {0}" label, with the one-based level number.
class LevelIndicatorHandler : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.UI.LevelIndicatorHandler";
    /// levelText = "Level " + (saved level number + 1).
    void Start() override;
    static void Describe(Engine::TypeBuilder<LevelIndicatorHandler>& t);

private:
    Engine::Ref<Engine::TextLabel> levelText;
};

/// The home menu's settings button: a new settings popup.
class SettingsButtonHandler : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.UI.SettingsButtonHandler";
    /// Binds the click of the engine button on this object (when there is one).
    void Awake() override;
    void OnSettingsButtonClick();
    static void Describe(Engine::TypeBuilder<SettingsButtonHandler>& t);
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::ThemeIndicatorController);
HX_REGISTER(HalvixGames::LevelIndicatorController);
HX_REGISTER(HalvixGames::ThemePanelController::LevelIndicatorData);
HX_REGISTER(HalvixGames::ThemePanelController);
HX_REGISTER(HalvixGames::LevelIndicatorHandler);
HX_REGISTER(HalvixGames::SettingsButtonHandler);

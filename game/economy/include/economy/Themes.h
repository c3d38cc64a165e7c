#pragma once
// Level colour themes: an ordered list of themes, each a named group of scene decoration with one colour
// set per level. Consecutive level numbers walk through the sets of one theme, then the next theme, and
// wrap after the last set of the last theme. The framework setting "_themeOrderIndex" picks one of the
// prepared orders; a value outside them uses order 0 (logged).
//
// When the game scene starts, the theme service picks the theme and colour set from the saved level number,
// has the scene's theme controller show that theme's decoration and apply the colours (sky and fog once
// the scene's render settings hold a sky material; water, cubes, platform and vertical fog on their shared
// materials), and hands the level progress strip its record. Nothing is stored.
//
// Main thread only. The sky and fog waits are routines owned by the controller.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "effects/material.h"
#include "engine/asset.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/ui.h"
#include "foundation/BaseService.h"
#include "tasks/routine.h"

namespace HalvixGames {

class LevelService;

/// One colour set (designer data asset).
class ThemeColorSettingsScriptable : public Engine::ScriptableObject {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.ThemeColorSettingsScriptable";
    const Engine::Color& SkyboxTopColor() const { return skyboxTopColor; }
    const Engine::Color& SkyboxMidColor() const { return skyboxMidColor; }
    const Engine::Color& SkyboxBottomColor() const { return skyboxBottomColor; }
    const Engine::Color& FogColor() const { return fogColor; }
    const Engine::Color& WaterColor() const { return waterColor; }
    const Engine::Color& WaterFoamColor() const { return waterFoamColor; }
    const Engine::Color& WaterDepthColor() const { return waterDepthColor; }
    const Engine::Color& CubesColor() const { return cubesColor; }
    const Engine::Color& PlatformColor() const { return platformColor; }
    const Engine::Color& VerticalFogColor() const { return verticalFogColor; }
    Effects::Material* WaterMaterial() const { return waterMaterial.get(); }
    Effects::Material* CubesMaterial() const { return cubesMaterial.get(); }
    Effects::Material* PlatformMaterial() const { return platformMaterial.get(); }
    Effects::Material* VerticalFogMaterial() const { return verticalFogMaterial.get(); }
    static void Describe(Engine::TypeBuilder<ThemeColorSettingsScriptable>& t);

private:
    Engine::Color skyboxTopColor = Engine::Color::white;
    Engine::Color skyboxMidColor = Engine::Color::white;
    Engine::Color skyboxBottomColor = Engine::Color::white;
    Engine::Color fogColor = Engine::Color::white;
    Engine::Color waterColor = Engine::Color::white;
    Engine::Color waterFoamColor = Engine::Color::white;
    Engine::Color waterDepthColor = Engine::Color::white;
    Engine::Color cubesColor = Engine::Color::white;
    Engine::Color platformColor = Engine::Color::white;
    Engine::Color verticalFogColor = Engine::Color::white;
    Engine::Ref<Effects::Material> waterMaterial;
    Engine::Ref<Effects::Material> cubesMaterial;
    Engine::Ref<Effects::Material> platformMaterial;
    Engine::Ref<Effects::Material> verticalFogMaterial;
};

/// One entry of a theme: a colour set.
struct ThemeColorSettingsScriptables {
    static constexpr std::string_view kTypeName = "HalvixGames.ThemeColorSettingsScriptables";
    Engine::Ref<ThemeColorSettingsScriptable> themeColorSettingsScriptable;
    static void Describe(Engine::TypeBuilder<ThemeColorSettingsScriptables>& t);
};

/// One theme (designer data asset): its decoration group's name, its icon and one colour set per level.
class ThemeOrderItem : public Engine::ScriptableObject {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.ThemeOrderItem";
    const std::string& ThemeName() const { return themeName; }
    const Engine::Sprite& ThemeIcon() const { return themeIcon; }
    std::vector<ThemeColorSettingsScriptables>& ThemeColorSettingsScriptablesList() { return themeColorSettingsScriptables; }
    const std::vector<ThemeColorSettingsScriptables>& ThemeColorSettingsScriptablesList() const { return themeColorSettingsScriptables; }
    void SetThemeName(std::string value) { themeName = std::move(value); }
    static void Describe(Engine::TypeBuilder<ThemeOrderItem>& t);

private:
    std::string themeName;
    Engine::Sprite themeIcon;
    std::vector<ThemeColorSettingsScriptables> themeColorSettingsScriptables;
};

/// A prepared order of themes (designer data asset).
class ThemeOrder : public Engine::ScriptableObject {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.ThemeOrder";
    /// The themes in play order (entries read null when missing).
    std::vector<Engine::Ref<ThemeOrderItem>>& ThemeOrderItems() { return themeOrderItems; }
    const std::vector<Engine::Ref<ThemeOrderItem>>& ThemeOrderItems() const { return themeOrderItems; }
    static void Describe(Engine::TypeBuilder<ThemeOrder>& t);

private:
    std::vector<Engine::Ref<ThemeOrderItem>> themeOrderItems;
};

/// Marks the root of one theme's decoration group.
class ThemeBase : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.ThemeBase";
    const std::string& ThemeName() const { return themeName; }
    void SetThemeName(std::string value) { themeName = std::move(value); }
    static void Describe(Engine::TypeBuilder<ThemeBase>& t);

private:
    std::string themeName;
};

class Theme : public ThemeBase {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Theme";
    static void Describe(Engine::TypeBuilder<Theme>& t);
};

/// One per game scene, above every theme group: shows one group and applies one colour set.
class ThemeController : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.ThemeController";
    static constexpr std::string_view kTopColor = "_TopColor";
    static constexpr std::string_view kMidColor = "_MidColor";
    static constexpr std::string_view kBotColor = "_BotColor";
    static constexpr std::string_view kWaterColor = "_WaterColor";
    static constexpr std::string_view kFoamColor = "_FoamColor";
    static constexpr std::string_view kDepthColor = "_DepthColor";

    /// Collects the groups, shows the one named themeName (exact; none matches: all hidden), applies the
    /// colour set's materials and starts the sky and fog recolouring (each waits for a sky material). A null
    /// set only switches the groups.
    void Init(const std::string& themeName, ThemeColorSettingsScriptable* themeColorSettingsScriptable);
    /// Editing aid: every group's name becomes its object's name.
    void SetThemeNameButton();

    ThemeBase* CurrentThemeBase() const { return currentThemeBase.get(); }
    ThemeColorSettingsScriptable* CurrentThemeColorSettingsScriptable() const { return currentThemeColorSettingsScriptable.get(); }
    const std::vector<Engine::Ref<ThemeBase>>& AllThemes() const { return allThemes; }

    static void Describe(Engine::TypeBuilder<ThemeController>& t);

private:
    Tasks::Routine RecolourSky();
    Tasks::Routine RecolourFog();

    Engine::Ref<ThemeBase> currentThemeBase;
    Engine::Ref<ThemeColorSettingsScriptable> currentThemeColorSettingsScriptable;
    std::vector<Engine::Ref<ThemeBase>> allThemes;
};

/// What the level progress strip shows of the theme.
struct ThemeServiceInformationDataToBeTransfer {
    Engine::Sprite firstThemeIcon;
    Engine::Sprite secondThemeIcon;
    /// T: the number of levels of the current theme.
    int totalNumberOfLevels = 0;
    /// c: the current level's position inside the theme, from 1 (0 before the first Init).
    int currentLevelNumber = 0;
};

class ThemeService : public BaseService<ThemeService> {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.ThemeService";
    using StripReceiver = std::function<void(const ThemeServiceInformationDataToBeTransfer&)>;

    /// Picks this level's theme and colour set, has the scene's controller apply them and hands the strip
    /// its record. Nothing without a controller; an order without colour sets logs an error and applies
    /// nothing. Called by the game manager when the game scene starts.
    void Init();

    /// The order the setting picks (order 0, logged, for an index outside the list; null without orders).
    ThemeOrder* CurrentThemeOrder() const;
    /// Row + 1, or 0 past the last theme.
    int NextThemeOrderRowIndex() const;
    /// The number of colour sets over all themes of the current order.
    int GetTotalThemeLevelCount() const;
    /// Sets row and column from the level number (modulo the total); both keep their values when the
    /// total is 0.
    void SetThemeOrderRowAndColumnIndex();

    ThemeOrderItem* CurrentThemeOrderItem() const { return currentThemeOrderItem.get(); }
    ThemeOrderItem* NextThemeOrderItem() const { return nextThemeOrderItem.get(); }
    ThemeColorSettingsScriptable* CurrentThemeColorSettingsScriptable() const { return currentThemeColorSettingsScriptable.get(); }
    int CurrentLevelIndex() const { return currentLevelIndex; }
    int ThemeOrderRowIndex() const { return themeOrderRowIndex; }
    int ThemeOrderColumnIndex() const { return themeOrderColumnIndex; }
    /// The record of the last Init (zeros before).
    const ThemeServiceInformationDataToBeTransfer& Information() const { return information; }
    std::vector<Engine::Ref<ThemeOrder>>& AllThemeOrder() { return allThemeOrder; }
    ::HalvixGames::LevelService* LevelService() const;

    /// Where Init hands the strip's record (the home menu's progress strip sets it). Process-wide; an
    /// empty function clears it.
    static void SetStripReceiver(StripReceiver receiver);

    static void Describe(Engine::TypeBuilder<ThemeService>& t);

private:
    Engine::Ref<ThemeOrderItem> currentThemeOrderItem;
    Engine::Ref<ThemeOrderItem> nextThemeOrderItem;
    Engine::Ref<ThemeColorSettingsScriptable> currentThemeColorSettingsScriptable;
    std::vector<Engine::Ref<ThemeOrder>> allThemeOrder;
    mutable Engine::Ref<::HalvixGames::LevelService> _levelService;
    Engine::Ref<ThemeController> themeController;
    int currentLevelIndex = 0;
    int themeOrderRowIndex = 0;
    int themeOrderColumnIndex = 0;
    ThemeServiceInformationDataToBeTransfer information;
    mutable bool badIndexLogged = false;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::ThemeColorSettingsScriptable);
HX_REGISTER(HalvixGames::ThemeColorSettingsScriptables);
HX_REGISTER(HalvixGames::ThemeOrderItem);
HX_REGISTER(HalvixGames::ThemeOrder);
HX_REGISTER(HalvixGames::ThemeBase);
HX_REGISTER(HalvixGames::Theme);
HX_REGISTER(HalvixGames::ThemeController);
HX_REGISTER(HalvixGames::ThemeService);

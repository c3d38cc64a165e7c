/*
 * Chooses a theme and colour set from the level number and applies them to the scene.
 * ThemeService::Init treats the colour sets of the current order as one long cycle, turns the
 * level number into a theme row and a set column, and passes the result to ThemeController. The
 * controller shows the matching group of objects and recolours the materials, while sky and fog
 * follow in routines that wait until the scene has a skybox. Last, the service reports icons and
 * progress to a receiver shared by the whole process, which must be registered before Init to get
 * that report.
 */
#include "economy/Themes.h"

#include <cstdint>

#include "effects/render_settings.h"  // the scene component that brings the sky the themes recolour
#include "engine/gameobject.h"
#include "engine/log.h"
#include "engine/text.h"
#include "foundation/Halvix.h"
#include "foundation/SceneSearch.h"
#include "foundation/LevelService.h"
#include "framework/HalvixFrameworkSettings.h"
#include "runner/RunnerSettingsSource.h"
#include "tasks/waits.h"

namespace HalvixGames {

namespace {

// A local static is built on first use, so registering works at any point of start-up. Returning a
// reference lets the setter replace the one stored function.
ThemeService::StripReceiver& Receiver() {
    static ThemeService::StripReceiver receiver;
    return receiver;
}

// Both recolour routines wait on this condition before they touch the render settings.
bool HasSky() { return Effects::RenderSettings::skybox() != nullptr; }

}  // namespace

void ThemeColorSettingsScriptable::Describe(Engine::TypeBuilder<ThemeColorSettingsScriptable>& t) {
    using S = ThemeColorSettingsScriptable;
    t.Name(std::string(kTypeName))
        .Field("skyboxTopColor", &S::skyboxTopColor)
        .Field("skyboxMidColor", &S::skyboxMidColor)
        .Field("skyboxBottomColor", &S::skyboxBottomColor)
        .Field("fogColor", &S::fogColor)
        .Field("waterColor", &S::waterColor)
        .Field("waterFoamColor", &S::waterFoamColor)
        .Field("waterDepthColor", &S::waterDepthColor)
        .Field("cubesColor", &S::cubesColor)
        .Field("platformColor", &S::platformColor)
        .Field("verticalFogColor", &S::verticalFogColor)
        .Field("waterMaterial", &S::waterMaterial)
        .Field("cubesMaterial", &S::cubesMaterial)
        .Field("platformMaterial", &S::platformMaterial)
        .Field("verticalFogMaterial", &S::verticalFogMaterial);
}

void ThemeColorSettingsScriptables::Describe(Engine::TypeBuilder<ThemeColorSettingsScriptables>& t) {
    t.Name(std::string(kTypeName))
        .Field("themeColorSettingsScriptable", &ThemeColorSettingsScriptables::themeColorSettingsScriptable);
}

void ThemeOrderItem::Describe(Engine::TypeBuilder<ThemeOrderItem>& t) {
    t.Name(std::string(kTypeName))
        .Field("themeName", &ThemeOrderItem::themeName)
        .Field("themeIcon", &ThemeOrderItem::themeIcon)
        .Field("themeColorSettingsScriptables", &ThemeOrderItem::themeColorSettingsScriptables);
}

void ThemeOrder::Describe(Engine::TypeBuilder<ThemeOrder>& t) {
    t.Name(std::string(kTypeName)).Field("themeOrderItems", &ThemeOrder::themeOrderItems);
}

void ThemeBase::Describe(Engine::TypeBuilder<ThemeBase>& t) {
    t.Name(std::string(kTypeName)).Field("themeName", &ThemeBase::themeName);
}

// Theme adds no fields of its own; themeName comes in through the described base.
void Theme::Describe(Engine::TypeBuilder<Theme>& t) { t.Name(std::string(kTypeName)).Base<ThemeBase>(); }

// --- ThemeController ---

void ThemeController::Init(const std::string& themeName, ThemeColorSettingsScriptable* themeColorSettingsScriptable) {
    // The groups are gathered afresh on each call, so objects added or removed since the last one
    // are taken into account.
    allThemes.clear();
    for (ThemeBase* group : GetComponentsInChildren<ThemeBase>(true)) allThemes.emplace_back(group);
    currentThemeBase = nullptr;
    // Names must match exactly, and the first match wins. If none matches, the current group stays
    // null and the loop further down switches every group off.
    for (const Engine::Ref<ThemeBase>& group : allThemes)
        if (group && group->ThemeName() == themeName) {
            currentThemeBase = group;
            break;
        }
    // This must be stored before the routines start, because they read the colour set from the
    // member and not from a parameter.
    currentThemeColorSettingsScriptable = themeColorSettingsScriptable;
    if (themeColorSettingsScriptable != nullptr) {
        Tasks::StartRoutine(this, RecolourSky());
        Tasks::StartRoutine(this, RecolourFog());
    }
    for (const Engine::Ref<ThemeBase>& group : allThemes)
        if (group) group->gameObject()->SetActive(group.get() == currentThemeBase.get());
    const ThemeColorSettingsScriptable* set = themeColorSettingsScriptable;
    if (set == nullptr) return;
    // Unlike the sky, these materials are recoloured in place, so the colours stay on them until
    // something writes new ones. A material left unset in the theme is skipped.
    if (Effects::Material* water = set->WaterMaterial()) {
        water->SetColor(kWaterColor, set->WaterColor());
        water->SetColor(kFoamColor, set->WaterFoamColor());
        water->SetColor(kDepthColor, set->WaterDepthColor());
    }
    if (Effects::Material* cubes = set->CubesMaterial()) cubes->SetColor(set->CubesColor());
    if (Effects::Material* platform = set->PlatformMaterial()) platform->SetColor(set->PlatformColor());
    if (Effects::Material* fog = set->VerticalFogMaterial()) fog->SetColor(set->VerticalFogColor());
}

Tasks::Routine ThemeController::RecolourSky() {
    co_await Tasks::WaitUntil(HasSky);
    // The set is read after the wait. If Init ran again in the meantime, this routine applies the
    // newer theme's colours.
    const ThemeColorSettingsScriptable* set = currentThemeColorSettingsScriptable.get();
    Effects::Material* copy = Effects::Material::CreateCopy(Effects::RenderSettings::skybox());
    if (set == nullptr || copy == nullptr) co_return;
    // The copy is installed so the sky material the scene brought stays as it was.
    Effects::RenderSettings::SetSkybox(copy);
    copy->SetColor(kBotColor, set->SkyboxBottomColor());
    copy->SetColor(kMidColor, set->SkyboxMidColor());
    copy->SetColor(kTopColor, set->SkyboxTopColor());
}

Tasks::Routine ThemeController::RecolourFog() {
    co_await Tasks::WaitUntil(HasSky);
    // The fog also takes the newest set, and waiting for a sky puts this after the scene's render
    // settings have arrived.
    if (const ThemeColorSettingsScriptable* set = currentThemeColorSettingsScriptable.get())
        Effects::RenderSettings::SetFogColor(set->FogColor());
}

void ThemeController::SetThemeNameButton() {
    // Copies the object names into the theme names, which are what Init compares with the
    // requested theme.
    for (ThemeBase* group : GetComponentsInChildren<ThemeBase>(true)) group->SetThemeName(group->gameObject()->name());
}

void ThemeController::Describe(Engine::TypeBuilder<ThemeController>& t) { t.Name(std::string(kTypeName)); }

// --- ThemeService ---

ThemeOrder* ThemeService::CurrentThemeOrder() const {
    if (allThemeOrder.empty()) return nullptr;
    const HalvixFrameworkSettings* settings = RunnerSettingsSource();
    // Without settings the first order is used.
    const std::int32_t index = settings ? settings->ThemeOrderIndex() : 0;
    if (index < 0 || static_cast<std::size_t>(index) >= allThemeOrder.size()) {
        // This method runs several times during one Init, so the flag limits the warning to one
        // for the life of the service. Negative indices and those past the end both fall back to
        // order 0.
        if (badIndexLogged) return allThemeOrder.front().get();
        badIndexLogged = true;
        Engine::Debug::LogWarning(Engine::Format("ThemeService: theme order index {0} names no theme order; order 0 is used", index));
        return allThemeOrder.front().get();
    }
    return allThemeOrder[static_cast<std::size_t>(index)].get();
}

int ThemeService::NextThemeOrderRowIndex() const {
    const ThemeOrder* order = CurrentThemeOrder();
    const int count = order ? static_cast<int>(order->ThemeOrderItems().size()) : 0;
    // The row after the last is the first again: with three rows, 0 gives 1 and 2 gives 0. A
    // missing or empty order gives 0.
    return themeOrderRowIndex + 1 >= count ? 0 : themeOrderRowIndex + 1;
}

int ThemeService::GetTotalThemeLevelCount() const {
    const ThemeOrder* order = CurrentThemeOrder();
    if (order == nullptr) return 0;
    int total = 0;
    // Empty entries add nothing, just as in the row search below. The two must count alike, or an
    // index below the total could fail to land in a row.
    for (const Engine::Ref<ThemeOrderItem>& theme : order->ThemeOrderItems())
        if (theme) total += static_cast<int>(theme->ThemeColorSettingsScriptablesList().size());
    return total;
}

void ThemeService::SetThemeOrderRowAndColumnIndex() {
    const ::HalvixGames::LevelService* levels = LevelService();
    const int n = levels ? levels->CurrentLevelNumber() : 0;
    const int total = GetTotalThemeLevelCount();
    // Leaves the old indices alone and avoids a modulo by zero; past this point the order is known
    // to exist.
    if (total <= 0) return;
    // A negative level number (a bad save) still lands inside the cycle.
    currentLevelIndex = ((n % total) + total) % total;
    const ThemeOrder* order = CurrentThemeOrder();
    int position = 0;
    for (std::size_t row = 0; row < order->ThemeOrderItems().size(); ++row) {
        const ThemeOrderItem* theme = order->ThemeOrderItems()[row].get();
        const int sets = theme ? static_cast<int>(theme->ThemeColorSettingsScriptablesList().size()) : 0;
        // With themes of 3 and 2 sets, index 4 is not below 3, so position moves to 3; then 4 < 5
        // selects row 1, column 1. A theme without sets has an empty range and can never be
        // chosen.
        if (currentLevelIndex < position + sets) {
            themeOrderRowIndex = static_cast<int>(row);
            themeOrderColumnIndex = currentLevelIndex - position;
            return;
        }
        position += sets;
    }
}

void ThemeService::Init() {
    themeController = FindFirstObjectOfType<ThemeController>(true);
    ThemeController* controller = themeController.get();
    // A scene without a controller has no themes to apply, and the receiver is not called either.
    if (controller == nullptr) return;
    // This check makes the accesses below valid: a positive total means there is an order, and
    // that the chosen row holds a theme with at least one set.
    if (GetTotalThemeLevelCount() <= 0) {
        Engine::Debug::LogError("ThemeService: the theme order has no colour sets; no theme is applied");
        return;
    }
    // The row and column must be worked out before any of the lookups below, the next row
    // included.
    SetThemeOrderRowAndColumnIndex();
    ThemeOrder* order = CurrentThemeOrder();
    std::vector<Engine::Ref<ThemeOrderItem>>& themes = order->ThemeOrderItems();
    currentThemeOrderItem = themes[static_cast<std::size_t>(themeOrderRowIndex)];
    nextThemeOrderItem = themes[static_cast<std::size_t>(NextThemeOrderRowIndex())];
    ThemeOrderItem* current = currentThemeOrderItem.get();
    currentThemeColorSettingsScriptable =
        current->ThemeColorSettingsScriptablesList()[static_cast<std::size_t>(themeOrderColumnIndex)].themeColorSettingsScriptable;
    controller->Init(current->ThemeName(), currentThemeColorSettingsScriptable.get());

    // Starting from an empty record keeps the second icon of an earlier level from staying when
    // the next entry is empty.
    information = {};
    information.firstThemeIcon = current->ThemeIcon();
    if (const ThemeOrderItem* next = nextThemeOrderItem.get()) information.secondThemeIcon = next->ThemeIcon();
    information.totalNumberOfLevels = static_cast<int>(current->ThemeColorSettingsScriptablesList().size());
    // The column counts from 0 and the display from 1, so column 1 of a theme with 2 sets reads as
    // level 2 of 2.
    information.currentLevelNumber = themeOrderColumnIndex + 1;
    // An empty receiver is skipped, since calling an empty std::function throws.
    if (Receiver()) Receiver()(information);
}

::HalvixGames::LevelService* ThemeService::LevelService() const {
    if (!_levelService) _levelService = Halvix::GetService<::HalvixGames::LevelService>();
    return _levelService.get();
}

void ThemeService::SetStripReceiver(StripReceiver receiver) { Receiver() = std::move(receiver); }

void ThemeService::Describe(Engine::TypeBuilder<ThemeService>& t) {
    t.Name(std::string(kTypeName)).Field("allThemeOrder", &ThemeService::allThemeOrder);
}

}  // namespace HalvixGames

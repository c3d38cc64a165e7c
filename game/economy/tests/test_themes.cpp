// Level colour themes: the theme and colour set of a level number, the strip's record, the controller's
// groups and colours, and the theme-order setting (a bad index uses order 0).

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "economy/Themes.h"
#include "effects/material.h"
#include "engine/engine.h"
#include "foundation/Halvix.h"
#include "foundation/LevelService.h"
#include "framework/HalvixFrameworkSettings.h"
#include "runner/HairType.h"
#include "runner/RunnerSettingsSource.h"
#include "test_support/fields.h"
#include "test_support/game_state.h"
#include "economy_levels.h"

using namespace HalvixGames;

namespace {

// Runs ThemeService::Init against small hand-built theme orders and reads back what reached the
// service, the controller, the strip receiver, the materials and the render settings. The
// constructor rebuilds process-wide state before each test, because the level number, order index,
// strip receiver, fog and skybox outlive a single test. A test picks the level and order index,
// builds the objects with Service(), then calls Init, so those choices must be made first. Set ids
// travel through asset names and colour values, which lets an assertion tell exactly which set was
// applied.
class HalvixThemes : public ::testing::Test {
protected:
    HalvixThemes() {
        // The reset comes before MakeLevelService, and SetLevel comes after it, since SetLevel
        // goes through the LevelService that Halvix hands out.
        TestSupport::ResetProcessState();
        TestSupport::MakeLevelService(HairType::Porch, false);
        // The level number may come from a save an earlier test wrote: every test starts on the first level.
        SetLevel(0);
        SetOrderIndex(0);
        // The render settings are scene-wide: each test starts without a sky and with grey fog.
        Effects::RenderSettings::SetSkybox(nullptr);
        // Mid grey matches no colour made by Set(), whose fog has zero green and blue, so
        // unchanged fog can be told from applied fog.
        Effects::RenderSettings::SetFogColor(Engine::Color(0.5f, 0.5f, 0.5f, 1.0f));
    }
    ~HalvixThemes() override {
        SetOrderIndex(0);
        // The receiver is static and the tests' lambdas capture locals by reference, so it is
        // dropped before another test can reach it.
        ThemeService::SetStripReceiver(nullptr);
        TestSupport::ResetProcessState();
    }

    // The field is written through the type registry by its name, so renaming _themeOrderIndex
    // breaks this helper. A failed ASSERT leaves only this function; the calling test carries on.
    static void SetOrderIndex(int index) {
        HalvixFrameworkSettings* settings = RunnerSettingsSource();
        ASSERT_NE(settings, nullptr);
        ASSERT_TRUE(Engine::Registry::TypeOf<HalvixFrameworkSettings>()->FindField("_themeOrderIndex")->Set(*settings, index));
    }
    static void SetLevel(int number) { Halvix::GetService<LevelService>()->SetCurrentLevelNumber(number); }

    /// A colour set whose fog colour tells it apart (r = id / 100), recolouring the given materials.
    ThemeColorSettingsScriptable* Set(int id) {
        // Each colour carries v in a different pattern of channels, so swapped fields show up. Id
        // 11 gives v = 0.11: fog (0.11, 0, 0), water (0, 0.11, 0), cubes (0.11, 0.11, 0). All sets
        // point at the same two materials, as the tests read the result from there.
        auto* set = Engine::ScriptableObject::CreateInstance<ThemeColorSettingsScriptable>();
        set->SetName("Set" + std::to_string(id));
        const float v = static_cast<float>(id) / 100.0f;
        TestSupport::SetField(*set, "fogColor", std::vector<float>{v, 0, 0, 1});
        TestSupport::SetField(*set, "skyboxTopColor", std::vector<float>{v, 1, 0, 1});
        TestSupport::SetField(*set, "skyboxBottomColor", std::vector<float>{0, 0, v, 1});
        TestSupport::SetField(*set, "waterColor", std::vector<float>{0, v, 0, 1});
        TestSupport::SetField(*set, "cubesColor", std::vector<float>{v, v, 0, 1});
        TestSupport::SetRef(*set, "waterMaterial", water_);
        TestSupport::SetRef(*set, "cubesMaterial", cubes_);
        return set;
    }

    /// A theme named name with `sets` colour sets numbered from firstId.
    ThemeOrderItem* Theme(const std::string& name, int sets, int firstId) {
        // The icon is named after the theme, "Beach" giving "BeachIcon", so the strip's two icons
        // can be traced to their themes. Zero sets leaves the list empty, which the last test
        // relies on.
        auto* theme = Engine::ScriptableObject::CreateInstance<ThemeOrderItem>();
        theme->SetThemeName(name);
        TestSupport::SetField(*theme, "themeIcon", nlohmann::json{{"name", name + "Icon"}});
        for (int i = 0; i < sets; ++i) theme->ThemeColorSettingsScriptablesList().push_back({Set(firstId + i)});
        return theme;
    }

    static ThemeOrder* Order(std::vector<ThemeOrderItem*> themes) {
        auto* order = Engine::ScriptableObject::CreateInstance<ThemeOrder>();
        for (ThemeOrderItem* theme : themes) order->ThemeOrderItems().emplace_back(theme);
        return order;
    }

    /// The themes of 3, 2 and 4 sets (ids 0-2, 10-11, 20-23), and a controller with a group per theme.
    ThemeService* Service(std::vector<ThemeOrder*> extraOrders = {}) {
        // Builds everything but does not call Init, so a caller can still replace the orders. The
        // standard order takes index 0 and extraOrders follow from index 1.
        Engine::GameObject* controllerObject = Engine::GameObject::Create("Themes");
        controller_ = controllerObject->AddComponent<ThemeController>();
        for (const char* name : {"Forest", "Beach", "Snow"}) {
            Engine::GameObject* group = Engine::GameObject::Create(name, controllerObject->transform());
            // Groups start hidden, so one found active afterwards was switched on by the
            // controller.
            group->SetActive(false);
            // The qualified name is needed because Theme alone means the fixture's own method
            // here.
            group->AddComponent<::HalvixGames::Theme>()->SetThemeName(name);
        }
        auto* service = Engine::GameObject::Create("ThemeService")->AddComponent<ThemeService>();
        service->AllThemeOrder().emplace_back(Order({Theme("Forest", 3, 0), Theme("Beach", 2, 10), Theme("Snow", 4, 20)}));
        for (ThemeOrder* order : extraOrders) service->AllThemeOrder().emplace_back(order);
        return service;
    }

    // A controller without a current group gives an empty string, so a comparison fails cleanly
    // instead of dereferencing null.
    static std::string Group(const ThemeController* controller) {
        const ThemeBase* current = controller->CurrentThemeBase();
        return current ? current->ThemeName() : "";
    }

    // Declared first, so the runtime exists before the materials below are created and is
    // destroyed after the other members.
    Engine::Runtime runtime_;
    Engine::LogCapture log_;
    Effects::Material* water_ = Effects::Material::Create("Water");
    Effects::Material* cubes_ = Effects::Material::Create("Cubes");
    ThemeController* controller_ = nullptr;
};

TEST_F(HalvixThemes, TheLevelNumberWalksTheSetsOfEachThemeThenWraps) {
    struct Case {
        int level;
        int row, column, nextRow;
        const char* group;
        int set;
        int stripPosition, stripTotal;
    };
    // The three themes hold 3 + 2 + 4 = 9 sets. Level 5 passes the 3 and the 2 and lands on row 2,
    // column 0; level 28 leaves 1 after dividing by 9, so Forest's second set. The strip position
    // is the column plus one.
    const Case cases[] = {
        {0, 0, 0, 1, "Forest", 0, 1, 3},   // a new player
        {2, 0, 2, 1, "Forest", 2, 3, 3},
        {3, 1, 0, 2, "Beach", 10, 1, 2},
        {4, 1, 1, 2, "Beach", 11, 2, 2},
        {5, 2, 0, 0, "Snow", 20, 1, 4},
        {8, 2, 3, 0, "Snow", 23, 4, 4},    // the last set shows the first theme as next
        {9, 0, 0, 1, "Forest", 0, 1, 3},   // the total starts the cycle again
        {28, 0, 1, 1, "Forest", 1, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        SetLevel(c.level);
        ThemeService* service = Service();
        std::optional<ThemeServiceInformationDataToBeTransfer> strip;
        // Installed before Init, which delivers the record. Each pass installs a new lambda
        // because strip lives only for that pass.
        ThemeService::SetStripReceiver([&strip](const ThemeServiceInformationDataToBeTransfer& record) { strip = record; });
        service->Init();
        EXPECT_EQ(service->ThemeOrderRowIndex(), c.row);
        EXPECT_EQ(service->ThemeOrderColumnIndex(), c.column);
        EXPECT_EQ(service->NextThemeOrderRowIndex(), c.nextRow);
        EXPECT_EQ(service->CurrentThemeColorSettingsScriptable()->name(), "Set" + std::to_string(c.set));
        EXPECT_EQ(Group(controller_), c.group);
        for (const Engine::Ref<ThemeBase>& group : controller_->AllThemes())
            EXPECT_EQ(group->gameObject()->activeSelf(), group->ThemeName() == c.group) << group->ThemeName();
        ASSERT_TRUE(strip.has_value());
        EXPECT_EQ(strip->currentLevelNumber, c.stripPosition);
        EXPECT_EQ(strip->totalNumberOfLevels, c.stripTotal);
        EXPECT_EQ(strip->firstThemeIcon.name, std::string(c.group) + "Icon");
        EXPECT_EQ(strip->secondThemeIcon.name, service->NextThemeOrderItem()->ThemeName() + "Icon");
        // Both objects go and a frame passes before the next case builds its own pair, so cases do
        // not share a controller.
        Engine::Destroy(service->gameObject());
        Engine::Destroy(controller_->gameObject());
        runtime_.Step();
    }
}

TEST_F(HalvixThemes, TheColourSetRecoloursTheSharedMaterialsAndACopyOfTheSky) {
    // Level 4 is row 1, column 1: set 11, hence the 0.11 in the expected colours.
    SetLevel(4);
    ThemeService* service = Service();
    auto* sky = Effects::Material::Create("Sky");
    sky->SetColor(ThemeController::kTopColor, Engine::Color::black);
    service->Init();
    EXPECT_EQ(water_->GetColor(ThemeController::kWaterColor), Engine::Color(0, 0.11f, 0, 1));
    EXPECT_EQ(cubes_->color(), Engine::Color(0.11f, 0.11f, 0, 1));

    // The sky and the fog wait for the scene's sky material.
    runtime_.RunFrames(3);
    // Several frames without a sky must leave both the skybox and the fog untouched.
    EXPECT_EQ(Effects::RenderSettings::skybox(), nullptr);
    const Engine::Color fogBefore = Effects::RenderSettings::fogColor();
    EXPECT_NE(fogBefore, Engine::Color(0.11f, 0, 0, 1));
    Effects::RenderSettings::SetSkybox(sky);
    runtime_.RunFrames(2);
    Effects::Material* installed = Effects::RenderSettings::skybox();
    ASSERT_NE(installed, nullptr);
    EXPECT_NE(installed, sky);
    EXPECT_EQ(installed->GetColor(ThemeController::kTopColor), Engine::Color(0.11f, 1, 0, 1));
    EXPECT_EQ(installed->GetColor(ThemeController::kBotColor), Engine::Color(0, 0, 0.11f, 1));
    EXPECT_EQ(sky->GetColor(ThemeController::kTopColor), Engine::Color::black) << "the scene's own sky stays as it was";
    EXPECT_EQ(Effects::RenderSettings::fogColor(), Engine::Color(0.11f, 0, 0, 1));
}

TEST_F(HalvixThemes, TheOrderSettingSwitchesOrdersAndABadIndexUsesOrderZero) {
    // Shared by all four cases: destroying a service's object leaves this order usable.
    ThemeOrder* snowFirst = Order({Theme("Snow", 1, 40), Theme("Forest", 1, 50)});
    struct Case {
        int index;
        const char* group;
        bool warned;
    };
    // With two orders the valid indexes are 0 and 1, so 2 tests just past the end and -1 just
    // below the start.
    const Case cases[] = {{0, "Forest", false}, {1, "Snow", false}, {2, "Forest", true}, {-1, "Forest", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // Cleared per case so that an earlier case's warning is not counted again.
        log_.Clear();
        SetOrderIndex(c.index);
        ThemeService* service = Service({snowFirst});
        service->Init();
        EXPECT_EQ(Group(controller_), c.group);
        int warnings = 0;
        for (const Engine::LogLine& line : log_.lines())
            if (line.message.find("names no theme order") != std::string::npos) ++warnings;
        EXPECT_EQ(warnings, c.warned ? 1 : 0);
        Engine::Destroy(service->gameObject());
        Engine::Destroy(controller_->gameObject());
        runtime_.Step();
    }
}

TEST_F(HalvixThemes, OneThemeIsItsOwnNextAndAnUnknownNameHidesEveryGroup) {
    SetLevel(1);
    ThemeService* service = Service();
    service->AllThemeOrder().clear();
    // The only theme has two sets and no matching group. Level 1 picks its second set, id 61,
    // which gives the 0.61 below.
    service->AllThemeOrder().emplace_back(Order({Theme("Desert", 2, 60)}));
    service->Init();
    EXPECT_EQ(service->NextThemeOrderItem(), service->CurrentThemeOrderItem());
    EXPECT_EQ(service->ThemeOrderColumnIndex(), 1);
    EXPECT_EQ(controller_->CurrentThemeBase(), nullptr);
    for (const Engine::Ref<ThemeBase>& group : controller_->AllThemes()) EXPECT_FALSE(group->gameObject()->activeSelf());
    EXPECT_EQ(water_->GetColor(ThemeController::kWaterColor), Engine::Color(0, 0.61f, 0, 1)) << "colours still apply";
}

TEST_F(HalvixThemes, NoControllerOrNoColourSetsAppliesNothing) {
    // No controller has been created at this point, so Init must leave the current theme null and
    // send no record.
    auto* bare = Engine::GameObject::Create("ThemeService")->AddComponent<ThemeService>();
    bare->AllThemeOrder().emplace_back(Order({Theme("Forest", 1, 0)}));
    bool handed = false;
    ThemeService::SetStripReceiver([&handed](const ThemeServiceInformationDataToBeTransfer&) { handed = true; });
    bare->Init();
    EXPECT_EQ(bare->CurrentThemeOrderItem(), nullptr);
    EXPECT_FALSE(handed);

    // This time a controller exists, but the order holds no sets to place a level on. The same
    // handed flag covers both halves.
    ThemeService* empty = Service();
    empty->AllThemeOrder().clear();
    empty->AllThemeOrder().emplace_back(Order({Theme("Forest", 0, 0)}));
    empty->Init();
    EXPECT_TRUE(log_.Contains("the theme order has no colour sets"));
    EXPECT_EQ(empty->CurrentThemeOrderItem(), nullptr);
    EXPECT_FALSE(handed);
}

}  // namespace

// The home menu's level progress strip: the slots of the current theme with their numbers and state
// backgrounds, special levels shown by icon, the level set wrapping at its end, and the "Level {0}" label.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/template.h"
#include "engine/ui.h"
#include "foundation/Halvix.h"
#include "foundation/LevelService.h"
#include "foundation/LevelSets.h"
#include "foundation/Levels.h"
#include "interface/LevelProgressStrip.h"
#include "test_support/fields.h"
#include "test_support/game_state.h"

using namespace HalvixGames;
using Engine::GameObject;
using Engine::Sprite;

namespace {

// A level service whose current number and level set are plain members, so a test chooses both
// directly. The number counts from zero, while the strip and the label show it counted from one.
class StripLevels : public LevelService {
public:
    int number = 0;
    LevelSetData set;
    int CurrentLevelNumber() const override { return number; }
    LevelSetData* CurrentLevelSet() override { return &set; }
    // Calls the base of LevelService by name and so skips LevelService's own initialization; only
    // the general service setup runs, and the test's number and set are left alone.
    void Initialize() override { BaseService<LevelService>::Initialize(); }
};

// Only the name matters to the tests, which compare sprites by it. The pivot is the centre of the
// 64 by 64 picture.
Sprite Named(const char* name) { return Sprite{name, Engine::Vector2(64, 64), Engine::Vector2(32, 32), {}}; }

// What makes a level special on the strip. With all three false the level is ordinary and shows
// its number.
struct Flags {
    bool chest = false;
    bool vip = false;
    bool hair = false;
};

}  // namespace

HX_REGISTER(StripLevels);

// The strip is put together by hand from small templates. A test fills the level set with Levels,
// builds the strip with Build and reads it back with Strip as one text line per copy, so a whole
// strip is compared in a single assertion.
class LevelStrip : public ::testing::Test {
protected:
    LevelStrip() {
        TestSupport::ResetProcessState();
        levels_ = GameObject::Create("LevelService")->AddComponent<StripLevels>();

        Engine::Template* slot = Engine::Template::Create("LevelIndicator");
        // Gives each part a rectangle first and returns the object, so the caller can add the
        // image or label and store it by field name in the same statement.
        const auto child = [](GameObject* parent, const char* name) {
            GameObject* go = GameObject::Create(name, parent->transform());
            go->AddComponent<Engine::RectTransform>();
            return go;
        };
        auto* slotController = slot->root()->AddComponent<LevelIndicatorController>();
        TestSupport::SetRef(*slotController, "indicatorImage", child(slot->root(), "Icon")->AddComponent<Engine::Image>());
        TestSupport::SetRef(*slotController, "backgroundImage", child(slot->root(), "Background")->AddComponent<Engine::Image>());
        TestSupport::SetRef(*slotController, "indicatorText", child(slot->root(), "Number")->AddComponent<Engine::TextLabel>());

        Engine::Template* theme = Engine::Template::Create("ThemeIndicator");
        auto* themeController = theme->root()->AddComponent<ThemeIndicatorController>();
        TestSupport::SetRef(*themeController, "themeImage", child(theme->root(), "Icon")->AddComponent<Engine::Image>());
        TestSupport::SetRef(*themeController, "backgroundImage", child(theme->root(), "Background")->AddComponent<Engine::Image>());

        Engine::Template* dash = Engine::Template::Create("Dash");

        GameObject* panel = GameObject::Create("ThemePanel");
        // The panel stays inactive until its templates, sprites and layout parent are all set; it
        // then wakes with everything in place.
        panel->SetActive(false);
        strip_ = panel->AddComponent<ThemePanelController>();
        TestSupport::SetRef(*strip_, "levelIndicatorControllerTemplate", slotController);
        TestSupport::SetRef(*strip_, "themeIndicatorControllerTemplate", themeController);
        TestSupport::SetRef(*strip_, "dashObject", dash->root());
        strip_->SetLayoutParent(GameObject::Create("Layout", panel->transform())->transform());
        // Each sprite is named after the field it goes into, so a line such as currentLevelSprite
        // in the expected strip says directly which field was used.
        for (const char* field : {"nextLevelSprite", "currentLevelSprite", "completedLevelSprite", "nextThemeSprite", "currentThemeSprite"})
            TestSupport::SetField(*strip_, field, nlohmann::json{{"name", field}, {"size", {80, 80}}, {"pivot", {40, 40}}});
        // Each entry is an id with a plain and a second sprite. The tests show the second one on
        // special levels already completed or being played, and the plain one on those still to
        // come. Numbered slots use the plain Default sprite in all states.
        strip_->LevelIndicatorDataList() = {
            {"Chest", Named("chest"), Named("chest-open")},
            {"Vip", Named("vip"), Named("vip-on")},
            {"Hair", Named("hair-old"), Named("hair-old-on")},
            {"Hair", Named("hair"), Named("hair-on")},  // the last entry of an id counts
            {"Default", Named("number"), Named("number-on")},
        };
        panel->SetActive(true);
    }
    ~LevelStrip() override { TestSupport::ResetProcessState(); }

    void Levels(const std::vector<Flags>& flags) {
        // Emptying the set first lets a test call this again without piling up levels. Ids follow
        // the index: L0, L1 and so on.
        levels_->set.ClearLevels();
        for (size_t i = 0; i < flags.size(); ++i) {
            auto* level = Engine::ScriptableObject::CreateInstance<TemplateLevel>();
            TestSupport::SetField(*level, "id", "L" + std::to_string(i));
            TestSupport::SetField(*level, "hasPermanentAccessoryRewardedObject", flags[i].chest);
            TestSupport::SetField(*level, "vipHair", flags[i].vip);
            level->SetUnlockHairSkin(flags[i].hair);
            levels_->set.AddLevel(level);
        }
    }

    /// One line per copy under the layout parent: "theme:<icon>/<background>", "dash", or
    /// "slot:<text>|<icon or ->|<background or ->".
    std::vector<std::string> Strip() const {
        // A child is recognised by its controller, first theme and then slot, and whatever has
        // neither is written as a dash. A disabled image is written as a hyphen even if it still
        // holds a sprite.
        std::vector<std::string> lines;
        for (Engine::Transform* child : strip_->LayoutParent()->children()) {
            GameObject* go = child->gameObject();
            if (auto* theme = go->GetComponent<ThemeIndicatorController>()) {
                lines.push_back("theme:" + theme->ThemeImage()->spriteName() + "/" + theme->BackgroundImage()->spriteName());
            } else if (auto* slot = go->GetComponent<LevelIndicatorController>()) {
                const auto shown = [](const Engine::Image* image) {
                    return image->enabled() ? image->spriteName() : std::string("-");
                };
                lines.push_back("slot:" + slot->IndicatorText()->text() + "|" + shown(slot->IndicatorImage()) + "|" +
                                shown(slot->BackgroundImage()));
            } else {
                lines.push_back("dash");
            }
        }
        return lines;
    }

    void ClearStrip() {
        // The list is copied because destroying a child changes the parent's own list during the
        // loop. Destruction is immediate so that a strip built straight afterwards is read without
        // old copies in it.
        const std::vector<Engine::Transform*> children = strip_->LayoutParent()->children();
        for (Engine::Transform* child : children) Engine::DestroyImmediate(child->gameObject());
    }

    // The two positions count differently: current is the place within the theme and starts at
    // one, while the number in levels_ runs over all levels and starts at zero. The first slot is
    // therefore level number - (current - 1).
    void Build(int total, int current) {
        ThemeServiceInformationDataToBeTransfer record;
        record.firstThemeIcon = Named("beach");
        record.secondThemeIcon = Named("city");
        record.totalNumberOfLevels = total;
        record.currentLevelNumber = current;
        strip_->CreateLevelIndicators(record);
    }

    Engine::Runtime runtime_;
    Engine::LogCapture log_;
    StripLevels* levels_ = nullptr;
    ThemePanelController* strip_ = nullptr;
};

// For level number 7 at place 3 the theme starts at 7 - 2 = 5, so its five slots are labelled 6 to
// 10. The two before the current one are completed, the third is current and the rest are next.
TEST_F(LevelStrip, SlotsShowTheThemesLevelsWithTheirStateBackgrounds) {
    struct Case {
        const char* what;
        int levelNumber;
        int current;
        std::vector<std::string> slots;
    };
    const Case cases[] = {
        {"a new player", 0, 1,
         {"slot:1|number|currentLevelSprite", "slot:2|number|nextLevelSprite", "slot:3|number|nextLevelSprite",
          "slot:4|number|nextLevelSprite", "slot:5|number|nextLevelSprite"}},
        {"the third level of the second theme", 7, 3,
         {"slot:6|number|completedLevelSprite", "slot:7|number|completedLevelSprite", "slot:8|number|currentLevelSprite",
          "slot:9|number|nextLevelSprite", "slot:10|number|nextLevelSprite"}},
        {"the last level of a theme", 9, 5,
         {"slot:6|number|completedLevelSprite", "slot:7|number|completedLevelSprite", "slot:8|number|completedLevelSprite",
          "slot:9|number|completedLevelSprite", "slot:10|number|currentLevelSprite"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Twelve ordinary levels are more than the highest index used, 9, so none of these cases
        // wraps round the set.
        Levels(std::vector<Flags>(12));
        levels_->number = c.levelNumber;
        ClearStrip();
        Build(5, c.current);
        std::vector<std::string> expected{"theme:beach/currentThemeSprite"};
        for (const std::string& slot : c.slots) {
            expected.push_back("dash");
            expected.push_back(slot);
        }
        expected.push_back("dash");
        expected.push_back("theme:city/nextThemeSprite");
        // With five levels this makes 2 * 5 + 3 = 13 copies: the theme icon, a dash and a slot for
        // each level, then a last dash and the next theme's icon.
        EXPECT_EQ(Strip(), expected);  // 2T + 3 copies in creation order
    }
    EXPECT_EQ(log_.Count(Engine::LogType::Error), 0u);
}

TEST_F(LevelStrip, SpecialLevelsShowOnlyTheirIconAndTheSetWrapsAtItsEnd) {
    // Six levels; level 0 holds both a chest offer and a VIP section, 1 is VIP, 2 unlocks a hair skin.
    Levels({{true, true, false}, {false, true, false}, {false, false, true}, {}, {}, {}});
    // The last level of the set, third of its theme: slots are levels 3, 4, 5.
    levels_->number = 5;
    // The theme starts at 5 - 2 = 3, so the special levels 0 to 2 stay out of view and all three
    // slots are numbered.
    Build(3, 3);
    EXPECT_EQ(Strip(), (std::vector<std::string>{"theme:beach/currentThemeSprite", "dash", "slot:4|number|completedLevelSprite",
                                                 "dash", "slot:5|number|completedLevelSprite", "dash",
                                                 "slot:6|number|currentLevelSprite", "dash", "theme:city/nextThemeSprite"}));

    // Past the end the set starts again: the numbers keep counting, the flags are those of levels 0 to 2.
    ClearStrip();
    levels_->number = 7;
    // The first slot is 7 - 1 = 6, which wraps to level 0 in a set of six. That level has both a
    // chest and a VIP section, and the chest wins. The first two slots are completed and current
    // and so use the second sprite; the hair slot is still to come and keeps the plain one.
    // Special slots show neither number nor background.
    Build(3, 2);
    EXPECT_EQ(Strip(), (std::vector<std::string>{"theme:beach/currentThemeSprite", "dash", "slot:|chest-open|-", "dash",
                                                 "slot:|vip-on|-", "dash", "slot:|hair|-", "dash",
                                                 "theme:city/nextThemeSprite"}));
}

TEST_F(LevelStrip, AThemeWithoutLevelsOrWithoutEntriesStillBuildsWhatItCan) {
    Levels(std::vector<Flags>(3));
    // With no levels the formula leaves 2 * 0 + 3 = 3 copies, so both theme icons still appear
    // with their dashes.
    Build(0, 1);
    EXPECT_EQ(Strip(), (std::vector<std::string>{"theme:beach/currentThemeSprite", "dash", "theme:city/nextThemeSprite"}));

    ClearStrip();
    strip_->LevelIndicatorDataList().clear();
    // With neither icon entries nor levels, a slot can still work out its number and its state
    // background; only the icon is left disabled.
    levels_->set.ClearLevels();
    Build(2, 1);
    EXPECT_EQ(Strip(), (std::vector<std::string>{"theme:beach/currentThemeSprite", "dash", "slot:1|-|currentLevelSprite", "dash",
                                                 "slot:2|-|nextLevelSprite", "dash", "theme:city/nextThemeSprite"}));
    // The strip is still built, but the gap is reported. Only the presence of an error is checked,
    // not how many are logged.
    EXPECT_GT(log_.Count(Engine::LogType::Error), 0u);
}

TEST_F(LevelStrip, TheLevelLabelCountsFromOne) {
    levels_->number = 7;
    GameObject* go = GameObject::Create("LevelLabel");
    // Kept inactive until levelText is set, so the handler does not wake without its label. The
    // text is read after one frame.
    go->SetActive(false);
    auto* label = go->AddComponent<Engine::TextLabel>();
    TestSupport::SetRef(*go->AddComponent<LevelIndicatorHandler>(), "levelText", label);
    go->SetActive(true);
    runtime_.Step();
    EXPECT_EQ(label->text(), "Level 8");
}

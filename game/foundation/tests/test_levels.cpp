// Level definitions, level sets built from the level-set text, and the level choice of the level service.

#include <gtest/gtest.h>

#include "foundation_test_support.h"

#include <algorithm>
#include <any>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/application.h"
#include "engine/engine.h"
#include "engine/random.h"
#include "engine/asset.h"
#include "engine/content.h"
#include "engine/template.h"
#include "foundation/DataService.h"
#include "foundation/GameStartup.h"
#include "foundation/Halvix.h"
#include "foundation/LevelService.h"
#include "foundation/LevelSets.h"
#include "foundation/Levels.h"
#include "foundation/SaveService.h"
#include "framework/HalvixFramework.h"
#include "framework/HalvixFrameworkSettings.h"

using namespace HalvixGames;
namespace fs = std::filesystem;
using Engine::GameObject;
using Engine::LogType;

namespace {

void SetField(Engine::ScriptableObject& asset, const char* field, const nlohmann::json& value) {
    const Engine::FieldInfo* f = asset.type()->FindField(field);
    ASSERT_NE(f, nullptr) << field;
    std::string error;
    ASSERT_TRUE(f->Set(asset, value, &error)) << error;
}

class HalvixLevelsTest : public TestSupport::FoundationTest {
protected:
    HalvixLevelsTest()
        : FoundationTest("hx-levels-") {}

    TemplateLevel* Level(const std::string& id, bool canRepeat = false) {
        auto* level = Engine::ScriptableObject::CreateInstance<TemplateLevel>();
        SetField(*level, "id", id);
        SetField(*level, "canRepeat", canRepeat);
        return level;
    }
    /// Levels "L0".."L<n-1>"; the indices in repeat can repeat.
    std::vector<Engine::Ref<BaseLevel>> Levels(int n, std::vector<int> repeat = {}) {
        std::vector<Engine::Ref<BaseLevel>> out;
        for (int i = 0; i < n; ++i)
            out.emplace_back(Level("L" + std::to_string(i), std::find(repeat.begin(), repeat.end(), i) != repeat.end()));
        return out;
    }
    static std::string IdOf(const BaseLevel* level) { return level ? level->ID() : std::string("<none>"); }

    void SetActiveGameSetup(const std::string& text) {
        HalvixFrameworkSettings& settings = Framework::HalvixFramework::Settings();
        std::string error;
        ASSERT_TRUE(settings.type()->FindField("activeGameSetup")->Set(settings, text, &error)) << error;
    }
    DynamicLevelSetup* Setup(std::vector<Engine::Ref<BaseLevel>> pool, LevelSet* fallback) {
        auto* setup = Engine::ScriptableObject::CreateInstance<DynamicLevelSetup>();
        setup->SetLevelPool(std::move(pool));
        setup->SetFallbackList(fallback);
        return setup;
    }
    LevelSet* Fallback(const std::vector<Engine::Ref<BaseLevel>>& levels) {
        auto* set = Engine::ScriptableObject::CreateInstance<LevelSet>();
        set->Data().SetID("fallback");
        for (const auto& l : levels) set->AddLevel(l.get());
        return set;
    }

};

std::vector<std::string> IdsOf(const LevelSetData* set) {
    std::vector<std::string> ids;
    if (set)
        for (const auto& l : set->Levels()) ids.push_back(l ? l->ID() : "<dead>");
    return ids;
}

// --- level sets ---

TEST_F(HalvixLevelsTest, TheLevelSetTextPicksPoolLevelsOnceEachInTextOrder) {
    auto pool = Levels(3);  // L0 L1 L2
    pool.emplace_back(Level("L1"));  // a later pool level with a taken id is ignored
    const BaseLevel* firstL1 = pool[1].get();
    LevelSet* fallback = Fallback({pool[0]});
    DynamicLevelSetup* setup = Setup(pool, fallback);

    setup->SetLevelSetupJson(R"([{"id":"L2"},{"id":"L1"},{"id":"L2"},{"id":"nope"},{"id":""},{},{"id":"L0","x":1}])");
    LevelSetData* set = setup->GetLevelSet();
    EXPECT_EQ(IdsOf(set), (std::vector<std::string>{"L2", "L1", "L0"}));
    EXPECT_EQ(set->ID(), "generated_L2-L1-L0");
    EXPECT_EQ(set->Levels()[1].get(), firstL1);
    EXPECT_EQ(log_.Count(LogType::Warning) + log_.Count(LogType::Error), 0u);

    // Every request rebuilds from the current text into the same record.
    setup->SetLevelSetupJson(R"([{"id":"L1"}])");
    EXPECT_EQ(setup->GetLevelSet(), set);
    EXPECT_EQ(IdsOf(set), (std::vector<std::string>{"L1"}));
    EXPECT_EQ(set->ID(), "generated_L1");
}

TEST_F(HalvixLevelsTest, TextsThatNameNoLevelAnswerWithTheFallbackSet) {
    struct Case {
        std::string text;
        LogType type;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"", LogType::Warning, "Level json is null or empty! Using Fallback level list."},
        {"default", LogType::Error,
         "Specified string is not a valid JSON string that defines a level set, switching to fallback level set."},
        {R"({"id":"L0"})", LogType::Error, "is not a valid JSON string"},
        {R"([{"id":"L0"}, 3])", LogType::Error, "is not a valid JSON string"},
        {R"([{"id":7}])", LogType::Error, "is not a valid JSON string"},
        {"[]", LogType::Error, "Deserialized list is empty, switching to fallback level set."},
        {"null", LogType::Error, "Deserialized list is empty, switching to fallback level set."},
        {R"([{"id":"zz"}])", LogType::Warning,
         "There are no levels with IDs that matches the JSON definition. Switching to fallback level set."},
    };
    auto pool = Levels(2);
    LevelSet* fallback = Fallback({pool[1]});
    DynamicLevelSetup* setup = Setup(pool, fallback);
    for (const Case& c : cases) {
        log_.Clear();
        setup->SetLevelSetupJson(c.text);
        EXPECT_EQ(setup->GetLevelSet(), &fallback->Data()) << c.text;
        EXPECT_TRUE(log_.Contains(c.type, c.line)) << c.text << ": " << ::testing::PrintToString(log_.messages());
    }
    // A malformed text also logs the reader's failure on its own line first.
    log_.Clear();
    setup->SetLevelSetupJson("[{");
    setup->GetLevelSet();
    EXPECT_EQ(log_.Count(LogType::Error), 2u);

    // An empty pool ignores the text; without a fallback there is no set at all.
    DynamicLevelSetup* empty = Setup({}, nullptr);
    empty->SetLevelSetupJson(R"([{"id":"L0"}])");
    log_.Clear();
    EXPECT_EQ(empty->GetLevelSet(), nullptr);
    EXPECT_TRUE(log_.Contains(LogType::Warning, "Level dictionary is empty. Using Fallback level list."));
}

// --- level choice ---

TEST_F(HalvixLevelsTest, NumbersInsideTheSetPlayItInOrderAndWithoutRepeatersItWraps) {
    const auto levels = Levels(5);
    const std::vector<std::pair<int, std::string>> cases = {{0, "L0"}, {4, "L4"}, {5, "L0"}, {7, "L2"},
                                                            {-1, "L0"}, {-50, "L0"}, {2147483647, "L2"}};
    for (const auto& [number, id] : cases) EXPECT_EQ(IdOf(LevelService::ChooseLevel(levels, number)), id) << number;
    EXPECT_EQ(LevelService::ChooseLevel({}, 3), nullptr);
}

TEST_F(HalvixLevelsTest, NumbersPastTheEndPlaySeededShufflesOfTheRepeatableHalves) {
    // Levels 1, 3 and 4 repeat: h = 1, so the first place of every block is L1; the second half [L3, L4] is
    // shuffled with the seed 23454 + 17 * block. Expected orders worked out from the generator's recurrence.
    const auto levels = Levels(5, {1, 3, 4});
    const std::vector<std::pair<int, std::string>> cases = {
        {5, "L1"}, {6, "L4"}, {7, "L3"},    // block 0, seed 23454
        {8, "L1"}, {9, "L3"}, {10, "L4"},   // block 1, seed 23471
        {11, "L1"}, {12, "L4"}, {13, "L3"}  // block 2, seed 23488
    };
    for (const auto& [number, id] : cases) EXPECT_EQ(IdOf(LevelService::ChooseLevel(levels, number)), id) << number;

    // Six repeaters, two halves of three: [c b a] then [d f e] in block 0, [c a b] [f d e] in block 1.
    auto six = Levels(0);
    for (const char* id : {"a", "b", "c", "d", "e", "f"}) six.emplace_back(Level(id, true));
    std::string block0, block1;
    for (int k = 0; k < 6; ++k) {
        block0 += IdOf(LevelService::ChooseLevel(six, 6 + k));
        block1 += IdOf(LevelService::ChooseLevel(six, 12 + k));
    }
    EXPECT_EQ(block0, "cbadfe");
    EXPECT_EQ(block1, "cabfde");

    // One repeater plays every number past the end.
    const auto one = Levels(3, {2});
    for (int n : {3, 4, 100, 2147483647}) EXPECT_EQ(IdOf(LevelService::ChooseLevel(one, n)), "L2") << n;
}

TEST_F(HalvixLevelsTest, TheChoiceHandsTheSharedGeneratorBackInItsPreviousState) {
    const auto levels = Levels(5, {1, 3, 4});
    Engine::Random::InitState(99);
    (void)Engine::Random::Range(0, 1000);
    const Engine::Random::State before = Engine::Random::state();
    Engine::RandomGenerator expected;
    expected.SetState(before);
    for (int n : {6, 2147483647}) {
        LevelService::ChooseLevel(levels, n);
        EXPECT_EQ(Engine::Random::state(), before) << n;
    }
    EXPECT_EQ(Engine::Random::Range(0, 1 << 30), expected.Range(0, 1 << 30));
}

// --- the service in a scene ---

class RecordingController : public Engine::Component, public ILevelController {
public:
    std::type_index LevelType() const override { return std::type_index(typeid(TemplateLevel)); }
    void Initialize(ILevel* level) override { initialized.push_back(level ? level->ID() : "<null>"); }
    void LoadLevel() override { ++loads; }
    void UnloadLevel() override { ++unloads; }
    std::vector<std::string> initialized;
    int loads = 0;
    int unloads = 0;
};

TEST_F(HalvixLevelsTest, TheServiceChoosesTheLevelOfTheSavedNumberFromTheActiveSetAndLoadsIt) {
    auto pool = Levels(4, {3});
    DynamicLevelSetup* setup = Setup(pool, Fallback({pool[0], pool[1]}));
    SetActiveGameSetup(R"([{"id":"L2"},{"id":"L3"},{"id":"L1"}])");
    SaveService::Set<int>("Halvix.LevelService.CurrentLevelNumber", 4);  // past the end: the one repeater

    GameObject* root = GameObject::Create("LevelService");
    root->SetActive(false);
    auto* service = root->AddComponent<LevelService>();
    service->SetDynamicLevelSetup(setup);
    GameObject* child = GameObject::Create("Controller");
    child->transform()->SetParent(root->transform());
    auto* controller = child->AddComponent<RecordingController>();
    root->SetActive(true);

    ASSERT_TRUE(service->IsInitialized());
    EXPECT_EQ(IdOf(dynamic_cast<BaseLevel*>(service->CurrentLevel())), "L3");
    EXPECT_EQ(controller->initialized, (std::vector<std::string>{"L3"}));
    EXPECT_EQ(controller->loads, 1);
    EXPECT_EQ(service->CurrentLevelController(), controller);
    EXPECT_EQ(service->GetController<RecordingController>(), controller);
    EXPECT_EQ(service->GetController<TemplateLevelController>(), nullptr);
    EXPECT_TRUE(log_.Contains(LogType::Log, "Active level set is generated_L2-L3-L1"));
    // The authored setup keeps its own text; only the service's copy was written.
    EXPECT_EQ(setup->LevelSetupJson(), "");

    // The number by id; an unknown id keeps it (warning); saving a number does not choose again.
    service->SetLevelId("L1");
    EXPECT_EQ(service->CurrentLevelNumber(), 2);
    service->SetLevelId("missing");
    EXPECT_EQ(service->CurrentLevelNumber(), 2);
    EXPECT_TRUE(log_.Contains(LogType::Warning, "missing"));
    EXPECT_EQ(service->CurrentLevel()->ID(), "L3");
    service->SetLevel();
    EXPECT_EQ(service->CurrentLevel()->ID(), "L1");

    service->UnloadLevel();
    EXPECT_EQ(controller->unloads, 1);
}

TEST_F(HalvixLevelsTest, TheDefaultSettingPlaysTheFallbackSetFromTheFirstLevel) {
    auto pool = Levels(3);
    DynamicLevelSetup* setup = Setup(pool, Fallback({pool[2], pool[0]}));
    GameObject* root = GameObject::Create("LevelService");
    root->SetActive(false);
    auto* service = root->AddComponent<LevelService>();
    service->SetDynamicLevelSetup(setup);
    root->AddComponent<TemplateLevelController>();
    root->SetActive(true);
    EXPECT_EQ(service->CurrentLevelNumber(), 0);
    EXPECT_EQ(service->CurrentLevelSet()->ID(), "fallback");
    EXPECT_EQ(service->CurrentLevel()->ID(), "L2");
    // A template level without a template loads nothing and says so.
    EXPECT_TRUE(log_.Contains(LogType::Error, "has no level template"));
}

TEST_F(HalvixLevelsTest, MissingPiecesAreLoggedAndLoadNothing) {
    struct Case {
        const char* what;
        int controllers;
        bool withSetup;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"no controller", 0, true, "There are no level controllers!"},
        {"two controllers", 2, true, "There are more than one level controller!"},
        {"no setup", 1, false, "Dynamic Level Setup object is missing!"},
    };
    for (const Case& c : cases) {
        Halvix::Clear();
        log_.Clear();
        auto pool = Levels(2);
        GameObject* root = GameObject::Create(c.what);
        root->SetActive(false);
        auto* service = root->AddComponent<LevelService>();
        if (c.withSetup) service->SetDynamicLevelSetup(Setup(pool, Fallback(pool)));
        std::vector<RecordingController*> controllers;
        for (int i = 0; i < c.controllers; ++i) controllers.push_back(root->AddComponent<RecordingController>());
        root->SetActive(true);
        EXPECT_TRUE(log_.Contains(c.line)) << c.what << ": " << ::testing::PrintToString(log_.messages());
        EXPECT_EQ(service->CurrentLevelController(), nullptr) << c.what;
        for (auto* rc : controllers) EXPECT_EQ(rc->loads, 0) << c.what;
        service->LoadLevel();  // nothing to forward to
        Engine::DestroyImmediate(root);
    }
}

// The authored demo levels: unique ids, one repeatable, a fallback set; the template controller creates the
// chosen level under itself, reports it, and removes it again.
TEST_F(HalvixLevelsTest, TheAuthoredDemoLevelsLoadThroughTheTemplateController) {
    auto* setup = Engine::Assets::Load<DynamicLevelSetup>("data/levels/DynamicLevelSetup.json");
    ASSERT_NE(setup, nullptr) << ::testing::PrintToString(log_.messages());
    std::vector<std::string> ids;
    int repeatable = 0;
    for (const auto& level : setup->LevelPool()) {
        ASSERT_NE(level.get(), nullptr);
        ASSERT_NE(dynamic_cast<TemplateLevel*>(level.get())->LevelTemplate(), nullptr) << level->ID();
        EXPECT_EQ(std::count(ids.begin(), ids.end(), level->ID()), 0) << level->ID();
        ids.push_back(level->ID());
        repeatable += level->CanRepeat() ? 1 : 0;
    }
    EXPECT_EQ(repeatable, 1);
    EXPECT_EQ(log_.Count(LogType::Error), 0u) << ::testing::PrintToString(log_.messages());

    SetActiveGameSetup(R"([{"id":"demo_03"},{"id":"demo_01"}])");
    SaveService::Set<int>("Halvix.LevelService.CurrentLevelNumber", 0);
    GameObject* root = GameObject::Create("LevelService");
    root->SetActive(false);
    auto* service = root->AddComponent<LevelService>();
    service->SetDynamicLevelSetup(setup);
    auto* controller = root->AddComponent<TemplateLevelController>();
    std::vector<std::string> events;
    service->OnLevelLoaded.Subscribe([&](ILevel* level, const std::any& ref) {
        auto* created = std::any_cast<GameObject*>(ref);
        events.push_back("loaded " + level->ID() + " " + created->name());
    });
    service->OnLevelUnLoaded.Subscribe([&](ILevel* level) { events.push_back("unloaded " + level->ID()); });
    root->SetActive(true);

    ASSERT_EQ(events, (std::vector<std::string>{"loaded demo_03 LevelDemo03(Clone)"}));
    GameObject* created = controller->CurrentLevelRef();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->transform()->parent(), root->transform());
    EXPECT_TRUE(service->CurrentLevel()->VipHair());
    EXPECT_EQ(service->CurrentLevel()->VipHairType(), VipHairType::AfroHairVip);

    service->UnloadLevel();
    EXPECT_EQ(controller->CurrentLevelRef(), nullptr);
    EXPECT_EQ(events.back(), "unloaded demo_03");

    // A scene level handed to the template controller is refused and shows nothing.
    auto* sceneLevel = Engine::ScriptableObject::CreateInstance<SceneLevel>();
    controller->Initialize(sceneLevel);
    EXPECT_EQ(controller->CurrentLevel(), nullptr);
    EXPECT_TRUE(log_.Contains(LogType::Error, "Invalid cast"));
}

}  // namespace

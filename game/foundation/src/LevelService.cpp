/*
 * Decides which level is played and whether that level or the meta scene opens. Initialize copies
 * the authored level setup, gathers the child level controllers, picks a level from the saved
 * number, hands it to the single controller and then loads. SetLevel has to run before
 * SetController, which needs the chosen level. Numbers past the end of the set lead into shuffled
 * rounds of the repeatable levels.
 */
#include "foundation/LevelService.h"

#include <cstdint>
#include <utility>

#include "engine/log.h"
#include "engine/random.h"
#include "foundation/DataService.h"
#include "foundation/SaveService.h"
#include "foundation/SceneService.h"
#include "framework/HalvixFramework.h"
#include "framework/HalvixFrameworkSettings.h"
#include "tasks/routine.h"

namespace HalvixGames {

namespace {

// Fisher-Yates from the end, drawing j in [0, m) from the shared generator.
void ShuffleLevels(std::vector<BaseLevel*>& items) {
    // m counts the items not yet placed, and j is drawn before m drops, so an item can stay where
    // it is. With three items, j from 0 to 2 swaps with index 2, then j from 0 to 1 swaps with
    // index 1. Fewer than two items draw nothing.
    int m = static_cast<int>(items.size());
    while (m > 1) {
        const int j = Engine::Random::Range(0, m);
        --m;
        std::swap(items[static_cast<std::size_t>(j)], items[static_cast<std::size_t>(m)]);
    }
}

}  // namespace

void LevelService::Describe(Engine::TypeBuilder<LevelService>& t) {
    t.Name(std::string(kTypeName)).Field("dynamicLevelSetup", &LevelService::dynamicLevelSetup);
}

// Read from the save on each call; 0 when no number has been saved yet.
int LevelService::CurrentLevelNumber() const { return SaveService::Get<int>(LevelNumberKey(), 0); }

void LevelService::SetCurrentLevelNumber(int value) { SaveService::Set<int>(LevelNumberKey(), value); }

LevelSetData* LevelService::CurrentLevelSet() {
    // The cached set may live inside the setup copy, so it counts only while that copy is alive. A
    // null result is not remembered: the next call resolves again.
    if (currentLevelSet_ != nullptr && dynamicLevelSetupInstance_.get() != nullptr) return currentLevelSet_;
    currentLevelSet_ = ResolveLevelSet();
    return currentLevelSet_;
}

LevelSetData* LevelService::ResolveLevelSet() {
    DynamicLevelSetup* setup = dynamicLevelSetupInstance_.get();
    if (setup == nullptr) {
        Engine::Debug::LogWarning("Dynamic Level Setup object is missing!");
        return nullptr;
    }
    // The text has to be in place before GetLevelSet, which generates the set from it.
    setup->SetLevelSetupJson(Framework::HalvixFramework::Settings().ActiveGameSetup());
    LevelSetData* set = setup->GetLevelSet();
    if (set == nullptr) {
        Engine::Debug::Log("There seems to be no level set in level sets list! Did you forget to assign one?");
        return nullptr;
    }
    Engine::Debug::Log("Active level set is " + set->ID());
    // An empty set is turned into null here, so it is not cached as the current one.
    if (set->Levels().empty()) {
        Engine::Debug::LogWarning("Level set is empty!");
        return nullptr;
    }
    return set;
}

// Numbers below the count play the list in order. Beyond it, the r repeatable levels are played in
// rounds, each shuffled with a seed made from its loop number, so the same number gives the same
// level again. With 10 levels of which 4 repeat, number 17 gives k = 7, loop = 1 and position 3 in
// that round.
BaseLevel* LevelService::ChooseLevel(const std::vector<Engine::Ref<BaseLevel>>& levels, int levelNumber) {
    const int count = static_cast<int>(levels.size());
    if (count == 0) return nullptr;
    // Only an unknown id could ever store a negative number; it plays the first level.
    const int n = levelNumber < 0 ? 0 : levelNumber;
    std::vector<BaseLevel*> repeatable;
    for (const Engine::Ref<BaseLevel>& ref : levels)
        if (BaseLevel* level = ref.get(); level != nullptr && level->CanRepeat()) repeatable.push_back(level);
    const int r = static_cast<int>(repeatable.size());
    // With nothing repeatable the whole list wraps: of 10 levels, number 23 gives index 3.
    if (r == 0 || n < count) return levels[static_cast<std::size_t>(n % count)].get();

    const int k = n - count;
    const int loop = k / r;
    // The generator is shared, so its state is put back after the shuffles; otherwise random draws
    // elsewhere would follow from the level seed.
    const Engine::Random::State saved = Engine::Random::state();
    // Wraps like 32-bit arithmetic for huge numbers instead of overflowing.
    const std::int64_t seed = static_cast<std::int64_t>(loop) * kRepeatSeedStep + kRepeatSeedBase;
    Engine::Random::InitState(static_cast<int>(static_cast<std::uint32_t>(seed & 0xFFFFFFFF)));
    // The halves are shuffled separately, so a level stays in its half of each round and cannot
    // close one round and open the next. With r = 5 the halves hold 2 and 3 levels, and a level
    // listed once returns no sooner than 3 numbers later.
    const int h = r / 2;
    std::vector<BaseLevel*> first(repeatable.begin(), repeatable.begin() + h);
    std::vector<BaseLevel*> second(repeatable.begin() + h, repeatable.end());
    ShuffleLevels(first);
    ShuffleLevels(second);
    Engine::Random::SetState(saved);
    first.insert(first.end(), second.begin(), second.end());
    return first[static_cast<std::size_t>(k % r)];
}

void LevelService::SetLevel() {
    LevelSetData* set = CurrentLevelSet();
    if (set == nullptr) {
        Engine::Debug::LogWarning("Level set is null!");
        return;
    }
    if (set->Levels().empty()) {
        Engine::Debug::LogWarning("There are no levels!");
        return;
    }
    // A null choice, such as a dead entry in the list, leaves the current level as it was.
    if (BaseLevel* chosen = ChooseLevel(set->Levels(), CurrentLevelNumber())) currentLevel_ = chosen;
}

// Stores the list index of the first level with this id, so the third level gives number 2. The
// current level does not change until SetLevel runs.
void LevelService::SetLevelId(std::string_view levelId) {
    LevelSetData* set = CurrentLevelSet();
    if (set != nullptr) {
        const auto& levels = set->Levels();
        for (std::size_t i = 0; i < levels.size(); ++i) {
            const BaseLevel* level = levels[i].get();
            if (level != nullptr && level->ID() == levelId) {
                SetCurrentLevelNumber(static_cast<int>(i));
                return;
            }
        }
    }
    Engine::Debug::LogWarning("There is no level with the id '" + std::string(levelId) +
                              "' in the active level set; the level number stays " +
                              std::to_string(CurrentLevelNumber()) + ".");
}

// With no controller, several of them or no current level, it logs and returns before
// currentLevelController_ is touched.
void LevelService::SetController() {
    if (levelControllers_.empty()) {
        Engine::Debug::LogError("There are no level controllers!");
        return;
    }
    if (levelControllers_.size() > 1) {
        Engine::Debug::LogError("There are more than one level controller! Leave only one level controller on LevelService.");
        return;
    }
    if (currentLevel_.get() == nullptr) {
        Engine::Debug::LogWarning("Current level is null. Can not load level!");
        return;
    }
    currentLevelController_ = levelControllers_.front();
    ILevelController* controller = AsController(currentLevelController_);
    if (controller == nullptr) {
        Engine::Debug::LogWarning("Current level controller is null. Can not load level!");
        return;
    }
    controller->Initialize(currentLevel_.get());
}

void LevelService::LoadLevel() {
    // Does nothing without a controller; SetController has logged the reason.
    if (ILevelController* controller = CurrentLevelController()) controller->LoadLevel();
}

void LevelService::UnloadLevel() {
    if (ILevelController* controller = CurrentLevelController()) controller->UnloadLevel();
}

void LevelService::Initialize() {
    BaseService<LevelService>::Initialize();
    // A copy is used because ResolveLevelSet writes the setup text into it and fills its generated
    // set; the authored asset stays as it was.
    if (DynamicLevelSetup* authored = dynamicLevelSetup.get()) dynamicLevelSetupInstance_ = Engine::Instantiate(authored);
    // Emptied first so that another Initialize does not count the same controller twice, as
    // SetController refuses more than one.
    levelControllers_.clear();
    for (ILevelController* c : GetComponentsInChildren<ILevelController>())
        if (auto* component = dynamic_cast<Engine::Component*>(c)) levelControllers_.emplace_back(component);
    SetLevel();
    SetController();

    SceneService* scenes = Halvix::GetService<SceneService>();
    DataService* data = Halvix::GetService<DataService>();
    // Without a data service the player counts as new, and a new player goes straight to a level.
    // So does a start without a scene service.
    const bool isNewUser = data == nullptr || data->IsNewUser();
    if (scenes == nullptr || !scenes->ShouldLoadMetaScene || isNewUser) {
        LoadLevel();
    } else {
        scenes->LoadMetaScene(false);
    }
}

void LevelService::DeInitialize() {
    // Routines owned by this service are stopped before the setup they might use goes away.
    Tasks::StopAllRoutines(Tasks::Owner(this));
    // The private copy of the setup lives in the asset store until destroyed; a service per game-scene load
    // would otherwise leave one copy (with its generated set and level dictionary) behind for each level.
    currentLevelSet_ = nullptr;  // may point into the copy
    if (DynamicLevelSetup* copy = dynamicLevelSetupInstance_.get()) Engine::Destroy(copy);
    dynamicLevelSetupInstance_ = nullptr;
    BaseService<LevelService>::DeInitialize();
}

}  // namespace HalvixGames

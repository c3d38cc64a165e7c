/*
 * Exposes game, score, currency, save and quality controls to the debug console. CollectOptions
 * pairs each label with callbacks into this object, and these look up the service concerned at the
 * moment of use. When a service is absent, most getters return a neutral value and setters do
 * nothing, so the console can be opened before the game is fully set up.
 */
#include "foundation/StandardDebugOptions.h"

#include <algorithm>

#include "economy/Currency.h"
#include "foundation/Halvix.h"
#include "foundation/LevelService.h"
#include "foundation/Levels.h"
#include "foundation/OptimizationService.h"
#include "foundation/SaveService.h"
#include "foundation/SceneService.h"
#include "foundation/ScoreService.h"

namespace HalvixGames {

using Effects::Debugging::Option;

namespace {
// Asks HasService first, so GetService is not called for a service that is absent.
template <class S>
S* ServiceIfAny() {
    return Halvix::HasService<S>() ? Halvix::GetService<S>() : nullptr;
}
}  // namespace

// The static lives until the program exits, which the option callbacks rely on because they
// capture its address.
StandardDebugOptions& StandardDebugOptions::Instance() {
    static StandardDebugOptions instance;
    return instance;
}

void StandardDebugOptions::LoadGameScene() {
    if (auto* scenes = ServiceIfAny<SceneService>()) {
        // SceneService::LoadMetaScene(true) leaves this flag set, so it is cleared before a plain
        // game scene reload. The false below skips the ad.
        scenes->ShouldLoadMetaScene = false;
        scenes->LoadGameScene(false);
    }
}

void StandardDebugOptions::LoadMetaScene() {
    // Passing true goes by way of the game scene: the flag is set and the game scene is reloaded.
    if (auto* scenes = ServiceIfAny<SceneService>()) scenes->LoadMetaScene(true);
}

void StandardDebugOptions::StartGame() {
    if (auto* game = ServiceIfAny<GameService>()) game->StartGame();
}
void StandardDebugOptions::WinGame() {
    if (auto* game = ServiceIfAny<GameService>()) game->WinGame();
}
void StandardDebugOptions::FailGame() {
    if (auto* game = ServiceIfAny<GameService>()) game->FailGame();
}
void StandardDebugOptions::SkipGame() {
    if (auto* game = ServiceIfAny<GameService>()) game->SkipGame();
}

// Reads as Ready without a service. The method shares the enum's name, but lookup before ::
// ignores functions, so GameState::Ready still finds the enum.
GameState StandardDebugOptions::GameState() const {
    const auto* game = ServiceIfAny<GameService>();
    return game != nullptr ? game->CurrentGameState() : GameState::Ready;
}

// The parameter type is qualified because the method GameState hides the enum inside this class.
void StandardDebugOptions::SetGameState(HalvixGames::GameState state) {
    if (auto* game = ServiceIfAny<GameService>()) game->SetCurrentGameState(state);
}

int StandardDebugOptions::Level() const {
    const auto* levels = ServiceIfAny<LevelService>();
    return levels != nullptr ? levels->CurrentLevelNumber() : 0;
}

// Values are clamped, so -3 becomes 0. The number is stored before the level and controller are
// set, and both options are then announced because the id changes with the level.
void StandardDebugOptions::SetLevel(int value) {
    auto* levels = ServiceIfAny<LevelService>();
    if (levels == nullptr) return;
    levels->SetCurrentLevelNumber(std::clamp(value, 0, MaxLevel));
    levels->SetLevel();
    levels->SetController();
    NotifyPropertyChanged("Level");
    NotifyPropertyChanged("LevelId");
}

std::string StandardDebugOptions::LevelId() const {
    // Asks the locator directly, as a tester reading the id expects the service to be found.
    auto* levels = Halvix::GetService<LevelService>();
    // The result is empty when either the service or its current level is missing.
    if (levels == nullptr || levels->CurrentLevel() == nullptr) return {};
    return levels->CurrentLevel()->ID();
}

// Stored in the save rather than in a service, and false until it has been set.
bool StandardDebugOptions::ForceLevelPool() const { return SaveService::Get<bool>(ForceLevelPoolKey, false); }
void StandardDebugOptions::SetForceLevelPool(bool value) { SaveService::Set<bool>(ForceLevelPoolKey, value); }

double StandardDebugOptions::CurrentScore() const {
    const auto* scores = ServiceIfAny<ScoreService>();
    return scores != nullptr ? scores->CurrentScore() : 0.0;
}
// ScoreService turns a negative or NaN value into 0 and raises no event here.
void StandardDebugOptions::SetCurrentScore(double value) {
    if (auto* scores = ServiceIfAny<ScoreService>()) scores->SetCurrentScore(value);
}
double StandardDebugOptions::BestScore() const {
    const auto* scores = ServiceIfAny<ScoreService>();
    return scores != nullptr ? scores->BestScore() : 0.0;
}
// Written to the save without comparing, so a value below the present best is accepted.
void StandardDebugOptions::SetBestScore(double value) {
    if (auto* scores = ServiceIfAny<ScoreService>()) scores->SetBestScore(value);
}

// Works on the currency at index 0; a missing service and a missing currency both read as 0.
double StandardDebugOptions::Currency() const {
    const auto* currencies = ServiceIfAny<CurrencyService>();
    const HalvixCurrency* first = currencies != nullptr ? currencies->GetCurrency(0) : nullptr;
    return first != nullptr ? first->Currency() : 0.0;
}
void StandardDebugOptions::SetCurrency(double value) {
    const auto* currencies = ServiceIfAny<CurrencyService>();
    if (HalvixCurrency* first = currencies != nullptr ? currencies->GetCurrency(0) : nullptr) first->SetCurrency(value, true);  // the counter reads the flag as "instant"
}

void StandardDebugOptions::DeleteSave() { SaveService::DeleteSave(true); }

void StandardDebugOptions::DecreaseQualityLevel() {
    if (auto* quality = ServiceIfAny<OptimizationService>()) quality->DecreaseQualityLevel();
}
void StandardDebugOptions::IncreaseQualityLevel() {
    if (auto* quality = ServiceIfAny<OptimizationService>()) quality->IncreaseQualityLevel();
}

// The names "Level" and "LevelId" must match the strings SetLevel passes to NotifyPropertyChanged.
// LevelId is given no setter, so it is read-only.
void StandardDebugOptions::CollectOptions(std::vector<Option>& out) {
    out.push_back(Option::Action("LoadGameScene", "Game", 0, [this] { LoadGameScene(); }));
    out.push_back(Option::Action("LoadMetaScene", "Game", 0, [this] { LoadMetaScene(); }));
    out.push_back(Option::Action("StartGame", "Game", 0, [this] { StartGame(); }));
    out.push_back(Option::Action("WinGame", "Game", 0, [this] { WinGame(); }));
    out.push_back(Option::Action("FailGame", "Game", 0, [this] { FailGame(); }));
    out.push_back(Option::Action("SkipGame", "Game", 0, [this] { SkipGame(); }));
    out.push_back(Option::EnumOf<HalvixGames::GameState>(
        "GameState", "Game", 0, [this] { return GameState(); }, [this](HalvixGames::GameState s) { SetGameState(s); }));
    out.push_back(Option::Int("Level", "Game", 0, [this] { return Level(); }, [this](int v) { SetLevel(v); }));
    out.push_back(Option::String("LevelId", "Game", 0, [this] { return LevelId(); }));
    out.push_back(Option::Bool(
        "ForceLevelPool", "Game", 0, [this] { return ForceLevelPool(); }, [this](bool v) { SetForceLevelPool(v); }));
    // Scores are doubles but the console works in float, which is exact for whole numbers only up
    // to 16777216; 16777217 shows as 16777216, and editing writes the rounded value back.
    out.push_back(Option::Float(
        "CurrentScore", "Score", 0, [this] { return static_cast<float>(CurrentScore()); },
        [this](float v) { SetCurrentScore(v); }));
    out.push_back(Option::Float(
        "BestScore", "Score", 0, [this] { return static_cast<float>(BestScore()); }, [this](float v) { SetBestScore(v); }));
    out.push_back(Option::Float(
        "Currency", "Currency", 0, [this] { return static_cast<float>(Currency()); },
        [this](float v) { SetCurrency(v); }));
    out.push_back(Option::Action("DeleteSave", "Save", 0, [this] { DeleteSave(); }));
    out.push_back(Option::Action("DecreaseQualityLevel", "Quality", 0, [this] { DecreaseQualityLevel(); }));
    out.push_back(Option::Action("IncreaseQualityLevel", "Quality", 0, [this] { IncreaseQualityLevel(); }));
}

void RegisterStandardDebugOptions() { Effects::Debugging::DebugConsole::Instance().AddContainer(StandardDebugOptions::Instance()); }

}  // namespace HalvixGames

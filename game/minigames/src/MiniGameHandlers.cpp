/*
 * Runs a mini-game level as a chain of three parts: the level handler plays the mini-games in the
 * order the level names, a mini-game plays its steps in turn, and a step reports its own end.
 * Control goes down through Init and Activate and comes back up through events, which a parent
 * connects when it starts a child. A failed step ends the level through the step event, while a
 * successful one leads to the next step or mini-game. Play begins at the first Playing state after
 * a successful Init.
 */
#include "minigames/MiniGameHandlers.h"

#include "engine/gameobject.h"
#include "engine/log.h"
#include "engine/text.h"
#include "engine/transform.h"
#include "foundation/Halvix.h"
#include "foundation/LevelService.h"
#include "framework/HalvixFramework.h"
#include "framework/HalvixFrameworkSettings.h"
#include "interface/CameraService.h"
#include "tasks/waits.h"

namespace HalvixGames {

namespace {

void CameraOff(Cameras::VirtualCamera* camera) {
    if (camera != nullptr) camera->SetEnabled(false);
}

CameraService* Cameras() { return Halvix::GetService<CameraService>(); }

}  // namespace

// --- step ---

void BaseStepHandler::Describe(Engine::TypeBuilder<BaseStepHandler>& t) {
    t.Name(std::string(kTypeName))
        .Field("VirtualCamera", &BaseStepHandler::virtualCamera_)
        .Field("headerText", &BaseStepHandler::headerText)
        .Field("headerTextPosition", &BaseStepHandler::headerTextPosition);
}

// Puts the step back to its unplayed state. The camera search runs only when none was assigned,
// and Init comes last so that a concrete step finds the rest in place.
void BaseStepHandler::Initialize(BaseMiniGameHandler* miniGameHandler) {
    miniGameHandler_ = miniGameHandler;
    isActiveAndPlaying = false;
    completed_ = false;
    if (!virtualCamera_) virtualCamera_ = GetComponentInChildren<Cameras::VirtualCamera>(true);
    CameraOff(virtualCamera_.get());
    Init();
}

// The header is settled after StepStarted, so a text set there still counts. Text and position are
// taken as a pair: a step with an empty text shows the mini-game's text at the mini-game's
// position, whatever its own position says.
void BaseStepHandler::Activate() {
    SetEnabled(true);
    isActiveAndPlaying = true;
    StepStarted();
    const BaseMiniGameHandler* miniGame = miniGameHandler_.get();
    if (!headerText.empty() || miniGame == nullptr) {
        resolvedHeaderText_ = headerText;
        resolvedHeaderTextPosition_ = headerTextPosition;
    } else {
        resolvedHeaderText_ = miniGame->HeaderText;
        resolvedHeaderTextPosition_ = miniGame->HeaderTextPosition;
    }
}

void BaseStepHandler::StepComplete(bool isFail) {
    // A concrete step that reports twice must not advance its mini-game twice.
    if (completed_) return;
    completed_ = true;
    StepCompleted(isFail);
    // The camera goes off before the event because Raise runs the whole follow-up: the mini-game
    // may have started its next step by the time Clear is reached.
    CameraOff(virtualCamera_.get());
    OnStepComplete.Raise(isFail);
    OnStepComplete.Clear();
    SetEnabled(false);
}

// --- mini-game ---

BaseMiniGameHandler::~BaseMiniGameHandler() = default;

void BaseMiniGameHandler::Describe(Engine::TypeBuilder<BaseMiniGameHandler>& t) {
    t.Name(std::string(kTypeName))
        .Field("MiniGameId", &BaseMiniGameHandler::MiniGameId)
        .Field("virtualCamera", &BaseMiniGameHandler::virtualCamera_)
        .Field("HeaderText", &BaseMiniGameHandler::HeaderText)
        .Field("HeaderTextPosition", &BaseMiniGameHandler::HeaderTextPosition);
}

// Collects the steps below this object and prepares them; false means there are none, and the
// level handler then gives up the level. Step 0 keeps its enabled state, while the others are
// disabled until their Activate.
bool BaseMiniGameHandler::Init(IMiniGameLevelHandlerBase* levelHandler) {
    levelHandler_ = levelHandler;
    levelHandlerObject_ = dynamic_cast<Engine::Component*>(levelHandler);
    CameraOff(virtualCamera_.get());
    steps_.clear();
    for (BaseStepHandler* step : GetComponentsInChildren<BaseStepHandler>()) steps_.emplace_back(step);
    if (steps_.empty()) {
        Engine::Debug::LogError("The mini-game '" + gameObject()->name() + "' (id " + std::to_string(MiniGameId) +
                                ") has no steps.");
        return false;
    }
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        BaseStepHandler* step = steps_[i].get();
        step->Initialize(this);
        if (i > 0) step->SetEnabled(false);
    }
    return true;
}

void BaseMiniGameHandler::Activate() { MiniGameStarted(); }

void BaseMiniGameHandler::MiniGameStarted() {
    stepIndex_ = 0;
    StartNextStep();
}

void BaseMiniGameHandler::MiniGameCompleted(bool isFail) { OnMiniGameComplete.Raise(MiniGameId, isFail); }

// The current step's camera wins over the mini-game's own, which is the answer when the step has
// none or no step is current.
Cameras::VirtualCamera* BaseMiniGameHandler::GetVirtualCamera() const {
    if (const BaseStepHandler* step = currentStep_.get())
        if (Cameras::VirtualCamera* camera = step->VirtualCamera()) return camera;
    return virtualCamera_.get();
}

void BaseMiniGameHandler::StartNextStep() {
    stepConnection_.Disconnect();
    if (stepIndex_ < 0 || stepIndex_ >= stepCountInMiniGame()) return;
    BaseStepHandler* step = steps_[static_cast<std::size_t>(stepIndex_)].get();
    if (step == nullptr) {
        Engine::Debug::LogError("The mini-game '" + gameObject()->name() + "' lost its step " +
                                std::to_string(stepIndex_) + "; the mini-game ends as failed.");
        MiniGameCompleted(true);
        return;
    }
    currentStep_ = step;
    step->Activate();
    // The connection is made after Activate, so a step must not complete inside StepStarted, or
    // its end goes unheard. OnStepStart is raised last, when currentStep_ is set and the level
    // handler can ask for the right camera.
    stepConnection_ = step->OnStepComplete.Connect([this](bool isFail) { OnCurrentStepComplete(isFail); });
    OnStepStart.Raise(stepIndex_);
}

// Success moves the index on: with three steps, finishing step 1 starts step 2, and finishing step
// 2 makes the index 3 and completes the mini-game. On failure nothing advances here; the level
// handler ends the level when it hears OnStepComplete.
void BaseMiniGameHandler::OnCurrentStepComplete(bool isFail) {
    stepConnection_.Disconnect();
    // Decided before the events go out, because their listeners may move the level on; the request
    // itself waits until the follow-up has run.
    const bool showAd =
        MiniGames::AdAllowedInThisLevel() && Framework::HalvixFramework::Settings().HasAdOnStepComplete();
    OnStepComplete.Raise(stepIndex_, isFail);
    currentStep_ = nullptr;
    if (!isFail) {
        ++stepIndex_;
        if (stepIndex_ < stepCountInMiniGame()) {
            StartNextStep();
        } else {
            MiniGameCompleted(false);
        }
    }
    if (showAd) MiniGames::RequestInterstitial(BaseMiniGameLevelHandler<MiniGameLevel>::kStepCompletedPlacement);
}

// --- level handler ---

template <class T>
int BaseMiniGameLevelHandler<T>::CurrentLevelNumber() {
    const LevelService* levels = Halvix::GetService<LevelService>();
    return levels != nullptr ? levels->CurrentLevelNumber() : 0;
}

// Registers with the level controller once, at the first enable, but connects to the game state at
// each enable, since OnDisable drops that connection.
template <class T>
void BaseMiniGameLevelHandler<T>::OnEnable() {
    if (!registered_) {
        registered_ = true;
        LevelService* levels = Halvix::GetService<LevelService>();
        MiniGameLevelController* controller = levels ? levels->GetController<MiniGameLevelController>() : nullptr;
        if (controller == nullptr) {
            Engine::Debug::LogError("The mini-game level handler '" + gameObject()->name() +
                                    "' finds no MiniGameLevelController on the level service; the level does not start.");
        } else {
            controller->RegisterLevelHandler<T>(this);
        }
    }
    if (GameService* game = Halvix::GetService<GameService>()) {
        const Engine::Ref<Engine::Component> self(this);
        gameStateConnection_ = game->OnGameStateChanged.Connect([this, self](GameState state) {
            if (self) OnGameStateChanged(state);
        });
    }
}

// Checks that the direct children are named after their ids and sorted by them; it reports
// problems and changes nothing. A child '3-Jump' whose MiniGameId is 4 is reported because its
// name says 3.
template <class T>
std::vector<std::string> BaseMiniGameLevelHandler<T>::ValidateLayout() const {
    std::vector<std::string> problems;
    std::optional<int> previous;
    Engine::Transform* root = transform();
    for (int i = 0; i < root->childCount(); ++i) {
        Engine::GameObject* child = root->GetChild(i)->gameObject();
        const std::string& name = child->name();
        const auto* miniGame = child->GetComponent<BaseMiniGameHandler>();
        if (miniGame == nullptr) {
            problems.push_back("'" + name + "' carries no mini-game");
            continue;
        }
        const std::size_t dash = name.find('-');
        int number = 0;
        if (dash == std::string::npos || !Engine::TryParseInt(std::string_view(name).substr(0, dash), number)) {
            problems.push_back("'" + name + "' does not begin with its id and a '-'");
            continue;
        }
        if (number != miniGame->MiniGameId)
            problems.push_back("'" + name + "' has the id " + std::to_string(miniGame->MiniGameId) + ", its name says " +
                               std::to_string(number));
        // A child is compared only with the last one whose name could be read: for 1, 5, 2, 3 only
        // the 2 is reported, since 3 is then measured against 2. Equal ids pass.
        if (previous && number < *previous) problems.push_back("'" + name + "' comes after a higher id");
        previous = number;
    }
    for (const std::string& p : problems) Engine::Debug::LogWarning("Mini-game level layout: " + p + ".");
    return problems;
}

template <class T>
void BaseMiniGameLevelHandler<T>::OnDisable() {
    gameStateConnection_.Disconnect();
}

// initialised_ turns true only at the end, so after a failure OnGameStateChanged refuses to start
// the level.
template <class T>
bool BaseMiniGameLevelHandler<T>::Init(T* level) {
    currentLevel_ = level;
    initialised_ = false;
    started_ = false;
    completed_ = false;
    if (level == nullptr) {
        Engine::Debug::LogError("The mini-game level handler '" + gameObject()->name() +
                                "' was given no mini-game level (none, or a level of another kind).");
        return false;
    }
    if (!FetchMinigames()) return false;
    if (CameraService* cameras = Cameras()) cameras->LevelLoaded();
    initialised_ = true;
    return true;
}

// Builds the play list in the level's order, not the scene's: the order 4, 2 plays mini-game 4
// first. The first match wins when two mini-games share an id. A missing id or a failed Init
// empties the list, so a level is not played with a gap.
template <class T>
bool BaseMiniGameLevelHandler<T>::FetchMinigames() {
    const std::vector<int>& order = currentLevel_->MiniGameOrder();
    miniGames_.clear();
    if (order.empty()) {
        Engine::Debug::LogError("The mini-game level '" + currentLevel_->ID() + "' names no mini-game.");
        return false;
    }
    const std::vector<BaseMiniGameHandler*> found = GetComponentsInChildren<BaseMiniGameHandler>();
    for (const int id : order) {
        BaseMiniGameHandler* match = nullptr;
        for (BaseMiniGameHandler* m : found) {
            if (m->MiniGameId == id) {
                match = m;
                break;
            }
        }
        if (match == nullptr) {
            Engine::Debug::LogError("The mini-game level '" + currentLevel_->ID() + "' names the mini-game id " +
                                    std::to_string(id) + ", which no mini-game below '" + gameObject()->name() +
                                    "' has.");
            miniGames_.clear();
            return false;
        }
        miniGames_.emplace_back(match);
        if (!match->Init(this)) {
            miniGames_.clear();
            return false;
        }
    }
    return true;
}

template <class T>
void BaseMiniGameLevelHandler<T>::OnGameStateChanged(GameState state) {
    // Only the first Playing after Init starts the level (a resume after a pause is Playing too).
    if (state != GameState::Playing || !initialised_ || started_) return;
    started_ = true;
    onLevelStart_.Raise(CurrentLevelNumber());
    LevelStarted();
}

template <class T>
void BaseMiniGameLevelHandler<T>::LevelStarted() {
    miniGameIndex_ = 0;
    StartNextMinigame();
}

template <class T>
void BaseMiniGameLevelHandler<T>::StartNextMinigame() {
    miniGameConnections_.clear();
    if (miniGameIndex_ < 0 || miniGameIndex_ >= miniGameCountInLevel()) return;
    BaseMiniGameHandler* miniGame = miniGames_[static_cast<std::size_t>(miniGameIndex_)].get();
    if (miniGame == nullptr) {
        Engine::Debug::LogError("The mini-game level lost its mini-game " + std::to_string(miniGameIndex_) +
                                "; the level ends as failed.");
        LevelCompleted(true);
        return;
    }
    currentMiniGame_ = miniGame;
    onMiniGameStart_.Raise(miniGame->MiniGameId, miniGameIndex_);
    // The connections are made before Activate, because it starts the first step and raises
    // OnStepStart at once. This one must stay first in the list: OnMiniGameCompleted disconnects
    // the front entry.
    miniGameConnections_.emplace_back(
        miniGame->OnMiniGameComplete.Connect([this](int id, bool isFail) { OnMiniGameCompleted(id, isFail); }));
    miniGameConnections_.emplace_back(miniGame->OnStepStart.Connect([this, miniGame](int stepIndex) {
        if (CameraService* cameras = Cameras()) cameras->StepStarted(miniGame->GetVirtualCamera());
        onStepStart_.Raise(stepIndex);
    }));
    miniGameConnections_.emplace_back(miniGame->OnStepComplete.Connect([this](int stepIndex, bool isFail) {
        if (isFail) LevelCompleted(true);
        onStepComplete_.Raise(stepIndex, isFail);
    }));
    miniGame->Activate();
}

// Listeners get the index of the mini-game that ended, hence the increment after Raise. With two
// mini-games, index 0 becomes 1 and starts the second, and index 1 becomes 2 and completes the
// level.
template <class T>
void BaseMiniGameLevelHandler<T>::OnMiniGameCompleted(int id, bool isFail) {
    if (!miniGameConnections_.empty()) miniGameConnections_.front().Disconnect();
    const bool showAd =
        MiniGames::AdAllowedInThisLevel() && Framework::HalvixFramework::Settings().HasAdOnMiniGameComplete();
    onMiniGameComplete_.Raise(id, miniGameIndex_, isFail);
    ++miniGameIndex_;
    if (miniGameIndex_ < miniGameCountInLevel()) {
        StartNextMinigame();
    } else {
        LevelCompleted(false);
    }
    if (showAd) MiniGames::RequestInterstitial(kMiniGameCompletedPlacement);
}

// The first result stands: once a failed step has ended the level, a later call is ignored. The
// cameras react at once, while listeners learn of the end from EndRoutine.
template <class T>
void BaseMiniGameLevelHandler<T>::LevelCompleted(bool isFail) {
    if (completed_) return;
    completed_ = true;
    if (CameraService* cameras = Cameras()) {
        if (isFail) {
            cameras->LevelFailed();
        } else {
            cameras->LevelWon();
        }
    }
    Tasks::StartRoutine(Tasks::Owner(this), EndRoutine(isFail));
}

// Holds the level's end back until the WaitUntil condition is met, if one is set, and otherwise
// yields once. The level number is read after the wait, at the moment of the event.
template <class T>
Tasks::Routine BaseMiniGameLevelHandler<T>::EndRoutine(bool isFail) {
    if (WaitUntil) {
        auto until = Tasks::WaitUntil(WaitUntil);
        co_await until;
    } else {
        co_yield nullptr;
    }
    onLevelComplete_.Raise(CurrentLevelNumber(), isFail);
}

// The template bodies live in this source file, so a handler for another level type needs its own
// line here to link.
template class BaseMiniGameLevelHandler<MiniGameLevel>;

}  // namespace HalvixGames

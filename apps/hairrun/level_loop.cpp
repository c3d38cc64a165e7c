/*
 * Follows one level after another through the game's state events and prints a line for each
 * finished one when its game scene unloads. Watch connects to the scene's game service, OnState
 * fills current_ with the level and its outcome, and OnGameSceneGone prints, counts and clears it.
 * AfterFrame keeps the won menu's score up to date between outcome and unload and, when asked,
 * lets Autopilot tap the end menus. The record and the tap flags belong to one level and are reset
 * together.
 */
#include "level_loop.h"

#include <string_view>

#include "economy/Currency.h"
#include "economy/HairSkins.h"
#include "engine/gameobject.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/text.h"
#include "engine/ui.h"
#include "foundation/GameService.h"
#include "foundation/Halvix.h"
#include "foundation/HalvixSettings.h"
#include "foundation/LevelService.h"
#include "foundation/Levels.h"
#include "framework/HalvixFramework.h"
#include "interface/GameEndMenus.h"
#include "interface/MenuService.h"
#include "runner/BasePlayerController.h"
#include "runner/PlayerHairController.h"
#include "runner/hair/BaseHairController.h"

namespace HairRun {

using HalvixGames::GameState;

namespace {

// The names follow the order of LevelLoop::Outcome, so 2 gives "failed". A new outcome needs its
// name here and a higher bound.
const char* OutcomeName(int outcome) {
    static const char* names[] = {"unfinished", "won", "failed", "skipped"};
    return outcome >= 0 && outcome < 4 ? names[outcome] : "?";
}

// The skin the runner wears: the skin service's choice, else the hair type of the runner's hair.
std::string WornSkin() {
    using namespace HalvixGames;
    if (Halvix::HasService<HairSkinService>())
        if (HairSkinOrderItem* skin = Halvix::GetService<HairSkinService>()->CurrentSelectedHairSkinOrderItem())
            return skin->name();
    const PlayerController* runner = Engine::FindAnyObjectOfType<PlayerController>();
    const PlayerHairController* hair = runner ? runner->PlayerHairController() : nullptr;
    BaseHairController* worn = hair ? hair->CurrentIHairOperation() : nullptr;
    return worn ? std::string(HairTypeName(worn->GetHairData().HairType())) : std::string("none");
}

// A scene matches by its path or by the name taken from the settings' path. Without settings or
// with an empty path no scene matches, so no level would be counted.
bool IsGameScene(const Engine::Scene& scene) {
    const HalvixGames::HalvixSettings* settings = HalvixGames::Halvix::Settings();
    const std::string path = settings ? settings->GameScene().ScenePath() : std::string();
    return !path.empty() && (scene.path() == path || scene.name() == Engine::SceneManager::SceneNameFromPath(path));
}

// An interface button that is up and tappable now.
bool Tappable(const Engine::Button* button) {
    return button != nullptr && button->gameObject()->activeInHierarchy() && button->interactable();
}

}  // namespace

LevelLoop::LevelLoop(int levels, bool autopilot, std::FILE* out)
    : levels_(levels),
      autopilot_(autopilot),
      out_(out),
      unloaded_(Engine::SceneManager::sceneUnloaded().Connect([this](Engine::Scene& scene) {
          if (IsGameScene(scene)) OnGameSceneGone();
      })) {}

// Unscaled time, so the waits before taps run on even when the game's time scale is zero.
double LevelLoop::Now() const { return Engine::Time::unscaledTimeAsDouble(); }

void LevelLoop::Watch() {
    // A live service means the handler is already connected; OnGameSceneGone empties the reference
    // so the next scene's service is taken up.
    if (game_) return;
    // Each game scene brings its own game service; it is looked up once per scene.
    if (!HalvixGames::Halvix::HasService<HalvixGames::GameService>()) return;
    HalvixGames::GameService* game = HalvixGames::Halvix::GetService<HalvixGames::GameService>();
    game_ = game;
    state_ = game->OnGameStateChanged.Connect([this](GameState state) { OnState(static_cast<int>(state)); });
    // The game may have left Ready before the handler was connected. Its present state is passed
    // on by hand, or a Playing that came earlier would be missed.
    if (game->CurrentGameState() != GameState::Ready) OnState(static_cast<int>(game->CurrentGameState()));
}

void LevelLoop::OnState(int value) {
    using namespace HalvixGames;
    const auto state = static_cast<GameState>(value);
    // Only the first Playing of a level records it. A later one finds the id set and changes
    // nothing, so number, id and skin are those from the start of play.
    if (state == GameState::Playing && current_.outcome == Outcome::None && current_.id.empty()) {
        if (Halvix::HasService<LevelService>()) {
            LevelService* levels = Halvix::GetService<LevelService>();
            current_.number = levels->CurrentLevelNumber();
            if (ILevel* level = levels->CurrentLevel()) current_.id = level->ID();
        }
        // The id also marks the level as begun, so it must not stay empty: another Playing would
        // record it again.
        if (current_.id.empty()) current_.id = "(no level)";
        current_.skin = WornSkin();
        return;
    }
    // The first outcome stands; a Failed after a Won is ignored.
    if (current_.outcome != Outcome::None) return;
    if (state == GameState::Won) current_.outcome = Outcome::Won;
    if (state == GameState::Failed) current_.outcome = Outcome::Failed;
    if (state == GameState::Skipped) current_.outcome = Outcome::Skipped;
    if (current_.outcome != Outcome::None) nextTapAt_ = -1;
}

void LevelLoop::OnGameSceneGone() {
    game_ = nullptr;
    state_ = Engine::ScopedConnection();
    const bool ended = current_.outcome != Outcome::None;
    // Counting stops at the number asked for: with levels_ at 3, a fourth finished level is
    // neither counted nor printed.
    if (ended && completed_ < levels_) {
        ++completed_;
        double money = 0;
        if (HalvixGames::Halvix::HasService<HalvixGames::CurrencyService>())
            if (const HalvixGames::HalvixCurrency* m = HalvixGames::Halvix::GetService<HalvixGames::CurrencyService>()->GetCurrency("Money"))
                money = m->Currency();
        if (out_ != nullptr) {
            std::fprintf(out_, "hairrun: level %s number %d: %s, score %d, money %s, skin %s\n", current_.id.c_str(), current_.number,
                         OutcomeName(static_cast<int>(current_.outcome)), current_.score, Engine::ToText(money).c_str(),
                         current_.skin.c_str());
            std::fflush(out_);
        }
    }
    // A level that began but has no outcome keeps its record when the scene goes, and an outcome
    // in the next scene is then booked to it.
    if (ended || current_.id.empty()) {
        current_ = Played();
        wonMenu_ = nullptr;
        failMenu_ = nullptr;
        nextTapAt_ = -1;
        rewardTried_ = keepTried_ = tappedRetry_ = false;
    }
}

void LevelLoop::AfterFrame() {
    Watch();
    if (current_.outcome == Outcome::None) return;
    using namespace HalvixGames;
    if (!wonMenu_ && !failMenu_ && Halvix::HasService<MenuService>()) {
        const MenuService* menus = Halvix::GetService<MenuService>();
        wonMenu_ = menus->Get<GameWonMenu>();
        failMenu_ = menus->Get<GameFailMenu>();
    }
    // Read again each frame while the menu lives, so the line printed at unload holds the last
    // value seen.
    if (const GameWonMenu* won = wonMenu_.get(); won != nullptr && current_.outcome == Outcome::Won)
        current_.score = won->CurrentHairLength();
    if (autopilot_) Autopilot();
}

void LevelLoop::Autopilot() {
    using namespace HalvixGames;
    const bool won = current_.outcome == Outcome::Won;
    const BaseMenu* menu = won ? static_cast<const BaseMenu*>(wonMenu_.get()) : static_cast<const BaseMenu*>(failMenu_.get());
    if (menu == nullptr || !menu->IsVisible()) return;
    // A negative time means the wait has not begun. A menu first seen at 10.0 s may be tapped from
    // 11.5 s; a rewarded tap at 11.5 s then holds off the next one until 13.5 s.
    if (nextTapAt_ < 0) nextTapAt_ = Now() + kTapAfterSeconds;
    if (Now() < nextTapAt_) return;
    auto up = [](const char* name) {
        const Engine::GameObject* go = Engine::Find(name);
        return go != nullptr && go->activeInHierarchy();
    };
    if (!won) {
        // The flag is set only when the tap succeeds, so a failed tap is tried again next frame,
        // and after a success this level gets no second one.
        if (!tappedRetry_ && current_.outcome == Outcome::Failed && Engine::TapButton("RetryButton")) tappedRetry_ = true;
        return;
    }
    const GameWonMenu* wonMenu = wonMenu_.get();
    if (wonMenu->IsClicked()) return;  // a reward is under way
    const bool rewardedReady = Framework::HalvixFramework::HasRewardedVideo();
    // A skin unlocked by this win: keep it with a rewarded video when one is there, else let it go.
    if (up("KeepItButton")) {
        if (wonMenu->KeepItClicked()) return;  // the offer's video is under way
        // If the video was asked for but the offer still stands unclicked after the wait,
        // keepTried_ sends the next pass to the lose-it button.
        if (!keepTried_ && rewardedReady && Engine::TapButton("KeepItButton")) {
            keepTried_ = true;
            nextTapAt_ = Now() + kRewardedAnswerSeconds;
        } else if (Engine::TapButton("LoseItButton")) {
            nextTapAt_ = Now() + kTapAfterSeconds;
        }
        // While the offer is up, no reward button is tapped.
        return;
    }
    // The multiplier when a rewarded video is there to watch; once asked and not watched, the plain reward.
    if (!rewardTried_ && rewardedReady && Tappable(wonMenu->RewardedGetButton()) && Engine::TapButton("RewardedGetButton")) {
        // Set only after a successful tap. If no reward is under way when the wait ends, the plain
        // button below has its turn.
        rewardTried_ = true;
        nextTapAt_ = Now() + kRewardedAnswerSeconds;
        return;
    }
    // No new wait is set here, so this is repeated each frame until the menu counts as clicked or
    // the button is gone.
    if (up("NormalGetButton")) Engine::TapButton("NormalGetButton");
}

}  // namespace HairRun

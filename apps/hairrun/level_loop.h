#pragma once
// `hairrun play --levels N`: levels in a row. Each level runs from the home menu's start through the run and
// the finish to Won or Failed, then the won or fail menu's choice, the reload of the game scene and the next
// level. One line per level once its game scene goes:
//
//   hairrun: level demo_02 number 1: won, score 80, money 480, skin SkinBraid
//
// (the saved level number and id the level was played under, the outcome, the won menu's score, the money
// stored after the payment, the skin the runner wore). With the autopilot the loop also makes the menu's
// choice: on the won menu the multiplied reward when a rewarded video is ready (the plain one when it was
// not watched), else the plain reward, and for a skin the win unlocked keep-it when a rewarded video is
// ready, else lose-it; on the fail menu a retry. A finger script taps any button by name.

#include <cstdio>
#include <string>

#include "engine/event.h"
#include "engine/object.h"

namespace HalvixGames {
class GameService;
class GameWonMenu;
class GameFailMenu;
}  // namespace HalvixGames

namespace HairRun {

class LevelLoop {
public:
    /// Seconds a menu shows before the autopilot taps (the arrow swings by then), and the wait for the
    /// answer to a rewarded request before it takes the plain reward instead.
    static constexpr double kTapAfterSeconds = 1.5;
    static constexpr double kRewardedAnswerSeconds = 2.0;

    LevelLoop(int levels, bool autopilot, std::FILE* out);
    LevelLoop(const LevelLoop&) = delete;
    LevelLoop& operator=(const LevelLoop&) = delete;

    /// Once per frame after the engine step.
    void AfterFrame();
    /// True once the asked-for number of levels has been played to its reload.
    bool done() const { return completed_ >= levels_; }
    int completed() const { return completed_; }

private:
    enum class Outcome { None, Won, Failed, Skipped };
    struct Played {
        int number = 0;
        std::string id;
        std::string skin;
        Outcome outcome = Outcome::None;
        int score = 0;
    };

    void Watch();
    void OnState(int state);
    void OnGameSceneGone();
    void Autopilot();
    double Now() const;

    int levels_;
    bool autopilot_;
    std::FILE* out_;
    Engine::Ref<HalvixGames::GameService> game_;
    Engine::Ref<HalvixGames::GameWonMenu> wonMenu_;
    Engine::Ref<HalvixGames::GameFailMenu> failMenu_;
    Engine::ScopedConnection state_;
    Engine::ScopedConnection unloaded_;
    Played current_;
    int completed_ = 0;
    // Autopilot on the end menus: no tap before this time (set when the menu shows and after each tap), and
    // what was tried.
    double nextTapAt_ = -1;
    bool rewardTried_ = false;
    bool keepTried_ = false;
    bool tappedRetry_ = false;
};

}  // namespace HairRun

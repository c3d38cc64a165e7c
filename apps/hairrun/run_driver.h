#pragma once
// What `hairrun play` does around a level: starts the game once the level's game manager is up (the tap on
// play that the home menu will own; the game manager then starts the runner after the camera blend), feeds
// the finger from an input script or the autopilot, records what was fed, and writes the account of the
// run (--verbose): game states, the start of play, state changes, touched items, junctions, the brush.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "arrival_watch.h"
#include "engine/event.h"
#include "engine/math.h"
#include "engine/object.h"
#include "touch/sources.h"

namespace HalvixGames {
class BaseGameState;
class BrushPlayer;
class FinishSlapGameState;
class GameManager;
class PanelService;
class PlayerController;
class ProgressBarController;
}

namespace HairRun {

/// Writes one account line ("t=1.25s text") with the current game time; nothing without a stream, and
/// nothing for an exact repeat of the line just written to that stream in the same frame.
void AccountLine(std::FILE* out, const std::string& text);

/// Steers finger 0 so the runner heads for the pick-ups ahead of it and stays inside its sideways clamp.
/// It reads the runner each frame (a weak handle; nothing while there is none) and moves the finger by at
/// most kMaxStepPixels a frame; near a screen edge it lifts the finger and puts it down again in the middle,
/// as a player re-grips. At a finish it taps a running tap meter at its tap rate (taps a second of game
/// time) and sweeps the VIP walk from side to side for the money. Deterministic: the same scene gives the
/// same finger path.
class Autopilot {
public:
    explicit Autopilot(float tapRate = 10.0f) : tapRate_(tapRate) {}

    static constexpr float kMaxStepPixels = 60.0f;
    static constexpr float kLookAhead = 30.0f;  ///< world units ahead of the runner that it steers for
    static constexpr float kFingerY = 700.0f;
    static constexpr float kEdgeMargin = 80.0f;

    /// The finger position for this frame (nothing: the finger is up). The runner is looked up once it exists.
    std::optional<Engine::Vector2> Steer(int frame);
    /// A touch source that calls the autopilot's Steer every frame (and keeps the autopilot alive).
    static std::shared_ptr<Touch::HookSource> MakeSource(std::shared_ptr<Autopilot> autopilot);

    /// The sideways offset the autopilot heads for now (0 with nothing ahead).
    float target() const { return target_; }

private:
    struct Target {
        double percent;
        float offset;
    };
    void CollectTargets();
    /// The finger at a finish (nothing: up); false when the runner is not at a finish that needs it.
    bool AtFinish(HalvixGames::PlayerController* runner, std::optional<Engine::Vector2>& finger);

    enum class FinishKind { None, Slap, Vip, Plain };

    Engine::Ref<HalvixGames::PlayerController> runner_;
    Engine::Ref<HalvixGames::BaseGameState> finishState_;  // the game state last told apart, and what it is
    HalvixGames::FinishSlapGameState* finishSlap_ = nullptr;
    FinishKind finishKind_ = FinishKind::None;
    std::vector<Target> targets_;
    std::optional<Engine::Vector2> finger_;
    bool regrip_ = false;
    float target_ = 0.0f;
    float tapRate_ = 10.0f;
    float tapClock_ = 0.0f;   ///< game seconds since the last tap on the meter
    int sweepFrames_ = 0;     ///< frames of the VIP walk so far
};

/// Watches for the game manager and the runner (or the brush), starts the game when asked
/// (GameService::StartGame, once, from Ready), and writes the account of the run to `out` when verbose.
class RunDriver {
public:
    RunDriver(bool startGame, bool verbose, std::FILE* out);
    ~RunDriver();
    RunDriver(const RunDriver&) = delete;
    RunDriver& operator=(const RunDriver&) = delete;

    /// Once per frame after the engine step: finds the manager and the runner, starts the game, writes the
    /// account lines.
    void AfterFrame();
    /// The closing lines of the account (when verbose).
    void Finish();

    /// True once the runner was found.
    bool started() const { return started_; }
    /// True once the driver asked the game service to start the game.
    bool gameStarted() const { return gameStarted_; }
    /// True once the runner stands at the end of its track (the demo has no finish yet).
    bool reachedEnd() const { return reachedEnd_; }
    /// Names of the items the runner touched, in order.
    const std::vector<std::string>& touched() const { return touched_; }

private:
    void Line(const std::string& text);
    /// One line with the length label's value and postfix.
    void LabelLine(float value);
    /// One line per sound or track started since the last call.
    void AudioLines();
    /// One line per hand tutorial or feedback label that started to appear since the last call.
    void HintLines();
    /// Finds the game manager, follows the game and starts it (once).
    void WatchGame();
    void WatchBrush();
    /// Finds the runner and follows it (once found, started_).
    [[gnu::noinline]] void FollowRunner();
    /// True when this frame's watching would do nothing: the sounds, panels and held objects are as the
    /// last frame left them, the runner's hair look is the one told and no second boundary was passed.
    bool Quiet() const;
    /// The frame's watching in full.
    [[gnu::noinline]] void Look();

    bool startGame_;
    bool verbose_;
    std::FILE* out_;
    Engine::Ref<HalvixGames::PlayerController> runner_;
    Engine::Ref<HalvixGames::ProgressBarController> label_;
    std::vector<Engine::Connection> connections_;
    std::vector<std::string> touched_;
    bool started_ = false;
    bool gameStarted_ = false;
    bool brushWatched_ = false;
    /// The hair look last reported (type, colour, dirty), to report each change once.
    std::string hairLook_;
    long hairKey_ = -1;  // the same look as numbers, compared first (no text built each frame)
    Engine::Ref<HalvixGames::GameManager> manager_;
    Engine::Ref<HalvixGames::BrushPlayer> brush_;
    ArrivalWatch<HalvixGames::BrushPlayer> brushes_;
    bool reachedEnd_ = false;
    int nextSecond_ = 1;
    int stateChanges_ = 0;
    std::size_t audioSeen_ = 0;
    std::vector<int> hintsSeen_;  // instance ids of the hints already told
    Engine::Ref<HalvixGames::PanelService> panels_;  // the registered one, asked for again once it is gone
    std::optional<std::uint64_t> hintsRevision_;     // the panels' state revision at the last look for hints
    // The sound record's revision and the runtime at the last look at it.
    std::uint64_t audioRevision_ = 0;
    const Engine::Runtime* audioRuntime_ = nullptr;
    bool audioRead_ = false;
    // The liveness revision at which the manager was seen alive and the runner alive (runnerAlive_) or gone;
    // while it holds, both read as then. kUnsettled: not known.
    static constexpr std::uint64_t kUnsettled = ~std::uint64_t{0};
    std::uint64_t settledAt_ = kUnsettled;
    bool runnerAlive_ = false;
    std::uint64_t hairLookAt_ = kUnsettled;  // the hair look revision when hairKey_ was last read
};

}  // namespace HairRun

#pragma once
// Says which level the game scene's level service put up (`hairrun: level <id> (number N) loaded`), once per
// level service: each load of the game scene makes a new one.

#include <cstdint>
#include <cstdio>

#include "engine/event.h"
#include "engine/object.h"

namespace HalvixGames {
class GameService;
class LevelService;
}

namespace HairRun {

/// The services only live in the game scene, so they are looked up once per scene load (and once when made);
/// each frame only reads the services it holds (a weak handle), so reporting costs next to nothing a frame.
class LevelReporter {
public:
    explicit LevelReporter(std::FILE* out = stdout);
    LevelReporter(const LevelReporter&) = delete;
    LevelReporter& operator=(const LevelReporter&) = delete;

    /// Once per frame after the engine step: prints the line once the held service's level content is up.
    void AfterFrame();
    /// True once a level was reported.
    bool reported() const { return reported_; }
    /// True once the game scene's game state says the level was won or failed (said once).
    bool ended();

private:
    void LookUp();
    /// Reports the held service's level once it is up (the look when the liveness revision moved).
    [[gnu::noinline]] void Look(std::uint64_t liveness);

    std::FILE* out_;
    Engine::Ref<HalvixGames::LevelService> service_;
    Engine::Ref<HalvixGames::LevelService> reportedFor_;
    Engine::Ref<HalvixGames::GameService> game_;
    // The liveness revision at which the held service was alive and reported (it stays so while that holds).
    std::uint64_t doneAt_ = ~std::uint64_t{0};
    Engine::ScopedConnection loaded_;
    bool reported_ = false;
    bool ended_ = false;
};

}  // namespace HairRun

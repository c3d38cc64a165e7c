#pragma once
// The account of the game's own scene handling in `hairrun play --verbose`: the loading panel coming up and
// going, each scene the scene service loads (its slot, and whether the panel covered it), and the graphics
// quality level the adaptive-quality service has set (at start and at every change).

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "engine/event.h"
#include "engine/object.h"

namespace HalvixGames {
class LoadingPanel;
class OptimizationService;
class SceneService;
}

namespace HairRun {

class GameSceneReporter {
public:
    GameSceneReporter(bool verbose, std::FILE* out);
    ~GameSceneReporter();
    GameSceneReporter(const GameSceneReporter&) = delete;
    GameSceneReporter& operator=(const GameSceneReporter&) = delete;

    /// Once per frame after the engine step.
    void AfterFrame();

private:
    [[gnu::noinline]] void Line(const std::string& text);
    [[gnu::noinline]] void FollowSceneService();
    [[gnu::noinline]] void QualityLine(int level);
    /// The frame's watching in full.
    [[gnu::noinline]] void Look();

    bool verbose_;
    std::FILE* out_;
    Engine::Ref<HalvixGames::SceneService> service_;
    Engine::Connection loaded_;
    bool panelVisible_ = false;
    Engine::Ref<HalvixGames::LoadingPanel> panel_;  // the loading panel, found once (its search casts every panel)
    // The panel last read, at which panels' state revision, and what it read.
    const HalvixGames::LoadingPanel* panelRead_ = nullptr;
    std::uint64_t panelRevision_ = 0;
    bool panelReadVisible_ = false;
    std::optional<int> quality_;
    Engine::Ref<HalvixGames::OptimizationService> optimization_;  // looked up again once it is gone
    // The liveness revision at which the scene service, the panel (read at panelRevision_) and an initialised
    // adaptive-quality service were all held; while it holds and the panels' revision stays, only the
    // quality level can change.
    std::uint64_t settledAt_ = ~std::uint64_t{0};
};

}  // namespace HairRun

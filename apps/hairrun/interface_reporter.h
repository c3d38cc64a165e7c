#pragma once
// The account of the play-screen widgets, the home menu's level strip and the shop in `hairrun play
// --verbose`: the swipe hint leaving when play starts, the carrier booster offered and claimed, the strip's
// slots once built, and every shop opening, buy and closing with what the runner then wears.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "arrival_watch.h"
#include "engine/event.h"
#include "engine/object.h"

namespace HalvixGames {
class CarrierBoosterButtonController;
class PlayerController;
class ShopPanelController;
class SwipeToPlayController;
class ThemePanelController;
}  // namespace HalvixGames

namespace HairRun {

class InterfaceReporter {
public:
    InterfaceReporter(bool verbose, std::FILE* out);
    ~InterfaceReporter();
    InterfaceReporter(const InterfaceReporter&) = delete;
    InterfaceReporter& operator=(const InterfaceReporter&) = delete;

    /// Once per frame after the engine step.
    void AfterFrame();

    /// "[current theme] 1* 2 3 [next theme]": the strip's copies in order, the current slot starred, a
    /// special slot by its icon; empty while the strip has not been built.
    static std::string DescribeStrip(const HalvixGames::ThemePanelController& strip);

private:
    void Line(const std::string& text);
    void WatchShop();
    /// True when this frame's watching would do nothing (see settledAt_).
    bool Quiet() const;
    /// The frame's watching in full.
    [[gnu::noinline]] void Look();

    bool verbose_;
    std::FILE* out_;
    Engine::Ref<HalvixGames::SwipeToPlayController> swipe_;
    ArrivalWatch<HalvixGames::SwipeToPlayController> swipes_;
    bool swipeSeen_ = false;
    Engine::Ref<HalvixGames::CarrierBoosterButtonController> booster_;
    ArrivalWatch<HalvixGames::CarrierBoosterButtonController> boosters_;
    bool boosterCarried_ = false;
    Engine::Ref<HalvixGames::PlayerController> runner_;  // looked up again once it is gone
    Engine::Ref<HalvixGames::ThemePanelController> strip_;
    bool stripReported_ = false;
    Engine::Ref<HalvixGames::ShopPanelController> shop_;
    std::vector<Engine::Connection> connections_;
    // The liveness revision at which the runner and the shop were held, the strip told, and the swipe hint
    // and the booster button held (swipeHeld_, boosterHeld_) or gone: while it holds they read as then.
    std::uint64_t settledAt_ = ~std::uint64_t{0};
    bool swipeHeld_ = false;
    bool boosterHeld_ = false;
    std::uint64_t carrierAt_ = 0;  // the carrier revision when boosterCarried_ was read
};

}  // namespace HairRun

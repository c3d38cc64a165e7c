#pragma once
// The account of the track sections (--verbose): one line when the runner enters a section (a track game
// state takes its slot) and one when it leaves, with the section's outcome.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/object.h"

namespace HalvixGames {
class PlayerController;
}

namespace HairRun {

class SectionReporter {
public:
    SectionReporter(bool verbose, std::FILE* out) : verbose_(verbose), out_(out) {}
    ~SectionReporter();
    SectionReporter(const SectionReporter&) = delete;
    SectionReporter& operator=(const SectionReporter&) = delete;

    /// Once per frame: follows the runner's slot once there is a runner (again after a reload).
    void AfterFrame();
    /// "name: outcome" of every section left, in order.
    const std::vector<std::string>& left() const { return left_; }

private:
    /// Follows the runner unless the one held lives (the look when the liveness revision moved).
    [[gnu::noinline]] void Look(std::uint64_t liveness);

    bool verbose_;
    std::FILE* out_;
    Engine::Ref<HalvixGames::PlayerController> runner_;
    std::uint64_t runnerSeenAt_ = ~std::uint64_t{0};  // the liveness revision at which runner_ was seen alive
    Engine::Connection connection_;
    std::vector<std::string> left_;
};

}  // namespace HairRun

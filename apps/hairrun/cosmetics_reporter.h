#pragma once
// The account of the runner's cosmetics and the level's look (--verbose): what the runner wears when a level's
// cosmetics service has dressed it, and again after every change (a shop choice, a chest's accessory); the
// colour theme and colour set the level plays in.

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/event.h"
#include "engine/object.h"

namespace HalvixGames {
class CharacterUpgradeService;
class ThemeService;
}

namespace HairRun {

class CosmeticsReporter {
public:
    CosmeticsReporter(bool verbose, std::FILE* out) : verbose_(verbose), out_(out) {}
    ~CosmeticsReporter();
    CosmeticsReporter(const CosmeticsReporter&) = delete;
    CosmeticsReporter& operator=(const CosmeticsReporter&) = delete;

    /// Once per frame: follows the cosmetics service of the loaded level (again after a reload).
    void AfterFrame();
    /// The last account line's text ("" before the first).
    const std::string& last() const { return last_; }

private:
    void Report(const HalvixGames::CharacterUpgradeService& service);
    void ReportTheme();
    /// Follows the theme and cosmetics services unless both held live (the look when the liveness revision moved).
    [[gnu::noinline]] void Look(std::uint64_t liveness);

    bool verbose_;
    std::FILE* out_;
    Engine::Ref<HalvixGames::CharacterUpgradeService> service_;
    Engine::Ref<HalvixGames::ThemeService> themes_;
    Engine::Connection connection_;
    std::string last_;
    // The liveness revision at which both services were held alive (they stay so while that holds).
    std::uint64_t bothAt_ = ~std::uint64_t{0};
};

}  // namespace HairRun

#pragma once
// An advertisement seam for game tests: notes every request the game manager makes and every watched-ad
// event, and answers each request at once with the scripted result. Install it with
// GameManager::SetAds(&journal) and remove it with GameManager::SetAds(nullptr). Include it in a test that
// links the game.

#include <string>
#include <string_view>
#include <vector>

#include "foundation/GameManager.h"

namespace HalvixGames::TestSupport {

class AdJournal : public IGameAds {
public:
    /// "rewarded <placement>", "interstitial <placement> rating|norating", "event <name> <key>=<value>...".
    std::vector<std::string> lines;
    /// The answer every request gets.
    bool answer = true;

    void ShowRewardedVideo(std::string_view placement, Completion onComplete) override {
        lines.push_back("rewarded " + std::string(placement));
        if (onComplete) onComplete(answer);
    }
    void ShowInterstitial(std::string_view placement, Completion onComplete, bool shouldCheckRating) override {
        lines.push_back("interstitial " + std::string(placement) + (shouldCheckRating ? " rating" : " norating"));
        if (onComplete) onComplete(answer);
    }
    void TrackEvent(std::string_view eventName, const Parameters& parameters) override {
        std::string line = "event " + std::string(eventName);
        for (const auto& [name, value] : parameters) line += " " + name + "=" + value.ToText();
        lines.push_back(line);
    }
    /// The request lines only, in order.
    std::vector<std::string> Requests() const {
        std::vector<std::string> out;
        for (const std::string& line : lines)
            if (line.rfind("event ", 0) != 0) out.push_back(line);
        return out;
    }
};

}  // namespace HalvixGames::TestSupport

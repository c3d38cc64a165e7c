#pragma once
// An advertisement sink for interface tests: notes every rewarded request and watched-ad event, and holds
// each rewarded answer until the test gives it (Answer), as a real video that plays for a while would.

#include <string>
#include <utility>
#include <vector>

#include "foundation/GameManager.h"

namespace HalvixGames::TestSupport {

class RewardedJournal : public IGameAds {
public:
    std::vector<std::string> lines;
    std::vector<Completion> pending;
    void ShowRewardedVideo(std::string_view placement, Completion onComplete) override {
        lines.push_back("rewarded " + std::string(placement));
        pending.push_back(std::move(onComplete));
    }
    void ShowInterstitial(std::string_view, Completion onComplete, bool) override {
        if (onComplete) onComplete(false);
    }
    void TrackEvent(std::string_view eventName, const Parameters& parameters) override {
        std::string line = "event " + std::string(eventName);
        for (const auto& [name, value] : parameters) line += " " + name + "=" + value.ToText();
        lines.push_back(line);
    }
    /// Answers every pending request, oldest first.
    void Answer(bool watched) {
        std::vector<Completion> answers;
        answers.swap(pending);
        for (Completion& c : answers)
            if (c) c(watched);
    }
};

}  // namespace HalvixGames::TestSupport

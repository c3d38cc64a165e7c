#pragma once
// A local reminder the device shows when the player stays away: asked for once per run through the
// framework facade, as soon as the notification service takes it (it starts during the framework's
// start-up), and marked for rescheduling so it is handed to the device every time the game leaves the
// foreground while its time is ahead. Nothing is shown while the game is in front.
// Authored fields: "title", "body", "delayHours". Main thread only.

#include <optional>
#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/registry.h"

namespace HalvixGames {

class ReturnReminder : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.ReturnReminder";
    /// Attempts, one a second, before the reminder is given up for this run.
    static constexpr int kAttempts = 10;
    static constexpr float kDefaultDelayHours = 24.0f;

    std::string title = "Your hair misses you!";
    std::string body = "Come back and grow it even longer.";
    /// Hours from the request to the reminder (not a positive finite number: 24, with a warning).
    float delayHours = kDefaultDelayHours;

    /// The reminder's id once the notification service took it.
    std::optional<int> notificationId() const { return notificationId_; }

    void Update() override;
    static void Describe(Engine::TypeBuilder<ReturnReminder>& t);

private:
    std::optional<int> notificationId_;
    int attempts_ = 0;
    double nextAttempt_ = 0.0;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::ReturnReminder);

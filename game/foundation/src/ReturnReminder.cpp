/*
 * Asks the framework for one notification a set number of hours ahead, trying about once a second
 * until an id comes back or kAttempts tries are used up.
 */
#include "foundation/ReturnReminder.h"

#include <cmath>

#include "engine/application.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/text.h"
#include "framework/HalvixFramework.h"

namespace HalvixGames {

void ReturnReminder::Describe(Engine::TypeBuilder<ReturnReminder>& t) {
    t.Name(std::string(kTypeName))
        .Field("title", &ReturnReminder::title)
        .Field("body", &ReturnReminder::body)
        .Field("delayHours", &ReturnReminder::delayHours);
}

void ReturnReminder::Update() {
    if (notificationId_ || attempts_ >= kAttempts) return;
    // Unscaled time keeps the retries going while the game's time scale is zero.
    const double now = Engine::Time::unscaledTimeAsDouble();
    if (now < nextAttempt_) return;
    // Set before the request, so a failed try waits a second instead of repeating on the next
    // frame.
    nextAttempt_ = now + 1.0;
    ++attempts_;
    float hours = delayHours;
    // NaN would pass the second test, hence the first. The default is written back to the field,
    // so the warning is not repeated on a retry.
    if (!std::isfinite(hours) || hours <= 0.0f) {
        Engine::Debug::LogWarning("ReturnReminder: the delay of " + Engine::ToText(hours) + " hours is not usable; " +
                                  Engine::ToText(kDefaultDelayHours) + " hours are used.");
        hours = kDefaultDelayHours;
        delayHours = hours;
    }
    notificationId_ = Framework::HalvixFramework::SendNotification(
        title, body, Engine::Clock::LocalNow().AddHours(hours), {}, std::nullopt, true);
    // An empty id leaves the guard at the top open, so a later Update tries again.
    if (notificationId_) {
        Engine::Debug::Log("ReturnReminder: reminder " + std::to_string(*notificationId_) + " asked for in " +
                           Engine::ToText(hours) + " hours");
    } else if (attempts_ >= kAttempts) {
        Engine::Debug::LogWarning("ReturnReminder: the notification service did not take the reminder; none this run.");
    }
}

}  // namespace HalvixGames

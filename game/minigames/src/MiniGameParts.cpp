/*
 * Provides a step that ends by itself after a set time, with success or failure chosen by a field.
 */
#include "minigames/MiniGameParts.h"

#include <cmath>

#include "tasks/waits.h"

namespace HalvixGames {

void TimedStepHandler::Describe(Engine::TypeBuilder<TimedStepHandler>& t) {
    t.Name(std::string(kTypeName))
        .Base<BaseStepHandler>()
        .Field("duration", &TimedStepHandler::duration)
        .Field("fails", &TimedStepHandler::fails);
}

void TimedStepHandler::StepStarted() { Tasks::StartRoutine(Tasks::Owner(this), Run()); }

Tasks::Routine TimedStepHandler::Run() {
    // A zero, negative, infinite or NaN duration still yields once, so the step does not complete
    // inside StepStarted, before the mini-game has connected.
    if (std::isfinite(duration) && duration > 0.0f) {
        auto wait = Tasks::WaitForSeconds(duration);
        co_await wait;
    } else {
        co_yield nullptr;
    }
    StepComplete(fails);
}

}  // namespace HalvixGames

/*
 * Finds the runner and turns its game state events into account lines, with an outcome when a
 * section is left. AfterFrame looks for a runner only when the liveness revision has moved; the
 * lines come from the handler that Look connects.
 */
#include "section_reporter.h"

#include <typeinfo>

#include "engine/gameobject.h"
#include "engine/text.h"
#include "minigames/BaseGameState.h"
#include "run_driver.h"
#include "runner/BasePlayerController.h"

namespace HairRun {

SectionReporter::~SectionReporter() { connection_.Disconnect(); }

void SectionReporter::AfterFrame() {
    if (!verbose_) return;
    // A runner seen alive lives on until some object's liveness ends.
    const std::uint64_t liveness = Engine::Object::livenessRevision();
    if (liveness != runnerSeenAt_) [[unlikely]] Look(liveness);
}

void SectionReporter::Look(std::uint64_t liveness) {
    if (runner_.get() != nullptr) {
        runnerSeenAt_ = liveness;
        return;
    }
    HalvixGames::PlayerController* runner = Engine::FindAnyObjectOfType<HalvixGames::PlayerController>();
    // runnerSeenAt_ stays as it was here and after a find, so the next frame looks again and, with
    // a live runner held, stores the revision.
    if (runner == nullptr) return;
    runner_ = runner;
    connection_.Disconnect();
    connection_ = runner->GameStateChanged().Connect([this](HalvixGames::BaseGameState* state, bool entered) {
        const std::string kind = Engine::DemangledName(typeid(*state));
        const std::string name = state->name();
        if (entered) {
            // Keeps what follows the last colon: "A::B" gives "B". Without a colon, npos + 1 wraps
            // to 0 and the whole name stays.
            AccountLine(out_, "section " + name + " (" + kind.substr(kind.rfind(':') + 1) + ") enters");
            return;
        }
        std::string outcome = state->SectionOutcome();
        if (outcome.empty()) outcome = "passed";
        left_.push_back(name + ": " + outcome);
        AccountLine(out_, "section " + name + " leaves: " + outcome);
    });
}

}  // namespace HairRun

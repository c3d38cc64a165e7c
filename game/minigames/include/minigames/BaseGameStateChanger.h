#pragma once
// A trigger object on the track: on the runner's contact it puts the state it names into the runner's
// game-state slot, or empties the slot when it names none. Touching it again while its state is held
// changes nothing (the slot ignores the state it already holds).

#include <string_view>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "minigames/BaseGameState.h"
#include "runner/ITriggerable.h"

namespace HalvixGames {

class BaseGameStateChanger : public Engine::Component, public ITriggerable {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.BaseGameStateChanger";

    /// Asks the runner's slot to change to BaseGameState (none: leave the current state). A null runner
    /// does nothing. Called from the physics phase.
    void TriggerEnter(::HalvixGames::BasePlayerController* basePlayerController) override;
    /// Nothing.
    void TriggerStay(::HalvixGames::BasePlayerController* basePlayerController) override;
    /// Nothing.
    void TriggerExit(::HalvixGames::BasePlayerController* basePlayerController) override;

    /// The state to enter; null means leave the current state (also when the state is gone).
    ::HalvixGames::BaseGameState* BaseGameState() const { return _baseGameState.get(); }
    void SetBaseGameState(::HalvixGames::BaseGameState* state) { _baseGameState = state; }

    static void Describe(Engine::TypeBuilder<BaseGameStateChanger>& t);

private:
    Engine::Ref<::HalvixGames::BaseGameState> _baseGameState;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::BaseGameStateChanger);

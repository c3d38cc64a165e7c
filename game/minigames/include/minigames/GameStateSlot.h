#pragma once
// The runner's track game-state slot: empty, or holding one BaseGameState. The runner owns one and routes
// ChangeBaseGameState and its per-frame game-state step through it.
//
//   Change(none):        the held state's OnExit runs (when one is held); the slot becomes empty.
//   Change(held state):  nothing.
//   Change(other):       the held state's OnExit runs (when one is held); the slot stores the new state,
//                        sets its runner and runs its OnEnter.
//
// A state may ask for a change from inside its own hooks (its end of flow empties the slot): during an
// OnExit the slot already reads empty, so a nested request to empty it does nothing; a nested request to
// enter another state is honoured and then replaced by the outer request (last request wins, every entered
// state gets its OnExit). States destroyed with their scene read as absent and get no calls. Main thread.

#include <string_view>

#include "engine/event.h"
#include "engine/object.h"

namespace HalvixGames {

class BaseGameState;
class BasePlayerController;

class GameStateSlot {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.GameStateSlot";

    GameStateSlot() = default;
    /// Lets go of the held state without calling its OnExit (the owner is going away).
    ~GameStateSlot();
    GameStateSlot(const GameStateSlot&) = delete;
    GameStateSlot& operator=(const GameStateSlot&) = delete;

    /// The held state, or null. A state whose disappear move ran is still held and callable.
    BaseGameState* Current() const { return _current.get(); }
    /// Switches the slot (rules above); runner is stored in the entered state. Callable from state hooks.
    void Change(BaseGameState* requested, BasePlayerController* runner);
    /// The held state's StateUpdate, when one is held.
    void StateUpdate();
    /// Raised with (state, true) right before a state's OnEnter and with (state, false) right after its
    /// OnExit. For observers (the command line's account, tests); handlers must not change the slot.
    Engine::Event<BaseGameState*, bool>& Changed() { return _changed; }

private:
    Engine::Ref<BaseGameState> _current;
    Engine::Event<BaseGameState*, bool> _changed;
};

}  // namespace HalvixGames

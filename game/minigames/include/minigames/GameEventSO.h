#pragma once
// The game event asset: two argument-less events, raised when play starts and when a game finishes. The
// game manager raises the game-started event once per start of play.

#include <string>
#include <string_view>

#include "engine/asset.h"
#include "engine/event.h"
#include "engine/registry.h"

namespace HalvixGames {

class GameEventSO : public Engine::ScriptableObject {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.GameEventSO";

    /// Subscribe and unsubscribe at any time; raised synchronously.
    Engine::Event<>& OnGameStarted() { return _onGameStarted; }
    Engine::Event<>& OnGameFinished() { return _onGameFinished; }
    /// Calls the game-started subscribers (nothing without any).
    void RaiseOnGameStarted() { _onGameStarted.Raise(); }
    void RaiseOnGameFinished() { _onGameFinished.Raise(); }

    static void Describe(Engine::TypeBuilder<GameEventSO>& t) { t.Name(std::string(kTypeName)); }

private:
    Engine::Event<> _onGameStarted;
    Engine::Event<> _onGameFinished;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::GameEventSO);

#pragma once
// Demo drivers authored in scenes: a track that starts when its scene starts, and a hint sequence that
// shows a hand tutorial with a text at the start of play and replaces it by a feedback label after a while.
// Both only call the services' public operations; a missing service is logged by the locator and skipped.

#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/registry.h"
#include "tasks/delayed_call.h"

namespace HalvixGames {

/// Plays a music track by name through the music service when its scene starts.
class PlayMusicOnStart : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.MusicSystem.PlayMusicOnStart";
    std::string musicName;
    void Start() override;
    static void Describe(Engine::TypeBuilder<PlayMusicOnStart>& t);
};

/// Shows a slide tutorial with `hintText` when the scene starts; after `hintSeconds` it hides it and pops a
/// coloured feedback label with `feedbackText`. Each step writes a log line.
class HintSequence : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.TutorialSystem.HintSequence";
    std::string hintText = "Slide to steer";
    float hintSeconds = 2.0f;
    std::string feedbackText = "Go!";
    void Start() override;
    static void Describe(Engine::TypeBuilder<HintSequence>& t);

private:
    Tasks::DelayedCall next_;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::PlayMusicOnStart);
HX_REGISTER(HalvixGames::HintSequence);

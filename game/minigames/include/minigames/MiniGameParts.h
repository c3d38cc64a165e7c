#pragma once
// Concrete parts for authoring mini-game levels in content: the level handler of MiniGameLevel, a plain
// mini-game, and a step that is done after a set time (a pause in the level; it can be authored to fail).
// Main thread only.

#include <string_view>

#include "engine/registry.h"
#include "minigames/MiniGameHandlers.h"

namespace HalvixGames {

class MiniGameLevelHandler final : public BaseMiniGameLevelHandler<MiniGameLevel> {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.MiniGameSystem.MiniGameLevelHandler";
    static void Describe(Engine::TypeBuilder<MiniGameLevelHandler>& t) { t.Name(std::string(kTypeName)); }
};

class MiniGameHandler final : public BaseMiniGameHandler {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.MiniGameSystem.MiniGameHandler";
    static void Describe(Engine::TypeBuilder<MiniGameHandler>& t) {
        t.Name(std::string(kTypeName)).Base<BaseMiniGameHandler>();
    }
};

class TimedStepHandler final : public BaseStepHandler {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.MiniGameSystem.TimedStepHandler";
    /// Game seconds from the step's start to its end (non-finite or negative: done on the next frame).
    float duration = 1.0f;
    /// The step ends as failed.
    bool fails = false;
    static void Describe(Engine::TypeBuilder<TimedStepHandler>& t);

protected:
    void Init() override {}
    void StepStarted() override;
    void StepCompleted(bool) override {}

private:
    Tasks::Routine Run();
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::MiniGameLevelHandler);
HX_REGISTER(HalvixGames::MiniGameHandler);
HX_REGISTER(HalvixGames::TimedStepHandler);

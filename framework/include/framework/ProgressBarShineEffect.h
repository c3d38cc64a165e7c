#pragma once
// The shine that sweeps across the loading bar: moves its rectangle's horizontal anchored position from
// "start" to "end" over "traverseDuration" seconds, rests "loopDelay" seconds at the end and starts again,
// on game time (it stands still at time scale 0), until the component is destroyed.
// Authored fields: "start" (-320), "end" (320), "traverseDuration" (0.75), "loopDelay" (0.15).
// Main thread only.

#include <string_view>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/ui.h"
#include "tasks/routine.h"

namespace HalvixGames::Framework {

class ProgressBarShineEffect : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.ProgressBarShineEffect";

    /// Takes the rectangle of its own object (an error line when there is none; the shine then stays).
    void Awake() override;
    /// Starts the sweep.
    void Start() override;

    float start() const { return start_; }
    float end() const { return end_; }
    float traverseDuration() const { return traverseDuration_; }
    float loopDelay() const { return loopDelay_; }
    void SetRange(float start, float end) {
        start_ = start;
        end_ = end;
    }
    void SetTiming(float traverseDuration, float loopDelay) {
        traverseDuration_ = traverseDuration;
        loopDelay_ = loopDelay;
    }

    static void Describe(Engine::TypeBuilder<ProgressBarShineEffect>& t);

private:
    Tasks::Routine Sweep();

    float start_ = -320.0f;
    float end_ = 320.0f;
    float traverseDuration_ = 0.75f;
    float loopDelay_ = 0.15f;
    Engine::Ref<Engine::RectTransform> rect_;
};

}  // namespace HalvixGames::Framework

HX_REGISTER(HalvixGames::Framework::ProgressBarShineEffect);

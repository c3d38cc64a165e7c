#pragma once
// A loading bar: eases its filler's fill towards each new value over fillDuration seconds of game time,
// always from wherever the bar stands at that moment.
// Authored fields: "filler" (the filled image), "fillDuration" (seconds, default 0.2).
// Main thread only; every member is callback-safe.

#include <string_view>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/ui.h"
#include "tasks/routine.h"

namespace HalvixGames::Framework {

class ProgressBar : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.ProgressBar";
    static constexpr float kDefaultFillDuration = 0.2f;

    /// Target 0, fill 0, no easing.
    void Awake() override;
    /// Shows percentage (clamped to 0..1) mapped into the part of the bar between begin and end; the result
    /// is clamped to 0..1. Stops a running easing and starts a new one from the current fill.
    void UpdateProgress(float percentage, float begin, float end);

    /// The value the bar eases to.
    float target() const { return target_; }
    /// The filler's current fill (0 without a filler).
    float fill() const;
    Engine::Image* filler() const { return filler_.get(); }
    void SetFiller(Engine::Image* image) { filler_ = image; }
    float fillDuration() const { return fillDuration_; }
    void SetFillDuration(float seconds) { fillDuration_ = seconds; }
    /// True while an easing runs.
    bool isEasing() const { return easing_.IsRunning(); }

    static void Describe(Engine::TypeBuilder<ProgressBar>& t);

private:
    Tasks::Routine Ease();
    void SetFill(float value);

    Engine::Ref<Engine::Image> filler_;
    float fillDuration_ = kDefaultFillDuration;
    float target_ = 0.0f;
    Tasks::RoutineHandle easing_;
};

}  // namespace HalvixGames::Framework

HX_REGISTER(HalvixGames::Framework::ProgressBar);

#include "framework/ProgressBar.h"

#include <cmath>

#include "engine/math.h"
#include "engine/runtime.h"
#include "tasks/owner.h"

namespace HalvixGames::Framework {

void ProgressBar::Describe(Engine::TypeBuilder<ProgressBar>& t) {
    t.Name(std::string(kTypeName)).Field("filler", &ProgressBar::filler_).Field("fillDuration", &ProgressBar::fillDuration_);
}

void ProgressBar::Awake() {
    target_ = 0.0f;
    SetFill(0.0f);
    easing_ = {};
}

float ProgressBar::fill() const {
    const Engine::Image* image = filler_.get();
    return image != nullptr ? image->fillAmount() : 0.0f;
}

void ProgressBar::SetFill(float value) {
    if (Engine::Image* image = filler_.get()) image->SetFillAmount(value);
}

void ProgressBar::UpdateProgress(float percentage, float begin, float end) {
    const float p = std::isfinite(percentage) ? Engine::Mathf::Clamp01(percentage) : 0.0f;
    target_ = Engine::Mathf::Clamp01(begin + (end - begin) * p);
    if (easing_.IsRunning()) Tasks::StopRoutine(easing_);
    easing_ = Tasks::StartRoutine(Tasks::Owner(this), Ease());
}

// One step per frame on game time, from the fill at the moment the easing starts. A duration that is not
// above zero jumps to the target.
Tasks::Routine ProgressBar::Ease() {
    const float initial = fill();
    const float duration = fillDuration_;
    float timer = 0.0f;
    while (duration > 0.0f && timer <= duration) {
        SetFill(Engine::Mathf::Lerp(initial, target_, timer / duration));
        co_yield nullptr;
        timer += Engine::Time::deltaTime();
    }
    SetFill(target_);
}

}  // namespace HalvixGames::Framework

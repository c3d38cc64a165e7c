/*
 * Slides a RectTransform horizontally from start_ to end_ again and again, pausing between sweeps.
 * Awake has to find the rect first, since Start launches Sweep only when there is one.
 */
#include "framework/ProgressBarShineEffect.h"

#include "engine/log.h"
#include "engine/math.h"
#include "engine/runtime.h"
#include "tasks/owner.h"

namespace HalvixGames::Framework {

void ProgressBarShineEffect::Describe(Engine::TypeBuilder<ProgressBarShineEffect>& t) {
    t.Name(std::string(kTypeName))
        .Field("start", &ProgressBarShineEffect::start_)
        .Field("end", &ProgressBarShineEffect::end_)
        .Field("traverseDuration", &ProgressBarShineEffect::traverseDuration_)
        .Field("loopDelay", &ProgressBarShineEffect::loopDelay_);
}

void ProgressBarShineEffect::Awake() {
    rect_ = GetComponent<Engine::RectTransform>();
    if (!rect_)
        Engine::Debug::LogError("ProgressBarShineEffect: \"" + name() + "\" has no RectTransform; the shine stays still.");
}

void ProgressBarShineEffect::Start() {
    if (rect_) Tasks::StartRoutine(Tasks::Owner(this), Sweep());
}

Tasks::Routine ProgressBarShineEffect::Sweep() {
    float timer = 0.0f;
    for (;;) {
        // Fetched anew on each pass, because the rect may vanish while the routine is suspended;
        // that ends the loop.
        Engine::RectTransform* rect = rect_.get();
        if (rect == nullptr) co_return;
        timer += Engine::Time::deltaTime();
        // A sweep without length stands at its end.
        const float t = traverseDuration_ > 0.0f ? Engine::Mathf::Clamp01(timer / traverseDuration_) : 1.0f;
        // Only x is driven; y is read back each frame, so changes made elsewhere survive.
        const Engine::Vector2 p = rect->anchoredPosition();
        rect->SetAnchoredPosition(Engine::Vector2(Engine::Mathf::Lerp(start_, end_, t), p.y));
        co_yield nullptr;
        // Tested after the yield, so the shine has reached end_ and rests there during loopDelay_.
        if (timer >= traverseDuration_) {
            timer = 0.0f;
            co_await Tasks::WaitForSeconds(loopDelay_);
        }
    }
}

}  // namespace HalvixGames::Framework

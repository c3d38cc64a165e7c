#pragma once
// An animated switch over the engine toggle on the same object: the middle image shows the on or off
// sprite at once, and the background colour runs between the off and on colours.
// Authored fields: "midground", "background" (images), "onSprite", "offSprite", "onBG", "offBG".
// Main thread only; every member is callback-safe.

#include <functional>
#include <string_view>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/ui.h"
#include "tasks/routine.h"

namespace HalvixGames::Framework::GDPR {

class CustomUIToggle : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.GDPR.CustomUIToggle";
    static constexpr float kChangeDuration = 0.2f;
    static constexpr float kChangeDelay = 0.05f;

    /// Raised with the new state after every change of the engine toggle.
    std::function<void(bool)> OnValueChanged;

    /// Sets the toggle's state and its look at once (no animation, no OnValueChanged).
    void Initialize(bool isToggleOn);
    /// The on look: the on sprite now, the background colour from off to on over duration after delay
    /// seconds (scaled game time).
    void SetOn(float duration, float delay);
    /// The off look, the other way round.
    void SetOff(float duration, float delay);
    /// The engine toggle's change: animates to the new state, then OnValueChanged.
    void OnValueChange(bool isToggleOn);

    /// The engine toggle on the same object (looked up once), or null.
    Engine::Toggle* toggle();
    Engine::Image* midground() const { return midground_.get(); }
    Engine::Image* background() const { return background_.get(); }
    void SetImages(Engine::Image* midground, Engine::Image* background) {
        midground_ = midground;
        background_ = background;
    }
    Engine::Color onBG = Engine::Color::FromBytes(234, 250, 231, 255);
    Engine::Color offBG = Engine::Color::FromBytes(243, 243, 243, 255);
    Engine::Sprite onSprite;
    Engine::Sprite offSprite;

    void Start() override;
    static void Describe(Engine::TypeBuilder<CustomUIToggle>& t);

private:
    Tasks::Routine ColorRoutine(float from, float to, float duration, float delay);
    void SetWeight(float weight);

    Engine::Ref<Engine::Image> midground_;
    Engine::Ref<Engine::Image> background_;
    Engine::Ref<Engine::Toggle> toggle_;
    Engine::ScopedConnection valueChanged_;
};

}  // namespace HalvixGames::Framework::GDPR

HX_REGISTER(HalvixGames::Framework::GDPR::CustomUIToggle);

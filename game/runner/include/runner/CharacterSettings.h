#pragma once
// The runner's tuning asset. One asset is shared by the runner and every copy of its character states; the
// runner writes the framework's three run speeds into it when it wakes (in memory only, the file is never
// written), so every reader sees the speeds of the framework settings.

#include <string>
#include <string_view>

#include "engine/asset.h"
#include "engine/math.h"
#include "engine/registry.h"
#include "tween/ease.h"

namespace HalvixGames {

class CharacterSettings : public Engine::ScriptableObject {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.CharacterSettings";

    /// Sideways drag factor: a drag of one screen width moves the sideways target by this much.
    float HorizontalSpeed() const { return horizontalSpeed; }
    void SetHorizontalSpeed(float value) { horizontalSpeed = value; }
    /// Sideways smoothing rate per second.
    float HorizontalLerpSpeed() const { return horizontalLerpSpeed; }
    void SetHorizontalLerpSpeed(float value) { horizontalLerpSpeed = value; }
    /// Run speed along the path, world units per second.
    float VerticalSpeed() const { return verticalSpeed; }
    void SetVerticalSpeed(float value) { verticalSpeed = value; }
    /// Hair scale without a carrier.
    float HairSize() const { return _hairSize; }
    void SetHairSize(float value) { _hairSize = value; }
    /// Hair scale with a carrier.
    float HairSizeWithHuman() const { return _hairSizeWithHuman; }
    void SetHairSizeWithHuman(float value) { _hairSizeWithHuman = value; }

    /// Default duration of a follow-speed change, seconds.
    float AccelerationTime() const { return accelerationTime; }
    /// Default ease of a follow-speed change.
    Tweening::Ease AccelerationEase() const { return accelerationEase; }
    /// Sideways clamp (x = min, y = max), path-space units.
    Engine::Vector2 LimitedMotionPositionX() const { return limitedMotionPositionX; }
    /// Yaw clamp (x = min, y = max), degrees.
    Engine::Vector2 LimitedMotionRotationY() const { return limitedMotionRotationY; }
    /// Authored flag that nothing reads.
    bool RotateActive() const { return rotateActive; }

    /// Authored as "accelerationEase": "OutQuad" (an ease name); an unknown name is logged and ignored.
    std::string AccelerationEaseName() const;
    void SetAccelerationEaseName(std::string name);

    static void Describe(Engine::TypeBuilder<CharacterSettings>& t);

private:
    float horizontalSpeed = 22.0f;
    float horizontalLerpSpeed = 10.0f;
    float verticalSpeed = 11.0f;
    float accelerationTime = 0.5f;
    Tweening::Ease accelerationEase = Tweening::Ease::OutQuad;
    Engine::Vector2 limitedMotionPositionX{-3.5f, 3.5f};
    Engine::Vector2 limitedMotionRotationY{-30.0f, 30.0f};
    bool rotateActive = false;
    float _hairSize = 1.0f;
    float _hairSizeWithHuman = 1.0f;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::CharacterSettings);

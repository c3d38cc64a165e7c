/*
 * Ties the runner's tuning values to text keys in the engine's type description, with the
 * acceleration ease going through a getter and setter that turn the enum into its name and back.
 */
#include "runner/CharacterSettings.h"

#include "engine/log.h"

namespace HalvixGames {

std::string CharacterSettings::AccelerationEaseName() const { return std::string(Tweening::EaseName(accelerationEase)); }

void CharacterSettings::SetAccelerationEaseName(std::string name) {
    Tweening::Ease parsed = accelerationEase;
    // The name is parsed into a local that starts as the current ease, and the field is written
    // only after a successful parse. An unknown name is therefore logged and the old ease stays in
    // force.
    if (!Tweening::TryParseEase(name, parsed)) {
        Engine::Debug::LogError(std::string(kTypeName) + ": unknown ease \"" + name + "\"; keeping " +
                                AccelerationEaseName());
        return;
    }
    accelerationEase = parsed;
}

void CharacterSettings::Describe(Engine::TypeBuilder<CharacterSettings>& t) {
    t.Name(std::string(kTypeName))
        .Field("horizontalSpeed", &CharacterSettings::horizontalSpeed)
        .Field("horizontalLerpSpeed", &CharacterSettings::horizontalLerpSpeed)
        .Field("verticalSpeed", &CharacterSettings::verticalSpeed)
        .Field("accelerationTime", &CharacterSettings::accelerationTime)
        .Property("accelerationEase", &CharacterSettings::AccelerationEaseName,
                  &CharacterSettings::SetAccelerationEaseName)
        .Field("limitedMotionPositionX", &CharacterSettings::limitedMotionPositionX)
        .Field("limitedMotionRotationY", &CharacterSettings::limitedMotionRotationY)
        .Field("rotateActive", &CharacterSettings::rotateActive)
        .Field("_hairSize", &CharacterSettings::_hairSize)
        .Field("_hairSizeWithHuman", &CharacterSettings::_hairSizeWithHuman);
}

}  // namespace HalvixGames

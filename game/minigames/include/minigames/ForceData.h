#pragma once
// Force ranges the slap duel throws hair pieces with: a sideways range, an upward force and a forward range.

#include <string>
#include <string_view>

#include "engine/math.h"
#include "engine/registry.h"

namespace HalvixGames {

class ForceData {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.ForceData";

    /// Sideways component range (x = minimum, y = maximum).
    const Engine::Vector2& XForceInterval() const { return _xForceInterval; }
    void SetXForceInterval(const Engine::Vector2& value) { _xForceInterval = value; }
    float YForce() const { return _yForce; }
    void SetYForce(float value) { _yForce = value; }
    /// Forward component range (x = minimum, y = maximum).
    const Engine::Vector2& ZForceInterval() const { return _zForceInterval; }
    void SetZForceInterval(const Engine::Vector2& value) { _zForceInterval = value; }

    static void Describe(Engine::TypeBuilder<ForceData>& t) {
        t.Name(std::string(kTypeName))
            .Field("XForceInterval", &ForceData::_xForceInterval)
            .Field("YForce", &ForceData::_yForce)
            .Field("ZForceInterval", &ForceData::_zForceInterval);
    }

private:
    Engine::Vector2 _xForceInterval{0, 0};
    float _yForce = 0.0f;
    Engine::Vector2 _zForceInterval{0, 0};
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::ForceData);

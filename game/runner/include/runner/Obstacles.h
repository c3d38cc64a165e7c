#pragma once
// Obstacles on the track: a value, a skin and a collision particle, with one collision operation. No code
// calls Collision and obstacles are not contact receivers; the kind is kept for levels that place them.
// Main thread only.

#include <string_view>

#include "effects/particles.h"
#include "engine/component.h"
#include "engine/gameobject.h"
#include "engine/object.h"
#include "engine/registry.h"

namespace HalvixGames {

class ObstacleBase : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.ObstacleBase";

    virtual void Collision() = 0;

    float impactValue = 0.0f;
    Engine::Ref<Engine::GameObject> skin;
    Engine::Ref<Effects::ParticleSystem> collisionParticle;

    static void Describe(Engine::TypeBuilder<ObstacleBase>& t);
};

class ExampleObstacle : public ObstacleBase {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.ExampleObstacle";

    /// Destroys the skin; plays the collision particle when it is set.
    void Collision() override;

    static void Describe(Engine::TypeBuilder<ExampleObstacle>& t);
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::ObstacleBase);
HX_REGISTER(HalvixGames::ExampleObstacle);

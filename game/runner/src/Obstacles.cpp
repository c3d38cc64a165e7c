/*
 * Gives obstacles their described fields and one sample reaction: on Collision, ExampleObstacle
 * destroys its skin and plays its particle.
 */
#include "runner/Obstacles.h"

#include <string>

#include "runner/Extensions.h"

namespace HalvixGames {

void ObstacleBase::Describe(Engine::TypeBuilder<ObstacleBase>& t) {
    t.Name(std::string(kTypeName))
        .Field("impactValue", &ObstacleBase::impactValue)
        .Field("skin", &ObstacleBase::skin)
        .Field("collisionParticle", &ObstacleBase::collisionParticle);
}

void ExampleObstacle::Collision() {
    // Only the skin goes; the obstacle's component stays, and an already empty skin reference is
    // skipped.
    if (Engine::GameObject* s = skin.get()) Engine::Destroy(s);
    Extensions::PlayParticle(collisionParticle.get());
}

void ExampleObstacle::Describe(Engine::TypeBuilder<ExampleObstacle>& t) {
    t.Name(std::string(kTypeName)).Base<ObstacleBase>();
}

}  // namespace HalvixGames

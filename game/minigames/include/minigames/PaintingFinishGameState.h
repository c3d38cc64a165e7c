#pragma once
// The painting level's finish: when the brush runner touches the trigger, the painted wig leaves its rack
// and drops onto the head of the character waiting there, and the level is won with the fixed score 100,
// whatever was painted. A plain component with a trigger, not a track game state.
//
// Only a BrushPlayer on the touching object itself starts it; other contacts are ignored and leave the finish
// unused. It runs once. Its waits are routines of this component and its tweens are bound to the wig, so a
// reload during the finish leaves nothing running. Main thread only.

#include <string_view>

#include "effects/animator.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "physics/collider.h"
#include "runner/ToolPlayer.h"
#include "tasks/routine.h"

namespace HalvixGames {

class PaintingFinishGameState : public Engine::Component, public Physics::ITriggerListener {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.EndGame.PaintingFinishGameState";
    static constexpr int kScore = 100;
    static constexpr int kMoveHairDelayMs = 700;
    static constexpr int kWonMenuDelayMs = 1500;
    static constexpr std::string_view kCharacterTrigger = "ForAccessoryPopup";

    void OnTriggerEnter(Physics::Collider& other) override;
    /// The finish for a brush runner (the contact's own object); false when it is used up or there is none.
    bool TryStart(BrushPlayer* brush);

    bool CollisionControl() const { return collisionControl; }
    BrushPlayer* Brush() const { return brushPlayer.get(); }
    PaintableTargetHair* Wig() const { return paintableTargetHair.get(); }
    /// Set once the wig has landed on the head.
    bool HasLanded() const { return landed; }
    bool HasWon() const { return won; }

    static void Describe(Engine::TypeBuilder<PaintingFinishGameState>& t);

private:
    Tasks::Routine MoveHair(int delayMs);
    Tasks::Routine GetWonMenu(int delayMs);
    void OnWigLanded();

    Engine::Ref<Effects::Animator> character;
    Engine::Ref<Engine::Transform> hairTarget;
    Engine::Ref<PaintableTargetHair> paintableTargetHair;
    Engine::Ref<BrushPlayer> brushPlayer;
    bool collisionControl = false;
    bool landed = false;
    bool won = false;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::PaintingFinishGameState);

#pragma once
// Currency flow: pooled pieces fly from a point of the root canvas to a counter's icon; each carries a share
// of the paid amount, which the counter adds when the piece lands; the flow's completion runs when its last
// piece lands, before that piece's share is handed on.
//
// Positions are local to the root canvas's rectangle (0, 0 its centre). Pieces home in at a fixed step per
// frame (scaled to 60 frames per second) with a sideways drift that fades out; a flight lasts at most
// kMaxFlightSeconds, then snaps to its target. Shares of pieces that could not spawn land at once, so a flow
// always completes. Pieces and their routines end with the handler's canvas. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "effects/pool.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/template.h"
#include "engine/ui.h"
#include "tasks/routine.h"

namespace HalvixGames {

struct DistortedMovementSettings {
    Engine::Vector2 DistortionDirection{0, 0};
    float DistortionMagnitude = 1;
    float DistortionFadeTime = 1;
    float Speed = 1000;
    float Delay = 0;
};

class HalvixFlowPiece : public Engine::Component, public Effects::IPoolable {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.CurrencySystem.HalvixFlowPiece";
    static constexpr float kArrivalDistance = 3;
    static constexpr float kMaxFlightSeconds = 3;

    void Init(Engine::Vector2 moveTarget, double halvixValue, const DistortedMovementSettings& settings);
    /// Starts the homing flight (a routine of this piece).
    void DistortedMovement();
    void OnSpawn() override {}
    /// Back to scale 1, no arrival callback.
    void OnDespawn() override;

    Engine::Vector2 MoveTarget() const { return moveTarget; }
    double HalvixValue() const { return halvixValue; }
    const DistortedMovementSettings& Settings() const { return settings; }
    /// Raised once on arrival with the piece's value.
    std::function<void(double)> OnHalvixReach;
    /// Runs when the piece has faded out and may go back to its pool.
    std::function<void(HalvixFlowPiece*)> OnFinished;

    static void Describe(Engine::TypeBuilder<HalvixFlowPiece>& t);

private:
    Tasks::Routine Homing();
    Tasks::Routine DistortionDiminish();
    void Arrive();

    Engine::Vector2 moveTarget{0, 0};
    double halvixValue = 0;
    DistortedMovementSettings settings;
};

class HalvixFlowHandler : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.CurrencySystem.HalvixFlowHandler";

    /// Once per landed piece (or landed share), with its value.
    Engine::Event<double>& OnHalvixReach() { return onHalvixReach; }

    void SetHalvixPiece(const Engine::Template* piece) { halvixFlowPiece = const_cast<Engine::Template*>(piece); }
    /// Piece count from the per-piece value: max(total / perPoint, 1.1) capped at maxHalvix, truncated.
    void SpawnHalvixFlow(double totalValue, double halvixPerPoint, std::uint32_t maxHalvix, Engine::Vector2 pos,
                         const Engine::Transform* target, std::function<void()> onComplete);
    void SpawnHalvixFlow(double totalValue, double halvixPerPoint, std::uint32_t maxHalvix, const Engine::Transform* pos,
                         const Engine::Transform* target, std::function<void()> onComplete);
    /// Exactly halvixAmount pieces.
    void SpawnHalvixFlow(double totalValue, std::uint32_t halvixAmount, Engine::Vector2 pos,
                         const Engine::Transform* target, std::function<void()> onComplete);
    void SpawnHalvixFlow(double totalValue, std::uint32_t halvixAmount, const Engine::Transform* pos,
                         const Engine::Transform* target, std::function<void()> onComplete);

    /// The piece count of the per-piece rule (0 for a maxHalvix of 0; a non-positive or non-finite
    /// per-piece value counts as one piece's worth).
    static std::uint32_t PieceCount(double totalValue, double halvixPerPoint, std::uint32_t maxHalvix);
    /// A point of the world in root-canvas units.
    Engine::Vector2 TransformToScreenPosition(const Engine::Transform* object) const;
    /// The rectangle all pieces fly in (the root canvas's, else this object's).
    Engine::RectTransform* RootRect() const;
    /// Pieces in flight.
    int ActivePieces() const { return pool.spawnedCount(); }

    float time = 0.5f;
    float distortionFadeTime = 0.5f;
    float speed = 2000;
    float distortionMagnitude = 0.5f;

    void Awake() override;
    static void Describe(Engine::TypeBuilder<HalvixFlowHandler>& t);

private:
    Engine::Ref<Engine::RectTransform> rootRect;
    Engine::Ref<Engine::Template> halvixFlowPiece;
    Effects::ObjectPool pool;
    Engine::Event<double> onHalvixReach;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::HalvixFlowPiece);
HX_REGISTER(HalvixGames::HalvixFlowHandler);

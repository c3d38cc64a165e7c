/*
 * Shows a payment as pieces that fly to a counter, each carrying a share of the value. The
 * SpawnHalvixFlow overloads work out the piece count and screen position and end in the last one,
 * which splits the total, takes pieces from a pool and starts them one after another. A piece
 * homes in on the target and reports its share on arrival to a FlowArrivals record shared by the
 * whole flow, which runs the completion and raises the reach event. After shrinking away, the
 * piece goes back to the pool.
 */
#include "economy/CurrencyFlow.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include "effects/haptics.h"
#include "engine/gameobject.h"
#include "engine/random.h"
#include "engine/runtime.h"
#include "engine/transform.h"
#include "tween/shortcuts.h"

namespace HalvixGames {

// --- HalvixFlowPiece ---

void HalvixFlowPiece::Init(Engine::Vector2 target, double value, const DistortedMovementSettings& movement) {
    // Only stores the values; DistortedMovement starts the flight and must come after it. The
    // target is compared with localPosition, so it has to be in the frame of the piece's parent.
    moveTarget = target;
    halvixValue = value;
    settings = movement;
}

void HalvixFlowPiece::DistortedMovement() { Tasks::StartRoutine(this, Homing()); }

// Arrive leaves the piece at scale zero, so the scale is restored for the next use. Dropping the
// callback also releases the piece's hold on its flow's arrival record.
void HalvixFlowPiece::OnDespawn() {
    transform()->SetLocalScale(Engine::Vector3(1, 1, 1));
    OnHalvixReach = nullptr;
}

// Waits out the delay at scale zero, pops to full size, then steps towards the target once a frame
// until it is near enough or out of time. Both ways lead to Arrive, so the share is reported
// either way.
Tasks::Routine HalvixFlowPiece::Homing() {
    Engine::Transform* t = transform();
    t->SetLocalScale(Engine::Vector3(0, 0, 0));
    if (settings.Delay > 0) co_await Tasks::WaitForSeconds(settings.Delay);
    t->SetLocalScale(Engine::Vector3(0, 0, 0));
    Tweening::Scale(t, 1.0f, 0.1f).SetEase(Tweening::Ease::InSine);
    Effects::Haptics::Play(Effects::HapticPreset::SoftImpact);
    // Runs alongside this loop and lowers settings.DistortionMagnitude, which the step below reads
    // anew each frame. That is why the path starts crooked and straightens.
    Tasks::StartRoutine(this, DistortionDiminish());
    float flown = 0;
    while (true) {
        const Engine::Vector3 local = t->localPosition();
        const Engine::Vector2 d = moveTarget - Engine::Vector2(local.x, local.y);
        // Steps shrink with the distance and would approach the target without quite meeting it,
        // so being within kArrivalDistance counts as arrival. Comparing squares saves a root.
        if (d.sqrMagnitude() <= kArrivalDistance * kArrivalDistance) break;
        if (flown >= kMaxFlightSeconds) {
            // A piece that cannot settle (drift, huge distance) snaps rather than flying forever.
            t->SetLocalPosition(Engine::Vector3(moveTarget.x, moveTarget.y, 0));
            break;
        }
        // Slows the piece over the last 100 units: 250 units away gives 1, 40 units away gives
        // 0.4.
        const float slow = Engine::Mathf::Clamp(d.magnitude() / 100.0f, 0.0f, 1.0f);
        // The step is per frame, with Speed meant as units per second at 60 frames. A speed of 600
        // gives 10 units a frame from afar and 4 at a distance of 40, before distortion is added.
        const Engine::Vector2 step = (d.normalized() + settings.DistortionDirection.normalized() * settings.DistortionMagnitude) *
                                     (slow * settings.Speed / 60.0f);
        t->SetLocalPosition(Engine::Vector3(local.x + step.x, local.y + step.y, local.z));
        co_await Tasks::NextFrame();
        flown += Engine::Time::deltaTime();
    }
    Arrive();
}

void HalvixFlowPiece::Arrive() {
    Effects::Haptics::Play(Effects::HapticPreset::SoftImpact);
    // The callback is taken out before it runs, so a share cannot be reported twice.
    if (auto reach = std::exchange(OnHalvixReach, nullptr)) reach(halvixValue);
    Engine::Ref<HalvixFlowPiece> self(this);
    Tweening::Scale(transform(), 0.0f, 0.2f).SetEase(Tweening::Ease::OutSine).OnComplete([self] {
        // OnFinished hands the piece back to the pool, so it waits until the shrink has ended.
        if (HalvixFlowPiece* piece = self.get())
            if (piece->OnFinished) piece->OnFinished(piece);
    });
}

Tasks::Routine HalvixFlowPiece::DistortionDiminish() {
    const float base = settings.DistortionMagnitude;
    float timer = 0;
    // A fade time of 0.1 seconds or less means no fade, and the distortion keeps its full strength
    // for the whole flight.
    const bool fades = settings.DistortionFadeTime > 0.1f;
    while (fades && timer < settings.DistortionFadeTime) {
        settings.DistortionMagnitude = Engine::Mathf::Lerp(base, 0.0f, timer / settings.DistortionFadeTime);
        timer += Engine::Time::deltaTime();
        co_await Tasks::NextFrame();
    }
    // The last pass of the loop stops just short of the end, so zero is set outright.
    if (fades) settings.DistortionMagnitude = 0;
}

void HalvixFlowPiece::Describe(Engine::TypeBuilder<HalvixFlowPiece>& t) { t.Name(std::string(kTypeName)); }

// --- HalvixFlowHandler ---

namespace {
/// One flow's arrivals: the completion runs when the last share has landed, before that share is handed on.
struct FlowArrivals {
    // The number of landings that completes the flow; it must be set before the first Land.
    std::uint32_t count = 0;
    std::uint32_t reachCount = 0;
    std::function<void()> onComplete;
    Engine::Ref<HalvixFlowHandler> handler;
    Engine::Event<double>* reach = nullptr;  // valid while handler is alive

    void Land(double value) {
        // Equality with the count holds for one landing only, and the exchange empties the
        // callback before calling it. The completion runs even if the handler has gone.
        if (++reachCount == count && onComplete) std::exchange(onComplete, nullptr)();
        // reach points into the handler, so the handler is checked first; the completion just
        // above may have destroyed it.
        if (handler) reach->Raise(value);
    }
};
}  // namespace

void HalvixFlowHandler::Awake() {
    if (Engine::Canvas* canvas = Engine::Canvas::RootCanvasOf(gameObject()))
        rootRect = canvas->GetComponent<Engine::RectTransform>();
    pool.SetStorage(transform());
}

// Falls back to the handler's own rectangle when Awake found no root canvas or the root has since
// gone. The result can still be null.
Engine::RectTransform* HalvixFlowHandler::RootRect() const {
    if (Engine::RectTransform* root = rootRect.get()) return root;
    return GetComponent<Engine::RectTransform>();
}

Engine::Vector2 HalvixFlowHandler::TransformToScreenPosition(const Engine::Transform* object) const {
    // A missing object maps to the origin of the root's frame, so a flow without a target flies
    // there.
    if (object == nullptr) return {0, 0};
    const Engine::RectTransform* root = RootRect();
    // Overlay canvases lay out in canvas units, so the root's local frame is the screen's.
    const Engine::Vector3 local = root ? root->transform()->InverseTransformPoint(object->position()) : object->position();
    return {local.x, local.y};
}

// One piece per halvixPerPoint of value, fraction dropped, at least one and at most maxHalvix.
// With 10 per point and a maximum of 20, 37 gives 3, 5 gives 1 and 250 gives 20.
std::uint32_t HalvixFlowHandler::PieceCount(double totalValue, double halvixPerPoint, std::uint32_t maxHalvix) {
    // An unusable divisor or total falls to 1.1, which becomes one piece.
    double ratio = (halvixPerPoint > 0 && std::isfinite(totalValue)) ? totalValue / halvixPerPoint : 1.1;
    if (!std::isfinite(ratio)) ratio = static_cast<double>(maxHalvix);
    ratio = std::max(ratio, 1.1);
    // The cap comes after the minimum, so a maximum of 0 gives no pieces, and the spawn method
    // then lands the whole amount at once.
    if (ratio > static_cast<double>(maxHalvix)) ratio = static_cast<double>(maxHalvix);
    return static_cast<std::uint32_t>(ratio);
}

void HalvixFlowHandler::SpawnHalvixFlow(double totalValue, double halvixPerPoint, std::uint32_t maxHalvix,
                                        Engine::Vector2 pos, const Engine::Transform* target,
                                        std::function<void()> onComplete) {
    SpawnHalvixFlow(totalValue, PieceCount(totalValue, halvixPerPoint, maxHalvix), pos, target, std::move(onComplete));
}

void HalvixFlowHandler::SpawnHalvixFlow(double totalValue, double halvixPerPoint, std::uint32_t maxHalvix,
                                        const Engine::Transform* pos, const Engine::Transform* target,
                                        std::function<void()> onComplete) {
    SpawnHalvixFlow(totalValue, halvixPerPoint, maxHalvix, TransformToScreenPosition(pos), target, std::move(onComplete));
}

void HalvixFlowHandler::SpawnHalvixFlow(double totalValue, std::uint32_t halvixAmount, const Engine::Transform* pos,
                                        const Engine::Transform* target, std::function<void()> onComplete) {
    SpawnHalvixFlow(totalValue, halvixAmount, TransformToScreenPosition(pos), target, std::move(onComplete));
}

void HalvixFlowHandler::SpawnHalvixFlow(double totalValue, std::uint32_t halvixAmount, Engine::Vector2 pos,
                                        const Engine::Transform* target, std::function<void()> onComplete) {
    // Shared by the pieces' callbacks, because they land long after this call has returned.
    auto arrivals = std::make_shared<FlowArrivals>();
    arrivals->count = halvixAmount;
    arrivals->onComplete = std::move(onComplete);
    arrivals->handler = this;
    arrivals->reach = &onHalvixReach;
    if (halvixAmount == 0 || !std::isfinite(totalValue)) {
        // Nothing can fly: the whole amount lands at once.
        arrivals->count = 1;
        // With the count set to 1, this single landing also runs the completion. A non-finite
        // total lands as 0 to keep it out of the counters.
        arrivals->Land(std::isfinite(totalValue) ? totalValue : 0.0);
        return;
    }
    const Engine::Vector2 targetPos = TransformToScreenPosition(target);
    const double perPiece = std::trunc(totalValue / halvixAmount);
    const double whole = std::clamp(perPiece, static_cast<double>(std::numeric_limits<std::int64_t>::min()),
                                    static_cast<double>(std::numeric_limits<std::int64_t>::max()));
    // Spreads what the division leaves over: 23 in 5 pieces is 4 each with 3 left, so the first
    // three carry 5 and the other two 4, which makes 23 again.
    const double rest = std::fmod(totalValue, static_cast<double>(halvixAmount));
    const std::uint32_t remainder = rest > 0 ? static_cast<std::uint32_t>(rest) : 0;
    // Spaces the starts evenly within time: 1 second and 5 pieces gives delays of 0, 0.2, 0.4, 0.6
    // and 0.8.
    const float step = time / static_cast<float>(halvixAmount);
    float delay = 0;
    Engine::RectTransform* root = RootRect();
    Engine::Ref<HalvixFlowHandler> self(this);
    for (std::uint32_t i = 0; i < halvixAmount; ++i) {
        const double value = i < remainder ? whole + 1 : whole;
        HalvixFlowPiece* piece = nullptr;
        // Without a piece template or a root the pointer stays null and the share lands below, so
        // the arrival count still fills up.
        if (halvixFlowPiece && root != nullptr)
            piece = pool.SpawnAs<HalvixFlowPiece>(halvixFlowPiece.get(), root->transform());
        if (piece == nullptr) {
            arrivals->Land(value);  // its share lands at once
            continue;
        }
        Engine::Transform* t = piece->transform();
        // A pooled piece comes with the pose of its last flight, so position, scale and rotation
        // are all set again.
        t->SetLocalPosition(Engine::Vector3(pos.x, pos.y, 0));
        t->SetLocalScale(Engine::Vector3(1, 1, 1));
        t->SetLocalRotation(Engine::Quaternion::identity);
        DistortedMovementSettings settings;
        settings.Delay = delay;
        settings.DistortionFadeTime = distortionFadeTime;
        settings.Speed = speed;
        settings.DistortionMagnitude = distortionMagnitude;
        // A direction of its own for each piece makes the swarm fan out instead of flying in one
        // line.
        settings.DistortionDirection = Engine::Random::insideUnitCircle();
        piece->Init(targetPos, value, settings);
        piece->OnHalvixReach = [arrivals](double landed) { arrivals->Land(landed); };
        // The handler may be gone when the piece finishes; there is then no pool to return it to.
        piece->OnFinished = [self](HalvixFlowPiece* done) {
            if (HalvixFlowHandler* handler = self.get()) handler->pool.Despawn(done->gameObject());
        };
        // Started last, so the values and callbacks are in place before the piece can land.
        piece->DistortedMovement();
        delay += step;
    }
}

void HalvixFlowHandler::Describe(Engine::TypeBuilder<HalvixFlowHandler>& t) {
    t.Name(std::string(kTypeName))
        .Field("time", &HalvixFlowHandler::time)
        .Field("distortionFadeTime", &HalvixFlowHandler::distortionFadeTime)
        .Field("speed", &HalvixFlowHandler::speed)
        .Field("distortionMagnitude", &HalvixFlowHandler::distortionMagnitude)
        .Field("halvixFlowPiece", &HalvixFlowHandler::halvixFlowPiece);
}

}  // namespace HalvixGames

#include "spline/spline_follower.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/gameobject.h"
#include "engine/log.h"
#include "engine/runtime.h"

namespace Splines {

namespace {

/// One stretch of a frame's motion, from one percent to another.
struct Leg {
    double from;
    double to;
    bool includeFrom;  // after a loop jump the landing point counts as passed
    int end;           // +1 end reached at `to`, -1 beginning reached, 0 none
};

}  // namespace

SplineFollower::SplineFollower() = default;
SplineFollower::~SplineFollower() = default;

void SplineFollower::SetFollowSpeed(float speed) {
    if (!std::isfinite(speed)) {
        Engine::Debug::LogError("SplineFollower.SetFollowSpeed: speed is not a finite number on '" + name() + "'");
        return;
    }
    followSpeed_ = speed;
}

void SplineFollower::SetUpdateMethod(UpdateMethod method) {
    updateMethod_ = method;
    if (hasWoken()) ApplyHooks();
}

void SplineFollower::ApplyHooks() {
    SetHooks(updateMethod_ == UpdateMethod::Update ? Engine::kHookUpdate : Engine::kHookLateUpdate);
}

void SplineFollower::Awake() { ApplyHooks(); }

void SplineFollower::Update() {
    if (updateMethod_ == UpdateMethod::Update) Advance(Engine::Time::deltaTime());
}

void SplineFollower::LateUpdate() {
    if (updateMethod_ == UpdateMethod::LateUpdate) Advance(Engine::Time::deltaTime());
}

void SplineFollower::SetSpline(SplineComputer* spline) {
    if (spline) spline->EnsureFresh();  // rebuilt at once, so the caller can measure and travel on it
    distanceSpline_ = nullptr;
    SplineAttachment::SetSpline(spline);
}

void SplineFollower::SetDistance(float distance, Direction direction) {
    if (!std::isfinite(distance)) {
        Engine::Debug::LogError("SplineFollower.SetDistance: distance is not a finite number on '" + name() + "'");
        return;
    }
    SplineComputer* s = spline();
    if (!s) return;
    SetPercent(s->Travel(percent_, distance, direction));
}

void SplineFollower::Advance(float deltaTime) {
    const float distance = follow_ ? followSpeed_ * deltaTime : 0.0f;
    Move(std::isfinite(distance) ? distance : 0.0f);
}

void SplineFollower::Move(float distance) {
    SplineComputer* s = spline();
    if (!s || !std::isfinite(distance)) return;
    s->EnsureFresh();
    const std::uint64_t token = ++motionToken_;

    double remaining = std::fabs(static_cast<double>(distance));
    bool forward = (distance >= 0.0f) == (direction_ == Direction::Forward);
    Leg legs[4];  // filled up to legCount (left uninitialised: this runs for every follower every frame)
    int legCount = 0;
    std::size_t interval = 0;  // where the table search landed, when it ran
    float within = 0.0f;
    bool searched = false;

    const double lo = s->DistanceFresh(clipFrom_);
    const double hi = s->DistanceFresh(clipTo_);
    const double span = hi - lo;
    if (remaining > 0.0 && span > 0.0) {  // an empty stretch (zero length or clip range) has nowhere to go
        // The distance of the present percent is remembered from the last move while nothing changed.
        const bool remembered =
            distanceSpline_ == s && distanceRevision_ == s->revision_ && distancePercent_ == percent_;
        double at = remembered ? distance_ : s->DistanceFresh(percent_);
        interval = remembered ? interval_ : SplineComputer::kNoInterval;
        double atPercent = percent_;
        bool includeFrom = false;
        bool wrapped = false;
        while (remaining > 0.0 && legCount < 4) {
            const double room = forward ? hi - at : at - lo;
            if (remaining < room) {
                at += forward ? remaining : -remaining;
                const double found = s->PercentFresh(at, interval, within);
                const double p = std::clamp(found, clipFrom_, clipTo_);
                searched = p == found;
                legs[legCount++] = Leg{atPercent, p, includeFrom, 0};
                atPercent = p;
                break;
            }
            // Reaches the clip end; an arrival is reported, standing there is not.
            const double endPercent = forward ? clipTo_ : clipFrom_;
            legs[legCount++] = Leg{atPercent, endPercent, includeFrom, room > 0.0 ? (forward ? 1 : -1) : 0};
            remaining -= std::max(room, 0.0);
            at = forward ? hi : lo;
            atPercent = endPercent;
            includeFrom = false;
            if (wrapMode_ == WrapMode::Default) break;
            if (!wrapped) {
                // Whole laps in one frame are skipped, so a huge step costs no more than a small one.
                remaining = std::fmod(remaining, wrapMode_ == WrapMode::Loop ? span : 2.0 * span);
                wrapped = true;
            }
            if (wrapMode_ == WrapMode::Loop) {
                at = forward ? lo : hi;
                atPercent = forward ? clipFrom_ : clipTo_;
                includeFrom = true;
                // Landing on the far end with nothing left still passes what stands there.
                if (!(remaining > 0.0) && legCount < 4) legs[legCount++] = Leg{atPercent, atPercent, true, 0};
            } else {
                forward = !forward;
                direction_ = direction_ == Direction::Forward ? Direction::Backward : Direction::Forward;
            }
        }
        percent_ = atPercent;
        distance_ = at;
        distanceSpline_ = s;
        distanceRevision_ = s->revision_;
        distancePercent_ = percent_;
        interval_ = searched ? interval : SplineComputer::kNoInterval;
    }

    if (searched) s->EvaluateInterval(interval, within, percent_, result_);
    else s->EvaluateFresh(percent_, result_);
    result_.percent = percent_;
    ForgetEvaluation();
    ApplyMotion();
    if (!RaiseMotionApplied(token) || !isActiveAndEnabled()) return;

    for (int i = 0; i < legCount; ++i) {
        const Leg& leg = legs[i];
        passBuffer_.clear();
        const SplineComputer* live = spline();  // a handler may have destroyed it
        if (live && !live->linkPercents_.empty()) CollectNodes(leg.from, leg.to, leg.includeFrom, passBuffer_);
        if (!passBuffer_.empty()) {
            // Raised from a local so a handler moving this follower cannot change the list under it.
            std::vector<NodePass> passes;
            passes.swap(passBuffer_);
            const bool go = RaiseNodes(passes, token) && isActiveAndEnabled();
            if (passBuffer_.capacity() == 0) passBuffer_.swap(passes);
            if (!go) return;
        }
        if (leg.end != 0 && (!RaiseEnd(leg.end > 0, leg.to, token) || !isActiveAndEnabled())) return;
    }
}

}  // namespace Splines

/*
 * Keeps an object at a chosen place on a path and puts it back there when the path rebuilds while
 * this component is enabled. SetDistance turns the distance into a percent, and distance() works
 * it out again from percent_, so after an edit the percent stays and the distance may change.
 */
#include "spline/spline_positioner.h"

#include <cmath>

#include "engine/gameobject.h"
#include "engine/log.h"

namespace Splines {

SplinePositioner::SplinePositioner() = default;
SplinePositioner::~SplinePositioner() = default;

void SplinePositioner::SetSpline(SplineComputer* spline) {
    SplineAttachment::SetSpline(spline);
    Watch();
    ApplyMotion();
}

void SplinePositioner::SetDistance(float distance) {
    if (!std::isfinite(distance)) {
        Engine::Debug::LogError("SplinePositioner.SetDistance: distance is not a finite number on '" + name() + "'");
        return;
    }
    const SplineComputer* s = spline();
    if (!s) return;
    SetPercent(s->PercentAtDistance(static_cast<double>(distance)));
}

float SplinePositioner::distance() const {
    const SplineComputer* s = spline();
    return s ? static_cast<float>(s->DistanceAt(percent_)) : 0.0f;
}

void SplinePositioner::OnEnable() {
    SplineAttachment::OnEnable();
    Watch();
}

void SplinePositioner::OnDisable() { rebuildWatch_.Disconnect(); }

void SplinePositioner::OnDestroy() { rebuildWatch_.Disconnect(); }

// Disconnects first, so a call from SetSpline after one from OnEnable leaves a single handler.
// With no path, or while disabled, it leaves none.
void SplinePositioner::Watch() {
    rebuildWatch_.Disconnect();
    SplineComputer* s = spline();
    if (!s || !isActiveAndEnabled()) return;
    // Re-place when the path is edited or moved; the handler checks we are still here.
    rebuildWatch_ = s->onRebuild().Connect([self = Engine::Ref<SplinePositioner>(this)] {
        if (SplinePositioner* p = self.get()) {
            p->EvaluateResult();
            p->ApplyMotion();
        }
    });
}

}  // namespace Splines

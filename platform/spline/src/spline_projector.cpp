#include "spline/spline_projector.h"

#include "engine/gameobject.h"
#include "engine/runtime.h"

namespace Splines {

SplineProjector::SplineProjector() = default;
SplineProjector::~SplineProjector() = default;

void SplineProjector::SetTarget(Engine::Transform* target) {
    target_ = Engine::Ref<Engine::Transform>(target);
    needsFullSearch_ = true;
}

void SplineProjector::SetUpdateMethod(UpdateMethod method) {
    updateMethod_ = method;
    if (hasWoken()) ApplyHooks();
}

void SplineProjector::ApplyHooks() {
    SetHooks(updateMethod_ == UpdateMethod::Update ? Engine::kHookUpdate : Engine::kHookLateUpdate);
}

void SplineProjector::Awake() { ApplyHooks(); }

void SplineProjector::Update() {
    if (updateMethod_ == UpdateMethod::Update) Project();
}

void SplineProjector::LateUpdate() {
    if (updateMethod_ == UpdateMethod::LateUpdate) Project();
}

double SplineProjector::Search(bool full) const {
    const SplineComputer* s = spline();
    const Engine::Transform* source = target_ ? target_.get() : transform();
    const Engine::Vector3 point = source->position();
    if (full || mode_ == ProjectionMode::Accurate) return ClipPercent(s->Project(point, clipFrom_, clipTo_));
    return ClipPercent(s->ProjectNear(point, percent_, clipFrom_, clipTo_));
}

void SplineProjector::SetSpline(SplineComputer* spline) {
    SplineAttachment::SetSpline(spline);
    needsFullSearch_ = true;
    if (!this->spline()) return;
    percent_ = Search(true);
    needsFullSearch_ = false;
    EvaluateResult();
}

void SplineProjector::Project() {
    if (!spline()) return;
    const std::uint64_t token = ++motionToken_;
    percent_ = Search(needsFullSearch_);
    needsFullSearch_ = false;
    EvaluateResult();
    ApplyMotion();
    RaiseMotionApplied(token);
}

}  // namespace Splines

/*
 * Finds the place on a path nearest to a target, or to its own transform when there is none, and
 * applies the result as motion from the chosen update hook. SetTarget and SetSpline raise
 * needsFullSearch_, because percent_ is then no useful place to search near; the next search
 * covers the whole clip range and lowers it.
 */
#include "spline/spline_projector.h"

#include <cstring>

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

// With a bitwise test a NaN coordinate matches itself and reuses the answer, where == would search
// again every frame. 0.0 and -0.0 differ, which costs only a repeated search.
bool SplineProjector::SearchInputs::operator==(const SearchInputs& o) const {
    // Bitwise: the same bits in give the same bits out.
    const auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    return spline == o.spline && splineId == o.splineId && revision == o.revision && full == o.full &&
           same(point, o.point) && same(nearPercent, o.nearPercent) && same(clipFrom, o.clipFrom) &&
           same(clipTo, o.clipTo);
}

// Needs a path, which SetSpline and Project check before calling.
double SplineProjector::Search(bool full) const {
    const SplineComputer* s = spline();
    const Engine::Transform* source = target_ ? target_.get() : transform();
    const Engine::Vector3 point = source->position();
    full = full || mode_ == ProjectionMode::Accurate;
    // A full search does not read percent_, so it is keyed as 0.0; otherwise a change of percent
    // would force a search that gives the same answer.
    SearchInputs inputs{s, s->GetInstanceID(), s->freshRevision(), point, full ? 0.0 : percent_, clipFrom_, clipTo_, full};
    if (inputs.revision != 0 && inputs == lastSearch_) return lastAnswer_;
    lastAnswer_ = full ? ClipPercent(s->Project(point, clipFrom_, clipTo_))
                       : ClipPercent(s->ProjectNear(point, percent_, clipFrom_, clipTo_));
    inputs.revision = s->freshRevision();  // of the tables just searched (0 when already stale again)
    lastSearch_ = inputs;
    return lastAnswer_;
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

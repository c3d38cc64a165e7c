#include "spline/spline_attachment.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/gameobject.h"
#include "engine/log.h"
#include "engine/transform.h"
#include "spline/node.h"

namespace Splines {

using Engine::Quaternion;
using Engine::Vector3;

SplineAttachment::SplineAttachment() = default;
SplineAttachment::~SplineAttachment() = default;

void SplineAttachment::SetSpline(SplineComputer* spline) {
    if (spline && !spline->alive()) spline = nullptr;
    spline_ = Engine::Ref<SplineComputer>(spline);
    ++motionToken_;
    percent_ = ClipPercent(percent_);
    EvaluateResult();
}

void SplineAttachment::SetPercent(double percent, bool checkTriggers, bool handleJunctions) {
    if (!std::isfinite(percent)) {
        Engine::Debug::LogError("SplineAttachment.SetPercent: percent is not a finite number on '" + name() + "'");
        return;
    }
    const double old = percent_;
    percent_ = ClipPercent(percent);
    const std::uint64_t token = ++motionToken_;
    EvaluateResult();
    ApplyMotion();
    if (!spline()) return;
    if (handleJunctions && percent_ != old) {
        std::vector<NodePass> passes;
        passes.swap(passBuffer_);
        passes.clear();
        CollectNodes(old, percent_, false, passes);
        const bool go = passes.empty() || RaiseNodes(passes, token);
        if (passBuffer_.capacity() == 0) passBuffer_.swap(passes);
        if (!go) return;
    }
    if (checkTriggers) {
        if (percent_ >= clipTo_ && old < clipTo_) {
            if (!RaiseEnd(true, clipTo_, token)) return;
        } else if (percent_ <= clipFrom_ && old > clipFrom_) {
            RaiseEnd(false, clipFrom_, token);
        }
    }
}

void SplineAttachment::SetClipRange(double from, double to) {
    if (!std::isfinite(from) || !std::isfinite(to)) {
        Engine::Debug::LogError("SplineAttachment.SetClipRange: bounds must be finite numbers on '" + name() + "'");
        return;
    }
    from = std::clamp(from, 0.0, 1.0);
    to = std::clamp(to, 0.0, 1.0);
    if (from > to) std::swap(from, to);
    clipFrom_ = from;
    clipTo_ = to;
    ++motionToken_;
    const double clipped = ClipPercent(percent_);
    if (clipped != percent_) {
        percent_ = clipped;
        EvaluateResult();
    }
}

Vector3 SplineAttachment::PlacedPosition() const {
    return result_.position + result_.right * motion_.offset.x + result_.up * motion_.offset.y;
}

Quaternion SplineAttachment::PlacedRotation() const {
    const Vector3 face = direction_ == Direction::Forward ? result_.forward : -result_.forward;
    return Quaternion::LookRotation(face, result_.up) * Quaternion::Euler(motion_.rotationOffset);
}

void SplineAttachment::RebuildImmediate() {
    if (SplineComputer* s = spline()) s->Rebuild();
    EvaluateResult();
    ApplyMotion();
}

void SplineAttachment::OnEnable() {
    if (!spline()) return;
    EvaluateResult();
    ApplyMotion();
}

void SplineAttachment::EvaluateResult() {
    if (SplineComputer* s = spline()) s->Evaluate(percent_, result_);
    result_.percent = percent_;
}

void SplineAttachment::ApplyMotion() {
    if (!isActiveAndEnabled() || !spline()) return;
    const MotionSettings& m = motion_;
    const bool anyPos = m.applyPosition && (m.applyPositionX || m.applyPositionY || m.applyPositionZ);
    const bool anyRot = m.applyRotation && (m.applyRotationX || m.applyRotationY || m.applyRotationZ);
    if (!anyPos && !anyRot) return;
    Engine::Transform* t = transform();
    Vector3 position;
    Quaternion rotation;
    if (anyPos) {
        position = PlacedPosition();
        if (!(m.applyPositionX && m.applyPositionY && m.applyPositionZ)) {
            const Vector3 present = t->position();
            if (!m.applyPositionX) position.x = present.x;
            if (!m.applyPositionY) position.y = present.y;
            if (!m.applyPositionZ) position.z = present.z;
        }
    }
    if (anyRot) {
        rotation = PlacedRotation();
        if (!(m.applyRotationX && m.applyRotationY && m.applyRotationZ)) {
            Vector3 euler = rotation.eulerAngles();
            const Vector3 present = t->eulerAngles();
            if (!m.applyRotationX) euler.x = present.x;
            if (!m.applyRotationY) euler.y = present.y;
            if (!m.applyRotationZ) euler.z = present.z;
            rotation = Quaternion::Euler(euler);
        }
    }
    if (anyPos && anyRot) t->SetPositionAndRotation(position, rotation);
    else if (anyPos) t->SetPosition(position);
    else t->SetRotation(rotation);
}

void SplineAttachment::CollectNodes(double from, double to, bool includeFrom, std::vector<NodePass>& out) const {
    const SplineComputer* s = spline();
    if (!s || (from == to && !includeFrom)) return;
    const int segs = s->SegmentsRun();
    if (segs == 0) return;
    const int n = s->pointCount();
    const std::vector<NodeLink>& links = s->nodeLinks();
    const auto consider = [&](const NodeLink& l) {
        if (l.pointIndex < 0 || l.pointIndex >= n || !l.node) return;
        const double p = static_cast<double>(l.pointIndex) / static_cast<double>(segs);
        bool inside;
        if (p == from) inside = includeFrom;
        else if (to > from) inside = p > from && p <= to;
        else inside = p < from && p >= to;
        if (inside) out.push_back(NodePass{l.node, l.pointIndex, p});
    };
    if (to > from) {
        for (const NodeLink& l : links) consider(l);
    } else {
        for (auto it = links.rbegin(); it != links.rend(); ++it) consider(*it);
    }
}

bool SplineAttachment::StillValid(std::uint64_t token) const { return alive() && motionToken_ == token; }

bool SplineAttachment::RaiseNodes(const std::vector<NodePass>& passes, std::uint64_t token) {
    onNode_.Raise(passes);
    return StillValid(token);
}

bool SplineAttachment::RaiseEnd(bool end, double percent, std::uint64_t token) {
    if (end) onEndReached_.Raise(percent);
    else onBeginningReached_.Raise(percent);
    return StillValid(token);
}

bool SplineAttachment::RaiseMotionApplied(std::uint64_t token) {
    onMotionApplied_.Raise();
    return StillValid(token);
}

}  // namespace Splines

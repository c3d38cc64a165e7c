/*
 * Keeps a place on a path as a percent and puts the object there. A new percent is clipped,
 * EvaluateResult turns it into a cached sample, and ApplyMotion joins that sample with the offsets
 * and axis flags and hands the pose to WritePose. SetPercent then reports the nodes passed and the
 * end reached. Handlers may change or destroy the attachment, so changes of path, percent or range
 * bump motionToken_, and the raise helpers return false once the token differs, which tells the
 * caller to stop.
 */
#include "spline/spline_attachment.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/gameobject.h"
#include "engine/log.h"
#include "engine/transform.h"
#include "spline/node.h"

namespace Splines {

using Engine::Quaternion;
using Engine::Vector3;

namespace {

// At least one flag must be set, as ApplyMotion ensures: with both false the last branch would
// still write the rotation.
inline void WriteAttachmentPose(Engine::Transform* t, bool position, bool rotation, const Vector3& p, const Quaternion& q) {
    if (position && rotation) t->SetPositionAndRotation(p, q);
    else if (position) t->SetPosition(p);
    else t->SetRotation(q);
}

}  // namespace

SplineAttachment::SplineAttachment() = default;
SplineAttachment::~SplineAttachment() = default;

// Samples the kept percent on the new path but does not move the object, which waits for the next
// ApplyMotion. A dead path counts as null.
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
        // The buffer is taken out of the member, so a handler that calls SetPercent again fills a
        // list of its own and not the one being raised. It goes back only if the member still has
        // no storage.
        passes.swap(passBuffer_);
        passes.clear();
        CollectNodes(old, percent_, false, passes);
        const bool go = passes.empty() || RaiseNodes(passes, token);
        if (passBuffer_.capacity() == 0) passBuffer_.swap(passes);
        if (!go) return;
    }
    if (checkTriggers) {
        // Raised on arrival only: with clipTo_ at 0.8, going from 0.5 to 0.8 raises the end, and
        // setting 0.8 again does not, because old is no longer below it.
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
    // Bounds given the wrong way round are swapped, so 0.9 and 0.3 are stored as 0.3 to 0.9.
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
    const SplineSample& r = result_;
    const float ox = motion_.offset.x;
    const float oy = motion_.offset.y;
    if (ox == 0.0f && oy == 0.0f) return r.position;
    // Offset x runs along the sample's right and y along its up: a sample at (10, 0, 0) with
    // unturned axes and offset (2, 3) gives (12, 3, 0).
    return {r.position.x + r.right.x * ox + r.up.x * oy, r.position.y + r.right.y * ox + r.up.y * oy,
            r.position.z + r.right.z * ox + r.up.z * oy};
}

Quaternion SplineAttachment::PlacedRotation() const {
    // Going backward faces the other way about the same up: half a turn about the local y axis.
    const Quaternion path =
        direction_ == Direction::Forward ? result_.rotation : result_.rotation * Quaternion(0.0f, 1.0f, 0.0f, 0.0f);
    const Vector3 e = motion_.rotationOffset;
    if (e.x == 0.0f && e.y == 0.0f && e.z == 0.0f) return path;
    // The converted offset is kept until the angles change. Multiplied on the right below, it
    // turns about the axes of the path frame and not those of the world.
    if (!e.Equals(offsetEuler_)) {
        offsetEuler_ = e;
        offsetRotation_ = Quaternion::Euler(e);
    }
    return path * offsetRotation_;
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
    if (SplineComputer* s = spline()) {
        // A projector whose target stood still asks for the same sample again.
        const std::uint64_t revision = s->freshRevision();
        // Revision 0 means stale tables and leads to a new evaluation. The instance id is compared
        // as well, since a new path can get the address of a destroyed one.
        if (revision != 0 && revision == evaluatedRevision_ && s == evaluatedSpline_ &&
            s->GetInstanceID() == evaluatedSplineId_ && std::memcmp(&percent_, &evaluatedPercent_, sizeof percent_) == 0)
            return;
        s->Evaluate(percent_, result_);
        evaluatedSpline_ = s;
        evaluatedSplineId_ = s->GetInstanceID();
        evaluatedRevision_ = s->freshRevision();  // of the tables just used (0 when already stale again)
        evaluatedPercent_ = percent_;
    }
    // Set even without a path; the rest of result_ then keeps the last sample.
    result_.percent = percent_;
}

void SplineAttachment::ApplyMotion() {
    if (!isActiveAndEnabled() || !spline()) return;
    const MotionSettings& m = motion_;
    const bool anyPos = m.applyPosition && (m.applyPositionX || m.applyPositionY || m.applyPositionZ);
    const bool anyRot = m.applyRotation && (m.applyRotationX || m.applyRotationY || m.applyRotationZ);
    if (!anyPos && !anyRot) return;
    if (!ownTransform_) ownTransform_ = transform();  // fixed for a component's life
    Engine::Transform* t = ownTransform_;
    Vector3 position;
    Quaternion rotation;
    if (anyPos) {
        position = PlacedPosition();
        // Axes switched off keep the object's own value: path (1, 2, 3) with y off and the object
        // at height 5 gives (1, 5, 3).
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
            // Single axes can only be held back as Euler angles, so the quaternion is taken apart
            // and put together again; with all three on, that is skipped.
            Vector3 euler = rotation.eulerAngles();
            const Vector3 present = t->eulerAngles();
            if (!m.applyRotationX) euler.x = present.x;
            if (!m.applyRotationY) euler.y = present.y;
            if (!m.applyRotationZ) euler.z = present.z;
            rotation = Quaternion::Euler(euler);
        }
    }
    WritePose(t, anyPos, anyRot, position, rotation);
}

void SplineAttachment::WritePose(Engine::Transform* t, bool position, bool rotation, const Vector3& p, const Quaternion& q) {
    // Standing still, the same pose is written every frame; the write would change nothing but mark the
    // subtree for recomputation. It does the same as last time when its inputs are the same bits, the
    // parent's world pose is unchanged and nothing else wrote the local pose since. The state a write left
    // is recorded only once the same inputs come twice in a row, so moving objects pay little for this.
    const auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    WrittenPose& w = written_;
    // With the same pose three times running, the first call writes and keeps the inputs, the
    // second writes and records the state it left, and the third returns early if that state still
    // holds.
    const bool repeat = same(w.p, p) && w.position == position && w.rotation == rotation && same(w.q, q);
    if (!repeat) {  // moving: write and keep the inputs
        w.valid = false;
        w.position = position;
        w.rotation = rotation;
        w.p = p;
        w.q = q;
        WriteAttachmentPose(t, position, rotation, p, q);
        return;
    }
    const Engine::Transform* parent = t->parent();
    if (w.valid && w.parent == parent && same(w.localPosition, t->localPosition()) &&
        same(w.localRotation, t->localRotation()) &&
        (parent == nullptr || (parent->GetInstanceID() == w.parentId && parent->worldRevision() == w.parentRevision)))
        return;
    WriteAttachmentPose(t, position, rotation, p, q);
    // A refused (non-finite) write is never skipped, so it is reported each time.
    w.valid = Engine::Finite(p) && Engine::Finite(q);
    if (!w.valid) return;
    w.parent = parent;
    w.parentId = parent ? parent->GetInstanceID() : 0;
    w.parentRevision = parent ? parent->worldRevision() : 0;
    // Read back after the write, so the next comparison notices when something else has moved the
    // object.
    w.localPosition = t->localPosition();
    w.localRotation = t->localRotation();
}

void SplineAttachment::CollectNodes(double from, double to, bool includeFrom, std::vector<NodePass>& out) const {
    const SplineComputer* s = spline();
    if (!s || (from == to && !includeFrom)) return;
    // Scan the packed percents; only a hit touches the link itself (dead nodes are skipped there).
    const std::vector<double>& percents = s->linkPercents_;
    const std::size_t count = percents.size();
    if (count == 0) return;
    // Most frames pass no node: count candidates without branching before looking closer.
    const double lo = std::min(from, to);
    const double hi = std::max(from, to);
    int candidates = 0;
    for (std::size_t i = 0; i < count; ++i) candidates += static_cast<int>(percents[i] >= lo) & static_cast<int>(percents[i] <= hi);
    if (candidates == 0) return;
    const int n = s->pointCount();
    const auto consider = [&](std::size_t i) {
        // The start is left out and the end taken in, so a node at 0.5 is reported once over the
        // steps 0.2 to 0.5 and 0.5 to 0.8. includeFrom adds a node exactly at the start.
        const double p = percents[i];
        bool inside;
        if (p == from) inside = includeFrom;
        else if (to > from) inside = p > from && p <= to;
        else inside = p < from && p >= to;
        if (!inside) return;
        // percents and links_ share their indexes. A link beyond the present point count, as after
        // points were removed, is skipped.
        const NodeLink& l = s->links_[i];
        if (l.pointIndex < n && l.node) out.push_back(NodePass{l.node, l.pointIndex, p});
    };
    // links_ is sorted by point, so walking it backwards for a falling percent gives the nodes in
    // the order of travel.
    if (to >= from) {
        for (std::size_t i = 0; i < count; ++i) consider(i);
    } else {
        for (std::size_t i = count; i-- > 0;) consider(i);
    }
}

bool SplineAttachment::StillValid(std::uint64_t token) const { return alive() && motionToken_ == token; }

bool SplineAttachment::RaiseNodes(const std::vector<NodePass>& passes, std::uint64_t token) {
    // All passes go out in one event, and the token is looked at only after it returns.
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

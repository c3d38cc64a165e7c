/*
 * Turns control points into a path and answers where a percent or a distance lies on it and which
 * percent is nearest to a point. Setters only mark the data stale; queries that need the tables
 * call EnsureFresh, which runs BuildTables when something changed, and then use helpers that take
 * fresh tables for granted. BuildTables makes world points, cubics, samples, running distances and
 * search boxes in that order, since later tables read earlier ones. The tables are mutable, so
 * even a const query may rebuild them and raise onRebuild. Percent is spread evenly over segments,
 * not over length.
 */
#include "spline/spline_computer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "engine/gameobject.h"
#include "engine/log.h"
#include "engine/transform.h"
#include "spline/node.h"

namespace Splines {

using Engine::Color;
using Engine::Debug;
using Engine::Vector3;

namespace {

// Lengths up to this count as zero, so nothing is divided by a length that is mostly rounding.
constexpr float kTinyLength = 1e-6f;
// Nearest-point search bounds, three levels: a leaf bounds a few sample intervals, a box a few leaves, a
// group a few boxes.
constexpr std::size_t kSearchLeafIntervals = 4;
constexpr std::size_t kSearchBoxLeaves = 4;
// 4 intervals to a leaf and 4 leaves to a box make 16 intervals to a box; with 8 boxes, a group
// bounds up to 128 intervals.
constexpr std::size_t kSearchBoxIntervals = kSearchLeafIntervals * kSearchBoxLeaves;
constexpr std::size_t kSearchGroupBoxes = 8;

/// Squared distance from point to the segment a-b, and the segment fraction t of its nearest point.
inline float SqrDistanceToInterval(Vector3 point, Vector3 a, Vector3 b, float& t) {
    const Vector3 ab = b - a;
    const float len2 = Vector3::Dot(ab, ab);
    // Two samples on the same spot have no direction to project on; t is then 0 and the distance
    // is the one to a.
    t = len2 > 0.0f ? Vector3::Dot(point - a, ab) / len2 : 0.0f;
    t = Engine::Mathf::Clamp01(t);
    return (point - (a + ab * t)).sqrMagnitude();
}

// Only replaces NaN and infinities by 0; it does not limit the range, so callers clamp or wrap
// afterwards.
double Finite01(double p) { return std::isfinite(p) ? p : 0.0; }

Vector3 NLerp(Vector3 a, Vector3 b, float t) {
    const Vector3 v = Vector3::LerpUnclamped(a, b, t);
    const float m = v.magnitude();
    // Opposite vectors cancel half way, (0, 1, 0) and (0, -1, 0) at t 0.5 for instance, and a is
    // returned in place of a zero vector.
    return m > kTinyLength ? v / m : a;
}

/// v made unit length and at right angles to unit tangent t; false when v (nearly) runs along t.
bool OrthoUnit(Vector3 v, Vector3 t, Vector3& out) {
    // Takes away the part of v along t and scales the rest. With v (0, 1, 0) and t (0.6, 0.8, 0)
    // the dot product is 0.8, the rest is (-0.48, 0.36, 0) with length 0.6, and out becomes (-0.8,
    // 0.6, 0). out is left alone when the result is false.
    const Vector3 o = v - t * Vector3::Dot(v, t);
    const float m = o.magnitude();
    if (m < 1e-4f) return false;
    out = o * (1.0f / m);
    return true;
}

/// Any unit vector at right angles to unit t, preferring world up.
Vector3 AnyPerpendicular(Vector3 t) {
    Vector3 out;
    // Up fails only for a nearly vertical tangent, and forward is then close to a right angle with
    // it, so the second try succeeds for a unit tangent.
    if (OrthoUnit(Vector3::up, t, out)) return out;
    if (OrthoUnit(Vector3::forward, t, out)) return out;
    OrthoUnit(Vector3::right, t, out);
    return out;
}

/// Carries normal r0 (at x0 with tangent t0) to x1 with tangent t1 without twisting (double reflection).
Vector3 CarryNormal(Vector3 x0, Vector3 t0, Vector3 r0, Vector3 x1, Vector3 t1) {
    // The first reflection swaps the two positions, the second brings the reflected tangent onto
    // t1. From the origin heading (0, 0, 1) to (1, 0, 1) heading (1, 0, 0), the side vector (1, 0,
    // 0) first becomes (0, 0, -1) and stays so in the second step: it has turned with the path and
    // not about it.
    const Vector3 v1 = x1 - x0;
    const float c1 = Vector3::Dot(v1, v1);
    Vector3 rL = r0, tL = t0;
    // Points on the same spot define no mirror plane, so the first reflection is left out; the
    // same goes for the second when the tangents already agree.
    if (c1 > 1e-12f) {
        rL = r0 - v1 * (2.0f / c1 * Vector3::Dot(v1, r0));
        tL = t0 - v1 * (2.0f / c1 * Vector3::Dot(v1, t0));
    }
    const Vector3 v2 = t1 - tL;
    const float c2 = Vector3::Dot(v2, v2);
    Vector3 r1 = c2 > 1e-12f ? rL - v2 * (2.0f / c2 * Vector3::Dot(v2, rL)) : rL;
    Vector3 out;
    // Rounding adds up over a long chain of carried normals, so each result is squared up against
    // its tangent again.
    if (OrthoUnit(r1, t1, out)) return out;
    return AnyPerpendicular(t1);
}

Vector3 SafeUnit(Vector3 v, Vector3 fallback) {
    const float m = v.magnitude();
    return m > kTinyLength ? v / m : fallback;
}

/// Rotation taking x, y, z onto the orthonormal axes r, u, f.
Engine::Quaternion FrameRotation(Vector3 r, Vector3 u, Vector3 f) {
    // Divides by s, four times the chosen component, so the branch picks a component that is not
    // near zero. Unturned axes have trace 3, s 4 and w 1. Half a turn about y has trace -1 and u.y
    // as the largest diagonal entry, which gives (0, 1, 0, 0).
    const float trace = r.x + u.y + f.z;
    Engine::Quaternion q;
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(u.z - f.y) / s, (f.x - r.z) / s, (r.y - u.x) / s, 0.25f * s};
    } else if (r.x > u.y && r.x > f.z) {
        const float s = std::sqrt(1.0f + r.x - u.y - f.z) * 2.0f;
        q = {0.25f * s, (u.x + r.y) / s, (f.x + r.z) / s, (u.z - f.y) / s};
    } else if (u.y > f.z) {
        const float s = std::sqrt(1.0f + u.y - r.x - f.z) * 2.0f;
        q = {(u.x + r.y) / s, 0.25f * s, (f.y + u.z) / s, (f.x - r.z) / s};
    } else {
        const float s = std::sqrt(1.0f + f.z - r.x - u.y) * 2.0f;
        q = {(f.x + r.z) / s, (f.y + u.z) / s, 0.25f * s, (r.y - u.x) / s};
    }
    return Engine::Quaternion::Normalize(q);
}

Engine::Quaternion FrameRotation(Vector3 tangent, Vector3 normal) {
    // Right is normal cross tangent in this order: up (0, 1, 0) and forward (0, 0, 1) give (1, 0,
    // 0). The other order would mirror the frame, which no rotation can express.
    return FrameRotation(Vector3::Cross(normal, tangent), normal, tangent);
}

}  // namespace

SplineComputer::SplineComputer() = default;
SplineComputer::~SplineComputer() = default;

// ---------------------------------------------------------------------------------------------
// Authored data
// ---------------------------------------------------------------------------------------------

bool SplineComputer::Sanitize(SplinePoint& p, int index) const {
    const auto finite = [](Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
    // Only the field that is bad gets replaced, and one message covers the whole point. The result
    // is false when something was replaced.
    bool ok = true;
    if (!finite(p.position)) {
        p.position = Vector3();
        ok = false;
    }
    if (!finite(p.normal)) {
        p.normal = Vector3::up;
        ok = false;
    }
    if (!std::isfinite(p.size)) {
        p.size = 1.0f;
        ok = false;
    }
    if (!ok)
        Debug::LogError("SplineComputer: point " + std::to_string(index) + " of '" + name() +
                        "' has a value that is not a finite number; replaced (origin, up, size 1)");
    return ok;
}

void SplineComputer::SetPoints(std::vector<SplinePoint> points) {
    points_ = std::move(points);
    for (std::size_t i = 0; i < points_.size(); ++i) Sanitize(points_[i], static_cast<int>(i));
    // Marked without comparing old and new points, so setting an equal list also leads to a
    // rebuild.
    MarkStale();
}

SplinePoint SplineComputer::GetPoint(int index, SplineSpace space) const {
    if (index < 0 || index >= pointCount()) {
        Debug::LogError("SplineComputer.GetPoint: point index " + std::to_string(index) + " is out of range (" +
                        std::to_string(pointCount()) + " points) on '" + name() + "'");
        return {};
    }
    SplinePoint p = points_[static_cast<std::size_t>(index)];
    // Points are stored in the path's own space, so only a world request on a local path needs
    // converting. On a world path both requests return the stored values.
    if (space == SplineSpace::World && space_ == SplineSpace::Local) {
        const Engine::Transform* t = transform();
        p.position = t->TransformPoint(p.position);
        p.normal = t->TransformDirection(p.normal);
    }
    return p;
}

void SplineComputer::SetPoint(int index, const SplinePoint& point, SplineSpace space) {
    if (index < 0 || index >= pointCount()) {
        Debug::LogError("SplineComputer.SetPoint: point index " + std::to_string(index) + " is out of range (" +
                        std::to_string(pointCount()) + " points) on '" + name() + "'");
        return;
    }
    SplinePoint p = point;
    // Checked before the conversion, so a bad world position becomes the world origin and is then
    // brought into local space, and no bad number goes through the matrix.
    Sanitize(p, index);
    if (space == SplineSpace::World && space_ == SplineSpace::Local) {
        const Engine::Transform* t = transform();
        p.position = t->InverseTransformPoint(p.position);
        p.normal = t->InverseTransformDirection(p.normal);
    }
    points_[static_cast<std::size_t>(index)] = p;
    MarkStale();
}

void SplineComputer::SetPointPosition(int index, Vector3 position, SplineSpace space) {
    if (index < 0 || index >= pointCount()) {
        Debug::LogError("SplineComputer.SetPointPosition: point index " + std::to_string(index) +
                        " is out of range (" + std::to_string(pointCount()) + " points) on '" + name() + "'");
        return;
    }
    // A temporary point lets Sanitize check the position alone; the stored normal, size and colour
    // stay as they are.
    SplinePoint p(position);
    Sanitize(p, index);
    position = p.position;
    if (space == SplineSpace::World && space_ == SplineSpace::Local) position = transform()->InverseTransformPoint(position);
    points_[static_cast<std::size_t>(index)].position = position;
    MarkStale();
}

void SplineComputer::SetType(SplineType type) {
    // An unchanged value returns here, so setting it again every frame does not cause a rebuild.
    // The other setters of a single value do the same.
    if (type_ == type) return;
    type_ = type;
    MarkStale();
}

void SplineComputer::SetClosed(bool closed) {
    if (closed_ == closed) return;
    closed_ = closed;
    MarkStale();
}

void SplineComputer::SetSampleRate(int rate) {
    if (rate < 1 || rate > kMaxSampleRate) {
        // A rate of 0 or less becomes 1. At least one interval per segment is needed, because
        // BuildTables divides by the rate.
        const int clamped = std::clamp(rate, 1, kMaxSampleRate);
        Debug::LogWarning("SplineComputer.SetSampleRate: " + std::to_string(rate) + " is outside 1.." +
                          std::to_string(kMaxSampleRate) + "; using " + std::to_string(clamped));
        rate = clamped;
    }
    if (sampleRate_ == rate) return;
    sampleRate_ = rate;
    MarkStale();
}

void SplineComputer::SetSpace(SplineSpace space) {
    if (space_ == space) return;
    space_ = space;
    MarkStale();
}

void SplineComputer::SetNormalMode(NormalMode mode) {
    if (normalMode_ == mode) return;
    normalMode_ = mode;
    MarkStale();
}

std::uint64_t SplineComputer::revision() const {
    // Builds first when needed, so the number belongs to the present data. freshRevision is the
    // variant that does not build and answers 0 for stale tables.
    EnsureFresh();
    return revision_;
}

std::uint64_t SplineComputer::freshRevision() const {
    if (building_) return revision_;  // as EnsureFresh: a handler of onRebuild queries the new tables
    return stale_ || TransformChanged() ? 0 : revision_;
}

void SplineComputer::Awake() { EnsureFresh(); }

// Checking every frame finds a moved object even when nobody queries the path, so onRebuild is
// still raised for it.
void SplineComputer::Update() { EnsureFresh(); }

void SplineComputer::OnDestroy() {
    // Nodes keep weak references; drop ours so nothing points back at a dying path.
    links_.clear();
    linkPercents_.clear();
}

// ---------------------------------------------------------------------------------------------
// Tables
// ---------------------------------------------------------------------------------------------

bool SplineComputer::TransformChanged() const {
    // World points do not depend on the object, and without a game object there is no transform to
    // read. BuildTables uses the same test to choose its matrix; the two must stay alike, or the
    // path would count as changed on each query.
    if (space_ != SplineSpace::Local || !gameObject()) return false;
    // Bitwise: any change at all (even -0 for 0) counts; cheaper than sixteen float compares.
    return std::memcmp(&transform()->localToWorldMatrix(), &builtMatrix_, sizeof(Engine::Matrix4x4)) != 0;
}

void SplineComputer::Rebuild() {
    // Building again from inside the event would replace the tables under the handlers still to
    // come. Outside it, the tables are built even when they are not stale.
    if (building_) {
        stale_ = true;  // asked from an onRebuild handler: picked up by the next query
        return;
    }
    BuildTables();
}

void SplineComputer::EnsureFresh() const {
    if (building_) return;  // a handler of onRebuild is querying: the tables are already new
    // Helpers whose names end in Fresh do not check again, so the public methods must come through
    // here before calling them.
    if (stale_ || TransformChanged()) BuildTables();
}

int SplineComputer::SegmentsRun() const {
    const int n = pointCount();
    if (n < 2) return 0;
    // Four points make 3 segments when open and 4 when closed, the last one leading back to point
    // 0.
    return runsClosed() ? n : n - 1;
}

int SplineComputer::segmentCount() const { return SegmentsRun(); }

Vector3 SplineComputer::ControlPoint(int k) const {
    const int n = static_cast<int>(worldPoints_.size());
    if (runsClosed()) {
        // The remainder is negative for negative k, hence the added n: with 4 points, k -1 becomes
        // 3 and k 5 becomes 1.
        k %= n;
        if (k < 0) k += n;
        return worldPoints_[static_cast<std::size_t>(k)];
    }
    // Open ends are extended by reflection, so the curve leaves the end points along the end chords.
    if (k < 0) {
        // The added point mirrors the second one about the first: ends at 1 and 3 put point -1 at
        // -1. A single point is just repeated.
        const Vector3 p0 = worldPoints_[0];
        return n > 1 ? p0 * 2.0f - worldPoints_[1] : p0;
    }
    if (k >= n) {
        const Vector3 pl = worldPoints_[static_cast<std::size_t>(n - 1)];
        return n > 1 ? pl * 2.0f - worldPoints_[static_cast<std::size_t>(n - 2)] : pl;
    }
    return worldPoints_[static_cast<std::size_t>(k)];
}

void SplineComputer::Basis(int segment, float t, Vector3& position, Vector3& derivative) const {
    const Cubic& c = cubics_[static_cast<std::size_t>(segment)];
    position = ((c.d * t + c.c) * t + c.b) * t + c.a;
    // The derivative is per unit of t within the segment. RefineProjection multiplies it by the
    // segment count to get a change per percent.
    derivative = (c.d * (3.0f * t) + c.c * 2.0f) * t + c.b;
}

Vector3 SplineComputer::BasisPosition(int segment, float t) const {
    const Cubic& c = cubics_[static_cast<std::size_t>(segment)];
    // The same polynomial as in Basis without the derivative; a change to one must be made in the
    // other, or refined projections would aim at a different curve.
    return ((c.d * t + c.c) * t + c.b) * t + c.a;
}

void SplineComputer::BuildCubics(int segs) const {
    // Each segment as a + b t + c t^2 + d t^3 from its four control points (extended_ holds points -1..n+1,
    // ends reflected or wrapped, so segment i uses extended_[i .. i + 3]).
    cubics_.resize(static_cast<std::size_t>(segs));
    for (int i = 0; i < segs; ++i) {
        const Vector3* cp = extended_.data() + i;
        // Shifted by one, cp[1] is the point the segment starts from and cp[2] the one it leads
        // to.
        const Vector3 p0 = cp[0], p1 = cp[1], p2 = cp[2], p3 = cp[3];
        Cubic& c = cubics_[static_cast<std::size_t>(i)];
        switch (type_) {
            case SplineType::Linear:
                c = {p1, p2 - p1, Vector3(), Vector3()};
                break;
            case SplineType::BSpline:
                // A B-spline starts a segment at a weighted mean: points at 0, 6 and 0 give (0 +
                // 24 + 0) / 6 = 4, so the curve stays below the middle point. At an open end the
                // mirrored point makes the mean equal to the end point itself.
                c = {(p0 + p1 * 4.0f + p2) / 6.0f, (p2 - p0) * 0.5f, (p0 - p1 * 2.0f + p2) * 0.5f,
                     (p1 * 3.0f - p0 - p2 * 3.0f + p3) / 6.0f};
                break;
            default:  // uniform Catmull-Rom
                c = {p1, (p2 - p0) * 0.5f, (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * 0.5f,
                     (p1 * 3.0f - p0 - p2 * 3.0f + p3) * 0.5f};
                break;
        }
    }
}

void SplineComputer::BuildTables() const {
    // Set for the whole build, including the event at its end, so queries made by handlers do not
    // start another build. stale_ is cleared now and not at the end, so a change made by a handler
    // stays marked and is picked up afterwards.
    building_ = true;
    stale_ = false;
    const int n = pointCount();
    if (closed_ && n > 0 && n < 3)
        Debug::LogWarning("SplineComputer: '" + name() + "' is closed but has " + std::to_string(n) +
                          " points (3 needed); run as open");

    const bool local = space_ == SplineSpace::Local && gameObject() != nullptr;
    // The matrix is kept as well as used: TransformChanged compares the object's present matrix
    // with it.
    builtMatrix_ = local ? transform()->localToWorldMatrix() : Engine::Matrix4x4::identity;
    worldPoints_.resize(static_cast<std::size_t>(n));
    std::vector<Vector3> worldNormals(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const SplinePoint& p = points_[static_cast<std::size_t>(i)];
        worldPoints_[static_cast<std::size_t>(i)] = builtMatrix_.MultiplyPoint3x4(p.position);
        // A scaling matrix changes the length of a normal, and a zero scale can remove it, so it
        // is made unit again with world up as fallback.
        worldNormals[static_cast<std::size_t>(i)] = SafeUnit(builtMatrix_.MultiplyVector(p.normal), Vector3::up);
    }

    // One point before the first and two after the last: in a closed path of n points, the last
    // segment reads as far as point n + 1.
    extended_.resize(n > 0 ? static_cast<std::size_t>(n) + 3 : 0);
    for (int k = -1; n > 0 && k <= n + 1; ++k) extended_[static_cast<std::size_t>(k + 1)] = ControlPoint(k);

    const int segs = SegmentsRun();
    BuildCubics(segs);
    int rate = sampleRate_;
    // Multiplied as long long, because segments times rate could overflow an int.
    if (segs > 0 && static_cast<long long>(segs) * rate + 1 > kMaxSamples) {
        // Only the rate in use is lowered; sampleRate_ keeps the authored value and is tried again
        // at the next build.
        rate = std::max(1, (kMaxSamples - 1) / segs);
        Debug::LogWarning("SplineComputer: '" + name() + "' needs too many samples; sample rate lowered to " +
                          std::to_string(rate));
    }
    rate_ = rate;
    invRate_ = 1.0f / static_cast<float>(rate);

    samples_.clear();
    distances_.clear();
    inverseSpans_.clear();
    if (segs > 0) {
        // One more sample than intervals: 3 segments at rate 10 give 31 samples, numbered 0 to 30.
        const std::size_t count = static_cast<std::size_t>(segs) * static_cast<std::size_t>(rate) + 1;
        samples_.resize(count);
        distances_.resize(count);
        for (std::size_t k = 0; k < count; ++k) {
            int seg = static_cast<int>(k / static_cast<std::size_t>(rate));
            float t = static_cast<float>(k % static_cast<std::size_t>(rate)) / static_cast<float>(rate);
            // The last sample would open a segment that does not exist: number 30 of 3 segments at
            // rate 10 falls on segment 3 at t 0 and is stored as segment 2 at t 1.
            if (seg >= segs) {
                seg = segs - 1;
                t = 1.0f;
            }
            Sample& s = samples_[k];
            s.segment = seg;
            s.t = t;
            Vector3 deriv;
            Basis(seg, t, s.position, deriv);
            s.tangent = deriv;  // normalised below, once neighbours are known
            const int i0 = seg;
            // The remainder leads the last segment of a closed path back to point 0.
            const int i1 = (seg + 1) % n;
            const SplinePoint& a = points_[static_cast<std::size_t>(i0)];
            const SplinePoint& b = points_[static_cast<std::size_t>(i1)];
            s.size = a.size + (b.size - a.size) * t;
            s.color = Color::LerpUnclamped(a.color, b.color, t);
            s.normal = NLerp(worldNormals[static_cast<std::size_t>(i0)], worldNormals[static_cast<std::size_t>(i1)], t);
        }
        // Tangents: the derivative where it exists, else the chord to a neighbour, else the previous one.
        Vector3 previous = Vector3::forward;
        // Used when the path starts with samples all on one spot; for a local path it is the
        // object's own forward.
        if (local) previous = SafeUnit(builtMatrix_.MultiplyVector(Vector3::forward), Vector3::forward);
        // A pass of its own, because the chord needs the position of the next sample.
        for (std::size_t k = 0; k < count; ++k) {
            Sample& s = samples_[k];
            float m = s.tangent.magnitude();
            if (m > kTinyLength) {
                s.tangent = s.tangent / m;
            } else {
                Vector3 chord = k + 1 < count ? samples_[k + 1].position - s.position
                                              : (k > 0 ? s.position - samples_[k - 1].position : Vector3());
                m = chord.magnitude();
                s.tangent = m > kTinyLength ? chord / m : previous;
            }
            previous = s.tangent;
        }
        // Normals.
        for (std::size_t k = 0; k < count; ++k) {
            Sample& s = samples_[k];
            Vector3 up;
            // In RotationMinimizing mode only sample 0 looks at the authored normal. In Authored
            // mode carrying is the way out where the normal runs along the path. Samples must be
            // done in rising order, since each may build on the finished normal before it.
            const bool carry = normalMode_ == NormalMode::RotationMinimizing && k > 0;
            if (!carry && OrthoUnit(s.normal, s.tangent, up)) {
                s.normal = up;
            } else if (k > 0) {
                const Sample& prev = samples_[k - 1];
                s.normal = CarryNormal(prev.position, prev.tangent, prev.normal, s.position, s.tangent);
            } else {
                s.normal = AnyPerpendicular(s.tangent);
            }
        }
        // Frames as rotations, so evaluation blends one quaternion instead of rebuilding a frame.
        for (Sample& sm : samples_) sm.rotation = sm.rotationIn = FrameRotation(sm.tangent, sm.normal);
        if (type_ == SplineType::Linear) {
            // Corners: the interval before a corner keeps the incoming segment's frame up to the corner.
            for (int seg = 1; seg < segs; ++seg) {
                // The sample at a corner belongs to the segment that starts there, so its rotation
                // already faces the new way. rotationIn holds the frame for the interval that ends
                // here; without it the blend would begin to turn one interval before the corner.
                const std::size_t k = static_cast<std::size_t>(seg) * static_cast<std::size_t>(rate);
                Sample& sm = samples_[k];
                // extended_ is shifted by one, so these two entries are points seg and seg - 1.
                const Vector3 chord = extended_[static_cast<std::size_t>(seg) + 1] - extended_[static_cast<std::size_t>(seg)];
                const float len = chord.magnitude();
                // Points on the same spot give no incoming direction; rotationIn then stays equal
                // to rotation.
                if (len <= kTinyLength) continue;
                const Vector3 in = chord / len;
                const Sample& prev = samples_[k - 1];
                Vector3 up;
                if (normalMode_ == NormalMode::RotationMinimizing ||
                    !OrthoUnit(worldNormals[static_cast<std::size_t>(seg)], in, up))
                    up = CarryNormal(prev.position, prev.tangent, prev.normal, sm.position, in);
                sm.rotationIn = FrameRotation(in, up);
            }
        }
        // Running sum of straight pieces between samples, in double so that many small steps still
        // add up. It falls slightly short of the true length on bends and comes closer with a
        // higher rate.
        distances_[0] = 0.0;
        for (std::size_t k = 1; k < count; ++k)
            distances_[k] = distances_[k - 1] + static_cast<double>(Vector3::Distance(samples_[k].position, samples_[k - 1].position));
        inverseSpans_.resize(count - 1);
        for (std::size_t k = 0; k + 1 < count; ++k) {
            const double span = distances_[k + 1] - distances_[k];
            // An interval without length gets 0, which makes PercentFresh answer its start and
            // avoids a division by zero.
            inverseSpans_[k] = span > 0.0 ? 1.0 / span : 0.0;
        }
    }
    // Called even without samples, so that boxes and the search hint of an earlier build are
    // dropped.
    BuildSearchBoxes();

    PruneLinks();
    // Point percents depend on the segment count, so adding points or closing the path moves them:
    // point 2 lies at 0.5 with 4 segments and at 0.4 with 5.
    for (NodeLink& l : links_) l.percent = segs > 0 ? static_cast<double>(l.pointIndex) / segs : 0.0;
    SyncLinkPercents();
    // Raised before the event, so a handler that asks for the revision gets the number of the new
    // tables.
    ++revision_;
    onRebuild_.Raise();
    building_ = false;
}

// ---------------------------------------------------------------------------------------------
// Evaluation
// ---------------------------------------------------------------------------------------------

double SplineComputer::WrapOrClamp(double percent) const {
    percent = Finite01(percent);
    if (runsClosed()) {
        // On a loop 1.25 becomes 0.25 and -0.1 becomes 0.9. Exactly 1.0 is kept and not folded to
        // 0, so the end of the path can still be told from its start.
        if (percent < 0.0 || percent > 1.0) percent -= std::floor(percent);
        return percent;
    }
    return std::clamp(percent, 0.0, 1.0);
}

void SplineComputer::SegmentOf(double percent, int& segment, float& t) const {
    // percent is in [0, 1] here, so truncation is floor and the cast is in range.
    const int segs = SegmentsRun();
    const double s = percent * segs;
    int i = static_cast<int>(s);
    // Percent 1 gives s equal to the segment count; it is taken back to the last segment, where
    // the rest of 1 becomes t 1. With 4 segments, 0.625 gives 2.5, so segment 2 at t 0.5.
    if (i >= segs) i = segs - 1;
    if (i < 0) i = 0;
    segment = i;
    const double local = s - i;
    t = local >= 1.0 ? 1.0f : (local <= 0.0 ? 0.0f : static_cast<float>(local));
}

void SplineComputer::FallbackSample(SplineSample& out) const {
    out = SplineSample();
    if (!gameObject()) return;
    const Engine::Transform* t = transform();
    // Reached with fewer than two points. A single point is the answer itself, and with none the
    // object's position stands in. The frame follows the object only for a local path.
    out.position = pointCount() == 1 ? worldPoints_[0] : t->position();
    if (space_ == SplineSpace::Local) {
        out.rotation = t->rotation();
        out.forward = t->forward();
        out.up = t->up();
        out.right = t->right();
    }
    if (pointCount() == 1) {
        out.size = points_[0].size;
        out.color = points_[0].color;
    }
}

void SplineComputer::EvaluateFresh(double percent, SplineSample& out) const {
    percent = WrapOrClamp(percent);
    if (samples_.empty()) {
        FallbackSample(out);
        out.percent = percent;
        return;
    }
    const std::size_t last = samples_.size() - 1;  // at least 1 when there are samples
    const double x = percent * static_cast<double>(last);
    // Limited to last - 1 because sample k + 1 is read too. With 31 samples, percent 0.55 gives x
    // 16.5, so interval 16 and fraction 0.5; percent 1 gives interval 29 and fraction 1.
    const std::size_t k = std::min(static_cast<std::size_t>(x), last - 1);
    const double fx = x - static_cast<double>(k);
    EvaluateInterval(k, fx >= 1.0 ? 1.0f : static_cast<float>(fx), percent, out);
}

void SplineComputer::EvaluateInterval(std::size_t k, float f, double percent, SplineSample& out) const {
    // The interval runs from a to b and uses a's segment throughout, so at a segment border the
    // position still comes from the cubic that ends there. At rate 10, a.t 0.6 and f 0.5 give t
    // 0.65; the limit of 1 catches rounding at the end.
    const Sample& a = samples_[k];
    const Sample& b = samples_[k + 1];
    // Position from the curve itself; the frame blended between the table's neighbouring frames.
    out.position = BasisPosition(a.segment, std::min(a.t + f * invRate_, 1.0f));

    const Engine::Quaternion qa = a.rotation;
    // Takes rotationIn and not rotation from the far sample; the two differ only at the corners of
    // a linear path.
    Engine::Quaternion qb = b.rotationIn;
    // q and -q are the same rotation. Flipping the second onto the side of the first makes the
    // blend take the short way round.
    if (Engine::Quaternion::Dot(qa, qb) < 0.0f) qb = {-qb.x, -qb.y, -qb.z, -qb.w};
    Engine::Quaternion q{qa.x + (qb.x - qa.x) * f, qa.y + (qb.y - qa.y) * f, qa.z + (qb.z - qa.z) * f,
                         qa.w + (qb.w - qa.w) * f};
    // |q|^2 >= 1/2 (qa, qb unit, same side). Neighbouring frames differ little, so 1/|q| is nearly always
    // within reach of a short series (error below float precision when the shortfall e < 0.004, a turn of
    // up to about 14 degrees between samples); only sharper turns pay for a square root and a division.
    const float e = 1.0f - Engine::Quaternion::Dot(q, q);
    // The first terms of 1 / sqrt(1 - e): for e 0.002 they give about 1.0010015.
    const float inv = e < 0.004f ? 1.0f + e * (0.5f + 0.375f * e) : 1.0f / std::sqrt(1.0f - e);
    q = {q.x * inv, q.y * inv, q.z * inv, q.w * inv};
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    // The three axes are the columns of the rotation matrix of q, so they agree with out.rotation
    // and stay at right angles, which blending each axis separately would not ensure.
    out.right = Vector3(1.0f - 2.0f * (yy + zz), 2.0f * (xy + wz), 2.0f * (xz - wy));
    out.up = Vector3(2.0f * (xy - wz), 1.0f - 2.0f * (xx + zz), 2.0f * (yz + wx));
    out.forward = Vector3(2.0f * (xz + wy), 2.0f * (yz - wx), 1.0f - 2.0f * (xx + yy));
    out.rotation = q;
    out.size = a.size + (b.size - a.size) * f;
    out.color = Color::LerpUnclamped(a.color, b.color, f);
    out.percent = percent;
}

Vector3 SplineComputer::PositionFresh(double percent) const {
    percent = WrapOrClamp(percent);
    if (samples_.empty()) {
        SplineSample s;
        FallbackSample(s);
        return s.position;
    }
    int seg;
    float t;
    // Goes straight from percent to the cubic and leaves out the frame, size and colour, which
    // makes it cheaper than a full sample.
    SegmentOf(percent, seg, t);
    return BasisPosition(seg, t);
}

SplineSample SplineComputer::Evaluate(double percent) const {
    SplineSample s;
    Evaluate(percent, s);
    return s;
}

void SplineComputer::Evaluate(double percent, SplineSample& out) const {
    EnsureFresh();
    EvaluateFresh(percent, out);
}

Vector3 SplineComputer::EvaluatePosition(double percent) const {
    EnsureFresh();
    return PositionFresh(percent);
}

Vector3 SplineComputer::EvaluateDirection(double percent) const {
    EnsureFresh();
    SplineSample s;
    EvaluateFresh(percent, s);
    return s.forward;
}

// ---------------------------------------------------------------------------------------------
// Distances
// ---------------------------------------------------------------------------------------------

double SplineComputer::DistanceFresh(double percent) const {
    // Ends are answered without interpolation, so percent 1 gives exactly the total that
    // PercentFresh compares with.
    if (distances_.size() < 2 || percent <= 0.0) return 0.0;
    if (percent >= 1.0) return distances_.back();
    percent = std::clamp(Finite01(percent), 0.0, 1.0);
    const std::size_t last = distances_.size() - 1;
    const double x = percent * static_cast<double>(last);
    const std::size_t k = std::min(static_cast<std::size_t>(x), last - 1);
    const double f = std::clamp(x - static_cast<double>(k), 0.0, 1.0);
    // Linear within an interval. With distances 0, 2 and 5, percent 0.75 gives x 1.5, so interval
    // 1 and 2 + 3 * 0.5 = 3.5.
    return distances_[k] + (distances_[k + 1] - distances_[k]) * f;
}

double SplineComputer::PercentFresh(double distance) const {
    std::size_t k = kNoInterval;
    float f;
    return PercentFresh(distance, k, f);
}

double SplineComputer::PercentFresh(double distance, std::size_t& interval, float& within) const {
    // interval is read as a hint and then overwritten with the interval found, within with the
    // fraction inside it. Both are reset first, so the early returns leave usable values.
    const std::size_t hint = interval;
    interval = 0;
    within = 0.0f;
    if (distances_.size() < 2) return 0.0;
    const double total = distances_.back();
    const std::size_t last = distances_.size() - 1;
    if (!(distance > 0.0)) return 0.0;  // NaN included
    if (distance >= total) {
        interval = last - 1;
        within = 1.0f;
        return 1.0;
    }
    std::size_t k = last;  // none found yet
    // Followers move a few samples a frame: walk from the hint before falling back to bisection.
    if (hint < last) {
        std::size_t h = hint;
        // Eight steps at most: after a long jump bisection is quicker than walking on.
        for (int step = 0; step < 8; ++step) {
            if (distance < distances_[h]) {
                if (h == 0) break;
                --h;
            } else if (distance >= distances_[h + 1]) {
                if (h + 1 >= last) break;
                ++h;
            } else {
                k = h;
                break;
            }
        }
    }
    if (k == last) {
        // First sample beyond the distance; the interval before it holds it.
        const auto it = std::upper_bound(distances_.begin(), distances_.end(), distance);
        // upper_bound goes past equal entries, so intervals without length are stepped over: with
        // distances 0, 2, 2 and 5, distance 2 finds entry 3 and so interval 2.
        k = static_cast<std::size_t>(it - distances_.begin());
        k = k == 0 ? 0 : std::min(k - 1, last - 1);
    }
    // Undoes DistanceFresh: with distances 0, 2 and 5, distance 3.5 lies in interval 1 at 1.5 / 3
    // = 0.5, which returns 1.5 / 2 = 0.75.
    const double f = std::clamp((distance - distances_[k]) * inverseSpans_[k], 0.0, 1.0);
    interval = k;
    within = static_cast<float>(f);
    // A division, not a multiply by 1 / last: sample percents then equal point percents exactly.
    return (static_cast<double>(k) + f) / static_cast<double>(last);
}

double SplineComputer::DistanceAt(double percent) const {
    EnsureFresh();
    return DistanceFresh(percent);
}

double SplineComputer::PercentAtDistance(double distance) const {
    EnsureFresh();
    return PercentFresh(distance);
}

float SplineComputer::CalculateLength(double from, double to) const {
    EnsureFresh();
    // Has no direction and does not cross the seam: from 0.9 to 0.1 on a closed path measures the
    // stretch between 0.1 and 0.9.
    return static_cast<float>(std::fabs(DistanceFresh(to) - DistanceFresh(from)));
}

double SplineComputer::Travel(double fromPercent, float distance, Direction direction) const {
    EnsureFresh();
    fromPercent = WrapOrClamp(fromPercent);
    if (!std::isfinite(distance)) {
        Debug::LogError("SplineComputer.Travel: distance is not a finite number on '" + name() + "'");
        return fromPercent;
    }
    const double total = distances_.empty() ? 0.0 : distances_.back();
    // Without length there is nothing to move along, and fmod below could not divide by a total of
    // 0.
    if (!(total > 0.0)) return fromPercent;
    double signedDistance = static_cast<double>(distance);
    if (direction == Direction::Backward) signedDistance = -signedDistance;
    double d = DistanceFresh(fromPercent) + signedDistance;
    if (runsClosed()) {
        // fmod keeps the sign, so a negative rest is moved up by one lap. On a loop of length 10,
        // 3 forward from 9 ends at 2 and 3 backward from 1 ends at 8.
        d = std::fmod(d, total);
        if (d < 0.0) d += total;
        return PercentFresh(d);
    }
    return PercentFresh(std::clamp(d, 0.0, total));
}

double SplineComputer::GetPointPercent(int pointIndex) const {
    const int n = pointCount();
    if (pointIndex < 0 || pointIndex >= n) {
        Debug::LogError("SplineComputer.GetPointPercent: point index " + std::to_string(pointIndex) +
                        " is out of range (" + std::to_string(n) + " points) on '" + name() + "'");
        return 0.0;
    }
    // Needs only the counts and so builds no tables. Of five points, the last lies at 1.0 on an
    // open path and at 0.8 on a closed one.
    const int segs = SegmentsRun();
    if (segs == 0) return 0.0;
    return static_cast<double>(pointIndex) / static_cast<double>(segs);
}

double SplineComputer::ClipPercent(double percent, double clipFrom, double clipTo) {
    clipFrom = std::clamp(Finite01(clipFrom), 0.0, 1.0);
    // A bad lower bound becomes 0 and a bad upper bound 1, so a broken range opens to the full
    // path and does not shrink to one spot.
    clipTo = std::clamp(std::isfinite(clipTo) ? clipTo : 1.0, 0.0, 1.0);
    if (clipFrom > clipTo) std::swap(clipFrom, clipTo);
    return std::clamp(Finite01(percent), clipFrom, clipTo);
}

// ---------------------------------------------------------------------------------------------
// Projection
// ---------------------------------------------------------------------------------------------

void SplineComputer::BuildSearchBoxes() const {
    searchLeaves_.clear();
    const std::size_t intervals = samples_.size() < 2 ? 0 : samples_.size() - 1;
    for (std::size_t first = 0; first < intervals; first += kSearchLeafIntervals) {
        // Neighbouring leaves share this sample, because an interval needs both its ends inside
        // the box. 30 intervals make 8 leaves, the last with 2 intervals, which go into 2 boxes
        // and 1 group.
        const std::size_t last = std::min(first + kSearchLeafIntervals, intervals);  // last sample of the leaf
        Vector3 lo = samples_[first].position, hi = lo;
        bool finite = true;
        float reach = 0.0f;
        for (std::size_t k = first; k <= last; ++k) {
            const Vector3 p = samples_[k].position;
            finite = finite && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
            lo = Vector3::Min(lo, p);
            hi = Vector3::Max(hi, p);
            reach = std::max({reach, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
        }
        // Widened well past the rounding of a nearest point computed inside it (a few float steps of the
        // largest coordinate), so the box bounds the distances the interval scan itself computes.
        const float margin = 1e-5f * (reach + 1.0f);
        lo = lo - Vector3(margin, margin, margin);
        hi = hi + Vector3(margin, margin, margin);
        finite = finite && std::isfinite(lo.x) && std::isfinite(lo.y) && std::isfinite(lo.z) && std::isfinite(hi.x) &&
                 std::isfinite(hi.y) && std::isfinite(hi.z);
        constexpr double inf = std::numeric_limits<double>::infinity();
        // Kept in double (exact for floats) so a bound costs no conversions; an unusable box spans everything.
        searchLeaves_.push_back(finite ? SearchBox{{lo.x, lo.y, lo.z}, {hi.x, hi.y, hi.z}}
                                       : SearchBox{{-inf, -inf, -inf}, {inf, inf, inf}});
    }
    // A run of boxes is bounded by their union, so its distance bound is at most each of theirs.
    const auto unions = [](const std::vector<SearchBox>& parts, std::size_t per, std::vector<SearchBox>& out) {
        out.clear();
        for (std::size_t first = 0; first < parts.size(); first += per) {
            SearchBox u = parts[first];
            for (std::size_t b = first + 1; b < std::min(first + per, parts.size()); ++b)
                for (int i = 0; i < 3; ++i) {
                    u.lo[i] = std::min(u.lo[i], parts[b].lo[i]);
                    u.hi[i] = std::max(u.hi[i], parts[b].hi[i]);
                }
            out.push_back(u);
        }
    };
    unions(searchLeaves_, kSearchBoxLeaves, searchBoxes_);
    unions(searchBoxes_, kSearchGroupBoxes, searchGroups_);
    // The old hint counts intervals of the earlier tables.
    searchHint_ = -1;
}

double SplineComputer::NearestOnSamples(Vector3 point, long firstSeg, long lastSeg, bool wrap, long& bestInterval) const {
    // The answer of NearestOnSamplesScan (the first interval of least distance), without the intervals whose
    // bound is farther than the best distance found so far. It starts in the leaf of the last answer (a
    // moving target is mostly still near it; else in the nearest leaf of the nearest box), so nearly all
    // groups, boxes and leaves are passed by their bound alone. The order does not change the answer: ties
    // go to the lower interval, and a bound is passed only when every interval in it is farther than one
    // already found.
    const long intervals = static_cast<long>(samples_.size()) - 1;
    const long leaf = static_cast<long>(kSearchLeafIntervals);
    const long box = static_cast<long>(kSearchBoxIntervals);
    const long leaves = static_cast<long>(kSearchBoxLeaves);
    const long groupSize = static_cast<long>(kSearchGroupBoxes);
    const bool finitePoint = std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
    // The plain scan takes over for wrapped indexes, which the boxes do not cover, for points that
    // are not finite, for up to 32 intervals, where the boxes save little, and when the leaf count
    // does not match the samples.
    if (wrap || !finitePoint || lastSeg - firstSeg + 1 <= 2 * box ||
        searchLeaves_.size() != static_cast<std::size_t>((intervals + leaf - 1) / leaf))
        return NearestOnSamplesScan(point, firstSeg, lastSeg, wrap, bestInterval);
    firstSeg = std::max(firstSeg, 0L);
    lastSeg = std::min(lastSeg, intervals - 1);
    const long firstLeaf = firstSeg / leaf;
    const long lastLeaf = lastSeg / leaf;
    const long firstBox = firstSeg / box;
    const long lastBox = lastSeg / box;
    const double px = point.x, py = point.y, pz = point.z;
    auto bound = [&](const SearchBox& sb) {
        // lo <= hi, so at most one of the two differences is positive (an unusable box gives 0 on each axis).
        const double dx = std::max(std::max(sb.lo[0] - px, px - sb.hi[0]), 0.0);
        const double dy = std::max(std::max(sb.lo[1] - py, py - sb.hi[1]), 0.0);
        const double dz = std::max(std::max(sb.lo[2] - pz, pz - sb.hi[2]), 0.0);
        // Made slightly smaller than the exact value, so rounding in the float distances cannot
        // make a box look farther than an interval inside it.
        return (dx * dx + dy * dy + dz * dz) * (1.0 - 1e-5);  // below the float sum of squares
    };
    float bestSq = std::numeric_limits<float>::infinity();
    float bestT = 0.0f;
    bestInterval = -1;
    auto scan = [&](long l) {
        const long from = std::max(l * leaf, firstSeg);
        const long to = std::min(l * leaf + leaf - 1, lastSeg);
        for (long k = from; k <= to; ++k) {
            float t;
            const float sq = SqrDistanceToInterval(point, samples_[static_cast<std::size_t>(k)].position,
                                                   samples_[static_cast<std::size_t>(k + 1)].position, t);
            // Leaves are not visited in rising order, so the tie rule is spelled out: at equal
            // distance the lower interval wins, as it does in the plain scan.
            if (sq < bestSq || (bestInterval >= 0 && sq == bestSq && k < bestInterval)) {
                bestSq = sq;
                bestInterval = k;
                bestT = t;
            }
        }
    };
    long start;
    // The hint only chooses where to begin. A good start gives a small bestSq at once, and that
    // lets more boxes be passed.
    if (searchHint_ >= firstSeg && searchHint_ <= lastSeg) {
        start = searchHint_ / leaf;
    } else {
        long startBox = firstBox;
        double startBound = std::numeric_limits<double>::infinity();
        for (long b = firstBox; b <= lastBox; ++b) {
            const double d = bound(searchBoxes_[static_cast<std::size_t>(b)]);
            if (d < startBound) {
                startBound = d;
                startBox = b;
            }
        }
        // The first leaf of the box may lie before the searched range, so it is moved up to
        // firstLeaf, and the loop likewise stops at lastLeaf.
        start = std::max(startBox * leaves, firstLeaf);
        startBound = std::numeric_limits<double>::infinity();
        for (long l = start; l <= std::min(startBox * leaves + leaves - 1, lastLeaf); ++l) {
            const double d = bound(searchLeaves_[static_cast<std::size_t>(l)]);
            if (d < startBound) {
                startBound = d;
                start = l;
            }
        }
    }
    scan(start);
    // Strictly greater, so a box at exactly the best distance is still opened; it could hold a
    // lower interval of equal distance.
    const auto beyond = [&](const SearchBox& sb) { return bound(sb) > static_cast<double>(bestSq); };
    for (long g = firstBox / groupSize; g <= lastBox / groupSize; ++g) {
        if (beyond(searchGroups_[static_cast<std::size_t>(g)])) continue;
        for (long b = std::max(g * groupSize, firstBox); b <= std::min(g * groupSize + groupSize - 1, lastBox); ++b) {
            if (beyond(searchBoxes_[static_cast<std::size_t>(b)])) continue;
            for (long l = std::max(b * leaves, firstLeaf); l <= std::min(b * leaves + leaves - 1, lastLeaf); ++l)
                if (l != start && !beyond(searchLeaves_[static_cast<std::size_t>(l)])) scan(l);
        }
    }
    // Stays negative when no interval had a finite distance; callers take a negative answer as
    // none found.
    if (bestInterval < 0) return -1.0;
    searchHint_ = bestInterval;
    return (static_cast<double>(bestInterval) + static_cast<double>(bestT)) / static_cast<double>(intervals);
}

double SplineComputer::NearestOnSamplesScan(Vector3 point, long firstSeg, long lastSeg, bool wrap, long& bestInterval) const {
    // Sample intervals firstSeg..lastSeg (indexes modulo the interval count when wrap); -1 when none.
    const long intervals = static_cast<long>(samples_.size()) - 1;
    double best = -1.0;
    float bestSq = std::numeric_limits<float>::infinity();
    bestInterval = -1;
    for (long j = firstSeg; j <= lastSeg; ++j) {
        long k = j;
        if (wrap) {
            k %= intervals;
            if (k < 0) k += intervals;
        } else if (k < 0 || k >= intervals) {
            continue;
        }
        float t;
        const float sq = SqrDistanceToInterval(point, samples_[static_cast<std::size_t>(k)].position,
                                               samples_[static_cast<std::size_t>(k + 1)].position, t);
        if (sq < bestSq) {
            bestSq = sq;
            // Records j, the index before wrapping, while the percent uses the wrapped k.
            // ProjectNear compares this index with the ends of its window, which may lie below 0
            // or past the last interval.
            bestInterval = j;
            best = (static_cast<double>(k) + static_cast<double>(t)) / static_cast<double>(intervals);
        }
    }
    return best;
}

double SplineComputer::RefineProjection(Vector3 point, double percent, double from, double to) const {
    // A few Newton steps on the exact curve, each limited to one sample interval.
    const int segs = SegmentsRun();
    // Linear samples lie on the path's own straight pieces, so the sample answer is already exact.
    if (segs == 0 || type_ == SplineType::Linear) return percent;
    const double step = 1.0 / static_cast<double>(samples_.size() - 1);
    const bool wrapping = runsClosed() && from <= 0.0 && to >= 1.0;
    for (int iter = 0; iter < 3; ++iter) {
        int seg;
        float t;
        SegmentOf(WrapOrClamp(percent), seg, t);
        Vector3 pos, deriv;
        Basis(seg, t, pos, deriv);
        const Vector3 dp = deriv * static_cast<float>(segs);  // per unit percent
        const double denom = static_cast<double>(Vector3::Dot(dp, dp));
        if (!(denom > 1e-12)) break;
        // How far ahead the target lies along the path, as a percent: a point 2 units ahead where
        // the path covers 100 units per unit of percent gives 0.02. It is 0 when the target is
        // square to the path.
        double delta = static_cast<double>(Vector3::Dot(point - pos, dp)) / denom;
        // Limited to one interval, so a slow spot with a tiny derivative cannot throw the answer
        // onto another stretch. With 31 samples that is 1/30.
        delta = std::clamp(delta, -step, step);
        double next = percent + delta;
        // Only a search over the whole loop may cross the seam; with a clip range the step stops
        // at the bound.
        if (wrapping) next -= std::floor(next);
        else next = std::clamp(next, from, to);
        if (std::fabs(next - percent) < 1e-9) {
            percent = next;
            break;
        }
        percent = next;
    }
    return percent;
}

double SplineComputer::Project(Vector3 worldPoint, double from, double to) const {
    return ProjectOnSamples(worldPoint, from, to, false);
}

double SplineComputer::ProjectExhaustive(Vector3 worldPoint, double from, double to) const {
    return ProjectOnSamples(worldPoint, from, to, true);
}

double SplineComputer::ProjectOnSamples(Vector3 worldPoint, double from, double to, bool everyInterval) const {
    EnsureFresh();
    from = ClipPercent(from, 0.0, 1.0);
    to = ClipPercent(to, 0.0, 1.0);
    if (from > to) std::swap(from, to);
    if (samples_.size() < 2) return from;
    const long intervals = static_cast<long>(samples_.size()) - 1;
    const long first = std::clamp(static_cast<long>(std::floor(from * static_cast<double>(intervals))), 0L, intervals - 1);
    // The interval that ends at or after to: with 30 intervals, 0.25 to 0.5 covers floor(7.5) = 7
    // up to ceil(15) - 1 = 14. A range without width still gets one interval.
    const long lastSeg = std::clamp(static_cast<long>(std::ceil(to * static_cast<double>(intervals))) - 1, first, intervals - 1);
    long bestInterval;
    double p = everyInterval ? NearestOnSamplesScan(worldPoint, first, lastSeg, false, bestInterval)
                             : NearestOnSamples(worldPoint, first, lastSeg, false, bestInterval);
    if (p < 0.0) return from;
    // Interval 7 of 30 begins at 0.2333, before a from of 0.25, so the answer is brought back into
    // the range before and after refining.
    p = std::clamp(p, from, to);
    return std::clamp(RefineProjection(worldPoint, p, from, to), from, to);
}

double SplineComputer::ProjectNear(Vector3 worldPoint, double nearPercent, double from, double to) const {
    EnsureFresh();
    from = ClipPercent(from, 0.0, 1.0);
    to = ClipPercent(to, 0.0, 1.0);
    if (from > to) std::swap(from, to);
    if (samples_.size() < 2) return from;
    const long intervals = static_cast<long>(samples_.size()) - 1;
    const bool wrap = runsClosed() && from <= 0.0 && to >= 1.0;
    const long lo = std::clamp(static_cast<long>(std::floor(from * static_cast<double>(intervals))), 0L, intervals - 1);
    const long hi = std::clamp(static_cast<long>(std::ceil(to * static_cast<double>(intervals))) - 1, lo, intervals - 1);
    // Looks one segment's worth of samples to each side, and at least 4 intervals when the rate is
    // low.
    const long window = std::max<long>(rate_, 4);
    const double nearClipped = wrap ? WrapOrClamp(nearPercent) : ClipPercent(nearPercent, from, to);
    long centre = static_cast<long>(std::floor(nearClipped * static_cast<double>(intervals)));
    if (!wrap) centre = std::clamp(centre, lo, hi);

    // Walk the window towards falling distance until the best interval is inside it (or the range ends).
    double best = -1.0;
    // Each move shifts the window by its half width, so this many cross the whole range. At rate
    // 10, 30 intervals give 5, which also ends the loop should the best interval keep landing on
    // an edge.
    const long maxSteps = intervals / window + 2;
    for (long stepCount = 0; stepCount <= maxSteps; ++stepCount) {
        long a = centre - window;
        long b = centre + window;
        if (!wrap) {
            a = std::max(a, lo);
            b = std::min(b, hi);
        }
        long bestInterval;  // in window terms: a..b, not wrapped
        best = NearestOnSamples(worldPoint, a, b, wrap, bestInterval);
        if (best < 0.0) break;
        if (wrap && b - a + 1 >= intervals) break;  // the window already covers the loop
        // A best interval on the edge means the distance may still be falling beyond it, so the
        // window is centred there and searched again. From 15 with half width 10 it spans 5 to 25;
        // a best at 25 moves it to 15 up to the last interval. On a range bound it stops, as there
        // is nothing further to search.
        if (bestInterval == a && (wrap || a > lo)) centre = a;
        else if (bestInterval == b && (wrap || b < hi)) centre = b;
        else break;
    }
    // Nothing was found, as for a target that is not finite, so the clipped starting percent is
    // kept.
    if (best < 0.0) return nearClipped;
    if (!wrap) best = std::clamp(best, from, to);
    const double refined = RefineProjection(worldPoint, best, from, to);
    return wrap ? refined : std::clamp(refined, from, to);
}

// ---------------------------------------------------------------------------------------------
// Nodes
// ---------------------------------------------------------------------------------------------

Node* SplineComputer::GetNode(int pointIndex) const {
    // Null both for a point without a link and for one whose node has died.
    for (const NodeLink& l : links_)
        if (l.pointIndex == pointIndex) return l.node.get();
    return nullptr;
}

const std::vector<NodeLink>& SplineComputer::nodeLinks() const {
    PruneLinks();
    return links_;
}

void SplineComputer::PruneLinks() const {
    // Entries are removed in place, so their order stays; the percents are copied again only when
    // something was removed.
    if (std::erase_if(links_, [](const NodeLink& l) { return !l.node; }) > 0) SyncLinkPercents();
}

void SplineComputer::SyncLinkPercents() const {
    // Entry i must match links_[i], because CollectNodes scans this list and then opens the link
    // with the same index. Every change of links_ has to be followed by this copy.
    linkPercents_.resize(links_.size());
    for (std::size_t i = 0; i < links_.size(); ++i) linkPercents_[i] = links_[i].percent;
}

bool SplineComputer::LinkNode(Node* node, int pointIndex) {
    // Dead links go first, so a point whose node was destroyed can be taken by another one.
    PruneLinks();
    auto it = std::lower_bound(links_.begin(), links_.end(), pointIndex,
                               [](const NodeLink& l, int i) { return l.pointIndex < i; });
    // A point holds one node: linking the same node again succeeds, another node is refused.
    if (it != links_.end() && it->pointIndex == pointIndex) return it->node.get() == node;
    const int segs = SegmentsRun();
    // Inserted at the place found by lower_bound, which keeps links_ sorted by point, as the next
    // search and CollectNodes need. The percent is worked out here because linking alone does not
    // rebuild the tables.
    links_.insert(it, NodeLink{pointIndex, Engine::Ref<Node>(node), segs > 0 ? static_cast<double>(pointIndex) / segs : 0.0});
    SyncLinkPercents();
    return true;
}

void SplineComputer::UnlinkNode(const Node* node, int pointIndex) {
    // Compares the raw pointer, so the link is found without asking whether the node is still
    // alive. When no entry matches, links_ is unchanged.
    std::erase_if(links_, [&](const NodeLink& l) { return l.pointIndex == pointIndex && l.node.raw() == node; });
    SyncLinkPercents();
}

}  // namespace Splines

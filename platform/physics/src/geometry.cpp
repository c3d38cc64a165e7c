/*
 * Builds world-space shapes from local collider values and answers overlap and ray questions about
 * them. ComputeShape and MakeSphere fill a WorldShape with its bounds, and Finish decides whether
 * it is valid; the overlap and ray entry points reject invalid shapes before any exact arithmetic.
 * Overlap tests compare squared distances or separating axes, with touching counted as overlap.
 * Ray tests expect a unit direction, so that ray parameters are distances. The functions keep no
 * changing state between calls.
 */
#include "geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Physics::detail {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Columns 0 to 2 of a local-to-world matrix are the world images of the local axes, so their
// lengths are the scales along those axes.
Vector3 Column(const Engine::Matrix4x4& m, int c) { return {m.m[0][c], m.m[1][c], m.m[2][c]}; }

Vector3 Abs(const Vector3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

/// Unit vector of v, or fallback when v has no usable length. An overflowing length stays infinite so that
/// the shape built from it is marked invalid.
Vector3 UnitOr(const Vector3& v, const Vector3& fallback, float& length) {
    length = v.magnitude();
    if (std::isinf(length)) return fallback;
    if (!(length > 1e-20f)) {
        length = 0.0f;
        return fallback;
    }
    return v / length;
}

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

/// Closest point of a segment to p.
Vector3 ClosestOnSegment(const Vector3& p, const Vector3& a, const Vector3& b) {
    const Vector3 ab = b - a;
    const float len2 = ab.sqrMagnitude();
    // A segment of no length would divide by zero below. Spheres and capsules shortened to a point
    // have such segments.
    if (len2 <= 0.0f) return a;
    const float t = Clamp(Vector3::Dot(p - a, ab) / len2, 0.0f, 1.0f);
    return a + ab * t;
}

float SqrDistPointSegment(const Vector3& p, const Vector3& a, const Vector3& b) {
    return (p - ClosestOnSegment(p, a, b)).sqrMagnitude();
}

/// Closest points between segments p1q1 and p2q2 (squared distance).
float SqrDistSegmentSegment(const Vector3& p1, const Vector3& q1, const Vector3& p2, const Vector3& q2) {
    const Vector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const float a = d1.sqrMagnitude(), e = d2.sqrMagnitude(), f = Vector3::Dot(d2, r);
    // Compared with squared lengths, so a segment shorter than about 1e-6 units is handled as a
    // point and never used as a divisor.
    constexpr float eps = 1e-12f;
    float s = 0.0f, t = 0.0f;
    if (a <= eps && e <= eps) return r.sqrMagnitude();
    if (a <= eps) {
        t = Clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = Vector3::Dot(d1, r);
        if (e <= eps) {
            s = Clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = Vector3::Dot(d1, d2);
            const float denom = a * e - b * b;
            // Parallel segments have no unique nearest pair, so s starts at 0 and the clamping of
            // t corrects it. For (0,0,0)-(2,0,0) and (3,1,0)-(5,1,0), denom is 0 and t comes out
            // as -1.5; t becomes 0, s is recomputed as 1, and the squared distance is 2.
            s = denom > 0.0f ? Clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            if (t < 0.0f) {
                t = 0.0f;
                s = Clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = Clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    const Vector3 c1 = p1 + d1 * s, c2 = p2 + d2 * t;
    return (c1 - c2).sqrMagnitude();
}

/// Squared distance from p to an oriented box (0 inside).
float SqrDistPointBox(const Vector3& p, const WorldShape& box) {
    const Vector3 d = p - box.center;
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float h = box.half[i];
        const float dist = Vector3::Dot(d, box.axis[i]);
        if (dist > h) {
            sum += (dist - h) * (dist - h);
        } else if (dist < -h) {
            sum += (dist + h) * (dist + h);
        }
    }
    return sum;
}

/// Squared distance from a segment to an oriented box. The distance along the segment is convex, so a
/// ternary search converges to its minimum (fixed iteration count: same result every run).
float SqrDistSegmentBox(const Vector3& a, const Vector3& b, const WorldShape& box) {
    const Vector3 ab = b - a;
    if (ab.sqrMagnitude() <= 0.0f) return SqrDistPointBox(a, box);
    float lo = 0.0f, hi = 1.0f;
    // Each round keeps two thirds of the interval, so 60 rounds shrink it to about 3e-11 of the
    // segment, finer than float can resolve near 1.
    for (int i = 0; i < 60; ++i) {
        const float m1 = lo + (hi - lo) / 3.0f;
        const float m2 = hi - (hi - lo) / 3.0f;
        if (SqrDistPointBox(a + ab * m1, box) <= SqrDistPointBox(a + ab * m2, box)) {
            hi = m2;
        } else {
            lo = m1;
        }
    }
    const float best = SqrDistPointBox(a + ab * ((lo + hi) * 0.5f), box);
    // The search only approaches an end of the segment and never lands exactly on it, so both ends
    // are measured as well.
    return std::min({best, SqrDistPointBox(a, box), SqrDistPointBox(b, box)});
}

/// Whether the segment comes within r of the box, decided as SqrDistSegmentBox(a, b, box) <= r * r decides it.
/// The search is the costly part and is left out when the answer is already known: an end within r decides
/// yes; a box axis on which the whole segment lies beyond the half edge plus r (with a margin far above the
/// rounding of the search's own points) decides no, since every point the search tries is then beyond r.
bool SegmentNearBox(const Vector3& a, const Vector3& b, const WorldShape& box, float r) {
    const float rr = r * r;
    const Vector3 ab = b - a;
    if (ab.sqrMagnitude() <= 0.0f) return SqrDistPointBox(a, box) <= rr;
    if (SqrDistPointBox(a, box) <= rr || SqrDistPointBox(b, box) <= rr) return true;
    auto largest = [](const Vector3& v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); };
    // The margin grows with the coordinates because float rounding does. With r = 0.5, largest end
    // coordinates of 10 and a box at the origin it is about 0.002, so a half edge of 1 gives a
    // reach of about 1.502.
    const float margin = 1e-4f * (1.0f + r + largest(a) + largest(b) + largest(box.center));
    const Vector3 da = a - box.center, db = b - box.center;
    for (int i = 0; i < 3; ++i) {
        const float pa = Vector3::Dot(da, box.axis[i]), pb = Vector3::Dot(db, box.axis[i]);
        const float reach = box.half[i] + r + margin;
        // Both ends must lie beyond the same side. Ends on opposite sides mean that the segment
        // may pass through the box, which only the search can settle.
        if (std::min(pa, pb) > reach || std::max(pa, pb) < -reach) return false;
    }
    return SqrDistSegmentBox(a, b, box) <= rr;
}

/// Separating-axis test of two oriented boxes (touching overlaps).
bool BoxBox(const WorldShape& a, const WorldShape& b) {
    float r[3][3], absR[3][3];
    constexpr float eps = 1e-6f;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r[i][j] = Vector3::Dot(a.axis[i], b.axis[j]);
            // When two edges are almost parallel, their cross product is near zero and rounding
            // alone could show a false gap. The small addition prevents that at the price of
            // slightly larger boxes: aligned boxes with half edges of 1 and centres 2 apart
            // compare 2 with just over 2 and so overlap.
            absR[i][j] = std::fabs(r[i][j]) + eps;
        }
    const Vector3 d = b.center - a.center;
    const float t[3] = {Vector3::Dot(d, a.axis[0]), Vector3::Dot(d, a.axis[1]), Vector3::Dot(d, a.axis[2])};
    const float ae[3] = {a.half.x, a.half.y, a.half.z};
    const float be[3] = {b.half.x, b.half.y, b.half.z};
    for (int i = 0; i < 3; ++i) {
        const float ra = ae[i];
        const float rb = be[0] * absR[i][0] + be[1] * absR[i][1] + be[2] * absR[i][2];
        if (std::fabs(t[i]) > ra + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = ae[0] * absR[0][j] + ae[1] * absR[1][j] + ae[2] * absR[2][j];
        const float rb = be[j];
        if (std::fabs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]) > ra + rb) return false;
    }
    // Edge against edge: the axis is a.axis[i] x b.axis[j]. It is not normalised, which is
    // harmless because both sides of the comparison scale with its length.
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float ra = ae[i1] * absR[i2][j] + ae[i2] * absR[i1][j];
            const float rb = be[j1] * absR[i][j2] + be[j2] * absR[i][j1];
            const float dist = std::fabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]);
            if (dist > ra + rb) return false;
        }
    }
    return true;
}

/// Ray against a sphere from outside (t >= 0).
bool RaySphere(const Vector3& o, const Vector3& d, const Vector3& c, float radius, float& t) {
    const Vector3 m = o - c;
    const float b = Vector3::Dot(m, d);
    const float cc = m.sqrMagnitude() - radius * radius;
    // Outside the sphere and heading away from its centre: the roots, if real, lie behind the
    // origin.
    if (cc > 0.0f && b > 0.0f) return false;
    const float disc = b * b - cc;
    if (disc < 0.0f) return false;
    t = std::max(0.0f, -b - std::sqrt(disc));
    return true;
}

// Call last, once the bounds and shape fields are filled. An invalid shape gets zero bounds, so
// that no infinity or NaN reaches code that reads them.
void Finish(WorldShape& s) {
    s.valid = Finite(s.aabbMin) && Finite(s.aabbMax) && Finite(s.center) && std::isfinite(s.radius) &&
              Finite(s.half) && Finite(s.p0) && Finite(s.p1);
    if (!s.valid) {
        s.aabbMin = s.aabbMax = Vector3(0, 0, 0);
    }
}

}  // namespace

WorldShape MakeSphere(const Vector3& center, float radius) {
    WorldShape s;
    s.kind = ColliderShape::Sphere;
    // Both segment ends are set to the centre, so the sphere can also be read as a capsule of no
    // length.
    s.center = s.p0 = s.p1 = center;
    s.radius = std::fabs(radius);
    const Vector3 r(s.radius, s.radius, s.radius);
    s.aabbMin = center - r;
    s.aabbMax = center + r;
    Finish(s);
    return s;
}

WorldShape ComputeShape(ColliderShape kind, const Engine::Matrix4x4& m, const Vector3& center, float radius,
                        const Vector3& size, float height, CapsuleDirection direction) {
    const Vector3 col[3] = {Column(m, 0), Column(m, 1), Column(m, 2)};
    const float scale[3] = {col[0].magnitude(), col[1].magnitude(), col[2].magnitude()};
    const Vector3 worldCenter = m.MultiplyPoint3x4(center);
    WorldShape s;
    s.kind = kind;
    s.center = s.p0 = s.p1 = worldCenter;
    switch (kind) {
        case ColliderShape::Sphere: {
            // A sphere stays a sphere under uneven scale and takes the largest one: radius 0.5
            // with scale (1, 2, 3) becomes 1.5.
            s.radius = std::fabs(radius) * std::max({scale[0], scale[1], scale[2]});
            const Vector3 r(s.radius, s.radius, s.radius);
            s.aabbMin = worldCenter - r;
            s.aabbMax = worldCenter + r;
            break;
        }
        case ColliderShape::Box: {
            static const Vector3 world[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
            const Vector3 absSize = Abs(size);
            Vector3 ext(0, 0, 0);
            for (int i = 0; i < 3; ++i) {
                float len = 0.0f;
                // An axis scaled to zero gets the world axis as its direction and a half edge of
                // 0, which leaves a flat but still usable box.
                s.axis[i] = UnitOr(col[i], world[i], len);
                s.half[i] = absSize[i] * 0.5f * len;
                // Adds up how far each half edge reaches along the world axes. A cube with edges
                // of 2 turned 45 degrees about y reaches 0.707 + 0.707 = 1.414 along x.
                ext += Abs(s.axis[i]) * s.half[i];
            }
            s.aabbMin = worldCenter - ext;
            s.aabbMax = worldCenter + ext;
            break;
        }
        case ColliderShape::Capsule: {
            int axis = static_cast<int>(direction);
            if (axis < 0 || axis > 2) axis = 1;
            const int o1 = (axis + 1) % 3, o2 = (axis + 2) % 3;
            // Only the two axes across the capsule scale its radius; the scale along it affects
            // the length alone.
            s.radius = std::fabs(radius) * std::max(scale[o1], scale[o2]);
            float len = 0.0f;
            static const Vector3 world[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
            const Vector3 u = UnitOr(col[axis], world[axis], len);
            // The height includes both round caps. Height 2, radius 0.5 and scale 3 along the axis
            // give 1 * 3 - 0.5 = 2.5 on each side of the centre. A height below the diameter gives
            // 0, which leaves a sphere.
            const float halfSegment = std::max(0.0f, std::fabs(height) * 0.5f * len - s.radius);
            s.p0 = worldCenter - u * halfSegment;
            s.p1 = worldCenter + u * halfSegment;
            const Vector3 r(s.radius, s.radius, s.radius);
            s.aabbMin = Vector3::Min(s.p0, s.p1) - r;
            s.aabbMax = Vector3::Max(s.p0, s.p1) + r;
            break;
        }
    }
    Finish(s);
    return s;
}

bool ShapesOverlap(const WorldShape& a, const WorldShape& b) {
    if (!a.valid || !b.valid) return false;
    // The bounds test is cheap and rules out distant pairs before the exact tests.
    if (!AabbOverlap(a, b)) return false;
    // Order the pair so that a.kind <= b.kind (Sphere < Box < Capsule).
    if (static_cast<int>(a.kind) > static_cast<int>(b.kind)) return ShapesOverlap(b, a);
    using K = ColliderShape;
    // The swap above happens at most once, since the exchanged pair is already in order. From here
    // b's kind is never lower than a's, so each mixed pair needs only one branch.
    if (a.kind == K::Sphere) {
        const float rr = a.radius;
        switch (b.kind) {
            case K::Sphere:
                return (a.center - b.center).sqrMagnitude() <= (rr + b.radius) * (rr + b.radius);
            case K::Box:
                return SqrDistPointBox(a.center, b) <= rr * rr;
            case K::Capsule:
                return SqrDistPointSegment(a.center, b.p0, b.p1) <= (rr + b.radius) * (rr + b.radius);
        }
    }
    if (a.kind == K::Box) {
        if (b.kind == K::Box) return BoxBox(a, b);
        return SegmentNearBox(b.p0, b.p1, a, b.radius);  // box - capsule
    }
    const float sum = a.radius + b.radius;  // capsule - capsule
    return SqrDistSegmentSegment(a.p0, a.p1, b.p0, b.p1) <= sum * sum;
}

// Clips the ray against the three pairs of faces and keeps the interval common to all. For x from
// -1 to 1, an origin at x = -5 and direction +x, the interval is 4..6, so a maximum distance of 3
// misses.
bool RayHitsAabb(const Vector3& aabbMin, const Vector3& aabbMax, const Vector3& origin, const Vector3& direction,
                 float maxDistance) {
    // Starting at 0 cuts off everything behind the origin. An origin inside the bounds counts as a
    // hit here, unlike in RayShape.
    float tmin = 0.0f, tmax = maxDistance;
    for (int i = 0; i < 3; ++i) {
        const float o = origin[i], d = direction[i];
        const float lo = aabbMin[i], hi = aabbMax[i];
        // A ray parallel to these faces never crosses them, so it passes only if it already lies
        // between them. Dividing by a zero component could otherwise produce NaN.
        if (std::fabs(d) < 1e-20f) {
            if (o < lo || o > hi) return false;
            continue;
        }
        const float inv = 1.0f / d;
        float t1 = (lo - o) * inv, t2 = (hi - o) * inv;
        if (t1 > t2) std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    return true;
}

bool RayShape(const WorldShape& s, const Vector3& origin, const Vector3& direction, float maxDistance, float& t,
              Vector3& normal) {
    // Written as a negation so that a NaN distance is refused along with negative ones.
    if (!s.valid || !(maxDistance >= 0.0f)) return false;
    switch (s.kind) {
        case ColliderShape::Sphere: {
            // Only an origin strictly inside is refused; one exactly on the surface can still hit
            // at distance 0.
            if ((origin - s.center).sqrMagnitude() < s.radius * s.radius) return false;
            if (!RaySphere(origin, direction, s.center, s.radius, t) || t > maxDistance) return false;
            float len = 0.0f;
            // At radius 0 the hit point can coincide with the centre, and the reversed ray
            // direction then serves as the normal.
            normal = UnitOr(origin + direction * t - s.center, -direction, len);
            return true;
        }
        case ColliderShape::Box: {
            const Vector3 rel = origin - s.center;
            float tmin = -kInf, tmax = kInf;
            int enterAxis = -1;
            float enterSign = 0.0f;
            // Works along the box's own axes and remembers which face the ray crosses last on its
            // way in, since that face supplies the normal. From 3 along an axis with half edge 1,
            // moving in the negative direction, t1 = 4 and t2 = 2 are swapped, giving distance 2
            // and a normal along the positive axis.
            for (int i = 0; i < 3; ++i) {
                const float o = Vector3::Dot(rel, s.axis[i]);
                const float d = Vector3::Dot(direction, s.axis[i]);
                const float h = s.half[i];
                if (std::fabs(d) < 1e-20f) {
                    if (o < -h || o > h) return false;
                    continue;
                }
                float t1 = (-h - o) / d, t2 = (h - o) / d;
                float sign = -1.0f;  // entering through the -h face when moving along +axis
                if (t1 > t2) {
                    std::swap(t1, t2);
                    sign = 1.0f;
                }
                if (t1 > tmin) {
                    tmin = t1;
                    enterAxis = i;
                    enterSign = sign;
                }
                tmax = std::min(tmax, t2);
                if (tmin > tmax) return false;
            }
            // tmin < 0: the origin is inside (or the box is behind).
            if (enterAxis < 0 || tmin < 0.0f || tmin > maxDistance) return false;
            t = tmin;
            normal = s.axis[enterAxis] * enterSign;
            return true;
        }
        case ColliderShape::Capsule: {
            const float r2 = s.radius * s.radius;
            // An origin outside the capsule is outside both end spheres too, which RaySphere
            // relies on below.
            if (SqrDistPointSegment(origin, s.p0, s.p1) < r2) return false;
            float best = kInf, ti = 0.0f;
            if (RaySphere(origin, direction, s.p0, s.radius, ti)) best = std::min(best, ti);
            if (RaySphere(origin, direction, s.p1, s.radius, ti)) best = std::min(best, ti);
            float len = 0.0f;
            const Vector3 u = UnitOr(s.p1 - s.p0, Vector3(0, 1, 0), len);
            if (len > 0.0f) {
                const Vector3 m = origin - s.p0;
                // Removing the part along the axis reduces the side wall to a circle. For ends
                // (0,-1,0) and (0,1,0), radius 0.5 and a ray from (3,0,0) along -x, a = 1, b = -3
                // and c = 8.75, so tc = 2.5.
                const Vector3 dp = direction - u * Vector3::Dot(direction, u);
                const Vector3 mp = m - u * Vector3::Dot(m, u);
                const float a = dp.sqrMagnitude();
                const float b = Vector3::Dot(mp, dp);
                const float c = mp.sqrMagnitude() - r2;
                // A ray parallel to the axis can enter only through the end spheres, and a would
                // be a zero divisor.
                if (a > 1e-20f) {
                    const float disc = b * b - a * c;
                    if (disc >= 0.0f) {
                        const float tc = (-b - std::sqrt(disc)) / a;
                        if (tc >= 0.0f) {
                            const float along = Vector3::Dot(m + direction * tc, u);
                            // The quadratic describes an endless cylinder, so a crossing beyond
                            // either end of the segment is not on the capsule.
                            if (along >= 0.0f && along <= len) best = std::min(best, tc);
                        }
                    }
                }
            }
            if (!(best <= maxDistance)) return false;
            t = best;
            const Vector3 hit = origin + direction * t;
            // The normal points from the nearest point of the inner segment to the hit, which
            // suits the side wall and both caps without separate cases.
            normal = UnitOr(hit - ClosestOnSegment(hit, s.p0, s.p1), -direction, len);
            return true;
        }
    }
    return false;
}

}  // namespace Physics::detail

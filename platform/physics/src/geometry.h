#pragma once
// World-space shapes and the exact tests between them (internal).

#include "engine/math.h"
#include "physics/collider.h"

namespace Physics::detail {

using Engine::Vector3;

/// A collider's shape in world space, computed from its local values and its transform.
struct WorldShape {
    ColliderShape kind = ColliderShape::Sphere;
    /// False when the pose or the values are not finite: such a shape overlaps and hits nothing.
    bool valid = false;
    Vector3 center{0, 0, 0};  ///< sphere and box centre, capsule midpoint
    float radius = 0.0f;      ///< sphere and capsule
    Vector3 axis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  ///< box unit axes
    Vector3 half{0, 0, 0};    ///< box half edges along the axes
    Vector3 p0{0, 0, 0}, p1{0, 0, 0};  ///< capsule segment ends
    Vector3 aabbMin{0, 0, 0}, aabbMax{0, 0, 0};
};

/// Local values placed by the object's local-to-world matrix.
WorldShape ComputeShape(ColliderShape kind, const Engine::Matrix4x4& m, const Vector3& center, float radius,
                        const Vector3& size, float height, CapsuleDirection direction);
/// A free sphere (queries).
WorldShape MakeSphere(const Vector3& center, float radius);

/// Touching counts as overlapping.
bool ShapesOverlap(const WorldShape& a, const WorldShape& b);
/// True when the AABBs touch or overlap.
inline bool AabbOverlap(const WorldShape& a, const WorldShape& b) {
    return a.aabbMin.x <= b.aabbMax.x && a.aabbMax.x >= b.aabbMin.x && a.aabbMin.y <= b.aabbMax.y &&
           a.aabbMax.y >= b.aabbMin.y && a.aabbMin.z <= b.aabbMax.z && a.aabbMax.z >= b.aabbMin.z;
}
/// Ray (unit direction) against an AABB within [0, maxDistance].
bool RayHitsAabb(const Vector3& aabbMin, const Vector3& aabbMax, const Vector3& origin, const Vector3& direction,
                 float maxDistance);
/// Ray (unit direction) against the exact shape; a ray starting inside the shape does not hit it.
bool RayShape(const WorldShape& s, const Vector3& origin, const Vector3& direction, float maxDistance, float& t,
              Vector3& normal);

}  // namespace Physics::detail

#pragma once
// Transform: position, rotation and scale in a parent-child hierarchy. Always the first component of its
// object. World values are cached and recomputed lazily after a change (a dirty flag per transform, pushed
// down to the children). A Transform never receives Start / Update / LateUpdate.

#include <string>
#include <string_view>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace Engine {

/// Reference frame for Translate / Rotate.
enum class Space { World, Self };

class Transform : public Component {
public:
    Transform();
    ~Transform() override;

    // --- local pose (relative to the parent) ---
    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(const Vector3& p);
    Quaternion localRotation() const { return localRotation_; }
    void SetLocalRotation(const Quaternion& q);
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(const Vector3& s);
    /// Degrees, applied z then x then y; each in [0, 360).
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Quaternion::Euler(e)); }
    void SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q);

    // --- world pose ---
    Vector3 position() const;
    void SetPosition(const Vector3& p);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(const Vector3& e) { SetRotation(Quaternion::Euler(e)); }
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
    /// World scale as column lengths of the world matrix (approximate under skewed hierarchies).
    Vector3 lossyScale() const;
    /// World axes (unit length).
    Vector3 forward() const { return rotation() * Vector3::forward; }
    Vector3 right() const { return rotation() * Vector3::right; }
    Vector3 up() const { return rotation() * Vector3::up; }
    /// Rotates so forward points along the direction (no-op for a zero direction).
    void SetForward(const Vector3& direction);
    const Matrix4x4& localToWorldMatrix() const;
    /// Changes each time the world values are recomputed after a change of this transform or an ancestor
    /// (brought up to date first). Equal numbers mean an unchanged world pose; a new number may still give
    /// the same matrix. For caches of something computed from the pose.
    std::uint64_t worldRevision() const {
        if (dirty_) UpdateWorld();
        return worldRevision_;
    }
    Matrix4x4 worldToLocalMatrix() const;

    // --- conversions ---
    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    /// Rotation only (unaffected by scale); result keeps the input's length.
    Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(const Vector3& d) const;
    /// Rotation and scale, no translation.
    Vector3 TransformVector(const Vector3& v) const;
    Vector3 InverseTransformVector(const Vector3& v) const;

    // --- motion ---
    void Translate(const Vector3& translation, Space relativeTo = Space::Self);
    /// Moves by a translation expressed in another transform's local axes (world when null).
    void Translate(const Vector3& translation, const Transform* relativeTo);
    /// Euler degrees, applied z then x then y.
    void Rotate(const Vector3& eulers, Space relativeTo = Space::Self);
    void Rotate(const Vector3& axis, float angle, Space relativeTo = Space::Self);
    void RotateAround(const Vector3& point, const Vector3& axis, float angle);
    /// Points forward at the target; worldUp hints the up axis.
    void LookAt(const Vector3& worldPosition, const Vector3& worldUp = Vector3::up);
    void LookAt(const Transform* target, const Vector3& worldUp = Vector3::up);

    // --- hierarchy ---
    Transform* parent() const { return parent_; }
    /// Same as SetParent(p, true).
    void SetParent(Transform* p) { SetParent(p, true); }
    /// Re-parents (null = root of the current scene). worldPositionStays keeps the world pose; otherwise the
    /// local pose is kept. A parent in another scene moves this subtree to that scene. Parenting to itself or
    /// to a descendant is refused (error logged). Activation hooks run for objects whose state changes.
    void SetParent(Transform* p, bool worldPositionStays);
    /// The topmost ancestor (itself for a root).
    Transform* root() const;
    int childCount() const { return static_cast<int>(children_.size()); }
    /// Child at index, or nullptr (error logged) when out of range.
    Transform* GetChild(int index) const;
    /// Ordered direct children (not owned). Do not hold across hierarchy changes.
    const std::vector<Transform*>& children() const { return children_; }
    /// Index among the parent's children (or among the scene's roots).
    int GetSiblingIndex() const;
    /// Moves among siblings; the index is clamped to the valid range.
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
    /// Descendant by "a/b/c" path of child names (first match at each level, inactive included), or null.
    Transform* Find(std::string_view path) const;
    /// True when this is parent or one of its descendants (itself counts).
    bool IsChildOf(const Transform* parent) const;
    /// Root path of names: "/Root/Child/This".
    std::string GetPath() const;
    /// Detaches every child to the scene root (world pose kept).
    void DetachChildren();
    /// Set on every pose or parent change; cleared only by the user.
    bool hasChanged() const { return hasChanged_; }
    void SetHasChanged(bool v) { hasChanged_ = v; }

private:
    friend struct EngineAccess;
    friend class GameObject;
    void MarkDirty();
    void UpdateWorld() const;
    const Matrix4x4& WorldToLocal() const;
    void InsertChild(Transform* child, int index);
    void RemoveChild(Transform* child);

    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 localPosition_{0, 0, 0};
    Quaternion localRotation_{};
    Vector3 localScale_{1, 1, 1};
    mutable Matrix4x4 localToWorld_ = Matrix4x4::identity;
    mutable Quaternion worldRotation_{};
    // Inverse of localToWorld_ while inverseValid_; made for the transforms asked for it (parents of objects
    // placed in world space), so the others stay small.
    mutable std::unique_ptr<Matrix4x4> worldToLocal_;
    mutable bool dirty_ = false;
    mutable bool inverseValid_ = false;
    bool hasChanged_ = true;
    mutable std::uint64_t worldRevision_ = 0;
};

}  // namespace Engine

#include "engine/gameobject.h"

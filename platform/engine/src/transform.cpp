// Transform: local pose, cached world matrix, hierarchy edits.

#include "engine/transform.h"

#include <algorithm>
#include <cmath>

#include "world.h"

namespace Engine {

namespace {
// Kept cold and out of line so the string building stays out of the setters' normal path. It only
// logs; the caller returns early and the old pose stays.
[[gnu::cold, gnu::noinline]] void ReportBadPose(const Transform* t, const char* what) {
    Debug::LogError(std::string("Transform \"") + t->name() + "\": ignored non-finite " + what + ".");
}
// Every pose setter asks: the good case stays in line.
inline bool RejectBad(bool ok, const Transform* t, const char* what) {
    // False means the value was accepted and the setter goes on; true means it was reported and
    // the setter must return before it writes anything. One NaN stored here would spread through
    // the matrices of every descendant.
    if (ok) [[likely]]
        return false;
    ReportBadPose(t, what);
    return true;
}
// Only an exact zero divisor takes the fallback. SetParent uses it to turn a world scale into a
// local one: 6 under a parent scale of 2 gives 3, while under a parent scale of 0 it stays 6.
float SafeDiv(float a, float b, float fallback) { return b != 0.0f ? a / b : fallback; }
}  // namespace

Transform::Transform() : dirty_(true) {}
Transform::~Transform() = default;

// Pushes invalidation down the tree, while UpdateWorld pulls fresh values up from the ancestors.
// The changed flag is set before the early return, so a second write to an already dirty transform
// still raises it.
void Transform::MarkDirty() {
    hasChanged_ = true;
    if (dirty_) return;  // a dirty transform's descendants are dirty already
    dirty_ = true;
    for (Transform* c : children_) c->MarkDirty();
}

// Lazy refresh behind the world getters; const because it only fills caches. Setters just mark, so
// many writes between two reads cost one recomputation.
void Transform::UpdateWorld() const {
    if (!dirty_) return;
    const Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    if (parent_) {
        // Ancestors come first, because the product below needs a current parent matrix. This also
        // keeps the rule MarkDirty relies on: a clean transform has clean ancestors, so nothing
        // below a dirty one is clean.
        parent_->UpdateWorld();
        localToWorld_ = parent_->localToWorld_ * local;
        // Rotation is composed separately instead of being taken from the matrix, which also
        // carries scale.
        worldRotation_ = parent_->worldRotation_ * localRotation_;
    } else {
        localToWorld_ = local;
        worldRotation_ = localRotation_;
    }
    ++worldRevision_;
    dirty_ = false;
    // The inverse is only flagged stale here and is rebuilt when WorldToLocal is next asked for
    // it.
    inverseValid_ = false;
}

// Inverted once per world pose, not once per conversion (a parent converts every point set on a child).
const Matrix4x4& Transform::WorldToLocal() const {
    UpdateWorld();
    if (!inverseValid_) {
        // Allocated on first use, so a transform that is never asked for its inverse does not pay
        // for a second matrix.
        if (!worldToLocal_) worldToLocal_ = std::make_unique<Matrix4x4>();
        *worldToLocal_ = localToWorld_.inverse();
        inverseValid_ = true;
    }
    return *worldToLocal_;
}

void Transform::SetLocalPosition(const Vector3& p) {
    if (RejectBad(Finite(p), this, "position")) return;
    localPosition_ = p;
    MarkDirty();
}

void Transform::SetLocalRotation(const Quaternion& q) {
    if (RejectBad(Finite(q), this, "rotation")) return;
    localRotation_ = q;
    MarkDirty();
}

void Transform::SetLocalScale(const Vector3& s) {
    if (RejectBad(Finite(s), this, "scale")) return;
    localScale_ = s;
    MarkDirty();
}

void Transform::SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q) {
    // Both parts are checked before either is stored, so a bad rotation cannot leave a new
    // position beside the old rotation.
    if (RejectBad(Finite(p) && Finite(q), this, "pose")) return;
    localPosition_ = p;
    localRotation_ = q;
    MarkDirty();
}

Vector3 Transform::position() const {
    UpdateWorld();
    return localToWorld_.GetPosition();
}

void Transform::SetPosition(const Vector3& p) {
    if (RejectBad(Finite(p), this, "position")) return;
    // The world point is converted into the parent's space; without a parent, local and world
    // positions are the same thing.
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    MarkDirty();
}

Quaternion Transform::rotation() const {
    UpdateWorld();
    return worldRotation_;
}

void Transform::SetRotation(const Quaternion& q) {
    if (RejectBad(Finite(q), this, "rotation")) return;
    // World rotation is parent * local, so local is the parent's inverse * world. The order
    // matters because quaternion products do not commute.
    localRotation_ = parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q;
    MarkDirty();
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    if (RejectBad(Finite(p) && Finite(q), this, "pose")) return;
    if (parent_) {
        localPosition_ = parent_->InverseTransformPoint(p);
        localRotation_ = Quaternion::Inverse(parent_->rotation()) * q;
    } else {
        localPosition_ = p;
        localRotation_ = q;
    }
    MarkDirty();
}

// Multiplies the scales up the parent chain axis by axis and ignores rotation. A parent at (2, 2,
// 2) and a local scale of (0.5, 1, 3) give (1, 2, 6). It is walked anew on each call, not cached.
Vector3 Transform::lossyScale() const {
    return parent_ ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

void Transform::SetForward(const Vector3& direction) {
    // A direction shorter than about 1e-6 (the limit is on the squared length) has no usable
    // heading, so the rotation is kept and nothing is logged.
    if (!Finite(direction) || direction.sqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(direction, Vector3::up));
}

// The reference points at the cache, so its contents change when the pose is next recomputed. Copy
// it to keep an old pose.
const Matrix4x4& Transform::localToWorldMatrix() const {
    UpdateWorld();
    return localToWorld_;
}

Matrix4x4 Transform::worldToLocalMatrix() const { return WorldToLocal(); }

Vector3 Transform::TransformPoint(const Vector3& p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }

Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    return WorldToLocal().MultiplyPoint3x4(p);
}

// Uses rotation alone, so length is kept whatever the scale. InverseTransformVector goes through
// the matrix and does apply scale.
Vector3 Transform::InverseTransformDirection(const Vector3& d) const { return Quaternion::Inverse(rotation()) * d; }

Vector3 Transform::TransformVector(const Vector3& v) const { return localToWorldMatrix().MultiplyVector(v); }

Vector3 Transform::InverseTransformVector(const Vector3& v) const { return WorldToLocal().MultiplyVector(v); }

void Transform::Translate(const Vector3& t, Space relativeTo) {
    if (relativeTo == Space::World)
        SetPosition(position() + t);
    else
        SetPosition(position() + TransformDirection(t));
}

void Transform::Translate(const Vector3& t, const Transform* relativeTo) {
    SetPosition(position() + (relativeTo ? relativeTo->TransformDirection(t) : t));
}

void Transform::Rotate(const Vector3& eulers, Space relativeTo) {
    const Quaternion q = Quaternion::Euler(eulers);
    // Multiplying on the right turns about the transform's own axes; multiplying on the left, as
    // in the other branch, turns about the world's axes.
    if (relativeTo == Space::Self)
        SetLocalRotation(localRotation_ * q);
    else
        SetRotation(q * rotation());
}

void Transform::Rotate(const Vector3& axis, float angle, Space relativeTo) {
    const Quaternion q = Quaternion::AngleAxis(angle, axis);
    if (relativeTo == Space::Self)
        SetLocalRotation(localRotation_ * q);
    else
        SetRotation(q * rotation());
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float angle) {
    const Quaternion q = Quaternion::AngleAxis(angle, axis);
    // The offset from the pivot point and the orientation turn together. From (3, 0, 0) around (1,
    // 0, 0), half a turn about the up axis takes the offset (2, 0, 0) to (-2, 0, 0), so the result
    // is (-1, 0, 0).
    SetPositionAndRotation(point + q * (position() - point), q * rotation());
}

void Transform::LookAt(const Vector3& worldPosition, const Vector3& worldUp) {
    const Vector3 dir = worldPosition - position();
    if (!Finite(dir) || dir.sqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(dir, worldUp));
}

void Transform::LookAt(const Transform* target, const Vector3& worldUp) {
    if (target) LookAt(target->position(), worldUp);
}

// --- hierarchy ---

void Transform::InsertChild(Transform* child, int index) {
    // Any index outside the list means append. Caches are not touched here; SetParent marks the
    // subtree dirty once the links are in place.
    if (index < 0 || index > childCount()) index = childCount();
    children_.insert(children_.begin() + index, child);
    child->parent_ = this;
}

void Transform::RemoveChild(Transform* child) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) children_.erase(it);
    child->parent_ = nullptr;
}

// Validates, records the world pose, relinks, restores the pose if asked, then invalidates the
// subtree. All refusals come before the first change, so a rejected call leaves the hierarchy as
// it was.
void Transform::SetParent(Transform* p, bool worldPositionStays) {
    GameObject* go = gameObject();
    if (!go || !alive() || p == parent_) return;
    if (p && (!p->alive() || !p->gameObject())) {
        Debug::LogError("SetParent: the new parent of \"" + name() + "\" is destroyed.");
        return;
    }
    // IsChildOf also counts the transform itself, so this stops both self-parenting and cycles,
    // which would make the parent walks endless.
    if (p && p->IsChildOf(this)) {
        Debug::LogError("SetParent: \"" + p->name() + "\" is \"" + name() + "\" or one of its children.");
        return;
    }
    if ((p && EngineAccess::IsDestroying(p->gameObject())) || EngineAccess::IsDestroying(go)) {
        Debug::LogError("SetParent: \"" + name() + "\" cannot be moved while it or its new parent is destroyed.");
        return;
    }
    // Must be read before unlinking, since all three are worked out through the current parent.
    const Vector3 wp = position();
    const Quaternion wr = rotation();
    const Vector3 ws = lossyScale();

    if (parent_)
        parent_->RemoveChild(this);
    else
        EngineAccess::DetachFromScene(go);
    Scene* target = p ? p->gameObject()->scene() : go->scene();
    if (target != go->scene()) EngineAccess::MoveSubtreeOwnership(go, target);
    if (p)
        p->InsertChild(this, p->childCount());
    else
        EngineAccess::AttachToScene(go, target, -1);

    if (worldPositionStays) {
        if (p) {
            localPosition_ = p->InverseTransformPoint(wp);
            // Normalizing keeps rounding errors from building up over repeated moves between
            // parents.
            localRotation_ = Quaternion::Normalize(Quaternion::Inverse(p->rotation()) * wr);
            const Vector3 ps = p->lossyScale();
            localScale_ = Vector3(SafeDiv(ws.x, ps.x, ws.x), SafeDiv(ws.y, ps.y, ws.y), SafeDiv(ws.z, ps.z, ws.z));
        } else {
            localPosition_ = wp;
            localRotation_ = wr;
            localScale_ = ws;
        }
    }
    dirty_ = false;  // force the walk so every descendant is marked
    MarkDirty();
    // Runs last, when the parent links, the scene and the pose are all settled.
    EngineAccess::Reconcile(go);
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) {
        Debug::LogError("Transform \"" + name() + "\": child index " + std::to_string(index) + " out of range (" +
                        std::to_string(childCount()) + " children).");
        return nullptr;
    }
    return children_[static_cast<std::size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    const GameObject* go = gameObject();
    if (!go) return 0;
    if (parent_) {
        auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
        // Equals the child count if this transform is missing from the parent's list.
        return static_cast<int>(it - parent_->children_.begin());
    }
    if (!go->scene()) return 0;
    const auto& roots = go->scene()->roots();
    auto it = std::find(roots.begin(), roots.end(), go);
    return static_cast<int>(it - roots.begin());
}

namespace {
template <class T>
void MoveWithin(std::vector<T>& v, T item, int index) {
    auto it = std::find(v.begin(), v.end(), item);
    if (it == v.end()) return;
    v.erase(it);
    const int n = static_cast<int>(v.size());
    // Clamped after the removal, so the index is the final position. Moving A to 2 in {A, B, C}
    // leaves {B, C} and then gives {B, C, A}; an index of 9 ends the same way.
    index = std::clamp(index, 0, n);
    v.insert(v.begin() + index, item);
}
}  // namespace

void Transform::SetSiblingIndex(int index) {
    GameObject* go = gameObject();
    if (!go) return;
    if (parent_)
        MoveWithin(parent_->children_, this, index);
    else if (go->scene())
        EngineAccess::MoveRoot(go, index);
}

// Walks down one path segment at a time, taking the first child with a matching name and never
// backtracking. With two children called "A", "A/B" looks only under the first.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        const std::size_t cut = path.find('/');
        const std::string_view seg = path.substr(0, cut);
        path = cut == std::string_view::npos ? std::string_view() : path.substr(cut + 1);
        // Empty segments are skipped, so "/A//B" finds the same transform as "A/B".
        if (seg.empty()) continue;
        const Transform* next = nullptr;
        for (const Transform* c : cur->children_)
            if (c->name() == seg) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    // A path with no real segment, such as "" or "/", yields null and not this transform.
    return cur == this ? nullptr : const_cast<Transform*>(cur);
}

bool Transform::IsChildOf(const Transform* p) const {
    if (!p) return false;
    for (const Transform* t = this; t; t = t->parent_)
        if (t == p) return true;
    return false;
}

std::string Transform::GetPath() const {
    std::string out;
    for (const Transform* t = this; t; t = t->parent_) out.insert(0, "/" + t->name());
    return out;
}

void Transform::DetachChildren() {
    // Iterates over a copy because SetParent removes each child from children_, which would
    // invalidate the loop's iterators.
    const std::vector<Transform*> kids = children_;
    for (Transform* c : kids) c->SetParent(nullptr, true);
}

}  // namespace Engine

/*
 * Static helpers that do vector, transform and camera arithmetic on top of the engine's own types.
 * The vector helpers work on copies and return results, while the transform helpers read the
 * position, change it and write it back. The camera helpers build on one another: a screen point
 * becomes a viewport point, then a pair of view angles, then a point in the camera's space and
 * finally a world point. Functions that check for a dead or null argument answer with false, zero
 * or an empty result instead of reporting an error.
 */
#include "foundation/VectorExtensions.h"

#include <cmath>

#include "engine/application.h"
#include "engine/random.h"
#include "engine/scene.h"

namespace HalvixGames {

// --- Vector2Extensions ---

float Vector2Extensions::ToAngle(Engine::Vector2 v) {
    // Each branch uses the inverse function that is valid for its part of the circle, so the
    // result runs from just above -90 to 270 degrees: (1, -1) gives -45, (-1, 0) gives 180 and (0,
    // -1) gives 270.
    const Engine::Vector2 n = v.normalized();
    float radians = 0.0f;
    if (n.x > 0.0f)
        radians = std::asin(n.y);
    else if (n.y > 0.0f)
        radians = std::acos(n.x);
    else
        radians = std::asin(Engine::Mathf::Clamp(-n.y, -1.0f, 1.0f)) + Engine::Mathf::PI;
    return radians * Engine::Mathf::Rad2Deg;
}

Engine::Vector2 Vector2Extensions::Rotate(Engine::Vector2 v, float degrees) {
    // The angle is in degrees and turns the x axis towards the y axis, so (1, 0) rotated by 90
    // becomes (0, 1).
    const float r = degrees * Engine::Mathf::Deg2Rad;
    const float c = std::cos(r);
    const float s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

Engine::Vector2 Vector2Extensions::AddScreenSpaceCm(Engine::Vector2 v, Engine::Vector2 cm) {
    // v is in pixels and cm in centimetres. Dividing by 2.54 gives inches, so 2.54 cm on a 100 dpi
    // screen adds 100 pixels.
    const float dpi = Engine::Screen::dpi();
    return {v.x + cm.x / 2.54f * dpi, v.y + cm.y / 2.54f * dpi};
}

Engine::Vector2 Vector2Extensions::RandomVector2() {
    const auto x = static_cast<float>(Engine::Random::Range(-1, 1));
    const auto y = static_cast<float>(Engine::Random::Range(-1, 1));
    return Engine::Vector2(x, y).normalized();
}

// --- Vector3Extensions ---

Engine::Vector3 Vector3Extensions::Abs(Engine::Vector3 v) {
    return {Engine::Mathf::Abs(v.x), Engine::Mathf::Abs(v.y), Engine::Mathf::Abs(v.z)};
}

Engine::Vector4 Vector3Extensions::Abs(Engine::Vector4 v) {
    return {Engine::Mathf::Abs(v.x), Engine::Mathf::Abs(v.y), Engine::Mathf::Abs(v.z), Engine::Mathf::Abs(v.w)};
}

bool Vector3Extensions::Approximately(Engine::Vector3 first, Engine::Vector3 second, float threshold) {
    // Comparing squares avoids a square root. The test is strict, so a threshold of 0 rejects even
    // two equal vectors.
    return (first - second).sqrMagnitude() < threshold * threshold;
}

Engine::Vector3Int Vector3Extensions::ToInt(Engine::Vector3 v, bool willRound) {
    if (willRound) return Engine::Vector3Int::RoundToInt(v);
    // Flooring goes towards negative infinity, so -0.5 becomes -1, where a cast would give 0.
    return {Engine::Mathf::FloorToInt(v.x), Engine::Mathf::FloorToInt(v.y), Engine::Mathf::FloorToInt(v.z)};
}

float Vector3Extensions::AngleTo(Engine::Vector3 from, Engine::Vector3 to) {
    // The angle from the x axis carries no sign of its own, so a target lower than the start makes
    // it negative: straight down gives -90.
    const float angle = Engine::Vector3::Angle(Engine::Vector3(1.0f, 0.0f, 0.0f), to - from);
    return to.y < from.y ? -angle : angle;
}

float Vector3Extensions::DistanceToLine(Engine::Vector3 v, Engine::Vector3 origin, Engine::Vector3 direction) {
    // The cross product grows with the length of direction, so the caller must pass a unit vector;
    // one of length 2 would double the distance.
    return Engine::Vector3::Cross(direction, v - origin).magnitude();
}

Engine::Vector3 Vector3Extensions::NearestPointOnLine(Engine::Vector3 v, Engine::Vector3 origin,
                                                      Engine::Vector3 direction) {
    // Normalising makes the dot product a true length along the line, so direction may have
    // another length here. The line runs both ways, and the point found may lie behind origin.
    const Engine::Vector3 d = direction.normalized();
    return origin + d * Engine::Vector3::Dot(v - origin, d);
}

Engine::Vector3 Vector3Extensions::GetRandomPositionOnCircle(Engine::Vector3 center, float radius) {
    // The point lies on the rim, not inside the circle. Sine drives x and cosine drives y, so an
    // angle of 0 is straight above the center; z is kept.
    const float a = Engine::Random::value() * 360.0f * Engine::Mathf::Deg2Rad;
    return {center.x + std::sin(a) * radius, center.y + std::cos(a) * radius, center.z};
}

Engine::Vector3 Vector3Extensions::RandomVector3() {
    const auto x = static_cast<float>(Engine::Random::Range(-1, 1));
    const auto y = static_cast<float>(Engine::Random::Range(-1, 1));
    const auto z = static_cast<float>(Engine::Random::Range(-1, 1));
    return Engine::Vector3(x, y, z).normalized();
}

Engine::Vector4 Vector3Extensions::RandomVector4() {
    const auto x = static_cast<float>(Engine::Random::Range(-1, 1));
    const auto y = static_cast<float>(Engine::Random::Range(-1, 1));
    const auto z = static_cast<float>(Engine::Random::Range(-1, 1));
    const auto w = static_cast<float>(Engine::Random::Range(-1, 1));
    return Engine::Vector4(x, y, z, w).normalized();
}

bool Vector3Extensions::IsVisibleToCamera(Engine::Vector3 point, const Cameras::Camera* camera) {
    if (!Engine::IsAlive(camera)) return false;
    const Engine::Vector3 p = camera->WorldToViewportPoint(point);
    // A point behind the camera can still project into the 0 to 1 range, so the depth must be
    // checked too. Points exactly on the border count as visible, and objects in between are not
    // considered.
    return p.z > 0.0f && p.x >= 0.0f && p.x <= 1.0f && p.y >= 0.0f && p.y <= 1.0f;
}

// --- TransformExtensions ---

void TransformExtensions::SetX(Engine::Transform* t, float x) {
    // The vector is a local copy, so the change reaches the transform only through SetPosition.
    Engine::Vector3 p = t->position();
    p.x = x;
    t->SetPosition(p);
}

void TransformExtensions::SetY(Engine::Transform* t, float y) {
    Engine::Vector3 p = t->position();
    p.y = y;
    t->SetPosition(p);
}

void TransformExtensions::SetZ(Engine::Transform* t, float z) {
    Engine::Vector3 p = t->position();
    p.z = z;
    t->SetPosition(p);
}

void TransformExtensions::SetXY(Engine::Transform* t, float x, float y) {
    Engine::Vector3 p = t->position();
    p.x = x;
    p.y = y;
    t->SetPosition(p);
}

void TransformExtensions::SetXZ(Engine::Transform* t, float x, float z) {
    Engine::Vector3 p = t->position();
    p.x = x;
    p.z = z;
    t->SetPosition(p);
}

void TransformExtensions::AddToPosition(Engine::Transform* t, Engine::Vector3 v) { t->SetPosition(t->position() + v); }

void TransformExtensions::ResetTransformation(Engine::Transform* t) {
    t->SetPosition(Engine::Vector3(0.0f, 0.0f, 0.0f));
    // Rotation and scale are reset relative to the parent, so a rotated or scaled parent still
    // shows through.
    t->SetLocalRotation(Engine::Quaternion::identity);
    t->SetLocalScale(Engine::Vector3(1.0f, 1.0f, 1.0f));
}

void TransformExtensions::CenterOnChildren(Engine::Transform* parent) {
    if (parent == nullptr || parent->childCount() == 0) return;
    const std::vector<Engine::Transform*> children = GetChildren(parent);
    Engine::Vector3 sum(0.0f, 0.0f, 0.0f);
    for (Engine::Transform* child : children) sum = sum + child->position();
    const Engine::Vector3 mean = sum / static_cast<float>(children.size());
    // The children are detached with their world positions kept, so moving the parent does not
    // drag them along. With children at x 0 and 4 the parent goes to 2 and both stay put. The
    // loops run over a copied list, because reparenting changes the parent's own child list.
    for (Engine::Transform* child : children) child->SetParent(nullptr, true);
    parent->SetPosition(mean);
    for (Engine::Transform* child : children) child->SetParent(parent, true);
}

std::string TransformExtensions::GetLongName(const Engine::Transform* t) {
    std::vector<const Engine::Transform*> chain;
    // The walk goes from the transform up to its root, so the chain is read backwards to give a
    // path such as "/Root/Child". A null transform gives an empty string.
    for (const Engine::Transform* p = t; p != nullptr; p = p->parent()) chain.push_back(p);
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) out += "/" + (*it)->name();
    return out;
}

std::vector<Engine::Transform*> TransformExtensions::GetChildren(const Engine::Transform* t) {
    if (t == nullptr) return {};
    return t->children();
}

void TransformExtensions::SetLayer(Engine::Transform* root, int layer) {
    if (root == nullptr) return;
    // An explicit stack replaces recursion, so a deep hierarchy cannot exhaust the call stack. The
    // root gets the layer as well as its descendants.
    std::vector<Engine::Transform*> stack{root};
    while (!stack.empty()) {
        Engine::Transform* t = stack.back();
        stack.pop_back();
        t->gameObject()->SetLayer(layer);
        for (Engine::Transform* child : t->children()) stack.push_back(child);
    }
}

bool TransformExtensions::IsVisibleToCamera(const Engine::Transform* t, const Cameras::Camera* camera) {
    if (!Engine::IsAlive(t) || !Engine::IsAlive(camera)) return false;
    return Vector3Extensions::IsVisibleToCamera(t->position(), camera);
}

bool TransformExtensions::IsObjectTemplate(const Engine::Transform* t) {
    if (t == nullptr) return false;
    const Engine::Scene* scene = t->gameObject()->scene();
    // An object in a scene with a negative build index counts as a template too, not just one
    // without a scene.
    return scene == nullptr || scene->buildIndex() < 0;
}

// --- CameraExtensions ---

Engine::Vector2 CameraExtensions::ViewportPointToAngle(const Cameras::Camera* camera, Engine::Vector2 viewport) {
    if (!Engine::IsAlive(camera)) return {0.0f, 0.0f};
    // The field of view is vertical, so the horizontal one is derived from the aspect ratio. The
    // angles returned are in radians, horizontal first: with a 90 degree field of view, the top
    // edge (y = 1) gives atan(1), about 0.785.
    const float halfFov = camera->fieldOfView() * Engine::Mathf::Deg2Rad * 0.5f;
    const float vertical = std::atan((viewport.y - 0.5f) * 2.0f * std::tan(halfFov));
    const float hfov = 2.0f * std::atan(camera->aspect() * std::tan(halfFov));
    const float horizontal = std::atan((viewport.x - 0.5f) * 2.0f * std::tan(hfov * 0.5f));
    return {horizontal, vertical};
}

Engine::Vector3 CameraExtensions::ViewportToWorldPlanePoint(const Cameras::Camera* camera, float zDepth,
                                                            Engine::Vector2 viewport) {
    if (!Engine::IsAlive(camera)) return {0.0f, 0.0f, 0.0f};
    const Engine::Vector2 a = ViewportPointToAngle(camera, viewport);
    // The tangents undo the arctangents of ViewportPointToAngle, giving sideways offsets at that
    // depth. The viewport centre becomes (0, 0, zDepth), straight ahead of the camera.
    const Engine::Vector3 local(std::tan(a.x) * zDepth, std::tan(a.y) * zDepth, zDepth);
    return camera->transform()->TransformPoint(local);
}

Engine::Vector3 CameraExtensions::ScreenToWorldPlanePoint(const Cameras::Camera* camera, float zDepth,
                                                          Engine::Vector2 screen) {
    const Cameras::Camera* main = Cameras::Camera::main();
    if (main == nullptr || !Engine::IsAlive(camera)) return {0.0f, 0.0f, 0.0f};
    // The main camera turns pixels into viewport coordinates, while the camera passed in decides
    // where that viewport point lies in the world.
    const Engine::Vector3 viewport = main->ScreenToViewportPoint(Engine::Vector3(screen.x, screen.y, 0.0f));
    return ViewportToWorldPlanePoint(camera, zDepth, {viewport.x, viewport.y});
}

float CameraExtensions::AngleProportion(float angle, float proportion) {
    // The proportion applies to the tangent, meaning the size on a flat plane, not to the angle:
    // 45 degrees at 0.5 gives about 26.57, not 22.5.
    return std::atan(std::tan(angle * Engine::Mathf::Deg2Rad) * proportion) * Engine::Mathf::Rad2Deg;
}

float CameraExtensions::CameraToPointDepth(const Cameras::Camera* camera, Engine::Vector3 point) {
    if (!Engine::IsAlive(camera)) return 0.0f;
    // This is the depth along the camera's forward axis, not the straight distance, and it is
    // negative for a point behind the camera.
    return camera->transform()->InverseTransformPoint(point).z;
}

}  // namespace HalvixGames

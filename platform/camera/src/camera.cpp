// Camera lens, projections, overlay stack and tag look-ups.

#include "camera/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/application.h"
#include "engine/log.h"
#include "engine/text.h"

namespace Cameras {

using Engine::Mathf;
using Engine::Quaternion;
using Engine::Vector3;

namespace {

// The limits keep the tangent of half the angle above zero and finite: at 179 degrees it is about
// 115, while at 180 it would have no usable value.
constexpr float kMinFieldOfView = 0.01f;
constexpr float kMaxFieldOfView = 179.0f;
// Points this close to the camera plane project as if this far away (no division by zero).
constexpr float kMinDepth = 1e-6f;

// Keeps the sign, so a point just behind the plane stays behind: -1e-9 becomes -1e-6. Zero and NaN
// come out as +1e-6.
float SafeDepth(float z) {
    if (std::fabs(z) >= kMinDepth) return z;
    return z < 0.0f ? -kMinDepth : kMinDepth;
}

// Only logs; each setter must return by itself before storing the value.
bool Refuse(const Camera& cam, const char* what, float value, const char* rule) {
    Engine::Debug::LogError("Cameras.Camera: " + cam.name() + ": " + what + " " + Engine::ToText(value) +
                            " refused (" + rule + "); the previous value stays.");
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// CameraStack

void CameraStack::Add(Camera* camera) {
    if (camera) cameras.emplace_back(camera);
}

bool CameraStack::Remove(const Camera* camera) {
    // Destroyed entries read null, so without this check a null argument would match them.
    if (!camera) return false;
    const auto before = cameras.size();
    std::erase_if(cameras, [&](const Engine::Ref<Camera>& r) { return r.get() == camera; });
    return cameras.size() != before;
}

bool CameraStack::Contains(const Camera* camera) const {
    if (!camera) return false;
    return std::any_of(cameras.begin(), cameras.end(), [&](const Engine::Ref<Camera>& r) { return r.get() == camera; });
}

std::vector<Camera*> CameraStack::Live() const {
    std::vector<Camera*> out;
    for (const auto& r : cameras)
        if (Camera* c = r.get()) out.push_back(c);
    return out;
}

// Can be less than cameras.size(), because destroyed entries stay in the vector and read null.
int CameraStack::count() const {
    return static_cast<int>(std::count_if(cameras.begin(), cameras.end(), [](const Engine::Ref<Camera>& r) { return r.get() != nullptr; }));
}

void CameraStack::Describe(Engine::TypeBuilder<CameraStack>& t) {
    t.Name("Cameras.CameraStack").Field("cameras", &CameraStack::cameras);
}

// ---------------------------------------------------------------------------------------------------------
// Camera

Camera::Camera() = default;

void Camera::SetFieldOfView(float degrees) {
    // Tested before clamping because NaN compares false with both limits. A finite 200 passes this
    // test and is stored as 179.
    if (!std::isfinite(degrees)) {
        Refuse(*this, "field of view", degrees, "not finite");
        return;
    }
    const float clamped = Mathf::Clamp(degrees, kMinFieldOfView, kMaxFieldOfView);
    if (clamped != degrees)
        Engine::Debug::LogWarning("Cameras.Camera: " + name() + ": field of view " + Engine::ToText(degrees) +
                                  " is outside " + Engine::ToText(kMinFieldOfView) + ".." +
                                  Engine::ToText(kMaxFieldOfView) + "; " + Engine::ToText(clamped) + " used.");
    fieldOfView_ = clamped;
}

float Camera::aspect() const {
    // 0 marks an unset ratio. The fallback cannot divide by zero, since pixelHeight is at least 1;
    // 1920 x 1080 gives about 1.778.
    if (customAspect_ > 0.0f) return customAspect_;
    return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight());
}

void Camera::SetAspect(float value) {
    // Zero could not be stored as a ratio anyway: in customAspect_ it means unset.
    if (!std::isfinite(value) || !(value > 0.0f)) {
        Refuse(*this, "aspect", value, "must be positive and finite");
        return;
    }
    customAspect_ = value;
}

void Camera::SetOrthographicSize(float size) {
    if (!std::isfinite(size) || !(size > 0.0f)) {
        Refuse(*this, "orthographic size", size, "must be positive and finite");
        return;
    }
    orthographicSize_ = size;
}

// The projections here do not read the clip planes, so points outside them still project.
void Camera::SetNearClipPlane(float distance) {
    if (!std::isfinite(distance)) {
        Refuse(*this, "near clip plane", distance, "not finite");
        return;
    }
    nearClipPlane_ = distance;
}

void Camera::SetFarClipPlane(float distance) {
    if (!std::isfinite(distance)) {
        Refuse(*this, "far clip plane", distance, "not finite");
        return;
    }
    farClipPlane_ = distance;
}

// Falls back to the screen, raised to at least 1 so that a zero-sized screen cannot cause a
// division by zero in aspect or ScreenToViewportPoint.
int Camera::pixelWidth() const { return pixelWidth_ > 0 ? pixelWidth_ : std::max(1, Engine::Screen::width()); }

int Camera::pixelHeight() const { return pixelHeight_ > 0 ? pixelHeight_ : std::max(1, Engine::Screen::height()); }

void Camera::SetPixelSize(int width, int height) {
    // Both are checked before either is stored, so a refused call never leaves the size half
    // changed.
    if (width <= 0 || height <= 0) {
        Engine::Debug::LogError("Cameras.Camera: " + name() + ": pixel size " + Engine::ToText(width) + " x " +
                                Engine::ToText(height) + " refused (both must be positive); the previous size stays.");
        return;
    }
    pixelWidth_ = width;
    pixelHeight_ = height;
}

// Moves the point into camera axes by undoing position and rotation, then divides by the half
// extents of the view at that depth. With a 90 degree field of view and aspect 2, local (4, 1, 4)
// has half height 4 and half width 8, giving (0.75, 0.625, 4).
Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    const Engine::Transform* t = transform();
    const Vector3 local = Quaternion::Inverse(t->rotation()) * (world - t->position());
    // Behind a perspective camera the depth is negative and so are both half extents, which
    // mirrors x and y about the centre; the sign of z tells the cases apart. An orthographic view
    // has the same extent at every depth.
    const float halfHeight = orthographic_ ? orthographicSize_
                                           : SafeDepth(local.z) * std::tan(fieldOfView_ * 0.5f * Mathf::Deg2Rad);
    const float halfWidth = halfHeight * aspect();
    return {0.5f + 0.5f * local.x / halfWidth, 0.5f + 0.5f * local.y / halfHeight, local.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& screen) const {
    return {screen.x / static_cast<float>(pixelWidth()), screen.y / static_cast<float>(pixelHeight()), screen.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& viewport) const {
    return {viewport.x * static_cast<float>(pixelWidth()), viewport.y * static_cast<float>(pixelHeight()), viewport.z};
}

// Reverses WorldToViewportPoint: with a 90 degree field of view and aspect 2, (0.75, 0.625, 4)
// returns to local (4, 1, 4) before rotation and position are applied.
Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
    const Engine::Transform* t = transform();
    // z is used unclamped: in perspective, z = 0 gives the camera's position for finite x and y.
    // In orthographic mode z only moves the point along the forward axis.
    const float halfHeight = orthographic_ ? orthographicSize_
                                           : viewport.z * std::tan(fieldOfView_ * 0.5f * Mathf::Deg2Rad);
    const float halfWidth = halfHeight * aspect();
    const Vector3 local((viewport.x - 0.5f) * 2.0f * halfWidth, (viewport.y - 0.5f) * 2.0f * halfHeight, viewport.z);
    return t->position() + t->rotation() * local;
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

// Looks at every camera on each tagged object, so a disabled first one does not hide an enabled
// second one.
Camera* Camera::main() {
    for (Engine::GameObject* go : Engine::FindGameObjectsWithTag(kMainCameraTag))
        for (Camera* c : go->GetComponents<Camera>())
            if (c->isActiveAndEnabled()) return c;
    return nullptr;
}

// Takes the camera GetComponent returns without testing whether it is enabled, unlike main.
Camera* Camera::FindWithTag(std::string_view tag) {
    for (Engine::GameObject* go : Engine::FindGameObjectsWithTag(tag))
        if (Camera* c = go->GetComponent<Camera>()) return c;
    return nullptr;
}

std::vector<Camera*> Camera::AllWithTag(std::string_view tag) {
    std::vector<Camera*> out;
    for (Engine::GameObject* go : Engine::FindGameObjectsWithTag(tag))
        if (Camera* c = go->GetComponent<Camera>()) out.push_back(c);
    return out;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (Camera* c : Engine::FindObjectsOfType<Camera>())
        if (c->isActiveAndEnabled()) out.push_back(c);
    return out;
}

// Properties go through the setters, so their values get the same checks and limits as in code;
// fields bypass them. A custom aspect and pixel size are not described.
void Camera::Describe(Engine::TypeBuilder<Camera>& t) {
    t.Name("Cameras.Camera")
        .Property("fieldOfView", &Camera::fieldOfView, &Camera::SetFieldOfView)
        .Field("orthographic", &Camera::orthographic_)
        .Property("orthographicSize", &Camera::orthographicSize, &Camera::SetOrthographicSize)
        .Property("nearClipPlane", &Camera::nearClipPlane, &Camera::SetNearClipPlane)
        .Property("farClipPlane", &Camera::farClipPlane, &Camera::SetFarClipPlane)
        .Field("cameraStack", &Camera::stack_);
}

}  // namespace Cameras

#pragma once
// Camera: lens and projections of a scene camera, its overlay stack, and the tag look-ups.
//
// The camera looks along its transform's forward (+z), y up (left-handed); its transform's scale is ignored.
// Viewport coordinates run from (0, 0) at the bottom left to (1, 1) at the top right; screen coordinates are
// pixels of the camera's pixel size; the z of a projected point is its distance in front of the camera
// (negative behind it). Nothing renders headless. No per-frame hooks. Every member is main-thread and
// callback-safe.

#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/gameobject.h"
#include "engine/math.h"
#include "engine/registry.h"

namespace Cameras {

/// Tag of the scene's main camera (the one the brain drives).
inline constexpr std::string_view kMainCameraTag = "MainCamera";
/// Tag of the interface camera.
inline constexpr std::string_view kUICameraTag = "UICamera";

class Camera;

/// The render pipeline's camera stack of a base camera: overlay cameras drawn over it, in order. Weak: a
/// destroyed camera drops out.
struct CameraStack {
    std::vector<Engine::Ref<Camera>> cameras;

    /// Appends a camera (null ignored). A camera already in the stack is added again: check Contains first.
    void Add(Camera* camera);
    /// Removes every occurrence; false when absent.
    bool Remove(const Camera* camera);
    bool Contains(const Camera* camera) const;
    void Clear() { cameras.clear(); }
    /// Live cameras in order.
    std::vector<Camera*> Live() const;
    /// Number of live cameras.
    int count() const;

    static void Describe(Engine::TypeBuilder<CameraStack>& t);
};

class Camera : public Engine::Component {
public:
    Camera();

    /// Vertical field of view in degrees, kept within [0.01, 179] (out-of-range values are clamped with a
    /// warning, non-finite ones refused).
    float fieldOfView() const { return fieldOfView_; }
    void SetFieldOfView(float degrees);
    /// Width / height: the value set, else the pixel size's ratio.
    float aspect() const;
    /// Positive finite values only (error logged otherwise).
    void SetAspect(float aspect);
    /// Back to the pixel size's ratio.
    void ResetAspect() { customAspect_ = 0.0f; }
    bool orthographic() const { return orthographic_; }
    void SetOrthographic(bool value) { orthographic_ = value; }
    /// Half the view height in world units for orthographic cameras; positive finite only.
    float orthographicSize() const { return orthographicSize_; }
    void SetOrthographicSize(float size);
    float nearClipPlane() const { return nearClipPlane_; }
    void SetNearClipPlane(float distance);
    float farClipPlane() const { return farClipPlane_; }
    void SetFarClipPlane(float distance);

    /// The size in pixels set, else the screen's.
    int pixelWidth() const;
    int pixelHeight() const;
    /// Sets the pixel size (both positive; error logged otherwise).
    void SetPixelSize(int width, int height);
    /// Back to the screen's size.
    void ResetPixelSize() { pixelWidth_ = pixelHeight_ = 0; }

    Engine::Vector3 WorldToViewportPoint(const Engine::Vector3& world) const;
    Engine::Vector3 WorldToScreenPoint(const Engine::Vector3& world) const;
    /// x / pixel width, y / pixel height; z kept.
    Engine::Vector3 ScreenToViewportPoint(const Engine::Vector3& screen) const;
    Engine::Vector3 ViewportToScreenPoint(const Engine::Vector3& viewport) const;
    /// The world point at a viewport point, z world units in front of the camera.
    Engine::Vector3 ViewportToWorldPoint(const Engine::Vector3& viewport) const;
    Engine::Vector3 ScreenToWorldPoint(const Engine::Vector3& screen) const;

    /// The overlay stack (owned by the camera).
    CameraStack& cameraStack() { return stack_; }
    const CameraStack& cameraStack() const { return stack_; }

    /// The first enabled camera on an active object tagged "MainCamera", or null.
    static Camera* main();
    /// The camera of the first active object with the tag that has one, or null.
    static Camera* FindWithTag(std::string_view tag);
    /// The cameras of every active object with the tag, in look-up order (enabled or not).
    static std::vector<Camera*> AllWithTag(std::string_view tag);
    /// Every enabled camera on an active object, in look-up order.
    static std::vector<Camera*> allCameras();

    static void Describe(Engine::TypeBuilder<Camera>& t);

private:
    float fieldOfView_ = 60.0f;
    float customAspect_ = 0.0f;  // 0: from the pixel size
    bool orthographic_ = false;
    float orthographicSize_ = 5.0f;
    float nearClipPlane_ = 0.3f;
    float farClipPlane_ = 1000.0f;
    int pixelWidth_ = 0;  // 0: the screen's
    int pixelHeight_ = 0;
    CameraStack stack_;
};

}  // namespace Cameras

HX_REGISTER(Cameras::CameraStack);
HX_REGISTER(Cameras::Camera);

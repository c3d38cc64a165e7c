#pragma once
// Vector, transform, camera and scene-object helpers used across game code. Angles are in degrees unless
// stated. Random vectors draw from the engine's shared generator. Main thread only (transforms, scene
// look-ups and the shared generator); every function is callback-safe.

#include <string>
#include <string_view>
#include <vector>

#include "camera/camera.h"
#include "engine/gameobject.h"
#include "engine/math.h"
#include "engine/object.h"

namespace Engine {
class Canvas;
}

namespace HalvixGames {

struct Vector2Extensions {
    static constexpr std::string_view kTypeName = "HalvixGames.Vector2Extensions";
    static Engine::Vector3 xy0(Engine::Vector2 v) { return {v.x, v.y, 0.0f}; }
    static Engine::Vector3 x0y(Engine::Vector2 v) { return {v.x, 0.0f, v.y}; }
    /// Direction angle: the right half gives -90..90, the upper left 90..180, the lower left 180..270.
    static float ToAngle(Engine::Vector2 v);
    /// ToAngle(second) - ToAngle(first), not wrapped.
    static float AngleTo(Engine::Vector2 first, Engine::Vector2 second) { return ToAngle(second) - ToAngle(first); }
    /// Rotated counter-clockwise by degrees about the z axis.
    static Engine::Vector2 Rotate(Engine::Vector2 v, float degrees);
    static Engine::Vector2 Abs(Engine::Vector2 v) { return {Engine::Mathf::Abs(v.x), Engine::Mathf::Abs(v.y)}; }
    /// v + cm / 2.54 x the screen's dots per inch, per axis.
    static Engine::Vector2 AddScreenSpaceCm(Engine::Vector2 v, Engine::Vector2 cm);
    /// Each component an integer draw over [-1, 1) (so -1 or 0), then normalised; never positive.
    static Engine::Vector2 RandomVector2();
};

struct Vector3Extensions {
    static constexpr std::string_view kTypeName = "HalvixGames.Vector3Extensions";
    static Engine::Vector2 xy(Engine::Vector3 v) { return {v.x, v.y}; }
    static Engine::Vector2 xz(Engine::Vector3 v) { return {v.x, v.z}; }
    static Engine::Vector2 yz(Engine::Vector3 v) { return {v.y, v.z}; }
    static Engine::Vector2 zy(Engine::Vector3 v) { return {v.z, v.y}; }
    static Engine::Vector3 x0z(Engine::Vector3 v) { return {v.x, 0.0f, v.z}; }
    static Engine::Vector3 Abs(Engine::Vector3 v);
    static Engine::Vector4 Abs(Engine::Vector4 v);
    /// Squared distance strictly below threshold squared.
    static bool Approximately(Engine::Vector3 first, Engine::Vector3 second, float threshold);
    /// Rounded (halves to even) when willRound, else floored; non-finite or out-of-range components
    /// saturate as the engine's rounding does.
    static Engine::Vector3Int ToInt(Engine::Vector3 v, bool willRound);
    /// The unsigned angle between the x axis and to - from, negated when to.y < from.y.
    static float AngleTo(Engine::Vector3 from, Engine::Vector3 to);
    /// |direction x (v - origin)| (the true distance for a unit direction).
    static float DistanceToLine(Engine::Vector3 v, Engine::Vector3 origin, Engine::Vector3 direction);
    static float DistanceToLine(Engine::Vector3 v, const Engine::Ray& ray) {
        return DistanceToLine(v, ray.origin, ray.direction);
    }
    /// origin + d ((v - origin) . d) with d the normalised direction.
    static Engine::Vector3 NearestPointOnLine(Engine::Vector3 v, Engine::Vector3 origin, Engine::Vector3 direction);
    static Engine::Vector3 NearestPointOnLine(Engine::Vector3 v, const Engine::Ray& ray) {
        return NearestPointOnLine(v, ray.origin, ray.direction);
    }
    /// A point on the circle of radius about center in the x-y plane (one unit draw).
    static Engine::Vector3 GetRandomPositionOnCircle(Engine::Vector3 center, float radius);
    static Engine::Vector3 RandomVector3();
    static Engine::Vector4 RandomVector4();
    /// False without a live camera; otherwise the viewport point has z > 0 and x, y within [0, 1].
    static bool IsVisibleToCamera(Engine::Vector3 point, const Cameras::Camera* camera);
};

/// A position and a rotation.
struct Pose {
    Engine::Vector3 position;
    Engine::Quaternion rotation;
};

struct TransformExtensions {
    static constexpr std::string_view kTypeName = "HalvixGames.TransformExtensions";
    /// Replace components of the world position; the others stay.
    static void SetX(Engine::Transform* t, float x);
    static void SetY(Engine::Transform* t, float y);
    static void SetZ(Engine::Transform* t, float z);
    static void SetXY(Engine::Transform* t, float x, float y);
    static void SetXZ(Engine::Transform* t, float x, float z);
    static void AddToPosition(Engine::Transform* t, Engine::Vector3 v);
    static Pose GetPose(const Engine::Transform* t) { return {t->position(), t->rotation()}; }
    static Pose GetLocalPose(const Engine::Transform* t) { return {t->localPosition(), t->localRotation()}; }
    /// World position zero, local rotation identity, local scale one.
    static void ResetTransformation(Engine::Transform* t);
    /// Moves the parent to the mean world position of its direct children; the children keep their world
    /// positions (and their order). A parent without children stays.
    static void CenterOnChildren(Engine::Transform* parent);
    /// "/Root/Child/This".
    static std::string GetLongName(const Engine::Transform* t);
    /// The direct children, in order.
    static std::vector<Engine::Transform*> GetChildren(const Engine::Transform* t);
    /// The layer of the root's object and every descendant (explicit stack, depth first).
    static void SetLayer(Engine::Transform* root, int layer);
    /// False when either is missing; otherwise the point test on the position.
    static bool IsVisibleToCamera(const Engine::Transform* t, const Cameras::Camera* camera);
    /// True when the object is not part of a loaded scene's build list (an object template).
    static bool IsObjectTemplate(const Engine::Transform* t);
    /// The world position in the local space of the root canvas of the nearest canvas above t (t's own
    /// object included); zero when there is none.
    static Engine::Vector3 GetRootCanvasPosition(const Engine::Transform* t);
    /// Every live T in the loaded scenes within proximity of t's position, in look-up order.
    template <class T>
    static std::vector<T*> GetObjectsWithinProximity(const Engine::Transform* t, float proximity) {
        std::vector<T*> out;
        if (t == nullptr) return out;
        for (T* c : Engine::FindObjectsOfType<T>()) {
            const auto* component = dynamic_cast<const Engine::Component*>(c);
            if (component == nullptr) continue;
            if (Engine::Vector3::Distance(component->transform()->position(), t->position()) <= proximity)
                out.push_back(c);
        }
        return out;
    }
};

struct CameraExtensions {
    static constexpr std::string_view kTypeName = "HalvixGames.CameraExtensions";
    static bool CanSee(const Cameras::Camera* camera, const Engine::Transform* t) {
        return TransformExtensions::IsVisibleToCamera(t, camera);
    }
    static bool CanSee(const Cameras::Camera* camera, Engine::Vector3 point) {
        return Vector3Extensions::IsVisibleToCamera(point, camera);
    }
    /// (horizontal, vertical) angles in radians of a viewport point seen from the camera.
    static Engine::Vector2 ViewportPointToAngle(const Cameras::Camera* camera, Engine::Vector2 viewport);
    /// The world point zDepth ahead of the camera under a viewport point (on the plane z = zDepth).
    static Engine::Vector3 ViewportToWorldPlanePoint(const Cameras::Camera* camera, float zDepth, Engine::Vector2 viewport);
    /// The screen position turned into a viewport position by the main camera, then projected through the
    /// given camera. Zero without a main camera or a camera.
    static Engine::Vector3 ScreenToWorldPlanePoint(const Cameras::Camera* camera, float zDepth, Engine::Vector2 screen);
    /// The camera's screen point of the world position, taken onto the canvas's plane (through the canvas's
    /// own camera; straight on for an overlay canvas) and returned as a world position with local z = 0.
    /// The world position unchanged without a camera or a canvas.
    static Engine::Vector3 WorldToScreenSpace(const Cameras::Camera* camera, const Engine::Canvas* canvas,
                                              Engine::Vector3 worldPosition);
    /// degrees(atan(tan(radians(angle)) x proportion)).
    static float AngleProportion(float angle, float proportion);
    /// The point's z in the camera's local space.
    static float CameraToPointDepth(const Cameras::Camera* camera, Engine::Vector3 point);
};

struct GameObjectExtensions {
    static constexpr std::string_view kTypeName = "HalvixGames.GameObjectExtensions";
    /// The object's T, added when missing. Null for a null object.
    template <class T>
    static T* GetOrAddComponent(Engine::GameObject* go) {
        return go != nullptr ? go->GetOrAddComponent<T>() : nullptr;
    }
    static bool IsObjectTemplate(const Engine::GameObject* go) {
        return go != nullptr && TransformExtensions::IsObjectTemplate(go->transform());
    }
};

}  // namespace HalvixGames

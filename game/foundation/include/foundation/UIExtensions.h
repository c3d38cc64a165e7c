#pragma once
// Helpers on user-interface rectangles and canvases: a rectangle's box in another object's space, its
// plain rectangle, how many of its corners a camera sees, and world positions on a canvas. Main thread
// only; every function is callback-safe and treats a missing argument as described on it.

#include <string_view>

#include "camera/camera.h"
#include "engine/math.h"
#include "engine/transform.h"
#include "engine/ui.h"

namespace HalvixGames {

struct RectTransformExtensions {
    static constexpr std::string_view kTypeName = "HalvixGames.RectTransformExtensions";
    /// The source rectangle's four world corners expressed in target's local space, boxed from their
    /// component-wise minimum to maximum. The zero box without a source (or a target).
    static Engine::Bounds TransformBoundsTo(const Engine::RectTransform* source, const Engine::Transform* target);
    /// x, y = the world position; width, height = the rectangle's size.
    static Engine::Rect SimpleRect(const Engine::RectTransform* rect);
    /// Corners whose screen point lies in (0, 0, screen width, screen height), lower edges in, upper out.
    static int CountCornersVisibleFrom(const Engine::RectTransform* rect, const Cameras::Camera* camera);
    static bool IsFullyVisibleFrom(const Engine::RectTransform* rect, const Cameras::Camera* camera) {
        return CountCornersVisibleFrom(rect, camera) == 4;
    }
    static bool IsVisibleFrom(const Engine::RectTransform* rect, const Cameras::Camera* camera) {
        return CountCornersVisibleFrom(rect, camera) > 0;
    }
};

struct CanvasExtensions {
    static constexpr std::string_view kTypeName = "HalvixGames.CanvasExtensions";
    /// p = the camera's viewport point of the world position (the main camera when none is given), s = the
    /// canvas rectangle's size: (p.x s.x - s.x / 2, p.y s.y - s.y / 2). Zero without a canvas or a camera.
    static Engine::Vector2 WorldToCanvas(const Engine::Canvas* canvas, Engine::Vector3 worldPosition,
                                         const Cameras::Camera* camera = nullptr);
    /// WorldToCanvas on the canvas's root canvas.
    static Engine::Vector2 WorldToRootCanvas(const Engine::Canvas* canvas, Engine::Vector3 worldPosition,
                                             const Cameras::Camera* camera = nullptr);
};

}  // namespace HalvixGames

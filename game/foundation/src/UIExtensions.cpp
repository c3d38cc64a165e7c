/*
 * Converts positions and rectangles between world, screen, viewport and canvas space. The
 * rectangle helpers work from the four world corners, while the point helpers go through a camera
 * or up the parent chain to a root canvas. Null arguments give a neutral result, such as a zero
 * vector or the unchanged input, rather than an error.
 */
#include "foundation/UIExtensions.h"

#include <array>
#include <cmath>

#include "engine/application.h"
#include "engine/gameobject.h"
#include "foundation/VectorExtensions.h"

namespace HalvixGames {

namespace {

// The four world corners, gathered in one shared array (main thread only): bottom left, top left, top
// right, bottom right.
const std::array<Engine::Vector3, 4>& WorldCorners(const Engine::RectTransform& rect) {
    // Each call overwrites this array, so a caller must finish with the returned reference before
    // asking for another rectangle.
    static std::array<Engine::Vector3, 4> corners;
    const Engine::Rect r = rect.rect();
    const Engine::Transform* t = rect.transform();
    // A local rect at (-50, -20) sized 100 by 40 gives corners (-50, -20), (-50, 20), (50, 20) and
    // (50, -20) before the transform is applied.
    corners[0] = t->TransformPoint({r.x, r.y, 0.0f});
    corners[1] = t->TransformPoint({r.x, r.y + r.height, 0.0f});
    corners[2] = t->TransformPoint({r.x + r.width, r.y + r.height, 0.0f});
    corners[3] = t->TransformPoint({r.x + r.width, r.y, 0.0f});
    return corners;
}

Engine::Vector2 CanvasSize(const Engine::Canvas& canvas) {
    if (const auto* rect = canvas.GetComponent<Engine::RectTransform>()) return rect->size();
    // A canvas without a RectTransform is taken to be as large as the screen in pixels.
    return {static_cast<float>(Engine::Screen::width()), static_cast<float>(Engine::Screen::height())};
}

}  // namespace

Engine::Bounds RectTransformExtensions::TransformBoundsTo(const Engine::RectTransform* source,
                                                          const Engine::Transform* target) {
    if (source == nullptr || target == nullptr) return Engine::Bounds();
    const auto& corners = WorldCorners(*source);
    // The first corner seeds both limits; starting from zero would wrongly pull the target's
    // origin into the bounds. All four are needed because rotation can make any corner the extreme
    // one.
    Engine::Vector3 mn = target->InverseTransformPoint(corners[0]);
    Engine::Vector3 mx = mn;
    for (std::size_t i = 1; i < corners.size(); ++i) {
        const Engine::Vector3 p = target->InverseTransformPoint(corners[i]);
        mn = Engine::Vector3::Min(mn, p);
        mx = Engine::Vector3::Max(mx, p);
    }
    Engine::Bounds b;
    b.SetMinMax(mn, mx);
    return b;
}

Engine::Rect RectTransformExtensions::SimpleRect(const Engine::RectTransform* rect) {
    if (rect == nullptr) return Engine::Rect();
    const Engine::Vector3 p = rect->transform()->position();
    return Engine::Rect({p.x, p.y}, rect->size());
}

int RectTransformExtensions::CountCornersVisibleFrom(const Engine::RectTransform* rect, const Cameras::Camera* camera) {
    if (rect == nullptr || camera == nullptr) return 0;
    const float w = static_cast<float>(Engine::Screen::width());
    const float h = static_cast<float>(Engine::Screen::height());
    int visible = 0;
    for (const Engine::Vector3& corner : WorldCorners(*rect)) {
        const Engine::Vector3 s = camera->WorldToScreenPoint(corner);
        // The upper limits are exclusive: on a screen 1920 wide, x = 1919.5 counts and x = 1920
        // does not.
        if (s.x >= 0.0f && s.x < w && s.y >= 0.0f && s.y < h) ++visible;
    }
    return visible;
}

Engine::Vector2 CanvasExtensions::WorldToCanvas(const Engine::Canvas* canvas, Engine::Vector3 worldPosition,
                                                const Cameras::Camera* camera) {
    if (camera == nullptr) camera = Cameras::Camera::main();
    if (canvas == nullptr || camera == nullptr) return {0.0f, 0.0f};
    const Engine::Vector3 p = camera->WorldToViewportPoint(worldPosition);
    const Engine::Vector2 s = CanvasSize(*canvas);
    // Viewport coordinates run from 0 to 1 from the bottom left, while the result is measured from
    // the canvas centre. On an 800 by 600 canvas, (0.75, 0.5) gives 600 - 400 = 200 and 300 - 300
    // = 0.
    return {p.x * s.x - s.x * 0.5f, p.y * s.y - s.y * 0.5f};
}

Engine::Vector2 CanvasExtensions::WorldToRootCanvas(const Engine::Canvas* canvas, Engine::Vector3 worldPosition,
                                                    const Cameras::Camera* camera) {
    // A null canvas is passed on, and WorldToCanvas answers it with zero.
    return WorldToCanvas(canvas != nullptr ? canvas->rootCanvas() : nullptr, worldPosition, camera);
}

Engine::Vector3 TransformExtensions::GetRootCanvasPosition(const Engine::Transform* t) {
    if (t == nullptr) return Engine::Vector3(0, 0, 0);
    // The search starts at the transform itself, so a canvas object is its own match. The nearest
    // canvas leads to the root, whose local space the result is in.
    for (const Engine::Transform* at = t; at != nullptr; at = at->parent()) {
        if (const auto* canvas = at->GetComponent<Engine::Canvas>()) {
            const Engine::Canvas* root = canvas->rootCanvas();
            return root->transform()->InverseTransformPoint(t->position());
        }
    }
    return Engine::Vector3(0, 0, 0);
}

Engine::Vector3 CameraExtensions::WorldToScreenSpace(const Cameras::Camera* camera, const Engine::Canvas* canvas,
                                                     Engine::Vector3 worldPosition) {
    if (camera == nullptr || canvas == nullptr) return worldPosition;
    const Engine::Vector3 screen = camera->WorldToScreenPoint(worldPosition);
    const Engine::Transform* plane = canvas->transform();
    // Without a usable canvas camera, the screen coordinates themselves serve as the world point.
    Engine::Vector3 onPlane(screen.x, screen.y, 0.0f);
    if (const auto* canvasCamera = dynamic_cast<const Cameras::Camera*>(canvas->worldCamera())) {
        // The line through the screen point meets the canvas plane.
        const Engine::Vector3 a = canvasCamera->ScreenToWorldPoint({screen.x, screen.y, 1.0f});
        const Engine::Vector3 b = canvasCamera->ScreenToWorldPoint({screen.x, screen.y, 2.0f});
        const Engine::Vector3 normal = plane->forward();
        const float along = Engine::Vector3::Dot(b - a, normal);
        // A line almost parallel to the plane has no usable crossing, and dividing would blow up,
        // so the screen point is kept.
        if (std::fabs(along) > 1e-12f) {
            // Counts steps of b - a from a to the plane: with a at 1, b at 2 and the plane at 10
            // along the normal, k is 9 and a + 9 lands on 10.
            const float k = Engine::Vector3::Dot(plane->position() - a, normal) / along;
            onPlane = a + (b - a) * k;
        }
    }
    Engine::Vector3 local = plane->InverseTransformPoint(onPlane);
    // Flattening in local space puts the point exactly on the canvas plane, removing rounding
    // error and the offset of a point that skipped the intersection.
    local.z = 0.0f;
    return plane->TransformPoint(local);
}

}  // namespace HalvixGames

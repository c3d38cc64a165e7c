#pragma once
// Helpers on scene objects, renderers, meshes, animators and 2D physics bodies. Main thread only; every
// function is callback-safe and does nothing (or gives the stated default) for a missing argument.

#include <cstdint>
#include <string_view>

#include "camera/camera.h"
#include "effects/animator.h"
#include "effects/mesh.h"
#include "effects/renderer.h"
#include "engine/component.h"
#include "engine/gameobject.h"
#include "engine/math.h"
#include "engine/ui.h"
#include "physics/physics2d.h"

namespace HalvixGames {

struct ComponentExtensions {
    static constexpr std::string_view kTypeName = "HalvixGames.ComponentExtensions";
    /// Adds a component of the source's type to destination (it wakes as AddComponent wakes it) and copies
    /// every authored field of the source into it; other state keeps its defaults. Returns the new
    /// component; null (error logged) when the type is not registered or cannot be added.
    static Engine::Component* CopyComponent(Engine::GameObject* destination, const Engine::Component* source);
};

struct RendererExtensions {
    static constexpr std::string_view kTypeName = "HalvixGames.RendererExtensions";
    /// The union of the boxes of every renderer on the object and its active children, starting from the
    /// first; the zero box when there is none.
    static Engine::Bounds GetBounds(const Engine::GameObject* go);
    /// The same over enabled renderers only.
    static Engine::Bounds GetVisibleBounds(const Engine::GameObject* go);
    /// Multiplies the local scale by the smallest of target size / visible size over x, y and z (axes of
    /// zero visible size are skipped; nothing when none is left).
    static void ScaleToBounds(Engine::GameObject* go, Engine::Vector3 target);
    /// The renderer's box meets the camera's view frustum (false without a live camera or renderer).
    static bool IsVisibleFrom(const Effects::Renderer* renderer, const Cameras::Camera* camera);
};

struct MeshExtensions {
    static constexpr std::string_view kTypeName = "HalvixGames.MeshExtensions";
    /// Every vertex colour of the component's mesh becomes colour (an empty colour list is replaced by one
    /// per vertex); nothing without a mesh filter or a mesh.
    static void ChangeMeshColor(const Engine::Component* component, const Engine::Color& color);
    /// The same with a packed 0xRRGGBBAA code.
    static void ChangeMeshColor(const Engine::Component* component, std::uint32_t colorCode);
    static void ChangeMeshColor(const Engine::Component* component, const Engine::Color32& color);
    /// The first vertex colour, or white without a mesh or colours.
    static Engine::Color GetMeshColor(const Effects::MeshFilter* meshFilter);
};

struct AnimatorExtensions {
    static constexpr std::string_view kTypeName = "HalvixGames.AnimatorExtensions";
    /// Whether any animation parameter has exactly that name.
    static bool HasParameter(const Effects::Animator* animator, std::string_view name) {
        return animator != nullptr && animator->HasParameter(name);
    }
};

struct Physics2DExtensions {
    static constexpr std::string_view kTypeName = "HalvixGames.Physics2DExtensions";
    /// One collider path per physics shape of the sprite, each the shape of the same index.
    static void UpdatePhysicsShape(Physics::PolygonCollider2D* collider, const Engine::Sprite& sprite);
    /// d = body position - position (3D, the body at z 0); k = 1 - |d| / radius; nothing when k <= 0 (or the
    /// radius is not above 0); otherwise adds k force (d normalised) in x and y.
    static void AddExplosionForce(Physics::Rigidbody2D* body, float force, Engine::Vector3 position, float radius);
    /// The same, then an upward force of force (1 - upliftModifier / radius), whatever the distance.
    static void AddExplosionForce(Physics::Rigidbody2D* body, float force, Engine::Vector3 position, float radius,
                                  float upliftModifier);
};

}  // namespace HalvixGames

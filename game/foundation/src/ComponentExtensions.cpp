/*
 * Helpers that act on engine objects passed in by pointer: they duplicate a component through its
 * registered type, measure and fit the renderers under an object, test a renderer against a
 * camera's view, paint mesh vertices and drive 2D colliders and bodies. A null object ends the
 * call early with a neutral result or no effect. Nothing is remembered between calls; the mesh
 * colour overloads convert their argument and meet in one implementation, and both bounds getters
 * share UnionOf.
 */
#include "foundation/ComponentExtensions.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/registry.h"
#include "foundation/NumberFormatting.h"

namespace HalvixGames {

// The copy is added through the source's runtime type, so a caller holding only a base pointer
// still gets the derived type; its fields are filled afterwards. Null comes back for a null
// argument, an unregistered type or a failed add.
Engine::Component* ComponentExtensions::CopyComponent(Engine::GameObject* destination, const Engine::Component* source) {
    if (destination == nullptr || source == nullptr) return nullptr;
    const Engine::TypeInfo* type = Engine::Registry::TypeOfObject(*source);
    if (type == nullptr) {
        Engine::Debug::LogError("CopyComponent: the type of the component on \"" + source->name() + "\" is not registered.");
        return nullptr;
    }
    Engine::Component* copy = type->AddTo(*destination);
    if (copy == nullptr) return nullptr;
    const Engine::FieldCopier sameReferences;
    type->CopyFields(type->Cast(*source), type->Cast(*copy), sameReferences);
    return copy;
}

namespace {

Engine::Bounds UnionOf(const Engine::GameObject* go, bool enabledOnly) {
    Engine::Bounds out;
    if (go == nullptr) return out;
    bool first = true;
    for (const Effects::Renderer* r : go->GetComponentsInChildren<Effects::Renderer>()) {
        if (enabledOnly && !r->enabled()) continue;
        // The union starts from the first accepted box, because growing the default-constructed
        // Bounds would pull that box into the result too. With no accepted renderer the default is
        // returned.
        if (first) {
            out = r->bounds();
            first = false;
        } else {
            out.Encapsulate(r->bounds());
        }
    }
    return out;
}

}  // namespace

Engine::Bounds RendererExtensions::GetBounds(const Engine::GameObject* go) { return UnionOf(go, false); }

Engine::Bounds RendererExtensions::GetVisibleBounds(const Engine::GameObject* go) { return UnionOf(go, true); }

// Scales uniformly by the smallest target-to-size ratio, so the object fits on every axis and
// keeps its proportions. For a target of (4, 4, 4) and a visible size of (2, 8, 1) the ratios are
// 2, 0.5 and 4, so the scale is halved. Axes of zero size are skipped; if all are zero, f stays
// infinite and the scale is left alone.
void RendererExtensions::ScaleToBounds(Engine::GameObject* go, Engine::Vector3 target) {
    if (go == nullptr) return;
    const Engine::Vector3 visible = GetVisibleBounds(go).size();
    float f = std::numeric_limits<float>::infinity();
    const float sizes[3][2] = {{target.x, visible.x}, {target.y, visible.y}, {target.z, visible.z}};
    for (const auto& axis : sizes)
        if (axis[1] != 0.0f) f = std::fmin(f, axis[0] / axis[1]);
    if (!std::isfinite(f)) return;
    go->transform()->SetLocalScale(go->transform()->localScale() * f);
}

bool RendererExtensions::IsVisibleFrom(const Effects::Renderer* renderer, const Cameras::Camera* camera) {
    if (renderer == nullptr || camera == nullptr || !camera->alive()) return false;
    // The box's eight corners in the camera's space (z forward): the box is outside the frustum when all
    // of them lie beyond one of its side planes or behind the camera.
    const Engine::Bounds b = renderer->bounds();
    const float tanV = std::tan(camera->fieldOfView() * 0.5f * Engine::Mathf::Deg2Rad);
    const float tanH = tanV * camera->aspect();
    int behind = 0, left = 0, right = 0, below = 0, above = 0;
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i choose max or min for x, y and z, so 0 to 7 visits each corner
        // once.
        const Engine::Vector3 corner(i & 1 ? b.max().x : b.min().x, i & 2 ? b.max().y : b.min().y,
                                     i & 4 ? b.max().z : b.min().z);
        const Engine::Vector3 p = camera->transform()->InverseTransformPoint(corner);
        if (p.z <= 0.0f) ++behind;
        // The planes pass through the camera, so the signed p.z keeps these tests valid for
        // corners behind it. A box outside near a frustum edge can still count as visible, since
        // no single plane has all eight corners beyond it.
        if (p.x < -p.z * tanH) ++left;
        if (p.x > p.z * tanH) ++right;
        if (p.y < -p.z * tanV) ++below;
        if (p.y > p.z * tanV) ++above;
    }
    return behind < 8 && left < 8 && right < 8 && below < 8 && above < 8;
}

void MeshExtensions::ChangeMeshColor(const Engine::Component* component, const Engine::Color& color) {
    if (component == nullptr) return;
    const auto* filter = component->GetComponent<Effects::MeshFilter>();
    Effects::Mesh* mesh = filter != nullptr ? filter->sharedMesh() : nullptr;
    if (mesh == nullptr) return;
    // One entry per vertex. The mesh is the shared one, so other filters that use it change colour
    // as well.
    mesh->SetColors(std::vector<Engine::Color>(static_cast<std::size_t>(mesh->vertexCount()), color));
}

void MeshExtensions::ChangeMeshColor(const Engine::Component* component, std::uint32_t colorCode) {
    ChangeMeshColor(component, IntegerExtensions::ToColor(colorCode));
}

void MeshExtensions::ChangeMeshColor(const Engine::Component* component, const Engine::Color32& color) {
    ChangeMeshColor(component, Engine::Color(color));
}

Engine::Color MeshExtensions::GetMeshColor(const Effects::MeshFilter* meshFilter) {
    const Effects::Mesh* mesh = meshFilter != nullptr ? meshFilter->sharedMesh() : nullptr;
    // White stands for a missing mesh or one without colours; otherwise the first vertex speaks
    // for the whole mesh, which suits the uniform fill of ChangeMeshColor.
    if (mesh == nullptr || mesh->colors().empty()) return Engine::Color(1, 1, 1, 1);
    return mesh->colors().front();
}

void Physics2DExtensions::UpdatePhysicsShape(Physics::PolygonCollider2D* collider, const Engine::Sprite& sprite) {
    if (collider == nullptr) return;
    // The count is set before the paths so that each index below has its slot.
    collider->SetPathCount(sprite.GetPhysicsShapeCount());
    for (int i = 0; i < sprite.GetPhysicsShapeCount(); ++i)
        collider->SetPath(i, sprite.physicsShapes[static_cast<std::size_t>(i)]);
}

void Physics2DExtensions::AddExplosionForce(Physics::Rigidbody2D* body, float force, Engine::Vector3 position,
                                            float radius) {
    if (body == nullptr || !(radius > 0.0f)) return;
    const Engine::Vector2 at = body->position();
    const Engine::Vector3 d = Engine::Vector3(at.x, at.y, 0.0f) - position;
    // The push fades linearly to zero at the radius: with radius 4 and a body 1 away, k is 0.75
    // and a force of 10 acts as 7.5. Depth counts in the distance although only x and y are
    // applied.
    const float k = 1.0f - d.magnitude() / radius;
    if (!(k > 0.0f)) return;
    const Engine::Vector3 n = d.normalized();
    body->AddForce(Engine::Vector2(n.x, n.y) * (k * force));
}

void Physics2DExtensions::AddExplosionForce(Physics::Rigidbody2D* body, float force, Engine::Vector3 position,
                                            float radius, float upliftModifier) {
    AddExplosionForce(body, force, position, radius);
    if (body == nullptr || !(radius > 0.0f)) return;
    body->AddForce(Engine::Vector2(0.0f, force * (1.0f - upliftModifier / radius)));
}

}  // namespace HalvixGames

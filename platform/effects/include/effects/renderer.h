#pragma once
// Renderers: the material slots of an object and its bounds. Nothing is drawn headless.
//
// Shared versus own materials:
//  - sharedMaterial(s) read and write the slots by reference: changing a shared material shows on every
//    renderer that points at it.
//  - material() / materials() first give each slot holding a material that is not yet this renderer's
//    own a copy named "<name> (Instance)", put the copy in the slot and return it; later calls return the
//    same copy. Materials assigned with SetMaterial(s) count as the renderer's own (no further copy).
//  - Copies a renderer made itself are destroyed with it, unless another live renderer still shows them
//    (assigned there through SetMaterial(s) or SetSharedMaterial(s)). A renderer that never woke keeps
//    its copies in the asset store until the runtime ends.
// Slots holding a destroyed material read as null. Every member is main-thread and callback-safe.

#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "effects/material.h"

namespace Effects {

namespace detail {
struct RuntimeState;
}

/// Base of the renderer components (not added on its own).
class Renderer : public Engine::Component {
public:
    ~Renderer() override;

    /// The first slot (null when there is none or its material is gone).
    Material* sharedMaterial() const;
    /// Sets the first slot (adds one when there is none). Null empties it.
    void SetSharedMaterial(Material* m);
    /// Every slot in order (null entries for empty or destroyed materials).
    std::vector<Material*> sharedMaterials() const;
    /// Replaces every slot.
    void SetSharedMaterials(const std::vector<Material*>& list);
    /// Number of slots.
    int materialCount() const { return static_cast<int>(slots_.size()); }

    /// The first slot's material as this renderer's own copy (made on first access); null when empty.
    Material* material();
    /// Sets the first slot to m, which counts as this renderer's own from now on.
    void SetMaterial(Material* m);
    /// Every slot as this renderer's own copy (copies made on first access; empty slots stay null).
    std::vector<Material*> materials();
    /// Replaces every slot; the given materials count as this renderer's own.
    void SetMaterials(const std::vector<Material*>& list);
    /// True when m is one of this renderer's own materials (made here or assigned with SetMaterial(s)).
    bool IsOwnMaterial(const Material* m) const;

    /// Box in the object's local space (default: unit cube at the origin).
    Engine::Bounds localBounds() const { return Engine::Bounds(boundsCenter_, boundsSize_); }
    void SetLocalBounds(const Engine::Bounds& b);
    /// World-space axis-aligned box around the transformed local box.
    Engine::Bounds bounds() const;
    /// Enabled and on an object active in the hierarchy.
    bool isVisible() const;
    /// Draw order among renderers (informational).
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }

    void OnDestroy() override;
    static void Describe(Engine::TypeBuilder<Renderer>& t);

protected:
    Renderer();

private:
    friend struct RendererAccess;
    struct Own {
        Engine::Ref<Material> material;
        bool madeHere = false;
    };
    Material* OwnCopyOf(std::size_t slot);
    void ReleaseCopies();

    std::vector<Engine::Ref<Material>> slots_;
    std::vector<Own> own_;
    Engine::Vector3 boundsCenter_{0, 0, 0};
    Engine::Vector3 boundsSize_{1, 1, 1};
    int sortingOrder_ = 0;
    std::shared_ptr<detail::RuntimeState> state_;
    std::size_t listSlot_ = 0;  // index in the runtime's list of renderers (unordered, so removal is a swap)
};

/// A plain mesh renderer.
class MeshRenderer : public Renderer {
public:
    MeshRenderer() = default;
    static void Describe(Engine::TypeBuilder<MeshRenderer>& t);
};

/// A deformable mesh renderer with blend-shape weights (no clamping: any finite weight is kept).
class SkinnedMeshRenderer : public Renderer {
public:
    SkinnedMeshRenderer() = default;
    /// Number of blend shapes of the mesh.
    int blendShapeCount() const { return static_cast<int>(weights_.size()); }
    /// Resizes the shape list (new shapes weigh 0); negative counts read as 0.
    void SetBlendShapeCount(int count);
    /// Weight of a shape; 0 (warning) for an index outside 0..count-1.
    float GetBlendShapeWeight(int index) const;
    /// Sets a shape's weight; an index outside the range or a non-finite weight is refused (warning).
    void SetBlendShapeWeight(int index, float weight);
    /// Every weight in index order.
    const std::vector<float>& blendShapeWeights() const { return weights_; }
    /// Replaces every weight (non-finite entries read as 0, warning).
    void SetBlendShapeWeights(const std::vector<float>& weights);
    static void Describe(Engine::TypeBuilder<SkinnedMeshRenderer>& t);

private:
    std::vector<float> weights_;
};

/// A trail left behind a moving object: only its switches are kept.
class TrailRenderer : public Renderer {
public:
    TrailRenderer() = default;
    /// Whether new trail points are added.
    bool emitting() const { return emitting_; }
    void SetEmitting(bool value) { emitting_ = value; }
    /// Seconds a trail point lives; negative or non-finite values are refused (warning).
    float time() const { return time_; }
    void SetTime(float seconds);
    /// Removes every trail point (counted for tests).
    void Clear() { ++clearCount_; }
    /// Number of Clear calls.
    int clearCount() const { return clearCount_; }
    static void Describe(Engine::TypeBuilder<TrailRenderer>& t);

private:
    bool emitting_ = true;
    float time_ = 5.0f;
    int clearCount_ = 0;
};

/// A polyline with colours and widths at both ends.
class LineRenderer : public Renderer {
public:
    LineRenderer() = default;
    int positionCount() const { return static_cast<int>(positions_.size()); }
    /// Resizes the point list (new points at the origin); negative counts read as 0.
    void SetPositionCount(int count);
    /// Point at index; the origin (warning) outside the range.
    Engine::Vector3 GetPosition(int index) const;
    /// Sets a point; refused (warning) outside the range.
    void SetPosition(int index, const Engine::Vector3& p);
    const std::vector<Engine::Vector3>& positions() const { return positions_; }
    void SetPositions(std::vector<Engine::Vector3> points) { positions_ = std::move(points); }
    Engine::Color startColor() const { return startColor_; }
    void SetStartColor(const Engine::Color& c) { startColor_ = c; }
    Engine::Color endColor() const { return endColor_; }
    void SetEndColor(const Engine::Color& c) { endColor_ = c; }
    float startWidth() const { return startWidth_; }
    void SetStartWidth(float w) { startWidth_ = w; }
    float endWidth() const { return endWidth_; }
    void SetEndWidth(float w) { endWidth_ = w; }
    bool useWorldSpace() const { return useWorldSpace_; }
    void SetUseWorldSpace(bool v) { useWorldSpace_ = v; }
    static void Describe(Engine::TypeBuilder<LineRenderer>& t);

private:
    std::vector<Engine::Vector3> positions_;
    Engine::Color startColor_ = Engine::Color::white;
    Engine::Color endColor_ = Engine::Color::white;
    float startWidth_ = 1.0f;
    float endWidth_ = 1.0f;
    bool useWorldSpace_ = true;
};

}  // namespace Effects

HX_REGISTER(Effects::Renderer);
HX_REGISTER(Effects::MeshRenderer);
HX_REGISTER(Effects::SkinnedMeshRenderer);
HX_REGISTER(Effects::TrailRenderer);
HX_REGISTER(Effects::LineRenderer);

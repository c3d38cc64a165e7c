/*
 * Holds the material slots, bounds and settings of renderers, with mesh, skinned mesh, trail and
 * line variants on top. The shared accessors hand out slot contents as they are, while material()
 * and materials() first swap a foreign material for a copy that belongs to this renderer. own_
 * lists those copies and also materials given through the non-shared setters; ReleaseCopies
 * destroys only copies made here. Each renderer is listed in the runtime state and shares
 * ownership of it, so the list still exists when its destructor runs.
 */
#include "effects/renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/gameobject.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/text.h"
#include "engine/transform.h"
#include "state.h"
#include "util.h"

namespace Effects {

namespace {

void Warn(const Engine::Component& c, const std::string& what) { detail::WarnOn(c, what); }
}  // namespace

// The list size before the push is this renderer's index. Members are initialized in declaration
// order, so state_ has to be declared ahead of listSlot_.
Renderer::Renderer() : state_(detail::CurrentState()), listSlot_(state_->renderers.size()) {
    state_->renderers.push_back(this);
}

Renderer::~Renderer() {
    // The list is only ever searched whole, so the last renderer takes this one's place.
    std::vector<Renderer*>& list = state_->renderers;
    // Removal takes constant time: with A, B, C listed and A destroyed, C moves to slot 0 and the
    // list becomes C, B. If this renderer is the last one, it is written over itself and then
    // popped.
    Renderer* last = list.back();
    list[listSlot_] = last;
    last->listSlot_ = listSlot_;
    list.pop_back();
}

Material* Renderer::sharedMaterial() const { return slots_.empty() ? nullptr : slots_.front().get(); }

// Touches only the first slot; further slots keep their materials, and a renderer without slots
// gains one.
void Renderer::SetSharedMaterial(Material* m) {
    if (slots_.empty())
        slots_.emplace_back(m);
    else
        slots_.front() = m;
}

std::vector<Material*> Renderer::sharedMaterials() const {
    std::vector<Material*> out;
    out.reserve(slots_.size());
    for (const auto& s : slots_) out.push_back(s.get());
    return out;
}

void Renderer::SetSharedMaterials(const std::vector<Material*>& list) {
    slots_.assign(list.begin(), list.end());
}

bool Renderer::IsOwnMaterial(const Material* m) const {
    if (m == nullptr) return false;
    return std::any_of(own_.begin(), own_.end(), [m](const Own& o) { return o.material.get() == m; });
}

// A slot is copied at most once: the copy replaces the shared material there and is found in own_
// on the next call. An empty slot stays null, and if no copy can be made the shared material
// itself is returned. The slot index must be in range.
Material* Renderer::OwnCopyOf(std::size_t slot) {
    Material* current = slots_[slot].get();
    if (current == nullptr || IsOwnMaterial(current)) return current;
    Material* copy = Material::CreateCopy(current);
    if (copy == nullptr) return current;
    copy->SetName(current->name() + " (Instance)");
    slots_[slot] = copy;
    // Drops entries of destroyed materials before adding one, so dead handles do not pile up.
    std::erase_if(own_, [](const Own& o) { return !o.material; });
    own_.push_back({copy, true});
    return copy;
}

Material* Renderer::material() { return slots_.empty() ? nullptr : OwnCopyOf(0); }

void Renderer::SetMaterial(Material* m) {
    SetSharedMaterial(m);
    // Marked as own but not as made here: material() then returns it without copying, and
    // ReleaseCopies does not destroy it.
    if (m != nullptr && !IsOwnMaterial(m)) own_.push_back({m, false});
}

std::vector<Material*> Renderer::materials() {
    std::vector<Material*> out;
    out.reserve(slots_.size());
    // Two slots that show the same shared material end up with two separate copies, as each slot
    // is looked at by itself.
    for (std::size_t i = 0; i < slots_.size(); ++i) out.push_back(OwnCopyOf(i));
    return out;
}

void Renderer::SetMaterials(const std::vector<Material*>& list) {
    SetSharedMaterials(list);
    // A material listed twice gets one entry, because the check already sees the one just added.
    for (Material* m : list)
        if (m != nullptr && !IsOwnMaterial(m)) own_.push_back({m, false});
}

void Renderer::SetLocalBounds(const Engine::Bounds& b) {
    if (!Finite(b.center) || !Finite(b.extents)) {
        Warn(*this, "non-finite bounds are ignored.");
        return;
    }
    boundsCenter_ = b.center;
    boundsSize_ = b.size();
}

Engine::Bounds Renderer::bounds() const {
    const Engine::Transform* t = transform();
    const Engine::Bounds local = localBounds();
    if (t == nullptr) return local;
    const Engine::Vector3 mn = local.min(), mx = local.max();
    // Starts as a zero-size box at the corner for i = 0. The bits of i pick max or min per axis,
    // so i = 5 (binary 101) is max x, min y, max z. All eight corners are needed, since a rotation
    // can make any of them the outermost.
    Engine::Bounds out(t->TransformPoint(mn), Engine::Vector3::zero);
    for (int i = 1; i < 8; ++i) {
        const Engine::Vector3 corner((i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z);
        out.Encapsulate(t->TransformPoint(corner));
    }
    return out;
}

// Tells whether the renderer is switched on and active; no camera or bounds are tested.
bool Renderer::isVisible() const {
    return alive() && enabled() && gameObject() != nullptr && gameObject()->activeInHierarchy();
}

void Renderer::OnDestroy() { ReleaseCopies(); }

void Renderer::ReleaseCopies() {
    // Copies made here go with the renderer unless another live renderer still shows them. While the
    // runtime tears down, the asset store goes anyway.
    const Engine::Runtime* rt = Engine::Runtime::Current();
    if (rt == nullptr || !rt->isPlaying()) {
        own_.clear();
        return;
    }
    for (const Own& o : own_) {
        Material* m = o.material.get();
        if (!o.madeHere || m == nullptr) continue;
        bool used = false;
        for (const Renderer* r : state_->renderers) {
            // This renderer's own slots still hold the copy and would count as a use, so it is
            // left out.
            if (r == this || !r->alive()) continue;
            for (const auto& s : r->slots_)
                if (s.get() == m) used = true;
            if (used) break;
        }
        if (!used) Engine::DestroyImmediate(m);
    }
    own_.clear();
}

void Renderer::Describe(Engine::TypeBuilder<Renderer>& t) {
    t.Name("Effects.Renderer")
        .Field("sharedMaterials", &Renderer::slots_)
        .Field("boundsCenter", &Renderer::boundsCenter_)
        .Field("boundsSize", &Renderer::boundsSize_)
        .Field("sortingOrder", &Renderer::sortingOrder_);
}

void MeshRenderer::Describe(Engine::TypeBuilder<MeshRenderer>& t) { t.Name("Effects.MeshRenderer").Base<Renderer>(); }

// --- skinned mesh ---

void SkinnedMeshRenderer::SetBlendShapeCount(int count) { weights_.resize(count > 0 ? static_cast<std::size_t>(count) : 0u, 0.0f); }

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
    if (index < 0 || index >= blendShapeCount()) {
        Warn(*this, "blend shape index " + Engine::ToText(index) + " is outside 0.." +
                        Engine::ToText(blendShapeCount() - 1) + "; reads 0.");
        return 0.0f;
    }
    return weights_[static_cast<std::size_t>(index)];
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
    if (index < 0 || index >= blendShapeCount()) {
        Warn(*this, "blend shape index " + Engine::ToText(index) + " is outside 0.." +
                        Engine::ToText(blendShapeCount() - 1) + "; the weight is ignored.");
        return;
    }
    if (!std::isfinite(weight)) {
        Warn(*this, "blend shape weight " + Engine::ToText(weight) + " is not finite; ignored.");
        return;
    }
    // Stored without clamping: any finite weight is kept, negative ones included.
    weights_[static_cast<std::size_t>(index)] = weight;
}

void SkinnedMeshRenderer::SetBlendShapeWeights(const std::vector<float>& weights) {
    // Replaces the whole list, its length included. The old weights are gone by the time an entry
    // is checked, so a bad one becomes 0, whereas SetBlendShapeWeight keeps the previous value.
    weights_ = weights;
    for (float& w : weights_) {
        if (!std::isfinite(w)) {
            Warn(*this, "a non-finite blend shape weight reads as 0.");
            w = 0.0f;
        }
    }
}

void SkinnedMeshRenderer::Describe(Engine::TypeBuilder<SkinnedMeshRenderer>& t) {
    t.Name("Effects.SkinnedMeshRenderer")
        .Base<Renderer>()
        .Property("blendShapeWeights", &SkinnedMeshRenderer::blendShapeWeights, &SkinnedMeshRenderer::SetBlendShapeWeights);
}

// --- trail ---

void TrailRenderer::SetTime(float seconds) {
    // The finite test is what catches NaN, for which the comparison with 0 is false. A time of 0
    // is accepted.
    if (!std::isfinite(seconds) || seconds < 0.0f) {
        Warn(*this, "trail time " + Engine::ToText(seconds) + " is refused.");
        return;
    }
    time_ = seconds;
}

void TrailRenderer::Describe(Engine::TypeBuilder<TrailRenderer>& t) {
    t.Name("Effects.TrailRenderer")
        .Base<Renderer>()
        .Property("emitting", &TrailRenderer::emitting, &TrailRenderer::SetEmitting)
        .Property("time", &TrailRenderer::time, &TrailRenderer::SetTime);
}

// --- line ---

void LineRenderer::SetPositionCount(int count) {
    // Growing keeps the points already set and puts new ones at the origin; a negative count
    // empties the line.
    positions_.resize(count > 0 ? static_cast<std::size_t>(count) : 0u, Engine::Vector3::zero);
}

Engine::Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) {
        Warn(*this, "position index " + Engine::ToText(index) + " is out of range; reads the origin.");
        return Engine::Vector3::zero;
    }
    return positions_[static_cast<std::size_t>(index)];
}

void LineRenderer::SetPosition(int index, const Engine::Vector3& p) {
    // Writing past the end does not lengthen the line, so SetPositionCount has to come first.
    if (index < 0 || index >= positionCount()) {
        Warn(*this, "position index " + Engine::ToText(index) + " is out of range; ignored.");
        return;
    }
    positions_[static_cast<std::size_t>(index)] = p;
}

void LineRenderer::Describe(Engine::TypeBuilder<LineRenderer>& t) {
    t.Name("Effects.LineRenderer")
        .Base<Renderer>()
        .Field("positions", &LineRenderer::positions_)
        .Field("startColor", &LineRenderer::startColor_)
        .Field("endColor", &LineRenderer::endColor_)
        .Field("startWidth", &LineRenderer::startWidth_)
        .Field("endWidth", &LineRenderer::endWidth_)
        .Field("useWorldSpace", &LineRenderer::useWorldSpace_);
}

}  // namespace Effects

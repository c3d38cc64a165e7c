#include "effects/hair_bones.h"

#include <algorithm>

#include "engine/gameobject.h"
#include "engine/text.h"
#include "util.h"

namespace Effects {

void DescribeEnum(Engine::EnumBuilder<HairBoneBound>& e) {
    e.Name("Effects.HairBoneBound").Value("Outside", HairBoneBound::Outside).Value("Inside", HairBoneBound::Inside);
}

void DescribeEnum(Engine::EnumBuilder<HairBoneAxis>& e) {
    e.Name("Effects.HairBoneAxis").Value("X", HairBoneAxis::X).Value("Y", HairBoneAxis::Y).Value("Z", HairBoneAxis::Z);
}

std::vector<HairBoneColliderBase*> HairBoneColliderBase::FindAllActive() {
    std::vector<HairBoneColliderBase*> out = Engine::FindObjectsOfType<HairBoneColliderBase>();
    std::erase_if(out, [](const HairBoneColliderBase* c) { return !c->isActiveAndEnabled(); });
    return out;
}

void HairBoneCollider::SetRadius(float r) {
    if (!std::isfinite(r) || r < 0.0f) {
        detail::WarnOn(*this, "radius " + Engine::ToText(r) + " is refused.");
        return;
    }
    radius_ = r;
}

void HairBoneCollider::SetHeight(float h) {
    if (!std::isfinite(h) || h < 0.0f) {
        detail::WarnOn(*this, "height " + Engine::ToText(h) + " is refused.");
        return;
    }
    height_ = h;
}

void HairBoneCollider::Describe(Engine::TypeBuilder<HairBoneCollider>& t) {
    t.Name("Effects.HairBoneCollider")
        .Property("center", &HairBoneColliderBase::center, &HairBoneColliderBase::SetCenter)
        .Property("bound", &HairBoneColliderBase::bound, &HairBoneColliderBase::SetBound)
        .Property("radius", &HairBoneCollider::radius, &HairBoneCollider::SetRadius)
        .Property("height", &HairBoneCollider::height, &HairBoneCollider::SetHeight)
        .Property("direction", &HairBoneCollider::direction, &HairBoneCollider::SetDirection);
}

void HairBonePlaneCollider::Describe(Engine::TypeBuilder<HairBonePlaneCollider>& t) {
    t.Name("Effects.HairBonePlaneCollider")
        .Property("center", &HairBoneColliderBase::center, &HairBoneColliderBase::SetCenter)
        .Property("bound", &HairBoneColliderBase::bound, &HairBoneColliderBase::SetBound)
        .Property("direction", &HairBonePlaneCollider::direction, &HairBonePlaneCollider::SetDirection);
}

void HairBoneChain::SetBlendWeight(float w) {
    if (!std::isfinite(w)) {
        detail::WarnOn(*this, "blend weight " + Engine::ToText(w) + " is refused.");
        return;
    }
    blendWeight_ = Engine::Mathf::Clamp01(w);
}

void HairBoneChain::AddCollider(HairBoneColliderBase* c) {
    if (c == nullptr) {
        detail::WarnOn(*this, "a null bone collider is not added.");
        return;
    }
    colliders_.emplace_back(c);
}

bool HairBoneChain::RemoveCollider(const HairBoneColliderBase* c) {
    if (c == nullptr) return false;
    // A live entry first; then a destroyed one by its stored address, so dead colliders can be taken off
    // the list too (a new collider may reuse a dead one's address).
    auto it = std::find_if(colliders_.begin(), colliders_.end(),
                           [c](const Engine::Ref<HairBoneColliderBase>& r) { return r.get() == c; });
    if (it == colliders_.end())
        it = std::find_if(colliders_.begin(), colliders_.end(),
                          [c](const Engine::Ref<HairBoneColliderBase>& r) { return !r && r.raw() == c; });
    if (it == colliders_.end()) return false;
    colliders_.erase(it);
    return true;
}

int HairBoneChain::CountCollider(const HairBoneColliderBase* c) const {
    return static_cast<int>(std::count_if(colliders_.begin(), colliders_.end(),
                                          [c](const Engine::Ref<HairBoneColliderBase>& r) { return c && r.raw() == c; }));
}

void HairBoneChain::SetColliders(const std::vector<HairBoneColliderBase*>& list) {
    colliders_.clear();
    for (HairBoneColliderBase* c : list)
        if (c != nullptr) colliders_.emplace_back(c);
}

void HairBoneChain::Describe(Engine::TypeBuilder<HairBoneChain>& t) {
    t.Name("Effects.HairBoneChain")
        .Field("root", &HairBoneChain::root_)
        .Property("blendWeight", &HairBoneChain::blendWeight, &HairBoneChain::SetBlendWeight)
        .Field("damping", &HairBoneChain::damping_)
        .Field("elasticity", &HairBoneChain::elasticity_)
        .Field("stiffness", &HairBoneChain::stiffness_)
        .Field("inert", &HairBoneChain::inert_)
        .Field("radius", &HairBoneChain::radius_)
        .Field("colliders", &HairBoneChain::colliders_);
}

}  // namespace Effects

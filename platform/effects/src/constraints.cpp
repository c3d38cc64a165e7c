#include "effects/constraints.h"

#include <string>

#include "engine/log.h"

namespace Effects {

int ParentConstraint::AddSource(Engine::Transform* source, float weight) {
    if (source == nullptr) {
        Engine::Debug::LogWarning("Effects.ParentConstraint: a null source was not added.");
        return -1;
    }
    sources_.push_back({source, weight, transform()->position() - source->position()});
    return static_cast<int>(sources_.size()) - 1;
}

void ParentConstraint::LateUpdate() {
    if (!active_) return;
    Engine::Vector3 sum;
    float total = 0.0f;
    for (const Source& s : sources_) {
        const Engine::Transform* t = s.sourceTransform.get();
        if (t == nullptr || !(s.weight > 0.0f)) continue;
        sum += (t->position() + s.offset) * s.weight;
        total += s.weight;
    }
    if (total > 0.0f) transform()->SetPosition(sum / total);
}

void ParentConstraint::Describe(Engine::TypeBuilder<ParentConstraint>& t) {
    t.Name("Effects.ParentConstraint").Field("constraintActive", &ParentConstraint::active_);
}

}  // namespace Effects

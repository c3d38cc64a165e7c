#pragma once
// Parent constraint: an object that moves as if it were a child of one or more source transforms without
// being re-parented. Each source keeps the offset it had from the object when it was added; every late
// update the object's position becomes the weight-averaged position of the sources plus their offsets.
// Sources that are gone, or of weight 0 or less, are skipped; with none left the object stays put.
// Main thread only; every member is callback-safe.

#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/transform.h"

namespace Effects {

class ParentConstraint : public Engine::Component {
public:
    struct Source {
        Engine::Ref<Engine::Transform> sourceTransform;
        float weight = 1.0f;
        Engine::Vector3 offset;
    };

    /// Adds a source (its offset taken now); returns its index, -1 (warning) for a null transform.
    int AddSource(Engine::Transform* source, float weight = 1.0f);
    const std::vector<Source>& sources() const { return sources_; }
    int sourceCount() const { return static_cast<int>(sources_.size()); }
    /// Switch of the constraint (on by default).
    bool constraintActive() const { return active_; }
    void SetConstraintActive(bool active) { active_ = active; }

    void LateUpdate() override;
    static void Describe(Engine::TypeBuilder<ParentConstraint>& t);

private:
    std::vector<Source> sources_;
    bool active_ = true;
};

}  // namespace Effects

HX_REGISTER(Effects::ParentConstraint);

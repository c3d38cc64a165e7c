#pragma once
// SplinePositioner: pins its object to a fixed point of a path, given as a percent or as a world distance
// from the path's start. It places the object when enabled, when the point or the path changes, and when
// the path rebuilds (edited or moved); it has no per-frame cost.

#include "engine/event.h"
#include "spline/spline_attachment.h"

namespace Splines {

class SplinePositioner : public SplineAttachment {
public:
    SplinePositioner();
    ~SplinePositioner() override;

    /// Changes the path, keeps the percent (clipped) and places the object. Callback-safe.
    void SetSpline(SplineComputer* spline) override;
    /// Moves to `distance` world units from the start of the path (clipped) and places the object; no
    /// events. A non-finite distance is refused (error logged). Callback-safe.
    void SetDistance(float distance);
    /// World distance from the path's start to the present percent.
    float distance() const;

    /// Authored fields: those of SplineAttachment.
    static void Describe(Engine::TypeBuilder<SplinePositioner>& t);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Watch();
    Engine::ScopedConnection rebuildWatch_;
};

}  // namespace Splines

HX_REGISTER(Splines::SplinePositioner);

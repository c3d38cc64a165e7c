#pragma once
// SplineProjector: finds the point of a path nearest to a target transform each frame and places its own
// object there (with the motion settings). Its percent then tells how far along the path the target is.
//
// Modes: Accurate searches the whole clip range every time; Cached searches outwards from the last percent
// only while the distance keeps falling, which is cheaper and stays on the stretch the target was on where
// another stretch of the path passes close by. The first projection after the path or the target changes
// is always a full search.
//
// Runs in LateUpdate by default, after the component Update pass and the tweens moved the target.

#include "engine/transform.h"
#include "spline/spline_attachment.h"

namespace Splines {

enum class ProjectionMode { Cached, Accurate };
void DescribeEnum(Engine::EnumBuilder<ProjectionMode>& e);

class SplineProjector : public SplineAttachment {
public:
    SplineProjector();
    ~SplineProjector() override;

    /// The transform projected onto the path; null projects the projector's own transform.
    Engine::Transform* target() const { return target_.get(); }
    void SetTarget(Engine::Transform* target);
    ProjectionMode mode() const { return mode_; }
    void SetMode(ProjectionMode mode) { mode_ = mode; }
    UpdateMethod updateMethod() const { return updateMethod_; }
    /// Which component pass projects; takes effect next pass.
    void SetUpdateMethod(UpdateMethod method);

    /// Changes the path and projects onto it at once (full search), so percent() is at once valid for the
    /// new path; the object moves at the next projection pass. Callback-safe.
    void SetSpline(SplineComputer* spline) override;
    /// Projects now (with the present mode), places the object and raises onMotionApplied. Callback-safe.
    void Project();

    /// Authored fields: those of SplineAttachment, target, mode, updateMethod.
    static void Describe(Engine::TypeBuilder<SplineProjector>& t);

    void Awake() override;
    void Update() override;
    void LateUpdate() override;

private:
    void ApplyHooks();
    double Search(bool full) const;

    Engine::Ref<Engine::Transform> target_;
    ProjectionMode mode_ = ProjectionMode::Accurate;
    UpdateMethod updateMethod_ = UpdateMethod::LateUpdate;
    bool needsFullSearch_ = true;
    // The last search and its answer: a target standing still on unchanged tables gives the same answer.
    struct SearchInputs {
        const SplineComputer* spline = nullptr;
        int splineId = 0;
        std::uint64_t revision = 0;
        Engine::Vector3 point;
        double nearPercent = 0.0;  // 0 for a full search
        double clipFrom = 0.0;
        double clipTo = 0.0;
        bool full = false;
        bool operator==(const SearchInputs& o) const;
    };
    mutable SearchInputs lastSearch_;
    mutable double lastAnswer_ = 0.0;
};

}  // namespace Splines

HX_REGISTER(Splines::ProjectionMode);
HX_REGISTER(Splines::SplineProjector);

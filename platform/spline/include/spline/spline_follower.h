#pragma once
// SplineFollower: moves its object along a path at followSpeed world units per second (scaled time).
//
// Frame order: the follower advances in its own component Update (or LateUpdate, see updateMethod), in
// component order among the other components of that pass. Tweens and tasks run after component Update
// (engine phase 5), so a tween of the motion offset or the speed shows on the next frame's placement.
//
// One advance: distance = followSpeed * deltaTime, signed by the direction (a negative speed goes the
// other way). The follower moves that far by the arc-length table within the clip range, places the object,
// raises onMotionApplied, then, in crossing order, onNode for the nodes passed and onBeginningReached /
// onEndReached for a clip end reached. A node is passed when its point lies after the old percent and up to
// (including) the new one in travel order, so standing on a node does not report it again. An end is
// reported once on arrival, not while the follower stands there.
//
// Wrap modes at a clip end: Default stops there, Loop jumps to the other end and goes on, PingPong turns
// round (the direction flips) and goes on.

#include <cstddef>
#include <cstdint>

#include "spline/spline_attachment.h"

namespace Splines {

enum class WrapMode { Default, Loop, PingPong };
void DescribeEnum(Engine::EnumBuilder<WrapMode>& e);

class SplineFollower : public SplineAttachment {
public:
    SplineFollower();
    ~SplineFollower() override;

    /// World units per second along the path (default 1).
    float followSpeed() const { return followSpeed_; }
    /// Non-finite values are refused (error logged). Callback-safe.
    void SetFollowSpeed(float speed);
    /// False holds the follower where it is (it still places its object every frame).
    bool follow() const { return follow_; }
    void SetFollow(bool value) { follow_ = value; }
    WrapMode wrapMode() const { return wrapMode_; }
    void SetWrapMode(WrapMode mode) { wrapMode_ = mode; }
    UpdateMethod updateMethod() const { return updateMethod_; }
    /// Which component pass advances the follower; takes effect next pass.
    void SetUpdateMethod(UpdateMethod method);

    /// Moves `distance` world units from the present percent in `direction` (a negative distance goes the
    /// other way), within the clip range, and places the object, raising no events. Callback-safe.
    void SetDistance(float distance, Direction direction = Direction::Forward);
    /// Changes the path (rebuilt at once if stale), keeps the percent (clipped). Callback-safe.
    void SetSpline(SplineComputer* spline) override;

    /// Advances by `distance` world units now, exactly as one frame does (events included). Callback-safe.
    void Move(float distance);

    /// Authored fields: those of SplineAttachment, followSpeed, follow, wrapMode, updateMethod.
    static void Describe(Engine::TypeBuilder<SplineFollower>& t);

    void Awake() override;
    void Update() override;
    void LateUpdate() override;

private:
    void ApplyHooks();
    void Advance(float deltaTime);

    float followSpeed_ = 1.0f;
    bool follow_ = true;
    WrapMode wrapMode_ = WrapMode::Default;
    UpdateMethod updateMethod_ = UpdateMethod::Update;
    // Distance of percent_ on distanceSpline_ as of its table revision (saves a lookup per frame).
    double distance_ = 0.0;
    double distancePercent_ = -1.0;
    const SplineComputer* distanceSpline_ = nullptr;
    std::uint64_t distanceRevision_ = 0;
    std::size_t interval_ = 0;  // table interval of that percent (a search hint)
};

}  // namespace Splines

HX_REGISTER(Splines::WrapMode);
HX_REGISTER(Splines::SplineFollower);

#pragma once
// SplineAttachment: what the follower, the projector and the positioner share. It holds a path (weak), a
// percent on it, a clip range, the motion settings that turn a path sample into a pose, and the events.
//
// Placing: position = sample position + right * offset.x + up * offset.y (the path's own frame, whatever
// the travel direction); rotation = look along the travel direction with the path's up, then the rotation
// offset (Euler degrees, z then x then y). Per-axis switches keep the transform's present world value on
// axes that are switched off (position: world x/y/z; rotation: Euler x/y/z). The transform is written only
// while the component is active and enabled.
//
// Events are raised on the main loop; handlers may set the path, the percent, the clip range, disable or
// destroy the component: the motion that raised the event then stops where the handler left it.

#include <cstdint>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/math.h"
#include "engine/object.h"
#include "spline/spline_computer.h"

namespace Splines {

class Node;

/// How a path sample becomes the object's pose.
struct MotionSettings {
    Engine::Vector2 offset;          ///< x sideways (along right), y up (along the path normal)
    Engine::Vector3 rotationOffset;  ///< Euler degrees applied after the path rotation
    bool applyPosition = true;
    bool applyPositionX = true;  ///< world x
    bool applyPositionY = true;
    bool applyPositionZ = true;
    bool applyRotation = true;
    bool applyRotationX = true;  ///< Euler x
    bool applyRotationY = true;
    bool applyRotationZ = true;

    /// Authored under the same names.
    static void Describe(Engine::TypeBuilder<MotionSettings>& t);
};

/// A node crossed by an attachment.
struct NodePass {
    Engine::Ref<Node> node;  ///< reads null if the node was destroyed since
    int pointIndex = 0;      ///< the crossed point on the attachment's path
    double percent = 0.0;    ///< that point's percent
};

/// Which per-frame hook drives a follower or projector.
enum class UpdateMethod { Update, LateUpdate };
void DescribeEnum(Engine::EnumBuilder<UpdateMethod>& e);

class SplineAttachment : public Engine::Component {
public:
    SplineAttachment();
    ~SplineAttachment() override;

    /// The path, or nullptr (never set or destroyed).
    SplineComputer* spline() const { return spline_.get(); }
    /// Changes the path and re-evaluates at once at the present percent (clipped); the object moves on the
    /// next placement. Null detaches. Callback-safe.
    virtual void SetSpline(SplineComputer* spline);

    /// Present percent on the path.
    double percent() const { return percent_; }
    /// Moves to a percent (clipped to the clip range) and places the object. checkTriggers raises
    /// onBeginningReached / onEndReached when the new percent is a clip end the old one was not;
    /// handleJunctions raises onNode for the nodes between the old and the new percent. Neither raises
    /// onMotionApplied. A non-finite percent is refused (error logged). Callback-safe.
    void SetPercent(double percent, bool checkTriggers = false, bool handleJunctions = false);

    /// Range of the path this attachment keeps to, 0 <= clipFrom <= clipTo <= 1 (default the whole path).
    double clipFrom() const { return clipFrom_; }
    double clipTo() const { return clipTo_; }
    /// Sets both bounds (put in order, clamped to [0, 1]; non-finite refused with an error) and clips the
    /// present percent. Callback-safe.
    void SetClipRange(double from, double to);
    void SetClipFrom(double from) { SetClipRange(from, clipTo_); }
    void SetClipTo(double to) { SetClipRange(clipFrom_, to); }
    /// A percent clamped into the clip range.
    double ClipPercent(double percent) const { return SplineComputer::ClipPercent(percent, clipFrom_, clipTo_); }

    Direction direction() const { return direction_; }
    void SetDirection(Direction direction) { direction_ = direction; }

    /// Offsets and apply switches; edit freely, they are read at each placement.
    MotionSettings& motion() { return motion_; }
    const MotionSettings& motion() const { return motion_; }
    Engine::Vector2 motionOffset() const { return motion_.offset; }
    void SetMotionOffset(Engine::Vector2 offset) { motion_.offset = offset; }
    Engine::Vector3 rotationOffset() const { return motion_.rotationOffset; }
    void SetRotationOffset(Engine::Vector3 euler) { motion_.rotationOffset = euler; }

    /// The path sample at the present percent (as of the last evaluation).
    const SplineSample& result() const { return result_; }
    /// Where the motion settings put the object for the present result (world).
    Engine::Vector3 PlacedPosition() const;
    Engine::Quaternion PlacedRotation() const;

    /// Rebuilds the path if stale, re-evaluates at the present percent and places the object. Callback-safe.
    void RebuildImmediate();

    /// Nodes crossed, in crossing order (see SetPercent and the follower). The list is valid during the
    /// call only; each entry's node gives its connections. Handlers may call back.
    Engine::Event<const std::vector<NodePass>&>& onNode() { return onNode_; }
    /// After each per-frame placement of a follower or projector.
    Engine::Event<>& onMotionApplied() { return onMotionApplied_; }
    /// Reached the start of the clip range going backward; carries that percent.
    Engine::Event<double>& onBeginningReached() { return onBeginningReached_; }
    /// Reached the end of the clip range going forward; carries that percent.
    Engine::Event<double>& onEndReached() { return onEndReached_; }

    /// Authored fields: spline, percent, clipFrom, clipTo, direction, motion (percent and the clip bounds
    /// through their setters, so bad values are refused with an error line).
    static void Describe(Engine::TypeBuilder<SplineAttachment>& t);

    void OnEnable() override;

protected:
    /// Re-evaluates result_ at percent_ (rebuilding the path when stale); nothing to do when result_ already
    /// holds that percent of the same path tables.
    void EvaluateResult();
    /// Call after writing result_ other than through EvaluateResult.
    void ForgetEvaluation() { evaluatedSpline_ = nullptr; }
    /// Writes the transform from result_ when active and enabled.
    void ApplyMotion();
    /// Collects the nodes after `from` (at it too when includeFrom) up to `to` (inclusive), in travel order.
    void CollectNodes(double from, double to, bool includeFrom, std::vector<NodePass>& out) const;
    /// Raises onNode with the buffer; false when the caller should stop (handler changed or killed us).
    bool RaiseNodes(const std::vector<NodePass>& passes, std::uint64_t token);
    bool RaiseEnd(bool end, double percent, std::uint64_t token);
    bool RaiseMotionApplied(std::uint64_t token);
    /// Bumped by every external change of path, percent or clip range; motion in progress compares it.
    std::uint64_t motionToken() const { return motionToken_; }
    bool StillValid(std::uint64_t token) const;

    Engine::Ref<SplineComputer> spline_;
    double percent_ = 0.0;
    double clipFrom_ = 0.0;
    double clipTo_ = 1.0;
    Direction direction_ = Direction::Forward;
    MotionSettings motion_;
    SplineSample result_;
    std::uint64_t motionToken_ = 0;
    std::vector<NodePass> passBuffer_;  // reused: no allocation per frame

private:
    /// Writes the pose unless the transform already holds exactly what this write would leave in it.
    void WritePose(Engine::Transform* t, bool position, bool rotation, const Engine::Vector3& p, const Engine::Quaternion& q);

    Engine::Transform* ownTransform_ = nullptr;
    // The last pose write and the state it left: the parent (and its world revision) and the local pose.
    struct WrittenPose {
        bool valid = false;
        bool position = false;
        bool rotation = false;
        Engine::Vector3 p;
        Engine::Quaternion q;
        const Engine::Transform* parent = nullptr;
        int parentId = 0;
        std::uint64_t parentRevision = 0;
        Engine::Vector3 localPosition;
        Engine::Quaternion localRotation;
    };
    WrittenPose written_;
    // What result_ was evaluated from: path (address and id), its table revision and the percent.
    const SplineComputer* evaluatedSpline_ = nullptr;
    int evaluatedSplineId_ = 0;
    std::uint64_t evaluatedRevision_ = 0;
    double evaluatedPercent_ = 0.0;
    // The rotation offset as a quaternion, kept while the Euler angles stay the same.
    mutable Engine::Vector3 offsetEuler_;
    mutable Engine::Quaternion offsetRotation_;
    Engine::Event<const std::vector<NodePass>&> onNode_;
    Engine::Event<> onMotionApplied_;
    Engine::Event<double> onBeginningReached_;
    Engine::Event<double> onEndReached_;
};

}  // namespace Splines

HX_REGISTER(Splines::UpdateMethod);
HX_REGISTER(Splines::MotionSettings);
HX_REGISTER(Splines::SplineAttachment);

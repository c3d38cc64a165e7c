// Authored fields of the path components, for scenes, templates and Instantiate.

#include "engine/registry.h"
#include "spline/spline.h"

namespace Splines {

using Engine::EnumBuilder;
using Engine::TypeBuilder;

// CatmullRom curves through its points, BSpline is only drawn towards the inner ones, and Linear
// runs straight between them. The names are strings of their own, so renaming an enumerator does
// not touch authored data, while changing a string does.
void DescribeEnum(EnumBuilder<SplineType>& e) {
    e.Name("Splines.SplineType")
        .Value("CatmullRom", SplineType::CatmullRom)
        .Value("Linear", SplineType::Linear)
        .Value("BSpline", SplineType::BSpline);
}

// Local points pass through the object's matrix when the tables are built; World points are used
// as they stand, so switching an authored path moves its curve unless that matrix is the identity.
void DescribeEnum(EnumBuilder<SplineSpace>& e) {
    e.Name("Splines.SplineSpace").Value("Local", SplineSpace::Local).Value("World", SplineSpace::World);
}

// Authored blends the point normals along each segment; RotationMinimizing takes only the first
// sample's normal from them and carries it along the curve.
void DescribeEnum(EnumBuilder<NormalMode>& e) {
    e.Name("Splines.NormalMode")
        .Value("Authored", NormalMode::Authored)
        .Value("RotationMinimizing", NormalMode::RotationMinimizing);
}

// Backward turns the placed object half round and makes Travel subtract its distance.
void DescribeEnum(EnumBuilder<Direction>& e) {
    e.Name("Splines.Direction").Value("Forward", Direction::Forward).Value("Backward", Direction::Backward);
}

void DescribeEnum(EnumBuilder<UpdateMethod>& e) {
    e.Name("Splines.UpdateMethod").Value("Update", UpdateMethod::Update).Value("LateUpdate", UpdateMethod::LateUpdate);
}

// Values are listed by hand, so a new enumerator needs its own line here before authored data can
// name it.
void DescribeEnum(EnumBuilder<WrapMode>& e) {
    e.Name("Splines.WrapMode")
        .Value("Default", WrapMode::Default)
        .Value("Loop", WrapMode::Loop)
        .Value("PingPong", WrapMode::PingPong);
}

void DescribeEnum(EnumBuilder<ProjectionMode>& e) {
    e.Name("Splines.ProjectionMode").Value("Cached", ProjectionMode::Cached).Value("Accurate", ProjectionMode::Accurate);
}

// Plain fields without checks: values that are not finite are replaced later, when the list passes
// through SplineComputer::SetPoints.
void SplinePoint::Describe(TypeBuilder<SplinePoint>& t) {
    t.Name("Splines.SplinePoint")
        .Field("position", &SplinePoint::position)
        .Field("normal", &SplinePoint::normal)
        .Field("size", &SplinePoint::size)
        .Field("color", &SplinePoint::color);
}

// Setting several properties in a row does not rebuild for each: the setters only mark, and the
// next query builds once.
void SplineComputer::Describe(TypeBuilder<SplineComputer>& t) {
    // Properties, so that every authored change marks the tables stale and bad rates are clamped.
    t.Name("Splines.SplineComputer")
        .Property("points", &SplineComputer::points, &SplineComputer::SetPoints)
        .Property("type", &SplineComputer::type, &SplineComputer::SetType)
        .Property("closed", &SplineComputer::isClosed, &SplineComputer::SetClosed)
        .Property("sampleRate", &SplineComputer::sampleRate, &SplineComputer::SetSampleRate)
        .Property("space", &SplineComputer::space, &SplineComputer::SetSpace)
        .Property("normalMode", &SplineComputer::normalMode, &SplineComputer::SetNormalMode);
}

void NodeConnection::Describe(TypeBuilder<NodeConnection>& t) {
    // pointIndex is taken unchecked here; it is compared with the path's point count when
    // Node::Awake hands it to AddConnection.
    t.Name("Splines.NodeConnection").Field("spline", &NodeConnection::spline).Field("pointIndex", &NodeConnection::pointIndex);
}

void Node::Describe(TypeBuilder<Node>& t) { t.Name("Splines.Node").Field("connections", &Node::connections_); }

// Plain fields are enough, because ApplyMotion reads the flags on each call and PlacedRotation
// compares rotationOffset with its cached copy.
void MotionSettings::Describe(TypeBuilder<MotionSettings>& t) {
    t.Name("Splines.MotionSettings")
        .Field("offset", &MotionSettings::offset)
        .Field("rotationOffset", &MotionSettings::rotationOffset)
        .Field("applyPosition", &MotionSettings::applyPosition)
        .Field("applyPositionX", &MotionSettings::applyPositionX)
        .Field("applyPositionY", &MotionSettings::applyPositionY)
        .Field("applyPositionZ", &MotionSettings::applyPositionZ)
        .Field("applyRotation", &MotionSettings::applyRotation)
        .Field("applyRotationX", &MotionSettings::applyRotationX)
        .Field("applyRotationY", &MotionSettings::applyRotationY)
        .Field("applyRotationZ", &MotionSettings::applyRotationZ);
}

// spline is a plain field, so loading it bypasses SetSpline and takes no sample; OnEnable does
// that. The lambda is there because SetPercent has two more parameters than a property setter
// passes.
void SplineAttachment::Describe(TypeBuilder<SplineAttachment>& t) {
    t.Name("Splines.SplineAttachment")
        .Field("spline", &SplineAttachment::spline_)
        .Property("clipFrom", &SplineAttachment::clipFrom, &SplineAttachment::SetClipFrom)
        .Property("clipTo", &SplineAttachment::clipTo, &SplineAttachment::SetClipTo)
        .Property("percent", &SplineAttachment::percent, [](SplineAttachment& a, double p) { a.SetPercent(p); })
        .Field("direction", &SplineAttachment::direction_)
        .Field("motion", &SplineAttachment::motion_);
}

void SplineFollower::Describe(TypeBuilder<SplineFollower>& t) {
    t.Name("Splines.SplineFollower")
        .Base<SplineAttachment>()
        .Property("followSpeed", &SplineFollower::followSpeed, &SplineFollower::SetFollowSpeed)
        .Field("follow", &SplineFollower::follow_)
        .Field("wrapMode", &SplineFollower::wrapMode_)
        .Property("updateMethod", &SplineFollower::updateMethod, &SplineFollower::SetUpdateMethod);
}

// mode can be a plain field since SetMode does no more than assign it, while updateMethod goes
// through its setter.
void SplineProjector::Describe(TypeBuilder<SplineProjector>& t) {
    t.Name("Splines.SplineProjector")
        .Base<SplineAttachment>()
        .Field("target", &SplineProjector::target_)
        .Field("mode", &SplineProjector::mode_)
        .Property("updateMethod", &SplineProjector::updateMethod, &SplineProjector::SetUpdateMethod);
}

// Adds no field of its own; Base brings in the path, clip range, percent, direction and motion.
void SplinePositioner::Describe(TypeBuilder<SplinePositioner>& t) {
    t.Name("Splines.SplinePositioner").Base<SplineAttachment>();
}

}  // namespace Splines

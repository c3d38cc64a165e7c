// Paths, nodes and followers authored in scene content, and copied by Instantiate.

#include <gmock/gmock.h>

#include "engine/content.h"
#include "engine/template.h"
#include "spline_fixtures.h"

using namespace spline_test;
using Engine::Content;
using Engine::LogCapture;
using Engine::LogType;
using Splines::SplineComputer;
using Splines::SplineFollower;

namespace {

using SplineContentTest = Scene;

// The path's local points at z 0, 5 and 10 hang under an object at z 100, so in the world it runs
// from 100 to 110 and point 1 sits at percent 0.5. The follower refers to the object id "#track"
// while the node and the projector use the component id "#trackPath"; both forms have to lead to
// the same SplineComputer.
constexpr const char* kScene = R"({"objects": [
  {"name": "Track", "id": "track", "transform": {"position": [0, 0, 100]},
   "components": [{"type": "Splines.SplineComputer", "id": "trackPath", "fields": {
     "type": "Linear", "sampleRate": 4,
     "points": [{"position": [0, 0, 0]}, {"position": [0, 0, 5]}, {"position": [0, 0, 10], "size": 2}]}}]},
  {"name": "Junction", "components": [{"type": "Node", "fields": {
     "connections": [{"spline": "#trackPath", "pointIndex": 1}]}}]},
  {"name": "Runner", "components": [{"type": "SplineFollower", "fields": {
     "spline": "#track", "followSpeed": 2, "wrapMode": "PingPong", "clipTo": 0.8, "percent": 0.1,
     "motion": {"offset": [1, 0], "applyRotation": false}}}]},
  {"name": "Rig", "components": [{"type": "SplineProjector", "fields": {
     "spline": "#trackPath", "target": "#runnerTarget", "mode": "Cached"}}]},
  {"name": "Target", "id": "runnerTarget", "transform": {"position": [0, 3, 107]}}
]})";

TEST_F(SplineContentTest, SceneAuthoredPathNodeFollowerAndProjectorWork) {
    LogCapture log;
    const Engine::LoadResult r = Content::LoadSceneJson(kScene, "assets/scenes/Paths.json");
    ASSERT_TRUE(r.loaded);
    EXPECT_EQ(r.errors, 0) << ::testing::PrintToString(log.messages());

    auto* track = Engine::Find("Track")->GetComponent<SplineComputer>();
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->type(), Splines::SplineType::Linear);
    EXPECT_EQ(track->sampleRate(), 4);
    EXPECT_NEAR(track->length(), 10.0f, 1e-5f);
    EXPECT_NEAR(track->Evaluate(1.0).size, 2.0f, 1e-6f);
    auto* junction = Engine::Find("Junction")->GetComponent<Splines::Node>();
    EXPECT_EQ(track->GetNode(1), junction) << "an authored connection links when the node wakes";

    auto* f = Engine::Find("Runner")->GetComponent<SplineFollower>();
    ASSERT_EQ(f->spline(), track);
    EXPECT_DOUBLE_EQ(f->clipTo(), 0.8);
    EXPECT_EQ(f->wrapMode(), Splines::WrapMode::PingPong);
    // Percent 0.1 of 10 units is z 1 on the path, 101 in the world, and the sideways offset gives
    // x 1. No frame has run yet, so loading alone must have placed the object.
    ExpectNear(f->transform()->position(), Vector3(1, 0, 101), 1e-5f, "placed on wake, offset sideways");
    int nodes = 0;
    f->onNode().Subscribe([&](const std::vector<Splines::NodePass>&) { ++nodes; });
    // The frames reach units 3, 5 and 7, then go to 8 and back to 7. Landing on point 1 at 5
    // counts once, leaving it adds nothing, and the way back stops short of it, hence one node
    // event.
    rt.RunFrames(4, 1.0f);  // 1 -> 9 units, turning round at 8
    EXPECT_EQ(nodes, 1);
    EXPECT_EQ(f->direction(), Splines::Direction::Backward);
    EXPECT_NEAR(f->percent(), 0.7, 1e-9);

    auto* rig = Engine::Find("Rig")->GetComponent<Splines::SplineProjector>();
    EXPECT_EQ(rig->mode(), Splines::ProjectionMode::Cached);
    // The target stands 3 units above the path, so its nearest point lies straight below it at
    // world z 107.
    ExpectNear(rig->transform()->position(), Vector3(0, 0, 107), 1e-4f);
}

TEST_F(SplineContentTest, BadAuthoredValuesAreLoggedAndFallBack) {
    LogCapture log;
    const Engine::LoadResult r = Content::LoadSceneJson(R"({"objects": [
      {"name": "P", "id": "p", "components": [{"type": "SplineComputer", "fields": {
         "sampleRate": 0, "points": [{"position": [0, 0, 0]}, {"position": [0, 0, 4]}]}}]},
      {"name": "N", "components": [{"type": "Node", "fields": {
         "connections": [{"spline": "#p", "pointIndex": 7}, {"spline": null, "pointIndex": 0},
                         {"spline": "#p", "pointIndex": 0}]}}]},
      {"name": "F", "components": [{"type": "SplineFollower", "fields": {
         "spline": "#p", "followSpeed": "NaN", "clipFrom": "Infinity"}}]}
    ]})", "assets/scenes/Bad.json");
    ASSERT_TRUE(r.loaded);
    auto* p = Engine::Find("P")->GetComponent<SplineComputer>();
    EXPECT_EQ(p->sampleRate(), 1);
    EXPECT_TRUE(log.Contains(LogType::Warning, "outside 1..1000"));
    auto* n = Engine::Find("N")->GetComponent<Splines::Node>();
    // Index 7 is beyond the two points and the null entry names no path. The valid entry comes
    // last, so a bad entry must not stop the rest of the list from linking.
    ASSERT_EQ(n->connections().size(), 1u) << "the two bad connections are dropped";
    EXPECT_EQ(p->GetNode(0), n);
    EXPECT_TRUE(log.Contains(LogType::Error, "point index 7 is out of range"));
    EXPECT_TRUE(log.Contains(LogType::Error, "has no path"));
    auto* f = Engine::Find("F")->GetComponent<SplineFollower>();
    // JSON has no literal for non-finite numbers, so they are authored as strings. They are
    // refused with an error, and the speed reads 1 and the lower clip limit 0.
    EXPECT_FLOAT_EQ(f->followSpeed(), 1.0f);
    EXPECT_DOUBLE_EQ(f->clipFrom(), 0.0);
    EXPECT_TRUE(log.Contains(LogType::Error, "SetFollowSpeed"));
    EXPECT_TRUE(log.Contains(LogType::Error, "SetClipRange"));
}

TEST_F(SplineContentTest, InstantiateCopiesPathsNodesAndFollowersIntoTheCopy) {
    // A track piece with its own path, node and rider, copied once beside the original.
    GameObject* piece = GameObject::Create("Piece");
    // Path, node and rider hang under one root, so a single Instantiate call copies all three
    // together with the references between them.
    GameObject* pathGo = GameObject::Create("Path", piece->transform());
    auto* path = pathGo->AddComponent<SplineComputer>();
    path->SetType(Splines::SplineType::Linear);
    path->SetPoints(Points({{0, 0, 0}, {0, 0, 4}, {0, 0, 8}}));
    GameObject::Create("Node", piece->transform())->AddComponent<Splines::Node>()->AddConnection(path, 1);
    auto* rider = GameObject::Create("Rider", piece->transform())->AddComponent<SplineFollower>();
    rider->SetSpline(path);
    rider->SetPercent(0.25);
    rider->SetFollowSpeed(3.0f);

    GameObject* copy = Engine::Instantiate(piece, Vector3(10, 0, 0), Engine::Quaternion::identity);
    ASSERT_NE(copy, nullptr);
    auto* copyPath = copy->transform()->Find("Path")->gameObject()->GetComponent<SplineComputer>();
    auto* copyRider = copy->transform()->Find("Rider")->gameObject()->GetComponent<SplineFollower>();
    auto* copyNode = copy->transform()->Find("Node")->gameObject()->GetComponent<Splines::Node>();
    EXPECT_EQ(copyRider->spline(), copyPath) << "references point into the copy";
    EXPECT_EQ(copyNode->connections().at(0).spline.get(), copyPath);
    // The link has to hold from both ends: the copied node lists the copied path, and point 1 of
    // that path leads back to the copied node.
    EXPECT_EQ(copyPath->GetNode(1), copyNode);
    // Had the copied node linked itself to the original path, this would lead to an object under
    // the copy's root instead of under piece.
    EXPECT_EQ(path->GetNode(1)->gameObject()->transform()->parent(), piece->transform()) << "original untouched";
    EXPECT_DOUBLE_EQ(copyRider->percent(), 0.25);
    EXPECT_FLOAT_EQ(copyRider->followSpeed(), 3.0f);
    // Percent 0.25 of the 8 unit path is z 2; x 10 comes from the position given to Instantiate.
    ExpectNear(copyRider->transform()->position(), Vector3(10, 0, 2), 1e-5f, "on the moved copy of the path");
}

}  // namespace

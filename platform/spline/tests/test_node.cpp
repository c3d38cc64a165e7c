// Nodes: connections and their reverse links on the paths, refusals, and destruction of either side.

#include "spline_fixtures.h"

using namespace spline_test;
using Engine::LogCapture;
using Engine::LogType;
using Splines::Node;
using Splines::SplineComputer;

namespace {

using SplineNodeTest = Scene;

TEST_F(SplineNodeTest, JunctionLinksEveryConnectedPathAtItsPoint) {
    SplineComputer* a = MakePath({{0, 0, 0}, {0, 0, 5}, {0, 0, 10}}, Splines::SplineType::Linear, false, "A");
    SplineComputer* b = MakePath({{0, 0, 5}, {5, 0, 5}}, Splines::SplineType::Linear, false, "B");
    Node* n = MakeNode({{a, 1}, {b, 0}}, "J");
    ASSERT_EQ(n->connections().size(), 2u);
    EXPECT_EQ(n->connections()[0].spline.get(), a);
    EXPECT_EQ(n->connections()[1].pointIndex, 0);
    // A connection is kept on both sides: the node lists path and point, and the path finds the
    // node by point index.
    EXPECT_EQ(a->GetNode(1), n);
    EXPECT_EQ(b->GetNode(0), n);
    EXPECT_EQ(a->GetNode(0), nullptr);
    EXPECT_TRUE(n->HasConnection(b));
    EXPECT_EQ(n->FindConnection(b)->pointIndex, 0);
    // Repeating a connection reports success but adds no second entry, so the size below stays at
    // 2.
    EXPECT_TRUE(n->AddConnection(a, 1)) << "the same point again is harmless";
    EXPECT_EQ(n->connections().size(), 2u);

    EXPECT_TRUE(n->RemoveConnection(a, 1));
    EXPECT_FALSE(n->RemoveConnection(a, 1));
    EXPECT_EQ(a->GetNode(1), nullptr);
    EXPECT_EQ(n->RemoveConnections(b), 1);
    EXPECT_TRUE(b->nodeLinks().empty());
}

TEST_F(SplineNodeTest, RefusesBadConnections) {
    SplineComputer* a = MakePath({{0, 0, 0}, {0, 0, 5}});
    Node* first = MakeNode({{a, 0}}, "First");
    Node* n = GameObject::Create("N")->AddComponent<Node>();
    LogCapture log;
    EXPECT_FALSE(n->AddConnection(nullptr, 0));
    EXPECT_FALSE(n->AddConnection(a, -1));
    // The path has two points, so 1 is the last valid index.
    EXPECT_FALSE(n->AddConnection(a, 2));
    EXPECT_FALSE(n->AddConnection(a, 0)) << "point 0 already holds another node";
    // Each of the four refusals logs exactly one error, and none leaves a half-made link behind.
    EXPECT_EQ(log.Count(LogType::Error), 4u);
    EXPECT_TRUE(n->connections().empty());
    EXPECT_EQ(a->GetNode(0), first);
}

TEST_F(SplineNodeTest, DestroyingEitherSideLeavesNoDanglingLink) {
    SplineComputer* a = MakePath({{0, 0, 0}, {0, 0, 5}});
    SplineComputer* b = MakePath({{0, 0, 0}, {0, 0, 5}});
    Node* n = MakeNode({{a, 1}, {b, 1}});
    Engine::DestroyImmediate(n->gameObject());
    EXPECT_EQ(a->GetNode(1), nullptr);
    EXPECT_TRUE(a->nodeLinks().empty());
    Node* m = MakeNode({{a, 1}, {b, 1}}, "M");
    Engine::DestroyImmediate(b->gameObject());
    // The entry of a destroyed path stays in the list and reads null, so code that walks
    // connections has to check for it.
    EXPECT_EQ(m->connections()[1].spline.get(), nullptr) << "weak: reads null";
    EXPECT_FALSE(m->HasConnection(b));
    // The list now mixes a live path with a dead one; clearing must pass over the dead entry and
    // still unlink a.
    m->ClearConnections();
    EXPECT_EQ(a->GetNode(1), nullptr);

    // Shrinking the path leaves a link beyond the last point: it is ignored, not followed.
    Node* k = MakeNode({{a, 1}}, "K");
    a->SetPoints(Points({{0, 0, 0}}));
    Splines::SplineFollower* f = Attach<Splines::SplineFollower>(a);
    int nodes = 0;
    f->onNode().Subscribe([&](const std::vector<Splines::NodePass>&) { ++nodes; });
    // Node events are switched on here, so the silence comes from point 1 no longer existing and
    // not from the call's defaults.
    f->SetPercent(1.0, false, true);
    rt.RunFrames(2, 1.0f);
    EXPECT_EQ(nodes, 0);
    EXPECT_EQ(a->GetNode(1), k) << "kept, so restoring the point restores the link";
}

}  // namespace

#pragma once
// Node: a component marking control points of one or more paths as the same place. A node connected to
// several paths is a junction; followers crossing its point report it (SplineAttachment::onNode) and game
// code decides whether to switch paths. The node's own components (a junction switch, say) are reached
// through GetComponent.
//
// The node's connection list is the authority; each connected path keeps the reverse link per point index.
// A path holds one node per point. A node does not move the points it is connected to.

#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/registry.h"

namespace Splines {

class SplineComputer;

/// One connection of a node: a path and the index of its control point.
struct NodeConnection {
    Engine::Ref<SplineComputer> spline;  ///< reads null once that path is destroyed
    int pointIndex = 0;

    /// Authored as {"spline": reference, "pointIndex": n}.
    static void Describe(Engine::TypeBuilder<NodeConnection>& t);
};

class Node : public Engine::Component {
public:
    Node();
    ~Node() override;

    /// Connections in the order they were made (the paths are weak: they read null once destroyed).
    const std::vector<NodeConnection>& connections() const { return connections_; }
    /// Connects a control point of a path. Refused (false, error logged) for a null path, an index out of
    /// range, or a point that already holds another node; connecting the same point twice is harmless
    /// (true). Callback-safe.
    bool AddConnection(SplineComputer* spline, int pointIndex);
    /// Drops one connection; false when there was none. Callback-safe.
    bool RemoveConnection(SplineComputer* spline, int pointIndex);
    /// Drops every connection to that path; returns how many. Callback-safe.
    int RemoveConnections(SplineComputer* spline);
    /// Drops every connection. Callback-safe.
    void ClearConnections();
    /// True when some connection uses that path.
    bool HasConnection(const SplineComputer* spline) const;
    /// The first connection on that path, or nullptr.
    const NodeConnection* FindConnection(const SplineComputer* spline) const;

    /// Authored field: connections. They take effect when the node wakes (checked then, bad ones dropped
    /// with an error line).
    static void Describe(Engine::TypeBuilder<Node>& t);

    void Awake() override;
    void OnDestroy() override;

private:
    std::vector<NodeConnection> connections_;
};

}  // namespace Splines

HX_REGISTER(Splines::NodeConnection);
HX_REGISTER(Splines::Node);

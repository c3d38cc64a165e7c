/*
 * Ties a game object to control points on one or more paths. A tie is kept twice, as a
 * NodeConnection here and as a NodeLink in the path, so adding asks the path first and removing
 * unlinks on the path before erasing here. Authored connections skip that exchange when they are
 * loaded, so Awake replays them through AddConnection.
 */
#include "spline/node.h"

#include <algorithm>
#include <string>

#include "engine/gameobject.h"
#include "engine/log.h"
#include "spline/spline_computer.h"

namespace Splines {

Node::Node() = default;
Node::~Node() = default;

bool Node::AddConnection(SplineComputer* spline, int pointIndex) {
    if (!spline || !spline->alive()) {
        Engine::Debug::LogError("Node.AddConnection: no path given for node '" + name() + "'");
        return false;
    }
    if (pointIndex < 0 || pointIndex >= spline->pointCount()) {
        Engine::Debug::LogError("Node.AddConnection: point index " + std::to_string(pointIndex) +
                                " is out of range on path '" + spline->name() + "' (" +
                                std::to_string(spline->pointCount()) + " points) for node '" + name() + "'");
        return false;
    }
    // A pair that is already present counts as success, so adding it twice leaves one entry.
    for (const NodeConnection& c : connections_)
        if (c.spline.get() == spline && c.pointIndex == pointIndex) return true;
    // The path side comes first: when it refuses, connections_ is still untouched and the two
    // lists agree.
    if (!spline->LinkNode(this, pointIndex)) {
        Engine::Debug::LogError("Node.AddConnection: point " + std::to_string(pointIndex) + " of path '" +
                                spline->name() + "' already holds another node; node '" + name() +
                                "' not connected");
        return false;
    }
    connections_.push_back(NodeConnection{Engine::Ref<SplineComputer>(spline), pointIndex});
    return true;
}

bool Node::RemoveConnection(SplineComputer* spline, int pointIndex) {
    // Compares raw() rather than get(), so an entry whose path has died can still be found and
    // erased; only a live path is told to unlink.
    const auto it = std::find_if(connections_.begin(), connections_.end(), [&](const NodeConnection& c) {
        return c.spline.raw() == spline && c.pointIndex == pointIndex;
    });
    if (it == connections_.end()) return false;
    if (SplineComputer* s = it->spline.get()) s->UnlinkNode(this, pointIndex);
    connections_.erase(it);
    return true;
}

int Node::RemoveConnections(SplineComputer* spline) {
    int removed = 0;
    for (auto it = connections_.begin(); it != connections_.end();) {
        // erase returns the following entry, so the iterator is advanced only when an entry stays.
        if (it->spline.raw() == spline) {
            if (SplineComputer* s = it->spline.get()) s->UnlinkNode(this, it->pointIndex);
            it = connections_.erase(it);
            ++removed;
        } else {
            ++it;
        }
    }
    return removed;
}

void Node::ClearConnections() {
    for (const NodeConnection& c : connections_)
        if (SplineComputer* s = c.spline.get()) s->UnlinkNode(this, c.pointIndex);
    connections_.clear();
}

bool Node::HasConnection(const SplineComputer* spline) const { return FindConnection(spline) != nullptr; }

const NodeConnection* Node::FindConnection(const SplineComputer* spline) const {
    // get() gives null once a path is dead, so a null argument would otherwise match such an
    // entry.
    if (!spline) return nullptr;
    for (const NodeConnection& c : connections_)
        if (c.spline.get() == spline) return &c;
    return nullptr;
}

void Node::Awake() {
    // Authored connections arrive as plain data: check each one and register it with its path.
    std::vector<NodeConnection> authored;
    // Swapped out first because AddConnection appends to connections_ during the loop. Only
    // accepted entries come back, and a pair authored twice ends up there once.
    authored.swap(connections_);
    for (const NodeConnection& c : authored) {
        SplineComputer* s = c.spline.get();
        if (!s) {
            Engine::Debug::LogError("Node: connection of node '" + name() + "' has no path; dropped");
            continue;
        }
        AddConnection(s, c.pointIndex);  // logs and refuses bad indexes and taken points
    }
}

void Node::OnDestroy() {
    // The paths would drop the dead link themselves; unlinking now frees the points at once.
    for (const NodeConnection& c : connections_)
        if (SplineComputer* s = c.spline.get()) s->UnlinkNode(this, c.pointIndex);
}

}  // namespace Splines

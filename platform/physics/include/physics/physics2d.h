#pragma once
// 2D physics as far as the game uses it: a 2D body that collects the forces added to it, and a polygon
// collider made of closed paths. Headless: no 2D simulation runs; the body keeps the sum of its forces
// (and impulses) until cleared, so callers can be checked. Main thread only.

#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/registry.h"

namespace Physics {

enum class ForceMode2D { Force = 0, Impulse = 1 };

class Rigidbody2D : public Engine::Component {
public:
    /// The body's position: its object's world x and y.
    Engine::Vector2 position() const;
    /// Adds a force (non-finite forces are refused with a warning).
    void AddForce(Engine::Vector2 force, ForceMode2D mode = ForceMode2D::Force);
    /// Sum of the forces / impulses added since the last clear.
    Engine::Vector2 addedForce() const { return force_; }
    Engine::Vector2 addedImpulse() const { return impulse_; }
    int forceCount() const { return count_; }
    void ClearForces() {
        force_ = impulse_ = Engine::Vector2(0, 0);
        count_ = 0;
    }
    static void Describe(Engine::TypeBuilder<Rigidbody2D>& t);

private:
    Engine::Vector2 force_{0, 0};
    Engine::Vector2 impulse_{0, 0};
    int count_ = 0;
};

class PolygonCollider2D : public Engine::Component {
public:
    int pathCount() const { return static_cast<int>(paths_.size()); }
    /// Resizes the path list (new paths empty; negative counts read as 0).
    void SetPathCount(int count);
    /// The path at index (empty outside the range).
    std::vector<Engine::Vector2> GetPath(int index) const;
    /// Sets the path at index; an index outside 0..pathCount-1 is refused (warning).
    void SetPath(int index, std::vector<Engine::Vector2> points);
    static void Describe(Engine::TypeBuilder<PolygonCollider2D>& t);

private:
    std::vector<std::vector<Engine::Vector2>> paths_;
};

}  // namespace Physics

HX_REGISTER(Physics::Rigidbody2D);
HX_REGISTER(Physics::PolygonCollider2D);

/*
 * Stores 2D forces and polygon paths without simulating them. Accepted forces add up in one of two
 * sums, chosen by mode. Paths sit in an indexed list that SetPathCount must size before SetPath
 * can fill a place.
 */
#include "physics/physics2d.h"

#include <cmath>
#include <string>

#include "engine/log.h"
#include "engine/transform.h"

namespace Physics {

Engine::Vector2 Rigidbody2D::position() const {
    const Engine::Vector3 p = transform()->position();
    return {p.x, p.y};
}

void Rigidbody2D::AddForce(Engine::Vector2 force, ForceMode2D mode) {
    if (!std::isfinite(force.x) || !std::isfinite(force.y)) {
        Engine::Debug::LogWarning("Physics.Rigidbody2D: a force that is not a number was refused.");
        return;
    }
    (mode == ForceMode2D::Impulse ? impulse_ : force_) += force;
    // Refused forces returned earlier, so only accepted ones are counted.
    ++count_;
}

void Rigidbody2D::Describe(Engine::TypeBuilder<Rigidbody2D>& t) { t.Name("Physics.Rigidbody2D"); }

// A negative count becomes 0; shrinking drops the last paths, growing adds empty ones.
void PolygonCollider2D::SetPathCount(int count) { paths_.resize(count < 0 ? 0 : static_cast<std::size_t>(count)); }

// An index out of range gives the same empty result as a path without points.
std::vector<Engine::Vector2> PolygonCollider2D::GetPath(int index) const {
    if (index < 0 || index >= pathCount()) return {};
    return paths_[static_cast<std::size_t>(index)];
}

void PolygonCollider2D::SetPath(int index, std::vector<Engine::Vector2> points) {
    if (index < 0 || index >= pathCount()) {
        Engine::Debug::LogWarning("Physics.PolygonCollider2D: path " + std::to_string(index) + " is outside the " +
                                  std::to_string(pathCount()) + " paths; refused.");
        return;
    }
    paths_[static_cast<std::size_t>(index)] = std::move(points);
}

void PolygonCollider2D::Describe(Engine::TypeBuilder<PolygonCollider2D>& t) { t.Name("Physics.PolygonCollider2D"); }

}  // namespace Physics

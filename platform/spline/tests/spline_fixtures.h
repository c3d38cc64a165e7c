/*
 * Gives each test its own runtime and fills it with game objects carrying paths, riders and nodes.
 * MakePath comes first, since Attach and MakeNode take the path it returns.
 */
#pragma once
// Small scenes for the path tests: a runtime, paths built from point lists, followers on fresh objects.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "spline/spline.h"

namespace spline_test {

using Engine::GameObject;
using Engine::Vector3;

inline std::vector<Splines::SplinePoint> Points(std::initializer_list<Vector3> positions) {
    std::vector<Splines::SplinePoint> out;
    for (const Vector3& p : positions) out.emplace_back(p);
    return out;
}

struct Scene : ::testing::Test {
    Engine::Runtime rt;

    // An empty list is allowed: tests that already hold a vector, or need normals and sizes, pass
    // {} and call SetPoints on the result.
    Splines::SplineComputer* MakePath(std::initializer_list<Vector3> positions,
                                      Splines::SplineType type = Splines::SplineType::Linear, bool closed = false,
                                      const std::string& name = "Path") {
        GameObject* go = GameObject::Create(name);
        auto* path = go->AddComponent<Splines::SplineComputer>();
        path->SetType(type);
        path->SetClosed(closed);
        path->SetPoints(Points(positions));
        return path;
    }
    template <class T>
    T* Attach(Splines::SplineComputer* path, const std::string& name = "Rider") {
        GameObject* go = GameObject::Create(name);
        T* c = go->template AddComponent<T>();
        c->SetSpline(path);
        return c;
    }
    // Each link pairs a path with the index of a point on it. A refused connection fails the test,
    // yet the remaining links are still tried.
    Splines::Node* MakeNode(std::initializer_list<std::pair<Splines::SplineComputer*, int>> links,
                            const std::string& name = "Node") {
        auto* node = GameObject::Create(name)->AddComponent<Splines::Node>();
        for (const auto& [path, index] : links) EXPECT_TRUE(node->AddConnection(path, index));
        return node;
    }
};

// The tolerance holds for each axis, not for the distance: with 0.01, points off by that much on
// all three axes are about 0.017 apart and still pass.
inline void ExpectNear(Vector3 a, Vector3 b, float tol, const std::string& what = "") {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

}  // namespace spline_test

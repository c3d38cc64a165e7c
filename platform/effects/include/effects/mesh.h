#pragma once
// Meshes as far as the game reads them: a vertex count and one colour per vertex (the colour array may be
// empty: the mesh has no vertex colours). A mesh filter holds the mesh an object draws; meshes are shared
// between filters. Main thread only.

#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/registry.h"

namespace Effects {

class Mesh {
public:
    explicit Mesh(int vertexCount = 0) : vertexCount_(vertexCount < 0 ? 0 : vertexCount) {}
    int vertexCount() const { return vertexCount_; }
    /// The vertex colours (empty, or one per vertex).
    const std::vector<Engine::Color>& colors() const { return colors_; }
    /// Replaces the colours; a list whose length is neither 0 nor the vertex count is refused (warning).
    void SetColors(std::vector<Engine::Color> colors);

private:
    int vertexCount_;
    std::vector<Engine::Color> colors_;
};

class MeshFilter : public Engine::Component {
public:
    /// The mesh drawn (shared; null when none).
    Mesh* sharedMesh() const { return mesh_.get(); }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }
    static void Describe(Engine::TypeBuilder<MeshFilter>& t);

private:
    std::shared_ptr<Mesh> mesh_;
};

}  // namespace Effects

HX_REGISTER(Effects::MeshFilter);

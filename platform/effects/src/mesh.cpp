#include "effects/mesh.h"

#include <string>

#include "effects/sprite_renderer.h"
#include "engine/log.h"

namespace Effects {

void Mesh::SetColors(std::vector<Engine::Color> colors) {
    if (!colors.empty() && static_cast<int>(colors.size()) != vertexCount_) {
        Engine::Debug::LogWarning("Effects.Mesh: " + std::to_string(colors.size()) + " colours for " +
                                  std::to_string(vertexCount_) + " vertices were refused.");
        return;
    }
    colors_ = std::move(colors);
}

void MeshFilter::Describe(Engine::TypeBuilder<MeshFilter>& t) { t.Name("Effects.MeshFilter"); }

void SpriteRenderer::Describe(Engine::TypeBuilder<SpriteRenderer>& t) {
    t.Name("Effects.SpriteRenderer").Base<Renderer>().Field("color", &SpriteRenderer::color_).Field("sprite", &SpriteRenderer::sprite_);
}

}  // namespace Effects

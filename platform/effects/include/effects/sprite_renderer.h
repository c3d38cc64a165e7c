#pragma once
// A renderer that draws one sprite tinted with a colour. Headless: the sprite and the colour are kept.
// Main thread only.

#include "effects/renderer.h"
#include "engine/math.h"
#include "engine/registry.h"
#include "engine/ui.h"

namespace Effects {

class SpriteRenderer : public Renderer {
public:
    SpriteRenderer() = default;
    const Engine::Sprite& sprite() const { return sprite_; }
    void SetSprite(Engine::Sprite sprite) { sprite_ = std::move(sprite); }
    /// Tint (white by default).
    Engine::Color color() const { return color_; }
    void SetColor(const Engine::Color& color) { color_ = color; }
    static void Describe(Engine::TypeBuilder<SpriteRenderer>& t);

private:
    Engine::Sprite sprite_;
    Engine::Color color_{1, 1, 1, 1};
};

}  // namespace Effects

HX_REGISTER(Effects::SpriteRenderer);

#pragma once
// A 3D text label in the world: its text, colour, size and the font material it is drawn with. Game code
// tells such labels apart from plain renderers by this component. Main-thread; callback-safe.

#include <string>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "effects/material.h"

namespace Effects {

class TextMesh3D : public Engine::Component {
public:
    const std::string& text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    /// Vertex colour of the glyphs.
    Engine::Color color() const { return color_; }
    void SetColor(const Engine::Color& c) { color_ = c; }
    /// Font size in points; negative or non-finite values are refused (warning).
    float fontSize() const { return fontSize_; }
    void SetFontSize(float size);
    /// The shared font material (shared by reference; null when none or destroyed).
    Material* fontSharedMaterial() const { return fontMaterial_.get(); }
    void SetFontSharedMaterial(Material* m) { fontMaterial_ = m; }
    static void Describe(Engine::TypeBuilder<TextMesh3D>& t);

private:
    std::string text_;
    Engine::Color color_ = Engine::Color::white;
    float fontSize_ = 36.0f;
    Engine::Ref<Material> fontMaterial_;
};

}  // namespace Effects

HX_REGISTER(Effects::TextMesh3D);

/*
 * Registers the properties of a 3D text and guards its font size: 0 is accepted, while a negative
 * or non-finite size leaves the old one.
 */
#include "effects/text_mesh.h"

#include "engine/text.h"
#include "util.h"

namespace Effects {

void TextMesh3D::SetFontSize(float size) {
    if (!std::isfinite(size) || size < 0.0f) {
        detail::WarnOn(*this, "font size " + Engine::ToText(size) + " is refused.");
        return;
    }
    fontSize_ = size;
}

// The font size is registered with its setter, so the check applies there too.
void TextMesh3D::Describe(Engine::TypeBuilder<TextMesh3D>& t) {
    t.Name("Effects.TextMesh3D")
        .Property("text", &TextMesh3D::text, &TextMesh3D::SetText)
        .Property("color", &TextMesh3D::color, &TextMesh3D::SetColor)
        .Property("fontSize", &TextMesh3D::fontSize, &TextMesh3D::SetFontSize)
        .Field("fontSharedMaterial", &TextMesh3D::fontMaterial_);
}

}  // namespace Effects

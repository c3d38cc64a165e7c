#pragma once
// Materials: named colour and float properties, shared by reference between renderers.
//
// A Material is a designer data asset ("Effects.Material"): scenes and templates point at material files
// ({"asset": "data/Hair.json"}), and every renderer pointing at the same file shares one object, so a
// colour change on it shows on all of them. Renderer::material() gives a renderer its own copy instead
// (see renderer.h). The main colour is the property "_Color"; any other name ("_AlbedoColor", "_TopColor")
// is just another named colour. Nothing is drawn; values are only stored. Main-thread; every member is
// callback-safe.

#include <string>
#include <string_view>
#include <vector>

#include "engine/asset.h"
#include "engine/math.h"
#include "engine/registry.h"

namespace Effects {

/// One named colour of a material.
struct MaterialColor {
    std::string name;
    Engine::Color value = Engine::Color::white;
    static void Describe(Engine::TypeBuilder<MaterialColor>& t);
};

/// One named float of a material.
struct MaterialFloat {
    std::string name;
    float value = 0.0f;
    static void Describe(Engine::TypeBuilder<MaterialFloat>& t);
};

class Material : public Engine::ScriptableObject {
public:
    /// Name of the main colour property.
    static constexpr std::string_view kMainColor = "_Color";

    /// A material with a white main colour and no other properties.
    Material();
    /// Copies name, shader and every property of other; the copy is a separate object with its own id.
    /// Use CreateCopy for a copy owned by the asset store.
    Material(const Material& other);
    Material& operator=(const Material&) = delete;
    ~Material() override;

    /// A new material owned by the current runtime's asset store.
    static Material* Create(std::string name = "New Material");
    /// A store-owned copy of source with the same name; null (error logged) for a null or dead source.
    static Material* CreateCopy(const Material* source);

    /// Free text naming the shader (informational).
    const std::string& shader() const { return shader_; }
    void SetShader(std::string shader) { shader_ = std::move(shader); }

    /// The main colour ("_Color").
    Engine::Color color() const { return GetColor(kMainColor); }
    void SetColor(const Engine::Color& c) { SetColor(kMainColor, c); }

    /// True when the named colour exists.
    bool HasColor(std::string_view property) const;
    /// The named colour, or clear (0, 0, 0, 0) when it does not exist.
    Engine::Color GetColor(std::string_view property) const;
    /// Sets the named colour, adding it when missing. An empty name is refused (warning).
    void SetColor(std::string_view property, const Engine::Color& c);

    bool HasFloat(std::string_view property) const;
    /// The named float, or 0 when it does not exist.
    float GetFloat(std::string_view property) const;
    /// Sets the named float, adding it when missing. An empty name is refused (warning).
    void SetFloat(std::string_view property, float value);

    /// Every colour in the order it was first set.
    const std::vector<MaterialColor>& colors() const { return colors_; }
    /// Sets each listed colour on top of the existing ones (others are kept).
    void SetColors(const std::vector<MaterialColor>& list);
    /// Every float in the order it was first set.
    const std::vector<MaterialFloat>& floats() const { return floats_; }
    /// Sets each listed float on top of the existing ones.
    void SetFloats(const std::vector<MaterialFloat>& list);
    /// Replaces shader and every property with other's (the name stays).
    void CopyPropertiesFrom(const Material& other);

    static void Describe(Engine::TypeBuilder<Material>& t);

private:
    std::string shader_ = "Standard";
    std::vector<MaterialColor> colors_;
    std::vector<MaterialFloat> floats_;
};

/// Scene-wide render settings. The skybox is held weakly: a destroyed material reads as none. The fog colour
/// is grey until set. A scene brings its own with a SceneRenderSettings component (render_settings.h).
class RenderSettings {
public:
    static Material* skybox();
    static void SetSkybox(Material* material);
    static Engine::Color fogColor();
    static void SetFogColor(const Engine::Color& color);
};

}  // namespace Effects

HX_REGISTER(Effects::MaterialColor);
HX_REGISTER(Effects::MaterialFloat);
HX_REGISTER(Effects::Material);

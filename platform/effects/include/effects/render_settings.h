#pragma once
// The render settings of the loaded scenes: the sky material and the fog colour. Nothing is drawn; the
// values are only kept, per engine runtime (process-wide without one). A scene brings its own with a
// SceneRenderSettings component, which installs them when it wakes. Main thread only; callback-safe.

#include <string_view>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "effects/material.h"

namespace Effects {

struct RenderSettings {
    /// The sky material (null when none is installed or it was destroyed).
    static Material* skybox();
    static void SetSkybox(Material* material);
    /// The fog colour (grey until set).
    static Engine::Color fogColor();
    static void SetFogColor(const Engine::Color& color);
};

/// Installs its sky material (when set) and fog colour into the render settings when it wakes.
class SceneRenderSettings : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "Effects.SceneRenderSettings";
    void Awake() override;
    static void Describe(Engine::TypeBuilder<SceneRenderSettings>& t);

private:
    Engine::Ref<Material> skybox;
    Engine::Color fogColor = Engine::Color(0.5f, 0.5f, 0.5f, 1.0f);
};

}  // namespace Effects

HX_REGISTER(Effects::SceneRenderSettings);

/*
 * Applies a scene's skybox and fog color on waking; an unset skybox leaves the current one, while
 * the fog color is set regardless.
 */
#include "effects/render_settings.h"

#include <string>

namespace Effects {

void SceneRenderSettings::Awake() {
    if (Material* sky = skybox.get()) RenderSettings::SetSkybox(sky);
    RenderSettings::SetFogColor(fogColor);
}

void SceneRenderSettings::Describe(Engine::TypeBuilder<SceneRenderSettings>& t) {
    t.Name(std::string(kTypeName)).Field("skybox", &SceneRenderSettings::skybox).Field("fogColor", &SceneRenderSettings::fogColor);
}

}  // namespace Effects

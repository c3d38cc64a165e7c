#include "effects/render_settings.h"

#include <string>

#include "state.h"

namespace Effects {

Material* RenderSettings::skybox() { return detail::CurrentState()->renderSettings.skybox.get(); }

void RenderSettings::SetSkybox(Material* material) { detail::CurrentState()->renderSettings.skybox = material; }

Engine::Color RenderSettings::fogColor() { return detail::CurrentState()->renderSettings.fogColor; }

void RenderSettings::SetFogColor(const Engine::Color& color) { detail::CurrentState()->renderSettings.fogColor = color; }

void SceneRenderSettings::Awake() {
    if (Material* sky = skybox.get()) RenderSettings::SetSkybox(sky);
    RenderSettings::SetFogColor(fogColor);
}

void SceneRenderSettings::Describe(Engine::TypeBuilder<SceneRenderSettings>& t) {
    t.Name(std::string(kTypeName)).Field("skybox", &SceneRenderSettings::skybox).Field("fogColor", &SceneRenderSettings::fogColor);
}

}  // namespace Effects

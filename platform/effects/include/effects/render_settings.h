#pragma once
// A scene's own render settings: the component installs its sky material (when set) and its fog colour into
// the scene-wide RenderSettings (material.h) when it wakes. Main thread only.

#include <string_view>

#include "effects/material.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/registry.h"

namespace Effects {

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

/*
 * Names the project settings' authored fields for the type builder: the loading look, the scenes
 * and the currencies. Halvix::Settings loads the asset on first use and caches it until
 * Halvix::Clear.
 */
#include "foundation/HalvixSettings.h"

namespace HalvixGames {

void HalvixSettings::Describe(Engine::TypeBuilder<HalvixSettings>& t) {
    t.Name(std::string(kTypeName))
        .Field("loadingSprite", &HalvixSettings::loadingSprite)
        .Field("loadingColor", &HalvixSettings::loadingColor)
        .Field("permanentScenes", &HalvixSettings::permanentScenes)
        .Field("mainScene", &HalvixSettings::mainScene)
        .Field("initialScene", &HalvixSettings::initialScene)
        .Field("gameScene", &HalvixSettings::gameScene)
        .Field("metaScene", &HalvixSettings::metaScene)
        .Field("currencyScriptables", &HalvixSettings::currencyScriptables);
}

}  // namespace HalvixGames

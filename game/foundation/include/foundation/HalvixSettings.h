#pragma once
// The game settings asset, one per application, loaded from the resource "HalvixSettings": the loading
// screen's picture and tint, the scenes the scene service moves between, and the currency definitions.
// Authored in assets/resources/HalvixSettings.json; the game never writes it.

#include <string>
#include <utility>
#include <vector>

#include "engine/asset.h"
#include "engine/math.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "engine/ui.h"

namespace HalvixGames {

/// A scene of the application by its asset path ("scenes/Game.json"); its text form is the path.
struct SceneReference {
    static constexpr std::string_view kTypeName = "HalvixGames.SceneReference";

    std::string scenePath;

    /// The path, as authored.
    const std::string& ScenePath() const { return scenePath; }
    /// The scene's name: the path's last segment without its extension ("Game"); "" for an empty path.
    std::string SceneName() const { return Engine::SceneManager::SceneNameFromPath(scenePath); }
    /// True when no scene is named.
    bool empty() const { return scenePath.empty(); }
    const std::string& ToString() const { return scenePath; }
    friend bool operator==(const SceneReference&, const SceneReference&) = default;

    static void Describe(Engine::TypeBuilder<SceneReference>& t) {
        t.Name(std::string(kTypeName)).Field("scenePath", &SceneReference::scenePath);
    }
};

class HalvixSettings : public Engine::ScriptableObject {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.HalvixSettings";
    /// Resource name the locator loads it from.
    static constexpr std::string_view kResourceName = "HalvixSettings";

    /// Picture of the loading panel.
    const Engine::Sprite& LoadingSprite() const { return loadingSprite; }
    /// Tint of the loading panel's copied image.
    const Engine::Color& LoadingColor() const { return loadingColor; }
    /// Scenes that stay loaded (scene service).
    const std::vector<SceneReference>& PermanentScenes() const { return permanentScenes; }
    const SceneReference& MainScene() const { return mainScene; }
    const SceneReference& InitialScene() const { return initialScene; }
    const SceneReference& GameScene() const { return gameScene; }
    const SceneReference& MetaScene() const { return metaScene; }
    /// Currency definition assets in authored order (empty when none are listed). Held as the asset base
    /// type so this asset does not depend on the economy code; the currency service casts each entry.
    /// Entries may read null (missing or dead assets).
    const std::vector<Engine::Ref<Engine::ScriptableObject>>& CurrencyScriptables() const { return currencyScriptables; }
    /// Replaces the list (code-made settings and tests; services read it when they initialise).
    void SetCurrencyScriptables(std::vector<Engine::Ref<Engine::ScriptableObject>> list) { currencyScriptables = std::move(list); }

    static void Describe(Engine::TypeBuilder<HalvixSettings>& t);

private:
    Engine::Sprite loadingSprite;
    Engine::Color loadingColor = Engine::Color::white;
    std::vector<SceneReference> permanentScenes;
    SceneReference mainScene;
    SceneReference initialScene;
    SceneReference gameScene;
    SceneReference metaScene;
    std::vector<Engine::Ref<Engine::ScriptableObject>> currencyScriptables;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::SceneReference);
HX_REGISTER(HalvixGames::HalvixSettings);

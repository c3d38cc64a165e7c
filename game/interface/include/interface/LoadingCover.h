#pragma once
// The scene service's loading cover, played by the loading panel of the live panel service. The panel
// service installs it when it initialises; with no panel service, or none with a loading panel, the scene
// service finds no cover and loads uncovered. Main thread only.

#include "foundation/SceneService.h"

namespace HalvixGames {

class LoadingPanel;

class PanelLoadingCover final : public ILoadingCover {
public:
    /// The cover while a loading panel is live, else null (the scene service's cover source).
    static ILoadingCover* Current();
    /// The loading panel of the registered panel service, or null.
    static LoadingPanel* Panel();

    bool IsVisible() const override;
    /// Appear / Disappear with the panel's own delay and duration.
    void Show() override;
    void Hide() override;
};

}  // namespace HalvixGames

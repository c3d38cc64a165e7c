#include "interface/LoadingCover.h"

#include "foundation/Halvix.h"
#include "interface/LoadingPanel.h"
#include "interface/PanelService.h"

namespace HalvixGames {

LoadingPanel* PanelLoadingCover::Panel() {
    // Only a registered service is asked: the cover is looked up every frame of a load, also while scenes
    // are torn down, and must never create or search for one.
    if (!Halvix::HasService<PanelService>()) return nullptr;
    PanelService* service = Halvix::GetService<PanelService>();
    return service != nullptr ? service->Get<LoadingPanel>() : nullptr;
}

ILoadingCover* PanelLoadingCover::Current() {
    static PanelLoadingCover cover;
    return Panel() != nullptr ? &cover : nullptr;
}

bool PanelLoadingCover::IsVisible() const {
    const LoadingPanel* panel = Panel();
    return panel != nullptr && static_cast<const IPanel*>(panel)->IsVisible();
}

void PanelLoadingCover::Show() {
    if (LoadingPanel* panel = Panel()) static_cast<IPanel*>(panel)->Appear(std::nullopt, std::nullopt);
}

void PanelLoadingCover::Hide() {
    if (LoadingPanel* panel = Panel()) static_cast<IPanel*>(panel)->Disappear(std::nullopt, std::nullopt);
}

}  // namespace HalvixGames

#pragma once
// What `hairrun play` does around the game's menus: taps the home menu's play button for the autopilot, says
// in the account which menu and popup show and which game state the game is in, and says when no level
// started.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/object.h"

namespace HalvixGames {
class HomeMenu;
class IMenu;
class MenuService;
class GameService;
class IPanel;
class IPopup;
class PanelService;
class PopupService;
class VipOfferPopUp;
}  // namespace HalvixGames

namespace HairRun {

class MenuDriver {
public:
    /// tapPlay: tap the play button of each home menu once it shows, and the open-now button of a VIP offer
    /// (again each second while the video is refused) (the autopilot's finger).
    MenuDriver(bool tapPlay, bool verbose, std::FILE* out);
    ~MenuDriver();
    MenuDriver(const MenuDriver&) = delete;
    MenuDriver& operator=(const MenuDriver&) = delete;

    /// Once per frame after the engine step.
    void AfterFrame();
    /// The closing line of the account (when verbose).
    void Finish();

    /// True once the game state has been Playing.
    bool levelStarted() const { return levelStarted_; }
    /// Names of the menus shown, in order.
    const std::vector<std::string>& menusShown() const { return menusShown_; }

private:
    void Line(const std::string& text);
    void WatchPopups();
    /// Finds the game and menu services and follows them (each until it is found).
    [[gnu::noinline]] void LookUpServices();
    const HalvixGames::PanelService* LivePanels();
    void AcceptVipOffer();
    /// Taps the play button of a home menu that shows (once per home menu).
    void TapPlay();

    bool tapPlay_;
    bool verbose_;
    std::FILE* out_;
    Engine::Ref<HalvixGames::MenuService> menus_;
    Engine::Ref<HalvixGames::GameService> game_;
    Engine::Ref<HalvixGames::HomeMenu> tappedHome_;
    Engine::Ref<HalvixGames::IMenu> castMenu_;  // the current menu last cast, and its cast to a home menu
    HalvixGames::HomeMenu* castHome_ = nullptr;
    Engine::Ref<HalvixGames::PopupService> popups_;
    Engine::Ref<HalvixGames::PanelService> panels_;  // the registered one, asked for again once it is gone
    // Visible panels already told apart (the popups among them reported), so each is cast once.
    std::vector<Engine::Ref<HalvixGames::IPanel>> panelsSeen_;
    std::optional<std::uint64_t> popupsRevision_;  // the panels' state revision at the last look for popups
    // The last look for a VIP offer found none, or a hidden one (offerSeen_), at offerRevision_.
    std::optional<std::uint64_t> offerRevision_;
    const HalvixGames::VipOfferPopUp* offerSeen_ = nullptr;
    Engine::Ref<HalvixGames::VipOfferPopUp> offerHidden_;
    std::vector<Engine::Connection> connections_;
    std::vector<std::string> menusShown_;
    std::string lastState_;
    bool levelStarted_ = false;
    std::uint64_t servicesAt_ = ~std::uint64_t{0};  // the liveness revision at which both services were held
    double nextOfferTap_ = 0.0;  ///< game time of the next tap on a VIP offer
};

/// Strips the copy suffix from an object name ("NoInternetPopup(Clone)" -> "NoInternetPopup").
std::string DisplayName(std::string name);

}  // namespace HairRun

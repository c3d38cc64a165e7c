#include "menu_driver.h"

#include "engine/gameobject.h"
#include "engine/runtime.h"
#include "engine/text.h"
#include "engine/ui.h"
#include "foundation/GameService.h"
#include "foundation/Halvix.h"
#include "interface/BasePanel.h"
#include "interface/MenuService.h"
#include "interface/Menus.h"
#include "interface/PanelService.h"
#include "interface/PopupService.h"
#include "interface/VipOffers.h"
#include "run_driver.h"

namespace HairRun {

namespace {
const char* StateName(HalvixGames::GameState state) {
    static const char* names[] = {"Ready", "Playing", "Paused", "Won", "Failed", "Skipped"};
    const int i = static_cast<int>(state);
    return i >= 0 && i < 6 ? names[i] : "?";
}
}  // namespace

std::string DisplayName(std::string name) {
    constexpr std::string_view kSuffix = "(Clone)";
    while (name.size() >= kSuffix.size() && name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0)
        name.erase(name.size() - kSuffix.size());
    return name;
}

MenuDriver::MenuDriver(bool tapPlay, bool verbose, std::FILE* out) : tapPlay_(tapPlay), verbose_(verbose), out_(out) {}

MenuDriver::~MenuDriver() {
    for (Engine::Connection& c : connections_) c.Disconnect();
}

void MenuDriver::Line(const std::string& text) {
    if (verbose_) AccountLine(out_, text);
}

void MenuDriver::AfterFrame() {
    // Both services held live on until some object's liveness ends.
    if (const std::uint64_t liveness = Engine::Object::livenessRevision(); liveness != servicesAt_) [[unlikely]] {
        LookUpServices();
        servicesAt_ = game_ && menus_ ? liveness : ~std::uint64_t{0};
    }
    if (popupsRevision_ != HalvixGames::BasePanel::StateRevision()) WatchPopups();
    if (!tapPlay_) return;
    AcceptVipOffer();
    TapPlay();
}

void MenuDriver::LookUpServices() {
    if (!game_) [[unlikely]] {
        if (auto* game = Engine::FindAnyObjectOfType<HalvixGames::GameService>()) {
            game_ = game;
            connections_.push_back(game->OnGameStateChanged.Connect([this](HalvixGames::GameState state) {
                if (state == HalvixGames::GameState::Playing) levelStarted_ = true;
                const std::string name = StateName(state);
                if (name == lastState_) return;
                lastState_ = name;
                Line("game state " + name);
            }));
        }
    }
    if (!menus_) [[unlikely]] {
        if (auto* menus = Engine::FindAnyObjectOfType<HalvixGames::MenuService>()) {
            menus_ = menus;
            connections_.push_back(menus->OnMenuStateChanged.Connect([this](HalvixGames::IMenu* menu) {
                auto* component = dynamic_cast<Engine::Component*>(menu);
                const std::string name = component ? DisplayName(component->name()) : std::string("(menu)");
                menusShown_.push_back(name);
                Line("menu " + name + " shows");
            }));
        }
    }
}

void MenuDriver::TapPlay() {
    // The autopilot's finger taps play once the home menu is on screen (once per home menu).
    HalvixGames::MenuService* menus = menus_.get();
    if (menus == nullptr) return;
    // The cast is made once per current menu (it costs more than the rest of the frame's watching).
    HalvixGames::IMenu* current = menus->CurrentMenu();
    if (current != castMenu_.raw() || !castMenu_) {
        castMenu_ = current;
        castHome_ = dynamic_cast<HalvixGames::HomeMenu*>(current);
    }
    HalvixGames::HomeMenu* home = castHome_;
    if (home == nullptr || !home->IsVisible() || tappedHome_.get() == home) return;
    Engine::Button* button = home->backgroundButton.get();
    if (button == nullptr) return;
    tappedHome_ = home;
    const std::string name = button->gameObject()->name();
    Line("tap " + name);
    Engine::TapButton(name);
}

// The panel service's live list, which the popup service filters: read in place, as building the popup
// list each frame would cost more than the rest of the watching. Null without both services.
const HalvixGames::PanelService* MenuDriver::LivePanels() {
    if (!popups_) popups_ = Engine::FindAnyObjectOfType<HalvixGames::PopupService>();
    if (!popups_) return nullptr;
    if (!panels_ && HalvixGames::Halvix::HasService<HalvixGames::PanelService>()) {
        panels_ = HalvixGames::Halvix::GetService<HalvixGames::PanelService>();
        offerRevision_.reset();
    }
    return panels_.get();
}

void MenuDriver::WatchPopups() {
    // Every visible panel was told apart at the last look: until a panel shows or a list changes (a new
    // panel service lists its panels too), a look finds nothing new.
    const std::uint64_t revision = HalvixGames::BasePanel::StateRevision();
    if (popupsRevision_ == revision) return;
    const HalvixGames::PanelService* panels = LivePanels();
    if (panels == nullptr) return;
    popupsRevision_ = revision;
    for (const Engine::Ref<HalvixGames::IPanel>& ref : panels->Panels()) {
        HalvixGames::IPanel* panel = ref.get();
        if (panel == nullptr || !panel->IsVisible()) continue;
        bool seen = false;
        for (const auto& s : panelsSeen_) seen = seen || (s.raw() == panel && s.get() != nullptr);
        if (seen) continue;
        std::erase_if(panelsSeen_, [](const Engine::Ref<HalvixGames::IPanel>& s) { return !s; });
        panelsSeen_.emplace_back(panel);
        auto* popup = dynamic_cast<HalvixGames::IPopup*>(panel);
        if (popup == nullptr) continue;
        auto* component = dynamic_cast<Engine::Component*>(popup);
        Line("popup " + (component ? DisplayName(component->name()) : std::string("(popup)")) + " shows");
    }
}

void MenuDriver::AcceptVipOffer() {
    // The last live offer, as the popup service's Get finds it (every offer is a popup).
    // No offer, or a hidden one, stays so until a panel shows or a list changes (a new panel service lists
    // its panels too), or that offer goes, as an earlier one may then be the last.
    const std::uint64_t revision = HalvixGames::BasePanel::StateRevision();
    if (offerRevision_ == revision && offerHidden_.raw() == offerSeen_ && offerHidden_.get() == offerSeen_) return;
    const HalvixGames::PanelService* panels = LivePanels();
    if (panels == nullptr) return;
    auto* offer = panels->Get<HalvixGames::VipOfferPopUp>();
    const bool visible = offer != nullptr && static_cast<HalvixGames::IPanel*>(offer)->IsVisible();
    offerRevision_.reset();
    if (!visible) {
        offerRevision_ = revision;
        offerSeen_ = offer;
        offerHidden_ = offer;
    }
    if (!visible || offer->IsClicked() || offer->IsDone()) return;
    const double now = Engine::Time::timeAsDouble();
    if (now < nextOfferTap_ || offer->OpenNowButton() == nullptr) return;
    nextOfferTap_ = now + 1.0;
    const std::string name = offer->OpenNowButton()->gameObject()->name();
    Line("tap " + name);
    Engine::TapButton(name);
}

void MenuDriver::Finish() {
    if (!verbose_ || out_ == nullptr || !game_) return;
    if (!levelStarted_) std::fprintf(out_, "account: no level started (game state %s)\n", lastState_.empty() ? "Ready" : lastState_.c_str());
}

}  // namespace HairRun

/*
 * Watches the play-screen widgets from frame to frame and writes a line when one appears, goes or
 * is used. AfterFrame first asks Quiet, which compares stored revisions and flags with the present
 * ones, and runs the full Look only when something may have changed. Look refreshes the weak
 * references, reports the differences and stores the state Quiet will compare next time. The shop
 * is different: WatchShop connects to its events once, and those handlers write their lines
 * without waiting for Look.
 */
#include "interface_reporter.h"

#include "engine/gameobject.h"
#include "engine/ui.h"
#include "economy/Currency.h"
#include "engine/text.h"
#include "foundation/Halvix.h"
#include "interface/LevelProgressStrip.h"
#include "interface/Shop.h"
#include "interface/PlayWidgets.h"
#include "runner/BasePlayerController.h"
#include "run_driver.h"

namespace HairRun {

InterfaceReporter::InterfaceReporter(bool verbose, std::FILE* out) : verbose_(verbose), out_(out) {}

InterfaceReporter::~InterfaceReporter() {
    // The handlers capture this, so they are cut before the reporter's memory goes.
    for (Engine::Connection& c : connections_) c.Disconnect();
}

void InterfaceReporter::Line(const std::string& text) { AccountLine(out_, text); }

// Walks the layout's children in order and joins their parts with single spaces. A child with
// neither indicator component adds nothing. Two level slots numbered 1 and 2, with the first on
// the current sprite, give "1* 2".
std::string InterfaceReporter::DescribeStrip(const HalvixGames::ThemePanelController& strip) {
    const Engine::Transform* layout = strip.LayoutParent();
    if (layout == nullptr || layout->childCount() == 0) return {};
    std::string text;
    const auto add = [&text](const std::string& part) { text += (text.empty() ? "" : " ") + part; };
    for (const Engine::Transform* child : layout->children()) {
        const Engine::GameObject* go = child->gameObject();
        if (const auto* theme = go->GetComponent<HalvixGames::ThemeIndicatorController>()) {
            add("[" + (theme->ThemeImage() != nullptr ? theme->ThemeImage()->spriteName() : std::string("?")) + "]");
        } else if (const auto* slot = go->GetComponent<HalvixGames::LevelIndicatorController>()) {
            const Engine::TextLabel* number = slot->IndicatorText();
            const Engine::Image* background = slot->BackgroundImage();
            // The slot does not say itself that it is current: it counts as such when its
            // background is enabled and shows the strip's current-level sprite.
            const bool current = background != nullptr && background->enabled() &&
                                 background->sprite() == strip.CurrentLevelSprite();
            // The star goes with a number only; a slot without text gives its icon's name, or "?"
            // without an image.
            if (number != nullptr && !number->text().empty())
                add(number->text() + (current ? "*" : ""));
            else
                add(slot->IndicatorImage() != nullptr ? slot->IndicatorImage()->spriteName() : std::string("?"));
        }
    }
    return text;
}

bool InterfaceReporter::Quiet() const {
    if (settledAt_ != Engine::Object::livenessRevision()) return false;
    // With no hint held, there is still work when one was seen, since its removal must be told, or
    // when a live one might be found.
    if (!swipeHeld_ && (swipeSeen_ || swipes_.MayFind())) return false;
    if (!boosterHeld_ && boosters_.MayFind()) return false;
    // The runner (alive while settledAt_ holds) carries what it did until a booster gives a carrier.
    return carrierAt_ == HalvixGames::CarrierBooster::CarrierRevision();
}

void InterfaceReporter::AfterFrame() {
    if (!verbose_) return;
    if (Quiet()) [[likely]] return;
    Look();
}

void InterfaceReporter::Look() {
    // Read before the look-ups, so if the revision moves during this look the stored value is
    // already behind and the next frame looks again.
    const std::uint64_t liveness = Engine::Object::livenessRevision();
    // The swipe hint leaves once play starts (each game scene has its own).
    // Most frames change nothing here: the branches that report are marked so, to keep the checks compact.
    if (swipe_.get() != nullptr) {
    } else if (auto* swipe = swipes_.MayFind() ? swipes_.Find() : nullptr) [[unlikely]] {
        swipe_ = swipe;
        swipeSeen_ = true;
    } else if (swipeSeen_) [[unlikely]] {
        Line("swipe hint removed");
        swipeSeen_ = false;
    }
    // The carrier booster: offered while its button lives; claimed once the runner carries its carrier.
    if (booster_.get() == nullptr && boosters_.MayFind()) [[unlikely]] {
        auto* booster = boosters_.Find();
        // The first two levels destroy the button as it wakes.
        if (booster != nullptr && !booster->gameObject()->isPendingDestroy()) {
            // Held only when the button is going to stay; otherwise booster_ remains empty and a
            // later look asks again.
            booster_ = booster;
            Line("carrier booster offered");
        }
    }
    if (!runner_) runner_ = Engine::FindAnyObjectOfType<HalvixGames::PlayerController>();
    HalvixGames::PlayerController* runner = runner_.get();
    // Stored together with the carrier reading below, because Quiet trusts boosterCarried_ only
    // while this revision is unchanged.
    carrierAt_ = HalvixGames::CarrierBooster::CarrierRevision();
    const bool carried = runner != nullptr && runner->GetCarrierBooster().CarrierController() != nullptr;
    // Only the change from not carrying to carrying is told. A runner that is gone or carries
    // nothing resets the flag, so the next claim is told again.
    if (carried && !boosterCarried_) [[unlikely]] Line("carrier booster claimed: the runner carries a carrier");
    boosterCarried_ = carried;
    // The level strip, once the theme service has built it.
    if (!stripReported_) [[unlikely]] {
        if (!strip_) strip_ = Engine::FindAnyObjectOfType<HalvixGames::ThemePanelController>();
        if (const HalvixGames::ThemePanelController* strip = strip_.get()) {
            const std::string text = DescribeStrip(*strip);
            if (!text.empty()) {
                Line("level strip " + text);
                // Set only after a non-empty text, so an unbuilt strip is tried again. It is not
                // reset, so the strip is told once per reporter.
                stripReported_ = true;
            }
        }
    }
    if (shop_.get() == nullptr) [[unlikely]] WatchShop();
    swipeHeld_ = swipe_.get() != nullptr;
    boosterHeld_ = booster_.get() != nullptr;
    // All ones stands for "not settled": while the runner, the strip's line or the shop is
    // lacking, Quiet stays false and each frame looks.
    settledAt_ = runner_.get() != nullptr && stripReported_ && shop_.get() != nullptr ? liveness : ~std::uint64_t{0};
}

void InterfaceReporter::WatchShop() {
    HalvixGames::ShopPanelController* shop = Engine::FindAnyObjectOfType<HalvixGames::ShopPanelController>();
    if (shop == nullptr) return;
    // Holding the shop stops Look from calling here again, which would connect the handlers twice
    // to one shop and double its lines.
    shop_ = shop;
    connections_.push_back(shop->OpenChanged().Connect([this](bool open) { Line(open ? "shop opens" : "shop closes"); }));
    connections_.push_back(shop->ItemBought().Connect([this](HalvixGames::BaseUpgradeableObject* item, std::string_view how) {
        std::string text = "shop: " + item->ObjectID();
        // The way of buying arrives as a word. For an item X, "epic ad" gives "shop: X unlocked by
        // a rewarded ad" with no balance, while "money" and "ad" also get the money now held, if
        // that currency is found.
        if (how == "money")
            text += " bought with money for " + Engine::ToText(item->Price());
        else if (how == "ad")
            text += " bought by a rewarded ad";
        else if (how == "epic ad")
            text += " unlocked by a rewarded ad";
        else
            text += " chosen";
        const auto* currencies = HalvixGames::Halvix::GetService<HalvixGames::CurrencyService>();
        const HalvixGames::HalvixCurrency* money = currencies != nullptr ? currencies->GetCurrency("Money") : nullptr;
        if (money != nullptr && how != "choice" && how != "epic ad") text += ", money now " + Engine::ToText(money->Currency());
        Line(text);
    }));
}

}  // namespace HairRun

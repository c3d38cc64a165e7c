/*
 * Writes account lines for the theme a level plays in and for what its runner wears. AfterFrame
 * calls Look while the engine's liveness revision differs from the one at which both services were
 * held. Look finds the services through Halvix and connects to the worn-changed event, whose
 * handler ends in Report, so later changes of clothes come by the event and not by the frame
 * check.
 */
#include "cosmetics_reporter.h"

#include "economy/CharacterUpgradeService.h"
#include "economy/Themes.h"
#include "engine/text.h"
#include "foundation/Halvix.h"
#include "run_driver.h"

namespace HairRun {

CosmeticsReporter::~CosmeticsReporter() { connection_.Disconnect(); }

void CosmeticsReporter::AfterFrame() {
    if (!verbose_) return;
    const std::uint64_t liveness = Engine::Object::livenessRevision();
    if (liveness != bothAt_) [[unlikely]] Look(liveness);
}

void CosmeticsReporter::Look(std::uint64_t liveness) {
    using HalvixGames::CharacterUpgradeService;
    // The revision is stored only with both weak references live. Until then every verbose frame
    // looks again.
    if (themes_.get() != nullptr && service_.get() != nullptr) {
        bothAt_ = liveness;
        return;
    }
    if (themes_.get() == nullptr) ReportTheme();
    if (service_.get() != nullptr || !HalvixGames::Halvix::HasService<CharacterUpgradeService>()) return;
    CharacterUpgradeService* service = HalvixGames::Halvix::GetService<CharacterUpgradeService>();
    if (service == nullptr || service->UpgradeableObjectControllers().empty()) return;  // no runner dressed yet
    service_ = service;
    // Cleared so that a new service's first summary is printed even when it equals the last one.
    last_.clear();
    connection_.Disconnect();
    connection_ = service->WornChanged().Connect([this] {
        if (const CharacterUpgradeService* s = service_.get()) Report(*s);
    });
    Report(*service);
}

void CosmeticsReporter::ReportTheme() {
    using HalvixGames::ThemeService;
    if (themes_.get() != nullptr || !HalvixGames::Halvix::HasService<ThemeService>()) return;
    ThemeService* themes = HalvixGames::Halvix::GetService<ThemeService>();
    const HalvixGames::ThemeOrderItem* theme = themes ? themes->CurrentThemeOrderItem() : nullptr;
    if (theme == nullptr) return;  // not applied yet
    // Held only once a theme is there; an earlier try leaves themes_ empty, so the next Look asks
    // again.
    themes_ = themes;
    const HalvixGames::ThemeColorSettingsScriptable* set = themes->CurrentThemeColorSettingsScriptable();
    AccountLine(out_, Engine::Format("theme {0}, colour set {1} ({2} of {3})", theme->ThemeName(), set ? set->name() : "none",
                                     themes->Information().currentLevelNumber, themes->Information().totalNumberOfLevels));
}

void CosmeticsReporter::Report(const HalvixGames::CharacterUpgradeService& service) {
    const std::string text = "runner wears " + service.WornSummary();
    // A notice that leaves the summary unchanged prints nothing.
    if (text == last_) return;
    last_ = text;
    AccountLine(out_, text);
}

}  // namespace HairRun

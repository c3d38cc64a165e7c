/*
 * Watches the loading panel, the scene service and the quality level, and writes an account line
 * when one of them changes. AfterFrame compares a few stored numbers with the current ones and
 * calls Look only when one differs. Look finds the objects it lacks, writes the panel and quality
 * lines, and stores the liveness revision at which it held everything. Scene lines come from a
 * handler that Look has connected to the service's event, so they do not wait for the frame check.
 */
#include "scene_reporter.h"

#include "engine/gameobject.h"
#include "engine/quality.h"
#include "engine/scene.h"
#include "foundation/Halvix.h"
#include "foundation/OptimizationService.h"
#include "foundation/SceneService.h"
// The game's first scene holds the panel service and its loading panel: including them registers them.
#include "interface/LoadingCover.h"
#include "interface/LoadingPanel.h"
#include "interface/PanelService.h"

namespace HairRun {

GameSceneReporter::GameSceneReporter(bool verbose, std::FILE* out) : verbose_(verbose), out_(out) {}

// The handler captures this, so it must be disconnected before the reporter goes.
GameSceneReporter::~GameSceneReporter() { loaded_.Disconnect(); }

// Reached only when verbose, because AfterFrame returns first otherwise and the handler is
// connected from Look. The stream is not checked for null here.
void GameSceneReporter::Line(const std::string& text) {
    std::fprintf(out_, "hairrun: %s\n", text.c_str());
    std::fflush(out_);
}

// The frame's checks stay together in AfterFrame; what runs only on a change is kept out of its way.
void GameSceneReporter::FollowSceneService() {
    // Drops the connection to an earlier service first, so that following a new one never leaves
    // two handlers writing.
    loaded_.Disconnect();
    if (auto* service = Engine::FindAnyObjectOfType<HalvixGames::SceneService>()) {
        service_ = service;
        loaded_ = service->OnSceneLoaded.Connect([this](Engine::Scene& scene) {
            HalvixGames::SceneService* s = service_.get();
            // Scenes that the service is not loading itself are passed over; a match on either
            // path or name counts.
            if (s == nullptr || !(s->IsSceneLoading(scene.path()) || s->IsSceneLoading(scene.name()))) return;
            const bool covered = HalvixGames::PanelLoadingCover::Current() != nullptr &&
                                 HalvixGames::PanelLoadingCover::Current()->IsVisible();
            Line("scene " + scene.name() + " loaded by the scene service into slot " +
                 std::to_string(s->ActiveScenes().size()) +
                 (covered ? ", behind the loading panel" : ", with no loading panel up"));
        });
    }
}

void GameSceneReporter::QualityLine(int level) {
    // quality_ still holds the previous level here, or nothing on the first call, and that picks
    // the wording. It must be updated after the line is written.
    Line(std::string(quality_ ? "quality level changed to " : "quality level ") + Engine::QualitySettings::CurrentLevelName() +
         " (" + std::to_string(level) + ") by the adaptive-quality service");
    quality_ = level;
}

void GameSceneReporter::AfterFrame() {
    if (!verbose_) return;
    // An empty quality_ never equals an int, so the full look runs every frame until a level has
    // been told.
    if (settledAt_ == Engine::Object::livenessRevision() && panelRevision_ == HalvixGames::BasePanel::StateRevision() &&
        quality_ == Engine::QualitySettings::GetQualityLevel()) [[likely]]
        return;
    Look();
}

void GameSceneReporter::Look() {
    // Read before the look-ups: if the revision moves during the look, the older value is stored
    // and the next frame looks again.
    const std::uint64_t liveness = Engine::Object::livenessRevision();
    if (!service_) FollowSceneService();

    if (!panel_) panel_ = HalvixGames::PanelLoadingCover::Panel();
    const HalvixGames::LoadingPanel* panel = panel_.get();
    // The flag changes only with the panels' state revision; the panel itself may go or change.
    const std::uint64_t revision = HalvixGames::BasePanel::StateRevision();
    if (panel != panelRead_ || revision != panelRevision_) {
        panelRead_ = panel;
        panelRevision_ = revision;
        // No panel reads as not visible, so a panel that goes while shown is still reported as
        // hidden.
        panelReadVisible_ = panel != nullptr && static_cast<const HalvixGames::IPanel*>(panel)->IsVisible();
    }
    const bool visible = panelReadVisible_;
    if (visible != panelVisible_) {
        panelVisible_ = visible;
        Line(visible ? "loading panel shown" : "loading panel hidden");
    }

    if (!optimization_) optimization_ = Engine::FindAnyObjectOfType<HalvixGames::OptimizationService>();
    HalvixGames::OptimizationService* optimization = optimization_.get();
    if (optimization != nullptr && optimization->IsInitialized()) {
        const int level = Engine::QualitySettings::GetQualityLevel();
        if (!quality_ || *quality_ != level) QualityLine(level);
    }
    // If anything is still missing, the stored revision goes back to all ones, so the next frame
    // searches again.
    const bool held = service_ && panel != nullptr && panel_.get() == panel && optimization != nullptr &&
                      optimization->IsInitialized() && quality_.has_value();
    settledAt_ = held ? liveness : ~std::uint64_t{0};
}

}  // namespace HairRun

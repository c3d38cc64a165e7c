/*
 * Prints one line when a scene's level is up and one when the game is won or lost. LookUp fetches
 * the services at construction and after each scene load; AfterFrame then calls Look until the
 * held service has been reported, and after that only when the liveness revision moves.
 */
#include "level_reporter.h"

#include "engine/gameobject.h"
#include "engine/scene.h"
#include "foundation/GameService.h"
#include "foundation/LevelService.h"
#include "foundation/Levels.h"

namespace HairRun {

LevelReporter::LevelReporter(std::FILE* out)
    : out_(out),
      loaded_(Engine::SceneManager::sceneLoaded().Connect([this](Engine::Scene&, Engine::LoadSceneMode) { LookUp(); })) {
    // The event covers later loads only; this finds services in scenes already loaded.
    LookUp();
}

void LevelReporter::LookUp() {
    service_ = Engine::FindAnyObjectOfType<HalvixGames::LevelService>();
    // Forgets the settled revision, or a newly found service could be passed over while the
    // revision stood still.
    doneAt_ = ~std::uint64_t{0};
    game_ = Engine::FindAnyObjectOfType<HalvixGames::GameService>();
}

bool LevelReporter::ended() {
    // Latched, so the answer stays true after the game service is gone.
    if (ended_) return true;
    if (!game_) game_ = Engine::FindAnyObjectOfType<HalvixGames::GameService>();  // an index look-up, cheap
    const HalvixGames::GameService* game = game_.get();
    if (game == nullptr || !(game->IsGameWon() || game->IsGameFailed())) return false;
    ended_ = true;
    if (out_ != nullptr) {
        std::fprintf(out_, "hairrun: level %s\n", game->IsGameWon() ? "won" : "failed");
        std::fflush(out_);
    }
    return true;
}

void LevelReporter::AfterFrame() {
    const std::uint64_t liveness = Engine::Object::livenessRevision();
    if (liveness != doneAt_) [[unlikely]] Look(liveness);
}

void LevelReporter::Look(std::uint64_t liveness) {
    HalvixGames::LevelService* service = service_.get();
    if (service == nullptr) return;
    if (service == reportedFor_.get()) {
        doneAt_ = liveness;
        return;
    }
    HalvixGames::ILevel* level = service->CurrentLevel();
    auto* controller = dynamic_cast<HalvixGames::TemplateLevelController*>(service->CurrentLevelController());
    // A template controller exists before its content, so its level reference is checked too; for
    // other controllers being there is enough.
    const bool up = controller != nullptr ? controller->CurrentLevelRef() != nullptr
                                          : service->CurrentLevelController() != nullptr;
    if (level == nullptr || !up) return;
    // Set before the output check, so reported() also works without an output.
    reported_ = true;
    reportedFor_ = service_;
    if (out_ == nullptr) return;
    std::fprintf(out_, "hairrun: level %s (number %d) loaded\n", level->ID().c_str(), service->CurrentLevelNumber());
    std::fflush(out_);
}

}  // namespace HairRun

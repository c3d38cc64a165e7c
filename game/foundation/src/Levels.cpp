/*
 * Describes the serialized fields of the level types and loads or unloads the current level,
 * either as an instantiated template or as a scene of its own. The template path finishes inside
 * the call: it creates or destroys the object and then reports to LevelService. The scene path
 * goes through a LevelSceneSlot, which subscribes to SceneService, starts the scene change and
 * reports once an event for its own path arrives. A slot must be loaded before it is unloaded,
 * because the unload handler compares and reports the path and level that Load stored.
 */
#include "foundation/Levels.h"

#include <any>

#include "engine/log.h"
#include "engine/transform.h"
#include "foundation/Halvix.h"
#include "foundation/LevelService.h"
#include "foundation/SceneService.h"

namespace HalvixGames {

void DescribeEnum(Engine::EnumBuilder<VipHairType>& e) {
    e.Name(std::string(kVipHairTypeName))
        .Value("AfroHairVip", VipHairType::AfroHairVip)
        .Value("PaintingVip", VipHairType::PaintingVip);
}

void BaseLevel::Describe(Engine::TypeBuilder<BaseLevel>& t) {
    t.Name(std::string(kTypeName))
        .Field("id", &BaseLevel::id)
        .Field("canRepeat", &BaseLevel::canRepeat)
        .Field("vipHair", &BaseLevel::vipHair)
        .Field("vipHairType", &BaseLevel::vipHairType)
        .Field("unlockHairSkin", &BaseLevel::unlockHairSkin)
        .Field("hasPermanentAccessoryRewardedObject", &BaseLevel::hasPermanentAccessoryRewardedObject);
}

void TemplateLevel::Describe(Engine::TypeBuilder<TemplateLevel>& t) {
    t.Name(std::string(kTypeName)).Base<BaseLevel>().Field("levelTemplate", &TemplateLevel::levelTemplate);
}

void SceneLevel::Describe(Engine::TypeBuilder<SceneLevel>& t) {
    t.Name(std::string(kTypeName))
        .Base<BaseLevel>()
        .Field("scene", &SceneLevel::scene)
        .Field("hairDataSO", &SceneLevel::hairDataSO);
}

void TemplateLevelController::LoadLevel() {
    TemplateLevel* level = CurrentLevel();
    if (level == nullptr) {
        Engine::Debug::LogError("TemplateLevelController: there is no level to load.");
        return;
    }
    Engine::Template* content = level->LevelTemplate();
    if (content == nullptr) {
        Engine::Debug::LogError("TemplateLevelController: level '" + level->ID() + "' has no level template.");
        return;
    }
    // The new object is parented to this controller's transform, and the reference kept on the
    // next line is what UnloadLevel later destroys.
    Engine::GameObject* created = Engine::Instantiate(content, transform());
    currentLevelRef_ = created;
    if (LevelService* service = Halvix::GetService<LevelService>())
        service->LevelLoaded(level, std::any(created));
}

void TemplateLevelController::UnloadLevel() {
    // The object is destroyed before LevelUnLoaded is reported, so listeners run with the level
    // content already gone. With nothing loaded the destroy is skipped but the report is still
    // made.
    if (Engine::GameObject* created = currentLevelRef_.get()) Engine::DestroyImmediate(created);
    currentLevelRef_ = nullptr;
    if (LevelService* service = Halvix::GetService<LevelService>()) service->LevelUnLoaded(CurrentLevel());
}

void LevelSceneSlot::Load(BaseLevel* level, std::string path, std::string_view owner) {
    SceneService* scenes = Halvix::GetService<SceneService>();
    if (scenes == nullptr) {
        Engine::Debug::LogError(std::string(owner) + ": there is no scene service; the level scene is not loaded.");
        return;
    }
    // Both members must be set before LoadScene runs, since the handler below reads them when the
    // event comes.
    path_ = std::move(path);
    level_ = level;
    loaded_ = scenes->OnSceneLoaded.Connect([this](Engine::Scene& scene) {
        // The event covers scenes other than this one, so other paths are ignored and the
        // connection stays open until the right scene arrives. Disconnecting then makes it one
        // report per load.
        if (scene.path() != path_) return;
        loaded_.Disconnect();
        if (LevelService* service = Halvix::GetService<LevelService>()) service->LevelLoaded(level_.get(), std::any(&scene));
    });
    // Started after the handler is connected, so the event is caught even if it is raised during
    // this call.
    scenes->LoadScene(path_, 1, true);
}

void LevelSceneSlot::Unload(std::string_view owner) {
    SceneService* scenes = Halvix::GetService<SceneService>();
    if (scenes == nullptr) {
        Engine::Debug::LogError(std::string(owner) + ": there is no scene service; the level scene stays.");
        return;
    }
    // The level counts as unloaded when the event for path_ arrives, not when Unload returns.
    unloaded_ = scenes->OnSceneUnLoaded.Connect([this](Engine::Scene& scene) {
        if (scene.path() != path_) return;
        unloaded_.Disconnect();
        if (LevelService* service = Halvix::GetService<LevelService>()) service->LevelUnLoaded(level_.get());
    });
    // The level scene is not named here: the switch to the game scene is what is expected to
    // remove it.
    scenes->LoadGameScene(true);
}

void SceneLevelController::LoadLevel() {
    SceneLevel* level = CurrentLevel();
    if (level == nullptr) {
        Engine::Debug::LogError("SceneLevelController: there is no level to load.");
        return;
    }
    slot_.Load(level, level->Scene().ScenePath(), "SceneLevelController");
}

void SceneLevelController::UnloadLevel() { slot_.Unload("SceneLevelController"); }

void SceneLevelController::OnDestroy() {
    // The scene service outlives this controller; its events must not call into a destroyed one.
    slot_.Disconnect();
}

}  // namespace HalvixGames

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
    Engine::GameObject* created = Engine::Instantiate(content, transform());
    currentLevelRef_ = created;
    if (LevelService* service = Halvix::GetService<LevelService>())
        service->LevelLoaded(level, std::any(created));
}

void TemplateLevelController::UnloadLevel() {
    if (Engine::GameObject* created = currentLevelRef_.get()) Engine::DestroyImmediate(created);
    currentLevelRef_ = nullptr;
    if (LevelService* service = Halvix::GetService<LevelService>()) service->LevelUnLoaded(CurrentLevel());
}

void SceneLevelController::LoadLevel() {
    SceneLevel* level = CurrentLevel();
    if (level == nullptr) {
        Engine::Debug::LogError("SceneLevelController: there is no level to load.");
        return;
    }
    SceneService* scenes = Halvix::GetService<SceneService>();
    if (scenes == nullptr) {
        Engine::Debug::LogError("SceneLevelController: there is no scene service; the level scene is not loaded.");
        return;
    }
    currentLevelRef_ = level->Scene().ScenePath();
    loadedConnection_ = scenes->OnSceneLoaded.Connect([this](Engine::Scene& s) { OnSceneLoaded(s); });
    scenes->LoadScene(currentLevelRef_, 1, true);
}

void SceneLevelController::OnSceneLoaded(Engine::Scene& scene) {
    if (scene.path() != currentLevelRef_) return;
    loadedConnection_.Disconnect();
    if (LevelService* service = Halvix::GetService<LevelService>())
        service->LevelLoaded(CurrentLevel(), std::any(&scene));
}

void SceneLevelController::UnloadLevel() {
    SceneService* scenes = Halvix::GetService<SceneService>();
    if (scenes == nullptr) {
        Engine::Debug::LogError("SceneLevelController: there is no scene service; the level scene stays.");
        return;
    }
    unloadedConnection_ = scenes->OnSceneUnLoaded.Connect([this](Engine::Scene& s) { OnSceneUnLoaded(s); });
    scenes->LoadGameScene(true);
}

void SceneLevelController::OnSceneUnLoaded(Engine::Scene& scene) {
    if (scene.path() != currentLevelRef_) return;
    unloadedConnection_.Disconnect();
    if (LevelService* service = Halvix::GetService<LevelService>()) service->LevelUnLoaded(CurrentLevel());
}

void SceneLevelController::OnDestroy() {
    // The scene service outlives this controller; its events must not call into a destroyed one.
    loadedConnection_.Disconnect();
    unloadedConnection_.Disconnect();
}

}  // namespace HalvixGames

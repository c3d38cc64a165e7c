#pragma once
// Level definitions (authored data assets) and the level controllers that turn the chosen level into live
// content in the game scene. A level is either a template copied under the controller or a scene of its
// own loaded into slot 1 by the scene service.

#include <cstdint>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>

#include "engine/asset.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "engine/template.h"
#include "foundation/HalvixSettings.h"

namespace HalvixGames {

enum class VipHairType : std::int32_t { AfroHairVip = 0, PaintingVip = 1 };
inline constexpr std::string_view kVipHairTypeName = "HalvixGames.LevelSystem.VipHairType";
void DescribeEnum(Engine::EnumBuilder<VipHairType>& e);

/// What the rest of the game reads of a level.
class ILevel {
public:
    virtual ~ILevel() = default;
    virtual const std::string& ID() const = 0;
    virtual bool CanRepeat() const = 0;
    virtual bool VipHair() const = 0;
    virtual HalvixGames::VipHairType VipHairType() const = 0;
};

/// An authored level. Shared, read-only asset apart from the run-time hair-skin flag.
class BaseLevel : public Engine::ScriptableObject, public ILevel {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.LevelSystem.BaseLevel";

    const std::string& ID() const override { return id; }
    bool CanRepeat() const override { return canRepeat; }
    bool HasPermanentAccessoryRewardedObject() const { return hasPermanentAccessoryRewardedObject; }
    bool VipHair() const override { return vipHair; }
    HalvixGames::VipHairType VipHairType() const override { return vipHairType; }
    bool UnlockHairSkin() const { return unlockHairSkin; }
    /// Written by the hair-skin schedule; changes the loaded asset in memory only.
    void SetUnlockHairSkin(bool value) { unlockHairSkin = value; }

    static void Describe(Engine::TypeBuilder<BaseLevel>& t);

protected:
    std::string id;
    bool canRepeat = false;
    bool vipHair = false;
    HalvixGames::VipHairType vipHairType = HalvixGames::VipHairType::AfroHairVip;
    bool unlockHairSkin = false;
    bool hasPermanentAccessoryRewardedObject = false;
};

/// A level whose content is an object template.
class TemplateLevel : public BaseLevel {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.LevelSystem.TemplateLevel";
    /// The content template (not owned); null when missing.
    Engine::Template* LevelTemplate() const { return levelTemplate.get(); }
    static void Describe(Engine::TypeBuilder<TemplateLevel>& t);

private:
    Engine::Ref<Engine::Template> levelTemplate;
};

/// A level that is a scene of its own.
class SceneLevel : public BaseLevel {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.LevelSystem.SceneLevel";
    const SceneReference& Scene() const { return scene; }
    /// The level's hair data asset (held by its base type so levels do not depend on the hair code).
    Engine::ScriptableObject* HairDataSO() const { return hairDataSO.get(); }
    static void Describe(Engine::TypeBuilder<SceneLevel>& t);

private:
    SceneReference scene;
    Engine::Ref<Engine::ScriptableObject> hairDataSO;
};

/// The component that shows a chosen level.
class ILevelController {
public:
    virtual ~ILevelController() = default;
    /// The level kind this controller shows.
    virtual std::type_index LevelType() const = 0;
    /// Takes the level to show (not owned). A level of another kind is refused (error logged) and
    /// leaves the controller without a level.
    virtual void Initialize(ILevel* level) = 0;
    virtual void LoadLevel() = 0;
    virtual void UnloadLevel() = 0;
};

/// Base of the controllers of one level kind T.
template <class T>
class BaseLevelController : public Engine::Component, public ILevelController {
public:
    /// The level shown (weak); null before Initialize or after a refused one.
    T* CurrentLevel() const { return currentLevel_.get(); }
    std::type_index LevelType() const override { return std::type_index(typeid(T)); }
    void Initialize(ILevel* level) override {
        currentLevel_ = nullptr;
        if (level == nullptr) return;
        T* typed = dynamic_cast<T*>(level);
        if (typed == nullptr) {
            Engine::Debug::LogError(std::string("Invalid cast: the level '") + level->ID() + "' is not a " +
                                    std::string(T::kTypeName) + "; the level is not shown.");
            return;
        }
        currentLevel_ = typed;
    }

private:
    Engine::Ref<T> currentLevel_;
};

/// Shows a template level as a child of its own object.
class TemplateLevelController : public BaseLevelController<TemplateLevel> {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.LevelSystem.TemplateLevelController";
    /// Copies the level's template under this object and reports it loaded; a missing template logs one
    /// error and loads nothing.
    void LoadLevel() override;
    /// Destroys the copy and reports the level unloaded.
    void UnloadLevel() override;
    /// The live copy, or null.
    Engine::GameObject* CurrentLevelRef() const { return currentLevelRef_.get(); }
    static void Describe(Engine::TypeBuilder<TemplateLevelController>& t) { t.Name(std::string(kTypeName)); }

private:
    Engine::Ref<Engine::GameObject> currentLevelRef_;
};

/// The scene of a level shown in slot 1: loaded through the scene service behind the loading panel, and
/// reported to the level service when it is up (Load) or gone after the game scene's reload (Unload). Only
/// that scene's events count. Owned by a level controller; its connections end with it.
class LevelSceneSlot {
public:
    /// Loads the scene at path for level (weak). Without a scene service: an error line naming owner.
    void Load(BaseLevel* level, std::string path, std::string_view owner);
    /// Reloads the game scene (reload advertisement allowed). Without a scene service: an error line.
    void Unload(std::string_view owner);
    /// Path of the level scene.
    const std::string& path() const { return path_; }
    void Disconnect() {
        loaded_.Disconnect();
        unloaded_.Disconnect();
    }

private:
    std::string path_;
    Engine::Ref<BaseLevel> level_;
    Engine::ScopedConnection loaded_;
    Engine::ScopedConnection unloaded_;
};

/// Shows a scene level in slot 1 through the scene service.
class SceneLevelController : public BaseLevelController<SceneLevel> {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.LevelSystem.SceneLevelController";
    /// Asks the scene service to load the level's scene into slot 1 behind the loading panel.
    void LoadLevel() override;
    /// Reloads the game scene (reload advertisement allowed); reports the unload when the level scene goes.
    void UnloadLevel() override;
    /// Path of the level scene being shown.
    const std::string& CurrentLevelRef() const { return slot_.path(); }
    static void Describe(Engine::TypeBuilder<SceneLevelController>& t) { t.Name(std::string(kTypeName)); }

protected:
    void OnDestroy() override;

private:
    LevelSceneSlot slot_;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::BaseLevel);
HX_REGISTER(HalvixGames::TemplateLevel);
HX_REGISTER(HalvixGames::SceneLevel);
HX_REGISTER(HalvixGames::TemplateLevelController);
HX_REGISTER(HalvixGames::SceneLevelController);

#pragma once
// The level system: keeps the saved level number, resolves the active level set from the framework setting
// activeGameSetup, chooses the level for the number and hands it to the single level controller under the
// service. A fresh service in every game scene chooses again from the saved number.

#include <any>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/event.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "foundation/BaseService.h"
#include "foundation/LevelSets.h"
#include "foundation/Levels.h"

namespace HalvixGames {

class ILevelService {
public:
    virtual ~ILevelService() = default;
    virtual LevelSetData* CurrentLevelSet() = 0;
    virtual int CurrentLevelNumber() const = 0;
    virtual void SetCurrentLevelNumber(int value) = 0;
    virtual ILevel* CurrentLevel() const = 0;
    virtual bool IsLevelReady() const = 0;
    virtual void SetLevelIndex(int levelIndex) = 0;
    virtual void SetLevelId(std::string_view levelId) = 0;
    virtual void SetLevel() = 0;
    virtual void SetController() = 0;
    virtual void LoadLevel() = 0;
    virtual void UnloadLevel() = 0;
};

class LevelService : public BaseService<LevelService>, public ILevelService {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.LevelSystem.LevelService";
    /// Seed of the first block of repeated levels; each later block adds kRepeatSeedStep.
    static constexpr int kRepeatSeedBase = 23454;
    static constexpr int kRepeatSeedStep = 17;

    /// (level, level reference): the created object (GameObject*) of a template level or the loaded
    /// Engine::Scene* of a scene level. Subscribe at any time; raised synchronously.
    Engine::Event<ILevel*, const std::any&> OnLevelLoaded;
    Engine::Event<ILevel*> OnLevelUnLoaded;

    std::string SaveKeyPrefix() const override { return "Halvix.LevelService"; }

    /// The cached active set; resolves (and caches a non-empty result) when none is cached. Null when no
    /// set resolves; the next call tries again. Owned by the service's setup copy.
    LevelSetData* CurrentLevelSet() override;
    /// The saved number (0 when absent).
    int CurrentLevelNumber() const override;
    /// Stores the number; does not choose a new level.
    void SetCurrentLevelNumber(int value) override;
    /// The chosen level (weak), or null before a successful choice.
    ILevel* CurrentLevel() const override { return currentLevel_.get(); }
    /// Never set by the game; false.
    bool IsLevelReady() const override { return false; }
    /// The controller hooked to the chosen level, or null.
    ILevelController* CurrentLevelController() const { return AsController(currentLevelController_); }
    void SetLevelIndex(int levelIndex) override { SetCurrentLevelNumber(levelIndex); }
    /// Stores the position of the first level of the set with this id. An id the set lacks (or no set)
    /// keeps the stored number (warning).
    void SetLevelId(std::string_view levelId) override;
    /// The level choice (see the source). May be replaced by a subclass.
    void SetLevel() override;
    /// Hooks the single controller under the service to the chosen level.
    void SetController() override;
    void LoadLevel() override;
    void UnloadLevel() override;

    /// The first controller whose exact run-time type is T, or null.
    template <class T>
    T* GetController() const {
        for (const Engine::Ref<Engine::Component>& ref : levelControllers_) {
            Engine::Component* c = ref.get();
            if (c != nullptr && typeid(*c) == typeid(T)) return static_cast<T*>(c);
        }
        return nullptr;
    }
    /// Called by controllers when their content is up / gone. Callback-safe.
    void LevelLoaded(ILevel* level, const std::any& levelRef) { OnLevelLoaded.Raise(level, levelRef); }
    void LevelUnLoaded(ILevel* level) { OnLevelUnLoaded.Raise(level); }

    /// The level for a saved number over a set (null for an empty set). Seeds the engine's shared random
    /// generator for numbers past the end and restores its state before returning.
    static BaseLevel* ChooseLevel(const std::vector<Engine::Ref<BaseLevel>>& levels, int levelNumber);

    /// Base first, then: a private copy of the authored setup, the controllers under the service, the level
    /// choice, the controller hook-up, and the level load (or the meta scene, see the source).
    void Initialize() override;
    /// Stops the service's routines, then the base.
    void DeInitialize() override;
    /// Authoring in code (scenes built in code, tests): the setup asset; set before the service wakes.
    void SetDynamicLevelSetup(DynamicLevelSetup* setup) { dynamicLevelSetup = setup; }

    static void Describe(Engine::TypeBuilder<LevelService>& t);

private:
    std::string LevelNumberKey() const { return SaveKeyPrefix() + ".CurrentLevelNumber"; }
    LevelSetData* ResolveLevelSet();

    Engine::Ref<DynamicLevelSetup> dynamicLevelSetup;
    Engine::Ref<DynamicLevelSetup> dynamicLevelSetupInstance_;
    static ILevelController* AsController(const Engine::Ref<Engine::Component>& ref) {
        return dynamic_cast<ILevelController*>(ref.get());
    }
    Engine::Ref<Engine::Component> currentLevelController_;
    Engine::Ref<BaseLevel> currentLevel_;
    LevelSetData* currentLevelSet_ = nullptr;
    std::vector<Engine::Ref<Engine::Component>> levelControllers_;  // live ILevelController components
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::LevelService);

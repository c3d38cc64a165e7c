#pragma once
// Level sets: the ordered levels the game plays. The live set is chosen at run time by a short JSON text
// (an array of {"id": ...} objects naming pool levels by id); the authored fallback set answers whenever the
// text yields no level. The text is data only: it selects levels from the authored pool and nothing else.

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/asset.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "foundation/Levels.h"

namespace HalvixGames {

/// An ordered list of levels with a name. Entries are weak and may read null.
class LevelSetData {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.LevelSystem.LevelSetData";

    const std::string& ID() const { return id; }
    const std::vector<Engine::Ref<BaseLevel>>& Levels() const { return levels; }
    /// Empties the list; the id stays.
    void ClearLevels() { levels.clear(); }
    /// Appends (no duplicate test).
    void AddLevel(BaseLevel* level) { levels.emplace_back(level); }
    void SetID(std::string value) { id = std::move(value); }

    static void Describe(Engine::TypeBuilder<LevelSetData>& t);

private:
    std::string id;
    std::vector<Engine::Ref<BaseLevel>> levels;
};

/// An authored level set.
class LevelSet : public Engine::ScriptableObject {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.LevelSystem.LevelSet";
    LevelSetData& Data() { return data; }
    const std::string& ID() const { return data.ID(); }
    const std::vector<Engine::Ref<BaseLevel>>& Levels() const { return data.Levels(); }
    void ClearLevels() { data.ClearLevels(); }
    void AddLevel(BaseLevel* level) { data.AddLevel(level); }
    static void Describe(Engine::TypeBuilder<LevelSet>& t);

private:
    LevelSetData data;
};

/// Builds the live set from the level-set text over the authored pool. Work on a copy (Instantiate): the
/// level service writes the text into its own copy only.
class DynamicLevelSetup : public Engine::ScriptableObject {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.LevelSystem.DynamicLevelSetup";

    /// Rebuilds the generated set from the text and returns it when it holds a level, else the fallback
    /// set's data; null when that is missing too. The generated record is owned here and refilled by every
    /// later call. Each failure is logged once per call.
    LevelSetData* GetLevelSet();
    /// Replaces the level-set text.
    void SetLevelSetupJson(std::string text) { levelSetupJson = std::move(text); }
    const std::string& LevelSetupJson() const { return levelSetupJson; }
    /// The authored pool, in order.
    const std::vector<Engine::Ref<BaseLevel>>& LevelPool() const { return levelPool; }
    /// Authoring in code (scenes built in code, tests): replaces the pool (the id map is rebuilt).
    void SetLevelPool(std::vector<Engine::Ref<BaseLevel>> pool) {
        levelPool = std::move(pool);
        levelDictionary_.clear();
    }
    /// Authoring in code: the fallback set (not owned; null for none).
    void SetFallbackList(LevelSet* set) { fallbackList = set; }

    static void Describe(Engine::TypeBuilder<DynamicLevelSetup>& t);

private:
    /// The pool by id (the first pool level with an id wins); built when missing or empty.
    const std::map<std::string, Engine::Ref<BaseLevel>>& LevelDictionary();
    void GenerateLevelSet();

    std::string levelSetupJson;
    Engine::Ref<LevelSet> fallbackList;
    // Authoring fields; nothing at run time reads them.
    std::string saveName;
    bool readOnly = true;
    std::vector<Engine::Ref<BaseLevel>> levelPool;

    LevelSetData generatedLevelSet_;
    std::map<std::string, Engine::Ref<BaseLevel>> levelDictionary_;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::LevelSet);
HX_REGISTER(HalvixGames::DynamicLevelSetup);

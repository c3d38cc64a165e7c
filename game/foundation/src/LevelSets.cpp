/*
 * Builds the set of levels to play from a JSON list of ids and a pool of level assets, with an
 * authored list as fallback. GetLevelSet regenerates the set on each call: the pool is indexed by
 * id, the text is parsed and checked, and known ids are added in the order of the text. A failure
 * on the way is logged and leaves the generated set empty, which tells GetLevelSet to return the
 * fallback.
 */
#include "foundation/LevelSets.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/json.h"
#include "engine/log.h"

namespace HalvixGames {

void LevelSetData::Describe(Engine::TypeBuilder<LevelSetData>& t) {
    t.Name(std::string(kTypeName)).Field("id", &LevelSetData::id).Field("levels", &LevelSetData::levels);
}

void LevelSet::Describe(Engine::TypeBuilder<LevelSet>& t) {
    t.Name(std::string(kTypeName)).Field("data", &LevelSet::data);
}

void DynamicLevelSetup::Describe(Engine::TypeBuilder<DynamicLevelSetup>& t) {
    t.Name(std::string(kTypeName))
        .Field("levelSetupJson", &DynamicLevelSetup::levelSetupJson)
        .Field("fallbackList", &DynamicLevelSetup::fallbackList)
        .Field("saveName", &DynamicLevelSetup::saveName)
        .Field("readOnly", &DynamicLevelSetup::readOnly)
        .Field("levelPool", &DynamicLevelSetup::levelPool);
}

const std::map<std::string, Engine::Ref<BaseLevel>>& DynamicLevelSetup::LevelDictionary() {
    // Built from the pool once and then kept, so later changes to the pool do not show in a filled
    // dictionary.
    if (!levelDictionary_.empty() || levelPool.empty()) return levelDictionary_;
    for (const Engine::Ref<BaseLevel>& ref : levelPool) {
        const BaseLevel* level = ref.get();
        if (level == nullptr) continue;  // a dead pool entry names nothing
        levelDictionary_.emplace(level->ID(), ref);  // the first level with an id wins
    }
    return levelDictionary_;
}

void DynamicLevelSetup::GenerateLevelSet() {
    // Cleared ahead of the early returns, so a failure cannot leave the levels of an earlier call
    // in place.
    generatedLevelSet_.ClearLevels();
    const auto& dictionary = LevelDictionary();
    if (dictionary.empty()) {
        Engine::Debug::LogWarning("Level dictionary is empty. Using Fallback level list.");
        return;
    }
    if (levelSetupJson.empty()) {
        Engine::Debug::LogWarning("Level json is null or empty! Using Fallback level list.");
        return;
    }
    // The text is remote data: it is only read as a list of ids, never interpreted further.
    nlohmann::json parsed;
    std::vector<std::string> ids;  // an element without a usable id reads as ""
    try {
        // Checked on the raw text, so one that is nested too deeply never reaches the parser. The
        // throws in this block end in the handler below, which gives a badly shaped text the same
        // fallback as a syntax error.
        if (!Engine::JsonTextWithinDepth(levelSetupJson))
            throw std::runtime_error("the level set is nested more than " + std::to_string(Engine::kMaxJsonDepth) +
                                     " levels deep");
        parsed = nlohmann::json::parse(levelSetupJson);
        // A JSON null passes and yields no ids, so it ends at the empty-list message instead of
        // the handler.
        if (!parsed.is_null() && !parsed.is_array())
            throw std::runtime_error("the level set is not a JSON array but " + std::string(parsed.type_name()));
        if (parsed.is_array()) {
            for (const nlohmann::json& element : parsed) {
                if (!element.is_object())
                    throw std::runtime_error("an element of the level set is not an object but " +
                                             std::string(element.type_name()));
                auto it = element.find("id");
                // A missing or null id costs just this element, which is skipped later as an empty
                // string. An id of another type rejects the whole text.
                if (it == element.end() || it->is_null()) {
                    ids.emplace_back();
                } else if (it->is_string()) {
                    ids.push_back(it->get<std::string>());
                } else {
                    throw std::runtime_error("an element's \"id\" is not a string but " +
                                             std::string(it->type_name()));
                }
            }
        }
    } catch (const std::exception& e) {
        Engine::Debug::LogError(std::string("Level set text could not be read: ") + e.what());
        Engine::Debug::LogError(
            "Specified string is not a valid JSON string that defines a level set, switching to fallback level set.");
        return;
    }
    // Elements without an id still count here: a list holding one empty object passes and ends at
    // the no-match warning.
    if (ids.empty()) {
        Engine::Debug::LogError("Deserialized list is empty, switching to fallback level set.");
        return;
    }
    // Keeps the ids that were really added, in order, to drop repeats and to name the set. With a
    // and b in the pool, the ids b, x, b, a give the levels b and a, and the set id
    // "generated_b-a".
    std::vector<std::string> taken;
    for (const std::string& id : ids) {
        if (id.empty() || std::find(taken.begin(), taken.end(), id) != taken.end()) continue;
        auto found = dictionary.find(id);
        if (found == dictionary.end()) continue;
        BaseLevel* level = found->second.get();
        if (level == nullptr) continue;
        generatedLevelSet_.AddLevel(level);
        taken.push_back(id);
    }
    std::string setId = "generated_";
    for (std::size_t i = 0; i < taken.size(); ++i) {
        if (i > 0) setId += "-";
        setId += taken[i];
    }
    generatedLevelSet_.SetID(setId);
    if (generatedLevelSet_.Levels().empty())
        Engine::Debug::LogWarning(
            "There are no levels with IDs that matches the JSON definition. Switching to fallback level set.");
}

// The result points into this setup or into the fallback asset, so it must not outlive them, and
// the next call refills the generated set in place. It is null when nothing was generated and
// there is no fallback.
LevelSetData* DynamicLevelSetup::GetLevelSet() {
    GenerateLevelSet();
    if (!generatedLevelSet_.Levels().empty()) return &generatedLevelSet_;
    LevelSet* fallback = fallbackList.get();
    return fallback ? &fallback->Data() : nullptr;
}

}  // namespace HalvixGames

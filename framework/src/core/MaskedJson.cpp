/*
 * Builds log text from JSON with its string values hidden. MaskedDump checks the nesting depth
 * first and only then lets the recursive MaskTexts copy the value.
 */
#include "MaskedJson.h"

#include "engine/json.h"

namespace HalvixGames::Framework::detail {

nlohmann::json MaskTexts(const nlohmann::json& j) {
    // Empty text stays empty, so a log still shows that a value was not set.
    if (j.is_string()) return j.get_ref<const std::string&>().empty() ? j : nlohmann::json("***");
    if (j.is_array()) {
        nlohmann::json out = nlohmann::json::array();
        for (const auto& e : j) out.push_back(MaskTexts(e));
        return out;
    }
    if (j.is_object()) {
        nlohmann::json out = nlohmann::json::object();
        for (auto it = j.begin(); it != j.end(); ++it) out[it.key()] = MaskTexts(it.value());
        return out;
    }
    // Numbers, booleans and null pass through unchanged.
    return j;
}

std::string MaskedDump(const nlohmann::json& j) {
    // Checked before masking: the copy is made recursively.
    if (!Engine::JsonWithinDepth(j)) return Engine::JsonText(j);
    return Engine::JsonText(MaskTexts(j));
}

}  // namespace HalvixGames::Framework::detail

#pragma once
// Log forms of records that carry tokens: every non-empty text in the JSON becomes "***", so a log line
// shows the shape and the numbers of a record but never an identifier, key or token.

#include <string>

#include <nlohmann/json.hpp>

namespace HalvixGames::Framework::detail {

/// A copy of j with every non-empty string replaced by "***" (object keys are kept).
nlohmann::json MaskTexts(const nlohmann::json& j);
/// Compact text of MaskTexts(j).
std::string MaskedDump(const nlohmann::json& j);

}  // namespace HalvixGames::Framework::detail

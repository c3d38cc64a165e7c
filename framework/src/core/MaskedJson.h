#pragma once
// Log forms of records that carry tokens: every non-empty text in the JSON becomes "***", so a log line
// shows the shape and the numbers of a record but never an identifier, key or token.

#include <string>

#include <nlohmann/json.hpp>

namespace HalvixGames::Framework::detail {

/// A copy of j with every non-empty string replaced by "***" (object keys are kept). Recursive: only for
/// values within Engine::kMaxJsonDepth.
nlohmann::json MaskTexts(const nlohmann::json& j);
/// Compact text of MaskTexts(j); a short description for a value nested too deeply.
std::string MaskedDump(const nlohmann::json& j);

}  // namespace HalvixGames::Framework::detail

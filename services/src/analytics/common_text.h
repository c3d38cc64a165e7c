#pragma once
// Small text helpers shared by the analytics sources.

#include <string>
#include <string_view>

#include "engine/json.h"
#include "sdk/call_log.h"

namespace HalvixGames::Framework::Analytics::detail {

/// Compact JSON text for log lines; text that is not valid UTF-8 is replaced, never an error.
inline std::string JsonText(const Sdk::Args& json) { return Engine::JsonText(json); }

}  // namespace HalvixGames::Framework::Analytics::detail

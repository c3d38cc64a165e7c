#pragma once
// Small text helpers shared by the analytics sources.

#include <string>
#include <string_view>

#include "sdk/call_log.h"

namespace HalvixGames::Framework::Analytics::detail {

/// Compact JSON text for log lines; text that is not valid UTF-8 is replaced, never an error.
inline std::string JsonText(const Sdk::Args& json) {
    return json.dump(-1, ' ', false, Sdk::Args::error_handler_t::replace);
}

}  // namespace HalvixGames::Framework::Analytics::detail

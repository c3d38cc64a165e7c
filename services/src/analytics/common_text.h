#pragma once
// Small text helpers shared by the analytics sources.

#include <string>
#include <string_view>

#include "engine/json.h"
#include "sdk/call_log.h"

namespace HalvixGames::Framework::Analytics::detail {

/// Text without white space at either end (ASCII blanks, tabs and line breaks).
inline std::string Trim(std::string_view text) {
    constexpr std::string_view kBlank = " \t\n\r\f\v";
    const std::size_t first = text.find_first_not_of(kBlank);
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(kBlank);
    return std::string(text.substr(first, last - first + 1));
}

/// Compact JSON text for log lines; text that is not valid UTF-8 is replaced, never an error.
inline std::string JsonText(const Sdk::Args& json) { return Engine::JsonText(json); }

}  // namespace HalvixGames::Framework::Analytics::detail

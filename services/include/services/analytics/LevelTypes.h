#pragma once
// How a level start came about and how a level ended, as the game reports them to the framework.

#include <cstdint>
#include <string>
#include <string_view>

namespace HalvixGames::Framework::Analytics {

enum class StartType : std::int32_t { First = 0, Retry = 1, Continue = 2 };
enum class EndType : std::int32_t { Success = 0, Fail = 1, Quit = 2, Skip = 3 };

inline constexpr std::string_view kStartTypeName = "HalvixGames.Framework.Analytics.StartType";
inline constexpr std::string_view kEndTypeName = "HalvixGames.Framework.Analytics.EndType";

/// Member name ("First", "Retry", "Continue"); a value naming no member prints its number.
std::string ToText(StartType type);
/// Member name ("Success", "Fail", "Quit", "Skip"); a value naming no member prints its number.
std::string ToText(EndType type);

}  // namespace HalvixGames::Framework::Analytics

#pragma once
// The framework's own logger. Every line is stamped "{0} - {1}/{2}: {3}" (local time, framework name,
// the caller's tag, the message), filtered by the framework log level and then handed to the engine log,
// whose own filter applies after this one. OnLog sees every line, unformatted, before the level filter.
// Game code writes to the engine log directly; framework components and services use this.
// Main thread only (no locking).

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/event.h"

namespace Engine {
template <class E>
class EnumBuilder;
}

namespace HalvixGames::Framework {

/// Framework log level. The numeric order is what filters: a debug line needs a level above 1, a
/// warning above 0, an error any level. NONE therefore writes every line, like DEBUG.
enum class HalvixLogLevel : std::int32_t { ERROR = 0, WARNING = 1, DEBUG = 2, NONE = 3 };

/// Member name ("ERROR", "WARNING", "DEBUG", "NONE"); a value naming no member prints its number.
std::string ToText(HalvixLogLevel level);
/// Registry description ("HalvixGames.Framework.HalvixLogLevel") so settings assets can author a level.
void DescribeEnum(Engine::EnumBuilder<HalvixLogLevel>& e);

/// Static framework logger; process-wide state that lives for the whole run.
class HalvixLog {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.HalvixLog";
    /// Framework name written into every line.
    static constexpr std::string_view TAG = "HalvixFramework";

    /// Handlers get (tag, message) of every line before filtering, whatever the level. The views are
    /// valid only during the call. Handlers may be added or removed at any time, inside a call too.
    static Engine::Event<std::string_view, std::string_view> OnLog;

    /// Makes level the current level (the framework handler sets it once from the settings).
    static void SetLogLevel(HalvixLogLevel level);
    /// The current level; ERROR until something sets it.
    static HalvixLogLevel LogLevel();

    /// A debug line: OnLog, then an engine information line when the level is above WARNING.
    static void Log(std::string_view tag, std::string_view message);
    /// A warning line: OnLog, then an engine warning when the level is above ERROR.
    static void LogW(std::string_view tag, std::string_view message);
    /// An error line: OnLog, then an engine error at every level.
    static void LogE(std::string_view tag, std::string_view message);

    /// The text of a line: "<local time> - HalvixFramework/<tag>: <message>". Tag and message are
    /// inserted verbatim (never read as a format).
    static std::string Format(std::string_view tag, std::string_view message);
};

}  // namespace HalvixGames::Framework

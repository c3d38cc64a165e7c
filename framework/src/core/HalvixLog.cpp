/*
 * Sends tagged messages to the engine log, filtered by one level shared by the whole process. Each
 * logging method raises OnLog first, then compares the level's number with its own threshold, and
 * formats the line only if it passes. Subscribers therefore receive every message, with the bare
 * tag and text, even when the engine log stays quiet.
 */
#include "framework/HalvixLog.h"

#include "engine/application.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/text.h"

namespace HalvixGames::Framework {

namespace {
HalvixLogLevel g_level = HalvixLogLevel::ERROR;

// The filter works on the enum's numbers, so renumbering the levels changes what is logged.
std::int32_t Numeric() { return static_cast<std::int32_t>(g_level); }
}  // namespace

Engine::Event<std::string_view, std::string_view> HalvixLog::OnLog;

std::string ToText(HalvixLogLevel level) {
    switch (level) {
        case HalvixLogLevel::ERROR: return "ERROR";
        case HalvixLogLevel::WARNING: return "WARNING";
        case HalvixLogLevel::DEBUG: return "DEBUG";
        case HalvixLogLevel::NONE: return "NONE";
    }
    // Reached only for a number that has no named level; a cast 7, for example, yields "7".
    return Engine::ToText(static_cast<int>(level));
}

void DescribeEnum(Engine::EnumBuilder<HalvixLogLevel>& e) {
    e.Name("HalvixGames.Framework.HalvixLogLevel")
        .Value("ERROR", HalvixLogLevel::ERROR)
        .Value("WARNING", HalvixLogLevel::WARNING)
        .Value("DEBUG", HalvixLogLevel::DEBUG)
        .Value("NONE", HalvixLogLevel::NONE);
}

void HalvixLog::SetLogLevel(HalvixLogLevel level) { g_level = level; }

HalvixLogLevel HalvixLog::LogLevel() { return g_level; }

std::string HalvixLog::Format(std::string_view tag, std::string_view message) {
    // "G" is the general form: short date and long time.
    return Engine::Format("{0} - {1}/{2}: {3}", Engine::Clock::LocalNow().ToString("G"), TAG, tag, message);
}

void HalvixLog::Log(std::string_view tag, std::string_view message) {
    OnLog.Raise(tag, message);
    // Together the three thresholds mean that a level number of 0 lets only errors through, 1 adds
    // warnings, 2 or more adds plain messages, and a negative number silences the engine log.
    if (Numeric() > 1) Engine::Debug::Log(Format(tag, message));
}

void HalvixLog::LogW(std::string_view tag, std::string_view message) {
    OnLog.Raise(tag, message);
    if (Numeric() > 0) Engine::Debug::LogWarning(Format(tag, message));
}

void HalvixLog::LogE(std::string_view tag, std::string_view message) {
    OnLog.Raise(tag, message);
    if (Numeric() >= 0) Engine::Debug::LogError(Format(tag, message));
}

}  // namespace HalvixGames::Framework

HX_REGISTER(HalvixGames::Framework::HalvixLogLevel);

#pragma once
// The framework's stored facts about the user, kept in the engine's preferences (int values):
//   "HalvixFramework.IsNewUser"        0 or absent: a new user; 1: not new (nothing makes a user new again)
//   "HalvixFramework.SessionCountKey"  start-ups that got past the forced-update check (absent reads 0)
// Main thread only; callback-safe.

#include <string_view>

#include "engine/event.h"

namespace HalvixGames::Framework {

class HalvixFrameworkData {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.HalvixFrameworkData";
    static constexpr std::string_view IsNewUserKey = "HalvixFramework.IsNewUser";
    static constexpr std::string_view SessionCountKey = "HalvixFramework.SessionCountKey";

    /// Event names for analytics; the analytics hub subscribes and sends each name as a plain event.
    /// The view is valid only during the call.
    static Engine::Event<std::string_view> OnTrackEvent;

    /// True while the stored flag is 0 or absent.
    static bool IsNewUser();
    /// Marks the user as no longer new (stores 1).
    static void Save();
    /// The stored session count (0 when absent).
    static int SessionCount();
    /// Stores a new session count at once.
    static void SetSessionCount(int count);
};

}  // namespace HalvixGames::Framework

#pragma once
// The cloud platform's app start: checks (and fixes) its dependencies once and then marks the cloud app,
// crash reporting and cloud analytics as ready. Until it has, the cloud wrappers drop their calls.
// Class-wide state for the whole process (Reset forgets it). Main thread only; callback-safe.

#include <string_view>

#include "tasks/task.h"

namespace HalvixGames::Framework::Analytics {

class FirebaseAppWrapper {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.Analytics.FirebaseAppWrapper";
    /// Framework log tag of its lines.
    static constexpr std::string_view TAG = "FirebaseApp";

    /// False at once when already initialised. Otherwise the dependency check: available gives true (and
    /// "Firebase is ready to use."), anything else the error line "Could not resolve all Firebase
    /// dependencies: <status>." and false. A failing check faults the task.
    static Tasks::Task<bool> Init();
    static bool IsInitialized();
    /// Forgets the class-wide state (as a fresh process).
    static void Reset();
};

}  // namespace HalvixGames::Framework::Analytics

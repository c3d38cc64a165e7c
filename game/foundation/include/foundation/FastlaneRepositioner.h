#pragma once
// Repositioning for store screenshots: every live component of the loaded scenes that implements
// IRepositionable is asked to reposition itself. No game code calls it. Main thread only.

#include <string_view>

#include "foundation/IRepositionable.h"

namespace HalvixGames {

class FastlaneRepositioner {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.FastlaneRepositioner";
    FastlaneRepositioner() = delete;
    /// Reposition() on every live IRepositionable of the loaded scenes, in the engine's look-up order;
    /// returns how many were asked (one destroyed by an earlier one's reposition is skipped).
    static int RepositionForSS();
};

/// The debug console's start-up hook (before the first scene); it does nothing.
class DebugConsoleInitializer {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.DebugConsoleInitializer";
    DebugConsoleInitializer() = delete;
    static void RunTimeInitialize() {}
};

}  // namespace HalvixGames

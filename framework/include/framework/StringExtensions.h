#pragma once
// Small text helpers of the framework.

#include <string>

namespace HalvixGames::Framework {

struct StringExtensions {
    /// Puts text on the system clipboard through the engine. Main thread; callback-safe.
    static void CopyToClipboard(std::string text);
};

}  // namespace HalvixGames::Framework

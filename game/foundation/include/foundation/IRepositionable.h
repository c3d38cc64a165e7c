#pragma once
// Objects that lay themselves out again for store screenshots (the text tutorial implements it), and the
// utility that asks every live one to do so.

#include <string_view>

namespace HalvixGames {

class IRepositionable {
public:
    virtual ~IRepositionable() = default;
    virtual void Reposition() = 0;
};

class ScreenshotRepositioner {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.ScreenshotRepositioner";
    /// Reposition() on every live component of the loaded scenes that implements IRepositionable, in the
    /// engine's listing order; returns how many. Nothing in the game calls it.
    static int RepositionForSS();
};

}  // namespace HalvixGames

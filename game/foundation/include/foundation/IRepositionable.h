#pragma once
// Objects that lay themselves out again for store screenshots (the text tutorial implements it). The
// utility that asks every live one is FastlaneRepositioner.

namespace HalvixGames {

class IRepositionable {
public:
    virtual ~IRepositionable() = default;
    virtual void Reposition() = 0;
};

}  // namespace HalvixGames

#pragma once
// Interface elements that place themselves again when the screen changes (the screenshot repositioning
// utility calls Reposition on every live component that implements it).

namespace HalvixGames {

class IRepositionable {
public:
    virtual ~IRepositionable() = default;
    virtual void Reposition() = 0;
};

}  // namespace HalvixGames

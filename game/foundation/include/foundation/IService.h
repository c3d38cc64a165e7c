#pragma once

namespace HalvixGames {

/// What every game service offers the locator and its base.
class IService {
public:
    virtual ~IService() = default;
    /// Runs once, when the service registers (on waking or on the first look-up of its type).
    virtual void Initialize() = 0;
    /// Runs when the service's object is destroyed.
    virtual void DeInitialize() = 0;
};

}  // namespace HalvixGames

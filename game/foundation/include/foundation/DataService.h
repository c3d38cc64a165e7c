#pragma once
// Owner of the game's two user flags in the save store: haptic feedback on or off, and whether the player
// is still a new user. Lives with its scene; keeps no state of its own beyond its event.

#include <string>
#include <string_view>

#include "engine/event.h"
#include "engine/registry.h"
#include "foundation/BaseService.h"

namespace HalvixGames {

class DataService : public BaseService<DataService> {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.DataService";

    /// Raised with the new value each time IsHapticEnabled is written. Subscribe at any time, callback-safe.
    Engine::Event<bool> OnHapticStatusChanged;

    std::string SaveKeyPrefix() const override { return "Halvix.DataService"; }

    /// Stored under prefix + ".IsHapticEnabled"; true when absent.
    bool IsHapticEnabled() const;
    /// Stores the flag, sets the haptics' global switch, raises OnHapticStatusChanged, and on false stops
    /// whatever haptic feedback is playing. Callback-safe.
    void SetIsHapticEnabled(bool value);

    /// Stored under prefix + ".IsNewUser"; true when absent.
    bool IsNewUser() const;
    void SetIsNewUser(bool value);

    /// Base first, then the haptics' global switch from IsHapticEnabled.
    void Initialize() override;

    static void Describe(Engine::TypeBuilder<DataService>& t) { t.Name(std::string(kTypeName)); }
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::DataService);

/*
 * Stores the haptics switch and the new-user flag through SaveService, both with a default of
 * true, and passes the switch on to Effects::Haptics and listeners.
 */
#include "foundation/DataService.h"

#include "effects/haptics.h"
#include "foundation/SaveService.h"

namespace HalvixGames {

bool DataService::IsHapticEnabled() const { return SaveService::Get(SaveKeyPrefix() + ".IsHapticEnabled", true); }

void DataService::SetIsHapticEnabled(bool value) {
    SaveService::Set(SaveKeyPrefix() + ".IsHapticEnabled", value);
    Effects::Haptics::SetEnabled(value);
    OnHapticStatusChanged.Raise(value);
    if (!value) Effects::Haptics::StopAll();
}

bool DataService::IsNewUser() const { return SaveService::Get(SaveKeyPrefix() + ".IsNewUser", true); }

void DataService::SetIsNewUser(bool value) { SaveService::Set(SaveKeyPrefix() + ".IsNewUser", value); }

void DataService::Initialize() {
    BaseService<DataService>::Initialize();
    // Applies the stored choice at start-up; otherwise it would reach the haptics layer only at
    // the next SetIsHapticEnabled.
    Effects::Haptics::SetEnabled(IsHapticEnabled());
}

}  // namespace HalvixGames

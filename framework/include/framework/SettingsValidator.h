#pragma once
// The settings validator: which required identifiers of the framework settings asset are missing. It reads
// the settings family of validation attributes (HalvixValidation.h). Editor-side; the game never calls it.

#include <nlohmann/json.hpp>

#include "framework/HalvixValidation.h"

class HalvixFrameworkSettings;

namespace HalvixGames::Framework::Settings::Utilities {

class SettingsValidator {
public:
    /// Every message about the settings' attributed public members, by the type that holds the member.
    Extensions::ValidationResult Validate(const HalvixFrameworkSettings& settings) const;
    /// The same over the settings' fields in their JSON form (a JSON null reads as a missing value).
    Extensions::ValidationResult ValidateFields(const nlohmann::json& settingsFields) const;
};

}  // namespace HalvixGames::Framework::Settings::Utilities

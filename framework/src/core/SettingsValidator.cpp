/*
 * Checks the settings asset against the validation attributes on its fields and reports the
 * outcome to the log. Validate on the settings calls the validator, which writes the fields to
 * JSON and walks them along with the registered type description.
 */
#include "framework/SettingsValidator.h"

#include "engine/log.h"
#include "framework/HalvixFrameworkSettings.h"

namespace HalvixGames::Framework::Settings::Utilities {

Extensions::ValidationResult SettingsValidator::Validate(const HalvixFrameworkSettings& settings) const {
    Engine::FieldWriter writer;
    return ValidateFields(Engine::Registry::TypeOf<HalvixFrameworkSettings>()->WriteFields(&settings, writer));
}

// Takes the fields as JSON, so values can be checked without a settings object holding them.
Extensions::ValidationResult SettingsValidator::ValidateFields(const nlohmann::json& settingsFields) const {
    return ValidationCore::Walk<Attributes::Abstract::HalvixValidationAttribute>(
        Engine::Registry::TypeOf<HalvixFrameworkSettings>(), &settingsFields);
}

}  // namespace HalvixGames::Framework::Settings::Utilities

bool HalvixFrameworkSettings::Validate() const {
    const auto result = HalvixGames::Framework::Settings::Utilities::SettingsValidator().Validate(*this);
    if (result.IsValid()) {
        Engine::Debug::Log(name() + " is valid for use.");
        return true;
    }
    std::string report = name() + " is invalid! Please check\n";
    // Each holder gets a line with two dashes, followed by its messages with four.
    for (const auto& [holder, messages] : result.Errors()) {
        report += "--" + holder + "\n";
        for (const std::string& message : messages) report += "----" + message + "\n";
    }
    // Drops the final line break so the log entry does not end in an empty line.
    if (!report.empty() && report.back() == '\n') report.pop_back();
    Engine::Debug::LogError(report);
    return false;
}

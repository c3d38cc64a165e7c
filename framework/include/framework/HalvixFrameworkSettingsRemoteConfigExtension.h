#pragma once
// Remote-configuration binding of the settings asset: ties remote keys to settings fields (the fields marked
// with a HalvixConfigAttribute in the settings' field table), lists the fields' current values as in-app
// defaults, and writes remote text into the in-memory settings, converted to each field's type.
//
// Conversion of a key's text, by the field's kind:
//   text        unchanged (empty text included)
//   int32       trimmed, every ',' made '.', then an optional sign and digits only ("3.0" and "3,0" fail)
//   float/double trimmed, every ',' made '.', then an invariant number ("12,5" is 12.5, "1,000" is 1.0)
//   bool        true for 1, true, t, yes, y, on; false for 0, false, f, no, n, off and empty text (any
//               letter case, the whole text, one final line feed allowed); anything else fails
//   enum        a member name (exact case) or a number, also one that names no member
//   other       read directly (numbers, JSON), with a warning that the type is unusual
// A value that does not convert is logged (an error and a warning, to the engine log) and the field keeps
// its value; the keys after it are still applied. The JSON key "ReachLevelEvents" replaces the attribution
// reach-level events when its text has a row list; unreadable JSON is logged and skipped like any other bad
// value. Tokens and keys never reach the log: JSON values are logged with their texts masked.
//
// Main thread only. The binding cache is process-wide; every operation is callback-safe.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/registry.h"
#include "framework/HalvixConfigAttribute.h"
#include "framework/HalvixConfigValue.h"
#include "framework/HalvixFrameworkSettings.h"

namespace HalvixGames::Framework::Settings::Extensions {

/// One bound field: its entry in the settings' field table and its mark. Both live for the whole run.
struct ConfigInfoCacheWrapper {
    const Engine::FieldInfo* field = nullptr;
    const Config::Attributes::HalvixConfigAttribute* attribute = nullptr;
};

/// The binding cache: every key in the declaration order of its first field, with every field bound to it
/// (in declaration order; a write to the key goes to all of them).
using ConfigBindings = std::vector<std::pair<std::string, std::vector<ConfigInfoCacheWrapper>>>;

/// A key's current value as an in-app default.
struct ConfigDefault {
    std::string key;
    /// The kind of the (first) bound field.
    Engine::FieldKind kind = Engine::FieldKind::String;
    /// The value typed as the field is (its field-table JSON form); for a JSON key, the JSON text as a string.
    nlohmann::json value;
    /// The text the binding reads back to the same value: bools "True" / "False", numbers in invariant
    /// shortest form, enums by member name, text as is, JSON keys their JSON text.
    std::string text;
};

/// Reads a key's current remote text (the activated value, else the in-app default). May throw; the error
/// then ends SetConfigValuesFirebase at that key.
using RemoteValueSource = std::function<std::string(std::string_view key)>;

class HalvixFrameworkSettingsRemoteConfigExtension {
public:
    static constexpr std::string_view kTypeName =
        "HalvixGames.Framework.Settings.Extensions.HalvixFrameworkSettingsRemoteConfigExtension";
    /// Name written into the JSON log lines.
    static constexpr std::string_view Tag = "HalvixFramework.RemoteConfigExtension";
    /// The texts a bool key reads as true / false (matched whole, ignoring case, see the header comment).
    static constexpr std::string_view BooleanTruePattern = "^(1|true|t|yes|y|on)$";
    static constexpr std::string_view BooleanFalsePattern = "^(0|false|f|no|n|off|)$";

    HalvixFrameworkSettingsRemoteConfigExtension() = delete;

    /// The binding cache, built first when force is set or when it is empty. The reference stays valid until
    /// the next forced build.
    static const ConfigBindings& GetConfigDictionary(bool force = false);

    /// Every bound key with the current value of its first field, in cache order (the in-app defaults).
    static std::vector<ConfigDefault> GetConfigValues(const HalvixFrameworkSettings& settings);
    /// The entry of GetConfigValues for one key; none when the key is not bound.
    static std::optional<ConfigDefault> GetConfigValue(const HalvixFrameworkSettings& settings, std::string_view configKey);

    /// Applies one remote value (its text) to every field bound to the key; an unbound key does nothing.
    /// True when every bound field took the value.
    static bool SetConfigValueFirebase(HalvixFrameworkSettings& settings, std::string_view configKey, std::string_view remoteText);
    /// The same for any value through its text form (text as is, bools "True" / "False", numbers in invariant
    /// form, anything else its JSON text); a null value does nothing.
    static bool SetConfigValueObject(HalvixFrameworkSettings& settings, std::string_view configKey, const nlohmann::json& configValue);
    /// A debug edit: the value's text converted as above; a JSON key reads the text as the whole field (for
    /// "ReachLevelEvents" the attribution keys record, in the form GetConfigValues lists; members the text
    /// leaves out keep their values). A null value fails and keeps the field.
    static bool SetConfigValueHalvix(HalvixFrameworkSettings& settings, std::string_view configKey, const HalvixConfigValue& configValue);
    /// Applies every bound key, in cache order (the cache rebuilt first when force is set), reading each value
    /// from `source`. A bad value is logged and skipped; an error thrown by `source` stops here and passes
    /// on (the keys before it stay applied).
    static void SetConfigValuesFirebase(HalvixFrameworkSettings& settings, bool force, const RemoteValueSource& source);

    /// Debug overrides are not recorded: both take their arguments and change nothing.
    static void AddOverrideConfig(HalvixFrameworkSettings& settings, std::string_view overrideKey, std::string_view overrideValue);
    static void RemoveOverrideFromHalvixFrameworkSettings(HalvixFrameworkSettings& settings, std::string_view overrideKey);
};

}  // namespace HalvixGames::Framework::Settings::Extensions

/*
 * Applies remote configuration texts to the settings fields that carry a config key, and reads
 * current field values back as in-app defaults. GetConfigDictionary builds one shared cache from
 * key to fields, and the setters look their keys up in it. A plain key goes through Convert and
 * then Write, while a JSON key is parsed, with a separate path for level events meant for the
 * attribution keys. A text that cannot be converted or written is logged and the field keeps its
 * earlier value.
 */
#include "framework/HalvixFrameworkSettingsRemoteConfigExtension.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>

#include "engine/json.h"
#include "engine/log.h"
#include "engine/text.h"
#include "MaskedJson.h"

namespace HalvixGames::Framework::Settings::Extensions {

using Config::Attributes::HalvixConfigAttribute;
using Analytics::Settings::Keys::AdjustKeys;
using Analytics::Settings::Keys::ReachLevelEventsData;
using Self = HalvixFrameworkSettingsRemoteConfigExtension;

namespace {

// One cache for the whole process, created on first use. GetConfigDictionary fills and replaces
// it, and pointers to its entries do not survive a rebuild.
ConfigBindings& Cache() {
    static ConfigBindings cache;
    return cache;
}

// Remote numbers may come with a decimal comma; every comma becomes the decimal point.
std::string NumberText(std::string_view source) {
    // " 1,5 " becomes 1.5. A comma between thousands changes too, so 1,234 reads as 1.234 for a
    // Float field and is refused for an Int field.
    std::string t(Engine::Trim(source));
    for (char& c : t)
        if (c == ',') c = '.';
    return t;
}

// Takes one optional sign and then at least one digit: -12 passes, while a lone sign, empty text
// or 1.5 does not. Size is not checked, which lets Convert tell a number out of range from text
// that is no number.
bool IsSignedDigits(std::string_view t) {
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) t.remove_prefix(1);
    if (t.empty()) return false;
    for (char c : t)
        if (c < '0' || c > '9') return false;
    return true;
}

bool IsAdjustKeys(const Engine::FieldInfo& f) {
    return f.kind() == Engine::FieldKind::Struct && f.valueType().type() == Engine::Registry::TypeOf<AdjustKeys>();
}

// The text of a converted value for log lines.
std::string Render(const Engine::FieldInfo& f, const nlohmann::json& v) {
    // The JSON type is checked before each read because get throws on a mismatch; a value of
    // another type is shown as JSON text. An enum number without a name takes that way.
    switch (f.kind()) {
        case Engine::FieldKind::String: return v.is_string() ? v.get<std::string>() : Engine::JsonText(v);
        case Engine::FieldKind::Bool: return v.is_boolean() ? Engine::ToText(v.get<bool>()) : Engine::JsonText(v);
        case Engine::FieldKind::Int:
        case Engine::FieldKind::Int64: return v.is_number_integer() ? Engine::ToText(v.get<long long>()) : Engine::JsonText(v);
        case Engine::FieldKind::Float: return v.is_number() ? Engine::ToText(static_cast<float>(v.get<double>())) : Engine::JsonText(v);
        case Engine::FieldKind::Double: return v.is_number() ? Engine::ToText(v.get<double>()) : Engine::JsonText(v);
        case Engine::FieldKind::Enum: return v.is_string() ? v.get<std::string>() : Engine::JsonText(v);
        default: return detail::MaskedDump(v);
    }
}

// The log form of a JSON value's remote text: its structure with the texts masked, never the text itself.
std::string MaskedSource(std::string_view text) {
    if (Engine::Trim(text).empty()) return std::string();
    nlohmann::json value;
    if (Engine::ParseJson(text, value)) return detail::MaskedDump(value);
    return "(unreadable JSON, " + std::to_string(text.size()) + " characters)";
}

// Holds a value or a reason. Callers must test ok and not value, since the text null read in
// Convert's default case succeeds with a JSON null.
struct Conversion {
    bool ok = false;
    nlohmann::json value;
    std::string error;
};

Conversion Ok(nlohmann::json v) { return {true, std::move(v), {}}; }
Conversion Bad(std::string why) { return {false, nullptr, std::move(why)}; }

// The text converted to the field's type (GetSafeConfigValue's conversion step).
Conversion Convert(const Engine::FieldInfo& f, std::string_view key, std::string_view source, bool& unusualType) {
    // Goes by the field's kind and does not touch the settings. unusualType is set for Int64 and
    // for kinds without a case of their own; ApplyConverted then warns, and masks the source if it
    // logs a failure.
    switch (f.kind()) {
        case Engine::FieldKind::String: return Ok(std::string(source));
        case Engine::FieldKind::Int: {
            const std::string t = NumberText(source);
            int v = 0;
            // Digits that do not parse are out of range: 2147483648 gets the Int32 message, while
            // 12a or 1,5 gets the format message.
            if (IsSignedDigits(t) && Engine::TryParseInt(t, v)) return Ok(v);
            if (IsSignedDigits(t)) return Bad("Value was either too large or too small for an Int32.");
            return Bad("Input string was not in a correct format.");
        }
        case Engine::FieldKind::Double: {
            double v = 0.0;
            if (Engine::TryParseDouble(NumberText(source), v)) return Ok(v);
            return Bad("Input string was not in a correct format.");
        }
        case Engine::FieldKind::Float: {
            const std::string t = NumberText(source);
            float v = 0.0f;
            // A text that fails as a float but parses as a double is a number beyond the float
            // range, such as 1e40.
            if (Engine::TryParseFloat(t, v)) return Ok(static_cast<double>(v));
            double d = 0.0;
            if (Engine::TryParseDouble(t, d)) return Bad("Value was either too large or too small for a Single.");
            return Bad("Input string was not in a correct format.");
        }
        case Engine::FieldKind::Bool:
            // BooleanValue throws on a text it cannot read as a boolean. Catching it here makes
            // that a failed conversion like the others, not an exception that leaves the setter.
            try {
                return Ok(HalvixConfigValue(std::string(source)).BooleanValue());
            } catch (const FormatError&) {
                return Bad(Engine::Format("Config source is not a boolean value for [{0}]!", key));
            }
        case Engine::FieldKind::Enum: {
            const Engine::TypeInfo* type = f.valueType().type();
            const std::string_view t = Engine::Trim(source);
            // Names are tried before digits. A number that matches an enumerator is turned into
            // its name; one within 32 bits that matches none is passed on as a number for Write to
            // accept or refuse.
            if (type != nullptr && type->EnumValue(t)) return Ok(std::string(t));
            long long n = 0;
            if (IsSignedDigits(t) && Engine::TryParseLong(t, n)) {
                if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max())
                    return Bad("Value was either too large or too small for the enumeration.");
                if (type != nullptr)
                    if (const std::string* name = type->EnumName(n)) return Ok(*name);
                return Ok(n);
            }
            return Bad(Engine::Format("Requested value '{0}' was not found.", source));
        }
        case Engine::FieldKind::Int64: {
            unusualType = true;
            long long v = 0;
            if (Engine::TryParseLong(Engine::Trim(source), v)) return Ok(v);
            return Bad("Input string was not in a correct format.");
        }
        default: {
            unusualType = true;
            nlohmann::json value;
            if (Engine::ParseJson(source, value)) return Ok(std::move(value));
            return Bad("The text is not a readable value of this type.");
        }
    }
}

// The target is shown as null because no new value was kept. The source is printed as given, so
// callers with JSON text mask it beforehand.
void LogFailure(std::string_view key, std::string_view source, const Engine::FieldInfo& f, std::string_view why) {
    Engine::Debug::LogError(Engine::Format("Creating config value for [{0}] has failed! => Source:{1} - Target:{2} - Type:{3} - Ex:{4}",
                                           key, source, "null", f.typeName(), why));
    Engine::Debug::LogWarning(Engine::Format("InApp default config value will be used for [{0}] => Source:{1} - Target:{2} - Type:{3}",
                                             key, source, "null", f.typeName()));
}

// Writes a value into a field; on a refused write the field is put back as it was.
bool Write(HalvixFrameworkSettings& settings, const Engine::FieldInfo& f, const nlohmann::json& value, std::string& error) {
    // The old value must be read before the write, as a refused write could have changed part of
    // the field. The caller gets the reason for the refusal; an error from putting the old value
    // back is dropped.
    const nlohmann::json before = f.Get(settings);
    if (f.Set(settings, value, &error)) return true;
    std::string ignored;
    f.Set(settings, before, &ignored);
    return false;
}

// A plain (non-JSON) key: convert, log, write.
bool ApplyConverted(HalvixFrameworkSettings& settings, const Engine::FieldInfo& f, std::string_view key, std::string_view source) {
    bool unusualType = false;
    Conversion c = Convert(f, key, source, unusualType);
    std::string error = c.error;
    if (c.ok) {
        const std::string target = Render(f, c.value);
        if (unusualType)
            Engine::Debug::LogWarning(Engine::Format(
                "An unknown config type detected for [{0}]! Double check if it's value is correctly set. => Source:{1} - Target:{2} - Type:{3}",
                key, source, target, f.typeName()));
        if (Write(settings, f, c.value, error)) {
            Engine::Debug::Log(Engine::Format("Creating config value for [{0}] has succeeded! => Source:{1} - Target:{2} - Type:{3}",
                                              key, source, target, f.typeName()));
            return true;
        }
    }
    LogFailure(key, unusualType ? MaskedSource(source) : std::string(source), f, error);
    return false;
}

// A JSON key read as the field's own type (debug edits, and JSON fields other than the attribution keys).
bool ApplyJsonAsField(HalvixFrameworkSettings& settings, const Engine::FieldInfo& f, std::string_view key, std::string_view text) {
    std::string error;
    nlohmann::json value;
    // One error text serves both steps: the parser's reason or the field's. The && below keeps an
    // unparsed value from being written.
    const bool parsed = Engine::ParseJson(text, value, &error);
    if (parsed && Write(settings, f, value, error)) {
        const std::string masked = detail::MaskedDump(value);
        Engine::Debug::Log(std::string(Self::Tag) + " : " + std::string(key) + " : " + masked + " => " + masked);
        return true;
    }
    LogFailure(key, MaskedSource(text), f, error);
    return false;
}

// The remote "ReachLevelEvents" text onto the attribution keys.
bool ApplyReachLevelEvents(HalvixFrameworkSettings& settings, const Engine::FieldInfo& f, std::string_view key, std::string_view text) {
    std::optional<ReachLevelEventsData> data;
    std::string error;
    if (!ReachLevelEventsData::Parse(text, data, &error)) {
        LogFailure(key, MaskedSource(text), f, error);
        return false;
    }
    // Blank or null text gives no data and counts as success: the events stay as they are and the
    // log line ends in null.
    settings.SetReachLevelEvents(data);
    Engine::Debug::Log(Engine::Format("{0} : {1} : {2} => {3}", Self::Tag, key, MaskedSource(text),
                                      data ? detail::MaskedDump(data->ToJson()) : std::string("null")));
    return true;
}

// The pointer leads into the cache and holds only until the next rebuild, so the setters copy the
// list before they write.
const std::vector<ConfigInfoCacheWrapper>* Find(const ConfigBindings& cache, std::string_view key) {
    for (const auto& [k, wrappers] : cache)
        if (k == key) return &wrappers;
    return nullptr;
}

ConfigDefault DefaultOf(const HalvixFrameworkSettings& settings, const std::string& key, const ConfigInfoCacheWrapper& w) {
    const Engine::FieldInfo& f = *w.field;
    ConfigDefault d;
    d.key = key;
    d.kind = f.kind();
    // For a JSON key, value and text are the same JSON text. For other keys, value keeps the
    // field's JSON type and text is its written form.
    if (w.attribute->IsJson()) {
        nlohmann::json j = f.Get(settings);
        if (IsAdjustKeys(f)) {
            // Only the members marked for JSON: the app token stays out of the in-app defaults.
            nlohmann::json marked = nlohmann::json::object();
            for (std::string_view member : AdjustKeys::kJsonMembers)
                if (auto it = j.find(std::string(member)); it != j.end()) marked[std::string(member)] = *it;
            j = std::move(marked);
        }
        d.text = Engine::JsonText(j);
        d.value = d.text;
    } else {
        d.value = f.Get(settings);
        d.text = f.GetText(settings);
    }
    return d;
}

}  // namespace

// Builds the bindings when forced or when the cache is still empty. The reference stays bound to
// the same cache, but a forced call replaces its contents, so iterators must not be kept across
// one.
const ConfigBindings& Self::GetConfigDictionary(bool force) {
    ConfigBindings& cache = Cache();
    if (!force && !cache.empty()) return cache;
    ConfigBindings built;
    for (const Engine::FieldInfo* f : Engine::Registry::TypeOf<HalvixFrameworkSettings>()->fields()) {
        const HalvixConfigAttribute* a = HalvixConfigAttribute::Of(*f);
        if (a == nullptr) continue;
        // Fields with the same key share one entry, and keys keep the order in which the registry
        // first lists them. Two fields marked X give one entry with two wrappers; a remote value
        // for X goes to both, and the first supplies the default.
        auto it = std::find_if(built.begin(), built.end(), [&](const auto& entry) { return entry.first == a->Id(); });
        if (it == built.end()) {
            built.emplace_back(a->Id(), std::vector<ConfigInfoCacheWrapper>{});
            it = std::prev(built.end());
        }
        it->second.push_back({f, a});
    }
    cache = std::move(built);
    return cache;
}

std::vector<ConfigDefault> Self::GetConfigValues(const HalvixFrameworkSettings& settings) {
    std::vector<ConfigDefault> out;
    for (const auto& [key, wrappers] : GetConfigDictionary())
        if (!wrappers.empty()) out.push_back(DefaultOf(settings, key, wrappers.front()));
    return out;
}

std::optional<ConfigDefault> Self::GetConfigValue(const HalvixFrameworkSettings& settings, std::string_view configKey) {
    const auto* wrappers = Find(GetConfigDictionary(), configKey);
    if (wrappers == nullptr || wrappers->empty()) return std::nullopt;
    return DefaultOf(settings, std::string(configKey), wrappers->front());
}

// Applies one text to each field bound to the key. An unknown key returns false without a log
// line. A field that refuses the text also makes the result false, but the other fields are still
// tried.
bool Self::SetConfigValueFirebase(HalvixFrameworkSettings& settings, std::string_view configKey, std::string_view remoteText) {
    const auto* found = Find(GetConfigDictionary(), configKey);
    if (found == nullptr) return false;
    const std::vector<ConfigInfoCacheWrapper> wrappers = *found;  // writes may log; keep our own list
    bool all = true;
    for (const ConfigInfoCacheWrapper& w : wrappers) {
        bool ok;
        if (!w.attribute->IsJson())
            ok = ApplyConverted(settings, *w.field, configKey, remoteText);
        else if (IsAdjustKeys(*w.field))
            ok = ApplyReachLevelEvents(settings, *w.field, configKey, remoteText);
        else
            ok = ApplyJsonAsField(settings, *w.field, configKey, remoteText);
        all = all && ok;
    }
    return all;
}

// Turns a JSON value into text and hands it to SetConfigValueFirebase, so both entry points share
// the same conversions. Null is refused without a log line.
bool Self::SetConfigValueObject(HalvixFrameworkSettings& settings, std::string_view configKey, const nlohmann::json& configValue) {
    if (configValue.is_null()) return false;
    std::string text;
    // Strings lose their quotes, so "5" and 5 both reach an Int field as the text 5. Unsigned is
    // tested before integer because the integer test is true for both, and a value above the
    // signed 64-bit range would turn negative.
    if (configValue.is_string())
        text = configValue.get<std::string>();
    else if (configValue.is_boolean())
        text = Engine::ToText(configValue.get<bool>());
    else if (configValue.is_number_unsigned())
        text = Engine::ToText(configValue.get<unsigned long long>());
    else if (configValue.is_number_integer())
        text = Engine::ToText(configValue.get<long long>());
    else if (configValue.is_number_float())
        text = Engine::ToText(configValue.get<double>());
    else if (std::string error; !Engine::DumpJson(configValue, text, -1, &error)) {
        Engine::Debug::LogError(Engine::Format("Config value for [{0}] is skipped: {1}", configKey, error));
        return false;
    }
    return SetConfigValueFirebase(settings, configKey, text);
}

// Differs from SetConfigValueFirebase on the attribution keys: their JSON is read here as the
// field's own type, not in the reachLevelEventData form.
bool Self::SetConfigValueHalvix(HalvixFrameworkSettings& settings, std::string_view configKey, const HalvixConfigValue& configValue) {
    const auto* found = Find(GetConfigDictionary(), configKey);
    if (found == nullptr) return false;
    const std::vector<ConfigInfoCacheWrapper> wrappers = *found;
    bool all = true;
    for (const ConfigInfoCacheWrapper& w : wrappers) {
        if (w.attribute->Id() != configKey) continue;
        // A null value is logged as a failure for the field before its text is asked for, and the
        // field is left unchanged.
        if (configValue.IsNull()) {
            LogFailure(configKey, "null", *w.field, "the value is null");
            all = false;
            continue;
        }
        const std::string& text = configValue.StringValue();
        const bool ok = w.attribute->IsJson() ? ApplyJsonAsField(settings, *w.field, configKey, text)
                                              : ApplyConverted(settings, *w.field, configKey, text);
        all = all && ok;
    }
    return all;
}

void Self::SetConfigValuesFirebase(HalvixFrameworkSettings& settings, bool force, const RemoteValueSource& source) {
    const ConfigBindings bindings = GetConfigDictionary(force);  // a copy: the source may rebuild the cache
    // The bindings are fetched before this check, so a forced call without a source still rebuilds
    // the cache.
    if (!source) return;
    for (const auto& [key, wrappers] : bindings) {
        const std::string text = source(key);
        // The result is not used: a key that fails has already logged its reason, and the
        // remaining keys are still applied.
        SetConfigValueFirebase(settings, key, text);
    }
}

void Self::AddOverrideConfig(HalvixFrameworkSettings& settings, std::string_view overrideKey, std::string_view overrideValue) {
    (void)settings;
    (void)overrideKey;
    (void)overrideValue;
}

void Self::RemoveOverrideFromHalvixFrameworkSettings(HalvixFrameworkSettings& settings, std::string_view overrideKey) {
    (void)settings;
    (void)overrideKey;
}

}  // namespace HalvixGames::Framework::Settings::Extensions

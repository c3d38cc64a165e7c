// Remote-configuration values: the first byte picks a bound key (every conversion kind and the JSON key),
// the rest is the value's text. A refused value leaves the field as it was; an accepted one reads back as
// a text that converts to the same field value.

#include <cstdint>
#include <string>

#include "engine/engine.h"
#include "engine/registry.h"
#include "framework/HalvixFrameworkSettings.h"
#include "framework/HalvixFrameworkSettingsRemoteConfigExtension.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Extension = HalvixGames::Framework::Settings::Extensions::HalvixFrameworkSettingsRemoteConfigExtension;
    Fuzz::QuietEngine();
    if (size == 0) return 0;
    Engine::Runtime runtime;
    Fuzz::QuietEngine();  // each runtime has a console of its own
    const auto& keys = Extension::GetConfigDictionary();
    if (keys.empty()) return 0;
    const auto& [key, fields] = keys[data[0] % keys.size()];
    const std::string_view text = Fuzz::Text(data + 1, size - 1);

    auto* settings = Engine::ScriptableObject::CreateInstance<HalvixFrameworkSettings>();
    const Engine::TypeInfo* type = Engine::Registry::TypeOf<HalvixFrameworkSettings>();
    Engine::FieldWriter writer;
    const nlohmann::json before = type->WriteFields(settings, writer);
    const bool accepted = Extension::SetConfigValueFirebase(*settings, key, text);
    const nlohmann::json after = type->WriteFields(settings, writer);
    if (!accepted) {
        Fuzz::Check(before == after, "a refused remote value changed the settings");
        return 0;
    }
    // The value as the settings now list it converts back to itself.
    const auto listed = Extension::GetConfigValue(*settings, key);
    Fuzz::Check(listed.has_value(), "an accepted key is not listed");
    Fuzz::Check(Extension::SetConfigValueFirebase(*settings, key, listed->text), "the listed text of a value is refused");
    Fuzz::Check(type->WriteFields(settings, writer) == after, "the listed text of a value converts to another value");
    return 0;
}

/*
 * Supplies the debug console with the game's and the framework's options. GameDebugOptions covers
 * time scale, stored preferences and the switching on and off of remote config editors;
 * FrameworkDebugOptions exposes the advertisement switches and test actions. Enabling the editors
 * turns each suitable config default into a typed Option, gathers them in an EditorContainer and
 * adds that container to the console. The getters and setters work on HalvixFramework::Settings(),
 * so an edit changes the settings in use. Disabling drops the debug overrides and applies the
 * cloud values again.
 */
#include "framework/DebugOptions.h"

#include <cmath>
#include <utility>

#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/runtime.h"
#include "engine/text.h"
#include "framework/HalvixConfigValue.h"
#include "framework/HalvixFramework.h"
#include "framework/HalvixFrameworkSettings.h"
#include "framework/HalvixFrameworkSettingsRemoteConfigExtension.h"
#include "sdk/cloud.h"

namespace HalvixGames::Framework::DebugOptions {

using Effects::Debugging::DebugConsole;
using Effects::Debugging::Option;
using Extension = Settings::Extensions::HalvixFrameworkSettingsRemoteConfigExtension;

namespace {
constexpr const char* kEditorCategory = "RemoteConfigOptions";

// Applies an edited value through the binding, from the value's default text.
void ApplyEdit(std::string_view key, const std::string& text) {
    // Settings() is asked on each edit, so the value lands in the settings object in force now,
    // even if another one was current when the editor was built.
    Extension::SetConfigValueHalvix(HalvixFramework::Settings(), key, HalvixConfigValue(text));
}

// One typed editor for a key; false when the key's value has no editor type.
bool CreateOptionForType(const Settings::Extensions::ConfigDefault& entry, std::vector<Option>& out) {
    // The key is copied because the getters and setters stored in the option outlive the entry,
    // which belongs to a list that ends with the caller's loop.
    const std::string key = entry.key;
    const auto current = [key]() { return Extension::GetConfigValue(HalvixFramework::Settings(), key); };
    // Enumerations have no editor type; keys bound as JSON edit their JSON text.
    const Engine::FieldKind kind = entry.kind == Engine::FieldKind::Enum ? Engine::FieldKind::Enum
                                   : entry.value.is_string()             ? Engine::FieldKind::String
                                                                         : entry.kind;
    // An entry declared Int whose default is a JSON string gets the text editor, while an
    // enumeration stored as a string stays Enum and ends in the default branch.
    switch (kind) {
        case Engine::FieldKind::String:
            out.push_back(Option::String(
                key, kEditorCategory, 0,
                [current]() {
                    // A key that yields no value shows as empty text.
                    const auto v = current();
                    return v ? v->text : std::string();
                },
                [key](std::string v) { ApplyEdit(key, v); }));
            return true;
        case Engine::FieldKind::Bool:
            out.push_back(Option::Bool(
                key, kEditorCategory, 0,
                [current]() {
                    // The type is tested before get, which throws on a JSON value of another type;
                    // a mismatch or a missing value shows as false.
                    const auto v = current();
                    return v && v->value.is_boolean() && v->value.get<bool>();
                },
                [key](bool v) { ApplyEdit(key, Engine::ToText(v)); }));
            return true;
        case Engine::FieldKind::Int:
            out.push_back(Option::Int(
                key, kEditorCategory, 0,
                [current]() {
                    const auto v = current();
                    // Only JSON integers pass: 3 shows as 3, but 3.0 is a floating-point value and
                    // shows as 0.
                    return v && v->value.is_number_integer() ? v->value.get<int>() : 0;
                },
                [key](int v) { ApplyEdit(key, Engine::ToText(v)); }));
            return true;
        case Engine::FieldKind::Float:
        case Engine::FieldKind::Double:
            out.push_back(Option::Float(
                key, kEditorCategory, 0,
                [current]() {
                    // Double keys share the float editor, so precision is cut: 16777217 shows as
                    // 16777216. Any JSON number is accepted here, integers included.
                    const auto v = current();
                    return v && v->value.is_number() ? v->value.get<float>() : 0.0f;
                },
                [key](float v) { ApplyEdit(key, Engine::ToText(v)); }));
            return true;
        default:
            return false;
    }
}
}  // namespace

/// The editors of the remote keys, one container per enabling.
class GameDebugOptions::EditorContainer final : public Effects::Debugging::OptionContainer {
public:
    // Must be filled before the container is added to the console. A non-empty list also serves as
    // the mark that the editors are enabled.
    std::vector<Option> options;
    void CollectOptions(std::vector<Option>& out) override { out.insert(out.end(), options.begin(), options.end()); }
};

const Effects::Debugging::OptionContainer* GameDebugOptions::remoteConfigContainer() const {
    return remoteConfigContainer_.get();
}

// Starts with an empty container, not a null one: AddRemoteConfigSettings reads empty as not
// enabled yet, and RemoveRemoteConfigSettings returns early only on null.
GameDebugOptions::GameDebugOptions() : remoteConfigContainer_(std::make_unique<EditorContainer>()) {}

GameDebugOptions& GameDebugOptions::Instance() {
    static GameDebugOptions instance;
    return instance;
}

float GameDebugOptions::TimeScale() const { return Engine::Time::timeScale(); }
void GameDebugOptions::SetTimeScale(float scale) { Engine::Time::SetTimeScale(scale); }

void GameDebugOptions::ClearStoredPreferences() {
    Engine::PlayerPrefs::DeleteAll();
    Engine::PlayerPrefs::Save();
    Engine::Debug::Log("Stored preferences cleared.");
}

// Builds one editor per config value and registers them together. If no editor could be built the
// list stays empty, so the next call tries again instead of reporting that the options are
// enabled.
void GameDebugOptions::AddRemoteConfigSettings() {
    if (remoteConfigContainer_ && !remoteConfigContainer_->options.empty()) {
        Engine::Debug::Log("Remote config options already enabled!");
        return;
    }
    // The old container leaves the console while it still exists; the assignment below destroys
    // it.
    if (remoteConfigContainer_ && registered_) DebugConsole::Instance().RemoveContainer(*remoteConfigContainer_);
    remoteConfigContainer_ = std::make_unique<EditorContainer>();
    registered_ = false;
    for (const auto& entry : Extension::GetConfigValues(HalvixFramework::Settings())) {
        // The null test comes first, so a null value never reaches the type switch. A failed key
        // is only logged and the loop goes on with the next.
        if (entry.value.is_null() || !CreateOptionForType(entry, remoteConfigContainer_->options))
            Engine::Debug::Log("Creating option for " + entry.key + " has failed!");
    }
    // The console collects a container's options when it is added, so the editors go in first.
    registered_ = DebugConsole::Instance().AddContainer(*remoteConfigContainer_);
    Engine::Debug::Log("Remote config options enabled!");
}

void GameDebugOptions::RemoveRemoteConfigSettings() {
    if (!remoteConfigContainer_) return;
    HalvixFrameworkSettings& settings = HalvixFramework::Settings();
    // Cleared before the cloud values are applied, so that step runs with no override in the list.
    settings.DebugOverrideValues.clear();
    if (registered_) DebugConsole::Instance().RemoveContainer(*remoteConfigContainer_);
    registered_ = false;
    // A failure here is logged and not passed on, so the container is still released below. The
    // null pointer then makes a second call return at once.
    try {
        Extension::SetConfigValuesFirebase(settings, false,
                                           [](std::string_view key) { return Sdk::CloudRemoteConfig::GetValue(key).StringValue(); });
    } catch (const std::exception& e) {
        Engine::Debug::LogError(std::string("Remote config values could not be re-applied: ") + e.what());
    }
    remoteConfigContainer_.reset();
    Engine::Debug::Log("Remote config options disabled!");
}

// Stores the record only; no settings member changes here. A known key is replaced in place:
// adding "a" with "1" and then "a" with "2" leaves one record holding "2".
void GameDebugOptions::AddOverrideToHalvixFrameworkSettings(std::string_view overrideKey, std::string_view overrideValue) {
    auto& list = HalvixFramework::Settings().DebugOverrideValues;
    for (auto& record : list)
        if (record.Key == overrideKey) {
            record.Key = std::string(overrideKey);
            record.Value = std::string(overrideValue);
            return;
        }
    list.push_back({std::string(overrideKey), std::string(overrideValue)});
}

void GameDebugOptions::RemoveOverrideFromHalvixFrameworkSettings(std::string_view overrideKey) {
    auto& list = HalvixFramework::Settings().DebugOverrideValues;
    // Removes every record with this key; an unknown key changes nothing.
    std::erase_if(list, [&](const auto& record) { return record.Key == overrideKey; });
}

// Drops the editors but, unlike RemoveRemoteConfigSettings, leaves overrides and settings alone
// and ends with an empty container instead of null.
void GameDebugOptions::Reset() {
    if (remoteConfigContainer_ && registered_) DebugConsole::Instance().RemoveContainer(*remoteConfigContainer_);
    remoteConfigContainer_ = std::make_unique<EditorContainer>();
    registered_ = false;
}

void GameDebugOptions::CollectOptions(std::vector<Option>& out) {
    out.push_back(Option::Float(
        "TimeScale", "Game", 0, [this]() { return TimeScale(); }, [this](float v) { SetTimeScale(v); }));
    out.push_back(Option::Action("ClearStoredPreferences", "Save", 0, [this]() { ClearStoredPreferences(); }));
    out.push_back(Option::Action("AddRemoteConfigSettings", "RemoteConfig", 0, [this]() { AddRemoteConfigSettings(); }));
    out.push_back(Option::Action("RemoveRemoteConfigSettings", "RemoteConfig", 0, [this]() { RemoveRemoteConfigSettings(); }));
}

FrameworkDebugOptions& FrameworkDebugOptions::Instance() {
    static FrameworkDebugOptions instance;
    return instance;
}

void FrameworkDebugOptions::CollectOptions(std::vector<Option>& out) {
    out.push_back(Option::Bool(
        "IsRewardedSkipped", "Ads", 0, []() { return HalvixFramework::IsRewardedSkipped; },
        [](bool v) { HalvixFramework::IsRewardedSkipped = v; }));
    // The switch is read when ShowInterstitial is called, so a change takes effect from the next
    // call.
    out.push_back(Option::Bool(
        "IsInterstitialSkipped", "Ads", 0, []() { return HalvixFramework::IsInterstitialSkipped; },
        [](bool v) { HalvixFramework::IsInterstitialSkipped = v; }));
    out.push_back(Option::Action("ShowBanner", "Ads", 0, []() { HalvixFramework::ShowBanner(); }));
    out.push_back(Option::Action("HideBanner", "Ads", 0, []() { HalvixFramework::HideBanner(); }));
    // This path does not look at IsInterstitialSkipped, whereas ShowRewarded below goes through
    // ShowRewardedVideo and only logs a line while IsRewardedSkipped is set.
    out.push_back(Option::Action("ShowInterstitial", "Ads", 0, []() { HalvixFramework::ForceToShowInterstitial(); }));
    out.push_back(Option::Action("ShowRewarded", "Ads", 0, []() { HalvixFramework::ShowRewardedVideo(""); }));
    out.push_back(Option::Action("ShowMediationDebugger", "Ads", 0, []() { HalvixFramework::ShowMediationDebugger(); }));
    out.push_back(Option::Action("ShowInstanceIdPopup", "Firebase", 0, []() { HalvixFramework::ShowInstanceIdPopup(); }));
}

// Adds the two fixed containers. The remote config editors are not among them; they join when the
// AddRemoteConfigSettings action runs.
void RegisterFrameworkDebugOptions() {
    // AddContainer refuses a container that is already listed.
    DebugConsole::Instance().AddContainer(GameDebugOptions::Instance());
    DebugConsole::Instance().AddContainer(FrameworkDebugOptions::Instance());
}

}  // namespace HalvixGames::Framework::DebugOptions

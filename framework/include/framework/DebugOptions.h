#pragma once
// The framework's pages of the debug option console: GameDebugOptions (time scale, stored preferences,
// live editors of the remote-configuration values) and FrameworkDebugOptions (advertisement tests and the
// installation-id popup). RegisterFrameworkDebugOptions adds both to the console; the framework handler
// calls it when it wakes.
//
// Edits change only the settings asset in memory and last until they are removed or the run ends.
// Main thread only; options run from the console, which may be called from callbacks.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "effects/debug_console.h"

namespace HalvixGames::Framework::DebugOptions {

/// Time scale ("Game"), clearing the stored preferences ("Save") and the remote-configuration editors
/// ("RemoteConfig"; the editors themselves under "RemoteConfigOptions").
class GameDebugOptions final : public Effects::Debugging::OptionContainer {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.DebugOptions.GameDebugOptions";

    /// The process-wide page, made on first use.
    static GameDebugOptions& Instance();

    float TimeScale() const;
    void SetTimeScale(float scale);
    /// Deletes every stored preference, saves the store and writes a confirmation line.
    void ClearStoredPreferences();
    /// One editor per remote key, in a new container registered with the console; a second call while
    /// editors exist only writes "Remote config options already enabled!".
    void AddRemoteConfigSettings();
    /// Takes the editors off the console, empties the override list and re-applies the remote values.
    /// Without a container (after an earlier removal) does nothing.
    void RemoveRemoteConfigSettings();

    /// Records an override (replacing the first record of the same key). Keys compare exactly.
    static void AddOverrideToHalvixFrameworkSettings(std::string_view overrideKey, std::string_view overrideValue);
    /// Removes every record of the key.
    static void RemoveOverrideFromHalvixFrameworkSettings(std::string_view overrideKey);

    /// The editors' container: null after a removal; at start an empty, unregistered one.
    const Effects::Debugging::OptionContainer* remoteConfigContainer() const;
    /// Forgets the editors and starts again with an empty, unregistered container (tests, restarts).
    void Reset();

    void CollectOptions(std::vector<Effects::Debugging::Option>& out) override;

private:
    GameDebugOptions();
    class EditorContainer;
    std::unique_ptr<EditorContainer> remoteConfigContainer_;
    bool registered_ = false;
};

/// Advertisement switches and tests ("Ads") and the installation-id popup ("Firebase").
class FrameworkDebugOptions final : public Effects::Debugging::OptionContainer {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.DebugOptions.FrameworkDebugOptions";

    static FrameworkDebugOptions& Instance();

    void CollectOptions(std::vector<Effects::Debugging::Option>& out) override;

private:
    FrameworkDebugOptions() = default;
};

/// Adds both pages to the process-wide console (once; later calls do nothing while they are listed).
void RegisterFrameworkDebugOptions();

}  // namespace HalvixGames::Framework::DebugOptions

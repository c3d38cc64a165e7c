#pragma once
// Where the runner reads the framework settings from: the runtime's loaded copy of the resource
// "HalvixFrameworkSettings". The one place to point at the framework facade once it exists.

class HalvixFrameworkSettings;

namespace HalvixGames {

/// The framework settings of the current runtime (loaded once per runtime and shared; owned by the runtime's
/// asset store). When the resource is missing or unreadable: one error line and a settings object with the
/// code defaults, kept for the runtime. Null only without a runtime. Callback-safe.
HalvixFrameworkSettings* RunnerSettingsSource();

}  // namespace HalvixGames

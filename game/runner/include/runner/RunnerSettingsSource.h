#pragma once
// Where the runner gameplay reads the framework settings from: the framework facade's settings of the run
// (remote values applied; before the framework handler exists, an in-memory copy of the authored resource).

class HalvixFrameworkSettings;

namespace HalvixGames {

/// The run's framework settings (owned by the framework; valid for the current runtime). Null only without a
/// runtime. Callback-safe.
HalvixFrameworkSettings* RunnerSettingsSource();

}  // namespace HalvixGames

#pragma once
// Haptics stand-in: preset feedbacks, a constant vibration pattern, a global on/off switch and a record of
// what played. State belongs to the current runtime (a process-wide state is used without one), so each
// test's runtime starts switched on with an empty record. Main-thread; every member is callback-safe.

#include <string_view>
#include <vector>

#include "engine/registry.h"

namespace Effects {

enum class HapticPreset { Selection, Success, Warning, Failure, LightImpact, MediumImpact, HeavyImpact, RigidImpact, SoftImpact };
/// "Selection", "Success", ... ("Unknown" outside the enumeration).
std::string_view HapticPresetName(HapticPreset preset);
/// Authored by member name ("SoftImpact").
void DescribeEnum(Engine::EnumBuilder<HapticPreset>& e);

enum class HapticEventKind { Preset, Constant, StopAll };

/// One recorded call that played (or, for StopAll, was made).
struct HapticEvent {
    HapticEventKind kind = HapticEventKind::Preset;
    HapticPreset preset = HapticPreset::Selection;  ///< Preset events only
    float amplitude = 0.0f;                         ///< Constant events: 0..1
    float frequency = 0.0f;                         ///< Constant events: 0..1
    float duration = 0.0f;                          ///< Constant events: seconds
    int frame = 0;
};

class Haptics {
public:
    /// The global switch (default on). Switching off stops a running constant pattern.
    static bool enabled();
    static void SetEnabled(bool on);
    /// Plays a preset; false (nothing recorded, counted as suppressed) while switched off.
    static bool Play(HapticPreset preset);
    /// Plays a constant vibration: amplitude and frequency clamped to 0..1, duration in seconds of
    /// unscaled time. Non-finite values or a negative duration are refused (warning, false). False while off.
    static bool PlayConstant(float amplitude, float frequency, float duration);
    /// Stops whatever runs (recorded also while off).
    static void StopAll();
    /// True while a constant pattern runs (unscaled time).
    static bool isPlaying();

    /// Calls that played, in order (the latest 1024 are kept).
    static const std::vector<HapticEvent>& events();
    /// The presets that played, in order.
    static std::vector<HapticPreset> playedPresets();
    /// Number of presets of one kind that played.
    static int CountPlayed(HapticPreset preset);
    /// Play calls dropped because the switch was off.
    static int suppressedCount();
    /// Forgets the record and the suppressed count (the switch stays).
    static void ClearRecords();
};

}  // namespace Effects

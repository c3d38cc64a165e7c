#include "effects/haptics.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/text.h"
#include "state.h"

namespace Effects {

std::string_view HapticPresetName(HapticPreset preset) {
    switch (preset) {
        case HapticPreset::Selection: return "Selection";
        case HapticPreset::Success: return "Success";
        case HapticPreset::Warning: return "Warning";
        case HapticPreset::Failure: return "Failure";
        case HapticPreset::LightImpact: return "LightImpact";
        case HapticPreset::MediumImpact: return "MediumImpact";
        case HapticPreset::HeavyImpact: return "HeavyImpact";
        case HapticPreset::RigidImpact: return "RigidImpact";
        case HapticPreset::SoftImpact: return "SoftImpact";
    }
    return "Unknown";
}

void DescribeEnum(Engine::EnumBuilder<HapticPreset>& e) {
    e.Name("Effects.HapticPreset");
    for (HapticPreset p : {HapticPreset::Selection, HapticPreset::Success, HapticPreset::Warning, HapticPreset::Failure,
                           HapticPreset::LightImpact, HapticPreset::MediumImpact, HapticPreset::HeavyImpact,
                           HapticPreset::RigidImpact, HapticPreset::SoftImpact})
        e.Value(std::string(HapticPresetName(p)), p);
}

namespace {
double Now() { return Engine::Time::unscaledTimeAsDouble(); }
}  // namespace

bool Haptics::enabled() { return detail::CurrentState()->haptics.enabled; }

void Haptics::SetEnabled(bool on) {
    detail::HapticsState& h = detail::CurrentState()->haptics;
    h.enabled = on;
    if (!on) h.constantRunning = false;
}

bool Haptics::Play(HapticPreset preset) {
    detail::HapticsState& h = detail::CurrentState()->haptics;
    if (!h.enabled) {
        ++h.suppressed;
        return false;
    }
    HapticEvent e;
    e.kind = HapticEventKind::Preset;
    e.preset = preset;
    e.frame = detail::Frame();
    detail::AppendBounded(h.events, e);
    return true;
}

bool Haptics::PlayConstant(float amplitude, float frequency, float duration) {
    detail::HapticsState& h = detail::CurrentState()->haptics;
    if (!std::isfinite(amplitude) || !std::isfinite(frequency) || !std::isfinite(duration) || duration < 0.0f) {
        Engine::Debug::LogWarning("Effects.Haptics: constant pattern (" + Engine::ToText(amplitude) + ", " +
                                  Engine::ToText(frequency) + ", " + Engine::ToText(duration) + ") is refused.");
        return false;
    }
    if (!h.enabled) {
        ++h.suppressed;
        return false;
    }
    HapticEvent e;
    e.kind = HapticEventKind::Constant;
    e.amplitude = Engine::Mathf::Clamp01(amplitude);
    e.frequency = Engine::Mathf::Clamp01(frequency);
    e.duration = duration;
    e.frame = detail::Frame();
    detail::AppendBounded(h.events, e);
    h.constantRunning = duration > 0.0f;
    h.constantEnds = Now() + static_cast<double>(duration);
    return true;
}

void Haptics::StopAll() {
    detail::HapticsState& h = detail::CurrentState()->haptics;
    h.constantRunning = false;
    HapticEvent e;
    e.kind = HapticEventKind::StopAll;
    e.frame = detail::Frame();
    detail::AppendBounded(h.events, e);
}

bool Haptics::isPlaying() {
    const detail::HapticsState& h = detail::CurrentState()->haptics;
    return h.constantRunning && Now() < h.constantEnds;
}

const std::vector<HapticEvent>& Haptics::events() { return detail::CurrentState()->haptics.events; }

std::vector<HapticPreset> Haptics::playedPresets() {
    std::vector<HapticPreset> out;
    for (const HapticEvent& e : events())
        if (e.kind == HapticEventKind::Preset) out.push_back(e.preset);
    return out;
}

int Haptics::CountPlayed(HapticPreset preset) {
    const auto& ev = events();
    return static_cast<int>(std::count_if(ev.begin(), ev.end(), [preset](const HapticEvent& e) {
        return e.kind == HapticEventKind::Preset && e.preset == preset;
    }));
}

int Haptics::suppressedCount() { return detail::CurrentState()->haptics.suppressed; }

void Haptics::ClearRecords() {
    detail::HapticsState& h = detail::CurrentState()->haptics;
    h.events.clear();
    h.suppressed = 0;
}

}  // namespace Effects

#pragma once
// State the effects stand-ins keep per engine runtime: haptics, audio records and the live renderers.
// A runtime gets its state on first use; a FrameEnd hook holds it for the runtime's lifetime and every
// renderer holds it too, so it outlives the hooks during teardown. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "effects/audio.h"
#include "effects/haptics.h"

namespace Effects {
class Renderer;
namespace detail {

/// Upper bound of every call record; the oldest quarter goes when it is reached.
inline constexpr std::size_t kRecordLimit = 1024;

/// Appends to a bounded record.
template <class T>
void AppendBounded(std::vector<T>& list, T item) {
    if (list.size() >= kRecordLimit) list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(kRecordLimit / 4));
    list.push_back(std::move(item));
}

struct HapticsState {
    bool enabled = true;
    std::vector<HapticEvent> events;
    int suppressed = 0;
    double constantEnds = 0.0;  // unscaled time the running constant pattern ends at
    bool constantRunning = false;
};

struct AudioState {
    std::vector<SnapshotTransition> transitions;
    std::string current;
    std::vector<AudioPlay> plays;
};

struct RuntimeState {
    RuntimeState();  // a runtime's records made or dropped: what Audio::plays() reads may change
    ~RuntimeState();
    RuntimeState(const RuntimeState&) = delete;
    RuntimeState& operator=(const RuntimeState&) = delete;
    HapticsState haptics;
    AudioState audio;
    std::vector<Renderer*> renderers;
};

/// The current runtime's state (made on first use), or the process-wide one without a runtime.
std::shared_ptr<RuntimeState> CurrentState();
/// The current frame count (0 without a runtime).
int Frame();

}  // namespace detail
}  // namespace Effects

#include "foundation/FPSCounter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/runtime.h"

namespace HalvixGames {

void FPSCounter::Update() { CountFrame(Engine::Time::unscaledDeltaTime()); }

void FPSCounter::CountFrame(float unscaledDeltaTime) {
    if (frameRange <= 0) frameRange = 1;
    if (fpsBuffer_.size() != static_cast<std::size_t>(frameRange)) {
        Extremes();  // the figures keep telling the frames counted so far until the next one is counted
        fpsBuffer_.assign(static_cast<std::size_t>(frameRange), 0);
        fpsBufferIndex_ = 0;
        fpsSum_ = 0;
    }
    // 1 / dt of a zero-length or broken frame has no whole-number value; such a frame is left out.
    if (!(unscaledDeltaTime > 0.0f) || !std::isfinite(unscaledDeltaTime)) return;
    const float rate = 1.0f / unscaledDeltaTime;
    if (!std::isfinite(rate) || rate >= static_cast<float>(std::numeric_limits<int>::max())) return;
    int& slot = fpsBuffer_[static_cast<std::size_t>(fpsBufferIndex_)];
    fpsSum_ += static_cast<int>(rate) - static_cast<std::int64_t>(slot);
    slot = static_cast<int>(rate);
    if (++fpsBufferIndex_ >= frameRange) fpsBufferIndex_ = 0;
    averageFPS_ = static_cast<int>(static_cast<float>(fpsSum_) / static_cast<float>(frameRange));
    extremesStale_ = true;
}

void FPSCounter::Extremes() const {
    if (!extremesStale_) return;
    extremesStale_ = false;
    int highest = std::numeric_limits<int>::min();
    int lowest = std::numeric_limits<int>::max();
    for (int v : fpsBuffer_) {
        highest = std::max(highest, v);
        lowest = std::min(lowest, v);
    }
    highestFPS_ = highest;
    lowestFPS_ = lowest;
}

}  // namespace HalvixGames

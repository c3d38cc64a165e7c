#pragma once
// Frame-rate counter: the rate of each frame (from its unscaled length) in a ring of the last frameRange
// frames, with their average, highest and lowest. The ring starts with zeros, so the average climbs over the
// first frameRange frames.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/registry.h"
#include "foundation/BaseService.h"

namespace HalvixGames {

class FPSCounter : public BaseService<FPSCounter> {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.FPSCounter";

    int AverageFPS() const { return averageFPS_; }
    int HighestFPS() const {
        Extremes();
        return highestFPS_;
    }
    int LowestFPS() const {
        Extremes();
        return lowestFPS_;
    }
    /// Frames in the window (0 or less is treated as 1 at the next update).
    int FrameRange() const { return frameRange; }
    void SetFrameRange(int value) { frameRange = value; }

    /// Counts one frame of the given unscaled length. A zero, negative or non-finite length is not counted.
    void CountFrame(float unscaledDeltaTime);
    /// Counts the frame that just ran.
    void Update() override;

    static void Describe(Engine::TypeBuilder<FPSCounter>& t) {
        t.Name(std::string(kTypeName)).Field("frameRange", &FPSCounter::frameRange);
    }

private:
    /// Brings the highest and lowest up to the last counted frame (they are read far less often than
    /// frames are counted, so they are found when asked for).
    void Extremes() const;

    int frameRange = 60;
    int averageFPS_ = 0;
    mutable int highestFPS_ = 0;
    mutable int lowestFPS_ = 0;
    mutable bool extremesStale_ = false;
    std::vector<int> fpsBuffer_;
    std::int64_t fpsSum_ = 0;  // of fpsBuffer_
    int fpsBufferIndex_ = 0;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::FPSCounter);

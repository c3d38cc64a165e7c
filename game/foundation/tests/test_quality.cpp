// The frame-rate counter's window.

#include <gtest/gtest.h>

#include <limits>

#include "engine/engine.h"
#include "foundation/FPSCounter.h"
#include "foundation/Halvix.h"

using namespace HalvixGames;

namespace {

// Clears the shared Halvix state on both sides of a test, so nothing carries over. Both calls
// happen while runtime_ exists, because members are built before the constructor body and
// destroyed after the destructor body.
class HalvixFPSCounterTest : public ::testing::Test {
protected:
    HalvixFPSCounterTest() { Halvix::Clear(); }
    ~HalvixFPSCounterTest() override { Halvix::Clear(); }
    Engine::Runtime runtime_;
};

TEST_F(HalvixFPSCounterTest, TheWindowStartsWithZerosAndThenFollowsTheLastFrames) {
    auto* counter = Engine::GameObject::Create("Counter")->AddComponent<FPSCounter>();
    counter->SetEnabled(false);  // frames are counted by hand here
    counter->SetFrameRange(4);
    // Frame lengths exact in binary, so each rate is a whole number.
    counter->CountFrame(1.0f / 64.0f);
    EXPECT_EQ(counter->AverageFPS(), 16);  // 64 + three zeros, over 4
    EXPECT_EQ(counter->HighestFPS(), 64);
    EXPECT_EQ(counter->LowestFPS(), 0);
    for (float dt : {1.0f / 32.0f, 1.0f / 32.0f, 1.0f / 32.0f, 1.0f / 17.0f}) counter->CountFrame(dt);
    // The window holds 32, 32, 32, 17 (the first 64 was overwritten): 113 / 4 = 28.25.
    EXPECT_EQ(counter->AverageFPS(), 28);
    EXPECT_EQ(counter->HighestFPS(), 32);
    EXPECT_EQ(counter->LowestFPS(), 17);
}

TEST_F(HalvixFPSCounterTest, AZeroRangeCountsAsOneAndBrokenFramesAreLeftOut) {
    auto* counter = Engine::GameObject::Create("Counter")->AddComponent<FPSCounter>();
    counter->SetEnabled(false);
    counter->SetFrameRange(0);
    // A frame of 0.0625 s is 16 per second. The average is 16 undivided, which shows that the
    // range of 0 became a window of one.
    counter->CountFrame(0.0625f);
    EXPECT_EQ(counter->FrameRange(), 1);
    EXPECT_EQ(counter->AverageFPS(), 16);
    // None of these gives a usable rate: the smallest denormal, for instance, has a reciprocal too
    // large for a float. With a window of one, any frame that was counted would replace the 16.
    for (float dt : {0.0f, -1.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                     std::numeric_limits<float>::denorm_min()})
        counter->CountFrame(dt);
    EXPECT_EQ(counter->AverageFPS(), 16);
}

TEST_F(HalvixFPSCounterTest, ANewRangeKeepsTheFiguresOfTheFramesCountedUntilTheNextFrameCounts) {
    auto* counter = Engine::GameObject::Create("Counter")->AddComponent<FPSCounter>();
    counter->SetEnabled(false);
    counter->SetFrameRange(2);
    counter->CountFrame(1.0f / 32.0f);
    counter->CountFrame(1.0f / 16.0f);
    // Unread highest and lowest, then a new range and a broken frame: the window is emptied, nothing counted.
    counter->SetFrameRange(3);
    counter->CountFrame(0.0f);
    // Still the old window: (32 + 16) / 2 = 24.
    EXPECT_EQ(counter->AverageFPS(), 24);
    EXPECT_EQ(counter->HighestFPS(), 32);
    EXPECT_EQ(counter->LowestFPS(), 16);
    counter->CountFrame(1.0f / 64.0f);  // 64, 0, 0
    // 64 / 3 is 21.33. The 32 and 16 are gone and the two unused slots count as zeros.
    EXPECT_EQ(counter->AverageFPS(), 21);
    EXPECT_EQ(counter->HighestFPS(), 64);
    EXPECT_EQ(counter->LowestFPS(), 0);
}

TEST_F(HalvixFPSCounterTest, TheEngineLoopFeedsItTheUnscaledFrameLength) {
    auto* counter = Engine::GameObject::Create("Counter")->AddComponent<FPSCounter>();
    counter->SetFrameRange(10);
    Engine::Time::SetTimeScale(0.5f);
    // The counter stays enabled here, so the loop feeds it. Ten frames fill the window and leave
    // no zeros. Scaled frames would last 0.0125 s and give 80, so 40 proves that the time scale is
    // ignored.
    runtime_.RunFrames(10, 0.025f);
    EXPECT_EQ(counter->AverageFPS(), 40);
    EXPECT_EQ(counter->LowestFPS(), 40);
}

}  // namespace

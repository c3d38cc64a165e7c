// Camera noise: the gradient noise function and the noise stage of virtual cameras.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "camera_fixtures.h"

using namespace Cameras;
using Engine::Quaternion;
using Engine::Vector3;
using cameratest::CameraTest;
using cameratest::ExpectNear;

namespace {

// Samples the gradient noise function directly, then runs whole cameras with a noise stage and
// looks at the brain's transform after each step. The camera tests share a fixture whose profile
// feeds a run helper that builds a brain and a virtual camera at (1, 2, 3), steps the current
// runtime and collects one pose per frame. Tests that compare runs open a nested runtime first, so
// that the second set of cameras starts afresh. Any offset from (1, 2, 3) in a collected pose is
// therefore the shake.
TEST(GradientNoiseFn, DeterministicBoundedSmoothAndSeeded) {
    double maxAbs = 0.0;
    int differsFromOtherSeed = 0;
    for (int i = 0; i < 4000; ++i) {
        // Covers negative and positive times, from -50 to about 98.36. Only i = 0 lands on a whole
        // number.
        const double t = -50.0 + i * 0.0371;
        const float v = GradientNoise(42u, t);
        EXPECT_EQ(v, GradientNoise(42u, t));
        ASSERT_LE(std::fabs(v), 1.0f);
        maxAbs = std::max(maxAbs, static_cast<double>(std::fabs(v)));
        // Smooth: a tiny step moves the value only a little.
        EXPECT_LT(std::fabs(GradientNoise(42u, t + 1e-4) - v), 1e-3f);
        if (GradientNoise(43u, t) != v) ++differsFromOtherSeed;
    }
    EXPECT_GT(maxAbs, 0.3) << "not flat";
    // Not all 4000 samples can differ: at t = -50 both seeds give 0, since the noise vanishes at
    // whole times.
    EXPECT_GT(differsFromOtherSeed, 3900);
    for (double whole : {-3.0, 0.0, 1.0, 17.0}) EXPECT_EQ(GradientNoise(5u, whole), 0.0f);
    EXPECT_EQ(GradientNoise(5u, std::numeric_limits<double>::quiet_NaN()), 0.0f);
    // A double this large has no fractional part left, so the result must still be a plain 0.
    EXPECT_EQ(GradientNoise(5u, 1e300), 0.0f);
}

// ---------------------------------------------------------------------------------------------------------

struct Noise : CameraTest {
    NoiseProfile* profile = Engine::ScriptableObject::CreateInstance<NoiseProfile>();
    Noise() {
        // Each channel holds two triples; the second is the amplitude per axis, which the offset
        // bound in the seed test relies on.
        profile->position = {{{0.7f, 1.3f, 0.9f}, {0.2f, 0.1f, 0.05f}}, {{3.1f, 2.2f, 0.0f}, {0.05f, 0.05f, 0.0f}}};
        profile->orientation = {{{0.5f, 0.8f, 1.1f}, {2.0f, 1.0f, 0.5f}}};
    }

    struct Frame {
        Vector3 position;
        Quaternion rotation;
    };
    // Runs a brain on a still virtual camera with the profile and returns what the camera did.
    std::vector<Frame> Run(int seed, float amplitudeGain, float frequencyGain, int frames) {
        // Reads the profile member at call time, so a test can change or null it before calling.
        // Everything is built in the runtime that is current at the call.
        CameraBrain* brain = MakeBrain(0.0f);
        VirtualCamera* v = MakeVcam("shaky", 10, {1, 2, 3});
        MultiChannelNoise* n = v->GetOrAddNoise();
        EXPECT_EQ(v->GetOrAddNoise(), n) << "added once";
        n->SetNoiseProfile(profile);
        n->SetSeed(seed);
        n->SetAmplitudeGain(amplitudeGain);
        n->SetFrequencyGain(frequencyGain);
        std::vector<Frame> out;
        for (int i = 0; i < frames; ++i) {
            // Frames 0, 3, 6 and so on take the long step, so the noise is exercised with uneven
            // frame times; 90 frames add up to 2 seconds.
            Engine::Runtime::Current()->Step(i % 3 ? 1.0f / 60.0f : 1.0f / 30.0f);  // the innermost runtime
            out.push_back({brain->transform()->position(), brain->transform()->rotation()});
            ExpectNear(v->transform()->position(), {1, 2, 3});  // the virtual camera itself does not shake
        }
        return out;
    }
};

TEST_F(Noise, SameSeedAndFramesGiveTheSameShakeBitForBit) {
    const std::vector<Frame> first = Run(3, 1.0f, 1.0f, 90);
    std::vector<Frame> second;
    {
        Engine::Runtime again;
        second = Run(3, 1.0f, 1.0f, 90);
    }
    ASSERT_EQ(first.size(), second.size());
    float maxOffset = 0.0f;
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_TRUE(first[i].position.Equals(second[i].position)) << i;
        EXPECT_TRUE(first[i].rotation.Equals(second[i].rotation)) << i;
        maxOffset = std::max(maxOffset, (first[i].position - Vector3(1, 2, 3)).magnitude());
    }
    EXPECT_GT(maxOffset, 0.01f) << "it shakes";
    // Summed amplitudes per axis are 0.25, 0.15 and 0.05, a vector of length about 0.296, just
    // under 0.3.
    EXPECT_LT(maxOffset, 0.3f) << "within the summed amplitudes";

    std::vector<Frame> otherSeed;
    {
        Engine::Runtime again;
        otherSeed = Run(4, 1.0f, 1.0f, 90);
    }
    EXPECT_FALSE(first[45].position.Equals(otherSeed[45].position));
}

TEST_F(Noise, ANoiseAddedToACameraThatRanWithoutOneShakesItAtOnceAndStopsWhenDestroyed) {
    // Cameras skip looking for a noise stage while none exists anywhere: one added later must still count.
    CameraBrain* brain = MakeBrain(0.0f);
    VirtualCamera* v = MakeVcam("quiet", 10, {1, 2, 3});
    // The test only means something if no noise stage exists yet, hence a fatal assertion.
    ASSERT_EQ(MultiChannelNoise::instanceCount(), 0u);
    Engine::Runtime::Current()->Step(1.0f / 60.0f);
    EXPECT_TRUE(brain->transform()->position().Equals(Vector3(1, 2, 3)));
    MultiChannelNoise* n = v->GetOrAddNoise();
    n->SetNoiseProfile(profile);
    bool shook = false;
    for (int i = 0; i < 10; ++i) {
        Engine::Runtime::Current()->Step(1.0f / 60.0f);
        // One displaced frame in ten is enough, as the noise may pass through zero on a given
        // frame.
        shook = shook || !brain->transform()->position().Equals(Vector3(1, 2, 3));
    }
    EXPECT_TRUE(shook);
    Engine::DestroyImmediate(n);
    // The brain's transform is checked after a further step, which places it again without the
    // noise.
    Engine::Runtime::Current()->Step(1.0f / 60.0f);
    EXPECT_TRUE(brain->transform()->position().Equals(Vector3(1, 2, 3)));
}

TEST_F(Noise, GainZeroOrNoProfileAddNothing) {
    for (const Frame& f : Run(3, 0.0f, 1.0f, 10)) {
        EXPECT_TRUE(f.position.Equals(Vector3(1, 2, 3)));
        EXPECT_TRUE(f.rotation.Equals(Quaternion::identity));
    }
    Engine::Runtime again;
    profile = nullptr;
    for (const Frame& f : Run(3, 1.0f, 1.0f, 10)) EXPECT_TRUE(f.position.Equals(Vector3(1, 2, 3)));
}

TEST_F(Noise, AmplitudeGainScalesAndFrequencyGainSpeedsUpTheNoiseTime) {
    const std::vector<Frame> full = Run(9, 1.0f, 1.0f, 20);
    Engine::Runtime again;
    const std::vector<Frame> half = Run(9, 0.5f, 1.0f, 20);
    for (std::size_t i = 0; i < full.size(); ++i)
        ExpectNear(half[i].position - Vector3(1, 2, 3), (full[i].position - Vector3(1, 2, 3)) * 0.5f, 1e-5f);

    auto* n = Engine::GameObject::Create("n")->AddComponent<MultiChannelNoise>();
    n->SetFrequencyGain(2.0f);
    n->Advance(1, 0.5f);
    n->Advance(1, 0.5f);  // same frame: once
    n->Advance(2, 0.25f);
    // 0.5 * 2 + 0.25 * 2 = 1.5; counting the repeated frame would give 2.5.
    EXPECT_DOUBLE_EQ(n->noiseTime(), 1.5);
}

TEST_F(Noise, NonFiniteChannelsAreSkippedAndReportedOnce) {
    Engine::LogCapture log;
    // The NaN sits in the x amplitude, which is why the loop below checks x.
    profile->position.push_back({{1, 1, 1}, {std::numeric_limits<float>::quiet_NaN(), 0, 0}});
    const std::vector<Frame> frames = Run(1, 1.0f, 1.0f, 30);
    for (const Frame& f : frames) ASSERT_TRUE(std::isfinite(f.position.x));
    // One report for 30 frames: the warning must not repeat each frame.
    EXPECT_EQ(log.Count("has a non-finite value; the channel is skipped"), 1u);
    EXPECT_FALSE(frames[20].position.Equals(Vector3(1, 2, 3))) << "the good channels still shake";

    auto* n = Engine::GameObject::Create("n")->AddComponent<MultiChannelNoise>();
    n->SetAmplitudeGain(std::numeric_limits<float>::infinity());
    n->SetFrequencyGain(std::numeric_limits<float>::quiet_NaN());
    // Both gains refuse the non-finite value and keep 1.
    EXPECT_EQ(n->amplitudeGain(), 1.0f);
    EXPECT_EQ(n->frequencyGain(), 1.0f);
}

}  // namespace

#pragma once
// Camera noise: a designer data asset describing wobble channels, and the component that applies it to a
// virtual camera's pose, scaled by an amplitude gain and sped up by a frequency gain.
//
// The noise is smooth 1D gradient noise from a seeded hash, sampled at the component's own noise time, which
// advances by frame length x frequency gain once per frame. Same seed, same profile and same frame lengths
// give the same offsets on every run and build.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/asset.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/registry.h"

namespace Cameras {

/// One wobble layer: per axis, the frequency in cycles per second and the amplitude (world units for
/// position, degrees for orientation).
struct NoiseChannel {
    Engine::Vector3 frequency{1.0f, 1.0f, 1.0f};
    Engine::Vector3 amplitude{0.0f, 0.0f, 0.0f};
    static void Describe(Engine::TypeBuilder<NoiseChannel>& t);
};

/// Designer data asset: the channels summed for position (camera-local axes) and orientation (Euler degrees
/// about the camera's own axes). Channels with non-finite values are skipped (error logged once per asset).
class NoiseProfile : public Engine::ScriptableObject {
public:
    std::vector<NoiseChannel> position;
    std::vector<NoiseChannel> orientation;
    static void Describe(Engine::TypeBuilder<NoiseProfile>& t);

private:
    friend class MultiChannelNoise;
    mutable bool checked_ = false;
};

/// Gradient noise in [-1, 1] at time t for a seed; 0 at whole t. Pure and deterministic.
float GradientNoise(std::uint32_t seed, double t);

/// Offsets a noise adds to a pose.
struct NoiseOffsets {
    Engine::Vector3 position;     ///< camera-local units
    Engine::Vector3 orientation;  ///< Euler degrees, camera-local
};

/// Noise stage of a virtual camera (a component on the same object). Without a profile it adds nothing.
class MultiChannelNoise : public Engine::Component {
public:
    MultiChannelNoise();
    ~MultiChannelNoise() override;
    /// How many exist in the process (attached or not, destroyed ones until deleted): while none exists no
    /// virtual camera needs to look for one.
    static std::size_t instanceCount() { return instances_; }

    /// The profile (weak; none allowed).
    NoiseProfile* noiseProfile() const { return profile_.get(); }
    void SetNoiseProfile(NoiseProfile* profile) { profile_ = profile; }
    /// Multiplies every amplitude (1 = as authored). Finite values only (error logged, value kept).
    float amplitudeGain() const { return amplitudeGain_; }
    void SetAmplitudeGain(float gain);
    /// Multiplies every frequency by speeding the noise time up (changes take effect smoothly).
    float frequencyGain() const { return frequencyGain_; }
    void SetFrequencyGain(float gain);
    /// Seed of the channels; changing it restarts nothing but gives other offsets.
    int seed() const { return seed_; }
    void SetSeed(int seed) { seed_ = seed; }
    /// Noise time in seconds.
    double noiseTime() const { return time_; }

    /// Advances the noise time by deltaTime x frequency gain, once per frame number (later calls in the same
    /// frame do nothing). Called by the brain for live cameras.
    void Advance(int frame, float deltaTime);
    /// The offsets at the present noise time (zero without a profile or with gain 0).
    NoiseOffsets Sample() const;

    static void Describe(Engine::TypeBuilder<MultiChannelNoise>& t);

private:
    Engine::Ref<NoiseProfile> profile_;
    float amplitudeGain_ = 1.0f;
    float frequencyGain_ = 1.0f;
    int seed_ = 0;
    double time_ = 0.0;
    int advancedFrame_ = -1;
    static inline std::size_t instances_ = 0;
};

}  // namespace Cameras

HX_REGISTER(Cameras::NoiseChannel);
HX_REGISTER(Cameras::NoiseProfile);
HX_REGISTER(Cameras::MultiChannelNoise);

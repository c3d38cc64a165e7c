// Seeded gradient noise and the noise stage of virtual cameras.

#include "camera/noise.h"

#include <cmath>
#include <string>

#include "engine/log.h"
#include "engine/text.h"

namespace Cameras {

namespace {

// Turns a seed and a running clock into repeatable position and rotation offsets for a virtual
// camera. Advance moves the clock and Sample only reads it, so Advance has to run first for the
// offsets to belong to the current frame. Sample sums the channels of the profile, and each axis
// of a channel follows a one-dimensional gradient curve whose seed is hashed from the component
// seed, the group, the channel index and the axis. The gain setters refuse non-finite values,
// which would otherwise stay in the clock for good.
std::uint32_t Mix(std::uint64_t x) {
    // 64-bit finaliser: every input bit reaches every output bit.
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return static_cast<std::uint32_t>(x);
}

// Gradient at a lattice point, in [-1, 1].
double Gradient(std::uint32_t seed, std::int64_t i) {
    // The seed fills the upper half and the index is xored over it. Xor with a fixed seed loses
    // nothing, so two different indices never give Mix the same input, negative ones included.
    const std::uint32_t h = Mix((static_cast<std::uint64_t>(seed) << 32) ^ static_cast<std::uint64_t>(i));
    return static_cast<double>(h) / 4294967295.0 * 2.0 - 1.0;
}

// Beyond this the lattice index no longer fits exactly; the noise is flat there.
constexpr double kMaxNoiseTime = 9.0e15;


std::uint32_t ChannelSeed(int seed, int group, std::size_t channel, int axis) {
    // Axis takes the low bits, channel starts at bit 4, group at bit 24 and seed at bit 32. Seed
    // 7, group 2, channel 3, axis 1 packs to 7 in the upper half and 0x02000031 in the lower.
    // Channel indices from 2^20 up would run into the group bits.
    return Mix((static_cast<std::uint64_t>(static_cast<std::uint32_t>(seed)) << 32) ^
               (static_cast<std::uint64_t>(group) << 24) ^ (static_cast<std::uint64_t>(channel) << 4) ^
               static_cast<std::uint64_t>(axis));
}

Engine::Vector3 SumChannels(const std::vector<NoiseChannel>& channels, int seed, int group, double time, float gain) {
    Engine::Vector3 sum;
    for (std::size_t c = 0; c < channels.size(); ++c) {
        const NoiseChannel& ch = channels[c];
        // One NaN would spread through the whole sum, so the channel is dropped. Its index still
        // counts, and the channels after it keep their seeds.
        if (!Finite(ch.frequency) || !Finite(ch.amplitude)) continue;
        for (int axis = 0; axis < 3; ++axis) {
            const float amplitude = ch.amplitude[axis];
            if (amplitude == 0.0f) continue;
            // The product stays in double so that a long running time keeps its fraction. A
            // frequency of 0 gives t = 0, where the noise is 0, so such an axis adds nothing.
            const double t = time * static_cast<double>(ch.frequency[axis]);
            sum[axis] += amplitude * gain * GradientNoise(ChannelSeed(seed, group, c, axis), t);
        }
    }
    return sum;
}

}  // namespace

float GradientNoise(std::uint32_t seed, double t) {
    // This test must precede the cast below: converting NaN or a value out of range to an integer
    // is undefined.
    if (!std::isfinite(t) || std::fabs(t) >= kMaxNoiseTime) return 0.0f;
    // Floor, not truncation, keeps f in [0, 1) for negative times: t = -0.25 gives i = -1 and f =
    // 0.75.
    const double floor = std::floor(t);
    const auto i = static_cast<std::int64_t>(floor);
    const double f = t - floor;
    // Each gradient is a slope times the distance from its lattice point. Both terms vanish at
    // their own point, so the noise is 0 at whole t.
    const double a = Gradient(seed, i) * f;
    const double b = Gradient(seed, i + 1) * (f - 1.0);
    // The fade runs from 0 to 1 with zero slope at both ends, which hides the seams between cells.
    // At f = 0.5 it is 0.5; with gradients 1 and -1, a and b are both 0.5 and the result is 1.
    const double u = f * f * f * (f * (f * 6.0 - 15.0) + 10.0);
    // The 1D gradient form peaks at 0.5; scaled to about [-1, 1].
    const double v = (a + u * (b - a)) * 2.0;
    return static_cast<float>(v < -1.0 ? -1.0 : (v > 1.0 ? 1.0 : v));
}

void NoiseChannel::Describe(Engine::TypeBuilder<NoiseChannel>& t) {
    t.Name("Cameras.NoiseChannel").Field("frequency", &NoiseChannel::frequency).Field("amplitude", &NoiseChannel::amplitude);
}

void NoiseProfile::Describe(Engine::TypeBuilder<NoiseProfile>& t) {
    t.Name("Cameras.NoiseProfile").Field("position", &NoiseProfile::position).Field("orientation", &NoiseProfile::orientation);
}

// Counts objects from construction to destruction, so a disabled component still counts and its
// user must test enabled() as well.
MultiChannelNoise::MultiChannelNoise() { ++instances_; }
MultiChannelNoise::~MultiChannelNoise() { --instances_; }

void MultiChannelNoise::SetAmplitudeGain(float gain) {
    if (!std::isfinite(gain)) {
        Engine::Debug::LogError("Cameras.MultiChannelNoise: " + name() + ": amplitude gain " + Engine::ToText(gain) +
                                " refused (not finite); it stays " + Engine::ToText(amplitudeGain_) + ".");
        return;
    }
    amplitudeGain_ = gain;
}

void MultiChannelNoise::SetFrequencyGain(float gain) {
    if (!std::isfinite(gain)) {
        Engine::Debug::LogError("Cameras.MultiChannelNoise: " + name() + ": frequency gain " + Engine::ToText(gain) +
                                " refused (not finite); it stays " + Engine::ToText(frequencyGain_) + ".");
        return;
    }
    // The gain scales later time steps, not the time already summed. Going from 1 to 2 at time 10
    // doubles the speed from there on instead of jumping to 20.
    frequencyGain_ = gain;
}

void MultiChannelNoise::Advance(int frame, float deltaTime) {
    // Several calls within one frame add time once, and the first call's deltaTime is the one
    // used.
    if (frame == advancedFrame_) return;
    advancedFrame_ = frame;
    if (!std::isfinite(deltaTime)) return;
    time_ += static_cast<double>(deltaTime) * static_cast<double>(frequencyGain_);
}

NoiseOffsets MultiChannelNoise::Sample() const {
    const NoiseProfile* p = profile_.get();
    if (!p || amplitudeGain_ == 0.0f) return {};
    // The flag lives on the profile, so components sharing it log its bad channels once between
    // them. Values that go bad later are still skipped by SumChannels, without a log line.
    if (!p->checked_) {
        p->checked_ = true;
        auto check = [&](const std::vector<NoiseChannel>& list, const char* group) {
            for (std::size_t i = 0; i < list.size(); ++i)
                if (!Finite(list[i].frequency) || !Finite(list[i].amplitude))
                    Engine::Debug::LogError("Cameras.NoiseProfile: " + p->name() + ": " + group + " channel " +
                                            Engine::ToText(static_cast<int>(i)) +
                                            " has a non-finite value; the channel is skipped.");
        };
        check(p->position, "position");
        check(p->orientation, "orientation");
    }
    // Groups 1 and 2 give channel 0 of position and channel 0 of orientation different seeds, so
    // they do not move in step.
    return {SumChannels(p->position, seed_, 1, time_, amplitudeGain_),
            SumChannels(p->orientation, seed_, 2, time_, amplitudeGain_)};
}

void MultiChannelNoise::Describe(Engine::TypeBuilder<MultiChannelNoise>& t) {
    t.Name("Cameras.MultiChannelNoise")
        .Field("noiseProfile", &MultiChannelNoise::profile_)
        .Property("amplitudeGain", &MultiChannelNoise::amplitudeGain, &MultiChannelNoise::SetAmplitudeGain)
        .Property("frequencyGain", &MultiChannelNoise::frequencyGain, &MultiChannelNoise::SetFrequencyGain)
        .Field("seed", &MultiChannelNoise::seed_);
}

}  // namespace Cameras

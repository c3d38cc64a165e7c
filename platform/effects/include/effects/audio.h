#pragma once
// Audio stand-ins: clips with a length, sources that play them over simulated scaled time, mixer groups
// and snapshots. Nothing is heard; positions and play states are simulated so game code sees a non-looping
// clip end.
//
// AudioSource timeline: the playback position advances by the frame's scaled delta time times |pitch|
// while playing and not paused. A non-looping clip ends when the position reaches its length (isPlaying
// turns false in that frame's update and the position returns to 0); a looping one wraps. One-shots play
// beside the main clip for their own length and count for isPlaying. A source advances only while it is
// active and enabled, from the frame after it started; disabling it stops it, enabling it with
// playOnAwake plays its clip. Main-thread; every member is callback-safe.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/asset.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/registry.h"

namespace Effects {

namespace detail {
struct RuntimeState;
}

/// A sound asset: only its length matters headless.
class AudioClip : public Engine::ScriptableObject {
public:
    /// A store-owned clip; negative or non-finite lengths read as 0 (warning).
    static AudioClip* Create(std::string name, float lengthSeconds);
    /// Seconds.
    float length() const { return length_; }
    /// Negative or non-finite values are refused (warning).
    void SetLength(float seconds);
    int frequency() const { return frequency_; }
    void SetFrequency(int hz) { frequency_ = hz; }
    int channels() const { return channels_; }
    void SetChannels(int n) { channels_ = n; }
    static void Describe(Engine::TypeBuilder<AudioClip>& t);

private:
    float length_ = 0.0f;
    int frequency_ = 44100;
    int channels_ = 2;
};

/// A mixer output a source can route to (informational headless).
class AudioMixerGroup : public Engine::ScriptableObject {
public:
    /// Name of the mixer the group belongs to.
    const std::string& mixer() const { return mixer_; }
    void SetMixer(std::string name) { mixer_ = std::move(name); }
    static void Describe(Engine::TypeBuilder<AudioMixerGroup>& t);

private:
    std::string mixer_;
};

/// One snapshot transition, as recorded.
struct SnapshotTransition {
    std::string snapshot;
    float duration = 0.0f;
    int frame = 0;
};

/// A mixer state; transitions to it are recorded on the current runtime.
class AudioMixerSnapshot : public Engine::ScriptableObject {
public:
    /// Records a transition to this snapshot over `seconds` (negative or non-finite: 0, warning).
    void TransitionTo(float seconds);
    static void Describe(Engine::TypeBuilder<AudioMixerSnapshot>& t);
};

/// One sound that started: a source's main clip or a one-shot, with the channel (the source's mixer group)
/// and the source's volume when it started.
struct AudioPlay {
    /// Name of the source's object.
    std::string source;
    std::string clip;
    /// Name of the output mixer group ("" for the default output).
    std::string channel;
    float volume = 1.0f;
    bool oneShot = false;
    int frame = 0;
    /// Scaled game time of the frame it started in.
    double time = 0.0;
};

/// The audio records of the current runtime (process-wide ones without a runtime).
class Audio {
public:
    /// Every accepted Play and PlayOneShot of every source, in order (the latest 1024 are kept).
    static const std::vector<AudioPlay>& plays();
    /// Moves whenever plays() may answer differently while the same runtime is current: a play recorded, the
    /// records cleared, a runtime's records made or dropped. A reader that looked at revision R under the
    /// runtime it still runs in need not look again while the revision reads R.
    static std::uint64_t playsRevision() { return s_playsRevision; }
    /// Every snapshot transition in order (the latest 1024 are kept).
    static const std::vector<SnapshotTransition>& snapshotTransitions();
    /// Name of the snapshot last transitioned to ("" before any).
    static std::string currentSnapshot();
    static void ClearRecords();

private:
    friend class AudioSource;
    friend struct detail::RuntimeState;
    static void NotePlaysChanged() { ++s_playsRevision; }
    static inline std::uint64_t s_playsRevision = 0;
};

enum class AudioCallKind { Play, PlayOneShot, Pause, UnPause, Stop };

/// One recorded control call.
struct AudioCall {
    AudioCallKind kind = AudioCallKind::Play;
    /// Clip played ("" when none).
    std::string clip;
    /// Volume scale of a one-shot (1 otherwise).
    float volumeScale = 1.0f;
    /// The source's own volume at the call.
    float volume = 1.0f;
    int frame = 0;
    /// False when nothing could play (no clip).
    bool accepted = true;
};

class AudioSource : public Engine::Component {
public:
    AudioSource();

    /// The main clip (null when none or destroyed). Changing it stops the main clip.
    AudioClip* clip() const { return clip_.get(); }
    void SetClip(AudioClip* c);
    /// 0..1 (values outside are clamped; non-finite refused, warning).
    float volume() const { return volume_; }
    void SetVolume(float v);
    /// -3..3 (clamped; non-finite refused, warning). Playback advances at |pitch|.
    float pitch() const { return pitch_; }
    void SetPitch(float p);
    bool loop() const { return loop_; }
    void SetLoop(bool v) { loop_ = v; }
    bool mute() const { return mute_; }
    void SetMute(bool v) { mute_ = v; }
    bool playOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool v) { playOnAwake_ = v; }
    /// Mixer group the output goes to (null when none).
    AudioMixerGroup* outputAudioMixerGroup() const { return output_.get(); }
    void SetOutputAudioMixerGroup(AudioMixerGroup* g) { output_ = g; }

    /// Plays the main clip from the start (also when playing or paused). Without a clip: warning, nothing.
    void Play();
    /// Plays a clip once beside the main clip; null: warning, nothing. volumeScale is recorded only.
    void PlayOneShot(AudioClip* clip, float volumeScale = 1.0f);
    /// Freezes the main clip and the one-shots.
    void Pause();
    void UnPause();
    /// Stops the main clip (position back to 0) and every one-shot.
    void Stop();
    /// True while the main clip or a one-shot plays and the source is not paused.
    bool isPlaying() const;
    bool isPaused() const { return paused_; }
    /// Playback position of the main clip in seconds.
    float time() const { return static_cast<float>(time_); }
    /// Moves the position (clamped to 0..length; non-finite refused, warning).
    void SetTime(float seconds);
    /// One-shots still sounding.
    int activeOneShots() const { return static_cast<int>(oneShots_.size()); }

    /// Control calls in order (the latest 1024 are kept).
    const std::vector<AudioCall>& calls() const { return calls_; }
    int CountCalls(AudioCallKind kind) const;
    void ClearCalls() { calls_.clear(); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    static void Describe(Engine::TypeBuilder<AudioSource>& t);

private:
    void Advance(double dt);
    void Record(AudioCallKind kind, const AudioClip* c, float volumeScale, bool accepted);
    void RefreshHooks();
    void Warn(const std::string& text) const;

    Engine::Ref<AudioClip> clip_;
    Engine::Ref<AudioMixerGroup> output_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool loop_ = false;
    bool mute_ = false;
    bool playOnAwake_ = true;
    bool playing_ = false;
    bool paused_ = false;
    double time_ = 0.0;             // double: float sums of frame steps drift below clip ends
    std::vector<double> oneShots_;  // seconds left of each one-shot
    std::vector<AudioCall> calls_;
};

}  // namespace Effects

HX_REGISTER(Effects::AudioClip);
HX_REGISTER(Effects::AudioMixerGroup);
HX_REGISTER(Effects::AudioMixerSnapshot);
HX_REGISTER(Effects::AudioSource);

/*
 * Simulates playback by counting time, without producing sound, and records what was asked for. A
 * source tracks the position of its main clip and the seconds left of its one-shots; Update feeds
 * the frame time to Advance, which moves both and ends what has run out. Calls are logged per
 * source, while accepted plays and snapshot transitions also go to the shared lists behind Audio.
 * Methods that start, pause or end a sound finish with RefreshHooks, so that Update is requested
 * just while something is running.
 */
#include "effects/audio.h"

#include <algorithm>
#include <cmath>

#include "engine/gameobject.h"
#include "engine/runtime.h"
#include "engine/text.h"
#include "state.h"
#include "util.h"

namespace Effects {

// --- clips, groups, snapshots ---

AudioClip* AudioClip::Create(std::string name, float lengthSeconds) {
    AudioClip* c = CreateInstance<AudioClip>();
    c->SetName(std::move(name));
    // A refused length warns and leaves the new clip with the length it was built with.
    c->SetLength(lengthSeconds);
    return c;
}

// Zero is accepted; Advance has a case for looping such a clip.
void AudioClip::SetLength(float seconds) {
    if (!std::isfinite(seconds) || seconds < 0.0f) {
        detail::WarnOn(*this, "clip length " + Engine::ToText(seconds) + " is refused.");
        return;
    }
    length_ = seconds;
}

void AudioClip::Describe(Engine::TypeBuilder<AudioClip>& t) {
    t.Name("Effects.AudioClip")
        .Property("length", &AudioClip::length, &AudioClip::SetLength)
        .Property("frequency", &AudioClip::frequency, &AudioClip::SetFrequency)
        .Property("channels", &AudioClip::channels, &AudioClip::SetChannels);
}

void AudioMixerGroup::Describe(Engine::TypeBuilder<AudioMixerGroup>& t) {
    t.Name("Effects.AudioMixerGroup").Property("mixer", &AudioMixerGroup::mixer, &AudioMixerGroup::SetMixer);
}

// The snapshot becomes current at once; the time is recorded but nothing is blended over it. A bad
// time does not stop the transition.
void AudioMixerSnapshot::TransitionTo(float seconds) {
    if (!std::isfinite(seconds) || seconds < 0.0f) {
        detail::WarnOn(*this, "transition time " + Engine::ToText(seconds) + " reads as 0.");
        seconds = 0.0f;
    }
    auto state = detail::CurrentState();
    detail::AppendBounded(state->audio.transitions, SnapshotTransition{name(), seconds, detail::Frame()});
    state->audio.current = name();
}

void AudioMixerSnapshot::Describe(Engine::TypeBuilder<AudioMixerSnapshot>& t) { t.Name("Effects.AudioMixerSnapshot"); }

// A reference to the live list, so later transitions and ClearRecords change what the caller sees.
const std::vector<SnapshotTransition>& Audio::snapshotTransitions() { return detail::CurrentState()->audio.transitions; }

std::string Audio::currentSnapshot() { return detail::CurrentState()->audio.current; }

const std::vector<AudioPlay>& Audio::plays() { return detail::CurrentState()->audio.plays; }

// Clears the shared records; the call logs kept by the sources stay.
void Audio::ClearRecords() {
    auto state = detail::CurrentState();
    state->audio.transitions.clear();
    state->audio.current.clear();
    state->audio.plays.clear();
    NotePlaysChanged();
}

// --- source ---

AudioSource::AudioSource() = default;

void AudioSource::Warn(const std::string& text) const { detail::WarnOn(*this, text); }

// Logs the call on the source, and an accepted Play or PlayOneShot in the shared play list as
// well. A null clip is logged with an empty name.
void AudioSource::Record(AudioCallKind kind, const AudioClip* c, float volumeScale, bool accepted) {
    const std::string clipName = c ? c->name() : std::string();
    detail::AppendBounded(calls_, AudioCall{kind, clipName, volumeScale, volume_, detail::Frame(), accepted});
    if (!accepted || (kind != AudioCallKind::Play && kind != AudioCallKind::PlayOneShot)) return;
    const AudioMixerGroup* group = output_.get();
    Engine::Runtime* rt = Engine::Runtime::Current();
    // A missing game object or mixer group gives an empty name, and without a runtime the time is
    // 0.
    detail::AppendBounded(detail::CurrentState()->audio.plays,
                          AudioPlay{gameObject() ? gameObject()->name() : std::string(), clipName,
                                    group ? group->name() : std::string(), volume_,
                                    kind == AudioCallKind::PlayOneShot, detail::Frame(),
                                    rt ? rt->frameTime().time : 0.0});
    Audio::NotePlaysChanged();
}

// Refused calls are counted too.
int AudioSource::CountCalls(AudioCallKind kind) const {
    return static_cast<int>(std::count_if(calls_.begin(), calls_.end(), [kind](const AudioCall& c) { return c.kind == kind; }));
}

// Must follow any change to playing_, paused_ or oneShots_. If it is skipped when a sound starts,
// Update may not run and the sound would never end.
void AudioSource::RefreshHooks() {
    const bool busy = !paused_ && (playing_ || !oneShots_.empty());
    SetHooks(busy ? Engine::kHookUpdate : Engine::kHookNone);
}

// Setting the same clip again does not interrupt it. A different clip stops the main sound and
// rewinds, while running one-shots go on.
void AudioSource::SetClip(AudioClip* c) {
    if (c == clip_.get()) return;
    clip_ = c;
    playing_ = false;
    time_ = 0.0;
    RefreshHooks();
}

void AudioSource::SetVolume(float v) {
    if (!std::isfinite(v)) {
        Warn("volume " + Engine::ToText(v) + " is refused.");
        return;
    }
    volume_ = Engine::Mathf::Clamp01(v);
}

// Clamped to -3..3, so 5 becomes 3. Non-finite values are refused first, because clamping would
// not remove a NaN.
void AudioSource::SetPitch(float p) {
    if (!std::isfinite(p)) {
        Warn("pitch " + Engine::ToText(p) + " is refused.");
        return;
    }
    pitch_ = Engine::Mathf::Clamp(p, -3.0f, 3.0f);
}

void AudioSource::Play() {
    AudioClip* c = clip_.get();
    if (c == nullptr) {
        Warn("Play without a clip; nothing plays.");
        Record(AudioCallKind::Play, nullptr, 1.0f, false);
        return;
    }
    Record(AudioCallKind::Play, c, 1.0f, true);
    playing_ = true;
    // The pause flag is shared by the whole source, so Play also resumes paused one-shots.
    paused_ = false;
    time_ = 0.0;
    RefreshHooks();
}

// Independent of the source's own clip and position, and several can overlap. One started while
// the source is paused waits for UnPause or Play.
void AudioSource::PlayOneShot(AudioClip* c, float volumeScale) {
    if (c == nullptr || !c->alive()) {
        Warn("PlayOneShot without a clip; nothing plays.");
        Record(AudioCallKind::PlayOneShot, nullptr, volumeScale, false);
        return;
    }
    Record(AudioCallKind::PlayOneShot, c, volumeScale, true);
    // Stores the clip's length as the seconds left, so later changes to the clip don't affect it.
    oneShots_.push_back(static_cast<double>(c->length()));
    RefreshHooks();
}

void AudioSource::Pause() {
    Record(AudioCallKind::Pause, clip_.get(), 1.0f, true);
    // An idle source is not marked as paused; otherwise a later PlayOneShot would be held back.
    if (playing_ || !oneShots_.empty()) paused_ = true;
    RefreshHooks();
}

void AudioSource::UnPause() {
    Record(AudioCallKind::UnPause, clip_.get(), 1.0f, true);
    paused_ = false;
    RefreshHooks();
}

// Unlike Pause, this loses the position and drops the one-shots.
void AudioSource::Stop() {
    Record(AudioCallKind::Stop, clip_.get(), 1.0f, true);
    playing_ = false;
    paused_ = false;
    time_ = 0.0;
    oneShots_.clear();
    RefreshHooks();
}

bool AudioSource::isPlaying() const { return !paused_ && (playing_ || !oneShots_.empty()); }

// Limited to the clip, or to 0 without one: 12 on a 10-second clip gives 10, and if it is playing
// without a loop the next Advance ends it.
void AudioSource::SetTime(float seconds) {
    if (!std::isfinite(seconds)) {
        Warn("time " + Engine::ToText(seconds) + " is refused.");
        return;
    }
    const AudioClip* c = clip_.get();
    const double length = c ? static_cast<double>(c->length()) : 0.0;
    time_ = std::clamp(static_cast<double>(seconds), 0.0, length);
}

void AudioSource::Advance(double dt) {
    if (paused_ || dt <= 0.0) return;
    // The sign of the pitch is dropped, so time runs forward: dt 0.5 at pitch -2 moves 1 second.
    // Pitch 0 holds the position.
    const double step = dt * std::fabs(static_cast<double>(pitch_));
    if (playing_) {
        const AudioClip* c = clip_.get();
        const double length = c ? static_cast<double>(c->length()) : 0.0;
        if (c == nullptr) {
            playing_ = false;  // the clip was destroyed under it
            time_ = 0.0;
        } else {
            time_ += step;
            if (time_ >= length) {
                if (loop_ && length > 0.0) {
                    // Keeps the overshoot, even over several rounds: 4.5 in a 2-second clip
                    // becomes 0.5. The length test above matters because fmod by zero gives NaN.
                    time_ = std::fmod(time_, length);
                } else if (loop_) {
                    time_ = 0.0;  // a zero-length loop plays silence until stopped
                } else {
                    playing_ = false;
                    time_ = 0.0;
                }
            }
        }
    }
    // One-shots follow the source's current pitch and ignore loop; 0.3 left with a step of 0.5
    // gives -0.2 and is removed below.
    for (double& left : oneShots_) left -= step;
    std::erase_if(oneShots_, [](double left) { return left <= 0.0; });
    // Drops the update hook once the last sound has ended.
    RefreshHooks();
}

void AudioSource::Update() {
    Engine::Runtime* rt = Engine::Runtime::Current();
    if (rt == nullptr) return;
    Advance(static_cast<double>(rt->frameTime().deltaTime));
}

void AudioSource::Awake() { RefreshHooks(); }

void AudioSource::OnEnable() {
    // Runs at each enable, not just the first. Testing the clip here avoids the warning and the
    // refused entry Play would give.
    if (playOnAwake_ && clip_) Play();
}

// Resets playback like Stop but logs no Stop call.
void AudioSource::OnDisable() {
    playing_ = false;
    paused_ = false;
    time_ = 0.0;
    oneShots_.clear();
    RefreshHooks();
}

// The clip and the mixer group are bound as plain fields, so setting the clip this way bypasses
// SetClip and its reset of playback.
void AudioSource::Describe(Engine::TypeBuilder<AudioSource>& t) {
    t.Name("Effects.AudioSource")
        .Field("clip", &AudioSource::clip_)
        .Field("outputAudioMixerGroup", &AudioSource::output_)
        .Property("volume", &AudioSource::volume, &AudioSource::SetVolume)
        .Property("pitch", &AudioSource::pitch, &AudioSource::SetPitch)
        .Property("loop", &AudioSource::loop, &AudioSource::SetLoop)
        .Property("mute", &AudioSource::mute, &AudioSource::SetMute)
        .Property("playOnAwake", &AudioSource::playOnAwake, &AudioSource::SetPlayOnAwake);
}

}  // namespace Effects

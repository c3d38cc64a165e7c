#pragma once
// What sound components and music tracks share: the audio source beside them (fetched on first use and
// kept; a missing one is logged once and the component plays nothing), their clip list, the source
// setters that chain, and the look-up of a registered component by its trimmed name.
// Main thread only.

#include <string>
#include <string_view>
#include <vector>

#include "effects/audio.h"
#include "engine/component.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/random.h"
#include "foundation/CollectionExtensions.h"

namespace HalvixGames {

/// One entry of the editor's name lists of sounds and music: "Common/ButtonTap" and the name it stands for.
struct AudioNameEntry {
    std::string label;
    std::string value;
};

/// Text without the white space around it.
std::string_view TrimName(std::string_view name);

/// The first live entry whose name (trimmed) equals name (trimmed), or null.
template <class T, class NameOf>
T* FindByTrimmedName(const std::vector<Engine::Ref<T>>& list, std::string_view name, NameOf nameOf) {
    const std::string_view wanted = TrimName(name);
    for (const auto& entry : list)
        if (T* t = entry.get())
            if (TrimName(nameOf(*t)) == wanted) return t;
    return nullptr;
}

template <class Self>
class AudioComponent : public Engine::Component {
public:
    std::vector<Engine::Ref<Effects::AudioClip>>& Clips() { return clips; }

    /// The audio source on the same object, or null (error logged once).
    Effects::AudioSource* AudioSource() {
        if (!audioSource) audioSource = GetComponent<Effects::AudioSource>();
        Effects::AudioSource* source = audioSource.get();
        if (source == nullptr && !warnedNoSource_) {
            warnedNoSource_ = true;
            Engine::Debug::LogError(std::string(Self::kTypeName) + " \"" + name() +
                                    "\": no audio source on its object; it plays nothing");
        }
        return source;
    }

    Self& SetClip(Effects::AudioClip* clip) {
        if (Effects::AudioSource* s = AudioSource()) s->SetClip(clip);
        return self();
    }
    Self& SetPitch(float value) {
        if (Effects::AudioSource* s = AudioSource()) s->SetPitch(value);
        return self();
    }
    Self& SetLoop(bool loopStatus) {
        if (Effects::AudioSource* s = AudioSource()) s->SetLoop(loopStatus);
        return self();
    }
    Self& SetMute(bool muteStatus) {
        if (Effects::AudioSource* s = AudioSource()) s->SetMute(muteStatus);
        return self();
    }
    Self& SetRandomPitch(float minPitch, float maxPitch) { return SetPitch(Engine::Random::Range(minPitch, maxPitch)); }
    Self& SetRandomVolume(float minVolume, float maxVolume) {
        return self().SetVolume(Engine::Random::Range(minVolume, maxVolume));
    }

protected:
    /// The source's output, play-on-wake off, the first clip, pitch and loop, unmuted.
    void ApplyDefaults(Effects::AudioSource& source, Effects::AudioMixerGroup* output, float pitch, bool loop) {
        source.SetOutputAudioMixerGroup(output);
        source.SetPlayOnAwake(false);
        source.SetClip(clips.empty() ? nullptr : clips.front().get());
        source.SetPitch(pitch);
        source.SetLoop(loop);
        source.SetMute(false);
    }
    /// A uniformly drawn clip other than the current one; false (nothing changed) with fewer than two clips.
    bool DrawOtherClip() {
        if (clips.size() <= 1) return false;
        Effects::AudioSource* s = AudioSource();
        if (s == nullptr) return true;
        const Effects::AudioClip* current = s->clip();
        Engine::Ref<Effects::AudioClip> drawn = CollectionExtensions::GetRandom<Engine::Ref<Effects::AudioClip>>(
            clips, [current](const Engine::Ref<Effects::AudioClip>& c) { return c.get() != current; });
        if (drawn) s->SetClip(drawn.get());
        return true;
    }

    std::vector<Engine::Ref<Effects::AudioClip>> clips;
    Engine::Ref<Effects::AudioSource> audioSource;

private:
    Self& self() { return static_cast<Self&>(*this); }
    bool warnedNoSource_ = false;
};

}  // namespace HalvixGames

#pragma once
// Music: engine audio sources wrapped by MusicComponent (a named track), registered with the game service
// MusicService. Music always fades: tracks start, stop, pause and resume with volume fades, and playing a
// track through the service cross-fades every other active track out over 1 s. The service keeps the
// active list (played and not stopped; pausing keeps a track active), the player's stored music switch
// ("Halvix.MusicService.IsMusicEnabled", default true; it holds across runs and outlives the service) and a
// once-a-second clean-up that retires finished tracks that do not loop.
// Without a service a track reads the switch from the store, plays on the default output and keeps no
// active list. Fades are tweens bound to the track's audio source (they die with it).
// Main thread only; every member is callback-safe.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "effects/audio.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "foundation/BaseService.h"
#include "interface/AudioComponent.h"
#include "tasks/routine.h"

namespace HalvixGames {

/// The names the game's code plays music by (each value is its own name).
struct MusicType {
    struct Common {
        static constexpr std::string_view Menu = "Menu";
        static constexpr std::string_view GamePlay = "GamePlay";
    };
};

/// Every name of MusicType, labelled with its table.
std::vector<AudioNameEntry> GetMusicNames();

class MusicService;

class MusicComponent : public AudioComponent<MusicComponent> {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.MusicSystem.MusicComponent";

    const std::string& MusicName() const { return musicName; }
    void SetMusicName(std::string name) { musicName = std::move(name); }
    float Volume() const { return volume; }
    float Pitch() const { return pitch; }
    bool Loop() const { return loop; }
    bool Persist() const { return persist; }
    /// The volume fades in go to.
    float PreviousVolume() const { return previousVolume; }

    /// Service mixer group, no play-on-wake, the first clip, volume 0 (silent until played), pitch, loop,
    /// unmuted; previousVolume = volume.
    MusicComponent& SetDefaults();
    /// previousVolume and the source's volume.
    MusicComponent& SetVolume(float value);
    /// A uniformly drawn clip other than the current one (nothing with fewer than two clips).
    MusicComponent& SetRandomClip();
    MusicComponent& FadeToVolume(float target, float duration, std::function<void(MusicComponent*)> onComplete = {});
    MusicComponent& FadeToPitch(float target, float duration, std::function<void(MusicComponent*)> onComplete = {});

    /// Joins the active list; with stopAll every other active track (by trimmed name) stops over
    /// crossFadeDuration (only leaves the list while music is off). While music is off nothing is heard (the
    /// track starts when music is switched on); otherwise it fades in to previousVolume, started from
    /// silence when it was not playing. A track that does not loop starts the service's clean-up.
    void Play(bool stopAll, float crossFadeDuration);
    /// Leaves the active list, fades out and stops at the end of the fade.
    void Stop(float fadeOutDuration);
    /// Fades out and pauses at the end; stays active.
    void Pause(float fadeOutDuration);
    /// Nothing while music is off; otherwise fades in to previousVolume, starting a never-played source
    /// from the beginning and resuming a paused one.
    void UnPause(float fadeInDuration);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    static void Describe(Engine::TypeBuilder<MusicComponent>& t);

private:
    /// Kills the source's tweens and fades its volume; onStart runs when the fade starts.
    void Fade(float target, float duration, std::function<void(Effects::AudioSource&)> onStart,
              std::function<void()> onComplete);

    std::string musicName;
    float volume = 0.75f;
    float pitch = 1.0f;
    bool loop = true;
    bool persist = false;
    float previousVolume = 0.75f;
};

class MusicService : public BaseService<MusicService> {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.MusicSystem.MusicService";
    static constexpr std::string_view kSaveKeyPrefix = "Halvix.MusicService";

    /// Raised with the new value each time the switch is written.
    Engine::Event<bool> OnMusicStatusChanged;

    std::string SaveKeyPrefix() const override { return std::string(kSaveKeyPrefix); }

    /// The stored switch (true when nothing is stored).
    bool IsMusicEnabled() const { return StoredIsMusicEnabled(); }
    /// Stores the switch, raises OnMusicStatusChanged, then UnPauseAll (true) or PauseAll (false).
    void SetIsMusicEnabled(bool value);
    /// The stored switch, read without a service.
    static bool StoredIsMusicEnabled();
    /// Stores the switch without a service (no event, nothing stopped or paused).
    static void StoreSwitch(bool value);

    Effects::AudioMixerGroup* MusicMixerGroup() const { return musicMixerGroup.get(); }
    void SetMusicMixerGroup(Effects::AudioMixerGroup* group) { musicMixerGroup = group; }

    /// Registers the track unless a track of its trimmed name is registered ("Multiple music items added: ");
    /// a refused persistent newcomer is destroyed at once ("Destroying duplicate: ").
    void Add(MusicComponent* track);
    /// A registered track stops over 1 s and is unregistered.
    void Remove(MusicComponent* track);
    /// The first registered track of that trimmed name; none: "Can't find music: <name>", null.
    MusicComponent* Get(std::string_view name) const;
    bool Has(std::string_view name) const;
    /// Get(name), then its Play(true, 1).
    void Play(std::string_view name);
    void PauseAll();
    void UnPauseAll();
    void StopAll();
    void TransitionToSnapshot(Effects::AudioMixerSnapshot* snapshot, float duration);

    /// Plays a track by name through the service the locator finds; nothing when there is none.
    static void PlayByName(std::string_view name);

    /// Starts the clean-up routine unless it runs.
    void CleanUp();
    bool IsCleanUpRunning() const { return cleanUp_.IsRunning(); }

    /// Registered tracks (weak; registration order).
    std::vector<MusicComponent*> MusicList() const;
    std::vector<MusicComponent*> ActiveMusicList() const;
    /// Active-list upkeep for the tracks.
    void AddActive(MusicComponent* track);
    void RemoveActive(MusicComponent* track);
    bool IsActive(const MusicComponent* track) const;

    static void Describe(Engine::TypeBuilder<MusicService>& t);

private:
    Tasks::Routine CRCleanUp();

    Engine::Ref<Effects::AudioMixerGroup> musicMixerGroup;
    std::vector<Engine::Ref<MusicComponent>> musicList;
    std::vector<Engine::Ref<MusicComponent>> activeMusicList;
    Tasks::RoutineHandle cleanUp_;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::MusicComponent);
HX_REGISTER(HalvixGames::MusicService);

#pragma once
// Sound effects: engine audio sources wrapped by SoundComponent, each carrying the name it is played by,
// registered with the game service SoundService, which plays them by name and keeps the player's stored
// sound switch ("Halvix.SoundService.IsSoundEnabled", default true). The switch lives in the save store, so
// it holds across runs and outlives the service; without a service a component reads it from the store and
// plays on the default output.
// Names are compared trimmed of surrounding white space. Unknown names are logged and play nothing.
// Main thread only; every member is callback-safe.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "effects/audio.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "foundation/BaseService.h"
#include "interface/AudioComponent.h"

namespace HalvixGames {

/// The names the game's code plays sounds by (each value is its own name).
struct SoundType {
    struct Common {
        static constexpr std::string_view ButtonDown = "ButtonDown";
        static constexpr std::string_view ButtonUp = "ButtonUp";
        static constexpr std::string_view ButtonTap = "ButtonTap";
        static constexpr std::string_view ButtonInactive = "ButtonInactive";
        static constexpr std::string_view ButtonEnabled = "ButtonEnabled";
        static constexpr std::string_view ButtonDisabled = "ButtonDisabled";
        static constexpr std::string_view ButtonTick = "ButtonTick";
        static constexpr std::string_view PopupAppear = "PopupAppear";
        static constexpr std::string_view PopupDisappear = "PopupDisappear";
        static constexpr std::string_view Confetti = "Confetti";
        static constexpr std::string_view Swoosh = "Swoosh";
        static constexpr std::string_view HalvixSpawn = "HalvixSpawn";
        static constexpr std::string_view HalvixReach = "HalvixReach";
        static constexpr std::string_view Unlock = "Unlock";
    };
};

/// Every name of SoundType, labelled with its table.
std::vector<AudioNameEntry> GetSoundNames();

class SoundComponent : public AudioComponent<SoundComponent> {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.SoundSystem.SoundComponent";

    const std::string& SoundName() const { return soundName; }
    void SetSoundName(std::string name) { soundName = std::move(name); }
    float Volume() const { return volume; }
    void SetVolumeField(float value) { volume = value; }
    float Pitch() const { return pitch; }
    bool Loop() const { return loop; }
    bool AddToService() const { return addToService; }

    /// The source takes the service's mixer group (none without a service), no play-on-wake, the first
    /// clip, and the component's volume, pitch and loop, unmuted.
    SoundComponent& SetDefaults();
    SoundComponent& SetVolume(float value);
    /// A uniformly drawn clip other than the current one; with fewer than two clips only a log line.
    SoundComponent& SetRandomClip();
    /// Kills the source's tweens and fades the volume (or pitch); onComplete at the end.
    SoundComponent& FadeToVolume(float target, float duration, std::function<void()> onComplete = {});
    SoundComponent& FadeToPitch(float target, float duration, std::function<void()> onComplete = {});

    /// Nothing while the sound switch is off; a source already playing plays its clip once more on top.
    void Play();
    void Pause();
    /// Resumes only while the sound switch is on.
    void UnPause();
    void Stop();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    static void Describe(Engine::TypeBuilder<SoundComponent>& t);

private:
    std::string soundName;
    bool addToService = true;
    float volume = 0.75f;
    float pitch = 1.0f;
    bool loop = false;
};

class SoundService : public BaseService<SoundService> {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.SoundSystem.SoundService";
    static constexpr std::string_view kSaveKeyPrefix = "Halvix.SoundService";

    /// Raised with the new value each time the switch is written.
    Engine::Event<bool> OnSoundStatusChanged;

    std::string SaveKeyPrefix() const override { return std::string(kSaveKeyPrefix); }

    /// The stored switch (true when nothing is stored).
    bool IsSoundEnabled() const { return StoredIsSoundEnabled(); }
    /// Stores the switch, raises OnSoundStatusChanged, and on false stops every registered sound.
    void SetIsSoundEnabled(bool value);
    /// The stored switch, read without a service.
    static bool StoredIsSoundEnabled();
    /// Stores the switch without a service (no event, nothing stopped or paused).
    static void StoreSwitch(bool value);

    Effects::AudioMixerGroup* SoundMixerGroup() const { return soundMixerGroup.get(); }
    void SetSoundMixerGroup(Effects::AudioMixerGroup* group) { soundMixerGroup = group; }

    /// Appends the component (a second one of the same name is logged and still appended; the first wins).
    void Add(SoundComponent* sound);
    void Remove(SoundComponent* sound);
    /// The first registered component of that trimmed name; none: "Can't find sound: <name>", null.
    SoundComponent* Get(std::string_view name) const;
    bool Has(std::string_view name) const;
    /// Get(name), then its Play().
    void Play(std::string_view name);
    void PauseAll();
    void UnPauseAll();
    void StopAll();
    void TransitionToSnapshot(Effects::AudioMixerSnapshot* snapshot, float duration);

    /// Plays a sound by name through the service the locator finds; nothing when there is none.
    static void PlayByName(std::string_view name);

    /// Registered components (weak; registration order).
    std::vector<SoundComponent*> SoundList() const;

    static void Describe(Engine::TypeBuilder<SoundService>& t);

private:
    Engine::Ref<Effects::AudioMixerGroup> soundMixerGroup;
    std::vector<Engine::Ref<SoundComponent>> soundList;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::SoundComponent);
HX_REGISTER(HalvixGames::SoundService);

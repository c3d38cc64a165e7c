/*
 * Runs background music as tracks that register themselves with a shared service, which finds them
 * by name and plays, pauses or stops them. Enabling a track enters it in the list of known tracks;
 * playing it enters it in a second, active list, and the pause, unpause, stop and clean-up passes
 * walk that second list. Play, pause and stop change loudness through fades on the track's audio
 * source, while previousVolume remembers the level to come back to. The on/off switch lives in
 * saved data and has to be written before tracks are unpaused, because they read it back from
 * there.
 */
#include "interface/MusicService.h"

#include <algorithm>
#include <string>

#include "effects/tweens.h"
#include "engine/gameobject.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/random.h"
#include "foundation/CollectionExtensions.h"
#include "foundation/Halvix.h"
#include "foundation/SaveService.h"
#include "tween/tweening.h"

namespace HalvixGames {

// Pairs a grouped label with the plain name: a name "X" gives the entry "Common/X" and "X".
std::vector<AudioNameEntry> GetMusicNames() {
    std::vector<AudioNameEntry> out;
    for (std::string_view n : {MusicType::Common::Menu, MusicType::Common::GamePlay})
        out.push_back({"Common/" + std::string(n), std::string(n)});
    return out;
}

namespace {
/// The registered music service, or null; none is searched for or created (tracks work without one).
MusicService* LiveService() { return Halvix::HasService<MusicService>() ? Halvix::GetService<MusicService>() : nullptr; }
}  // namespace

// --- MusicComponent ---

MusicComponent& MusicComponent::SetDefaults() {
    // Taken before the source check, so a track without a source still knows its target level.
    previousVolume = volume;
    Effects::AudioSource* source = AudioSource();
    if (source == nullptr) return *this;
    MusicService* service = Halvix::GetService<MusicService>();
    ApplyDefaults(*source, service ? service->MusicMixerGroup() : nullptr, pitch, loop);
    // The source waits at zero so that the first Play rises from silence to previousVolume instead
    // of starting at full level.
    source->SetVolume(0.0f);
    return *this;
}

// Takes effect at once, and also becomes the level that later Play and UnPause calls fade to.
MusicComponent& MusicComponent::SetVolume(float value) {
    previousVolume = value;
    if (Effects::AudioSource* s = AudioSource()) s->SetVolume(value);
    return *this;
}

MusicComponent& MusicComponent::SetRandomClip() {
    DrawOtherClip();
    return *this;
}

// Common path for the volume fades. It first kills the tweens on the source, so a new fade takes
// over from the one still running. The callbacks hold a weak reference, since the source can be
// destroyed before the tween ends. Without a source nothing happens and neither callback is
// called.
void MusicComponent::Fade(float target, float duration, std::function<void(Effects::AudioSource&)> onStart,
                          std::function<void()> onComplete) {
    Effects::AudioSource* s = AudioSource();
    if (s == nullptr) return;
    Tweening::Kill(s);
    Engine::Ref<Effects::AudioSource> ref(s);
    // A source that is not playing is silent whatever its volume reads, so a fade that starts it starts
    // from silence.
    Tweening::Tween t = Tweening::To(
                            [ref]() {
                                const Effects::AudioSource* src = ref.get();
                                return src && (src->isPlaying() || src->isPaused()) ? src->volume() : 0.0f;
                            },
                            [ref](float v) {
                                if (Effects::AudioSource* src = ref.get()) src->SetVolume(v);
                            },
                            target, duration)
                            .SetTarget(s);
    if (onStart)
        t.OnStart([ref, onStart = std::move(onStart)]() {
            if (Effects::AudioSource* src = ref.get()) onStart(*src);
        });
    if (onComplete) t.OnComplete(std::move(onComplete));
}

// Records the target as the level to return to, unlike Pause and Stop, which fade to zero through
// Fade directly and leave previousVolume alone. After FadeToVolume(0.3) a Pause followed by
// UnPause comes back to 0.3.
MusicComponent& MusicComponent::FadeToVolume(float target, float duration,
                                             std::function<void(MusicComponent*)> onComplete) {
    previousVolume = target;
    Engine::Ref<MusicComponent> self(this);
    Fade(target, duration, {}, onComplete ? std::function<void()>([self, onComplete]() {
        if (MusicComponent* m = self.get()) onComplete(m);
    })
                                          : std::function<void()>());
    return *this;
}

MusicComponent& MusicComponent::FadeToPitch(float target, float duration,
                                            std::function<void(MusicComponent*)> onComplete) {
    Effects::AudioSource* s = AudioSource();
    if (s == nullptr) return *this;
    // Kills by source, so a volume fade in progress ends here too.
    Tweening::Kill(s);
    Tweening::Tween t = Effects::Tweens::Pitch(s, target, duration);
    Engine::Ref<MusicComponent> self(this);
    if (onComplete)
        t.OnComplete([self, onComplete]() {
            if (MusicComponent* m = self.get()) onComplete(m);
        });
    return *this;
}

// Enters the track in the active list, optionally moves the others out, then fades this one up to
// previousVolume. With a volume of 0.8 and a cross-fade of 1 second, the others sink to zero while
// this one climbs from 0 to 0.8 in that second.
void MusicComponent::Play(bool stopAll, float crossFadeDuration) {
    MusicService* service = LiveService();
    const bool musicOn = MusicService::StoredIsMusicEnabled();
    if (service != nullptr) {
        service->AddActive(this);
        if (stopAll) {
            const std::string_view own = TrimName(musicName);
            // ActiveMusicList returns a fresh vector, so Stop and RemoveActive can shrink the real
            // list during the loop. Tracks with the same trimmed name are passed over, which
            // includes this one.
            for (MusicComponent* other : service->ActiveMusicList()) {
                if (TrimName(other->MusicName()) == own) continue;
                // With music off there is nothing to fade out, so the others only leave the list;
                // otherwise switching music on would start them as well.
                if (musicOn)
                    other->Stop(crossFadeDuration);
                else
                    service->RemoveActive(other);
            }
        }
    }
    // While music is off the track waits in the active list; switching music on starts it.
    if (!musicOn) return;
    // A silent source starts now, from silence, rather than when its fade starts on the next tween pass:
    // the clean-up below looks at once and would otherwise retire the track before it ever played.
    if (Effects::AudioSource* src = AudioSource(); src != nullptr && !src->isPlaying()) {
        src->SetVolume(0.0f);
        src->Play();
    }
    Fade(previousVolume, crossFadeDuration, {}, {});
    // A looping track does not end by itself, so only a one-shot track needs the routine that
    // retires finished ones.
    if (!loop && service != nullptr) service->CleanUp();
}

// Leaves the active list at once, before the fade, so a switch-on during the fade does not revive
// the track. The list entry goes even when there is no source to fade.
void MusicComponent::Stop(float fadeOutDuration) {
    if (MusicService* service = LiveService()) service->RemoveActive(this);
    Engine::Ref<Effects::AudioSource> ref(AudioSource());
    Fade(0.0f, fadeOutDuration, {}, [ref]() {
        if (Effects::AudioSource* src = ref.get()) src->Stop();
    });
}

// Unlike Stop, the track stays in the active list, which is how UnPauseAll finds it again.
void MusicComponent::Pause(float fadeOutDuration) {
    Engine::Ref<Effects::AudioSource> ref(AudioSource());
    Fade(0.0f, fadeOutDuration, {}, [ref]() {
        if (Effects::AudioSource* src = ref.get()) src->Pause();
    });
}

void MusicComponent::UnPause(float fadeInDuration) {
    if (!MusicService::StoredIsMusicEnabled()) return;
    Fade(previousVolume, fadeInDuration,
         [](Effects::AudioSource& src) {
             // A track that was played while music was off has never started: its time is 0 and it
             // is not playing, so it needs Play. One that was paused midway resumes from its
             // position through UnPause.
             if (Engine::Mathf::Approximately(src.time(), 0.0f) && !src.isPlaying())
                 src.Play();
             else
                 src.UnPause();
         },
         {});
}

void MusicComponent::Awake() {
    if (persist) Engine::DontDestroyOnLoad(gameObject());
    SetDefaults();
}

void MusicComponent::OnEnable() {
    if (MusicService* service = Halvix::GetService<MusicService>()) service->Add(this);
}

// Uses LiveService where OnEnable uses GetService: a track going away must not bring a service
// into being just to leave it.
void MusicComponent::OnDisable() {
    if (MusicService* service = LiveService()) service->Remove(this);
}

// previousVolume is left out because SetDefaults derives it from volume.
void MusicComponent::Describe(Engine::TypeBuilder<MusicComponent>& t) {
    t.Name(std::string(kTypeName))
        .Field("musicName", &MusicComponent::musicName)
        .Field("volume", &MusicComponent::volume)
        .Field("pitch", &MusicComponent::pitch)
        .Field("loop", &MusicComponent::loop)
        .Field("persist", &MusicComponent::persist)
        .Field("clips", &MusicComponent::clips)
        .Field("audioSource", &MusicComponent::audioSource);
}

// --- MusicService ---

bool MusicService::StoredIsMusicEnabled() {
    return SaveService::Get(std::string(kSaveKeyPrefix) + ".IsMusicEnabled", true);
}

void MusicService::StoreSwitch(bool value) { SaveService::Set(std::string(kSaveKeyPrefix) + ".IsMusicEnabled", value); }

// The order matters: UnPause reads the saved switch and returns early while it is off, so the new
// value is stored before UnPauseAll runs. Listeners hear of the change before the tracks react.
// Setting the same value again repeats every step.
void MusicService::SetIsMusicEnabled(bool value) {
    StoreSwitch(value);
    if (!OnMusicStatusChanged.empty()) OnMusicStatusChanged.Raise(value);
    if (value)
        UnPauseAll();
    else
        PauseAll();
}

namespace {
// Copies the surviving tracks out as plain pointers, dropping references whose track is gone.
// Callers may change the list while walking the copy, but should not keep the pointers beyond the
// current step.
std::vector<MusicComponent*> Live(const std::vector<Engine::Ref<MusicComponent>>& list) {
    std::vector<MusicComponent*> out;
    for (const auto& e : list)
        if (MusicComponent* m = e.get()) out.push_back(m);
    return out;
}
// A null track would match a dead reference, so callers check for null first.
bool Holds(const std::vector<Engine::Ref<MusicComponent>>& list, const MusicComponent* track) {
    return std::any_of(list.begin(), list.end(), [track](const Engine::Ref<MusicComponent>& e) { return e.get() == track; });
}
}  // namespace

std::vector<MusicComponent*> MusicService::MusicList() const { return Live(musicList); }
std::vector<MusicComponent*> MusicService::ActiveMusicList() const { return Live(activeMusicList); }

// Sweeps out dead references and keeps each track at most once, so playing a track twice does not
// list it twice.
void MusicService::AddActive(MusicComponent* track) {
    std::erase_if(activeMusicList, [](const Engine::Ref<MusicComponent>& e) { return !e; });
    if (track != nullptr && !Holds(activeMusicList, track)) activeMusicList.emplace_back(track);
}

void MusicService::RemoveActive(MusicComponent* track) {
    std::erase_if(activeMusicList, [track](const Engine::Ref<MusicComponent>& e) { return !e || e.get() == track; });
}

bool MusicService::IsActive(const MusicComponent* track) const { return track != nullptr && Holds(activeMusicList, track); }

// Admits one track per name. A second one with a known name stays unregistered, and if it is
// persistent its whole object is destroyed; this is what happens when a scene is loaded again
// while its earlier persistent track is still alive.
void MusicService::Add(MusicComponent* track) {
    if (track == nullptr || Holds(musicList, track)) return;
    // Dead entries go before the name check, so they play no part in it.
    std::erase_if(musicList, [](const Engine::Ref<MusicComponent>& e) { return !e; });
    if (!Has(track->MusicName())) {
        musicList.emplace_back(track);
        return;
    }
    Engine::Debug::Log("Multiple music items added: " + track->MusicName());
    if (track->Persist()) {
        Engine::Debug::Log("Destroying duplicate: " + track->MusicName());
        // The track no longer exists after this call, so nothing here or in the calling OnEnable
        // may touch it.
        Engine::DestroyImmediate(track->gameObject());
    }
}

void MusicService::Remove(MusicComponent* track) {
    // A rejected duplicate was never listed, so disabling it ends here and does not stop anything.
    if (track == nullptr || !Holds(musicList, track)) return;
    track->Stop(1.0f);
    std::erase_if(musicList, [track](const Engine::Ref<MusicComponent>& e) { return !e || e.get() == track; });
}

namespace {
const std::string& NameOfTrack(const MusicComponent& m) { return m.MusicName(); }
}  // namespace

// Logs a miss, whereas Has answers the same question silently; Add relies on Has because an
// unknown name is the normal case there.
MusicComponent* MusicService::Get(std::string_view name) const {
    if (MusicComponent* m = FindByTrimmedName(musicList, name, NameOfTrack)) return m;
    Engine::Debug::Log("Can't find music: " + std::string(name));
    return nullptr;
}

bool MusicService::Has(std::string_view name) const { return FindByTrimmedName(musicList, name, NameOfTrack) != nullptr; }

void MusicService::Play(std::string_view name) {
    MusicComponent* track = Get(name);
    if (track == nullptr) {
        Engine::Debug::Log("Can't find music: " + std::string(name));
        return;
    }
    // Starting by name replaces the music: active tracks with other names fade out over the same
    // second.
    track->Play(true, 1.0f);
}

void MusicService::PauseAll() {
    for (MusicComponent* m : ActiveMusicList()) m->Pause(1.0f);
}

void MusicService::UnPauseAll() {
    for (MusicComponent* m : ActiveMusicList()) m->UnPause(1.0f);
}

// Each Stop removes its track from the real list, while this loop walks a copy.
void MusicService::StopAll() {
    for (MusicComponent* m : ActiveMusicList()) m->Stop(1.0f);
}

void MusicService::TransitionToSnapshot(Effects::AudioMixerSnapshot* snapshot, float duration) {
    if (snapshot == nullptr) {
        Engine::Debug::LogWarning(std::string(kTypeName) + ": no snapshot to transition to");
        return;
    }
    snapshot->TransitionTo(duration);
}

// One routine serves all one-shot tracks, so a call while it is running adds nothing.
void MusicService::CleanUp() {
    if (cleanUp_.IsRunning()) return;
    cleanUp_ = Tasks::StartRoutine(this, CRCleanUp());
}

// Looks once a second for tracks that have finished and stops them, which takes them off the
// active list. Looping sources are skipped, so the routine lives on while one is active and ends
// once the list is empty.
Tasks::Routine MusicService::CRCleanUp() {
    while (!ActiveMusicList().empty()) {
        // The list is read anew on each pass and its pointers are not used across the wait, during
        // which tracks may be destroyed.
        for (MusicComponent* m : ActiveMusicList()) {
            const Effects::AudioSource* src = m->AudioSource();
            if (src != nullptr && src->loop()) continue;
            // A track without a source can never report that it is playing, so it is retired too;
            // otherwise it would keep the routine alive.
            if (src == nullptr || !src->isPlaying()) m->Stop(1.0f);
        }
        co_await Tasks::WaitForSeconds(1.0);
    }
}

void MusicService::PlayByName(std::string_view name) {
    if (MusicService* service = Halvix::GetService<MusicService>()) service->Play(name);
}

void MusicService::Describe(Engine::TypeBuilder<MusicService>& t) {
    t.Name(std::string(kTypeName)).Field("musicMixerGroup", &MusicService::musicMixerGroup);
}

}  // namespace HalvixGames

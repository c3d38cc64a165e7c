/*
 * Plays named sounds through components that register themselves with a shared service. A
 * SoundComponent puts its volume, pitch and loop settings on its audio source in Awake, joins the
 * service's list in OnEnable when addToService is set, and leaves it in OnDisable. Callers ask the
 * service by name, and it hands the call to the matching component, which checks the sound switch
 * before it plays. That switch is kept in SaveService, so a component can read it even when no
 * service exists. The list holds Engine::Ref entries that can go empty, so code walking it skips
 * those.
 */
#include "interface/SoundService.h"

#include <algorithm>
#include <string>

#include "effects/tweens.h"
#include "engine/gameobject.h"
#include "engine/log.h"
#include "engine/random.h"
#include "foundation/CollectionExtensions.h"
#include "foundation/Halvix.h"
#include "foundation/SaveService.h"
#include "interface/InterfaceTypes.h"
#include "tween/tweening.h"

namespace HalvixGames {

namespace {
// Content that plays a sound (every pick-up names one) links this file: it brings the other authored
// interface types with it, so such content loads in any program.
[[maybe_unused]] const bool kInterfaceTypesRegistered = (RegisterInterfaceTypes(), true);
}  // namespace

// The result is a view into the caller's characters, so it must not outlive them. For " Pop \n",
// first is 1 and last is 3, which gives substr(1, 3), "Pop".
std::string_view TrimName(std::string_view name) {
    const auto first = name.find_first_not_of(" \t\r\n\v\f");
    // An empty or all-blank name ends here, because substr with npos as its start would throw
    // std::out_of_range.
    if (first == std::string_view::npos) return {};
    const auto last = name.find_last_not_of(" \t\r\n\v\f");
    return name.substr(first, last - first + 1);
}

// Each entry pairs a "Common/" path with the bare name. The list is written by hand, so a new
// SoundType::Common constant shows up only once it is added here.
std::vector<AudioNameEntry> GetSoundNames() {
    std::vector<AudioNameEntry> out;
    for (std::string_view n :
         {SoundType::Common::ButtonDown, SoundType::Common::ButtonUp, SoundType::Common::ButtonTap,
          SoundType::Common::ButtonInactive, SoundType::Common::ButtonEnabled, SoundType::Common::ButtonDisabled,
          SoundType::Common::ButtonTick, SoundType::Common::PopupAppear, SoundType::Common::PopupDisappear,
          SoundType::Common::Confetti, SoundType::Common::Swoosh, SoundType::Common::HalvixSpawn,
          SoundType::Common::HalvixReach, SoundType::Common::Unlock})
        out.push_back({"Common/" + std::string(n), std::string(n)});
    return out;
}

// --- SoundComponent ---

SoundComponent& SoundComponent::SetDefaults() {
    Effects::AudioSource* source = AudioSource();
    if (source == nullptr) return *this;
    // Without a service the sound plays on the default output.
    SoundService* service = Halvix::GetService<SoundService>();
    ApplyDefaults(*source, service ? service->SoundMixerGroup() : nullptr, pitch, loop);
    // Volume is set on its own because ApplyDefaults is given only the mixer group, pitch and
    // loop.
    source->SetVolume(volume);
    return *this;
}

// Changes the source but not the volume field, so a later SetDefaults puts the field's value back.
SoundComponent& SoundComponent::SetVolume(float value) {
    if (Effects::AudioSource* s = AudioSource()) s->SetVolume(value);
    return *this;
}

SoundComponent& SoundComponent::SetRandomClip() {
    if (!DrawOtherClip()) Engine::Debug::Log("You have only one clip in clips list. Can't set random clip!");
    return *this;
}

// Without an audio source nothing is started and onComplete is not called, so callers must not
// depend on it to continue.
SoundComponent& SoundComponent::FadeToVolume(float target, float duration, std::function<void()> onComplete) {
    Effects::AudioSource* s = AudioSource();
    if (s == nullptr) return *this;
    // Kill is given the source rather than a property, so a volume fade and a pitch fade on one
    // component are not meant to run together: the later call replaces the earlier.
    Tweening::Kill(s);
    Tweening::Tween t = Effects::Tweens::Volume(s, target, duration);
    if (onComplete) t.OnComplete(std::move(onComplete));
    return *this;
}

SoundComponent& SoundComponent::FadeToPitch(float target, float duration, std::function<void()> onComplete) {
    Effects::AudioSource* s = AudioSource();
    if (s == nullptr) return *this;
    Tweening::Kill(s);
    Tweening::Tween t = Effects::Tweens::Pitch(s, target, duration);
    if (onComplete) t.OnComplete(std::move(onComplete));
    return *this;
}

// The switch is read from the save on every call, so a change takes effect at the next Play. A
// source that is already playing gets its clip as a one-shot instead of a second Play().
void SoundComponent::Play() {
    if (!SoundService::StoredIsSoundEnabled()) return;
    Effects::AudioSource* s = AudioSource();
    if (s == nullptr) return;
    if (s->isPlaying())
        s->PlayOneShot(s->clip());
    else
        s->Play();
}

void SoundComponent::Pause() {
    if (Effects::AudioSource* s = AudioSource()) s->Pause();
}

// Unlike Pause and Stop, this obeys the switch: with sound off, a paused source stays paused.
void SoundComponent::UnPause() {
    if (!SoundService::StoredIsSoundEnabled()) return;
    if (Effects::AudioSource* s = AudioSource()) s->UnPause();
}

void SoundComponent::Stop() {
    if (Effects::AudioSource* s = AudioSource()) s->Stop();
}

void SoundComponent::Awake() { SetDefaults(); }

// Registration is tried only here. If the service is absent at this moment, the component stays
// out of the list until it is enabled again.
void SoundComponent::OnEnable() {
    if (!addToService) return;
    if (SoundService* service = Halvix::GetService<SoundService>()) service->Add(this);
}

void SoundComponent::OnDisable() {
    if (!Halvix::HasService<SoundService>()) return;
    // Has matches by name but Remove matches by pointer, so of two components sharing a name, each
    // takes out its own entry and leaves the other's.
    if (SoundService* service = Halvix::GetService<SoundService>())
        if (service->Has(soundName)) service->Remove(this);
}

void SoundComponent::Describe(Engine::TypeBuilder<SoundComponent>& t) {
    t.Name(std::string(kTypeName))
        .Field("soundName", &SoundComponent::soundName)
        .Field("addToService", &SoundComponent::addToService)
        .Field("volume", &SoundComponent::volume)
        .Field("pitch", &SoundComponent::pitch)
        .Field("loop", &SoundComponent::loop)
        .Field("clips", &SoundComponent::clips)
        .Field("audioSource", &SoundComponent::audioSource);
}

// --- SoundService ---

bool SoundService::StoredIsSoundEnabled() {
    // Defaults to true, so sound is on until a choice has been stored. The key must stay the same
    // as the one in StoreSwitch.
    return SaveService::Get(std::string(kSaveKeyPrefix) + ".IsSoundEnabled", true);
}

void SoundService::StoreSwitch(bool value) { SaveService::Set(std::string(kSaveKeyPrefix) + ".IsSoundEnabled", value); }

// The value is stored before the event is raised, so a listener that reads the switch or calls
// Play already meets the new state. Turning sound off then stops the listed sources.
void SoundService::SetIsSoundEnabled(bool value) {
    StoreSwitch(value);
    if (!OnSoundStatusChanged.empty()) OnSoundStatusChanged.Raise(value);
    if (!value) StopAll();
}

// Dead entries are swept out first, then a component already listed is ignored, so enabling it
// twice leaves one entry.
void SoundService::Add(SoundComponent* sound) {
    if (sound == nullptr) return;
    std::erase_if(soundList, [](const Engine::Ref<SoundComponent>& e) { return !e; });
    for (const auto& entry : soundList)
        if (entry.get() == sound) return;
    // A shared name is only logged; the second component is still added.
    if (Has(sound->SoundName())) Engine::Debug::Log("Multiple sound items added: " + sound->SoundName());
    soundList.emplace_back(sound);
}

// Empty entries are dropped along the way, and a null argument removes nothing else.
void SoundService::Remove(SoundComponent* sound) {
    std::erase_if(soundList, [sound](const Engine::Ref<SoundComponent>& e) { return !e || e.get() == sound; });
}

namespace {
// Handed to FindByTrimmedName by both Get and Has, so the two agree on what counts as a match.
const std::string& NameOfSound(const SoundComponent& s) { return s.SoundName(); }
}  // namespace

// Logs a miss, while Has stays silent; use Has to test for a name that may be absent.
SoundComponent* SoundService::Get(std::string_view name) const {
    if (SoundComponent* s = FindByTrimmedName(soundList, name, NameOfSound)) return s;
    Engine::Debug::Log("Can't find sound: " + std::string(name));
    return nullptr;
}

bool SoundService::Has(std::string_view name) const { return FindByTrimmedName(soundList, name, NameOfSound) != nullptr; }

void SoundService::Play(std::string_view name) {
    if (SoundComponent* s = Get(name)) s->Play();
}

std::vector<SoundComponent*> SoundService::SoundList() const {
    std::vector<SoundComponent*> out;
    for (const auto& entry : soundList)
        if (SoundComponent* s = entry.get()) out.push_back(s);
    return out;
}

void SoundService::PauseAll() {
    for (SoundComponent* s : SoundList())
        if (Effects::AudioSource* source = s->AudioSource()) source->Pause();
}

void SoundService::UnPauseAll() {
    // UnPause is called on a copy, so a change to soundList during the loop cannot invalidate the
    // iteration. Going through the component rather than its source keeps the switch check.
    const std::vector<Engine::Ref<SoundComponent>> copy(soundList);
    for (const auto& entry : copy)
        if (SoundComponent* s = entry.get()) s->UnPause();
}

void SoundService::StopAll() {
    // Works on a copy as UnPauseAll does, but goes straight to each source, since stopping needs
    // no switch check.
    const std::vector<Engine::Ref<SoundComponent>> copy(soundList);
    for (const auto& entry : copy)
        if (SoundComponent* s = entry.get())
            if (Effects::AudioSource* source = s->AudioSource()) source->Stop();
}

void SoundService::TransitionToSnapshot(Effects::AudioMixerSnapshot* snapshot, float duration) {
    if (snapshot == nullptr) {
        Engine::Debug::LogWarning(std::string(kTypeName) + ": no snapshot to transition to");
        return;
    }
    snapshot->TransitionTo(duration);
}

// Shortcut for callers without a service pointer; with no service registered the request is
// silently dropped.
void SoundService::PlayByName(std::string_view name) {
    if (SoundService* service = Halvix::GetService<SoundService>()) service->Play(name);
}

void SoundService::Describe(Engine::TypeBuilder<SoundService>& t) {
    t.Name(std::string(kTypeName)).Field("soundMixerGroup", &SoundService::soundMixerGroup);
}

}  // namespace HalvixGames

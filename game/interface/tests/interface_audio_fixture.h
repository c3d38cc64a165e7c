#pragma once
// What the sound, music and button tests share: the foundation fixture (runtime, data folder, log capture,
// resets), a sound service with one sound component per name (each on an object named after its sound, so
// the audio record tells which names played), and a music service with named tracks.

#include <string>
#include <vector>

#include "../../foundation/tests/foundation_test_support.h"
#include "effects/audio.h"
#include "engine/engine.h"
#include "foundation/Halvix.h"
#include "foundation/SaveService.h"
#include "interface/MusicService.h"
#include "interface/SoundService.h"

namespace HalvixGames::TestSupport {

class AudioTest : public FoundationTest {
protected:
    AudioTest() : FoundationTest("hx-interface-audio-") { Halvix::Clear(); }
    ~AudioTest() override { Halvix::Clear(); }

    static Effects::AudioMixerGroup* Group(const std::string& name) {
        auto* g = Engine::ScriptableObject::CreateInstance<Effects::AudioMixerGroup>();
        g->SetName(name);
        return g;
    }

    SoundService* MakeSoundService() {
        auto* go = Engine::GameObject::Create("SoundService");
        go->SetActive(false);
        auto* s = go->AddComponent<SoundService>();
        s->SetSoundMixerGroup(Group("Sound"));
        go->SetActive(true);
        return s;
    }

    /// A sound component on an object named after the sound; one clip of `length` seconds per name given.
    SoundComponent* MakeSound(const std::string& soundName, float length = 0.5f, bool loop = false,
                              const std::vector<std::string>& clipNames = {}) {
        auto* go = Engine::GameObject::Create(soundName);
        go->SetActive(false);
        go->AddComponent<Effects::AudioSource>();
        auto* s = go->AddComponent<SoundComponent>();
        s->SetSoundName(soundName);
        Engine::Registry::TypeOf<SoundComponent>()->FindField("loop")->SetValue(s, loop);
        for (const std::string& c : clipNames.empty() ? std::vector<std::string>{soundName} : clipNames)
            s->Clips().emplace_back(Effects::AudioClip::Create(c, length));
        go->SetActive(true);
        return s;
    }

    /// Sound components for every name the buttons play.
    void MakeButtonSounds() {
        for (std::string_view n : {SoundType::Common::ButtonDown, SoundType::Common::ButtonUp, SoundType::Common::ButtonTap,
                                   SoundType::Common::ButtonInactive, SoundType::Common::ButtonEnabled,
                                   SoundType::Common::ButtonDisabled})
            MakeSound(std::string(n), 0.2f);
    }

    MusicService* MakeMusicService() {
        auto* go = Engine::GameObject::Create("MusicService");
        go->SetActive(false);
        auto* s = go->AddComponent<MusicService>();
        s->SetMusicMixerGroup(Group("Music"));
        go->SetActive(true);
        return s;
    }

    MusicComponent* MakeTrack(const std::string& musicName, float length = 60.0f, bool loop = true, bool persist = false) {
        auto* go = Engine::GameObject::Create("Music " + musicName);
        go->SetActive(false);
        go->AddComponent<Effects::AudioSource>();
        auto* m = go->AddComponent<MusicComponent>();
        m->SetMusicName(musicName);
        Engine::Registry::TypeOf<MusicComponent>()->FindField("loop")->SetValue(m, loop);
        Engine::Registry::TypeOf<MusicComponent>()->FindField("persist")->SetValue(m, persist);
        m->Clips().emplace_back(Effects::AudioClip::Create(musicName, length));
        go->SetActive(true);
        return m;
    }

    /// Names of the sources that started sounds since the last call, in order.
    std::vector<std::string> TakePlayed() {
        std::vector<std::string> out;
        const auto& plays = Effects::Audio::plays();
        for (std::size_t i = seen_; i < plays.size(); ++i) out.push_back(plays[i].source);
        seen_ = plays.size();
        return out;
    }

    void Seconds(double s, float dt = 0.05f) {
        const int n = static_cast<int>(s / dt + 0.5);
        runtime_.RunFrames(n, dt);
    }

private:
    std::size_t seen_ = 0;
};

}  // namespace HalvixGames::TestSupport

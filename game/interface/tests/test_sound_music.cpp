// Sound effects by name under the stored sound switch; music fades, cross-fades, pauses and resumes under
// the stored music switch, the clean-up of finished tracks, duplicate names and disabled tracks.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "interface_audio_fixture.h"

using namespace HalvixGames;
using HalvixGames::TestSupport::AudioTest;

namespace {

// The tests read and write the store with these keys directly, so they must match the keys the
// services use. With a wrong key a read would just return its default.
constexpr const char* kSoundKey = "Halvix.SoundService.IsSoundEnabled";
constexpr const char* kMusicKey = "Halvix.MusicService.IsMusicEnabled";

// Both suites use the same fixture unchanged; the two names only group the tests.
class Sounds : public AudioTest {};
class Music : public AudioTest {};

TEST_F(Sounds, PlayByNameLayersOneShotsAndTrimsNames) {
    SoundService* service = MakeSoundService();
    SoundComponent* tap = MakeSound("ButtonTap", 0.5f);
    EXPECT_TRUE(service->IsSoundEnabled());
    EXPECT_FALSE(SaveService::HasKey(kSoundKey)) << "nothing is stored before the first change";

    service->Play("ButtonTap");
    // The spaces are trimmed before the lookup, so this finds the same sound as the line above.
    service->Play(" ButtonTap ");  // the second call layers a one-shot over the first
    Effects::AudioSource* source = tap->AudioSource();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->CountCalls(Effects::AudioCallKind::Play), 1);
    EXPECT_EQ(source->CountCalls(Effects::AudioCallKind::PlayOneShot), 1);
    ASSERT_EQ(Effects::Audio::plays().size(), 2u);
    EXPECT_EQ(Effects::Audio::plays()[0].channel, "Sound");
    EXPECT_FLOAT_EQ(Effects::Audio::plays()[0].volume, 0.75f);
    EXPECT_TRUE(Effects::Audio::plays()[1].oneShot);

    // An unknown name logs a line and plays nothing, so the count of plays stays at two.
    service->Play("Confetti");
    EXPECT_TRUE(log_.Contains("Can't find sound: Confetti"));
    EXPECT_EQ(Effects::Audio::plays().size(), 2u);
}

TEST_F(Sounds, SwitchOffStopsAndSilencesUntilSwitchedOnAndHoldsAcrossRuns) {
    SoundService* service = MakeSoundService();
    SoundComponent* loop = MakeSound("Swoosh", 1.0f, true);
    std::vector<bool> raised;
    service->OnSoundStatusChanged.Subscribe([&raised](bool v) { raised.push_back(v); });
    service->Play("Swoosh");
    ASSERT_TRUE(loop->AudioSource()->isPlaying());

    service->SetIsSoundEnabled(false);
    EXPECT_FALSE(loop->AudioSource()->isPlaying());
    // The default passed here is true, so false can only come from a stored value.
    EXPECT_EQ(SaveService::Get(kSoundKey, true), false);
    // Empties the record of plays, so that the check below sees only what happens while the switch
    // is off.
    TakePlayed();
    service->Play("Swoosh");
    // Resuming is a second way to make a sound heard, and it must respect the switch as Play does.
    loop->UnPause();
    EXPECT_TRUE(TakePlayed().empty());
    EXPECT_FALSE(loop->AudioSource()->isPlaying());

    service->SetIsSoundEnabled(true);
    EXPECT_FALSE(loop->AudioSource()->isPlaying()) << "switching on starts nothing by itself";
    EXPECT_EQ(raised, (std::vector<bool>{false, true}));

    // The switch is in the save file: a later run starts with it.
    service->SetIsSoundEnabled(false);
    // The file is written before the new run is simulated, and the stored switch is then read
    // without going through the service object.
    ASSERT_TRUE(SaveService::Write());
    SaveService::ResetForNewRun();
    EXPECT_FALSE(SoundService::StoredIsSoundEnabled());
}

TEST_F(Sounds, DuplicatesStayRegisteredAndTheFirstPlays) {
    SoundService* service = MakeSoundService();
    SoundComponent* first = MakeSound("Unlock");
    // Trimmed, this is the same name as the first, so it counts as a duplicate; the warning still
    // prints it with its space.
    SoundComponent* second = MakeSound("Unlock ");
    EXPECT_TRUE(log_.Contains("Multiple sound items added: Unlock "));
    EXPECT_EQ(service->SoundList().size(), 2u);
    EXPECT_EQ(service->Get("Unlock"), first);
    // Takes away the duplicate only; after the first is removed as well, the name is no longer
    // known.
    second->gameObject()->SetActive(false);  // unregisters
    EXPECT_EQ(service->SoundList().size(), 1u);
    service->Remove(first);
    EXPECT_FALSE(service->Has("Unlock"));
}

TEST_F(Sounds, RandomClipNeverRepeatsTheCurrentOne) {
    MakeSoundService();
    SoundComponent* s = MakeSound("HalvixSpawn", 0.5f, false, {"a", "b", "c"});
    std::set<std::string> seen;
    // With three clips each draw has two candidates besides the current one, and thirty draws give
    // all three ample room to come up.
    for (int i = 0; i < 30; ++i) {
        const std::string before = s->AudioSource()->clip()->name();
        s->SetRandomClip();
        const std::string after = s->AudioSource()->clip()->name();
        EXPECT_NE(before, after);
        seen.insert(after);
    }
    EXPECT_EQ(seen.size(), 3u);
    SoundComponent* single = MakeSound("Confetti");
    single->SetRandomClip();
    EXPECT_TRUE(log_.Contains("You have only one clip in clips list. Can't set random clip!"));
}

// No service is made here, so the sound has to read the switch from the store by itself.
TEST_F(Sounds, WithoutAServiceASoundPlaysOnTheDefaultOutputUnderTheStoredSwitch) {
    SoundComponent* s = MakeSound("ButtonTick");
    s->Play();
    ASSERT_EQ(Effects::Audio::plays().size(), 1u);
    EXPECT_EQ(Effects::Audio::plays()[0].channel, "");
    SaveService::Set(kSoundKey, false);
    // Stopped first, so the refused call is a fresh start and not a one-shot layered over a sound
    // still playing.
    s->Stop();
    s->Play();
    EXPECT_EQ(Effects::Audio::plays().size(), 1u);
}

TEST_F(Music, CrossFadeFadesTheOldTrackOutAndTheNewOneInOverOneSecond) {
    MusicService* service = MakeMusicService();
    MusicComponent* menu = MakeTrack("Menu");
    MusicComponent* game = MakeTrack("GamePlay");
    EXPECT_FLOAT_EQ(menu->AudioSource()->volume(), 0.0f) << "silent until played";
    service->Play("Menu");
    // Longer than the one-second fade, so the old track is at its full 0.75 before the cross-fade
    // begins.
    Seconds(1.2);
    ASSERT_FLOAT_EQ(menu->AudioSource()->volume(), 0.75f);
    EXPECT_EQ(Effects::Audio::plays().back().channel, "Music");

    service->Play("GamePlay");
    // The times count from the start of the cross-fade, and the volumes are those expected of each
    // track at that moment.
    struct Sample {
        double at;
        float menu, game;
    };
    // Default ease OutQuad: v = start + (end - start) * (1 - (1 - t)^2).
    const Sample samples[] = {{0.25, 0.75f * 0.5625f, 0.75f * 0.4375f}, {0.5, 0.75f * 0.25f, 0.75f * 0.75f},
                              {1.0, 0.0f, 0.75f}};
    // At 0.25 s the ease gives 1 - 0.75 * 0.75 = 0.4375, so the new track is at about 0.328 and
    // the old one at about 0.422. The two always add up to 0.75.
    double now = 0.0;
    for (const Sample& s : samples) {
        // Moves on by the difference from the last sample: 0.25 s, 0.25 s and then 0.5 s.
        Seconds(s.at - now);
        now = s.at;
        EXPECT_NEAR(menu->AudioSource()->volume(), s.menu, 1e-4f) << "at " << s.at;
        EXPECT_NEAR(game->AudioSource()->volume(), s.game, 1e-4f) << "at " << s.at;
    }
    // A little time past the end of the fade, after which the old track must be stopped and off
    // the active list, not merely silent.
    Seconds(0.1);
    EXPECT_FALSE(menu->AudioSource()->isPlaying());
    EXPECT_TRUE(game->AudioSource()->isPlaying());
    EXPECT_EQ(service->ActiveMusicList(), (std::vector<MusicComponent*>{game}));
}

TEST_F(Music, SwitchingOffPausesAndOnResumesWhereItWas) {
    MusicService* service = MakeMusicService();
    MusicComponent* track = MakeTrack("GamePlay");
    service->Play("GamePlay");
    Seconds(2.0);
    // The stored switch changes at once, but the track fades for a second before it pauses: it is
    // still heard at 0.5 s and paused by 1.05 s.
    service->SetIsMusicEnabled(false);
    EXPECT_EQ(SaveService::Get(kMusicKey, true), false);
    Seconds(0.5);
    EXPECT_GT(track->AudioSource()->volume(), 0.0f);
    EXPECT_TRUE(track->AudioSource()->isPlaying()) << "still fading out";
    Seconds(0.55);
    EXPECT_FLOAT_EQ(track->AudioSource()->volume(), 0.0f);
    EXPECT_TRUE(track->AudioSource()->isPaused());
    // Three more seconds pass below without this position moving, which tells a pause from a track
    // that plays on in silence.
    const float pausedAt = track->AudioSource()->time();
    EXPECT_TRUE(service->IsActive(track)) << "pausing keeps it active";
    Seconds(3.0);
    EXPECT_FLOAT_EQ(track->AudioSource()->time(), pausedAt);

    service->SetIsMusicEnabled(true);
    Seconds(0.05);
    EXPECT_TRUE(track->AudioSource()->isPlaying());
    // About 0.05 s has played since the resume, hence the tolerance of 0.06; a restart would be
    // near zero instead.
    EXPECT_NEAR(track->AudioSource()->time(), pausedAt, 0.06f) << "resumed, not restarted";
    Seconds(1.0);
    EXPECT_FLOAT_EQ(track->AudioSource()->volume(), 0.75f);
}

TEST_F(Music, PlayingWhileOffIsSilentAndSwitchingOnStartsItFromTheBeginning) {
    MusicService* service = MakeMusicService();
    MusicComponent* track = MakeTrack("Menu");
    service->SetIsMusicEnabled(false);
    // The track joins the active list without making a sound, and that is how switching on later
    // knows what to start.
    service->Play("Menu");
    Seconds(1.0);
    EXPECT_FALSE(track->AudioSource()->isPlaying());
    EXPECT_TRUE(Effects::Audio::plays().empty());
    EXPECT_TRUE(service->IsActive(track));
    service->SetIsMusicEnabled(true);
    Seconds(0.5);
    EXPECT_TRUE(track->AudioSource()->isPlaying());
    // The position is about 0.5 s and not 1.5 s, so the silent second before the switch does not
    // count.
    EXPECT_NEAR(track->AudioSource()->time(), 0.5f, 0.06f);
    Seconds(0.55);
    EXPECT_FLOAT_EQ(track->AudioSource()->volume(), 0.75f);
}

TEST_F(Music, CleanUpRetiresFinishedTracksThatDoNotLoopAndEndsWithTheActiveList) {
    MusicService* service = MakeMusicService();
    // 1.5 s long and not looping; looping tracks have no end for the clean-up to look for.
    MusicComponent* jingle = MakeTrack("Jingle", 1.5f, false);
    service->Play("Jingle");
    EXPECT_TRUE(service->IsCleanUpRunning());
    Seconds(1.4);
    EXPECT_TRUE(service->IsActive(jingle));
    Seconds(1.2);  // the clip ended at 1.5 s; the clean-up looks once a second
    EXPECT_FALSE(service->IsActive(jingle));
    // A further look finds the active list empty, and the routine ends itself.
    Seconds(1.1);
    EXPECT_FALSE(service->IsCleanUpRunning());
    service->Play("Jingle");
    EXPECT_TRUE(service->IsCleanUpRunning()) << "the next non-looping track starts it again";
}

TEST_F(Music, DuplicatesAreRefusedAndAPersistentDuplicateIsDestroyed) {
    MusicService* service = MakeMusicService();
    MusicComponent* first = MakeTrack("Menu");
    // Unlike a duplicate sound, a duplicate track is not registered, as the list checked below
    // shows.
    MakeTrack(" Menu");
    EXPECT_TRUE(log_.Contains("Multiple music items added:  Menu"));
    // The last argument makes this track persistent, and a persistent duplicate is destroyed as
    // well as refused.
    MusicComponent* persistent = MakeTrack("Menu", 60.0f, true, true);
    EXPECT_TRUE(log_.Contains("Destroying duplicate: Menu"));
    EXPECT_FALSE(persistent->alive());
    EXPECT_EQ(service->MusicList(), (std::vector<MusicComponent*>{first}));
    service->Play("Credits");
    // A single Play of an unknown track logs the line twice, so the count is two and not one.
    EXPECT_EQ(log_.Count("Can't find music: Credits"), 2u);
}

TEST_F(Music, DisablingAPlayingTrackFadesItOutAndUnregistersIt) {
    MusicService* service = MakeMusicService();
    MusicComponent* track = MakeTrack("Menu");
    service->Play("Menu");
    Seconds(1.2);
    // Disabling unregisters the track at once, yet its source has to keep sounding until the
    // one-second fade is over.
    track->SetEnabled(false);
    EXPECT_FALSE(service->Has("Menu"));
    EXPECT_FALSE(service->IsActive(track));
    // Half-way through the fade it is still heard; at 1.05 s in all it must be silent and stopped.
    Seconds(0.5);
    EXPECT_GT(track->AudioSource()->volume(), 0.0f);
    Seconds(0.55);
    EXPECT_FLOAT_EQ(track->AudioSource()->volume(), 0.0f);
    EXPECT_FALSE(track->AudioSource()->isPlaying());
}

}  // namespace

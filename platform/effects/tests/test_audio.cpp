// Audio: sources over simulated scaled time (clip end, loops, one-shots, pause, the disable rule),
// snapshot transitions and volume / pitch fades.

#include <gtest/gtest.h>

#include "effects_fixture.h"

using Effects::AudioCallKind;
using Effects::AudioClip;
using Effects::AudioSource;

namespace {

class AudioTest : public fx::EffectsTest {
protected:
    // Sets the clip and loop flag but does not start playback, so each test picks the moment of
    // Play itself.
    AudioSource* Source(AudioClip* clip, bool loop = false) {
        AudioSource* s = Make<AudioSource>("Music");
        s->SetClip(clip);
        s->SetLoop(loop);
        return s;
    }
};

TEST_F(AudioTest, NonLoopingClipStopsPlayingAtItsEnd) {
    AudioClip* clip = AudioClip::Create("Theme", 1.0f);
    AudioSource* s = Source(clip);
    s->Play();
    for (int frame = 1; frame <= 4; ++frame) {
        Frames(1);  // 0.25 s each
        // The clip lasts 1 s. After three frames 0.75 s have passed and it still plays; the fourth
        // frame reaches 1.0 and ends it.
        EXPECT_EQ(s->isPlaying(), frame < 4) << "frame " << frame;
    }
    // Running off the end also rewinds, so the next Play starts from 0.
    EXPECT_FLOAT_EQ(s->time(), 0.0f);

    // At 60 frames per second the summed frame steps still reach the end in frame 60.
    s->Play();
    // 1/60 has no exact float value, so sixty summed steps need not come to exactly 1.0. The
    // source must still be playing after 59 of them and finished after the next, neither a frame
    // early nor a frame late.
    runtime.RunFrames(59, 1.0f / 60.0f);
    EXPECT_TRUE(s->isPlaying());
    runtime.RunFrames(1, 1.0f / 60.0f);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, PlaybackFollowsScaledTimeAndPitch) {
    AudioSource* s = Source(AudioClip::Create("Jingle", 1.0f));
    s->SetPitch(2.0f);
    s->Play();
    Frames(1);
    // One frame of 0.25 s at pitch 2 moves the clip by 0.5 s.
    EXPECT_FLOAT_EQ(s->time(), 0.5f);
    Engine::Time::SetTimeScale(0.0f);
    // With the time scale at 0, ten frames add nothing to the position, yet the source still
    // counts as playing, unlike a paused one.
    Frames(10);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->time(), 0.5f);
    Engine::Time::SetTimeScale(1.0f);
    Frames(2);  // the remaining 0.5 s of the clip at pitch 2
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, LoopsWrapAndOneShotsCountAsPlaying) {
    AudioSource* loop = Source(AudioClip::Create("Ambience", 1.0f), true);
    loop->Play();
    Frames(5);  // 1.25 s
    EXPECT_TRUE(loop->isPlaying());
    // 1.25 s into a clip of 1 s wraps to 0.25. The overshoot is kept and not reset to 0.
    EXPECT_NEAR(loop->time(), 0.25f, 1e-6f);

    AudioSource* sfx = Make<AudioSource>("Sfx");
    // This source has no clip of its own. A one-shot brings its clip along and is enough to make
    // isPlaying() true.
    sfx->PlayOneShot(AudioClip::Create("Pop", 0.5f), 0.7f);
    EXPECT_TRUE(sfx->isPlaying());
    EXPECT_EQ(sfx->calls().back().clip, "Pop");
    EXPECT_FLOAT_EQ(sfx->calls().back().volumeScale, 0.7f);
    Frames(1);
    EXPECT_TRUE(sfx->isPlaying());
    // The second frame completes the 0.5 s of the one-shot, which then drops out of the active
    // count.
    Frames(1);
    EXPECT_FALSE(sfx->isPlaying());
    EXPECT_EQ(sfx->activeOneShots(), 0);
}

TEST_F(AudioTest, PauseUnPauseStopAndTime) {
    AudioSource* s = Source(AudioClip::Create("Song", 2.0f));
    s->Play();
    Frames(2);
    s->Pause();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(s->isPaused());
    // A full second passes while paused, and the position stays at the 0.5 s reached before.
    Frames(4);
    EXPECT_FLOAT_EQ(s->time(), 0.5f);
    s->UnPause();
    EXPECT_TRUE(s->isPlaying());
    // Seeking to 1.75 in a 2 s clip leaves 0.25 s, exactly one frame, so this also shows that
    // playback goes on from the new position.
    s->SetTime(1.75f);
    Frames(1);
    EXPECT_FALSE(s->isPlaying());
    s->SetTime(99.0f);  // clamped to the clip
    EXPECT_FLOAT_EQ(s->time(), 2.0f);
    s->Play();
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->time(), 0.0f);
    // Only the two explicit calls count: UnPause resumed the source without adding a Play record.
    EXPECT_EQ(s->CountCalls(AudioCallKind::Play), 2);
    EXPECT_EQ(s->CountCalls(AudioCallKind::Stop), 1);
}

TEST_F(AudioTest, MissingClipPlaysNothingAndIsLogged) {
    AudioSource* s = Make<AudioSource>("Empty");
    s->Play();
    s->PlayOneShot(nullptr);
    EXPECT_FALSE(s->isPlaying());
    // Calls that play nothing are recorded too, with accepted set to false and one warning each.
    ASSERT_EQ(s->calls().size(), 2u);
    EXPECT_FALSE(s->calls()[0].accepted);
    EXPECT_FALSE(s->calls()[1].accepted);
    EXPECT_EQ(log.Count(Engine::LogType::Warning), 2u);

    // A clip destroyed under a playing source ends the main clip quietly.
    AudioClip* clip = AudioClip::Create("Short", 5.0f);
    s->SetClip(clip);
    s->Play();
    // The clip is 5 s long, so after a single frame only its destruction can explain why the
    // source has stopped.
    Engine::DestroyImmediate(clip);
    Frames(1);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, DisablingStopsAndEnablingPlaysOnAwake) {
    AudioSource* s = Source(AudioClip::Create("Loop", 3.0f), true);
    s->Play();
    s->SetEnabled(false);
    EXPECT_FALSE(s->isPlaying());
    // Enabling starts playback without a call to Play, which is why the flag is turned off before
    // the next check.
    s->SetEnabled(true);  // playOnAwake is on by default
    EXPECT_TRUE(s->isPlaying());
    s->SetPlayOnAwake(false);
    // Switching the whole object off and on takes the same path as the component's own switch.
    // With playOnAwake off, the source stays silent.
    s->gameObject()->SetActive(false);
    s->gameObject()->SetActive(true);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, ValuesAreClampedAndBadOnesRefused) {
    AudioSource* s = Make<AudioSource>();
    struct Case {
        float volume, pitch;
        float wantVolume, wantPitch;
    };
    // The rows cover values in range, above it and below it. Volume is held to 0..1 and pitch to
    // -3..3, so 9 becomes 3 and -9 becomes -3.
    const Case cases[] = {{0.5f, 1.5f, 0.5f, 1.5f}, {2.0f, 9.0f, 1.0f, 3.0f}, {-1.0f, -9.0f, 0.0f, -3.0f}};
    for (const Case& c : cases) {
        s->SetVolume(c.volume);
        s->SetPitch(c.pitch);
        EXPECT_FLOAT_EQ(s->volume(), c.wantVolume);
        EXPECT_FLOAT_EQ(s->pitch(), c.wantPitch);
    }
    s->SetVolume(std::numeric_limits<float>::quiet_NaN());
    s->SetPitch(std::numeric_limits<float>::infinity());
    // NaN and infinity are refused, not clamped, so both values are still those left by the last
    // row of the table, 0 and -3.
    EXPECT_FLOAT_EQ(s->volume(), 0.0f);
    EXPECT_FLOAT_EQ(s->pitch(), -3.0f);
    EXPECT_EQ(log.Count("is refused"), 2u);
}

// A reader of the play record looks again only once the revision moved (under the same runtime): every
// change to what plays() answers must move it.
TEST_F(AudioTest, PlaysRevisionMovesWithEveryChangeToThePlayRecord) {
    AudioSource* s = Source(AudioClip::Create("Theme", 1.0f));
    // Taken as a base so that the check after Play measures growth and does not assume an empty
    // record.
    const std::size_t before = Effects::Audio::plays().size();
    const auto r0 = Effects::Audio::playsRevision();
    Frames(2);
    s->Pause();
    EXPECT_EQ(Effects::Audio::playsRevision(), r0) << "frames and non-play calls leave the record as it was";
    s->Play();
    const auto r1 = Effects::Audio::playsRevision();
    EXPECT_NE(r1, r0);
    EXPECT_EQ(Effects::Audio::plays().size(), before + 1);
    // Clearing changes what plays() returns, so it must move the revision as well, or a reader
    // would keep showing the old entries.
    Effects::Audio::ClearRecords();
    const auto r2 = Effects::Audio::playsRevision();
    EXPECT_NE(r2, r1);
    EXPECT_TRUE(Effects::Audio::plays().empty());
    {
        Engine::Runtime other;  // its own record, made on first use and dropped with it
        EXPECT_TRUE(Effects::Audio::plays().empty());
        // Both records are empty at this point, but the revision must differ, or a reader that
        // compares only the number would miss the change of runtime.
        EXPECT_NE(Effects::Audio::playsRevision(), r2);
    }
    // Read again once the inner runtime is gone, so the comparison below is between two revisions
    // of the outer one.
    const auto r3 = Effects::Audio::playsRevision();
    s->PlayOneShot(AudioClip::Create("Ping", 0.5f));
    EXPECT_NE(Effects::Audio::playsRevision(), r3);
    // The record was cleared earlier, so the one-shot is its single entry: one-shots count as
    // plays.
    EXPECT_EQ(Effects::Audio::plays().size(), 1u);
}

TEST_F(AudioTest, SnapshotTransitionsAreRecordedPerRuntime) {
    auto* menu = Engine::ScriptableObject::CreateInstance<Effects::AudioMixerSnapshot>();
    menu->SetName("Menu");
    // Three frames go by first, so the frame stored with the transition can be told apart from a
    // default of 0.
    Frames(3);
    menu->TransitionTo(0.5f);
    ASSERT_EQ(Effects::Audio::snapshotTransitions().size(), 1u);
    EXPECT_EQ(Effects::Audio::snapshotTransitions()[0].snapshot, "Menu");
    EXPECT_FLOAT_EQ(Effects::Audio::snapshotTransitions()[0].duration, 0.5f);
    EXPECT_EQ(Effects::Audio::snapshotTransitions()[0].frame, 3);
    EXPECT_EQ(Effects::Audio::currentSnapshot(), "Menu");
    {
        Engine::Runtime other;  // a runtime of its own starts with no records
        EXPECT_TRUE(Effects::Audio::snapshotTransitions().empty());
    }
    // The outer runtime's record is back, unchanged, once the inner one has gone out of scope.
    EXPECT_EQ(Effects::Audio::snapshotTransitions().size(), 1u);
}

TEST_F(AudioTest, VolumeAndPitchFadesDieWithTheSource) {
    AudioSource* s = Make<AudioSource>("Music");
    // The handle is kept to ask later whether the tween is still active. Volume goes from 1 to 0
    // and pitch from 1 to 2, so after two frames of 0.25 s they stand at 0.5 and 1.5.
    Tweening::Tween fade = Effects::Tweens::Volume(s, 0.0f, 1.0f).SetEase(Tweening::Ease::Linear);
    Effects::Tweens::Pitch(s, 2.0f, 1.0f).SetEase(Tweening::Ease::Linear);
    Frames(2);
    EXPECT_NEAR(s->volume(), 0.5f, 1e-5f);
    EXPECT_NEAR(s->pitch(), 1.5f, 1e-5f);
    // The frame that follows gives the destruction time to take effect and the tween time to
    // notice that its target is gone.
    Engine::Destroy(s->gameObject());
    Frames(1);
    EXPECT_FALSE(fade.IsActive());
    EXPECT_FALSE(Effects::Tweens::Volume(nullptr, 1.0f, 1.0f).IsActive());
}

}  // namespace

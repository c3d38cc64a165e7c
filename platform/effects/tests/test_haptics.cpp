// Haptics: presets and the constant pattern are recorded with their frame; the switch silences them.

#include <gtest/gtest.h>

#include "effects_fixture.h"

using Effects::HapticEventKind;
using Effects::HapticPreset;
using Effects::Haptics;

namespace {

// Checks the haptics record: what was played, in which frame, and what the switch held back.
// Haptics is used through static calls whose state belongs to the current runtime, so a test
// begins switched on with an empty record. Plays that are accepted add an event, while those made
// when switched off only raise the suppressed count. A constant pattern also keeps isPlaying true
// until its time runs out or something stops it.
class HapticsTest : public fx::EffectsTest {};

TEST_F(HapticsTest, PlayedPresetsAreRecordedWithTheirFrame) {
    EXPECT_TRUE(Haptics::enabled());
    EXPECT_TRUE(Haptics::Play(HapticPreset::LightImpact));
    Frames(2);
    EXPECT_TRUE(Haptics::Play(HapticPreset::MediumImpact));
    EXPECT_TRUE(Haptics::Play(HapticPreset::LightImpact));
    EXPECT_EQ(Haptics::playedPresets(), (std::vector<HapticPreset>{HapticPreset::LightImpact, HapticPreset::MediumImpact,
                                                                   HapticPreset::LightImpact}));
    // The second event came after two frames, hence frame 2; the first was played before any frame
    // ran.
    EXPECT_EQ(Haptics::events()[1].frame, 2);
    EXPECT_EQ(Haptics::CountPlayed(HapticPreset::LightImpact), 2);
    EXPECT_EQ(Effects::HapticPresetName(HapticPreset::SoftImpact), "SoftImpact");
}

TEST_F(HapticsTest, SwitchedOffNothingPlays) {
    Haptics::SetEnabled(false);
    for (int p = 0; p <= static_cast<int>(HapticPreset::SoftImpact); ++p) {
        SCOPED_TRACE(p);
        EXPECT_FALSE(Haptics::Play(static_cast<HapticPreset>(p)));
    }
    EXPECT_FALSE(Haptics::PlayConstant(0.2f, 0.33f, 3.0f));
    EXPECT_FALSE(Haptics::isPlaying());
    EXPECT_TRUE(Haptics::events().empty());
    // The total depends on how many presets the loop covers, so adding one before SoftImpact
    // changes it.
    EXPECT_EQ(Haptics::suppressedCount(), 10);

    Haptics::SetEnabled(true);
    EXPECT_TRUE(Haptics::Play(HapticPreset::HeavyImpact));
    // The refused calls above left no events behind, even after switching on again.
    EXPECT_EQ(Haptics::playedPresets(), std::vector<HapticPreset>{HapticPreset::HeavyImpact});
}

TEST_F(HapticsTest, ConstantPatternRunsForItsDurationOfUnscaledTime) {
    Engine::Time::SetTimeScale(0.0f);  // haptics do not follow the game's time scale
    ASSERT_TRUE(Haptics::PlayConstant(0.2f, 0.33f, 1.0f));
    // e points into the record, so it is read before another play adds to it.
    const auto& e = Haptics::events().back();
    EXPECT_EQ(e.kind, HapticEventKind::Constant);
    EXPECT_FLOAT_EQ(e.amplitude, 0.2f);
    EXPECT_FLOAT_EQ(e.frequency, 0.33f);
    EXPECT_FLOAT_EQ(e.duration, 1.0f);
    // Frames last 0.25 s: three make 0.75 s of the 1 s pattern, and the fourth ends it.
    Frames(3);
    EXPECT_TRUE(Haptics::isPlaying());
    Frames(1);
    EXPECT_FALSE(Haptics::isPlaying());

    // StopAll and switching off both end a running pattern.
    Haptics::PlayConstant(5.0f, -1.0f, 10.0f);
    // Out-of-range strength is clamped, not refused: amplitude 5 becomes 1 and frequency -1
    // becomes 0.
    EXPECT_FLOAT_EQ(Haptics::events().back().amplitude, 1.0f);
    EXPECT_FLOAT_EQ(Haptics::events().back().frequency, 0.0f);
    Haptics::StopAll();
    EXPECT_FALSE(Haptics::isPlaying());
    // The stop is an event of its own, so it is now the last in the record.
    EXPECT_EQ(Haptics::events().back().kind, HapticEventKind::StopAll);
    Haptics::PlayConstant(1.0f, 1.0f, 10.0f);
    Haptics::SetEnabled(false);
    EXPECT_FALSE(Haptics::isPlaying());

    Haptics::SetEnabled(true);
    log.Clear();
    // Unlike out-of-range strength, a NaN frequency or a negative duration refuses the whole call
    // with a warning.
    EXPECT_FALSE(Haptics::PlayConstant(1.0f, std::numeric_limits<float>::quiet_NaN(), 1.0f));
    EXPECT_FALSE(Haptics::PlayConstant(1.0f, 1.0f, -1.0f));
    EXPECT_EQ(log.Count(Engine::LogType::Warning), 2u);
}

TEST_F(HapticsTest, EachRuntimeStartsOnWithAnEmptyRecord) {
    Haptics::SetEnabled(false);
    Haptics::Play(HapticPreset::Success);
    {
        // While the inner runtime lives, the static calls act on its state; when it ends, the
        // outer state is back as it was.
        Engine::Runtime other;
        EXPECT_TRUE(Haptics::enabled());
        EXPECT_TRUE(Haptics::Play(HapticPreset::Failure));
        EXPECT_EQ(Haptics::events().size(), 1u);
    }
    EXPECT_FALSE(Haptics::enabled());
    EXPECT_TRUE(Haptics::events().empty());
    // This one is the Success preset refused before the inner runtime began.
    EXPECT_EQ(Haptics::suppressedCount(), 1);
    Haptics::ClearRecords();
    EXPECT_EQ(Haptics::suppressedCount(), 0);
}

}  // namespace

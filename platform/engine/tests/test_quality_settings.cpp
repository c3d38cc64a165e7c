// Quality levels: the list, the current level and its bounds.

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/quality.h"

using Engine::QualitySettings;

namespace {

// The quality settings are static and outlive a test, so they are reset on both sides: before, to
// start from the defaults, and after, so that a changed list does not leak into other tests. Both
// resets run while runtime_ and log_ are alive, since members are built before the constructor
// body and destroyed after the destructor body.
class QualitySettingsTest : public ::testing::Test {
protected:
    QualitySettingsTest() { QualitySettings::Reset(); }
    ~QualitySettingsTest() override { QualitySettings::Reset(); }
    Engine::Runtime runtime_;
    Engine::LogCapture log_;
};

TEST_F(QualitySettingsTest, DefaultsAreSixNamedLevelsStartingInTheMiddle) {
    ASSERT_EQ(QualitySettings::count(), 6);
    EXPECT_EQ(QualitySettings::names().front(), "Very Low");
    EXPECT_EQ(QualitySettings::names().back(), "Ultra");
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
    EXPECT_EQ(QualitySettings::CurrentLevelName(), "Medium");
}

TEST_F(QualitySettingsTest, StepsStopAtBothEnds) {
    QualitySettings::SetLevelNames({"A", "B", "C"});
    ASSERT_TRUE(QualitySettings::SetQualityLevel(0, false));
    EXPECT_FALSE(QualitySettings::lastChangeAppliedExpensiveChanges());
    QualitySettings::DecreaseLevel();
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
    // Five steps from level 0 of three: the first two reach index 2 and the rest stay there.
    // Stepping past an end logs no error, unlike setting a bad index directly.
    for (int i = 0; i < 5; ++i) QualitySettings::IncreaseLevel();
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
    EXPECT_TRUE(QualitySettings::lastChangeAppliedExpensiveChanges());
    QualitySettings::DecreaseLevel();
    EXPECT_EQ(QualitySettings::CurrentLevelName(), "B");
    EXPECT_EQ(log_.Count(Engine::LogType::Error), 0u);
}

TEST_F(QualitySettingsTest, OutOfRangeIndicesAreRefusedWithAnError) {
    for (int bad : {-1, 6, 1000}) {
        // Drops the error from the previous index, so each one must produce its own. With six
        // default levels, 6 is the first index past the end.
        log_.Clear();
        ASSERT_TRUE(QualitySettings::SetQualityLevel(4));
        EXPECT_FALSE(QualitySettings::SetQualityLevel(bad)) << bad;
        EXPECT_EQ(QualitySettings::GetQualityLevel(), 4) << bad;
        EXPECT_TRUE(log_.Contains(Engine::LogType::Error, "out of range")) << bad;
    }
}

// Level 5 does not exist in a two-name list, so it becomes 1, the last valid index. The refused
// empty list leaves the two names in place.
TEST_F(QualitySettingsTest, ShorterListClampsTheLevelAndAnEmptyListIsRefused) {
    ASSERT_TRUE(QualitySettings::SetQualityLevel(5));
    ASSERT_TRUE(QualitySettings::SetLevelNames({"Low", "High"}));
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
    EXPECT_FALSE(QualitySettings::SetLevelNames({}));
    EXPECT_EQ(QualitySettings::count(), 2);
    EXPECT_TRUE(log_.Contains(Engine::LogType::Error, "at least one level"));
}

}  // namespace

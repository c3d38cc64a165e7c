// Adaptive quality: the stored level, the start-up raise, the per-frame lowering and the shared lock.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/application.h"
#include "engine/engine.h"
#include "engine/quality.h"
#include "foundation/FPSCounter.h"
#include "foundation/Halvix.h"
#include "foundation/OptimizationService.h"
#include "foundation/SaveService.h"
#include "framework/HalvixFramework.h"
#include "framework/HalvixFrameworkSettings.h"
#include "test_support/game_state.h"
#include "test_support/temp_folder.h"

using namespace HalvixGames;
namespace fs = std::filesystem;
using Engine::LogType;
using Engine::QualitySettings;

namespace {

// This must equal the key the service saves under, since the tests both seed the level and read it
// back through it.
constexpr const char* kKey = "Halvix.OptimizationService.CurrentQualityLevel";
// Frame lengths exact in binary, so every frame's rate is a whole number.
constexpr float kFast = 1.0f / 64.0f;
// The two rates, 64 and 32 frames per second, lie on either side of the threshold of 45 that the
// fixture sets.
constexpr float kSlow = 1.0f / 32.0f;

// Gives each test its own data folder, runtime and log capture, with the process-wide state reset
// before and after, since settings, saved level and the service's static flags would otherwise
// leak from one test to the next.
class AdaptiveQualityTest : public ::testing::Test {
protected:
    AdaptiveQualityTest() : scope_(facts_) {
        facts_.persistentDataPath = dir_.string();
        // The settings are changed after the reset, so each test starts from the same base and
        // then gets the short windows.
        TestSupport::ResetProcessState();
        // Short windows keep the runs small: 20 ignored start frames, one change per 30 frames.
        Set("lowFPSFramesToIgnoreAtStart", 20);
        Set("qualityUpdateInterval", 30);
        Set("lowFPSThreshold", 45);
    }
    ~AdaptiveQualityTest() override { TestSupport::ResetProcessState(); }

    static void Set(const char* field, const nlohmann::json& value) {
        // The field is looked up by name and used without a check, so the name must match a
        // registered one. A failed assertion leaves just this helper; the calling test goes on.
        HalvixFrameworkSettings& settings = Framework::HalvixFramework::Settings();
        std::string error;
        ASSERT_TRUE(settings.type()->FindField(field)->Set(settings, value, &error)) << error;
    }

    /// Counter (window of 4 frames) and service on one object.
    OptimizationService* Make(bool withCounter = true) {
        auto* go = Engine::GameObject::Create("Optimization");
        // The counter goes on first, so it is already on the object when the service starts up.
        if (withCounter) go->AddComponent<FPSCounter>()->SetFrameRange(4);
        return go->AddComponent<OptimizationService>();
    }
    /// Runs until the engine's frame count is `frame`.
    void RunTo(int frame, float dt) { runtime_.RunFrames(frame - Engine::Time::frameCount(), dt); }

    // The fallback of -1 cannot be confused with a real level, as those run from 0 to 5.
    static int Stored() { return SaveService::Get<std::int32_t>(kKey, -1); }

    TestSupport::TempFolder dir_{"hx-quality"};
    // The order of declaration matters: scope_ is constructed from facts_, so facts_ must come
    // before it and outlive it.
    Engine::AppFacts facts_;
    Engine::ScopedAppFacts scope_;
    Engine::Runtime runtime_;
    Engine::LogCapture log_;
};

TEST_F(AdaptiveQualityTest, FastDeviceRaisesOneLevelOnceTheStartFramesHavePassed) {
    auto* service = Make();
    // No frame has run yet, so these lines come from Make itself: the service applies its level as
    // it is created.
    EXPECT_TRUE(log_.Contains("Quality Level set at start..."));
    EXPECT_TRUE(log_.Contains("Current Quality Level: Medium"));
    EXPECT_TRUE(log_.Contains("Frames Since Start: 0"));
    RunTo(20, kFast);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);  // still inside the ignored start frames
    EXPECT_FALSE(OptimizationService::isQualitySetAtStart);
    RunTo(22, kFast);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 3);
    EXPECT_EQ(Stored(), 3);
    EXPECT_TRUE(OptimizationService::isQualitySetAtStart);
    EXPECT_GT(service->frameWhenQualityUpdated(), 20);
    EXPECT_TRUE(log_.Contains("Quality Level increased..."));
    EXPECT_TRUE(log_.Contains("Current Quality Level: High"));
    RunTo(400, kFast);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 3);  // one raise per start, never more
    EXPECT_FALSE(OptimizationService::qualityIncreaseIsLocked);
}

TEST_F(AdaptiveQualityTest, SlowDeviceLowersOneLevelPerIntervalDownToTheBottom) {
    SaveService::Set<std::int32_t>(kKey, 3);
    Make();
    RunTo(29, kSlow);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 3);  // no raise at 32 fps; the interval has not passed
    // The start-up decision counts as made even though it ended without a raise.
    EXPECT_TRUE(OptimizationService::isQualitySetAtStart);
    // Checking just before and just after frames 30 and 60 brackets each lowering without pinning
    // its exact frame.
    RunTo(31, kSlow);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
    EXPECT_TRUE(OptimizationService::qualityIncreaseIsLocked);
    EXPECT_TRUE(log_.Contains("Quality Level decreased..."));
    RunTo(59, kSlow);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
    RunTo(61, kSlow);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
    RunTo(500, kSlow);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
    EXPECT_EQ(Stored(), 0);
    // From High (3) there are three steps to 0. The remaining intervals of the 500 frames neither
    // lower the level further nor log anything.
    EXPECT_EQ(log_.Count("Quality Level decreased..."), 3u);
}

TEST_F(AdaptiveQualityTest, ThresholdIsInclusiveForLoweringAndExclusiveForRaising) {
    struct Case {
        int threshold;
        bool raised;      // at 64 fps from Medium (2)
        int expectedLater;
    };
    // At a steady 64 fps, a threshold of 63 is beaten and the level rises to 3. At 64 the rate
    // merely equals the threshold, which already counts as slow, so the level drops to 1, just as
    // it does at 65.
    for (const Case& c : {Case{63, true, 3}, Case{64, false, 1}, Case{65, false, 1}}) {
        SCOPED_TRACE(c.threshold);
        Set("lowFPSThreshold", c.threshold);
        // All three stores are reset, because the level, the shared flags or the save left by one
        // case would decide the outcome of the next.
        QualitySettings::Reset();
        OptimizationService::ResetSharedState();
        SaveService::DeleteSave(false);
        const int start = Engine::Time::frameCount();
        // The engine's frame count keeps running across the cases, so the ignored start frames are
        // set relative to the current count.
        Set("lowFPSFramesToIgnoreAtStart", start + 20);
        log_.Clear();
        auto* service = Make();
        // 40 frames leave room for a single lowering: it can come after the 20 ignored frames, and
        // the next would need 30 more. That is why the slow cases end at 1 and not at 0.
        RunTo(start + 40, kFast);  // frameWhenQualityUpdated is 0, so a lowering may come at once
        EXPECT_EQ(log_.Count("Quality Level increased..."), c.raised ? 1u : 0u);
        EXPECT_EQ(OptimizationService::qualityIncreaseIsLocked, !c.raised);
        EXPECT_EQ(QualitySettings::GetQualityLevel(), c.expectedLater);
        // The object goes at once, so the old service cannot change the level during the next
        // case.
        Engine::DestroyImmediate(service->gameObject());
    }
}

TEST_F(AdaptiveQualityTest, StoredLevelIsAppliedAndTheEndsAreRespected) {
    struct Case {
        int stored;
        float dt;
        int expected;  // long after start
    };
    // Top level on a fast device: no raise. Bottom level on a slow device: no lowering.
    for (const Case& c : {Case{5, kFast, 5}, Case{0, kSlow, 0}, Case{4, kFast, 5}}) {
        SCOPED_TRACE(c.stored);
        OptimizationService::ResetSharedState();
        SaveService::Set<std::int32_t>(kKey, c.stored);
        const int start = Engine::Time::frameCount();
        Set("lowFPSFramesToIgnoreAtStart", start + 20);
        auto* service = Make();
        EXPECT_EQ(QualitySettings::GetQualityLevel(), c.stored);
        EXPECT_TRUE(QualitySettings::lastChangeAppliedExpensiveChanges());
        RunTo(start + 200, c.dt);
        EXPECT_EQ(QualitySettings::GetQualityLevel(), c.expected);
        EXPECT_EQ(service->CurrentQualityLevel(), c.expected);
        Engine::DestroyImmediate(service->gameObject());
    }
}

TEST_F(AdaptiveQualityTest, OutOfRangeStoredLevelIsClampedWithAWarning) {
    for (int stored : {99, -3}) {
        SCOPED_TRACE(stored);
        log_.Clear();
        SaveService::Set<std::int32_t>(kKey, stored);
        auto* service = Make();
        const int expected = stored < 0 ? 0 : 5;
        EXPECT_EQ(QualitySettings::GetQualityLevel(), expected);
        // The clamped value is also written back, so the save holds a valid level afterwards: 99
        // becomes 5 and -3 becomes 0.
        EXPECT_EQ(Stored(), expected);
        EXPECT_TRUE(log_.Contains(LogType::Warning, "out of range"));
        EXPECT_EQ(log_.Count(LogType::Error), 0u);
        Engine::DestroyImmediate(service->gameObject());
    }
}

TEST_F(AdaptiveQualityTest, DisabledSettingLeavesTheLevelAloneAndSwitchesTheCounterOff) {
    // Both values are set before Make, because the service reads them while it starts up.
    Set("isOptimizationEnabled", false);
    SaveService::Set<std::int32_t>(kKey, 4);
    auto* service = Make();
    EXPECT_FALSE(service->fpsCounter()->enabled());
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);  // the stored level is not applied
    RunTo(500, kSlow);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
    EXPECT_EQ(Stored(), 4);
    EXPECT_FALSE(log_.Contains("Quality Level"));
}

// The lock is a static flag, so it outlives the first service's object. Without it, the second
// service at 64 fps would raise the level from 1 to 2.
TEST_F(AdaptiveQualityTest, LoweringInOneSceneBlocksTheRaiseOfTheNextService) {
    auto* first = Make();
    RunTo(31, kSlow);
    ASSERT_EQ(QualitySettings::GetQualityLevel(), 1);
    Engine::DestroyImmediate(first->gameObject());
    // The new counter's window starts with zeros; give it start frames so only the raise is in question.
    Set("lowFPSFramesToIgnoreAtStart", Engine::Time::frameCount() + 20);
    auto* second = Make();  // a reload: the stored level is applied again
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
    RunTo(400, kFast);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
    EXPECT_EQ(log_.Count("Quality Level increased..."), 0u);
    second->IncreaseQualityAtStartIfPossible();  // another start-up routine is locked out too
    RunTo(410, kFast);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
}

TEST_F(AdaptiveQualityTest, WithoutACounterTheServiceStaysIdle) {
    Make(/*withCounter=*/false);
    // With a counter, this many slow frames would bring the level down to 0, as in the slow-device
    // test. Here not even the start-up decision is made.
    RunTo(500, kSlow);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
    EXPECT_FALSE(OptimizationService::isQualitySetAtStart);
}

TEST_F(AdaptiveQualityTest, MsaaHelpersSetTheSampleCountOnlyOnTheMultisamplePipeline) {
    auto* service = Make();
    auto pipeline = std::make_shared<Engine::MultisamplePipelineAsset>("Mobile");
    QualitySettings::SetRenderPipeline(pipeline);
    // The count is taken after the pipeline is set, so the check below sees just the apply caused
    // by EnableMSAA.
    const int applies = QualitySettings::renderPipelineApplyCount();
    service->EnableMSAA();
    EXPECT_EQ(pipeline->msaaSampleCount, 4);
    EXPECT_EQ(QualitySettings::renderPipelineApplyCount(), applies + 1);
    EXPECT_TRUE(log_.Contains("QualityLevel:2 PipelineAsset:Mobile MSAA:4"));
    service->DisableMSAA();
    EXPECT_EQ(pipeline->msaaSampleCount, 1);

    QualitySettings::SetRenderPipeline(std::make_shared<Engine::RenderPipelineAsset>("Plain"));
    // The first half logged an "MSAA:4" line, which would make the last check fail if it were
    // still captured.
    log_.Clear();
    service->EnableMSAA();
    EXPECT_TRUE(log_.Contains(LogType::Error, "no MSAA sample count"));
    EXPECT_FALSE(log_.Contains("MSAA:4"));
}

}  // namespace

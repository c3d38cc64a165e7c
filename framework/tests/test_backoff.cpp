#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/runtime.h"
#include "framework/ExpBackoff.h"
#include "tasks/tasks.h"

using HalvixGames::Framework::ExpBackoff;

namespace {

constexpr float kDt = 0.25f;  // exact in binary: whole-second delays end on exact frames

// A consumer like the interstitial unit: its load fails (or succeeds) a little after it was started, and
// each failure restarts the back-off, each success stops it.
class BackoffTest : public ::testing::Test {
protected:
    BackoffTest() { backoff_.Init([this] { OnCall(); }, "LoadInterstitial"); }

    void OnCall() {
        callTimes_.push_back(Engine::Time::timeAsDouble());
        if (failNext_ > 0) {
            --failNext_;
            Engine::MainThread::Post([this] { Tasks::Forget(backoff_.Restart()); });
        }
    }
    // Seconds between the failure report and each retry.
    std::vector<double> Gaps(double start) const {
        std::vector<double> gaps;
        double previous = start;
        for (double t : callTimes_) {
            gaps.push_back(t - previous);
            previous = t;
        }
        return gaps;
    }
    void RunSeconds(double seconds) { runtime_.RunFrames(static_cast<int>(seconds / kDt + 0.5), kDt); }

    Engine::Runtime runtime_;
    Engine::LogCapture log_;
    ExpBackoff backoff_;
    std::vector<double> callTimes_;
    int failNext_ = 0;
};

TEST_F(BackoffTest, EightFailuresInARowAreRetriedAfterTheGrowingDelays) {
    failNext_ = 7;  // the first load failed; the next seven retries fail too, the eighth succeeds
    Tasks::Forget(backoff_.Restart());
    RunSeconds(300);
    EXPECT_EQ(Gaps(0.0), (std::vector<double>{1, 2, 5, 10, 25, 45, 60, 60}));
    EXPECT_EQ(backoff_.AttemptCount(), 6);  // stays on the last delay
}

TEST_F(BackoffTest, StopAfterFailuresStartsTheListOver) {
    failNext_ = 2;
    Tasks::Forget(backoff_.Restart());
    RunSeconds(10);  // retries at 1, 3 and 8 s; the third succeeds
    ASSERT_EQ(callTimes_.size(), 3u);
    backoff_.Stop();
    EXPECT_EQ(backoff_.AttemptCount(), 0);
    callTimes_.clear();
    const double failedAt = Engine::Time::timeAsDouble();
    Tasks::Forget(backoff_.Restart());
    RunSeconds(3);
    EXPECT_EQ(Gaps(failedAt), std::vector<double>{1});
}

TEST_F(BackoffTest, StopDuringAWaitCancelsItAndTheNextWaitIsOneSecond) {
    failNext_ = 3;
    Tasks::Forget(backoff_.Restart());
    RunSeconds(8.5);  // calls at 1, 3, 8; the fourth restart (10 s) is under way
    ASSERT_EQ(callTimes_.size(), 3u);
    EXPECT_TRUE(backoff_.IsPending());
    backoff_.Stop();
    EXPECT_FALSE(backoff_.IsPending());
    RunSeconds(12);
    EXPECT_EQ(callTimes_.size(), 3u) << "the cancelled wait never calls back";
    EXPECT_EQ(backoff_.AttemptCount(), 0);

    callTimes_.clear();
    const double failedAt = Engine::Time::timeAsDouble();
    Tasks::Forget(backoff_.Restart());
    RunSeconds(3);
    EXPECT_EQ(Gaps(failedAt), std::vector<double>{1});
}

TEST_F(BackoffTest, NoProgressWhileTheTimeScaleIsZero) {
    Engine::Time::SetTimeScale(0.0f);
    runtime_.Step(kDt);
    Tasks::Forget(backoff_.Restart());
    RunSeconds(120);
    EXPECT_TRUE(callTimes_.empty());
    Engine::Time::SetTimeScale(1.0f);
    RunSeconds(1.25);
    EXPECT_EQ(callTimes_.size(), 1u);
}

TEST_F(BackoffTest, LogLinesNameTheCallbackAndTheAttempt) {
    backoff_.Init([] {}, "LoadInterstitial", std::vector<float>{2.5f});
    Tasks::Task<> retry = backoff_.Restart();
    EXPECT_FALSE(retry.IsCompleted());
    RunSeconds(2.5);
    EXPECT_TRUE(retry.IsSucceeded());
    backoff_.Stop();
    const std::vector<std::string> expected = {
        "ExponentialBackoff - CallBack Started. :: Name= LoadInterstitial Attempt= 0",
        "ExponentialBackoff - CallBack Invoked After 2.5 Seconds. :: Name= LoadInterstitial Attempt= 0",
        "ExponentialBackoff - CallBack Stopped. :: Name= LoadInterstitial Attempt= 0",
    };
    EXPECT_EQ(log_.messages(), expected);
    for (const Engine::LogLine& line : log_.lines()) EXPECT_EQ(line.type, Engine::LogType::Log);
}

TEST_F(BackoffTest, AThrowingCallbackIsLoggedAndCountsAsAnAttempt) {
    int calls = 0;
    backoff_.Init([&] {
        ++calls;
        throw std::runtime_error("load exploded");
    }, "LoadInterstitial");
    Tasks::Task<> retry = backoff_.Restart();
    RunSeconds(1);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(retry.IsSucceeded());  // the error is not passed on
    EXPECT_TRUE(log_.Contains("ExponentialBackoff - CallBack Failed. :: Name= LoadInterstitial Attempt= 0"));
    EXPECT_EQ(backoff_.AttemptCount(), 1);

    // No callback at all fails the same way.
    ExpBackoff bare;
    Tasks::Forget(bare.Restart());
    RunSeconds(1);
    EXPECT_TRUE(log_.Contains("ExponentialBackoff - CallBack Failed. :: Name=  Attempt= 0"));
    EXPECT_EQ(bare.AttemptCount(), 1);
}

TEST_F(BackoffTest, DelayListsNeverIndexOutOfRange) {
    // An empty list falls back to the default list.
    backoff_.Init([this] { OnCall(); }, "LoadInterstitial", std::vector<float>{});
    EXPECT_EQ(backoff_.Delays(), ExpBackoff::DefaultDelays());
    backoff_.Init([this] { OnCall(); }, "LoadInterstitial", std::nullopt);
    EXPECT_EQ(backoff_.Delays(), ExpBackoff::DefaultDelays());

    // Five failures, then the list is replaced by a shorter one: the wait uses its last entry.
    failNext_ = 4;
    Tasks::Forget(backoff_.Restart());
    RunSeconds(43);  // 1 + 2 + 5 + 10 + 25
    ASSERT_EQ(callTimes_.size(), 5u);
    EXPECT_EQ(backoff_.AttemptCount(), 5);
    backoff_.Init([this] { OnCall(); }, "LoadInterstitial", std::vector<float>{3.0f});
    callTimes_.clear();
    const double failedAt = Engine::Time::timeAsDouble();
    Tasks::Forget(backoff_.Restart());
    RunSeconds(4);
    EXPECT_EQ(Gaps(failedAt), std::vector<double>{3});
    EXPECT_EQ(backoff_.AttemptCount(), 0);
}

TEST_F(BackoffTest, ARestartDuringAPendingWaitStartsNoSecondOne) {
    Tasks::Forget(backoff_.Restart());
    Tasks::Task<> second = backoff_.Restart();
    EXPECT_TRUE(second.IsSucceeded()) << "nothing to wait for";
    RunSeconds(3);
    EXPECT_EQ(callTimes_, (std::vector<double>{1}));
    EXPECT_EQ(backoff_.AttemptCount(), 1);
}

TEST_F(BackoffTest, AWaitOutlivingItsBackoffDoesNotCallBack) {
    int calls = 0;
    auto owned = std::make_unique<ExpBackoff>();
    owned->Init([&] { ++calls; }, "Gone");
    Tasks::Task<> retry = owned->Restart();
    owned.reset();
    RunSeconds(2);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(retry.IsCompleted());
}

}  // namespace

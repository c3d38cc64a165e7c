// Delayed calls and progress reports through the posting queue.

#include "tasks_test_util.h"

using namespace Tasks;
using namespace tasks_test;
using ::testing::ElementsAre;

TEST_F(TasksFixture, DelayedCallRunsOnceAfterScaledTime) {
    Host* host = MakeHost();
    int calls = 0;
    // The delay runs on scaled time. At scale 2 each 0.125 s step adds 0.25 s, so 0.5 s is reached
    // on the second step, even though the scale changes only after the call is scheduled.
    DelayedCall call = AddDelay(host, 0.5, [&calls] { ++calls; });
    EXPECT_TRUE(call.IsPending());
    Engine::Time::SetTimeScale(2.0f);
    rt.Step(0.125f);
    EXPECT_EQ(calls, 0);
    rt.Step(0.125f);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(call.IsPending());
    EXPECT_FALSE(call.Cancel()) << "nothing left to cancel";
    rt.RunFrames(5, 0.125f);
    EXPECT_EQ(calls, 1);

    DelayedCall zero = AddDelay(nullptr, 0.0, [&calls] { ++calls; });
    EXPECT_EQ(calls, 1) << "a zero delay still waits for the next frame";
    rt.Step();
    EXPECT_EQ(calls, 2);
}

TEST_F(TasksFixture, DelayedCallCancelledByHandleOrOwner) {
    Host* host = MakeHost();
    // Taken while the host is alive, so that after its destruction there is still a gone owner to
    // pass to AddDelay.
    Engine::Ref<Host> ref = host;
    int calls = 0;
    // Both calls count into the same variable, so a final zero shows that neither way of
    // cancelling let one through.
    DelayedCall byHandle = AddDelay(host, 0.1, [&calls] { ++calls; });
    DelayedCall byOwner = AddDelay(host, 0.1, [&calls] { ++calls; });
    EXPECT_TRUE(byHandle.Cancel());
    EXPECT_FALSE(byHandle.Cancel());
    Engine::DestroyImmediate(host->gameObject());
    EXPECT_FALSE(byOwner.IsPending());
    rt.RunFrames(20);
    EXPECT_EQ(calls, 0);

    EXPECT_FALSE(AddDelay(ref, 0.1, [&calls] { ++calls; })) << "a gone owner schedules nothing";
    EXPECT_FALSE(AddDelay(nullptr, 0.1, nullptr));
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "empty action"));
}

TEST_F(TasksFixture, DelayedCallErrorsAreLoggedNotThrown) {
    AddDelay(nullptr, 0.0, [] { throw std::runtime_error("delayed boom"); });
    rt.Step();
    EXPECT_TRUE(log.Contains(Engine::LogType::Exception, "delayed boom"));
}

TEST_F(TasksFixture, ProgressListenersRunFromThePostingQueueInReportOrder) {
    Journal seen;
    Progress<float> progress([&seen](const float& v) { seen.push_back("handler " + Engine::ToText(v)); });
    progress.changed().Subscribe([&seen](const float& v) { seen.push_back("event " + Engine::ToText(v)); });
    // The hook journals its own line to place the listeners: they run in the same Step, but after
    // the EndOfFrame hooks. Each report calls the constructor's handler before the subscribed
    // ones, and the first report is finished before the second begins.
    rt.AddPhaseHook(Engine::Phase::EndOfFrame, [&seen] { seen.push_back("end of frame"); });
    progress.Report(0.3f);
    IProgress<float>& reporter = progress;
    reporter.Report(0.5f);
    EXPECT_TRUE(seen.empty()) << "listeners are called after the report, not inside it";
    rt.Step();
    EXPECT_THAT(seen, ElementsAre("end of frame", "handler 0.3", "event 0.3", "handler 0.5", "event 0.5"));

    seen.clear();
    {
        // The reporter leaves its scope with a report still queued, and the next Step must not
        // call its handler.
        Progress<float> shortLived([&seen](const float& v) { seen.push_back(Engine::ToText(v)); });
        shortLived.Report(1.0f);
    }
    rt.Step();
    EXPECT_THAT(seen, ElementsAre("end of frame")) << "reports of a gone reporter are dropped";
}

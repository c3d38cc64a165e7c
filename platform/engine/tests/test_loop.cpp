// Frame loop: phase order, list mutation during passes, hooks, posting queue, time.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "engine_probes.h"

using namespace Engine;
using probes::Journal;
using probes::Recorder;
using ::testing::ElementsAre;

namespace {

// As in the lifecycle fixture, j must be declared before rt so that teardown hooks can still write
// to it. Phase hooks in these tests capture locals by reference, so no frame may run after a test
// body has returned.
struct Loop : ::testing::Test {
    Journal j;
    Runtime rt;
};

TEST_F(Loop, PhaseOrderWithinOneFrame) {
    auto* r = GameObject::Create("A")->AddComponent<Recorder>(&j, "c");
    (void)r;
    rt.AddPhaseHook(Phase::FrameStart, [&] { j.push_back("FrameStart"); });
    rt.AddPhaseHook(Phase::EarlyUpdate, [&] { j.push_back("EarlyUpdate"); });
    rt.AddPhaseHook(Phase::Update, [&] { j.push_back("UpdateHook"); });
    rt.AddPhaseHook(Phase::Physics, [&] { j.push_back("Physics"); });
    rt.AddPhaseHook(Phase::LateUpdate, [&] { j.push_back("LateHook"); });
    rt.AddPhaseHook(Phase::EndOfFrame, [&] { j.push_back("EndOfFrame"); });
    rt.AddPhaseHook(Phase::FrameEnd, [&] { j.push_back("FrameEnd"); });
    // Registered after the other EndOfFrame hook with the same order value, so it runs second. The
    // post and the deferred destroy it requests are both handled in this same frame: the posted
    // action first, then the destroy, then FrameEnd.
    rt.AddPhaseHook(Phase::EndOfFrame, [&] {
        MainThread::Post([&] { j.push_back("Posted"); });
        Destroy(SceneManager::GetActiveScene()->roots().front());
    });
    // Removes Awake and OnEnable, which were logged when the component was added.
    j.clear();
    rt.Step();
    EXPECT_THAT(j, ElementsAre("FrameStart", "c.Start", "EarlyUpdate", "c.Update", "UpdateHook", "Physics",
                               "c.LateUpdate", "LateHook", "EndOfFrame", "Posted", "c.OnDisable", "c.OnDestroy",
                               "FrameEnd"));
}

TEST_F(Loop, HookOrderValueThenInsertion) {
    // Lower order values run first and ties keep insertion order, so b0 precedes c0 although two
    // other hooks were registered between them.
    rt.AddPhaseHook(Phase::Update, [&] { j.push_back("b0"); }, 0);
    rt.AddPhaseHook(Phase::Update, [&] { j.push_back("tween"); }, 100);
    rt.AddPhaseHook(Phase::Update, [&] { j.push_back("tasks"); }, -100);
    rt.AddPhaseHook(Phase::Update, [&] { j.push_back("c0"); }, 0);
    rt.Step();
    EXPECT_THAT(j, ElementsAre("tasks", "b0", "c0", "tween"));
}

TEST_F(Loop, HooksAddedOrRemovedDuringTheirPass) {
    // Both handles are declared ahead of the hooks because the first lambda captures them by
    // reference; they have their values by the time Step calls it.
    HookHandle second;
    HookHandle self;
    bool added = false;
    self = rt.AddPhaseHook(Phase::Update, [&] {
        j.push_back("first");
        // The lambda goes on reading its captures after this call, so the stored callable has to
        // stay alive until it returns.
        rt.RemovePhaseHook(self);  // removes itself while running
        rt.RemovePhaseHook(second);  // and one not yet reached
        if (!added) {
            added = true;
            // Order -1000 puts this hook ahead of the others, which shows in the second frame,
            // where it runs before "third". In the current pass it must not run at all.
            rt.AddPhaseHook(Phase::Update, [&] { j.push_back("added"); }, -1000);
        }
    });
    second = rt.AddPhaseHook(Phase::Update, [&] { j.push_back("second"); });
    // Shows that the pass carries on past the removed entries instead of stopping or skipping one
    // too many.
    rt.AddPhaseHook(Phase::Update, [&] { j.push_back("third"); });
    rt.Step();
    EXPECT_THAT(j, ElementsAre("first", "third")) << "removed: skipped; added: waits for the next pass";
    rt.Step();
    EXPECT_THAT(j, ElementsAre("first", "third", "added", "third"));
    EXPECT_FALSE(rt.RemovePhaseHook(self)) << "already gone";
}

TEST_F(Loop, ComponentsAddedDisabledOrDestroyedDuringUpdatePass) {
    GameObject* go = GameObject::Create("Host");
    auto* a = go->AddComponent<Recorder>(&j, "a");
    auto* b = go->AddComponent<Recorder>(&j, "b");
    auto* c = go->AddComponent<Recorder>(&j, "c");
    go->AddComponent<Recorder>(&j, "d");
    // Gets Start out of the way, so the next frame is a plain update pass over a, b, c and d.
    rt.Step();
    j.clear();
    Recorder* added = nullptr;
    a->onUpdate = [&](Recorder&) {
        b->SetEnabled(false);       // later in the pass: skipped this frame
        DestroyImmediate(c);        // later in the pass: gone
        if (!added) added = go->AddComponent<Recorder>(&j, "new");
        a->onUpdate = nullptr;
    };
    rt.Step();
    // The filter "Update" matches both Update and LateUpdate entries. The new component appears in
    // neither list because it has not started yet.
    EXPECT_THAT(probes::Only(j, "Update"), ElementsAre("a.Update", "d.Update", "a.LateUpdate", "d.LateUpdate"));
    j.clear();
    rt.Step();
    EXPECT_THAT(probes::Only(j, "Update"),
                ElementsAre("a.Update", "d.Update", "new.Update", "a.LateUpdate", "d.LateUpdate", "new.LateUpdate"));
    b->SetEnabled(true);
    j.clear();
    rt.Step();
    // The leading dot in ".Update" leaves LateUpdate out. b was created before d, yet now runs
    // last, because enabling it again puts it behind the others.
    EXPECT_THAT(probes::Only(j, ".Update"), ElementsAre("a.Update", "d.Update", "new.Update", "b.Update"))
        << "re-enabled components rejoin at the end of the update order";
}

TEST_F(Loop, EarlierComponentDestroyedByLaterOneDuringPass) {
    auto* first = GameObject::Create("A")->AddComponent<probes::Counter>();
    Ref<probes::Counter> firstRef = first;
    auto* killer = GameObject::Create("B")->AddComponent<Recorder>(&j, "k");
    killer->onUpdate = [&](Recorder&) {
        // The Ref turns false after the first frame, so the later frames do not destroy the object
        // twice.
        if (firstRef) DestroyImmediate(firstRef->gameObject());
    };
    auto* last = GameObject::Create("C")->AddComponent<probes::Counter>();
    rt.RunFrames(3);
    // The destroyed component sits before the one being updated. A walk by index that closed the
    // gap at once would jump over this last component and leave its count at 2.
    EXPECT_EQ(last->updates, 3);
    EXPECT_EQ(killer->updates, 3);
}

TEST_F(Loop, IdleComponentsStayOffThePerFrameLists) {
    // The hook mask is worked out from the type at compile time, so a wrong mask stops the build
    // instead of failing at run time.
    static_assert(HooksOf<probes::Idle>() == kHookNone);
    static_assert(HooksOf<probes::Counter>() == kHookUpdate);
    static_assert(HooksOf<Recorder>() == kHookAll);
    auto* idle = GameObject::Create("I")->AddComponent<probes::Idle>();
    EXPECT_EQ(idle->hooks(), kHookNone);
    rt.Step();
    EXPECT_TRUE(idle->hasStarted()) << "Start still runs for idle components";
}

TEST_F(Loop, PostingQueueIsFifoAndPostsDuringDrainWaitForNextFrame) {
    MainThread::Post([&] {
        j.push_back("1");
        MainThread::Post([&] { j.push_back("3 (next frame)"); });
    });
    MainThread::Post([&] { j.push_back("2"); });
    MainThread::Post([] { throw std::runtime_error("posted boom"); });
    // Created after the posts but before Step, which is enough because posted actions run, and
    // throw, inside Step.
    LogCapture log;
    rt.Step();
    EXPECT_THAT(j, ElementsAre("1", "2"));
    EXPECT_TRUE(log.Contains(LogType::Exception, "posted boom"));
    rt.Step();
    EXPECT_THAT(j, ElementsAre("1", "2", "3 (next frame)"));
}

TEST_F(Loop, PostFromAnotherThread) {
    std::thread worker([] { MainThread::Post([] { Debug::Log("from worker"); }); });
    // Joining first guarantees that the action is queued before Step drains the queue. The message
    // is logged during Step, so a capture opened after the worker has ended still sees it.
    worker.join();
    LogCapture log;
    rt.Step();
    EXPECT_TRUE(log.Contains("from worker"));
}

TEST_F(Loop, TimeScaledAndUnscaled) {
    EXPECT_EQ(Time::frameCount(), 0);
    rt.Step(0.1f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.1f);
    // A new scale takes effect with the next Step. Scaled time is therefore 0.1 + 0.1 * 0.5 =
    // 0.15, while unscaled time is 0.1 + 0.1 = 0.2.
    Time::SetTimeScale(0.5f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.1f) << "the current frame keeps its delta";
    rt.Step(0.1f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.05f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.1f);
    EXPECT_FLOAT_EQ(Time::time(), 0.15f);
    EXPECT_FLOAT_EQ(Time::unscaledTime(), 0.2f);
    EXPECT_FLOAT_EQ(Time::realtimeSinceStartup(), 0.2f);
    EXPECT_EQ(Time::frameCount(), 2);
}

TEST_F(Loop, BadTimeValuesAreRefused) {
    LogCapture log;
    Time::SetTimeScale(-1.0f);
    Time::SetTimeScale(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    // A bad delta is replaced by 0 but the frame still runs, so these two Steps account for the
    // frame count of 2. RunFor with a step of zero runs no frames.
    rt.Step(-0.5f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.0f);
    rt.Step(std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(Time::unscaledTime(), 0.0f);
    rt.RunFor(1.0f, 0.0f);
    EXPECT_EQ(Time::frameCount(), 2);
    // Two refused time scales, two bad deltas and one bad RunFor step make 5.
    EXPECT_EQ(log.Count(LogType::Error), 5u);
}

TEST_F(Loop, RunForAndQuitRequest) {
    rt.RunFor(1.0f, 1.0f / 60.0f);
    EXPECT_EQ(Time::frameCount(), 60);
    int frames = 0;
    rt.AddPhaseHook(Phase::Update, [&] {
        // The request comes in the third of ten frames. That frame is the last to run, and the
        // runtime still counts as playing because a request does not shut anything down.
        if (++frames == 3) rt.RequestQuit();
    });
    rt.RunFrames(10);
    EXPECT_EQ(frames, 3);
    EXPECT_TRUE(rt.quitRequested());
    EXPECT_TRUE(rt.isPlaying());
}

TEST_F(Loop, StepInsideAFrameIsRefused) {
    LogCapture log;
    // The hook calls Step from within a frame. If the call were accepted it would reach this hook
    // again without end; it is refused with an error and the outer frame is counted once.
    rt.AddPhaseHook(Phase::Update, [&] { rt.Step(); });
    rt.Step();
    EXPECT_EQ(Time::frameCount(), 1);
    EXPECT_TRUE(log.Contains(LogType::Error, "inside a frame"));
}

TEST_F(Loop, RuntimeRandomIsCurrentAndSeeded) {
    // Both values must be the first draw from their generator. A draw from rt ahead of this one
    // would shift a but not b.
    const int a = Random::Range(0, 1000000);
    int b = 0;
    {
        Runtime other;
        b = Random::Range(0, 1000000);
    }
    EXPECT_EQ(a, b) << "each runtime starts its own generator from the same seed";
    EXPECT_EQ(&Random::Current(), &rt.random());
}

}  // namespace

// Frame, end-of-frame, time and predicate waits: which phase and which frame they resume in.

#include "tasks_test_util.h"

using namespace Tasks;
using namespace tasks_test;
using ::testing::ElementsAre;

namespace {

Task<void> FrameSteps(Journal* j) {
    j->push_back(At("start"));
    co_await NextFrame();
    j->push_back(At("next"));
    co_await NextFrame();
    j->push_back(At("next"));
    // This wait is made during the update pass of frame 2, before that frame's end, so it resumes
    // in the same frame as "eof@2". Only a wait made in the phase it waits for has to move on to
    // the next frame.
    co_await WaitForEndOfFrame();
    j->push_back(At("eof"));
    co_await WaitForEndOfFrame();
    j->push_back(At("eof"));
}

Task<void> Note(Journal* j, std::string name) {
    co_await NextFrame();
    j->push_back(At(name));
}

Task<int> DelayFrames(int n) {
    co_await DelayFrame(n);
    co_return Engine::Time::frameCount();
}

Task<int> WaitSeconds(double seconds, DelayType clock) {
    co_await Delay(seconds, clock);
    co_return Engine::Time::frameCount();
}

Task<int> WaitMs(long long ms, DelayType clock) {
    co_await DelayMs(ms, clock);
    co_return Engine::Time::frameCount();
}

// The counter goes up on each evaluation, which lets a test tell the check on entry from those
// made once per frame.
Task<int> UntilFlag(const bool* flag, int* checks) {
    auto ready = WaitUntil([flag, checks] {
        ++*checks;
        return *flag;
    });
    co_await ready;
    co_return Engine::Time::frameCount();
}

Task<int> WhileFlag(const bool* flag) {
    auto idle = WaitWhile([flag] { return *flag; });
    co_await idle;
    co_return Engine::Time::frameCount();
}

// Gives true if the predicate held first and false if the time ran out. A time-out is an ordinary
// result and throws nothing.
Task<bool> UntilOrTimeout(const bool* flag, double seconds, DelayType clock) {
    auto wait = WaitUntilOrTimeout([flag] { return *flag; }, seconds, clock);
    const bool met = co_await wait;
    co_return met;
}

Task<void> ThrowingPredicate() {
    co_await WaitUntil([]() -> bool { throw std::runtime_error("predicate broke"); });
}

// Component that starts a next-frame task from its Update.
class StartsInUpdate : public Engine::Component {
public:
    Journal* journal = nullptr;
    Task<void> started;
    void Update() override {
        // The IsValid check makes this start one task only, in the first Update, however many
        // frames follow.
        if (!started.IsValid()) started = Note(journal, "from Update");
    }
};

}  // namespace

TEST_F(TasksFixture, WaitsResumeInTheirPhasesAndNeverInTheFrameTheyWereMade) {
    Engine::GameObject::Create("R")->AddComponent<Recorder>(&j);
    rt.AddPhaseHook(Engine::Phase::EndOfFrame, [this] { j.push_back(At("E")); });
    auto t = FrameSteps(&j);  // hot: runs up to its first wait now
    EXPECT_THAT(j, ElementsAre("start@0"));
    rt.RunFrames(3);
    // update-hook resumption sits between component Update and LateUpdate; end-of-frame waits run before
    // later EndOfFrame hooks; the second end-of-frame wait, made during that phase, waits for the next frame.
    EXPECT_THAT(j, ElementsAre("start@0", "U@1", "next@1", "L@1", "E@1", "U@2", "next@2", "L@2", "eof@2", "E@2",
                               "U@3", "L@3", "eof@3", "E@3"));
    EXPECT_TRUE(t.IsSucceeded());
}

TEST_F(TasksFixture, NextFrameMadeDuringComponentUpdateResumesNextFrame) {
    auto* c = Engine::GameObject::Create("C")->AddComponent<StartsInUpdate>();
    c->journal = &j;
    rt.RunFrames(3);
    // Component Updates run before the pass that resumes frame waits, so that pass comes after the
    // wait was made in frame 1. It must leave the new wait alone, otherwise the line would read
    // "@1".
    EXPECT_THAT(j, ElementsAre("from Update@2"));
}

TEST_F(TasksFixture, NextFrameMadeInAFrameStartHookResumesNextFrame) {
    Task<void> t;
    // FrameStart comes earlier still than the component Updates, so the whole of frame 1 lies
    // ahead of the new wait, which may resume only in frame 2.
    rt.AddPhaseHook(Engine::Phase::FrameStart, [&] {
        if (!t.IsValid()) t = Note(&j, "from FrameStart");
    });
    rt.RunFrames(3);
    EXPECT_THAT(j, ElementsAre("from FrameStart@2"));
}

TEST_F(TasksFixture, ResumptionFollowsRegistrationOrder) {
    auto a = Note(&j, "a");
    auto b = Note(&j, "b");
    auto c = Note(&j, "c");
    rt.Step();
    EXPECT_THAT(j, ElementsAre("a@1", "b@1", "c@1"));
}

Task<void> NoteAfter(Journal* j, std::string name, double seconds) {
    co_await Delay(seconds);
    j->push_back(At(name));
}

// Time waits are kept by due time, frame waits in a list: one pass still resumes in registration order, a
// stopped wait never resumes, and the rest come out as they fall due.
TEST_F(TasksFixture, TimeAndFrameWaitsDueInOnePassResumeInRegistrationOrder) {
    Host* owner = MakeHost();
    // Both "a" and "c" fall due within the first 0.1 s step. By due time "c" would go first, at
    // 0.01 against 0.05, but registration order puts "a" ahead, with the frame wait "b" between
    // them.
    auto a = NoteAfter(&j, "a", 0.05);
    auto b = Note(&j, "b");
    auto stopped = NoteAfter(&j, "stopped", 0.01);
    // Bound only after it has started and is already waiting, so the owner must reach a wait that
    // was scheduled without one.
    stopped.BindTo(Owner(owner));
    auto c = NoteAfter(&j, "c", 0.01);
    auto late = NoteAfter(&j, "late", 0.35);
    auto middle = NoteAfter(&j, "middle", 0.15);
    auto d = Note(&j, "d");
    EXPECT_EQ(Diagnostics::ScheduledWaits(), 7);
    Engine::DestroyImmediate(owner->gameObject());
    EXPECT_TRUE(stopped.IsCancelled());
    // The stopped task's wait leaves the count as soon as the owner is destroyed, without waiting
    // for a pass to sweep it out.
    EXPECT_EQ(Diagnostics::ScheduledWaits(), 6);
    // Steps of 0.1 s bring "middle" due at 0.15 in frame 2 and "late" due at 0.35 in frame 4.
    for (int i = 0; i < 4; ++i) rt.Step(0.1f);
    EXPECT_THAT(j, ElementsAre("a@1", "b@1", "c@1", "d@1", "middle@2", "late@4"));
    EXPECT_EQ(Diagnostics::ScheduledWaits(), 0);
}

TEST_F(TasksFixture, DelayFrameCountsFramesExactly) {
    rt.RunFrames(5);  // start from a frame other than 0
    for (int n : {0, 1, 2, 10}) {
        // Read anew for each count, since the earlier cases have moved the clock: the four cases
        // start at frames 5, 5, 6 and 8 and end at 5, 6, 8 and 18.
        const int startFrame = Engine::Time::frameCount();
        auto t = DelayFrames(n);
        if (n == 0) {
            EXPECT_TRUE(t.IsCompleted()) << "DelayFrame(0) does not suspend";
        }
        for (int i = 0; i < n; ++i) {
            // Checked before each step, so a wait that ends a frame early fails here and one that
            // ends late fails after the loop.
            EXPECT_FALSE(t.IsCompleted()) << "n=" << n << " after " << i << " frames";
            rt.Step();
        }
        ASSERT_TRUE(t.IsSucceeded()) << "n=" << n;
        EXPECT_EQ(t.Result(), startFrame + n) << "n=" << n;
    }
}

TEST_F(TasksFixture, NegativeDelayFrameIsLoggedAndDoesNotWait) {
    // A negative count is treated like zero: the task is finished on return, with no Step, and
    // leaves a warning.
    auto t = DelayFrames(-3);
    EXPECT_TRUE(t.IsSucceeded());
    EXPECT_TRUE(log.Contains(Engine::LogType::Warning, "DelayFrame"));
}

struct TimeCase {
    float timeScale;
    DelayType clock;
    double seconds;
    // Frame 0 means that the wait does not suspend at all, as with a delay of 0.0.
    int expectedFrame;  // -1: still waiting after 40 frames
};

TEST_F(TasksFixture, TimeWaitsFollowTheirClock) {
    // dt = 0.125 s keeps the sums exact.
    const TimeCase cases[] = {
        {1.0f, DelayType::Scaled, 0.5, 4},    {2.0f, DelayType::Scaled, 0.5, 2},
        {0.5f, DelayType::Scaled, 0.5, 8},    {0.0f, DelayType::Scaled, 0.5, -1},
        {0.0f, DelayType::Unscaled, 0.5, 4},  {2.0f, DelayType::Unscaled, 0.5, 4},
        {1.0f, DelayType::Scaled, 0.126, 2},  {1.0f, DelayType::Scaled, 0.0, 0},
    };
    for (const TimeCase& c : cases) {
        // A runtime of its own starts each case at frame 0, so the frame a task returns can be
        // compared directly with expectedFrame.
        Engine::Runtime local;
        Engine::Time::SetTimeScale(c.timeScale);
        auto t = WaitSeconds(c.seconds, c.clock);
        // Adding 0.5 rounds to the nearest millisecond before the cast cuts off the fraction. If
        // 0.126 s came out just below 126 and were cut to 125, it would fall due in frame 1
        // instead of 2.
        auto ms = WaitMs(static_cast<long long>(c.seconds * 1000.0 + 0.5), c.clock);
        // The loop watches only the seconds task. The millisecond one gets no further steps, so it
        // has to finish in the same frame.
        for (int i = 0; i < 40 && !t.IsCompleted(); ++i) local.Step(0.125f);
        const std::string label = "scale " + std::to_string(c.timeScale) + " seconds " + std::to_string(c.seconds);
        if (c.expectedFrame < 0) {
            EXPECT_FALSE(t.IsCompleted()) << label;
            EXPECT_FALSE(ms.IsCompleted()) << label;
        } else {
            ASSERT_TRUE(t.IsSucceeded()) << label;
            EXPECT_EQ(t.Result(), c.expectedFrame) << label;
            ASSERT_TRUE(ms.IsSucceeded()) << label;
            EXPECT_EQ(ms.Result(), c.expectedFrame) << label << " (ms)";
        }
    }
}

TEST_F(TasksFixture, TimeScaleChangeStallsAndRestartsScaledWaits) {
    Engine::Time::SetTimeScale(0.0f);
    auto scaled = WaitSeconds(0.25, DelayType::Scaled);
    auto unscaled = WaitSeconds(0.25, DelayType::Unscaled);
    rt.RunFrames(10, 0.125f);
    EXPECT_FALSE(scaled.IsCompleted());
    EXPECT_EQ(unscaled.Result(), 2);
    Engine::Time::SetTimeScale(1.0f);
    rt.RunFrames(2, 0.125f);
    // Ten frames at scale 0 add nothing to the scaled wait. Two steps of 0.125 s at scale 1 then
    // complete its 0.25 s in frame 12.
    EXPECT_EQ(scaled.Result(), 12);
}

TEST_F(TasksFixture, BadTimeValuesAreLoggedAndFallBack) {
    auto nan = WaitSeconds(std::nan(""), DelayType::Scaled);
    auto negative = WaitSeconds(-1.0, DelayType::Scaled);
    // Both tasks are finished without a Step, so falling back means not waiting. The log level
    // tells the cases apart: Error for NaN, Warning for a negative time.
    EXPECT_TRUE(nan.IsSucceeded());
    EXPECT_TRUE(negative.IsSucceeded());
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "not a number"));
    EXPECT_TRUE(log.Contains(Engine::LogType::Warning, "negative time"));
}

TEST_F(TasksFixture, PredicateWaitsAreCheckedOnceAFrameFromTheNextFrame) {
    bool flag = false;
    int checks = 0;
    auto t = UntilFlag(&flag, &checks);
    EXPECT_EQ(checks, 1);  // checked once on entry
    rt.RunFrames(3);
    // One check on entry and one in each of three frames make four. The fifth, in frame 4, finds
    // the flag set and ends the wait.
    EXPECT_EQ(checks, 4);
    EXPECT_FALSE(t.IsCompleted());
    flag = true;
    rt.Step();
    EXPECT_EQ(t.Result(), 4);
    EXPECT_EQ(checks, 5);

    checks = 0;
    auto already = UntilFlag(&flag, &checks);
    EXPECT_TRUE(already.IsSucceeded()) << "a satisfied predicate does not suspend";
    EXPECT_EQ(checks, 1);

    bool busy = true;
    auto w = WhileFlag(&busy);
    rt.Step();
    EXPECT_FALSE(w.IsCompleted());
    busy = false;
    rt.Step();
    // The wait began in frame 4, was still busy in frame 5 and ends in frame 6, the first check
    // after the flag dropped.
    EXPECT_EQ(w.Result(), 6);
}

TEST_F(TasksFixture, ThrowingPredicateFailsTheWaitingTaskNotTheLoop) {
    auto t = ThrowingPredicate();
    ASSERT_TRUE(t.IsFaulted()) << "the entry check throws inside the coroutine";
    EXPECT_THROW(t.Result(), std::runtime_error);

    int calls = 0;
    // The first check, on entry, returns false so that the task really suspends. The second comes
    // from the frame loop and throws there, and that error has to end up in the waiting task.
    auto later = [](int* n) -> Task<void> {
        auto wait = WaitUntil([n]() -> bool {
            if (++*n > 1) throw std::runtime_error("broke later");
            return false;
        });
        co_await wait;
    }(&calls);
    rt.Step();  // must not throw out of the frame loop
    ASSERT_TRUE(later.IsFaulted());
    try {
        later.Result();
        // Reached only if Result returns without throwing, which would mean the error was lost.
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "broke later");
    }
}

TEST_F(TasksFixture, WaitUntilOrTimeoutReportsWhichCameFirst) {
    bool flag = false;
    // The limit of 1.0 s would take eight steps of 0.125 s. The flag is set before the third, so
    // the predicate wins well within it.
    auto met = UntilOrTimeout(&flag, 1.0, DelayType::Scaled);
    rt.RunFrames(2, 0.125f);
    flag = true;
    rt.Step(0.125f);
    ASSERT_TRUE(met.IsSucceeded());
    EXPECT_TRUE(met.Result());

    bool never = false;
    auto timedOut = UntilOrTimeout(&never, 0.5, DelayType::Scaled);
    rt.RunFrames(3, 0.125f);
    // Three steps make 0.375 s, still under the 0.5 s limit, and the fourth reaches it exactly.
    EXPECT_FALSE(timedOut.IsCompleted());
    rt.Step(0.125f);
    ASSERT_TRUE(timedOut.IsSucceeded()) << "a time-out is not an error";
    EXPECT_FALSE(timedOut.Result());

    // Scaled limits stall at time scale 0; unscaled ones do not.
    Engine::Time::SetTimeScale(0.0f);
    auto stalled = UntilOrTimeout(&never, 0.25, DelayType::Scaled);
    auto unscaled = UntilOrTimeout(&never, 0.25, DelayType::Unscaled);
    rt.RunFrames(5, 0.125f);
    EXPECT_FALSE(stalled.IsCompleted());
    ASSERT_TRUE(unscaled.IsSucceeded());
    EXPECT_FALSE(unscaled.Result());
    Engine::Time::SetTimeScale(1.0f);
    // The stalled limit counted nothing at scale 0, so it needs its full 0.25 s now, which is two
    // steps.
    rt.RunFrames(2, 0.125f);
    EXPECT_TRUE(stalled.IsCompleted());
}

TEST_F(TasksFixture, EmptyPredicateIsLoggedAndCountsAsSatisfied) {
    auto t = [](int) -> Task<void> { co_await WaitUntil(nullptr); }(0);
    EXPECT_TRUE(t.IsSucceeded());
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "empty predicate"));
}

// A plain TEST without the fixture, so no runtime exists. NextFrame fails inside the coroutine and
// the error is kept in the task. The null journal does no harm, as the line that would use it is
// never reached.
TEST(TasksWithoutRuntime, FrameWaitsFailWithATaskError) {
    auto t = Note(nullptr, "unused");
    ASSERT_TRUE(t.IsFaulted());
    try {
        t.Result();
        FAIL();
    } catch (const TaskError& e) {
        EXPECT_THAT(e.Message(), ::testing::HasSubstr("frame loop"));
    }
}

namespace {
Task<void> Rounds(std::vector<int>* order, int id, int rounds, Engine::GameObject* doomed) {
    for (int r = 0; r < rounds; ++r) {
        co_await NextFrame();
        order->push_back(id);
        // The task destroys the object in its second round, in the middle of a pass, while tasks
        // bound to a component on it are still due in that same pass.
        if (doomed && r == 1) Engine::DestroyImmediate(doomed);
    }
}
}  // namespace

// Thousands of frame waits: the lists grow during a pass (each resumed task waits again), the order holds
// from frame to frame, and tasks stopped by an earlier one in a pass are not resumed in it.
TEST_F(TasksFixture, ManyFrameWaitersKeepTheirOrderWhileTheListsGrow) {
    constexpr int kTasks = 3000;
    Host* host = MakeHost("Doomed");
    std::vector<int> order;
    std::vector<Task<void>> tasks;
    // Task 0 comes first in registration order and has no owner, so in round two it destroys the
    // host before any odd task has its turn, and it lives on itself.
    tasks.push_back(Rounds(&order, 0, 3, host->gameObject()));
    for (int i = 1; i < kTasks; ++i) {
        tasks.push_back(Rounds(&order, i, 3, nullptr));
        if (i % 2) tasks.back().BindTo(host);  // odd ones die with the host in the second round
        else if (i % 4 == 0) tasks.back().BindTo(host).BindTo(nullptr);  // let go again: runs on
    }
    // Round one has all 3000 ids. Rounds two and three have only the 1500 even ones each, because
    // the odd tasks are stopped before their second turn, which makes 6000 entries.
    std::vector<int> expected;
    for (int i = 0; i < kTasks; ++i) expected.push_back(i);
    for (int round = 1; round < 3; ++round)
        for (int i = 0; i < kTasks; i += 2) expected.push_back(i);
    // Three frames cover the three rounds, and the fourth shows that nothing resumes after them.
    rt.RunFrames(4);
    EXPECT_EQ(order, expected);
    for (int i = 0; i < kTasks; ++i)
        EXPECT_EQ(tasks[static_cast<std::size_t>(i)].Status(), i % 2 ? TaskStatus::Cancelled : TaskStatus::Succeeded) << i;
}

namespace {
// One frame going through every kind of wait in turn: a frame wait sets only what it reads, so what a time
// limit, a throwing predicate or a count of frames left on the frame must not leak into the waits after it.
Task<void> MixedWaits(Journal* j, const bool* flag) {
    auto never = WaitUntilOrTimeout([] { return false; }, 0.25);
    j->push_back(At((co_await never) ? "met" : "timed out"));
    co_await NextFrame();
    j->push_back(At("next"));
    int calls = 0;
    // Capturing by reference works because the counter is a local of this coroutine and stays in
    // its frame while it is suspended. The check on entry returns false, and the one in the next
    // frame throws.
    auto breaks = WaitUntil([&calls]() -> bool {
        if (++calls > 1) throw std::runtime_error("broke");
        return false;
    });
    try {
        co_await breaks;
    } catch (const std::runtime_error&) {
        j->push_back(At("caught"));
    }
    co_await NextFrame();
    j->push_back(At("next"));
    co_await DelayFrame(2);
    j->push_back(At("two later"));
    // Ten seconds is far more than the 1.75 s the test runs, so only the flag can end this wait. A
    // leftover 0.25 s limit from the first wait would show up as "timed out".
    auto flagged = WaitUntilOrTimeout([flag] { return *flag; }, 10.0);
    j->push_back(At((co_await flagged) ? "met" : "timed out"));
    co_await Delay(0.25);
    j->push_back(At("delayed"));
    co_await NextFrame();
    j->push_back(At("next"));
}
}  // namespace

TEST_F(TasksFixture, EachWaitOfAFrameStartsClean) {
    bool flag = false;
    auto t = MixedWaits(&j, &flag);
    rt.RunFrames(8, 0.125f);
    // Set after frame 8, while the flagged wait that began in frame 7 is pending, so it is met in
    // frame 9. The 0.25 s delay then takes two steps, to frame 11, and the last frame wait ends in
    // 12.
    flag = true;
    rt.RunFrames(6, 0.125f);
    ASSERT_TRUE(t.IsSucceeded());
    EXPECT_THAT(j, ElementsAre("timed out@2", "next@3", "caught@4", "next@5", "two later@7", "met@9",
                               "delayed@11", "next@12"));
}

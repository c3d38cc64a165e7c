// Task outcomes, awaiting chains, completion sources, WhenAll, Timeout and continuations.

#include <memory>

#include "tasks_test_util.h"

using namespace Tasks;
using namespace tasks_test;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Runs at once up to the co_await, then notes the frame in which it was resumed. The journal may
// be null, for callers that only want the result.
Task<int> AwaitValue(Task<int> inner, Journal* j) {
    const int v = co_await inner;
    if (j) j->push_back(At("got " + std::to_string(v)));
    co_return v;
}

// One link of the long await chain: it stays suspended until the previous task completes, then
// adds 1 to its result.
Task<int> AddOne(Task<int> previous) {
    const int v = co_await previous;
    co_return v + 1;
}

// Turns the outcome of a task into text, so its own task succeeds even when the inner one fails or
// is cancelled. CancelledError and TimeoutError both derive from std::exception, so their handlers
// must come before the general one or they would report "error: ...".
Task<std::string> CatchKind(Task<void> inner) {
    try {
        co_await inner;
        co_return "ok";
    } catch (const CancelledError&) {
        co_return "cancelled";
    } catch (const TimeoutError&) {
        co_return "timeout";
    } catch (const std::exception& e) {
        co_return std::string("error: ") + e.what();
    }
}

Task<std::unique_ptr<int>> MakeBox(int v) {
    // Waiting a frame means the box is not ready when TakeBox awaits it, so the value has to
    // travel through a real suspension.
    co_await NextFrame();
    co_return std::make_unique<int>(v);
}

Task<int> TakeBox(Task<std::unique_ptr<int>> box) {
    // A unique_ptr cannot be copied, so the task is awaited as an rvalue to let the result be
    // moved out of it.
    std::unique_ptr<int> p = co_await std::move(box);
    co_return *p;
}

Task<int> AfterFrames(int frames, int value) {
    co_await DelayFrame(frames);
    co_return value;
}

// The message is taken by value because the coroutine frame must own it across the wait; a
// reference would dangle once the caller's temporary string is gone.
Task<void> FailAfter(int frames, std::string message) {
    co_await DelayFrame(frames);
    throw std::runtime_error(message);
}

Task<void> Throws() {
    throw std::logic_error("sync failure");
    // Never reached, but its presence makes this function a coroutine. Without it the exception
    // would leave the call itself instead of being stored in the returned task.
    co_return;
}

Task<int> Immediate(int v) { co_return v; }

}  // namespace

// The journal is filled as soon as TrySetResult returns, with no further Step: the awaiter runs
// inside that call. The one Step before it only moves the frame count to 1, hence "@1".
TEST_F(TasksFixture, AwaiterResumesInsideTheCompletingCall) {
    CompletionSource<int> source;
    auto waiting = AwaitValue(source.Task(), &j);
    EXPECT_EQ(waiting.Status(), TaskStatus::Pending);
    rt.Step();
    EXPECT_TRUE(j.empty());
    EXPECT_TRUE(source.TrySetResult(5));
    EXPECT_THAT(j, ElementsAre("got 5@1"));
    EXPECT_EQ(waiting.Result(), 5);
}

// Each TrySet call returns whether it decided the outcome. After the first one wins, a later
// result, error or cancellation returns false and leaves the value 1 in place.
TEST_F(TasksFixture, SecondCompletionIsHarmlessAndKeepsTheFirstOutcome) {
    CompletionSource<int> source;
    EXPECT_TRUE(source.TrySetResult(1));
    EXPECT_FALSE(source.TrySetResult(2));
    EXPECT_FALSE(source.TrySetException(std::make_exception_ptr(std::runtime_error("late"))));
    EXPECT_FALSE(source.TrySetCanceled());
    EXPECT_EQ(source.Task().Result(), 1);

    CompletionSource<void> cancelled;
    EXPECT_TRUE(cancelled.TrySetCanceled());
    EXPECT_FALSE(cancelled.TrySetResult());
    EXPECT_TRUE(cancelled.Task().IsCancelled());
}

// Runs each way of completing a source past a waiting CatchKind and checks both the source's
// status and what the awaiter saw. Setting a CancelledError as the error counts as a cancellation,
// and a null exception_ptr becomes a fault with a message of its own.
TEST_F(TasksFixture, SourceOutcomesReachTheAwaiter) {
    struct Case {
        const char* name;
        std::function<void(CompletionSource<void>&)> complete;
        TaskStatus status;
        const char* seen;
    };
    const Case cases[] = {
        {"result", [](CompletionSource<void>& s) { s.TrySetResult(); }, TaskStatus::Succeeded, "ok"},
        {"error", [](CompletionSource<void>& s) { s.TrySetException(std::runtime_error("sdk failed")); },
         TaskStatus::Faulted, "error: sdk failed"},
        {"cancel", [](CompletionSource<void>& s) { s.TrySetCanceled(); }, TaskStatus::Cancelled, "cancelled"},
        {"cancelled error", [](CompletionSource<void>& s) { s.TrySetException(CancelledError()); },
         TaskStatus::Cancelled, "cancelled"},
        {"null error", [](CompletionSource<void>& s) { s.TrySetException(std::exception_ptr()); },
         TaskStatus::Faulted, "error: A null error was set on a completion source."},
    };
    for (const Case& c : cases) {
        CompletionSource<void> source;
        // The awaiter is suspended before the source completes, so c.complete resumes it and its
        // result can be read without stepping the runtime.
        auto seen = CatchKind(source.Task());
        c.complete(source);
        EXPECT_EQ(source.Status(), c.status) << c.name;
        ASSERT_TRUE(seen.IsSucceeded()) << c.name;
        EXPECT_EQ(seen.Result(), c.seen) << c.name;
    }
}

// A source's task is cancelled when the last copy of the source goes, not the first. Moving the
// copy into a short-lived object ends one of the two owners and the task stays pending; the end of
// the outer block ends the other.
TEST_F(TasksFixture, AbandonedSourceCancelsItsTask) {
    Task<std::string> seen;
    {
        CompletionSource<void> source;
        CompletionSource<void> copy = source;
        seen = CatchKind(source.Task());
        { CompletionSource<void> gone = std::move(copy); }
        EXPECT_FALSE(seen.IsCompleted()) << "one copy is still alive";
    }
    ASSERT_TRUE(seen.IsSucceeded());
    EXPECT_EQ(seen.Result(), "cancelled");
    EXPECT_EQ(Diagnostics::LiveFrames(), 0);
}

// One source can feed several awaiters, through separate Task() handles or a copied one. No Step
// has run, so all three entries carry frame 0.
TEST_F(TasksFixture, SeveralAwaitersResumeInRegistrationOrder) {
    CompletionSource<int> source;
    auto a = AwaitValue(source.Task(), &j);
    auto b = AwaitValue(source.Task(), &j);
    Task<int> shared = source.Task();
    auto c = AwaitValue(shared, &j);
    source.TrySetResult(3);
    EXPECT_THAT(j, ElementsAre("got 3@0", "got 3@0", "got 3@0"));
    EXPECT_EQ(c.Result(), 3);
}

TEST_F(TasksFixture, ResultAccessRules) {
    CompletionSource<int> source;
    Task<int> t = source.Task();
    EXPECT_THROW(t.Result(), TaskError) << "pending";
    Task<int> empty;
    EXPECT_FALSE(empty.IsValid());
    EXPECT_THROW(empty.Result(), TaskError);
    // Awaiting an empty task throws inside the coroutine, so the error lands in the task
    // AwaitValue returns and the call itself does not throw.
    auto awaitsEmpty = AwaitValue(Task<int>(), nullptr);
    EXPECT_TRUE(awaitsEmpty.IsFaulted());
    EXPECT_THROW(awaitsEmpty.Result(), TaskError);

    auto failed = Throws();
    ASSERT_TRUE(failed.IsFaulted()) << "a throw before the first wait fails the task, not the caller";
    EXPECT_THROW(failed.Result(), std::logic_error);
    EXPECT_NE(failed.Error(), nullptr);
    EXPECT_EQ(Immediate(4).Result(), 4);
}

TEST_F(TasksFixture, MoveOnlyResultsMoveThroughAwait) {
    auto t = TakeBox(MakeBox(9));
    rt.Step();
    EXPECT_EQ(t.Result(), 9);
}

// Builds 100000 suspended coroutines, each awaiting the one before, and completes the innermost.
// Every link adds 1 to the initial 0, so the result equals the link count.
TEST_F(TasksFixture, LongAwaitChainsDoNotGrowTheStack) {
    // Each link awaits the previous one; completing the source unwinds the whole chain. Without symmetric
    // transfer this recursion would overflow the stack.
    constexpr int kLinks = 100000;
    CompletionSource<int> source;
    Task<int> last = source.Task();
    // Moving the handle into the new link leaves that link as its holder; `last` then refers to
    // the newest one.
    for (int i = 0; i < kLinks; ++i) last = AddOne(std::move(last));
    EXPECT_EQ(Diagnostics::LiveFrames(), kLinks);
    source.TrySetResult(0);
    EXPECT_EQ(last.Result(), kLinks);
    // `last` is still held here, so a finished task's result must outlive its coroutine frame.
    EXPECT_EQ(Diagnostics::LiveFrames(), 0);
}

TEST_F(TasksFixture, FromResultCompletedTaskAndFromError) {
    EXPECT_EQ(FromResult(std::string("x")).Result(), "x");
    EXPECT_TRUE(CompletedTask().IsSucceeded());
    auto e = FromError<int>(std::make_exception_ptr(std::runtime_error("bad")));
    EXPECT_TRUE(e.IsFaulted());
    EXPECT_THROW(e.Result(), std::runtime_error);
    // A CancelledError yields a cancelled task rather than a faulted one, the same rule as for
    // completion sources.
    EXPECT_TRUE(FromError(std::make_exception_ptr(CancelledError())).IsCancelled());
}

// --- WhenAll ---

TEST_F(TasksFixture, WhenAllCompletesWithTheLastTaskAndKeepsOrder) {
    // Results follow argument order, not completion order: the 1-frame task ends first yet stays
    // second in the tuple. The slowest needs 3 frames, so two leave the whole pending and the
    // third completes it.
    auto all = WhenAll(AfterFrames(3, 30), AfterFrames(1, 10), FromResult(std::string("now")));
    rt.RunFrames(2);
    EXPECT_FALSE(all.IsCompleted());
    rt.Step();
    ASSERT_TRUE(all.IsSucceeded());
    EXPECT_EQ(all.Result(), std::make_tuple(30, 10, std::string("now")));

    std::vector<Task<int>> list;
    list.push_back(AfterFrames(2, 1));
    list.push_back(AfterFrames(1, 2));
    auto values = WhenAll(std::move(list));
    rt.RunFrames(2);
    EXPECT_THAT(values.Result(), ElementsAre(1, 2));

    EXPECT_TRUE(WhenAll(std::vector<Task<void>>{}).IsSucceeded()) << "an empty list completes at once";
    auto voids = WhenAll(CompletedTask(), Task<void>(CompletedTask()));
    EXPECT_TRUE(voids.IsSucceeded());
}

// Both failing tasks end in frame 1, but the combined task stays pending until `slow` completes in
// the end. Only then is the failure that comes earlier in the list rethrown.
TEST_F(TasksFixture, WhenAllWaitsForEveryTaskThenRethrowsTheFirstFailure) {
    CompletionSource<void> slow;
    std::vector<Task<void>> list;
    list.push_back(slow.Task());
    list.push_back(FailAfter(1, "second"));
    list.push_back(FailAfter(1, "third"));
    auto all = CatchKind(WhenAll(std::move(list)));
    rt.RunFrames(3);
    EXPECT_FALSE(all.IsCompleted()) << "a failure does not end WhenAll early";
    slow.TrySetResult();
    EXPECT_EQ(all.Result(), "error: second");
    EXPECT_EQ(ExceptionLines("third"), 0u) << "the other failures count as observed";

    CompletionSource<void> cancelled;
    // The cancelled task is the first argument, so picking an outcome by position alone would
    // report "cancelled"; the fault has to take precedence.
    auto mixed = CatchKind(WhenAll(cancelled.Task(), FailAfter(0, "fault wins")));
    cancelled.TrySetCanceled();
    rt.Step();
    EXPECT_EQ(mixed.Result(), "error: fault wins") << "faults come before cancellations";
}

// --- Timeout ---

TEST_F(TasksFixture, TimeoutThrowsAfterScaledTimeAndLeavesTheInnerTaskRunning) {
    CompletionSource<int> inner;
    // The task is passed as a parameter so that the coroutine frame keeps it. A capture would live
    // in the temporary lambda, which is gone after this statement while the coroutine is still
    // suspended.
    auto limited = CatchKind([](Task<int> t) -> Task<void> {
        auto timed = Timeout(std::move(t), 0.5);
        co_await timed;
    }(inner.Task()));
    // Three steps of 0.125 s make 0.375 s, short of the 0.5 s limit; the fourth reaches it
    // exactly, since 0.125 has an exact binary form.
    rt.RunFrames(3, 0.125f);
    EXPECT_FALSE(limited.IsCompleted());
    rt.Step(0.125f);
    EXPECT_EQ(limited.Result(), "timeout");
    EXPECT_EQ(inner.Status(), TaskStatus::Pending) << "the timed task is not cancelled";
    EXPECT_TRUE(inner.TrySetResult(1)) << "its later completion is harmless";
    EXPECT_EQ(inner.Task().Result(), 1);
    rt.Step();
    EXPECT_EQ(Diagnostics::LiveFrames(), 0);
}

TEST_F(TasksFixture, TimeoutPassesTheResultAndRemovesItsDeadline) {
    auto t = Timeout(AfterFrames(2, 42), 10.0);
    rt.RunFrames(2);
    EXPECT_EQ(t.Result(), 42);
    // The inner task finishes long before the 10 s limit, so a count of zero shows that the
    // deadline was unscheduled with it and does not linger until it is due.
    EXPECT_EQ(Diagnostics::ScheduledWaits(), 0);

    auto failing = CatchKind([](int) -> Task<void> {
        auto timed = Timeout(FailAfter(1, "inner failed"), 10.0);
        co_await timed;
    }(0));
    rt.Step();
    EXPECT_EQ(failing.Result(), "error: inner failed");
}

// The default clock is the scaled one: 20 steps of 0.125 s at scale 0 add nothing to it, and after
// the scale returns to 1 two steps make up the 0.25 s. The unscaled clock reaches its limit in two
// steps even at scale 0.
TEST_F(TasksFixture, TimeoutStallsAtTimeScaleZero) {
    CompletionSource<void> never;
    Engine::Time::SetTimeScale(0.0f);
    auto t = Timeout(never.Task(), 0.25);
    rt.RunFrames(20, 0.125f);
    EXPECT_FALSE(t.IsCompleted());
    Engine::Time::SetTimeScale(1.0f);
    rt.RunFrames(2, 0.125f);
    ASSERT_TRUE(t.IsFaulted());
    EXPECT_THROW(t.Result(), TimeoutError);

    Engine::Time::SetTimeScale(0.0f);
    auto unscaled = Timeout(never.Task(), 0.25, DelayType::Unscaled);
    rt.RunFrames(2, 0.125f);
    EXPECT_TRUE(unscaled.IsFaulted());
    (void)unscaled.Error();
}

// --- continuations and fire-and-forget ---

TEST_F(TasksFixture, ContinueWithOnSuccessRunsOnlyOnSuccess) {
    int calls = 0;
    auto ok = ContinueWithOnSuccess(AfterFrames(1, 4), [&calls](int v) {
        ++calls;
        return v * 2;
    });
    rt.Step();
    EXPECT_EQ(ok.Result(), 8);

    auto failed = ContinueWithOnSuccess(FailAfter(1, "no"), [&calls] { ++calls; });
    rt.Step();
    EXPECT_EQ(calls, 1);
    EXPECT_THROW(failed.Result(), std::runtime_error) << "the failure is passed on";

    CompletionSource<void> cancelled;
    auto skipped = ContinueWithOnSuccess(cancelled.Task(), [&calls] { ++calls; });
    cancelled.TrySetCanceled();
    EXPECT_TRUE(skipped.IsCancelled());
    EXPECT_EQ(calls, 1);

    // The continuation returns a Task<int>, yet the result read below is a plain 5: the returned
    // task is awaited and unwrapped, which takes one more frame.
    auto chained = ContinueWithOnSuccess(CompletedTask(), [] { return AfterFrames(1, 5); });
    EXPECT_FALSE(chained.IsCompleted()) << "a task returned by the continuation is awaited";
    rt.Step();
    EXPECT_EQ(chained.Result(), 5);
}

TEST_F(TasksFixture, ForgottenFailuresAreLoggedOnceAsUnobserved) {
    Forget(FailAfter(1, "forgotten boom"));
    Tasks::Run([](int n) { return FailAfter(n, "run boom"); }, 2);
    // With no co_await or co_return this lambda is an ordinary function, so it throws straight out
    // of its call. Run has to catch that and report it at once, as the count before the first Step
    // shows.
    Tasks::Run([]() -> Task<void> { throw std::runtime_error("not a coroutine"); });
    CompletionSource<void> cancelled;
    Forget(cancelled.Task());
    cancelled.TrySetCanceled();
    EXPECT_EQ(ExceptionLines("not a coroutine"), 1u);
    rt.Step();  // must not throw out of the loop
    // The two so far are "not a coroutine" and "forgotten boom"; "run boom" waits 2 frames and
    // arrives with the next Step.
    EXPECT_EQ(ExceptionLines("Unobserved task error"), 2u);
    EXPECT_EQ(ExceptionLines("forgotten boom"), 1u);
    rt.Step();
    EXPECT_EQ(ExceptionLines("run boom"), 1u);
    EXPECT_EQ(ExceptionLines("cancelled"), 0u) << "cancellation is not an error";
    rt.RunFrames(3);
    EXPECT_EQ(log.Count(Engine::LogType::Exception), 3u) << "each failure once";

    // Clearing the three earlier entries lets the final count of 0 speak for the awaited failure
    // alone.
    log.Clear();
    auto awaited = CatchKind(FailAfter(1, "observed"));
    rt.Step();
    EXPECT_EQ(awaited.Result(), "error: observed");
    EXPECT_EQ(log.Count(Engine::LogType::Exception), 0u);
}

TEST_F(TasksFixture, DroppedUnobservedFailureIsLoggedWhenTheLastHandleGoes) {
    {
        auto held = FailAfter(1, "held boom");
        rt.Step();
        // Asking for the status does not count as observing the error; otherwise nothing would be
        // logged when the handle goes out of scope.
        EXPECT_TRUE(held.IsFaulted());
        EXPECT_EQ(ExceptionLines("held boom"), 0u) << "still held: it may yet be observed";
    }
    EXPECT_EQ(ExceptionLines("held boom"), 1u);
}

// --- errors ---

TEST_F(TasksFixture, ErrorTextsCarryTypeMessageInnerAndFrame) {
    // Steps to frame 3 before any error is made, so that the "at frame 3" text checked below is
    // not just the starting frame.
    rt.RunFrames(3);
    const TimeoutError inner;
    const TaskError wrapped = Wrap(inner, "Cloud init failed");
    EXPECT_EQ(wrapped.Message(), "Cloud init failed");
    EXPECT_STREQ(wrapped.what(), "Cloud init failed");
    const std::string full = wrapped.FullText();
    EXPECT_THAT(full, HasSubstr("Tasks.TaskError: Cloud init failed ---> Tasks.TimeoutError: The operation has timed out."));
    EXPECT_THAT(full, HasSubstr("--- End of inner error ---"));
    EXPECT_THAT(full, HasSubstr("at frame 3"));
    ASSERT_TRUE(wrapped.Inner());
    EXPECT_THROW(std::rethrow_exception(wrapped.Inner()), TimeoutError) << "the inner keeps its type";

    const TaskError foreign = Wrap(std::runtime_error("disk"), "Save failed");
    EXPECT_THAT(foreign.FullText(), HasSubstr("Save failed ---> std::runtime_error: disk"));
    const TaskError fromPtr = Wrap(std::make_exception_ptr(std::out_of_range("idx")), "Read failed");
    EXPECT_THAT(fromPtr.FullText(), HasSubstr("---> std::out_of_range: idx"));
    // rfind with position 0 can match only at the start, so this checks that the text begins with
    // the type name.
    EXPECT_EQ(DescribeError(std::make_exception_ptr(CancelledError())).rfind("Tasks.CancelledError: ", 0), 0u);
    EXPECT_EQ(DescribeError(std::exception_ptr()), "");
    static_assert(std::is_base_of_v<std::exception, TaskError>);
    static_assert(std::is_base_of_v<TaskError, TimeoutError> && std::is_base_of_v<TaskError, CancelledError>);
}

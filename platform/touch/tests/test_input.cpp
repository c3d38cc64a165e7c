// Finger delivery, deltas, event rules, the primary pointer and per-runtime state.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "touch_fixtures.h"

using namespace Touch;
using Engine::Vector2;
using touchtest::Journal;
using touchtest::Seen;
using touchtest::TouchTest;

namespace {

// Adds nothing to TouchTest; it only gives these tests a suite name of their own, with the runtime
// rt coming from the base.
struct Delivery : TouchTest {};

TEST_F(Delivery, EveryFrameWhileDownAndOnceInTheFrameOfTheLift) {
    Journal j;
    rt.Step();                      // frame 1: nothing touches
    Input::Down(0, {100, 200});
    rt.Step();                      // frame 2: down
    Input::Move(0, {130, 190});
    rt.Step();                      // frame 3: moved
    rt.Step();                      // frame 4: held still
    Input::Up(0, {150, 190});
    rt.Step();                      // frame 5: lifted
    rt.Step();                      // frame 6: gone
    rt.Step();

    // Seven steps must give four updates: one for each frame from the touch to the lift, and none
    // before or after.
    const auto updates = j.Only("update");
    ASSERT_EQ(updates.size(), 4u);
    // last is the position of the frame before, not of the last event. In frame 4 nothing is
    // injected, so it catches up with pos at (130, 190) and the delta becomes zero. tap is set
    // only in the frame of the touch.
    const struct {
        int frame;
        Vector2 pos, last;
        bool isDown, up, tap;
    } expected[] = {
        {2, {100, 200}, {100, 200}, true, false, true},
        {3, {130, 190}, {100, 200}, true, false, false},
        {4, {130, 190}, {130, 190}, true, false, false},
        {5, {150, 190}, {130, 190}, false, true, false},
    };
    for (std::size_t i = 0; i < updates.size(); ++i) {
        SCOPED_TRACE(i);
        const Finger& f = updates[i].finger;
        EXPECT_EQ(updates[i].frame, expected[i].frame);
        EXPECT_TRUE(f.screenPosition.Equals(expected[i].pos));
        EXPECT_TRUE(f.lastScreenPosition.Equals(expected[i].last));
        EXPECT_TRUE(f.startScreenPosition.Equals(Vector2(100, 200)));
        EXPECT_EQ(f.isDown, expected[i].isDown);
        EXPECT_EQ(f.up, expected[i].up);
        EXPECT_EQ(f.tap, expected[i].tap);
    }
    // The swipe is measured from where the touch began: (150, 190) minus (100, 200) is (50, -10),
    // whereas the delta of the last frame alone would be (20, 0).
    EXPECT_TRUE(updates[3].finger.SwipeScreenDelta().Equals(Vector2(50, -10)));
    EXPECT_TRUE(Input::Fingers().empty());
}

// Within a frame the downs come first, then the updates, then the ups, each by ascending index and
// not by order of injection: finger 3 is injected first, yet 1down1 comes before 1down3.
TEST_F(Delivery, DownUpdateUpOrderAndAscendingFingerIndex) {
    Journal j;
    Input::Down(3, {1, 1});
    Input::Down(1, {2, 2});
    rt.Step();
    Input::Up(3, {1, 1});
    Input::Move(1, {5, 5});
    rt.Step();
    std::vector<std::string> order;
    // Joins frame, kind of call and finger index, so "2up3" is the lift of finger 3 in frame 2.
    for (const Seen& s : j.seen) order.push_back(std::to_string(s.frame) + s.what + std::to_string(s.finger.index));
    EXPECT_THAT(order, ::testing::ElementsAre("1down1", "1down3", "1update1", "1update3", "2update1", "2update3",
                                              "2up3"));
}

// Both events arrive before a single step. The finger must still get one update, with tap and up
// set together and isDown false, or code that watches only updates would miss a quick tap.
TEST_F(Delivery, ATapWithinOneFrameIsDeliveredOnceAsDownAndUp) {
    Journal j;
    Input::Down(0, {10, 10});
    Input::Up(0, {12, 10});
    rt.Step();
    const auto updates = j.Only("update");
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_TRUE(updates[0].finger.tap);
    EXPECT_TRUE(updates[0].finger.up);
    EXPECT_FALSE(updates[0].finger.isDown);
    EXPECT_EQ(j.Only("down").size(), 1u);
    EXPECT_EQ(j.Only("up").size(), 1u);
    EXPECT_TRUE(Input::PrimaryPressedThisFrame());
    EXPECT_TRUE(Input::PrimaryReleasedThisFrame());
    // Held describes the state after the frame's events, so it is false although the pointer was
    // pressed in this frame.
    EXPECT_FALSE(Input::PrimaryHeld());
}

// Each Subscribe is an entry of its own, even for the same handler, and its handle removes just
// that entry. The count goes from 2 in the first step to 3 in the second, then stays.
TEST_F(Delivery, DoubleSubscriptionDeliversTwiceAndOneUnsubscribeLeavesOne) {
    int calls = 0;
    auto handler = [&](const Finger&) { ++calls; };
    const Engine::EventHandle a = Input::OnFingerUpdate().Subscribe(handler);
    const Engine::EventHandle b = Input::OnFingerUpdate().Subscribe(handler);
    Input::Down(0, {0, 0});
    rt.Step();
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(Input::OnFingerUpdate().Unsubscribe(a));
    rt.Step();
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(Input::OnFingerUpdate().Unsubscribe(b));
    rt.Step();
    EXPECT_EQ(calls, 3);
}

// The frame's input must be in place before components update: a finger injected before the second
// step is counted in that step and not one later.
TEST_F(Delivery, ComponentUpdateSeesThisFramesFingers) {
    struct Reader : Engine::Component {
        std::vector<int> seenCounts;
        std::vector<bool> pressed;
        void Update() override {
            seenCounts.push_back(Input::touchCount());
            pressed.push_back(Input::PrimaryPressedThisFrame());
        }
    };
    auto* r = Engine::GameObject::Create("reader")->AddComponent<Reader>();
    // Update already runs in this step too, which gives the leading 0 and false in the expected
    // lists.
    rt.Step();  // Start
    Input::Down(0, {5, 5});
    rt.Step();
    rt.Step();
    EXPECT_THAT(r->seenCounts, ::testing::ElementsAre(0, 1, 1));
    EXPECT_THAT(r->pressed, ::testing::ElementsAre(false, true, false));
}

// With a time scale of 0 scaled time stands still, but age must go on. It is 0 in the frame of the
// touch, so the first quarter second does not count: 0.25 + 0.5 = 0.75.
TEST_F(Delivery, AgeCountsUnscaledSecondsEvenWhenTimeIsStopped) {
    Engine::Time::SetTimeScale(0.0f);
    Input::Down(0, {0, 0});
    rt.Step(0.25f);
    EXPECT_EQ(Input::GetFinger(0)->age, 0.0f);
    rt.Step(0.25f);
    rt.Step(0.5f);
    EXPECT_FLOAT_EQ(Input::GetFinger(0)->age, 0.75f);
}

// ---------------------------------------------------------------------------------------------------------

struct Deltas : TouchTest {};

// The expected value is the move times reference over dpi: 160 / 320 halves 40 to 20, and 200 /
// 100 doubles 7 to 14.
TEST_F(Deltas, ScaledDeltaDividesByTheDpiScale) {
    const struct {
        float dpi, reference;
        Vector2 move;
        Vector2 scaled;
    } cases[] = {
        {320, 160, {40, -10}, {20, -5}},
        {160, 160, {40, -10}, {40, -10}},
        {480, 240, {-30, 6}, {-15, 3}},
        {100, 200, {7, 0}, {14, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        // The cases share one runtime, so each starts from a reset and then sets both of its own
        // dpi values.
        Input::Reset();
        facts.screenDpi = c.dpi;
        Input::SetReferenceDpi(c.reference);
        Input::Down(0, {500, 500});
        rt.Step();
        Input::Move(0, Vector2(500, 500) + c.move);
        rt.Step();
        const Finger* f = Input::GetFinger(0);
        // An ASSERT and not an EXPECT, because the lines below use the pointer.
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(f->ScreenDelta().Equals(c.move));
        EXPECT_FLOAT_EQ(f->ScaledScreenDelta().x, c.scaled.x);
        EXPECT_FLOAT_EQ(f->ScaledScreenDelta().y, c.scaled.y);
        Input::Up(0, {0, 0});
        rt.Step();
    }
}

TEST_F(Deltas, UnusableDpiFallsBackToUnscaledWithOneWarning) {
    Engine::LogCapture log;
    // NaN needs its own case: it fails every comparison, so a plain test for dpi <= 0 would let it
    // through.
    for (float dpi : {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()}) {
        facts.screenDpi = dpi;
        EXPECT_EQ(Input::scaleFactor(), 1.0f);
    }
    Input::Down(0, {0, 0});
    rt.Step();
    Input::Move(0, {9, 0});
    rt.Step();
    EXPECT_FLOAT_EQ(Input::GetFinger(0)->ScaledScreenDelta().x, 9.0f);
    // The factor is asked for with three bad values and needed again for the delta, yet the
    // warning may appear only once.
    EXPECT_EQ(log.Count("finger deltas are not scaled"), 1u);
}

TEST_F(Deltas, BadReferenceDpiIsRefusedAndTheOldValueKept) {
    Engine::LogCapture log;
    Input::SetReferenceDpi(200.0f);
    for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
        Input::SetReferenceDpi(bad);
    EXPECT_EQ(Input::referenceDpi(), 200.0f);
    // Unlike the warning about the screen dpi, each of the four refused calls logs an error of its
    // own.
    EXPECT_EQ(log.Count(Engine::LogType::Error), 4u);
}

// ---------------------------------------------------------------------------------------------------------

struct EventRules : TouchTest {};

// Events that do not fit a finger's state are settled by rule: a move or lift without a touch is
// dropped, and a second down counts as a move. Each case leaves a warning in the log.
TEST_F(EventRules, InconsistentEventsAreWarnedAboutAndSafe) {
    Engine::LogCapture log;
    Journal j;
    Input::Move(2, {1, 1});  // not down
    Input::Up(2, {1, 1});    // not down
    rt.Step();
    EXPECT_TRUE(j.seen.empty());
    EXPECT_EQ(log.Count("while not down; ignored"), 2u);

    Input::Down(0, {0, 0});
    rt.Step();
    Input::Down(0, {4, 0});  // already down: a move
    rt.Step();
    EXPECT_TRUE(Input::GetFinger(0)->ScreenDelta().Equals(Vector2(4, 0)));
    // A false tap shows that the second down did not begin a new touch.
    EXPECT_FALSE(Input::GetFinger(0)->tap);
    EXPECT_TRUE(log.Contains("taken as a move"));
}

// A touch that follows a lift of the same id in one frame is held back, and the move after it
// waits along with it. Handlers thus see the old touch end before the new one starts.
TEST_F(EventRules, ADownAfterALiftInTheSameFrameWaitsForTheNextFrame) {
    Journal j;
    Input::Down(0, {0, 0});
    rt.Step();                 // frame 1
    Input::Up(0, {1, 0});
    Input::Down(0, {50, 50});  // the same id touches again at once
    Input::Move(0, {60, 50});
    rt.Step();                 // frame 2: the lift
    rt.Step();                 // frame 3: the new touch
    const auto updates = j.Only("update");
    ASSERT_EQ(updates.size(), 3u);
    EXPECT_TRUE(updates[1].finger.up);
    EXPECT_EQ(updates[1].frame, 2);
    // Down and move were held back together and now apply in one frame: the touch starts at (50,
    // 50) and is already at (60, 50).
    EXPECT_TRUE(updates[2].finger.tap);
    EXPECT_EQ(updates[2].frame, 3);
    EXPECT_TRUE(updates[2].finger.startScreenPosition.Equals(Vector2(50, 50)));
    EXPECT_TRUE(updates[2].finger.screenPosition.Equals(Vector2(60, 50)));
}

// Listeners of fed, the recorder among them, must get only events that passed the checks. Valid
// ids run from 0 to kMaxFingers - 1, so kMaxFingers itself is refused.
TEST_F(EventRules, BadIdsAndPositionsAreRefusedBeforeAnyoneSeesThem) {
    Engine::LogCapture log;
    Journal j;
    int fedEvents = 0;
    // Declared after fedEvents, which its callback captures by reference, so the connection is
    // destroyed first.
    Engine::ScopedConnection c =
        Input::fed().Connect([&](std::span<const FingerEvent> events) { fedEvents += static_cast<int>(events.size()); });
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Input::Down(-1, {0, 0});
    Input::Down(kMaxFingers, {0, 0});
    Input::Down(0, {nan, 0});
    Input::Down(1, {0, inf});
    Input::Down(2, {3, 4});
    rt.Step();
    EXPECT_EQ(fedEvents, 1);
    ASSERT_EQ(j.Only("update").size(), 1u);
    EXPECT_EQ(j.Only("update")[0].finger.index, 2);
    // Two bad ids and two bad positions, with one error for each.
    EXPECT_EQ(log.Count(Engine::LogType::Error), 4u);
}

// Handlers may change the input while it is being delivered, but the delivery under way must
// finish with the fingers it began with.
TEST_F(EventRules, HandlersMayInjectAndResetDuringDelivery) {
    int calls = 0;
    Engine::ScopedConnection c = Input::OnFingerUpdate().Connect([&](const Finger& f) {
        ++calls;
        if (f.tap) Input::Move(f.index, f.screenPosition + Vector2(1, 0));  // fed next frame
        // The third call is the one for finger 0 in the second step. Finger 1 still has to get its
        // update there, which makes the count 4.
        if (calls == 3) Input::Reset();
    });
    Input::Down(0, {0, 0});
    Input::Down(1, {0, 0});
    rt.Step();
    // The moves injected by the handlers wait for the next step; fed at once, they could add calls
    // here.
    EXPECT_EQ(calls, 2);
    rt.Step();
    EXPECT_EQ(calls, 4);  // both still delivered; the reset takes effect after the delivery
    EXPECT_TRUE(Input::Fingers().empty());
    rt.Step();
    EXPECT_EQ(calls, 4);
}

// ---------------------------------------------------------------------------------------------------------

struct Primary : TouchTest {};

// The pointer goes to the finger that touched first, not to the lowest index: finger 4 keeps it
// although finger 1 comes down later.
TEST_F(Primary, FirstFingerDownIsThePointerUntilLifted) {
    rt.Step();
    EXPECT_FALSE(Input::PrimaryHeld());
    Input::Down(4, {100, 100});
    rt.Step();
    EXPECT_TRUE(Input::PrimaryPressedThisFrame());
    EXPECT_TRUE(Input::PrimaryHeld());
    Input::Down(1, {900, 900});  // a second finger does not take over
    Input::Move(4, {110, 120});
    rt.Step();
    EXPECT_FALSE(Input::PrimaryPressedThisFrame());
    EXPECT_TRUE(Input::PrimaryPosition().Equals(Vector2(110, 120)));
    Input::Up(4, {115, 125});
    rt.Step();
    EXPECT_TRUE(Input::PrimaryReleasedThisFrame());
    EXPECT_FALSE(Input::PrimaryHeld());
    // After the lift the position stays where the pointer was last seen and does not jump to
    // finger 1, which is still down.
    EXPECT_TRUE(Input::PrimaryPosition().Equals(Vector2(115, 125)));
    Input::Move(1, {800, 800});  // the remaining finger is not the pointer
    rt.Step();
    EXPECT_FALSE(Input::PrimaryReleasedThisFrame());
    EXPECT_FALSE(Input::PrimaryHeld());
    EXPECT_TRUE(Input::PrimaryPosition().Equals(Vector2(115, 125)));
    // Only a new touch makes a new pointer. Finger 2 becomes it even in the very frame that lifts
    // finger 1.
    Input::Up(1, {800, 800});
    Input::Down(2, {7, 7});
    rt.Step();
    EXPECT_TRUE(Input::PrimaryPressedThisFrame());
    EXPECT_TRUE(Input::PrimaryPosition().Equals(Vector2(7, 7)));
}

// ---------------------------------------------------------------------------------------------------------

TEST(InputRuntime, EachRuntimeStartsWithoutFingersSourcesOrSubscribers) {
    Engine::Debug::SetConsoleEnabled(false);
    int calls = 0;
    {
        Engine::Runtime first;
        // The handle is dropped, so nothing here unsubscribes; the handler has to go with the
        // first runtime. calls staying at 1 after the second one's step shows that it did.
        Input::OnFingerUpdate().Subscribe([&](const Finger&) { ++calls; });
        // This source touches in each frame, so carried over it would put a finger into the second
        // runtime.
        Input::AddSource(std::make_shared<HookSource>(HookSource::SingleSteering([](int) { return Vector2(1, 1); })));
        first.Step();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(Input::touchCount(), 1);
    }
    Engine::Runtime second;
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Input::sourceCount(), 0);
    EXPECT_TRUE(Input::OnFingerUpdate().empty());
    second.Step();
    EXPECT_EQ(calls, 1);
    Engine::Debug::SetConsoleEnabled(true);
}

// Input can be called while no runtime exists: the event is dropped, and the queries answer with
// an empty list and false.
TEST(InputRuntime, WithoutARuntimeNothingIsKept) {
    // No runtime: nothing crashes and nothing is kept.
    Input::Down(0, {1, 1});
    EXPECT_TRUE(Input::Fingers().empty());
    EXPECT_FALSE(Input::PrimaryHeld());
}

}  // namespace

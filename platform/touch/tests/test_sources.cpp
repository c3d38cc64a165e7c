// Script lines, script playback, recording and replay, and the steering source.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/gameobject.h"
#include "engine/ui.h"
#include "touch_fixtures.h"

using namespace Touch;
using Engine::Vector2;
using touchtest::Journal;
using touchtest::Seen;
using touchtest::TouchTest;

namespace {

// Puts the test run's random seed into the name, so runs with different seeds use different files
// in the shared temporary directory.
std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("hx_touch_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" + name))
        .string();
}

// Binary mode brings "\n" and "\r\n" to the disk byte for byte, which the line end tests need. The
// stream closes on return, so the file is complete when a test opens it next.
void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// ---------------------------------------------------------------------------------------------------------

TEST(ScriptLine, FormatThenParseGivesTheSameEvent) {
    // Neither 0.1f nor 1.0f / 3.0f is exactly the fraction it is written as, so the shortest
    // digits have to lead back to the same float. 63 is the highest finger index the parser
    // accepts.
    const ScriptedEvent cases[] = {
        {0, {0, FingerPhase::Down, {540, 300}}},
        {7, {3, FingerPhase::Move, {0.1f, 1919.999f}}},
        {123456, {63, FingerPhase::Up, {-2.5e-7f, 3.4e38f}}},
        {1, {1, FingerPhase::Move, {1.0f / 3.0f, -0.0f}}},
        // The extremes a recording may hold: their shortest digits read a little beyond the float range.
        {2, {2, FingerPhase::Move, {std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()}}},
        {3, {2, FingerPhase::Move, {std::numeric_limits<float>::min(), std::numeric_limits<float>::denorm_min()}}},
    };
    ScriptedEvent negativeZero;
    // cases[3] is the entry with -0.0f. As floats, 0 and -0 compare equal, so a comparison with ==
    // would not notice a lost sign; signbit does.
    ASSERT_TRUE(ParseScriptLine(FormatScriptLine(cases[3]), negativeZero));
    EXPECT_TRUE(std::signbit(negativeZero.event.position.y));  // the same bits, for replay hashes
    for (const ScriptedEvent& e : cases) {
        const std::string line = FormatScriptLine(e);
        SCOPED_TRACE(line);
        ScriptedEvent back;
        ASSERT_TRUE(ParseScriptLine(line, back));
        EXPECT_EQ(back, e);
        // Writing the parsed event again must give the same text, which also shows up differences
        // that == does not see.
        EXPECT_EQ(FormatScriptLine(back), line);
    }
    // Pins the exact text: fixed key order, no spaces, and a whole coordinate written as 540
    // without a decimal point.
    EXPECT_EQ(FormatScriptLine({12, {0, FingerPhase::Down, {540, 300.5f}}}),
              R"({"frame":12,"finger":0,"phase":"down","x":540,"y":300.5})");
}

TEST(ScriptLine, BadLinesSayWhy) {
    // The expected text is only a part of the message, since many messages go on with the value
    // they got. 1e300 is a finite double but too large for a float, and 3.4028236e38 lies just
    // past the half step above the largest float that is still accepted.
    const struct {
        const char* line;
        const char* why;
    } cases[] = {
        {"{not json", "not valid JSON"},
        {"[1,2]", "expected a JSON object"},
        {R"({"finger":0,"phase":"down","x":1,"y":1})", "missing \"frame\""},
        {R"({"frame":-1,"finger":0,"phase":"down","x":1,"y":1})", "\"frame\" must be a whole number"},
        {R"({"frame":1.5,"finger":0,"phase":"down","x":1,"y":1})", "\"frame\" must be a whole number"},
        {R"({"frame":99999999999,"finger":0,"phase":"down","x":1,"y":1})", "\"frame\" must be a whole number"},
        {R"({"frame":1,"finger":64,"phase":"down","x":1,"y":1})", "\"finger\" must be a whole number from 0 to 63"},
        {R"({"frame":1,"finger":"0","phase":"down","x":1,"y":1})", "\"finger\" must be"},
        {R"({"frame":1,"finger":0,"phase":"drag","x":1,"y":1})", "\"phase\" must be"},
        {R"({"frame":1,"finger":0,"phase":"down","x":"1","y":1})", "\"x\" must be a finite number"},
        {R"({"frame":1,"finger":0,"phase":"down","x":1,"y":1e300})", "\"y\" must be a finite number"},
        {R"({"frame":1,"finger":0,"phase":"down","x":1})", "missing \"x\" or \"y\""},
        {R"({"frame":1,"finger":0,"phase":"down","x":1,"y":3.4028236e38})", "\"y\" must be a finite number"},
        {R"({"frame":1,"tap":""})", "\"tap\" must be a button name"},
        {R"({"frame":1,"tap":3})", "\"tap\" must be a button name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ScriptedEvent e;
        std::string why;
        EXPECT_FALSE(ParseScriptLine(c.line, e, &why));
        EXPECT_THAT(why, ::testing::HasSubstr(c.why));
    }
    // A value nested deeply anywhere in the line is refused before its text is built for the message.
    const std::string deep = std::string(40000, '[') + std::string(40000, ']');
    // The nested value stands once in "frame" and once in "y", the last key, so the limit must
    // hold for the whole line and not just for its beginning.
    for (const std::string& line : {R"({"frame":)" + deep + R"(,"finger":0,"phase":"down","x":1,"y":1})",
                                    R"({"frame":1,"finger":0,"phase":"down","x":1,"y":)" + deep + "}"}) {
        ScriptedEvent e;
        std::string why;
        EXPECT_FALSE(ParseScriptLine(line, e, &why));
        EXPECT_EQ(why, "nested more than 512 levels deep");
    }
}

// ---------------------------------------------------------------------------------------------------------

struct Script : TouchTest {};

TEST_F(Script, BadLinesAreLoggedWithFileAndLineAndTheRestPlays) {
    const std::string path = TempPath("bad.jsonl");
    WriteFile(path,
              "{\"frame\":0,\"finger\":0,\"phase\":\"down\",\"x\":10,\"y\":10}\n"
              "\n"
              "{\"frame\":1,\"finger\":0,\"phase\":\"slide\",\"x\":10,\"y\":10}\r\n"
              "garbage\n"
              "{\"frame\":2,\"finger\":0,\"phase\":\"up\",\"x\":30,\"y\":10}");  // no final newline
    Engine::LogCapture log;
    auto script = ScriptSource::FromFile(path);
    // FromFile has read the whole text by now, so the file can go before the script plays.
    std::remove(path.c_str());
    EXPECT_TRUE(script->loaded());
    EXPECT_EQ(script->badLines(), 2);
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, path + ":3: \"phase\" must be"));
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, path + ":4: not valid JSON; line skipped."));
    ASSERT_EQ(script->events().size(), 2u);

    Journal j;
    Input::AddSource(script);
    rt.RunFrames(4);
    const auto updates = j.Only("update");
    // Script frames 0, 1 and 2 give one update each: the down, a held frame whose own line was
    // bad, and the lift. The fourth frame adds nothing.
    ASSERT_EQ(updates.size(), 3u);
    EXPECT_TRUE(updates[2].finger.up);
    EXPECT_TRUE(updates[2].finger.screenPosition.Equals(Vector2(30, 10)));
    EXPECT_TRUE(script->finished());
    EXPECT_EQ(Input::sourceCount(), 0);  // dropped once finished
}

TEST_F(Script, FramesCountFromTheFirstFrameItIsPlayedAndLinesAreSortedStably) {
    // Ten idle frames first, so the frame numbers of the runtime and of the script differ and
    // cannot be mistaken for each other.
    rt.RunFrames(10);
    // The lift stands first in the text but belongs to frame 2, so sorting moves it to the end.
    // The down and the move share frame 0 and must keep their order; a move ahead of its down
    // would be ignored.
    auto script = ScriptSource::FromText(
        "{\"frame\":2,\"finger\":0,\"phase\":\"up\",\"x\":3,\"y\":0}\n"
        "{\"frame\":0,\"finger\":0,\"phase\":\"down\",\"x\":1,\"y\":0}\n"
        "{\"frame\":0,\"finger\":0,\"phase\":\"move\",\"x\":2,\"y\":0}\n");
    Journal j;
    Input::AddSource(script);
    rt.RunFrames(3);  // frames 11, 12, 13 of the runtime are frames 0, 1, 2 of the script
    const auto updates = j.Only("update");
    ASSERT_EQ(updates.size(), 3u);
    EXPECT_EQ(updates[0].frame, 11);
    EXPECT_TRUE(updates[0].finger.tap);
    EXPECT_TRUE(updates[0].finger.screenPosition.Equals(Vector2(2, 0)));  // the move of frame 0 after its down
    EXPECT_EQ(updates[2].frame, 13);
    EXPECT_TRUE(updates[2].finger.up);
}

// A failed load still gives a source that can be added; having no events, it leaves the runtime
// without fingers.
TEST_F(Script, AMissingFileIsAnErrorAndPlaysNothing) {
    Engine::LogCapture log;
    auto script = ScriptSource::FromFile(TempPath("does-not-exist.jsonl"));
    EXPECT_FALSE(script->loaded());
    EXPECT_TRUE(script->events().empty());
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "cannot open the input script"));
    Input::AddSource(script);
    rt.Step();
    EXPECT_TRUE(Input::Fingers().empty());
}

// ---------------------------------------------------------------------------------------------------------

// Drives two fingers: an autopilot drag on finger 0 and hand-injected taps on finger 1 with awkward positions.
std::vector<Seen> PlayOriginal(Engine::Runtime& rt, Recorder& recorder, const std::string& path) {
    EXPECT_TRUE(recorder.Open(path));
    Journal j;
    auto pilot = std::make_shared<HookSource>(HookSource::SingleSteering([](int frame) -> std::optional<Vector2> {
        // With no position before frame 2 and after frame 9, the pilot touches in frame 2 and
        // lifts in frame 10.
        if (frame < 2 || frame > 9) return std::nullopt;
        if (frame == 5) return Vector2(300.0f, 800.0f);  // held still for a frame (no event)
        return Vector2(100.0f + 33.3f * static_cast<float>(frame), 800.0f - 0.7f * static_cast<float>(frame));
    }));
    Input::AddSource(pilot);
    for (int frame = 0; frame < 14; ++frame) {
        if (frame == 3) Input::Down(1, {0.1f, 1.0f / 3.0f});
        if (frame == 4) Input::Move(1, {0.2f, 2.0f / 3.0f});
        if (frame == 6) Input::Up(1, {0.3f, 1.0f});
        if (frame == 10) Input::Down(2, {5, 5});
        if (frame == 11) {  // lifted and touching again in one frame: the new touch is held back a frame
            Input::Up(2, {6, 5});
            Input::Down(2, {70, 70});
            Input::Move(2, {71, 70});
        }
        if (frame == 12) Input::Up(2, {72, 70});
        // A recording holds frame numbers but no times, so the replay has to step with the same
        // alternating lengths for finger ages to come out the same.
        rt.Step(frame % 2 ? 1.0f / 60.0f : 1.0f / 30.0f);
    }
    // Closes the file, so it is complete when the caller reads it back.
    recorder.Stop();
    return j.seen;
}

TEST_F(Script, ARecordingReplaysIntoTheSameFingerEvents) {
    const std::string path = TempPath("record.jsonl");
    Recorder recorder;
    rt.RunFrames(3);  // the recording starts mid-run: its frame 0 is the next frame
    const std::vector<Seen> original = PlayOriginal(rt, recorder, path);
    // Guards the comparison at the end, since two empty lists would match as well.
    ASSERT_GT(original.size(), 10u);
    EXPECT_FALSE(recorder.recording());

    // The file holds exactly the lines the recorder kept.
    std::ifstream in(path);
    std::vector<std::string> fileLines;
    for (std::string line; std::getline(in, line);) fileLines.push_back(line);
    EXPECT_EQ(fileLines, recorder.lines());
    // The pilot's first position is in frame 2: 100 + 33.3 * 2 = 166.6 and 800 - 0.7 * 2 = 798.6.
    // Frames 0 and 1 had no events and left no lines.
    EXPECT_EQ(recorder.lines().front(), R"({"frame":2,"finger":0,"phase":"down","x":166.6,"y":798.6})");

    // Replay in a fresh runtime, started after a different number of idle frames, with the same frame lengths.
    std::vector<Seen> replayed;
    {
        Engine::Runtime again;
        again.RunFrames(7);
        Engine::LogCapture log;
        Journal j;
        auto script = ScriptSource::FromFile(path);
        EXPECT_EQ(script->badLines(), 0);
        // The events parsed from the file must equal those kept in memory, coordinates included.
        EXPECT_EQ(script->events(), recorder.events());
        Input::AddSource(script);
        for (int frame = 0; frame < 14; ++frame) again.Step(frame % 2 ? 1.0f / 60.0f : 1.0f / 30.0f);
        replayed = j.seen;
        // An event replayed in the wrong frame or order could meet a finger in the wrong state,
        // for instance a move while not down, and that logs a warning.
        EXPECT_EQ(log.Count(Engine::LogType::Warning), 0u) << ::testing::PrintToString(log.messages());
    }
    std::remove(path.c_str());
    // The sizes must agree before the loop uses one index for both lists.
    ASSERT_EQ(replayed.size(), original.size());
    for (std::size_t i = 0; i < original.size(); ++i) {
        SCOPED_TRACE(i);
        // The 4 is the frame shift between the runs: the first began after 3 idle frames, the
        // replay after 7.
        EXPECT_TRUE(touchtest::SameDelivery(original[i], replayed[i], 4)) << original[i].what << " " << replayed[i].what;
    }
}

TEST_F(Script, TapLinesTapTheNamedButtonInTheirFrameAndTheRecorderWritesThem) {
    auto* button = Engine::GameObject::Create("PlayButton")->AddComponent<Engine::Button>();
    int taps = 0;
    button->onClick().Subscribe([&taps] { ++taps; });
    Recorder recorder;
    // Started without Open, so the lines are kept in memory only.
    recorder.Start();
    Engine::LogCapture log;
    auto script = ScriptSource::FromText("{\"frame\":2,\"tap\":\"PlayButton\"}\n{\"frame\":3,\"tap\":\"Missing\"}\n");
    ASSERT_EQ(script->badLines(), 0);
    Input::AddSource(script);
    // Plays script frames 0 and 1, so the tap of frame 2 is not due yet; the next single step
    // brings it.
    rt.RunFrames(2);
    EXPECT_EQ(taps, 0);
    rt.Step();
    EXPECT_EQ(taps, 1);
    rt.Step();
    EXPECT_TRUE(log.Contains(Engine::LogType::Warning, "no tappable button \"Missing\""));
    // An inactive button takes no tap.
    button->gameObject()->SetActive(false);
    EXPECT_FALSE(Engine::TapButton("PlayButton"));
    recorder.Stop();
    // Three taps were tried, but the one on the missing button and the one on the inactive button
    // reached nothing. Only the tap that took effect is recorded.
    ASSERT_EQ(recorder.lines().size(), 1u);
    // The tap happens while the sources are polled, before that frame's feed, and must still carry
    // frame 2 so that it replays where it was played.
    EXPECT_EQ(recorder.lines()[0], "{\"frame\":2,\"tap\":\"PlayButton\"}");
    ScriptedEvent back;
    ASSERT_TRUE(ParseScriptLine(recorder.lines()[0], back));
    EXPECT_EQ(back, recorder.events()[0]);
}

TEST_F(Script, ARecorderThatCannotOpenItsFileSaysSoAndRecordsNothing) {
    Engine::LogCapture log;
    Recorder recorder;
    // Opening a file does not create the directories above it, so this path cannot be opened.
    EXPECT_FALSE(recorder.Open(TempPath("no-such-dir") + "/x/y.jsonl"));
    EXPECT_FALSE(recorder.recording());
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "cannot write the input recording"));
    Input::Down(0, {1, 1});
    rt.Step();
    // Open gives up before it starts listening, so the touch is not kept in memory either.
    EXPECT_TRUE(recorder.lines().empty());
}

// ---------------------------------------------------------------------------------------------------------

struct Steering : TouchTest {};

TEST_F(Steering, ChangesBecomeDownMoveAndUpEvents) {
    // Each entry is the full list of fingers touching in that frame, not a list of changes;
    // working out the changes is the job of HookSource.
    std::vector<std::vector<HookFinger>> plan = {
        {},
        {{0, {10, 10}}},
        {{0, {10, 10}}, {2, {50, 50}}},  // finger 0 still: no event, still delivered
        {{2, {55, 50}}, {2, {60, 50}}},  // finger 0 lifted; the last report of finger 2 wins
        {},
    };
    auto pilot = std::make_shared<HookSource>([&](int frame, std::vector<HookFinger>& fingers) {
        // Past the end of the plan the list stays empty, which means that no finger touches.
        if (frame < static_cast<int>(plan.size())) fingers = plan[static_cast<std::size_t>(frame)];
    });
    std::vector<std::string> fed;
    Engine::ScopedConnection c = Input::fed().Connect([&](std::span<const FingerEvent> events) {
        // Writes index, phase and the x position cut to a whole number, so "2move60" is finger 2
        // moving to x = 60.
        for (const FingerEvent& e : events)
            fed.push_back(std::to_string(e.finger) + std::string(PhaseName(e.phase)) +
                          std::to_string(static_cast<int>(e.position.x)));
    });
    Journal j;
    Input::AddSource(pilot);
    rt.RunFrames(5);
    // In the fourth frame the lift of finger 0 comes before the move of finger 2, and the earlier
    // report of 55 leaves no event because 60 replaced it.
    EXPECT_THAT(fed, ::testing::ElementsAre("0down10", "2down50", "0up10", "2move60", "2up60"));
    EXPECT_EQ(j.Only("update").size(), 6u);  // f0: frames 2-4; f2: frames 3-5
}

TEST_F(Steering, RemovingTheSourceLiftsItsFingersNextFrame) {
    auto pilot = std::make_shared<HookSource>(HookSource::SingleSteering([](int) { return Vector2(5, 5); }));
    Journal j;
    Input::AddSource(pilot);
    rt.Step();
    EXPECT_TRUE(Input::PrimaryHeld());
    EXPECT_TRUE(Input::RemoveSource(pilot.get()));
    // The source is already gone, so removing it a second time reports false.
    EXPECT_FALSE(Input::RemoveSource(pilot.get()));
    // The source is no longer polled, so its finger would stay down for good if the removal did
    // not leave a lift for this step.
    rt.Step();
    ASSERT_EQ(j.Only("up").size(), 1u);
    EXPECT_FALSE(Input::PrimaryHeld());
    // A lifted finger is still listed in the frame of its lift, so the list is empty only one step
    // later.
    rt.Step();
    EXPECT_TRUE(Input::Fingers().empty());
}

TEST_F(Steering, ASourceMayRemoveItselfOrAddAnotherWhilePolled) {
    std::shared_ptr<HookSource> second;
    std::shared_ptr<HookSource> first;
    // The lambda reaches first and second by reference, as it needs its own source's pointer,
    // which does not exist until make_shared returns. Holding first out here also keeps the source
    // alive while it removes itself.
    first = std::make_shared<HookSource>([&](int frame, std::vector<HookFinger>& fingers) {
        // Reported in the removing poll too, before the removal. That report has to be thrown
        // away, or the finger would be pressed again after its lift.
        fingers.push_back({0, {1, 1}});
        if (frame == 1) {
            second = std::make_shared<HookSource>(HookSource::SingleSteering([](int) { return std::nullopt; }));
            Input::AddSource(second);
            Input::RemoveSource(first.get());
        }
    });
    Journal j;
    Input::AddSource(first);
    rt.RunFrames(3);
    // Only the second source is left. It was added in the middle of a poll and never touches, so
    // the lift below can only come from the first.
    EXPECT_EQ(Input::sourceCount(), 1);
    ASSERT_EQ(j.Only("up").size(), 1u);  // lifted by the release in the third frame, not touched again
    EXPECT_EQ(j.Only("up")[0].frame, 3);
    rt.Step();
    EXPECT_TRUE(Input::Fingers().empty());
}

}  // namespace

#pragma once
// Input sources: a script of frame-stamped events (tests and the --input option), a recorder writing what
// was fed in the same format (--record), and a steering function called each frame (an autopilot).
//
// Script format, one JSON object per line, blank lines skipped:
//   {"frame":12,"finger":0,"phase":"down","x":540,"y":300}
// frame counts from the first frame the script is played in (0) and must be a whole number >= 0; finger is
// 0..63; phase is "down", "move" or "up"; x and y are pixel positions (finite numbers). Lines are played in
// frame order, and in file order within a frame. A bad line is logged as an error naming the file and line
// and skipped; the other lines still play.
// A line may instead tap an interface button by its object's name (Engine::TapButton) in that frame:
//   {"frame":30,"tap":"PlayButton"}
// A tap that finds no tappable button is logged as a warning. The recorder writes the taps of a run too.

#include <functional>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/event.h"
#include "touch/input.h"

namespace Touch {

/// One script line.
struct ScriptedEvent {
    ScriptedEvent() = default;
    ScriptedEvent(int frameIn, FingerEvent eventIn, std::string tapIn = {})
        : frame(frameIn), event(eventIn), tap(std::move(tapIn)) {}
    int frame = 0;
    FingerEvent event;
    /// Non-empty: a tap on the button of this name instead of a finger event.
    std::string tap;
    friend bool operator==(const ScriptedEvent& a, const ScriptedEvent& b) {
        return a.frame == b.frame && a.tap == b.tap && (!a.tap.empty() || a.event == b.event);
    }
};

/// The line form of an event (no newline). Positions use the shortest text that reads back to the same float.
std::string FormatScriptLine(const ScriptedEvent& e);
/// Reads one line; false with *error set (when given) on a bad line.
bool ParseScriptLine(std::string_view line, ScriptedEvent& out, std::string* error = nullptr);

/// Plays a script. Add it with Input::AddSource; it finishes after its last frame.
class ScriptSource final : public Source {
public:
    ScriptSource() = default;
    explicit ScriptSource(std::vector<ScriptedEvent> events);
    /// Reads a script file; a missing file logs an error and gives an empty script. Bad lines are skipped.
    static std::shared_ptr<ScriptSource> FromFile(const std::string& path);
    /// Reads script text; sourceName names it in error lines.
    static std::shared_ptr<ScriptSource> FromText(std::string_view text, std::string_view sourceName = "<script>");

    /// The events to play, in play order.
    const std::vector<ScriptedEvent>& events() const { return events_; }
    /// Lines refused while reading.
    int badLines() const { return badLines_; }
    /// True when the file or text could be read (an empty but readable script counts).
    bool loaded() const { return loaded_; }

    void Poll(int frame, std::vector<FingerEvent>& out) override;
    bool finished() const override { return next_ >= events_.size(); }

private:
    void Sort();
    std::vector<ScriptedEvent> events_;
    std::size_t next_ = 0;
    int badLines_ = 0;
    bool loaded_ = true;
};

/// Writes every event Input is fed, frame-stamped from the first frame after Start (frame 0), in the
/// script format, so the recording replays into the same finger events. Owns its file; stops when
/// destroyed. Main-thread only.
class Recorder {
public:
    Recorder() = default;
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    /// Starts recording into a file (replaced). False (error logged) when it cannot be opened.
    bool Open(const std::string& path);
    /// Starts recording into memory only (lines()).
    void Start();
    /// Stops and closes the file (flushed). Harmless twice.
    void Stop();
    bool recording() const { return connection_.connected(); }
    /// True once writing the file failed (error logged): the recording on disk is incomplete.
    bool failed() const { return fileFailed_; }
    /// Every line written so far (also kept when recording to a file).
    const std::vector<std::string>& lines() const { return lines_; }
    /// The recorded events.
    const std::vector<ScriptedEvent>& events() const { return events_; }

private:
    void OnFed(std::span<const FingerEvent> events);
    void OnTapped(std::string_view button);
    void Write(const ScriptedEvent& stamped);
    Engine::ScopedConnection connection_;
    Engine::ScopedConnection tapConnection_;
    std::ofstream file_;
    std::string path_;
    std::vector<std::string> lines_;
    std::vector<ScriptedEvent> events_;
    int frame_ = -1;  // stamp of the last feed seen; -1 before the first
    bool fileFailed_ = false;
};

/// A finger the steering function reports as touching.
struct HookFinger {
    int index = 0;
    Engine::Vector2 position;
};

/// Calls a steering function every frame; the fingers it lists touch at the given positions, every other
/// finger it had down is lifted. Turns the changes into events (down, move when the position changed, up).
class HookSource final : public Source {
public:
    /// fn(frame, fingers): fill fingers (given empty) with the fingers touching in this frame.
    using Steering = std::function<void(int frame, std::vector<HookFinger>& fingers)>;
    /// fn(frame): the position of finger 0 in this frame, or nothing when it does not touch.
    using SingleSteering = std::function<std::optional<Engine::Vector2>(int frame)>;

    explicit HookSource(Steering fn);
    explicit HookSource(SingleSteering fn);

    void Poll(int frame, std::vector<FingerEvent>& out) override;
    /// Lifts every finger it has down.
    void Release(std::vector<FingerEvent>& out) override;

private:
    Steering fn_;
    std::vector<HookFinger> now_;
    std::vector<HookFinger> down_;  // fingers it has down, ascending index
    bool released_ = false;
};

}  // namespace Touch

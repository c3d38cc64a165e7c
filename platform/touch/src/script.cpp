// Script lines, the script player and the recorder.

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/json.h"
#include "engine/log.h"
#include "engine/text.h"
#include "engine/ui.h"
#include "touch/sources.h"

namespace Touch {

namespace {

// Accepts a JSON integer only if it lies within min to max. 1.5 and even 1.0 are refused, because
// the JSON library keeps them as floating point. out may already hold an out-of-range value when
// this returns false, so callers must test the result before using it.
bool ReadWhole(const nlohmann::json& j, long long min, long long max, long long& out) {
    if (j.is_number_integer()) {
        // Values without a minus sign are parsed as unsigned, and they are compared with max
        // before the cast: 18446744073709551615 would otherwise become -1. Casting max to unsigned
        // needs a max that is not negative.
        if (j.is_number_unsigned()) {
            const auto u = j.get<unsigned long long>();
            if (u > static_cast<unsigned long long>(max)) return false;
            out = static_cast<long long>(u);
        } else {
            out = j.get<long long>();
        }
        return out >= min && out <= max;
    }
    return false;
}

// Narrows a JSON number to a finite float; whole numbers are accepted too. out is written only on
// success.
bool ReadCoordinate(const nlohmann::json& j, float& out) {
    if (!j.is_number()) return false;
    const double d = j.get<double>();
    if (!std::isfinite(d)) return false;
    constexpr double kMax = static_cast<double>(std::numeric_limits<float>::max());
    // The shortest digits of the largest float ("3.4028235e+38", as recordings hold it) read a little
    // above it; up to half a step past it a value still rounds to it. Beyond, the conversion is undefined.
    constexpr double kRoundsToMax = kMax + 0x1p103;
    // The bound is exclusive, since exactly half a step past the largest float already rounds to
    // infinity. It lies near 3.40282357e38, so 3.4028235e38 is taken and clamped below, while
    // 3.4028236e38 is refused.
    if (std::fabs(d) >= kRoundsToMax) return false;
    if (std::fabs(d) > kMax) out = d > 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
    else out = static_cast<float>(d);
    return true;
}

// Shortest text that reads back to the same float bits ("-0" would read back as the integer 0).
std::string CoordinateText(float v) {
    // Negative zero compares equal to 0.0f, so signbit is needed to tell the two apart.
    if (v == 0.0f && std::signbit(v)) return "-0.0";
    return Engine::ToText(v);
}

// Returns false in every case, so a check can give its reason and leave in one statement. error
// may be null when the caller does not want the reason.
bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

}  // namespace

// Gives the event as one JSON object without a line end; Recorder::Write adds that for the file.
// The keys have a fixed order, so equal bits give equal text.
std::string FormatScriptLine(const ScriptedEvent& e) {
    // A non-empty tap decides the kind of line, and the finger fields are then left out. dump()
    // quotes and escapes the name, so a quote or a line break inside it cannot split the line.
    if (!e.tap.empty())
        return "{\"frame\":" + Engine::ToText(e.frame) + ",\"tap\":" + nlohmann::json(e.tap).dump() + "}";
    std::string line = "{\"frame\":";
    line += Engine::ToText(e.frame);
    line += ",\"finger\":";
    line += Engine::ToText(e.event.finger);
    line += ",\"phase\":\"";
    line += PhaseName(e.event.phase);
    line += "\",\"x\":";
    line += CoordinateText(e.event.position.x);
    line += ",\"y\":";
    line += CoordinateText(e.event.position.y);
    line += "}";
    return line;
}

// Stops at the first problem and puts its reason into error. The values gather in a local event
// that is copied to out only at a successful end, so a refused line leaves the caller's event as
// it was. Keys not asked for here are ignored.
bool ParseScriptLine(std::string_view line, ScriptedEvent& out, std::string* error) {
    nlohmann::json j;
    // Depth is measured on the raw text first, so a deeply nested value reaches neither the parser
    // nor the messages below that turn a value back into text.
    if (!Engine::JsonTextWithinDepth(line))
        return Fail(error, "nested more than " + Engine::ToText(Engine::kMaxJsonDepth) + " levels deep");
    if (!Engine::ParseJson(line, j)) return Fail(error, "not valid JSON");
    if (!j.is_object()) return Fail(error, "expected a JSON object");
    ScriptedEvent e;
    long long whole = 0;
    const auto frame = j.find("frame");
    if (frame == j.end()) return Fail(error, "missing \"frame\"");
    // The upper limit is what keeps the cast to int below exact: 99999999999 is refused here
    // instead of being cut down.
    if (!ReadWhole(*frame, 0, std::numeric_limits<int>::max(), whole))
        return Fail(error, "\"frame\" must be a whole number from 0, got " + Engine::JsonText(*frame));
    e.frame = static_cast<int>(whole);
    // A "tap" key settles the kind of line: finger, phase, x and y are not looked at even if they
    // are there. An empty name is refused because an empty tap is what marks a finger event in
    // Poll and FormatScriptLine.
    if (const auto tap = j.find("tap"); tap != j.end()) {
        if (!tap->is_string() || tap->get_ref<const std::string&>().empty())
            return Fail(error, "\"tap\" must be a button name, got " + tap->dump());
        e.tap = tap->get<std::string>();
        out = e;
        return true;
    }
    const auto finger = j.find("finger");
    if (finger == j.end()) return Fail(error, "missing \"finger\"");
    if (!ReadWhole(*finger, 0, kMaxFingers - 1, whole))
        return Fail(error, "\"finger\" must be a whole number from 0 to " + Engine::ToText(kMaxFingers - 1) +
                               ", got " + Engine::JsonText(*finger));
    e.event.finger = static_cast<int>(whole);
    const auto phase = j.find("phase");
    if (phase == j.end()) return Fail(error, "missing \"phase\"");
    // The type test has to come first, since get_ref throws on a value that is not a string.
    if (!phase->is_string() || !ParsePhase(phase->get_ref<const std::string&>(), e.event.phase))
        return Fail(error, "\"phase\" must be \"down\", \"move\" or \"up\", got " + Engine::JsonText(*phase));
    const auto x = j.find("x");
    const auto y = j.find("y");
    if (x == j.end() || y == j.end()) return Fail(error, "missing \"x\" or \"y\"");
    if (!ReadCoordinate(*x, e.event.position.x)) return Fail(error, "\"x\" must be a finite number, got " + Engine::JsonText(*x));
    if (!ReadCoordinate(*y, e.event.position.y)) return Fail(error, "\"y\" must be a finite number, got " + Engine::JsonText(*y));
    out = e;
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// ScriptSource

ScriptSource::ScriptSource(std::vector<ScriptedEvent> events) : events_(std::move(events)) { Sort(); }

// Poll walks events_ with a single forward cursor, so an event out of order would hold back the
// earlier ones behind it.
void ScriptSource::Sort() {
    // Frame order; lines of one frame keep their order (a down before its moves).
    std::stable_sort(events_.begin(), events_.end(),
                     [](const ScriptedEvent& a, const ScriptedEvent& b) { return a.frame < b.frame; });
}

// Never returns null. If the file cannot be opened the result is an empty script with loaded_
// false, which can still be added as a source and plays nothing.
std::shared_ptr<ScriptSource> ScriptSource::FromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Engine::Debug::LogError("Touch.ScriptSource: cannot open the input script \"" + path +
                                "\"; nothing will be played.");
        auto empty = std::make_shared<ScriptSource>();
        empty->loaded_ = false;
        return empty;
    }
    std::ostringstream text;
    // An empty file sets the fail bit of text here; str() then gives an empty string, which parses
    // to a script without events.
    text << in.rdbuf();
    return FromText(text.str(), path);
}

// Reads one event per line. A bad line is logged, counted in badLines_ and skipped, so the rest
// still plays. sourceName appears only in the messages.
std::shared_ptr<ScriptSource> ScriptSource::FromText(std::string_view text, std::string_view sourceName) {
    auto script = std::make_shared<ScriptSource>();
    int lineNumber = 0;
    std::size_t pos = 0;
    // With <= the text after the last newline is a line as well. For "a\n" the first pass sets pos
    // to 2, the second sees an empty line and sets it to 3, which ends the loop.
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // Counted before blank lines are skipped, so a message names the line number an editor
        // shows.
        ++lineNumber;
        // Without this, a blank line ending in "\r\n" would miss the blank test below and go to
        // the parser.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
        ScriptedEvent e;
        std::string why;
        if (!ParseScriptLine(line, e, &why)) {
            ++script->badLines_;
            Engine::Debug::LogError("Touch.ScriptSource: " + std::string(sourceName) + ":" +
                                    Engine::ToText(lineNumber) + ": " + why + "; line skipped.");
            continue;
        }
        script->events_.push_back(e);
    }
    // The lines were appended directly to events_, after the constructor had sorted an empty list,
    // so the order must be set here.
    script->Sort();
    return script;
}

// Hands out what is due and moves next_ on, so no event plays twice. Comparing with <= lets events
// of skipped frames come out at the next poll. A tap acts on its button during the poll and adds
// nothing to out.
void ScriptSource::Poll(int frame, std::vector<FingerEvent>& out) {
    while (next_ < events_.size() && events_[next_].frame <= frame) {
        const ScriptedEvent& e = events_[next_++];
        if (e.tap.empty()) {
            out.push_back(e.event);
        } else if (!Engine::TapButton(e.tap)) {
            Engine::Debug::LogWarning("Touch.ScriptSource: frame " + Engine::ToText(frame) + ": no tappable button \"" +
                                      e.tap + "\"; the tap does nothing.");
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// Recorder

Recorder::~Recorder() { Stop(); }

// Ends a recording under way, then replaces the file at path and starts anew. On failure nothing
// is connected, and the lines and events of an earlier recording stay readable.
bool Recorder::Open(const std::string& path) {
    Stop();
    file_.open(path, std::ios::binary | std::ios::trunc);
    if (!file_) {
        Engine::Debug::LogError("Touch.Recorder: cannot write the input recording \"" + path +
                                "\"; nothing is recorded.");
        file_.clear();
        return false;
    }
    path_ = path;
    fileFailed_ = false;
    Start();
    return true;
}

// Can be called without Open to record in memory only, as Write uses the file only while it is
// open.
void Recorder::Start() {
    connection_.Disconnect();
    lines_.clear();
    events_.clear();
    // One before the first frame: the first feed raises it to 0, and a tap made before that feed
    // is stamped 0 too.
    frame_ = -1;
    connection_ = Input::fed().Connect([this](std::span<const FingerEvent> events) { OnFed(events); });
    tapConnection_ = Engine::ButtonTapped().Connect([this](std::string_view button) { OnTapped(button); });
}

// May be called repeatedly. It disconnects before closing the file, and keeps lines_ and events_
// for reading afterwards.
void Recorder::Stop() {
    connection_.Disconnect();
    tapConnection_.Disconnect();
    if (file_.is_open()) {
        file_.flush();
        file_.close();
        // A write error may show only once the buffer is written out, so the stream is tested
        // after flush and close. fileFailed_ prevents a second message for a failure OnFed has
        // already logged.
        if (!file_ && !fileFailed_) {
            fileFailed_ = true;
            Engine::Debug::LogError("Touch.Recorder: writing \"" + path_ + "\" failed; the recording is incomplete.");
        }
    }
}

// Keeps events_ and lines_ in step, entry for entry. Flushing is left to the callers.
void Recorder::Write(const ScriptedEvent& stamped) {
    events_.push_back(stamped);
    lines_.push_back(FormatScriptLine(stamped));
    if (file_.is_open()) file_ << lines_.back() << '\n';
}

void Recorder::OnTapped(std::string_view button) {
    // A tap made while a frame's input is polled, or after a frame, replays with the next feed.
    ScriptedEvent stamped;
    // While frame 2 is being polled frame_ is still 1, because OnFed has not run yet, so the tap
    // is stamped 2.
    stamped.frame = frame_ + 1;
    stamped.tap = std::string(button);
    Write(stamped);
    // OnFed returns before its flush when a frame has no finger events, so the line would
    // otherwise wait in the buffer.
    if (file_.is_open()) file_.flush();
}

void Recorder::OnFed(std::span<const FingerEvent> events) {
    // Counted before the early return, so idle frames move the number on too. This relies on one
    // feed per frame, empty ones included.
    ++frame_;
    if (events.empty()) return;
    for (const FingerEvent& e : events) Write({frame_, e, {}});
    if (file_.is_open()) {
        // Flushed per frame so a run that ends abruptly keeps its input up to the last frame.
        file_.flush();
        if (!file_ && !fileFailed_) {
            fileFailed_ = true;
            Engine::Debug::LogError("Touch.Recorder: writing \"" + path_ + "\" failed; the recording is incomplete.");
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// HookSource

HookSource::HookSource(Steering fn) : fn_(std::move(fn)) {}

// Wraps a callback for one optional position as finger 0; no position means not touching. An empty
// fn is caught first, because the wrapping lambda would count as set and Poll would call through
// to it.
HookSource::HookSource(SingleSteering fn) {
    if (!fn) return;
    fn_ = [single = std::move(fn)](int frame, std::vector<HookFinger>& fingers) {
        if (const std::optional<Engine::Vector2> p = single(frame)) fingers.push_back({0, *p});
    };
}

// Turns a state into changes: the steering function reports the fingers touching now, and
// comparing them with down_, those of the last poll, gives the events. The two lists swap at the
// end, so their storage is reused.
void HookSource::Poll(int frame, std::vector<FingerEvent>& out) {
    now_.clear();
    // Cleared before the call, so that a Release made from inside the steering function is still
    // seen after it.
    released_ = false;
    if (fn_) fn_(frame, now_);
    if (released_) return;  // removed from inside its own steering: its fingers are already lifted
    // Ascending index, stable (insertion sort: a handful of fingers, and no allocation per frame).
    for (std::size_t i = 1; i < now_.size(); ++i)
        for (std::size_t k = i; k > 0 && now_[k - 1].index > now_[k].index; --k) std::swap(now_[k - 1], now_[k]);
    // One entry per finger: the last report wins.
    for (std::size_t i = 0; i + 1 < now_.size();) {
        // The stable order puts the later report second, so the first of two equals goes. i stays
        // where it is, and three reports of one finger shrink to the last as well.
        if (now_[i].index == now_[i + 1].index) now_.erase(now_.begin() + static_cast<std::ptrdiff_t>(i));
        else ++i;
    }
    // Lifts first, then downs and moves, each in ascending index.
    for (const HookFinger& d : down_) {
        const bool still = std::any_of(now_.begin(), now_.end(), [&](const HookFinger& n) { return n.index == d.index; });
        // A finger that is gone has no new position, so it is lifted where it was last reported.
        if (!still) out.push_back({d.index, FingerPhase::Up, d.position});
    }
    for (const HookFinger& n : now_) {
        // A finger in both lists with an equal position produces no event; it simply stays down.
        const auto was = std::find_if(down_.begin(), down_.end(), [&](const HookFinger& d) { return d.index == n.index; });
        if (was == down_.end()) out.push_back({n.index, FingerPhase::Down, n.position});
        else if (!was->position.Equals(n.position)) out.push_back({n.index, FingerPhase::Move, n.position});
    }
    down_.swap(now_);
}

// Lifts the held fingers at their last positions. If this happens while Poll is inside the
// steering function, released_ makes Poll stop there; otherwise it would press the reported
// fingers again.
void HookSource::Release(std::vector<FingerEvent>& out) {
    for (const HookFinger& d : down_) out.push_back({d.index, FingerPhase::Up, d.position});
    down_.clear();
    released_ = true;
}

}  // namespace Touch

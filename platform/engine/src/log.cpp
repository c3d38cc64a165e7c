/*
 * Routes log messages to the console and to registered sinks, using the current world's log state
 * or a process-wide one when there is no world. The Debug calls end in one write function, which
 * builds the line, applies the filter and delivers under the state's mutex. Log states list
 * themselves in a registry, so a capture that outlives its runtime can tell that its state is
 * gone. Where both locks are needed, the registry's is taken before the state's.
 */
#include "engine/log.h"


#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#include "engine/text.h"
#include "world.h"

namespace Engine {

namespace detail {
std::mutex& LogStateRegistryMutex() {
    static std::mutex m;
    return m;
}
std::vector<LogState*>& LiveLogStates() {
    static std::vector<LogState*> live;
    return live;
}
// Registers the address so ~LogCapture can tell whether the state still exists without touching
// it.
LogState::LogState() {
    std::lock_guard<std::mutex> reg(LogStateRegistryMutex());
    LiveLogStates().push_back(this);
}
LogState::~LogState() {
    std::lock_guard<std::mutex> reg(LogStateRegistryMutex());
    std::erase(LiveLogStates(), this);
}
LogState& GlobalLogState() {
    static LogState state;
    return state;
}
}  // namespace detail

namespace {

detail::LogState& State() {
    if (detail::World* w = detail::CurrentWorld()) return w->log;
    return detail::GlobalLogState();
}

// Compares the numeric order of the enum, a lower value being more severe. Exception is settled
// first, outside that order: it passes every filter, and as a filter it lets nothing else through.
bool Allowed(LogType type, LogType filter) {
    if (type == LogType::Exception) return true;
    if (filter == LogType::Exception) return false;
    return static_cast<int>(type) <= static_cast<int>(filter);
}

}  // namespace

std::string_view LogTypeName(LogType type) {
    switch (type) {
        case LogType::Error: return "Error";
        case LogType::Assert: return "Assert";
        case LogType::Warning: return "Warning";
        case LogType::Log: return "Log";
        case LogType::Exception: return "Exception";
    }
    return "Log";
}

void Debug::Write(LogType type, std::string_view message) {
    detail::LogState& st = State();
    LogLine line;
    line.type = type;
    line.message.assign(message.data(), message.size());
    // Without a world the line keeps the frame value LogLine starts with.
    if (detail::World* w = detail::CurrentWorld()) line.frame = w->time.frameCount;

    // Sinks run outside the lock would race with Add/Remove; lines are short, keep it simple.
    std::lock_guard<std::mutex> lock(st.mutex);
    const bool pass = Allowed(type, st.filter);
    if (pass && st.console) {
        std::FILE* out = type == LogType::Log ? stdout : stderr;
        if (type == LogType::Log) {
            std::fprintf(out, "%s\n", line.message.c_str());
        } else {
            const std::string_view tn = LogTypeName(type);
            std::fprintf(out, "[%.*s] %s\n", static_cast<int>(tn.size()), tn.data(), line.message.c_str());
        }
    }
    // An unfiltered sink also receives lines the filter rejects. Sinks are called with the mutex
    // held, and std::mutex is not recursive, so a sink must not log or add and remove sinks on the
    // same state from its Write.
    for (LogSink* sink : st.sinks)
        if (pass || !sink->filtered()) sink->Write(line);
}

void Debug::Log(std::string_view message) { Write(LogType::Log, message); }
void Debug::LogWarning(std::string_view message) { Write(LogType::Warning, message); }
void Debug::LogError(std::string_view message) { Write(LogType::Error, message); }

void Debug::LogException(const std::exception& e) {
    // typeid on a reference gives the dynamic type, so the derived exception's name is logged, not
    // std::exception.
    Write(LogType::Exception, DemangledName(typeid(e)) + ": " + e.what());
}

void Debug::LogException(std::exception_ptr e) {
    if (!e) {
        Write(LogType::Exception, "unknown exception (null)");
        return;
    }
    // An exception_ptr cannot be inspected directly; throwing it again is the way to reach the
    // object inside.
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        LogException(ex);
    } catch (...) {
        Write(LogType::Exception, "unknown exception");
    }
}

void Debug::Assert(bool condition, std::string_view message) {
    if (!condition) Write(LogType::Assert, message);
}

void Debug::SetFilterLogType(LogType filter) {
    detail::LogState& st = State();
    std::lock_guard<std::mutex> lock(st.mutex);
    st.filter = filter;
}

LogType Debug::filterLogType() {
    detail::LogState& st = State();
    std::lock_guard<std::mutex> lock(st.mutex);
    return st.filter;
}

bool Debug::IsLogTypeAllowed(LogType type) { return Allowed(type, filterLogType()); }

void Debug::AddSink(LogSink* sink) {
    if (!sink) return;
    detail::LogState& st = State();
    std::lock_guard<std::mutex> lock(st.mutex);
    // A sink is held once however often it is added, so one removal is enough. The list does not
    // own it, so it must be removed before it is destroyed.
    if (std::find(st.sinks.begin(), st.sinks.end(), sink) == st.sinks.end()) st.sinks.push_back(sink);
}

void Debug::RemoveSink(LogSink* sink) {
    detail::LogState& st = State();
    std::lock_guard<std::mutex> lock(st.mutex);
    std::erase(st.sinks, sink);
}

void Debug::SetConsoleEnabled(bool enabled) {
    detail::LogState& st = State();
    std::lock_guard<std::mutex> lock(st.mutex);
    st.console = enabled;
}

bool Debug::consoleEnabled() {
    detail::LogState& st = State();
    std::lock_guard<std::mutex> lock(st.mutex);
    return st.console;
}

// A capture registers with the log state current at its creation and leaves that same state, if it still
// exists (the runtime owning it may have ended first).
LogCapture::LogCapture() {
    detail::LogState& st = State();
    // Remembered because the current state may be a different one by the time the capture ends.
    state_ = &st;
    Debug::AddSink(this);
}
LogCapture::~LogCapture() {
    // Held to the end of the destructor. ~LogState needs the same lock, so the state cannot
    // disappear between the check and the erase.
    std::lock_guard<std::mutex> reg(detail::LogStateRegistryMutex());
    auto& live = detail::LiveLogStates();
    auto* st = static_cast<detail::LogState*>(state_);
    if (std::find(live.begin(), live.end(), st) == live.end()) return;
    std::lock_guard<std::mutex> lock(st->mutex);
    std::erase(st->sinks, static_cast<LogSink*>(this));
}

// Runs under the log state's mutex, but the readers below take no lock, so read a capture when no
// other thread is logging to it.
void LogCapture::Write(const LogLine& line) { lines_.push_back(line); }

// A plain, case-sensitive substring search in which an empty text matches any captured line.
bool LogCapture::Contains(std::string_view text) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const LogLine& l) { return l.message.find(text) != std::string::npos; });
}

bool LogCapture::Contains(LogType type, std::string_view text) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) {
        return l.type == type && l.message.find(text) != std::string::npos;
    });
}

std::size_t LogCapture::Count(LogType type) const {
    return static_cast<std::size_t>(
        std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.type == type; }));
}

std::size_t LogCapture::Count(std::string_view text) const {
    return static_cast<std::size_t>(std::count_if(
        lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.message.find(text) != std::string::npos; }));
}

// Returns copies in the order they were logged, so the result stays valid after the capture is
// gone.
std::vector<std::string> LogCapture::messages() const {
    std::vector<std::string> out;
    out.reserve(lines_.size());
    for (const auto& l : lines_) out.push_back(l.message);
    return out;
}

}  // namespace Engine

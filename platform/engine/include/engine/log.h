#pragma once
// Engine log: typed lines, a severity filter and pluggable sinks (console, capture for tests).

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

/// Severity of a log line. The order matters for the filter: lower value = more severe
/// (Exception is special: always let through unless the filter itself is Exception).
enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

/// Text name of a log type ("Error", "Assert", "Warning", "Log", "Exception").
std::string_view LogTypeName(LogType type);

/// One line as delivered to sinks.
struct LogLine {
    LogType type = LogType::Log;
    std::string message;
    int frame = 0;  ///< frame count of the current runtime when the line was written (0 without one)
};

/// Receives log lines. Sinks are not owned by the log; remove them before they die.
class LogSink {
public:
    virtual ~LogSink() = default;
    /// Called for each line; filtered sinks only see lines that pass Debug's filter.
    /// Must not write to the log itself (the line would be dropped).
    virtual void Write(const LogLine& line) = 0;
    /// True when the sink only wants lines that pass the filter (the console); false = every line.
    virtual bool filtered() const { return true; }
};

/// Static entry points writing to the current runtime's sinks (or the console when no runtime exists).
/// All may be called from anywhere, callbacks included; thread safe.
class Debug {
public:
    static void Log(std::string_view message);
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);
    /// Writes "<exception type>: <what()>" as an Exception line.
    static void LogException(const std::exception& e);
    /// Same for an exception pointer (non-std exceptions print "unknown exception").
    static void LogException(std::exception_ptr e);
    /// Writes an Assert line when the condition is false.
    static void Assert(bool condition, std::string_view message = "Assertion failed");
    /// Writes a line of any type.
    static void Write(LogType type, std::string_view message);

    /// Lines less severe than the filter are dropped for filtered sinks. Default LogType::Log (all pass).
    static void SetFilterLogType(LogType filter);
    static LogType filterLogType();
    /// True when a line of this type passes the current filter.
    static bool IsLogTypeAllowed(LogType type);

    /// Adds a sink to the current runtime (or to the process-wide list without one). Not owned.
    static void AddSink(LogSink* sink);
    /// Removes a sink; harmless when absent.
    static void RemoveSink(LogSink* sink);
    /// Turns the built-in console sink (stdout for Log, stderr otherwise) on or off. Default on.
    static void SetConsoleEnabled(bool enabled);
    static bool consoleEnabled();
};

/// RAII capture of every line (before filtering) while alive; attaches to the current runtime's log.
/// Create it after the Runtime it should listen to, destroy it before.
class LogCapture : public LogSink {
public:
    LogCapture();
    ~LogCapture() override;
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void Write(const LogLine& line) override;
    bool filtered() const override { return false; }

    /// Every captured line in order.
    const std::vector<LogLine>& lines() const { return lines_; }
    /// True when a captured message contains text.
    bool Contains(std::string_view text) const;
    /// True when a captured line of this type contains text.
    bool Contains(LogType type, std::string_view text) const;
    /// Number of captured lines of a type.
    std::size_t Count(LogType type) const;
    /// Number of captured lines whose message contains text.
    std::size_t Count(std::string_view text) const;
    /// Messages only, in order.
    std::vector<std::string> messages() const;
    /// Forgets the captured lines.
    void Clear() { lines_.clear(); }

private:
    std::vector<LogLine> lines_;
    void* state_ = nullptr;  // the log it attached to
};

}  // namespace Engine

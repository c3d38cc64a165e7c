#pragma once
// Errors raised by tasks and routines: a base carrying a message, an optional inner error and the frame it was
// made in, plus the timeout and cancellation kinds.

#include <exception>
#include <string>
#include <string_view>

namespace Tasks {

/// Base of every task error. Copyable; the inner error is shared, never owned exclusively.
class TaskError : public std::exception {
public:
    /// Records the current frame and scaled time (when a frame loop exists) as context.
    explicit TaskError(std::string message);
    /// Same, keeping `inner` as the cause.
    TaskError(std::string message, std::exception_ptr inner);
    TaskError(const TaskError&) = default;
    TaskError& operator=(const TaskError&) = default;
    ~TaskError() override;

    /// The message alone.
    const char* what() const noexcept override { return message_.c_str(); }
    /// The message alone.
    const std::string& Message() const noexcept { return message_; }
    /// "<type>: <message>", then " ---> " and the inner error's full text, then the frame context line.
    std::string FullText() const;
    /// The cause, or null.
    const std::exception_ptr& Inner() const noexcept { return inner_; }
    /// Dotted type name used in texts ("Tasks.TaskError").
    virtual std::string_view TypeName() const noexcept;
    /// Frame count when made; -1 without a frame loop.
    int frame() const noexcept { return frame_; }
    /// Scaled time when made (0 without a frame loop).
    double time() const noexcept { return time_; }
    /// A pointer to a copy of this error with its dynamic type.
    virtual std::exception_ptr Clone() const;

private:
    friend TaskError Wrap(const std::exception& error, std::string newMessage);
    std::string message_;
    std::exception_ptr inner_;
    std::string innerText_;  // description of a cause only known by reference
    int frame_ = -1;
    double time_ = 0.0;
};

/// A time limit ran out (Timeout). The timed work is not stopped by it.
class TimeoutError : public TaskError {
public:
    /// "The operation has timed out."
    TimeoutError();
    explicit TimeoutError(std::string message);
    std::string_view TypeName() const noexcept override;
    std::exception_ptr Clone() const override;
};

/// The work was stopped before it finished (owner destroyed, scene unloaded, routine stopped, cancelled source).
/// A cancelled task or routine is never reported as an unobserved error.
class CancelledError : public TaskError {
public:
    /// "The operation was cancelled."
    CancelledError();
    explicit CancelledError(std::string message);
    std::string_view TypeName() const noexcept override;
    std::exception_ptr Clone() const override;
};

/// A new TaskError with `newMessage` whose inner error is `error` (null keeps no cause).
TaskError Wrap(std::exception_ptr error, std::string newMessage);
/// Same for an error held by reference: task errors keep their type, others are kept as text.
TaskError Wrap(const std::exception& error, std::string newMessage);

/// Full text of any error: TaskError::FullText, or "<type>: <what>" for other exceptions. "" for null.
std::string DescribeError(const std::exception_ptr& error);
/// Same for an error held by reference.
std::string DescribeError(const std::exception& error);

}  // namespace Tasks

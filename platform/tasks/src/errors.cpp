/*
 * Defines the library's exception types and turns errors into readable text. A TaskError records
 * the frame and time of its creation and may carry an inner error, and FullText and DescribeError
 * call each other to print such a chain from the outermost error inwards.
 */
#include "tasks/errors.h"


#include <cstdlib>
#include <typeinfo>

#include "engine/runtime.h"
#include "engine/text.h"
#include "scheduler.h"

namespace Tasks {

namespace {

// Leaves both arguments as they were during teardown or when no runtime is playing, so the fields
// then keep their initial values.
void CaptureContext(int& frame, double& time) noexcept {
    if (detail::InShutdown()) return;
    Engine::Runtime* rt = Engine::Runtime::Current();
    if (!rt || !rt->isPlaying()) return;
    const Engine::FrameTime& ft = rt->frameTime();
    frame = ft.frameCount;
    time = ft.time;
}

}  // namespace

TaskError::TaskError(std::string message) : message_(std::move(message)) { CaptureContext(frame_, time_); }

TaskError::TaskError(std::string message, std::exception_ptr inner)
    : message_(std::move(message)), inner_(std::move(inner)) {
    CaptureContext(frame_, time_);
}

TaskError::~TaskError() = default;

std::string_view TaskError::TypeName() const noexcept { return "Tasks.TaskError"; }

// make_exception_ptr copies by static type, so each derived class repeats this body; without its
// own version a copied CancelledError would be cut down to a TaskError and no longer be caught as
// a cancellation.
std::exception_ptr TaskError::Clone() const { return std::make_exception_ptr(*this); }

std::string TaskError::FullText() const {
    std::string out(TypeName());
    out += ": ";
    out += message_;
    // The live inner exception takes precedence; innerText_ serves errors that Wrap could keep
    // only as text.
    const std::string inner = inner_ ? DescribeError(inner_) : innerText_;
    if (!inner.empty()) {
        out += " ---> ";
        out += inner;
        out += "\n   --- End of inner error ---";
    }
    if (frame_ >= 0) {
        out += "\n   at frame ";
        out += Engine::ToText(frame_);
        out += " (time ";
        out += Engine::FormatNumber(time_, "0.###");
        out += ")";
    }
    return out;
}

TimeoutError::TimeoutError() : TaskError("The operation has timed out.") {}
TimeoutError::TimeoutError(std::string message) : TaskError(std::move(message)) {}
std::string_view TimeoutError::TypeName() const noexcept { return "Tasks.TimeoutError"; }
std::exception_ptr TimeoutError::Clone() const { return std::make_exception_ptr(*this); }

CancelledError::CancelledError() : TaskError("The operation was cancelled.") {}
CancelledError::CancelledError(std::string message) : TaskError(std::move(message)) {}
std::string_view CancelledError::TypeName() const noexcept { return "Tasks.CancelledError"; }
std::exception_ptr CancelledError::Clone() const { return std::make_exception_ptr(*this); }

TaskError Wrap(std::exception_ptr error, std::string newMessage) {
    return TaskError(std::move(newMessage), std::move(error));
}

// A TaskError can clone itself with its type and inner chain. Another exception known only by
// reference can't be copied as its real type, so just its description is kept.
TaskError Wrap(const std::exception& error, std::string newMessage) {
    if (const auto* te = dynamic_cast<const TaskError*>(&error)) return TaskError(std::move(newMessage), te->Clone());
    TaskError out(std::move(newMessage));
    out.innerText_ = DescribeError(error);
    return out;
}

std::string DescribeError(const std::exception_ptr& error) {
    // Null gives an empty string, which FullText takes as having no inner error.
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return DescribeError(e);
    } catch (...) {
        return "unknown exception";
    }
}

std::string DescribeError(const std::exception& error) {
    if (const auto* te = dynamic_cast<const TaskError*>(&error)) return te->FullText();
    return Engine::DemangledName(typeid(error)) + ": " + error.what();
}

}  // namespace Tasks

#pragma once
// The SDK stand-ins' own error kind: what a failed SDK call throws or fails its task with.

#include <string>
#include <string_view>

#include "tasks/errors.h"

namespace Sdk {

/// An SDK reported a failure. Carries the failing call ("cloud.remote_config.fetch") and a short code
/// ("FetchFailed", "NoNetwork", "FaultInjected", ...). Derives from the task error so its full text carries
/// the frame it happened in. Copyable.
class SdkError : public Tasks::TaskError {
public:
    static constexpr const char* kTypeName = "Sdk.SdkError";

    SdkError(std::string call, std::string code, std::string message);
    SdkError(const SdkError&) = default;
    SdkError& operator=(const SdkError&) = default;
    ~SdkError() override;

    /// Full name of the call that failed.
    const std::string& call() const noexcept { return call_; }
    /// Failure code.
    const std::string& code() const noexcept { return code_; }

    std::string_view TypeName() const noexcept override;
    std::exception_ptr Clone() const override;

private:
    std::string call_;
    std::string code_;
};

}  // namespace Sdk

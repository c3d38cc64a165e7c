/*
 * Defines the exception for a failed SDK call, which carries the call's name and an error code
 * beside the message and can copy itself into an exception_ptr.
 */
#include "sdk/errors.h"

#include <utility>

namespace Sdk {

SdkError::SdkError(std::string call, std::string code, std::string message)
    : Tasks::TaskError(std::move(message)), call_(std::move(call)), code_(std::move(code)) {}

SdkError::~SdkError() = default;

std::string_view SdkError::TypeName() const noexcept { return kTypeName; }

std::exception_ptr SdkError::Clone() const { return std::make_exception_ptr(*this); }

}  // namespace Sdk

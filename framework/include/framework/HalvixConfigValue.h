#pragma once
// A configuration value held as text, with typed readers that follow the invariant number rules (never the
// device locale). A value may be null (no text at all), which the readers treat apart from empty text.
// Plain value; safe anywhere.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace HalvixGames::Framework {

/// Text that is not of the asked form (message names the value).
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
/// A number beyond the range of the asked type.
class OverflowError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
/// A null value where text is required.
class ArgumentNullError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

class HalvixConfigValue {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.HalvixConfigValue";

    /// A null value.
    HalvixConfigValue() = default;
    /// Keeps the text; never changed afterwards.
    explicit HalvixConfigValue(std::string text) : value_(std::move(text)) {}
    /// nullptr gives a null value.
    explicit HalvixConfigValue(const char* text) {
        if (text != nullptr) value_ = std::string(text);
    }

    /// True for a null value.
    bool IsNull() const { return !value_.has_value(); }
    /// The text unchanged ("" for a null value).
    const std::string& StringValue() const;
    /// True for 1, true, t, yes, y, on; false for 0, false, f, no, n, off and the empty text (any letter
    /// case, the whole text, one trailing line feed allowed). Throws FormatError
    /// ("ConfigValue '<text>' is not a boolean value") otherwise, ArgumentNullError for a null value.
    bool BooleanValue() const;
    /// The text as a double: white space around it, a leading sign, '.' decimal point, ',' group
    /// separators in the whole part and an exponent. Null gives 0. Throws FormatError on other text,
    /// OverflowError beyond the double range.
    double DoubleValue() const;
    /// The text as a signed 64-bit integer: white space around it and a leading sign only. Null gives 0.
    /// Throws FormatError on other text, OverflowError beyond the 64-bit range.
    std::int64_t LongValue() const;

private:
    std::optional<std::string> value_;
};

}  // namespace HalvixGames::Framework

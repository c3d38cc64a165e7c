/*
 * Converts the optional text of a config value into a string, boolean, double or 64-bit integer on
 * each call, leaving value_ unchanged. A missing value reads as empty text or zero, except that
 * BooleanValue throws. Malformed text raises FormatError and numbers out of range raise
 * OverflowError. LongValue is the stricter number reader: it takes a sign and digits only, while
 * DoubleValue also accepts group separators, a fraction and an exponent.
 */
#include "framework/HalvixConfigValue.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "engine/text.h"

namespace HalvixGames::Framework {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void ThrowNotANumber(std::string_view text) {
    throw FormatError(Engine::Format("The input string '{0}' was not in a correct format.", text));
}

[[noreturn]] void ThrowOverflow(std::string_view text, std::string_view target) {
    throw OverflowError(Engine::Format("Value '{0}' was either too large or too small for {1}.", text, target));
}

// Static storage keeps the reference returned by StringValue valid after the call.
const std::string& Empty() {
    static const std::string empty;
    return empty;
}

}  // namespace

const std::string& HalvixConfigValue::StringValue() const { return value_ ? *value_ : Empty(); }

// Case is ignored but blanks are not trimmed: "TRUE" followed by a line feed is true, while "
// true" throws. Empty text is false, unlike a missing value.
bool HalvixConfigValue::BooleanValue() const {
    if (!value_) throw ArgumentNullError("ConfigValue is null");
    std::string_view word = *value_;
    // The patterns are anchored at both ends; the end anchor also matches before one final line feed.
    if (!word.empty() && word.back() == '\n') word.remove_suffix(1);
    static constexpr std::string_view kTrue[] = {"1", "true", "t", "yes", "y", "on"};
    static constexpr std::string_view kFalse[] = {"0", "false", "f", "no", "n", "off", ""};
    for (std::string_view t : kTrue)
        if (Engine::EqualsIgnoreCase(word, t)) return true;
    for (std::string_view f : kFalse)
        if (Engine::EqualsIgnoreCase(word, f)) return false;
    throw FormatError(Engine::Format("ConfigValue '{0}' is not a boolean value", *value_));
}

double HalvixConfigValue::DoubleValue() const {
    if (!value_) return 0.0;
    const std::string_view text = Engine::Trim(*value_);
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

    const std::string_view rest = text.substr(i);
    if (Engine::EqualsIgnoreCase(rest, "Infinity")) return negative ? -std::numeric_limits<double>::infinity()
                                                            : std::numeric_limits<double>::infinity();
    // A sign before NaN is accepted and has no effect.
    if (Engine::EqualsIgnoreCase(rest, "NaN")) return std::numeric_limits<double>::quiet_NaN();

    // Whole part: digits, with group separators allowed once a digit has been seen.
    std::string whole, fraction;
    // Separators are dropped without checking group sizes, so "1,234.5" and "12,34.5" both give
    // whole "1234" and fraction "5".
    while (i < text.size() && (IsDigit(text[i]) || (text[i] == ',' && !whole.empty()))) {
        if (text[i] != ',') whole += text[i];
        ++i;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) fraction += text[i++];
    }
    // Empty text, a lone sign or a lone point ends here, so empty text throws although a missing
    // value gives 0.
    if (whole.empty() && fraction.empty()) ThrowNotANumber(*value_);
    long long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) expNegative = text[i++] == '-';
        if (i >= text.size() || !IsDigit(text[i])) ThrowNotANumber(*value_);
        while (i < text.size() && IsDigit(text[i])) {
            if (exponent < 100'000'000) exponent = exponent * 10 + (text[i] - '0');  // saturates far beyond range
            ++i;
        }
        if (expNegative) exponent = -exponent;
    }
    if (i != text.size()) ThrowNotANumber(*value_);

    // Rebuilt because from_chars takes no leading plus sign or separators; ".5e+3" becomes
    // "0.5e3".
    const std::string digits = (whole.empty() ? std::string("0") : whole) + "." + (fraction.empty() ? "0" : fraction);
    const std::string canonical = (negative ? "-" : "") + digits + "e" + std::to_string(exponent);
    double result = 0.0;
    const auto [end, ec] = std::from_chars(canonical.data(), canonical.data() + canonical.size(), result);
    (void)end;
    if (ec == std::errc::result_out_of_range) {
        // Decide between too large and too small by the position of the first significant digit.
        const std::string all = whole + fraction;
        const std::size_t first = all.find_first_not_of('0');
        if (first == std::string::npos) return negative ? -0.0 : 0.0;
        // For "1e400" this is 1 - 0 + 400 = 401, an overflow. For "0.001e-400" it is 1 - 3 - 400 =
        // -402, which becomes a signed zero.
        const long long magnitude = static_cast<long long>(whole.size()) - static_cast<long long>(first) + exponent;
        if (magnitude > 0) ThrowOverflow(*value_, "a Double");
        return negative ? -0.0 : 0.0;
    }
    if (ec != std::errc()) ThrowNotANumber(*value_);
    return result;
}

std::int64_t HalvixConfigValue::LongValue() const {
    if (!value_) return 0;
    const std::string_view text = Engine::Trim(*value_);
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size()) ThrowNotANumber(*value_);
    // All characters are checked before any arithmetic, so a long number with a stray letter
    // reports a format error, not an overflow.
    for (std::size_t k = i; k < text.size(); ++k)
        if (!IsDigit(text[k])) ThrowNotANumber(*value_);

    // Accumulate toward the negative side, which holds one more value than the positive side.
    std::int64_t acc = 0;
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    for (; i < text.size(); ++i) {
        const int d = text[i] - '0';
        // Tests whether acc * 10 - d would pass kMin before computing it, since signed overflow is
        // undefined. Division truncates toward zero: at acc = -922337203685477580 the digit 8
        // lands exactly on kMin, and 9 throws.
        if (acc < (kMin + d) / 10) ThrowOverflow(*value_, "an Int64");
        acc = acc * 10 - d;
    }
    if (!negative) {
        // kMin has no positive counterpart, so 9223372036854775808 is valid only with a minus
        // sign.
        if (acc == kMin) ThrowOverflow(*value_, "an Int64");
        acc = -acc;
    }
    return acc;
}

}  // namespace HalvixGames::Framework

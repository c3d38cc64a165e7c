// Invariant number text: the same digits on every device, whatever the locale.
//
//  - Numbers print with '.' as the decimal point and the shortest digits that read back to the
//    same value; whole floats have no ".0" (3.0f -> "3", 0.5f -> "0.5"). Magnitudes from 1e-7 up
//    to below 1e21 print in plain notation, others in exponent form ("1e+21", "1e-08").
//  - Non-finite values print "NaN", "Infinity", "-Infinity"; bools "True" / "False".
//  - Parsing never consults the locale: the whole text (white space around it allowed) must be a
//    number, or the parse fails and leaves the output untouched.
//  - Format("{0} - {1}", a, b) inserts its arguments as text. Argument text is never read as a
//    format, so stored or remote text is always inserted verbatim.
//
// Everything here is pure and may be called from anywhere, callbacks included.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

namespace Engine {

/// Shortest round-trip text of a float.
std::string ToText(float value);
/// Shortest round-trip text of a double.
std::string ToText(double value);
/// "True" or "False".
std::string ToText(bool value);
/// The character itself.
std::string ToText(char value);
std::string ToText(long long value);
std::string ToText(unsigned long long value);
inline std::string ToText(int value) { return ToText(static_cast<long long>(value)); }
inline std::string ToText(long value) { return ToText(static_cast<long long>(value)); }
inline std::string ToText(short value) { return ToText(static_cast<long long>(value)); }
inline std::string ToText(unsigned value) { return ToText(static_cast<unsigned long long>(value)); }
inline std::string ToText(unsigned long value) { return ToText(static_cast<unsigned long long>(value)); }
inline std::string ToText(unsigned short value) { return ToText(static_cast<unsigned long long>(value)); }
inline std::string ToText(signed char value) { return ToText(static_cast<long long>(value)); }
inline std::string ToText(unsigned char value) { return ToText(static_cast<unsigned long long>(value)); }
/// Text stays text.
inline std::string ToText(std::string_view value) { return std::string(value); }
inline std::string ToText(const std::string& value) { return value; }
/// A null pointer gives an empty text.
inline std::string ToText(const char* value) { return value != nullptr ? std::string(value) : std::string(); }

/// Whole text as a float (white space around it and a leading '+' or '-' allowed; "." decimal
/// point; exponent allowed). False, with value untouched, on anything else or out of range.
bool TryParseFloat(std::string_view text, float& value);
/// As TryParseFloat, for a double.
bool TryParseDouble(std::string_view text, double& value);
/// Whole text as a decimal int (white space around it and a leading sign allowed). False, with
/// value untouched, on anything else or outside the int range.
bool TryParseInt(std::string_view text, int& value);
/// As TryParseInt, for a 64-bit integer.
bool TryParseLong(std::string_view text, long long& value);

/// The text without white space at either end (blank, tab, line feed, carriage return, form feed,
/// vertical tab); a view into the same characters.
std::string_view Trim(std::string_view text);
/// True when the text is empty or only white space (the characters Trim removes).
inline bool IsBlank(std::string_view text) { return Trim(text).empty(); }
/// Equal when they differ only in the case of ASCII letters ("TRUE" equals "true"); other bytes must match.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

/// A type's C++ name as the compiler's demangler writes it ("Engine::Transform"); the raw name when it
/// cannot be demangled.
std::string DemangledName(const std::type_info& type);
/// The same with "::" written as "." ("Engine.Transform"): the fallback of dotted type names in texts.
std::string DottedTypeName(const std::type_info& type);

/// Number text by a format string, rounding halves away from zero on the exact value:
///   "" or "G"  shortest text (as ToText)
///   "N<d>"     ',' group separators and d decimals (default 2), e.g. N0: 1234.6 -> "1,235"
///   "F<d>"     d decimals (default 2), no separators
///   "D<d>"     integers only: at least d digits, zero padded (other values print as ToText)
///   custom     '0' (digit always shown), '#' (digit if significant), '.' and ',' (grouping) in the
///              number, other characters copied as literals: "0.00" -> "3.14", "#" -> "" for 0.
/// A rounded value of zero never carries a minus sign. Non-finite values print as ToText.
std::string FormatNumber(double value, std::string_view format);
std::string FormatNumber(float value, std::string_view format);
std::string FormatNumber(long long value, std::string_view format);
std::string FormatNumber(unsigned long long value, std::string_view format);

/// One argument of Format: its text, and its number when it is one (so "{0:N0}" can apply).
class FormatArg {
public:
    enum class Kind { Text, Signed, Unsigned, Float, Double };

    FormatArg(bool v) : kind_(Kind::Text), text_(ToText(v)) {}  // NOLINT(google-explicit-constructor)
    FormatArg(char v) : kind_(Kind::Text), text_(1, v) {}      // NOLINT(google-explicit-constructor)
    FormatArg(float v) : kind_(Kind::Float), f_(v) {}          // NOLINT(google-explicit-constructor)
    FormatArg(double v) : kind_(Kind::Double), d_(v) {}        // NOLINT(google-explicit-constructor)
    template <std::signed_integral T>
        requires(!std::same_as<T, char> && !std::same_as<T, bool>)
    FormatArg(T v) : kind_(Kind::Signed), i_(static_cast<long long>(v)) {}  // NOLINT(google-explicit-constructor)
    template <std::unsigned_integral T>
        requires(!std::same_as<T, char> && !std::same_as<T, bool>)
    FormatArg(T v) : kind_(Kind::Unsigned), u_(static_cast<unsigned long long>(v)) {}  // NOLINT
    FormatArg(std::string_view v) : kind_(Kind::Text), text_(v) {}  // NOLINT(google-explicit-constructor)
    FormatArg(const std::string& v) : kind_(Kind::Text), text_(v) {}  // NOLINT(google-explicit-constructor)
    FormatArg(const char* v) : kind_(Kind::Text), text_(ToText(v)) {}  // NOLINT(google-explicit-constructor)
    /// Any other type with a ToText overload found by lookup (e.g. a game enum's ToText).
    template <class T>
        requires(!std::is_arithmetic_v<T> && !std::is_convertible_v<const T&, std::string_view> &&
                 requires(const T& t) { std::string(ToText(t)); })
    FormatArg(const T& v) : kind_(Kind::Text), text_(std::string(ToText(v))) {}  // NOLINT(google-explicit-constructor)

    /// The argument as text, with an optional number format applied to numbers (ignored for text).
    std::string Render(std::string_view numberFormat) const;

private:
    Kind kind_;
    std::string text_;
    union {
        long long i_;
        unsigned long long u_;
        float f_;
        double d_ = 0.0;
    };
};

/// Composite formatting over a list of arguments: "{index[,alignment][:format]}", with "{{" and
/// "}}" for literal braces. A placeholder that is malformed or names a missing argument is copied
/// unchanged; nothing throws. Alignment pads with blanks (negative: left-aligned), at most 1024.
std::string FormatList(std::string_view format, std::initializer_list<FormatArg> args);

/// Format("{0} scored {1:N0}", name, points). Arguments are inserted as text, never interpreted.
template <class... Args>
std::string Format(std::string_view format, const Args&... args) {
    return FormatList(format, {FormatArg(args)...});
}

}  // namespace Engine

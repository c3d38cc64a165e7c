/*
 * Converts numbers and type names to text, parses numbers, and fills numbered placeholders in
 * format strings. FormatList hands each argument to FormatArg::Render, which reaches FormatAny
 * through FormatNumber for numeric kinds. FormatAny tries a standard letter format first and a
 * custom digit pattern second; wherever decimals are shown, both work from a Decimal holding
 * digits that are already rounded. Digits come from to_chars and from_chars, so the program's
 * locale has no influence. Nothing is kept between calls, and a failed parse leaves the caller's
 * value unchanged.
 */
#include "engine/text.h"

#include <cxxabi.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>

namespace Engine {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Drops one leading '+' (from_chars only knows '-'); "+-1" stays invalid.
std::string_view StripPlus(std::string_view s) {
    if (s.size() >= 2 && s[0] == '+' && s[1] != '-' && s[1] != '+') s.remove_prefix(1);
    return s;
}

// Without a precision argument, to_chars writes the fewest digits that read back as the same T.
// The template therefore matters: 0.1f gives "0.1", while the same value widened to double would
// give "0.10000000149011612".
template <class T>
std::string ShortestText(T value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char buf[400];
    const T magnitude = std::fabs(value);
    // Plain digits for ordinary magnitudes so prices and scores never show up as "1e+06".
    const bool plain = magnitude == T(0) || (magnitude >= T(1e-7) && magnitude < T(1e21));
    const auto result = plain ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed)
                              : std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    if (result.ec != std::errc()) return "NaN";  // cannot happen with this buffer size
    return std::string(buf, result.ptr);
}

// The whole trimmed text has to be consumed: "1.5" and "1e3" pass, "1.5x" fails. A number outside
// T's range fails as well, and value is written only on success.
template <class T>
bool ParseFloating(std::string_view text, T& value) {
    text = StripPlus(Trim(text));
    if (text.empty()) return false;
    T parsed{};
    const auto result = std::from_chars(text.data(), text.data() + text.size(), parsed, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return false;
    value = parsed;
    return true;
}

// Decimal digits only, so "12.0" fails at the point. Overflow fails too: "2147483648" is rejected
// for a 32-bit int and value keeps its old content.
template <class T>
bool ParseInteger(std::string_view text, T& value) {
    text = StripPlus(Trim(text));
    if (text.empty()) return false;
    T parsed{};
    const auto result = std::from_chars(text.data(), text.data() + text.size(), parsed, 10);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return false;
    value = parsed;
    return true;
}

// ---- number formats -------------------------------------------------------------------------

// A magnitude as exact decimal digits, already rounded: integer digits (no leading zeros, "0"
// for zero) and exactly `decimals` fraction digits.
struct Decimal {
    std::string integer;
    std::string fraction;
    bool negative = false;
    // Lets the renderers drop the minus sign when nothing but zeros is left: -0.001 at two
    // decimals is printed as "0.00".
    bool IsZero() const {
        return integer.find_first_not_of('0') == std::string::npos && fraction.find_first_not_of('0') == std::string::npos;
    }
};

// Carries from right to left, through the fraction and on into the integer part. For 9.99 both
// fraction digits turn to 0, the 9 turns to 0 as well, and a new 1 in front gives 10.00.
void RoundUpDigits(Decimal& d) {
    // Add one unit in the last place of integer+fraction.
    for (auto i = d.fraction.size(); i-- > 0;) {
        if (d.fraction[i] != '9') {
            ++d.fraction[i];
            return;
        }
        d.fraction[i] = '0';
    }
    for (auto i = d.integer.size(); i-- > 0;) {
        if (d.integer[i] != '9') {
            ++d.integer[i];
            return;
        }
        d.integer[i] = '0';
    }
    // Reached only when every digit was a 9, so the number grows by one place.
    d.integer.insert(d.integer.begin(), '1');
}

// Rounds |value| to `decimals` places, halves away from zero, using the value's exact expansion.
Decimal RoundExact(double value, int decimals) {
    Decimal d;
    d.negative = std::signbit(value);
    const double magnitude = std::fabs(value);
    // Exact fraction digits of a double = how far below the point its lowest set bit lies.
    int needed = 0;
    if (magnitude != 0.0) {
        int exponent = 0;
        const double mantissa = std::frexp(magnitude, &exponent);  // magnitude = mantissa * 2^exponent
        // The mantissa lies in [0.5, 1) and a double has 53 significant bits, so scaling by 2^53
        // gives a whole number without loss.
        auto bits = static_cast<std::uint64_t>(std::ldexp(mantissa, 53));
        int trailing = 0;
        while ((bits & 1u) == 0u && trailing < 64) {
            bits >>= 1;
            ++trailing;
        }
        // For 0.125, frexp gives 0.5 and exponent -2, and bits is 2^52 with 52 trailing zeros. So
        // 53 + 2 - 52 = 3 digits are needed. Whole numbers come out at zero or below and are
        // raised to 0.
        needed = std::max(0, 53 - exponent - trailing);
    }
    // One digit past the cut must exist to decide the rounding, and all exact digits are requested
    // so that to_chars does not round first. The double nearest 1.005 is slightly smaller; asking
    // for three places would show "1.005" and wrongly lead to 1.01 instead of 1.00.
    const int precision = std::max(decimals + 1, needed);
    // The largest double has 309 integer digits, so 330 extra characters cover those and the
    // point.
    std::string buf(static_cast<std::size_t>(precision) + 330, '\0');
    const auto result =
        std::to_chars(buf.data(), buf.data() + buf.size(), magnitude, std::chars_format::fixed, precision);
    const std::string_view digits(buf.data(), static_cast<std::size_t>(result.ptr - buf.data()));
    const auto point = digits.find('.');
    d.integer = std::string(digits.substr(0, point));
    const std::string_view frac = point == std::string_view::npos ? std::string_view() : digits.substr(point + 1);
    d.fraction = std::string(frac.substr(0, static_cast<std::size_t>(decimals)));
    d.fraction.resize(static_cast<std::size_t>(decimals), '0');
    // Because the digits are exact, the first dropped one decides alone: 5 or more means at least
    // half. At two decimals 0.125 keeps "12", sees the 5 and becomes 0.13.
    if (frac.size() > static_cast<std::size_t>(decimals) && frac[static_cast<std::size_t>(decimals)] >= '5') {
        RoundUpDigits(d);
    }
    return d;
}

// An integer needs no rounding, so its fraction is just the requested number of zeros. Going
// through Decimal lets integers share the renderers without passing through double.
Decimal FromInteger(unsigned long long magnitude, bool negative, int decimals) {
    Decimal d;
    d.negative = negative;
    d.integer = ToText(magnitude);
    d.fraction.assign(static_cast<std::size_t>(decimals), '0');
    return d;
}

std::string Group(const std::string& integer) {
    std::string out;
    const auto n = integer.size();
    out.reserve(n + n / 3);
    for (std::size_t i = 0; i < n; ++i) {
        // A comma goes in wherever the digits still to come are a multiple of three. "1234567"
        // gets one with 6 left and one with 3 left, giving "1,234,567"; the test on i keeps "123"
        // from starting with a comma.
        if (i > 0 && (n - i) % 3 == 0) out.push_back(',');
        out.push_back(integer[i]);
    }
    return out;
}

// Parsed standard format: letter plus optional precision. Returns false when not a standard one.
bool ParseStandard(std::string_view format, char& letter, int& precision) {
    // An empty format means the shortest text, the same as "G". A precision of -1 stands for none
    // given.
    if (format.empty()) {
        letter = 'G';
        precision = -1;
        return true;
    }
    const char c = static_cast<char>(format[0] >= 'a' && format[0] <= 'z' ? format[0] - 'a' + 'A' : format[0]);
    if (c != 'N' && c != 'F' && c != 'D' && c != 'G') return false;
    precision = -1;
    if (format.size() > 1) {
        const std::string_view rest = format.substr(1);
        // A longer rest is not a standard format, so FormatAny goes on to read the whole string as
        // a custom pattern.
        if (rest.size() > 2) return false;
        int p = 0;
        const auto r = std::from_chars(rest.data(), rest.data() + rest.size(), p);
        if (r.ec != std::errc() || r.ptr != rest.data() + rest.size()) return false;
        precision = p;
    }
    letter = c;
    return true;
}

struct CustomPattern {
    std::string prefix, suffix;
    int minInteger = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool grouping = false;
    bool literalOnly = false;  // no digit placeholders at all: the text is printed as is
};

// Splits "prefix 0,0.00# suffix" into literal text around the number part.
CustomPattern ParseCustom(std::string_view format) {
    // "0,0.00#" yields minInteger 2, grouping on, minDecimals 2 and maxDecimals 3. Only the first
    // run of number characters counts; in "0 / 0" the second zero is part of the suffix.
    CustomPattern p;
    auto isNumberChar = [](char c) { return c == '0' || c == '#' || c == '.' || c == ','; };
    std::size_t begin = 0;
    while (begin < format.size() && !isNumberChar(format[begin])) ++begin;
    std::size_t end = begin;
    while (end < format.size() && isNumberChar(format[end])) ++end;
    p.prefix = std::string(format.substr(0, begin));
    p.suffix = std::string(format.substr(end));
    const std::string_view number = format.substr(begin, end - begin);
    p.literalOnly = number.empty();
    bool afterPoint = false;
    for (char c : number) {
        if (c == '.') {
            afterPoint = true;
        } else if (afterPoint) {
            // Set before maxDecimals is raised, so the place of this '0' is included: "0.#0"
            // requires two decimals. A '#' raises the maximum only.
            if (c == '0') p.minDecimals = p.maxDecimals + 1;  // every place up to a '0' is shown
            if (c == '0' || c == '#') ++p.maxDecimals;
        } else if (c == '0') {
            ++p.minInteger;
        } else if (c == ',') {
            p.grouping = true;
        }
    }
    return p;
}

std::string RenderCustom(const Decimal& rounded, const CustomPattern& p) {
    if (p.literalOnly) return p.prefix + p.suffix;
    Decimal d = rounded;
    // Optional decimals drop their trailing zeros.
    while (static_cast<int>(d.fraction.size()) > p.minDecimals && !d.fraction.empty() && d.fraction.back() == '0') {
        d.fraction.pop_back();
    }
    std::string integer = d.integer;
    const auto firstNonZero = integer.find_first_not_of('0');
    // Leading zeros are removed so that minInteger alone decides how many are shown: 0.5 prints as
    // ".5" with "#.##" and as "0.5" with "0.##".
    integer = firstNonZero == std::string::npos ? std::string() : integer.substr(firstNonZero);
    if (static_cast<int>(integer.size()) < p.minInteger) {
        integer.insert(0, static_cast<std::size_t>(p.minInteger) - integer.size(), '0');
    }
    std::string out = p.prefix;
    // The sign follows the prefix, so -5 with "$0.00" prints as "$-5.00".
    if (d.negative && !d.IsZero()) out.push_back('-');
    // Grouping comes after the zero padding, so added zeros are grouped too: 7 with "0,000"
    // becomes "0,007".
    out += p.grouping ? Group(integer) : integer;
    if (!d.fraction.empty()) {
        out.push_back('.');
        out += d.fraction;
    }
    out += p.suffix;
    return out;
}

// Expects d to have been built with the same number of decimals, since the fraction is written as
// it stands. -1234.5 at two decimals gives "-1,234.50" for 'N' and "-1234.50" for 'F'.
std::string RenderStandard(const Decimal& d, char letter, int decimals) {
    std::string out;
    if (d.negative && !d.IsZero()) out.push_back('-');
    out += letter == 'N' ? Group(d.integer) : d.integer;
    if (decimals > 0) {
        out.push_back('.');
        out += d.fraction;
    }
    return out;
}

// The minus sign does not count towards the width: -42 with five digits becomes "-00042".
std::string PadDigits(std::string digits, bool negative, int minDigits) {
    if (static_cast<int>(digits.size()) < minDigits) {
        digits.insert(0, static_cast<std::size_t>(minDigits) - digits.size(), '0');
    }
    return negative ? "-" + digits : digits;
}

enum class NumKind { Integer, Floating };

// Shared entry: exactly one of the value forms is meaningful per kind.
std::string FormatAny(NumKind kind, bool negative, unsigned long long magnitude, double floating,
                      const std::string& shortest, std::string_view format) {
    // NaN and the infinities have no digits to round or pad, so they leave here with their plain
    // text whatever the format is.
    if (kind == NumKind::Floating && !std::isfinite(floating)) return shortest;
    char letter = 'G';
    int precision = -1;
    if (ParseStandard(format, letter, precision)) {
        if (letter == 'G') return shortest;
        if (letter == 'D') {
            // 'D' is meant for integers; a floating value falls back to its shortest text, so 3.5
            // with "D3" stays "3.5".
            if (kind != NumKind::Integer) return shortest;
            return PadDigits(ToText(magnitude), negative, precision < 0 ? 0 : precision);
        }
        // 'N' and 'F' show two decimals unless a precision is given.
        const int decimals = precision < 0 ? 2 : precision;
        const Decimal d = kind == NumKind::Integer ? FromInteger(magnitude, negative, decimals)
                                                   : RoundExact(floating, decimals);
        return RenderStandard(d, letter, decimals);
    }
    // The value is rounded to the most decimals the pattern allows, and RenderCustom then trims
    // optional zeros. 2.5 with "0.00#" is first 2.500 and then "2.50".
    const CustomPattern p = ParseCustom(format);
    const Decimal d = kind == NumKind::Integer ? FromInteger(magnitude, negative, p.maxDecimals)
                                               : RoundExact(floating, p.maxDecimals);
    return RenderCustom(d, p);
}

// Negating the smallest long long would overflow. Adding 1 first avoids this, and the 1 is
// returned in unsigned arithmetic: -5 becomes 4 and then 5.
unsigned long long Magnitude(long long v) {
    return v < 0 ? static_cast<unsigned long long>(-(v + 1)) + 1u : static_cast<unsigned long long>(v);
}

}  // namespace

// The result is a view into the caller's characters, so it lives no longer than they do. Text made
// only of blanks gives an empty view.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Only ASCII letters are folded; all other bytes have to match exactly.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

std::string DemangledName(const std::type_info& type) {
    int status = 0;
    char* out = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = (status == 0 && out != nullptr) ? std::string(out) : std::string(type.name());
    // The demangler allocates its result with malloc, so free is the matching release. On failure
    // the pointer is null, which free accepts.
    std::free(out);
    return name;
}

// Each "::" becomes one dot, so "A::B" turns into "A.B"; a single colon is kept.
std::string DottedTypeName(const std::type_info& type) {
    const std::string name = DemangledName(type);
    std::string dotted;
    dotted.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            dotted.push_back('.');
            ++i;
        } else {
            dotted.push_back(name[i]);
        }
    }
    return dotted;
}

std::string ToText(float value) { return ShortestText(value); }
std::string ToText(double value) { return ShortestText(value); }
std::string ToText(bool value) { return value ? "True" : "False"; }
std::string ToText(char value) { return std::string(1, value); }

std::string ToText(long long value) {
    // The longest 64-bit value takes 20 characters including the sign. to_chars adds no
    // terminator, so the string's end is taken from r.ptr.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string ToText(unsigned long long value) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

bool TryParseFloat(std::string_view text, float& value) { return ParseFloating(text, value); }
bool TryParseDouble(std::string_view text, double& value) { return ParseFloating(text, value); }
bool TryParseInt(std::string_view text, int& value) { return ParseInteger(text, value); }
bool TryParseLong(std::string_view text, long long& value) { return ParseInteger(text, value); }

std::string FormatNumber(double value, std::string_view format) {
    return FormatAny(NumKind::Floating, false, 0, value, ToText(value), format);
}

// The shortest text is made from the float before widening, which keeps 0.1f as "0.1". The
// widening itself is exact, so the rounding of decimals is unaffected.
std::string FormatNumber(float value, std::string_view format) {
    return FormatAny(NumKind::Floating, false, 0, static_cast<double>(value), ToText(value), format);
}

std::string FormatNumber(long long value, std::string_view format) {
    return FormatAny(NumKind::Integer, value < 0, Magnitude(value), 0.0, ToText(value), format);
}

std::string FormatNumber(unsigned long long value, std::string_view format) {
    return FormatAny(NumKind::Integer, false, value, 0.0, ToText(value), format);
}

// Text arguments ignore the number format. The return after the switch is reached only if kind_
// holds none of the listed values.
std::string FormatArg::Render(std::string_view numberFormat) const {
    switch (kind_) {
        case Kind::Text: return text_;
        case Kind::Signed: return FormatNumber(i_, numberFormat);
        case Kind::Unsigned: return FormatNumber(u_, numberFormat);
        case Kind::Float: return FormatNumber(f_, numberFormat);
        case Kind::Double: return FormatNumber(d_, numberFormat);
    }
    return text_;
}

// A placeholder that is malformed or names an argument that does not exist is copied to the output
// as written, not treated as an error. With 2.5 as the argument, "{0,6:F1}" gives three spaces and
// "2.5", while "{0,-6:F1}" puts the spaces after it.
std::string FormatList(std::string_view format, std::initializer_list<FormatArg> args) {
    // Limits the padding one placeholder can ask for. It also keeps the later negation of a
    // negative alignment from overflowing.
    constexpr int kMaxAlignment = 1024;
    std::string out;
    out.reserve(format.size() + 16 * args.size());
    std::size_t i = 0;
    const std::size_t n = format.size();
    while (i < n) {
        const char c = format[i];
        if (c == '}') {
            // "}}" is one brace; a lone one is kept as is.
            out.push_back('}');
            i += (i + 1 < n && format[i + 1] == '}') ? 2 : 1;
            continue;
        }
        if (c != '{') {
            out.push_back(c);
            ++i;
            continue;
        }
        if (i + 1 < n && format[i + 1] == '{') {
            out.push_back('{');
            i += 2;
            continue;
        }
        // The first closing brace ends the placeholder, so a number format cannot contain one.
        // Without any closing brace the rest of the text is copied and the loop ends.
        const std::size_t close = format.find('}', i + 1);
        if (close == std::string_view::npos) {
            out.append(format.substr(i));
            break;
        }
        const std::string_view body = format.substr(i + 1, close - i - 1);
        const std::string_view literal = format.substr(i, close - i + 1);
        i = close + 1;

        // body = index [ ',' alignment ] [ ':' format ]
        const auto colon = body.find(':');
        // The format part is split off at the colon before a comma is looked for, so the comma in
        // "{0:0,0}" belongs to the pattern and is not read as an alignment.
        const std::string_view head = body.substr(0, colon);
        const std::string_view formatPart = colon == std::string_view::npos ? std::string_view() : body.substr(colon + 1);
        const auto comma = head.find(',');
        const std::string_view indexText = Trim(head.substr(0, comma));
        const std::string_view alignText =
            comma == std::string_view::npos ? std::string_view() : Trim(head.substr(comma + 1));

        int index = -1;
        const auto ir = std::from_chars(indexText.data(), indexText.data() + indexText.size(), index);
        int alignment = 0;
        // The range check has to come before the argument is fetched below, because indexing an
        // initializer_list is unchecked. A sign is refused too: '+' is not accepted by from_chars,
        // and a negative index fails the comparison.
        bool ok = !indexText.empty() && ir.ec == std::errc() && ir.ptr == indexText.data() + indexText.size() &&
                  index >= 0 && static_cast<std::size_t>(index) < args.size();
        if (ok && comma != std::string_view::npos) {
            int parsed = 0;
            if (!ParseInteger(alignText, parsed)) ok = false;
            else alignment = std::max(-kMaxAlignment, std::min(kMaxAlignment, parsed));
        }
        if (!ok) {
            out.append(literal);
            continue;
        }
        std::string text = (args.begin() + index)->Render(formatPart);
        const auto width = static_cast<std::size_t>(alignment < 0 ? -alignment : alignment);
        // Alignment is a minimum width: longer text is kept whole and not cut.
        if (text.size() < width) {
            if (alignment > 0) text.insert(0, width - text.size(), ' ');
            else text.append(width - text.size(), ' ');
        }
        out += text;
    }
    return out;
}

}  // namespace Engine

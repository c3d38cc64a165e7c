/*
 * Turns numbers, time spans and strings into display text and adds small helpers for powers,
 * ranges, angles, colours and chance. The abbreviating functions share one suffix table, built on
 * first use and constant afterwards: float input is reduced to int, 64-bit input goes through
 * double, and both ends pick the suffix with SuffixIndex. The angle functions first reject
 * non-finite input, then cut huge angles with ReduceHugeAngle, and only then step by whole turns.
 * Apart from the table and the random draw, results depend on the arguments alone.
 */
#include "foundation/NumberFormatting.h"

#include <cmath>
#include <limits>

#include "engine/random.h"
#include "engine/text.h"

namespace HalvixGames {

namespace {

// Natural logarithm of 1000: dividing log(x) by it gives the power of 1000 in x, so 1,500,000
// gives about 2.06, cut to 2.
constexpr double kLn1000 = 6.907755278982137;
constexpr float kLn1000f = 6.9077554f;

// The table index of 1000^e, kept inside the table whatever rounding the logarithm did.
std::size_t SuffixIndex(long long e) {
    // Power 1 maps to index 0 ("k") and power 2 to index 1 ("m"). The lower limit matters at the
    // border: if the quotient for 1000 rounds to just under 1, the cast gives 0, and this still
    // selects "k".
    const long long last = static_cast<long long>(ExtensionHelpers::kAbbreviationCount);
    if (e < 1) e = 1;
    if (e > last) e = last;
    return static_cast<std::size_t>(e - 1);
}

std::string TrimDots(std::string text) {
    // Turns "123." into "123" and leaves inner dots alone, so "12.3" is unchanged. A text of dots
    // only becomes empty.
    const std::size_t first = text.find_first_not_of('.');
    if (first == std::string::npos) return {};
    const std::size_t last = text.find_last_not_of('.');
    return text.substr(first, last - first + 1);
}


// Whole turns taken off in one step for angles so large that turn-by-turn stepping would never end.
float ReduceHugeAngle(float angle) {
    // fmod keeps the sign and leaves a magnitude below 360, so callers still need their own loops
    // to reach their range. Smaller angles pass through untouched.
    if (std::fabs(angle) > 1.0e6f) return std::fmod(angle, 360.0f);
    return angle;
}

}  // namespace

const std::array<std::string, ExtensionHelpers::kAbbreviationCount>& ExtensionHelpers::CURRENCY_ABBREVATIONS() {
    static const std::array<std::string, kAbbreviationCount> table = [] {
        std::array<std::string, kAbbreviationCount> t;
        // One letter each, appended: g++ 12 warns falsely (-Wrestrict) on assigning these as literals.
        constexpr char kFirst[] = {'k', 'm', 'b', 't', 'q'};
        for (std::size_t i = 0; i < 5; ++i) t[i].push_back(kFirst[i]);
        for (std::size_t i = 5; i < kAbbreviationCount; ++i) {
            // Two-letter suffixes count like digits in base 26: i = 5 gives "aa", i = 30 gives
            // "az" and i = 31 gives "ba". The first letter stays within a to z only while n is
            // below 676.
            const std::size_t n = i - 5;
            t[i] = std::string{static_cast<char>('a' + n / 26), static_cast<char>('a' + n % 26)};
        }
        return t;
    }();
    return table;
}

// --- DoubleExtensions ---

std::string DoubleExtensions::AbbrivateNum(double num) {
    // Must come before the logarithm, because casting a NaN or infinite quotient to an integer is
    // undefined.
    if (std::isnan(num) || std::isinf(num)) return Engine::ToText(num);
    // Negative values of any size also leave here, so they never get a suffix and never reach the
    // logarithm.
    if (num < 1000.0) return Engine::FormatNumber(num, "N0");
    const auto e = static_cast<long long>(std::log(num) / kLn1000);
    const std::size_t index = SuffixIndex(e);
    // The index is zero-based, hence the + 1: 12,500 has index 0 and is divided by 1000 once,
    // giving 12.5.
    const double m = num / std::pow(1000.0, static_cast<double>(index + 1));
    std::string mantissa = Engine::Format("{0:0.00}", m);
    // Keeps at most four characters, so the number of decimals shrinks as the whole part grows:
    // 1.5 gives "1.50", 12.5 gives "12.5", and 123.4 gives "123.", whose dot TrimDots then
    // removes.
    if (mantissa.size() > 4) mantissa.resize(4);
    return Engine::Format("{0}{1}", TrimDots(std::move(mantissa)), ExtensionHelpers::CURRENCY_ABBREVATIONS()[index]);
}

std::string DoubleExtensions::ToIntString(double num) {
    std::string text = Engine::FormatNumber(num, "#");
    // The "#" pattern demands no digit, so a value that rounds to zero can come out blank; it is
    // shown as "0" instead.
    return Engine::IsBlank(text) ? std::string("0") : text;
}

double DoubleExtensions::Pow(double val, int pow) {
    // The exponent is a count of multiplications, so zero or a negative one gives 1.
    double result = 1.0;
    for (int i = 0; i < pow; ++i) result *= val;
    return result;
}

double DoubleExtensions::Clamp(double val, double min, double max) {
    // NaN fails both comparisons and is returned as it is.
    if (val < min) return min;
    if (val > max) return max;
    return val;
}

// --- IntegerExtensions ---

std::string IntegerExtensions::GetOrderText(int index) {
    // The teens are tested before the last digit because 11, 12 and 13 would otherwise get "st",
    // "nd" and "rd". So 111 gives "111th" while 121 gives "121st". A negative index has a negative
    // remainder, matches no case and gets "th".
    const int hundreds = index % 100;
    if (hundreds >= 11 && hundreds <= 19) return Engine::Format("{0}th", index);
    switch (hundreds % 10) {
        case 1: return Engine::Format("{0}st", index);
        case 2: return Engine::Format("{0}nd", index);
        case 3: return Engine::Format("{0}rd", index);
        default: return Engine::Format("{0}th", index);
    }
}

std::string IntegerExtensions::AbbrivateNum(int num) {
    // Negative numbers also return here, as plain digits.
    if (num < 1000) return Engine::ToText(num);
    const float value = static_cast<float>(num);
    const auto e = static_cast<long long>(std::log(value) / kLn1000f);
    const std::size_t index = SuffixIndex(e);
    float scale = 1.0f;
    // Runs index + 1 times: 1,234,567 has index 1, so the scale becomes 1,000,000 and the text
    // "1.23m".
    for (std::size_t i = 0; i <= index; ++i) scale *= 1000.0f;
    const float m = value / scale;
    // Two decimals are kept whatever the size, unlike in the double version: 12,500 gives "12.50k"
    // here and "12.5k" there.
    return Engine::Format("{0:0.00}{1}", m, ExtensionHelpers::CURRENCY_ABBREVATIONS()[index]);
}

std::string IntegerExtensions::AbbrivateNum(std::uint64_t num) {
    if (num < 1000) return Engine::ToText(static_cast<unsigned long long>(num));
    // Above 2^53 the conversion may round the number, which is far below the few digits that are
    // shown.
    return DoubleExtensions::AbbrivateNum(static_cast<double>(num));
}

std::vector<int> IntegerExtensions::AddRange(const std::vector<int>& a, const std::vector<int>& b) {
    std::vector<int> out;
    // The result holds a first and then b, with order and duplicates kept; both inputs stay
    // unchanged.
    out.reserve(a.size() + b.size());
    out.insert(out.end(), a.begin(), a.end());
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

bool IntegerExtensions::Between(int x, int min, int max, bool inclusive) {
    // The bounds must be in order: with min above max the result is false for every x. The float
    // version sorts its bounds first.
    return inclusive ? (min <= x && x <= max) : (min < x && x < max);
}

int IntegerExtensions::Pow(int val, int pow) {
    // Unsigned arithmetic wraps where signed overflow would be undefined.
    std::uint32_t result = 1;
    // A negative base works too, since the wrapped product converts back: -2 to the power 3 gives
    // -8. Results beyond 32 bits keep the low bits, so 10 to the power 10 gives 1410065408.
    const auto factor = static_cast<std::uint32_t>(val);
    for (int i = 0; i < pow; ++i) result *= factor;
    return static_cast<int>(result);
}

Engine::Color IntegerExtensions::ToColor(std::uint32_t colorCode) {
    const auto channel = [colorCode](int shift) {
        // Each byte is mapped from 0..255 to 0..1, the top byte filling the first colour
        // component. 0xFF8000FF gives 1, about 0.5, 0 and 1.
        return static_cast<float>((colorCode >> shift) & 0xFFu) / 255.0f;
    };
    return {channel(24), channel(16), channel(8), channel(0)};
}

// The cast keeps the bit pattern, so a code with its top bit set, negative as a signed integer,
// gives the same colour as its unsigned form.
Engine::Color IntegerExtensions::ToColor(std::int32_t colorCode) { return ToColor(static_cast<std::uint32_t>(colorCode)); }

// --- FloatExtensions ---

bool FloatExtensions::IsClockwise(float angle1, float angle2) {
    // The sign of the shorter turn decides: from 350 to 10 the difference is -340, which becomes
    // 20 and gives true. Equal angles give false. A half turn is not folded, so a difference of
    // 180 gives true and -180 gives false.
    float d = angle2 - angle1;
    if (!std::isfinite(d)) return false;
    d = ReduceHugeAngle(d);
    while (d > 180.0f) d -= 360.0f;
    while (d < -180.0f) d += 360.0f;
    return d > 0.0f;
}

std::string FloatExtensions::AbbrivateNum(float num) {
    if (!std::isfinite(num)) return Engine::ToText(num);
    // Rounds down, not toward zero, so -0.5 becomes -1. The work is done in double because it
    // holds both int limits exactly.
    const double whole = std::floor(static_cast<double>(num));
    int value = 0;
    // Casting a value outside the int range is undefined, so it is held at the nearest limit: 3e9
    // is shown as "2.15b".
    if (whole >= static_cast<double>(std::numeric_limits<int>::max()))
        value = std::numeric_limits<int>::max();
    else if (whole <= static_cast<double>(std::numeric_limits<int>::min()))
        value = std::numeric_limits<int>::min();
    else
        value = static_cast<int>(whole);
    return IntegerExtensions::AbbrivateNum(value);
}

std::string FloatExtensions::ToIntString(float num) {
    std::string text = Engine::FormatNumber(num, "#");
    return Engine::IsBlank(text) ? std::string("0") : text;
}

bool FloatExtensions::Between(float x, float min, float max, bool inclusive) {
    // The bounds may come in either order.
    const float lo = min < max ? min : max;
    const float hi = min < max ? max : min;
    return inclusive ? (lo <= x && x <= hi) : (lo < x && x < hi);
}

float FloatExtensions::ToAngle180(float angle) {
    // Infinity minus 360 is still infinity, so the loops below would never end for it.
    if (!std::isfinite(angle)) return angle;
    angle = ReduceHugeAngle(angle);
    while (angle < -180.0f) angle += 360.0f;
    while (angle > 180.0f) angle -= 360.0f;
    // Both ends of the range are possible results: 540 ends at 180 and -540 at -180, although they
    // are the same direction.
    return angle;
}

float FloatExtensions::ToAngle360(float angle) {
    if (!std::isfinite(angle)) return angle;
    angle = ReduceHugeAngle(angle);
    while (angle < 0.0f) angle += 360.0f;
    while (angle > 360.0f) angle -= 360.0f;
    // Both 0 and 360 can be returned: -360 ends at 0 but 720 ends at 360. An angle of -90 gives
    // 270.
    return angle;
}

float FloatExtensions::Pow(float val, int pow) {
    float result = 1.0f;
    for (int i = 0; i < pow; ++i) result *= val;
    return result;
}

Engine::Vector2 FloatExtensions::DegreeToDirection(float deg) {
    // Converts degrees to radians. Angle 0 points along the first axis and 90 along the second, up
    // to rounding.
    const float r = deg * 0.017453292f;
    return {std::cos(r), std::sin(r)};
}

double FloatExtensions::Lerp(float t, double start, double end) {
    // Clamping keeps t outside 0..1 from running past either end.
    const double k = static_cast<double>(Engine::Mathf::Clamp01(t));
    return start + (end - start) * k;
}

bool FloatExtensions::RandomChance(float numerator, float denominator) {
    // With 25 and 100 the draw succeeds about one time in four. A numerator at or above a positive
    // denominator always succeeds.
    return numerator >= Engine::Random::Range(0.0f, denominator);
}

// --- TimeSpanExtensions ---

std::string TimeSpanExtensions::TimeFormat(Engine::TimeSpan span, bool isShort) {
    // Shows the largest unit and the one below it, even when the lower one is zero: 26 hours give
    // "1d 2h" in short form and exactly one hour gives "1h 0m". Hours(), Minutes() and Seconds()
    // are the parts left over within the larger unit, not totals.
    if (span.TotalDays() >= 1.0) {
        const auto days = static_cast<long long>(span.TotalDays());
        return Engine::Format(isShort ? "{0}d {1}h" : "{0}d {1}hr", days, span.Hours());
    }
    if (span.Hours() > 0) return Engine::Format(isShort ? "{0}h {1}m" : "{0}hr {1}min", span.Hours(), span.Minutes());
    if (span.Minutes() > 0)
        return Engine::Format(isShort ? "{0}m {1}s" : "{0}min {1}sec", span.Minutes(), span.Seconds());
    return Engine::Format(isShort ? "{0}s" : "{0}sec", span.Seconds());
}

std::string TimeSpanExtensions::TimeFormatSingleElement(Engine::TimeSpan span) {
    const double totalDays = span.TotalDays();
    if (totalDays >= 1.0) {
        const auto days = static_cast<long long>(totalDays);
        return Engine::Format(totalDays <= 1.100000023841858 ? "{0} day" : "{0} days", days);
    }
    // The remainder is dropped, not rounded: 1 hour 59 minutes gives "1 hour".
    if (span.Hours() > 0) return Engine::Format(span.Hours() == 1 ? "{0} hour" : "{0} hours", span.Hours());
    if (span.Minutes() > 0) return Engine::Format(span.Minutes() == 1 ? "{0} minute" : "{0} minutes", span.Minutes());
    return Engine::Format("{0} seconds", span.Seconds());
}

std::string TimeSpanExtensions::TimeFormatSingleElementShort(Engine::TimeSpan span) {
    if (span.Days() > 0) return Engine::Format("{0}{1}", span.Days(), "d");
    if (span.Hours() > 0) return Engine::Format("{0}{1}", span.Hours(), "h");
    if (span.Minutes() > 0) return Engine::Format("{0}{1}", span.Minutes(), "m");
    if (span.Seconds() > 0) return Engine::Format("{0}{1}", span.Seconds(), "s");
    // Reached when no part is positive, as for a span under one second; the text is a bare "0"
    // without a unit.
    return Engine::Format("{0}{1}", 0, "");
}

std::string TimeSpanExtensions::ShortTimeFormatColon(Engine::TimeSpan span) {
    return Engine::Format("{0}:{1}", span.TotalMinutes(), span.Seconds());
}

// --- DateTimeExtensions ---

Engine::TimeSpan DateTimeExtensions::TimeRemaining(Engine::DateTime utcTimestamp) {
    return Engine::Clock::UtcNow() - utcTimestamp;
}

// --- StringExtensions ---

namespace {

// Length of the UTF-8 white-space character at the start of text, or 0. The set is that of a "\s" in a
// Unicode regular expression: the ASCII controls \t \n \v \f \r, U+0085 and every space, line and
// paragraph separator (U+0020, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
std::size_t WhiteSpaceLength(std::string_view text) {
    // The text must not be empty, since its first byte is read unconditionally. Bytes are compared
    // unsigned because those above 0x7F may be negative as char.
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char c = b(0);
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
    if (c == 0xC2 && text.size() >= 2 && (b(1) == 0x85 || b(1) == 0xA0)) return 2;
    // The characters tested below take three bytes, so shorter text must stop here before b(2) is
    // read.
    if (text.size() < 3) return 0;
    if (c == 0xE1 && b(1) == 0x9A && b(2) == 0x80) return 3;  // U+1680
    // U+2000 to U+200A are E2 80 80 to E2 80 8A. Only the upper limit is tested because a UTF-8
    // continuation byte is never below 0x80.
    if (c == 0xE2 && b(1) == 0x80 && (b(2) <= 0x8A || b(2) == 0xA8 || b(2) == 0xA9 || b(2) == 0xAF)) return 3;
    if (c == 0xE2 && b(1) == 0x81 && b(2) == 0x9F) return 3;  // U+205F
    if (c == 0xE3 && b(1) == 0x80 && b(2) == 0x80) return 3;  // U+3000
    return 0;
}

}  // namespace

std::string StringExtensions::RemoveAllWhiteSpaces(std::string_view str) {
    std::string out;
    out.reserve(str.size());
    for (std::size_t i = 0; i < str.size();) {
        if (const std::size_t n = WhiteSpaceLength(str.substr(i))) {
            i += n;
            continue;
        }
        // Copying byte by byte keeps longer characters whole, because in valid UTF-8 a lead byte
        // never occurs inside another character.
        out.push_back(str[i]);
        ++i;
    }
    return out;
}

std::string StringExtensions::EscapeURL(std::string_view url) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Worst case: each byte becomes a percent sign and two hex digits.
    out.reserve(url.size() * 3);
    for (char ch : url) {
        const auto c = static_cast<unsigned char>(ch);
        // Only letters, digits and these four marks are kept. Slashes, colons and question marks
        // are escaped too, so this suits a single part of a URL, not a complete one.
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '_' || c == '.' || c == '~';
        if (keep) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            // The high half of the byte comes first, so a space (0x20) becomes "%20". Characters
            // outside ASCII are escaped per byte: U+00E9 becomes "%C3%A9".
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0F]);
        }
    }
    return out;
}

}  // namespace HalvixGames

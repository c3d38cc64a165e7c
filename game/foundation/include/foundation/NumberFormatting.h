#pragma once
// Number, time and text formatting shared by all game code: large amounts abbreviated with a suffix
// ("1.50k"), ordinals, whole-number texts, time-span texts, angle and range arithmetic, packed colour
// codes and the two text clean-ups that build storage keys.
//
// Every text goes through the engine's invariant formatter (Engine::FormatNumber / Engine::Format), so
// the digits are the same on every device: ',' groups, '.' decimal point, halves rounded away from zero.
// Everything here is pure apart from the draws from the engine's shared random generator where noted;
// all of it is main-thread and callback-safe.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/application.h"
#include "engine/math.h"

namespace HalvixGames {

/// The suffix table of the abbreviation: entry e - 1 is the suffix of amounts of 1000^e.
struct ExtensionHelpers {
    static constexpr std::string_view kTypeName = "HalvixGames.ExtensionHelpers";
    static constexpr std::size_t kAbbreviationCount = 681;
    /// "k", "m", "b", "t", "q", then "aa" .. "zz" (first letter major). Built once, on first use.
    static const std::array<std::string, kAbbreviationCount>& CURRENCY_ABBREVATIONS();
};

struct DoubleExtensions {
    static constexpr std::string_view kTypeName = "HalvixGames.DoubleExtensions";
    /// Below 1000: "N0" text (groups, no decimals). From 1000: three significant digits of the mantissa
    /// followed by the suffix of its power of 1000 (1500 -> "1.50k", 123456 -> "123k"). Non-finite
    /// amounts print as their plain text ("NaN", "Infinity", "-Infinity").
    static std::string AbbrivateNum(double num);
    /// Custom format "#" (no decimals, no leading zero); an empty result becomes "0".
    static std::string ToIntString(double num);
    /// val multiplied pow times; 1 when pow is 0 or less.
    static double Pow(double val, int pow);
    /// min below min, max above max, else val.
    static double Clamp(double val, double min, double max);
};

struct IntegerExtensions {
    static constexpr std::string_view kTypeName = "HalvixGames.IntegerExtensions";
    /// "1st", "2nd", "3rd", "4th", "11th" .. "19th", "21st", "112th", "0th".
    static std::string GetOrderText(int index);
    /// Single-precision abbreviation: below 1000 the plain digits; otherwise "{0:0.00}{1}" of the mantissa
    /// and suffix, uncut (12345 -> "12.35k", 999999 -> "1000.00k").
    static std::string AbbrivateNum(int num);
    /// Below 1000 the plain digits; otherwise DoubleExtensions::AbbrivateNum of the amount.
    static std::string AbbrivateNum(std::uint64_t num);
    /// A new array: a followed by b.
    static std::vector<int> AddRange(const std::vector<int>& a, const std::vector<int>& b);
    /// inclusive: min <= x <= max; otherwise min < x < max.
    static bool Between(int x, int min, int max, bool inclusive);
    /// val multiplied pow times with 32-bit wrap-around; 1 when pow is 0 or less.
    static int Pow(int val, int pow);
    /// 0xRRGGBBAA, each byte / 255.
    static Engine::Color ToColor(std::uint32_t colorCode);
    /// The same 32 bits as ToColor(uint).
    static Engine::Color ToColor(std::int32_t colorCode);
};

struct FloatExtensions {
    static constexpr std::string_view kTypeName = "HalvixGames.FloatExtensions";
    /// True when angle2 lies clockwise-positive of angle1 after wrapping the difference into (-180, 180].
    /// Non-finite angles give false.
    static bool IsClockwise(float angle1, float angle2);
    /// IntegerExtensions::AbbrivateNum of the largest whole number not above num (saturated to the int
    /// range); non-finite amounts print as their plain text.
    static std::string AbbrivateNum(float num);
    /// As DoubleExtensions::ToIntString.
    static std::string ToIntString(float num);
    /// The bounds are put in order first, then tested as for int.
    static bool Between(float x, float min, float max, bool inclusive);
    /// Into [-180, 180] by whole turns. Non-finite angles come back unchanged.
    static float ToAngle180(float angle);
    /// Into [0, 360] by whole turns. Non-finite angles come back unchanged.
    static float ToAngle360(float angle);
    /// val multiplied pow times in single precision; 1 when pow is 0 or less.
    static float Pow(float val, int pow);
    /// (cos r, sin r), r = deg x 0.017453292.
    static Engine::Vector2 DegreeToDirection(float deg);
    /// start + (end - start) x t, t clamped to 0..1 first.
    static double Lerp(float t, double start, double end);
    /// numerator >= a float draw in [0, denominator] from the engine's shared generator (one draw).
    static bool RandomChance(float numerator, float denominator);
};

struct TimeSpanExtensions {
    static constexpr std::string_view kTypeName = "HalvixGames.TimeSpanExtensions";
    /// "1d 2h" / "1h 5m" / "1m 30s" / "30s" (long: "1d 2hr", "1hr 5min", "1min 30sec", "30sec").
    static std::string TimeFormat(Engine::TimeSpan span, bool isShort);
    /// "1 day" (up to 1.1 days) / "N days" / "N hour(s)" / "N minute(s)" / "N seconds".
    static std::string TimeFormatSingleElement(Engine::TimeSpan span);
    /// The first non-zero part with its letter ("2d", "5h", "3m", "7s"); "0" for a zero span.
    static std::string TimeFormatSingleElementShort(Engine::TimeSpan span);
    /// "{total minutes}:{seconds part}" (90 s -> "1.5:30").
    static std::string ShortTimeFormatColon(Engine::TimeSpan span);
};

struct DateTimeExtensions {
    static constexpr std::string_view kTypeName = "HalvixGames.DateTimeExtensions";
    /// The current UTC time (a wall-clock fact) minus utcTimestamp.
    static Engine::TimeSpan TimeRemaining(Engine::DateTime utcTimestamp);
};

struct StringExtensions {
    static constexpr std::string_view kTypeName = "HalvixGames.StringExtensions";
    /// Every white-space character removed.
    static std::string RemoveAllWhiteSpaces(std::string_view str);
    /// Percent-escaped UTF-8 bytes: letters, digits and "-_.~" stay, everything else becomes "%XX"
    /// (upper-case hex); a space becomes "%20".
    static std::string EscapeURL(std::string_view url);
};

}  // namespace HalvixGames

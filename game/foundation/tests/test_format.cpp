// Number abbreviation (suffix table ends, rounding, both precisions), ordinals, whole-number texts,
// time-span texts, angle wrapping, packed colours and the storage-key text clean-ups.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/application.h"
#include "engine/random.h"
#include "foundation/NumberFormatting.h"

using namespace HalvixGames;

namespace {
// Checks number, time and text conversions against literal results, mostly as tables run through
// one assertion. The int, float and double helpers differ in rounding and decimals (12345 gives
// 12.35k as an int but 12.3k as a double), so each is pinned separately. The powers of 1000 for
// the suffix tests are built by repeated multiplication from 1.0, and the power e belongs to
// suffix position e - 1. Only the chance test uses the shared random state, which it saves and
// rewinds.
double PowerOf1000(int e) {
    double v = 1.0;
    for (int i = 0; i < e; ++i) v *= 1000.0;
    return v;
}
}  // namespace

TEST(HalvixFormatSuffixTable, EndsAndLetterPairs) {
    const auto& t = ExtensionHelpers::CURRENCY_ABBREVATIONS();
    // Five single letters and 26 * 26 = 676 pairs make 681. This is an ASSERT because the fixed
    // indexes below would read out of bounds in a shorter table.
    ASSERT_EQ(t.size(), 681u);
    EXPECT_EQ(t[0], "k");
    EXPECT_EQ(t[4], "q");
    EXPECT_EQ(t[5], "aa");
    // Pairs start at index 5, so "az" is at 5 + 25 = 30, "ba" at 31 and "zz" at 5 + 675 = 680.
    EXPECT_EQ(t[30], "az");
    EXPECT_EQ(t[31], "ba");
    EXPECT_EQ(t[680], "zz");
    // Every pair appears once, in alphabetical order.
    for (std::size_t i = 6; i < t.size(); ++i) EXPECT_LT(t[i - 1], t[i]) << i;
}

TEST(HalvixFormatAbbreviation, DoublePrecision) {
    struct Case {
        double num;
        const char* text;
    };
    // From 1000 on, the text keeps three significant digits: 1.50k, 12.3k, 123k. The suffix is
    // chosen before rounding, so 999999 is 999.999 thousands and prints as 1000k, not 1.00m.
    // Negative amounts get no suffix, however large they are.
    const std::vector<Case> cases = {
        {0, "0"},
        {999, "999"},
        {999.5, "1,000"},  // below 1000 prints "N0", halves away from zero
        {-1234567, "-1,234,567"},
        {1000, "1.00k"},
        {1500, "1.50k"},
        {12345, "12.3k"},
        {123456, "123k"},
        {999999, "1000k"},
        {1234567, "1.23m"},
        {2.5e9, "2.50b"},
        {1e12, "1.00t"},
        {1e15, "1.00q"},
        {1e18, "1.00aa"},
        {1e21, "1.00ab"},
    };
    for (const Case& c : cases) EXPECT_EQ(DoubleExtensions::AbbrivateNum(c.num), c.text) << c.num;
}

TEST(HalvixFormatAbbreviation, SuffixFollowsTablePositions) {
    // 1000^31 is the last "a" pair, 1000^32 the first "b" pair; the largest doubles stay inside the table.
    EXPECT_EQ(DoubleExtensions::AbbrivateNum(PowerOf1000(6)), "1.00aa");
    EXPECT_EQ(DoubleExtensions::AbbrivateNum(PowerOf1000(31)), "1.00az");
    EXPECT_EQ(DoubleExtensions::AbbrivateNum(PowerOf1000(32)), "1.00ba");
    const std::string max = DoubleExtensions::AbbrivateNum(std::numeric_limits<double>::max());
    // The largest double is about 1.8e308, which lies between 1000^102 and 1000^103, so it uses
    // entry 101, far from the end of the table.
    EXPECT_EQ(max, "179" + ExtensionHelpers::CURRENCY_ABBREVATIONS()[101]);
    // 102 is the last usable power, since 1000^103 = 1e309 would overflow to infinity. Products
    // beyond 1000^7 are no longer exact doubles, so this also requires that small errors do not
    // drop a power to the previous suffix.
    for (int e = 1; e <= 102; ++e)
        EXPECT_EQ(DoubleExtensions::AbbrivateNum(PowerOf1000(e)), "1.00" + ExtensionHelpers::CURRENCY_ABBREVATIONS()[e - 1])
            << e;
}

// These values have no place in the suffix table: NaN fails every ordered comparison, and infinity
// stays infinite however often it is divided by 1000.
TEST(HalvixFormatAbbreviation, NonFiniteAmountsPrintPlainText) {
    EXPECT_EQ(DoubleExtensions::AbbrivateNum(std::numeric_limits<double>::quiet_NaN()), "NaN");
    EXPECT_EQ(DoubleExtensions::AbbrivateNum(std::numeric_limits<double>::infinity()), "Infinity");
    EXPECT_EQ(DoubleExtensions::AbbrivateNum(-std::numeric_limits<double>::infinity()), "-Infinity");
    EXPECT_EQ(FloatExtensions::AbbrivateNum(std::numeric_limits<float>::quiet_NaN()), "NaN");
}

TEST(HalvixFormatAbbreviation, SinglePrecisionAndOtherKinds) {
    struct Case {
        int num;
        const char* text;
    };
    // Ints keep two decimals at every size, so 12345 gives 12.35k and 123456 gives 123.46k.
    // Negative numbers print without suffix and without the thousands separators of the double
    // form.
    const std::vector<Case> cases = {
        {-5000, "-5000"},   {0, "0"},          {999, "999"},          {1000, "1.00k"},
        {1500, "1.50k"},    {12345, "12.35k"}, {123456, "123.46k"},   {999999, "1000.00k"},
        {1000000, "1.00m"}, {std::numeric_limits<int>::max(), "2.15b"},
    };
    for (const Case& c : cases) EXPECT_EQ(IntegerExtensions::AbbrivateNum(c.num), c.text) << c.num;

    // The unsigned 64-bit overload follows the double rules, hence 12.3k. Its largest value is
    // about 18.4 * 1000^6, and the sixth suffix is "aa".
    EXPECT_EQ(IntegerExtensions::AbbrivateNum(std::uint64_t{999}), "999");
    EXPECT_EQ(IntegerExtensions::AbbrivateNum(std::uint64_t{12345}), "12.3k");
    EXPECT_EQ(IntegerExtensions::AbbrivateNum(std::numeric_limits<std::uint64_t>::max()), "18.4aa");
    // The float form takes the whole number below and the single-precision rules.
    EXPECT_EQ(FloatExtensions::AbbrivateNum(1500.9f), "1.50k");
    // The fraction is dropped before formatting, so 999.99 stays 999, whereas the double form
    // rounds 999.5 up to 1,000.
    EXPECT_EQ(FloatExtensions::AbbrivateNum(999.99f), "999");
    EXPECT_EQ(FloatExtensions::AbbrivateNum(1e20f), "2.15b");  // saturates to the int range
}

TEST(HalvixFormatText, OrdinalsAndWholeNumbers) {
    // 11, 12 and 13 take "th" in every hundred, so 111 gives "111th" although it ends in 1, while
    // 101 gives "101st". Zero and -1 take the plain "th" as well.
    const std::vector<std::pair<int, const char*>> ordinals = {
        {0, "0th"},    {1, "1st"},   {2, "2nd"},     {3, "3rd"},     {4, "4th"},    {11, "11th"},
        {12, "12th"},  {13, "13th"}, {19, "19th"},   {21, "21st"},   {22, "22nd"},  {101, "101st"},
        {111, "111th"}, {112, "112th"}, {1003, "1003rd"}, {-1, "-1th"},
    };
    for (const auto& [index, text] : ordinals) EXPECT_EQ(IntegerExtensions::GetOrderText(index), text) << index;

    // Values that round to zero print "0", without a minus sign for -0.4. Halves round away from
    // zero, and no separators are added, so 1234.5 gives "1235".
    EXPECT_EQ(DoubleExtensions::ToIntString(0.4), "0");
    EXPECT_EQ(DoubleExtensions::ToIntString(0.0), "0");
    EXPECT_EQ(DoubleExtensions::ToIntString(-0.4), "0");
    EXPECT_EQ(DoubleExtensions::ToIntString(1234.5), "1235");
    EXPECT_EQ(FloatExtensions::ToIntString(2.5f), "3");
}

TEST(HalvixFormatArithmetic, PowersClampsAndRanges) {
    EXPECT_EQ(IntegerExtensions::Pow(3, 4), 81);
    // An exponent of zero or less gives 1, also for the float form below, where 2 to the -1 is 1
    // and not 0.5.
    EXPECT_EQ(IntegerExtensions::Pow(7, 0), 1);
    EXPECT_EQ(IntegerExtensions::Pow(7, -2), 1);
    EXPECT_EQ(IntegerExtensions::Pow(2, 32), 0);           // wraps
    // 3^20 is 3486784401, and taking away 2^32 leaves -808182895. Signed overflow is undefined in
    // C++, so the multiplication must be done on unsigned values to get this result reliably.
    EXPECT_EQ(IntegerExtensions::Pow(3, 20), -808182895);  // 3^20 mod 2^32, read as a signed int
    EXPECT_EQ(IntegerExtensions::Pow(3, 21), 1870418611);
    EXPECT_DOUBLE_EQ(DoubleExtensions::Pow(1.5, 3), 3.375);
    EXPECT_FLOAT_EQ(FloatExtensions::Pow(2.0f, -1), 1.0f);
    EXPECT_DOUBLE_EQ(DoubleExtensions::Clamp(5, 0, 3), 3);
    EXPECT_DOUBLE_EQ(DoubleExtensions::Clamp(-5, 0, 3), 0);

    // The last argument decides whether a value equal to a bound counts as between.
    EXPECT_TRUE(IntegerExtensions::Between(3, 3, 5, true));
    EXPECT_FALSE(IntegerExtensions::Between(3, 3, 5, false));
    EXPECT_TRUE(FloatExtensions::Between(4.0f, 5.0f, 3.0f, false));  // bounds in reverse order
    EXPECT_TRUE(FloatExtensions::Between(5.0f, 5.0f, 3.0f, true));
    EXPECT_FALSE(FloatExtensions::Between(5.0f, 5.0f, 3.0f, false));

    EXPECT_EQ(IntegerExtensions::AddRange({1, 2}, {3}), (std::vector<int>{1, 2, 3}));
    // The factor is limited to 1, so 2 gives the end value 20 and not 30; a factor of 0.25 gives
    // 10 + 0.25 * 10 = 12.5.
    EXPECT_DOUBLE_EQ(FloatExtensions::Lerp(2.0f, 10.0, 20.0), 20.0);
    EXPECT_DOUBLE_EQ(FloatExtensions::Lerp(0.25f, 10.0, 20.0), 12.5);
}

TEST(HalvixFormatArithmetic, AnglesWrapAndTolerateExtremes) {
    // One turn is taken off: 190 - 360 = -170. For -540 one turn is added, and the result stays at
    // -180 without flipping to 180.
    EXPECT_FLOAT_EQ(FloatExtensions::ToAngle180(190.0f), -170.0f);
    EXPECT_FLOAT_EQ(FloatExtensions::ToAngle180(-540.0f), -180.0f);
    EXPECT_FLOAT_EQ(FloatExtensions::ToAngle360(-30.0f), 330.0f);
    // 360 is kept and not turned into 0, so both ends belong to the range; 725 loses two turns and
    // gives 5.
    EXPECT_FLOAT_EQ(FloatExtensions::ToAngle360(360.0f), 360.0f);
    EXPECT_FLOAT_EQ(FloatExtensions::ToAngle360(725.0f), 5.0f);
    EXPECT_TRUE(FloatExtensions::IsClockwise(10.0f, 20.0f));
    EXPECT_FALSE(FloatExtensions::IsClockwise(20.0f, 10.0f));
    // The raw difference is 380, and one turn less leaves +20, so the target counts as ahead.
    EXPECT_TRUE(FloatExtensions::IsClockwise(350.0f, 730.0f));  // 20 degrees ahead after wrapping
    // Huge and infinite angles end (stepping turn by turn would never finish).
    const float huge = FloatExtensions::ToAngle180(1e30f);
    // Near 1e30 neighbouring floats are far more than 360 apart, so subtracting a turn changes
    // nothing and the exact remainder has little meaning. Only the range is checked.
    EXPECT_GE(huge, -180.0f);
    EXPECT_LE(huge, 180.0f);
    // Infinity has no remainder and is returned as it is; as a target in IsClockwise it gives
    // false.
    EXPECT_EQ(FloatExtensions::ToAngle360(std::numeric_limits<float>::infinity()), std::numeric_limits<float>::infinity());
    EXPECT_FALSE(FloatExtensions::IsClockwise(0.0f, std::numeric_limits<float>::infinity()));
    const Engine::Vector2 up = FloatExtensions::DegreeToDirection(90.0f);
    EXPECT_NEAR(up.x, 0.0f, 1e-6f);
    EXPECT_NEAR(up.y, 1.0f, 1e-6f);
}

TEST(HalvixFormatArithmetic, PackedColoursAndChance) {
    // The bytes are red, green, blue and alpha from the highest down: FF, 80, 00, FF. Green is
    // 0x80 = 128 out of 255.
    const Engine::Color c = IntegerExtensions::ToColor(0xFF8000FFu);
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_FLOAT_EQ(c.g, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(c.b, 0.0f);
    EXPECT_FLOAT_EQ(c.a, 1.0f);
    // The same bits as a signed int are negative, so the overload must not let the sign spread
    // into the channels when it shifts.
    const Engine::Color same = IntegerExtensions::ToColor(static_cast<std::int32_t>(0xFF8000FFu));
    EXPECT_EQ(same, c);

    Engine::Random::InitState(42);
    const Engine::Random::State before = Engine::Random::state();
    // A draw never exceeds 10, so a chance of 10 succeeds even on the highest draw, and -1 fails
    // even on a draw of 0.
    EXPECT_TRUE(FloatExtensions::RandomChance(10.0f, 10.0f));  // both ends of the draw are included
    EXPECT_FALSE(FloatExtensions::RandomChance(-1.0f, 10.0f));
    Engine::Random::SetState(before);
    // Read the coming draw, then rewind so that RandomChance meets the same number. Passing that
    // number as the chance tests the exact tie, which a plain > would reject.
    const float draw = Engine::Random::Range(0.0f, 10.0f);
    Engine::Random::SetState(before);
    EXPECT_EQ(FloatExtensions::RandomChance(draw, 10.0f), true);  // exactly one draw, compared with >=
}

TEST(HalvixFormatTime, SpanTexts) {
    using Engine::TimeSpan;
    struct Case {
        TimeSpan span;
        const char* shortText;
        const char* longText;
    };
    // At most two neighbouring units are shown, starting from the largest that is not zero: 65
    // minutes give hours and minutes, 3.5 days give days and hours. Zero still prints a seconds
    // part.
    const std::vector<Case> cases = {
        {TimeSpan::FromSeconds(0), "0s", "0sec"},
        {TimeSpan::FromSeconds(45), "45s", "45sec"},
        {TimeSpan::FromSeconds(90), "1m 30s", "1min 30sec"},
        {TimeSpan::FromMinutes(65), "1h 5m", "1hr 5min"},
        {TimeSpan::FromHours(26), "1d 2h", "1d 2hr"},
        {TimeSpan::FromDays(3.5), "3d 12h", "3d 12hr"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TimeSpanExtensions::TimeFormat(c.span, true), c.shortText);
        EXPECT_EQ(TimeSpanExtensions::TimeFormat(c.span, false), c.longText);
    }

    // Only the largest unit is printed, cut down to whole units: 150 seconds give 2 minutes and 90
    // minutes give 1 hour.
    const std::vector<std::pair<TimeSpan, const char*>> single = {
        {TimeSpan::FromDays(1.05), "1 day"},   {TimeSpan::FromDays(1.5), "1 days"},
        {TimeSpan::FromDays(3), "3 days"},     {TimeSpan::FromMinutes(90), "1 hour"},
        {TimeSpan::FromHours(5), "5 hours"},   {TimeSpan::FromSeconds(60), "1 minute"},
        {TimeSpan::FromSeconds(150), "2 minutes"}, {TimeSpan::FromSeconds(1), "1 seconds"},
    };
    for (const auto& [span, text] : single) EXPECT_EQ(TimeSpanExtensions::TimeFormatSingleElement(span), text);

    // Zero and negative spans print a bare "0" without a unit. Otherwise the remainder is dropped,
    // so 3 minutes 7 seconds gives "3m".
    const std::vector<std::pair<TimeSpan, const char*>> compact = {
        {TimeSpan(), "0"},
        {TimeSpan::FromSeconds(-5), "0"},
        {TimeSpan::FromSeconds(7), "7s"},
        {TimeSpan::FromSeconds(3 * 60 + 7), "3m"},
        {TimeSpan::FromHours(5.5), "5h"},
        {TimeSpan::FromDays(2.5), "2d"},
    };
    for (const auto& [span, text] : compact) EXPECT_EQ(TimeSpanExtensions::TimeFormatSingleElementShort(span), text);

    EXPECT_EQ(TimeSpanExtensions::ShortTimeFormatColon(TimeSpan::FromSeconds(90)), "1.5:30");
}

TEST(HalvixFormatText, StorageKeyCleanUps) {
    // White space goes from the middle as well as the ends, and a run of two spaces leaves nothing
    // behind.
    EXPECT_EQ(StringExtensions::RemoveAllWhiteSpaces(" Pink  Hair\tBow\n"), "PinkHairBow");
    // Every Unicode white-space run goes, in UTF-8; other characters, multi-byte ones too, stay.
    const std::pair<std::string, std::string> unicode[] = {
        {"Pink\u00A0Hair", "PinkHair"},                  // no-break space
        {"Pink\u2003\u2009Hair\u3000", "PinkHair"},      // em, thin and ideographic spaces
        {"a\u0085b\u2028c\u2029d\u202Fe\u205Ff\u1680g", "abcdefg"},
        {"\u00E9t\u00E9 \u2014 \u200Bx", "\u00E9t\u00E9\u2014\u200Bx"},  // the dash and zero-width space stay
        {"\xC2", "\xC2"},                                // a cut-off sequence is kept as it is
    };
    for (const auto& [in, out] : unicode) EXPECT_EQ(StringExtensions::RemoveAllWhiteSpaces(in), out) << in;
    // A space becomes %20 and not a plus sign, and a real plus is escaped as %2B, so the two stay
    // distinct in the key.
    EXPECT_EQ(StringExtensions::EscapeURL("pink bow"), "pink%20bow");
    EXPECT_EQ(StringExtensions::EscapeURL("a+b"), "a%2Bb");
    // Letters, digits and these four marks pass unchanged; the separators in the next case are all
    // escaped.
    EXPECT_EQ(StringExtensions::EscapeURL("Az09-_.~"), "Az09-_.~");
    EXPECT_EQ(StringExtensions::EscapeURL("x/y?z=1&w"), "x%2Fy%3Fz%3D1%26w");
    EXPECT_EQ(StringExtensions::EscapeURL("\xC3\xA9"), "%C3%A9");  // UTF-8 bytes one by one
}

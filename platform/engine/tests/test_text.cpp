/*
 * Pins down how values become text and come back: ToText writes, the TryParse functions read,
 * FormatNumber applies number formats and Format fills numbered placeholders. Most tests are
 * tables of inputs and expected results run through one loop, with the failing case added to the
 * message. The round-trip test ties writer and reader together, so a change in the digits ToText
 * produces has to stay readable by TryParseFloat. Results must not depend on the process locale,
 * which one test switches and has to restore for the others.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/text.h"

using namespace Engine;

// The fewest digits that still identify the value are written. Plain notation is kept from 1e-7 up
// to 1e20, while 1e-8 and 1e21 switch to an exponent. Negative zero keeps its sign.
TEST(ToText, FloatsAndDoublesUseShortestInvariantDigits) {
    struct FloatCase {
        float in;
        const char* out;
    } floats[] = {
        {3.0f, "3"},          {0.5f, "0.5"},          {0.1f, "0.1"},           {-2.25f, "-2.25"},
        {1000000.0f, "1000000"}, {123456.79f, "123456.79"}, {1e-7f, "0.0000001"}, {1e-8f, "1e-08"},
        {1e21f, "1e+21"},     {0.0f, "0"},            {-0.0f, "-0"},           {16777216.0f, "16777216"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
        {std::numeric_limits<float>::infinity(), "Infinity"},
        {-std::numeric_limits<float>::infinity(), "-Infinity"},
    };
    for (const auto& c : floats) EXPECT_EQ(ToText(c.in), c.out) << c.out;

    struct DoubleCase {
        double in;
        const char* out;
    } doubles[] = {
        {3.0, "3"}, {0.1, "0.1"}, {1.0 / 3.0, "0.3333333333333333"}, {1e21, "1e+21"}, {1e20, "100000000000000000000"},
        {123456789012.5, "123456789012.5"}, {5e-324, "5e-324"},
    };
    for (const auto& c : doubles) EXPECT_EQ(ToText(c.in), c.out) << c.out;

    // The float overload keeps float digits (0.1f is not printed as its double expansion).
    EXPECT_EQ(ToText(0.1f), "0.1");
    // Widening keeps the float's exact value, which is not the double nearest to 0.1, so more
    // digits are needed to identify it.
    EXPECT_EQ(ToText(static_cast<double>(0.1f)), "0.10000000149011612");
}

TEST(ToText, IntegersBoolsAndText) {
    EXPECT_EQ(ToText(0), "0");
    EXPECT_EQ(ToText(-42), "-42");
    // The smallest value has no positive counterpart in its own type, so writing it by negating
    // first would overflow.
    EXPECT_EQ(ToText(std::numeric_limits<int>::min()), "-2147483648");
    EXPECT_EQ(ToText(std::numeric_limits<long long>::min()), "-9223372036854775808");
    EXPECT_EQ(ToText(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615");
    EXPECT_EQ(ToText(true), "True");
    EXPECT_EQ(ToText(false), "False");
    EXPECT_EQ(ToText('x'), "x");
    // A null text is written as empty. The cast selects the text overload, since a bare nullptr
    // has no character type.
    EXPECT_EQ(ToText(static_cast<const char*>(nullptr)), "");
}

TEST(ToText, EveryFloatTextReadsBackExactly) {
    // Round trip across magnitudes, including denormals and the plain/exponent switch points.
    float f = std::numeric_limits<float>::denorm_min();
    int checked = 0;
    while (std::isfinite(f)) {
        // Each step tests the value, its negative and its neighbour towards zero. For the very
        // first f that neighbour is 0 itself.
        for (float v : {f, -f, std::nextafter(f, 0.0f)}) {
            float back = 0;
            ASSERT_TRUE(TryParseFloat(ToText(v), back)) << ToText(v);
            ASSERT_EQ(back, v) << ToText(v);
            ++checked;
        }
        // Among the smallest denormals multiplying makes no progress: 1.37 times the smallest one
        // rounds back to it. Taking at least the next larger float keeps the loop moving until f
        // overflows to infinity and ends it.
        f = std::max(f * 1.37f, std::nextafter(f, std::numeric_limits<float>::infinity()));
    }
    // Guards against a loop that stops early and passes without testing much; about 600 steps of
    // three values are expected.
    EXPECT_GT(checked, 500);
}

TEST(TryParse, StrictWholeTextWithOptionalBlanks) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"1.5", true, 1.5},        {"  -2.25\t", true, -2.25}, {"+3", true, 3},       {"1e3", true, 1000},
        {".5", true, 0.5},         {"7.", true, 7},            {"1,5", false, 0},     {"1.5x", false, 0},
        {"", false, 0},            {"   ", false, 0},          {"+-1", false, 0},     {"--1", false, 0},
        {"0x10", false, 0},        {"1 2", false, 0},          {"1e999", false, 0},   {"+", false, 0},
    };
    for (const auto& c : cases) {
        // No case expects -99, so finding it afterwards shows that a failed parse wrote nothing.
        double d = -99;
        EXPECT_EQ(TryParseDouble(c.text, d), c.ok) << '"' << c.text << '"';
        if (c.ok) {
            EXPECT_EQ(d, c.value) << c.text;
        } else {
            EXPECT_EQ(d, -99) << "output untouched on failure: " << c.text;
        }
        float f = -99;
        EXPECT_EQ(TryParseFloat(c.text, f), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(f, static_cast<float>(c.value)) << c.text;
        }
    }
    float f = 0;
    // 1e39 is a valid double but exceeds the largest float, about 3.4e38. It is refused rather
    // than turned into infinity, although the word Infinity is accepted.
    EXPECT_FALSE(TryParseFloat("1e39", f));  // beyond float range
    EXPECT_TRUE(TryParseFloat("Infinity", f));
    EXPECT_TRUE(std::isinf(f));

    // The smallest int appears in the table as -2147483647 - 1, because 2147483648 does not fit an
    // int and the minus sign would be applied only afterwards.
    struct IntCase {
        const char* text;
        bool ok;
        int value;
    } ints[] = {
        {"42", true, 42},    {" -7 ", true, -7},       {"+8", true, 8},        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},       {"2147483648", false, 0}, {"1.0", false, 0},
        {"1e3", false, 0},   {"", false, 0},           {"12a", false, 0},      {"1,000", false, 0},
    };
    for (const auto& c : ints) {
        int v = -99;
        EXPECT_EQ(TryParseInt(c.text, v), c.ok) << c.text;
        // Covers both outcomes: the parsed value on success, the untouched marker on failure.
        EXPECT_EQ(v, c.ok ? c.value : -99) << c.text;
    }
    long long l = 0;
    EXPECT_TRUE(TryParseLong("9223372036854775807", l));
    EXPECT_EQ(l, std::numeric_limits<long long>::max());
    // One above the largest value has to fail, not wrap around or stop at the limit.
    EXPECT_FALSE(TryParseLong("9223372036854775808", l));
}

TEST(TryParse, IgnoresTheProcessLocale) {
    // A locale with ',' as decimal point must not change text or parsing.
    const char* old = std::setlocale(LC_ALL, nullptr);
    // Copied at once, because the text behind the pointer may be overwritten by the next setlocale
    // call.
    const std::string saved = old != nullptr ? old : "C";
    // The second locale is tried only if the first is not installed.
    const bool switched = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr || std::setlocale(LC_ALL, "fr_FR.UTF-8") != nullptr;
    EXPECT_EQ(ToText(1.5f), "1.5");
    EXPECT_EQ(FormatNumber(1234.5, "N1"), "1,234.5");
    double d = 0;
    EXPECT_TRUE(TryParseDouble("1.5", d));
    EXPECT_EQ(d, 1.5);
    EXPECT_FALSE(TryParseDouble("1,5", d));
    // The locale belongs to the whole process, so tests that run later would inherit the switched
    // one.
    std::setlocale(LC_ALL, saved.c_str());
    if (!switched) GTEST_SKIP() << "no comma-decimal locale installed; checked under the default locale only";
}

// Exact halves round away from zero, so 0.5 gives 1, 2.5 gives 3 and 0.125 gives 0.13. 2.675 gives
// 2.67 because the stored double lies slightly below the half. A result that rounds to zero loses
// its minus sign, and # writes nothing for a zero digit.
TEST(FormatNumber, StandardAndCustomFormats) {
    struct Case {
        double value;
        const char* format;
        const char* out;
    } cases[] = {
        {1234.6, "N0", "1,235"},      {1234.5, "N0", "1,235"},       {-1234.5, "N0", "-1,235"},
        {999.5, "N0", "1,000"},       {0.5, "N0", "1"},              {1.5, "N0", "2"},
        {2.5, "N0", "3"},             {1234567.891, "N2", "1,234,567.89"}, {12, "N", "12.00"},
        {0.125, "F2", "0.13"},        {2.675, "F2", "2.67"},         {1.005, "F2", "1.00"},
        {-0.001, "F2", "0.00"},       {3.14159, "F0", "3"},          {1e20, "F0", "100000000000000000000"},
        {1234.6, "#", "1235"},        {0, "#", ""},                  {0.4, "#", ""},
        {3.14159, "0.00", "3.14"},    {3.1, "0.##", "3.1"},          {3, "0.##", "3"},
        {0.5, "#.##", ".5"},          {1234567, "#,##0", "1,234,567"}, {7, "000", "007"},
        {2.5, "0.0x", "2.5x"},        {9.999, "0.00", "10.00"},      {42, "", "42"},
        {0.1, "G", "0.1"},            {42, "abc", "abc"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatNumber(c.value, c.format), c.out) << c.value << " " << c.format;

    EXPECT_EQ(FormatNumber(1234567890123LL, "N0"), "1,234,567,890,123");
    // D3 pads to three digits without counting the sign.
    EXPECT_EQ(FormatNumber(-5LL, "D3"), "-005");
    EXPECT_EQ(FormatNumber(std::numeric_limits<long long>::min(), "N0"), "-9,223,372,036,854,775,808");
    EXPECT_EQ(FormatNumber(7LL, "F1"), "7.0");
    EXPECT_EQ(FormatNumber(2.5, "D2"), "2.5");  // D is for integers only
    EXPECT_EQ(FormatNumber(std::numeric_limits<double>::quiet_NaN(), "N0"), "NaN");
    EXPECT_EQ(FormatNumber(0.1f, "F10"), "0.1000000015");  // the float's exact value
}

TEST(Format, InsertsArgumentsAsTextNeverAsFormats) {
    EXPECT_EQ(Format("{0} - {1}", 3.0f, 0.5f), "3 - 0.5");
    EXPECT_EQ(Format("{1}{0}{1}", "a", 7), "7a7");
    EXPECT_EQ(Format("{0}/{1}/{2}", true, 'c', std::string("s")), "True/c/s");
    EXPECT_EQ(Format("{0:N0} coins", 1234.6), "1,235 coins");
    // A positive width aligns to the right and a negative one to the left, so 42 in a width of 5
    // gets three blanks before or after it.
    EXPECT_EQ(Format("[{0,5}] [{0,-5}]", 42), "[   42] [42   ]");
    // Doubled braces stand for one literal brace, so the first group is not a placeholder.
    EXPECT_EQ(Format("{{0}} {0}", 1), "{0} 1");
    EXPECT_EQ(Format("{0:0.00}", 2.0), "2.00");
    // Remote or stored text containing placeholders is inserted verbatim.
    EXPECT_EQ(Format("name: {0}", "{0}{1}{999:N0}%s%n"), "name: {0}{1}{999:N0}%s%n");
    EXPECT_EQ(Format("{0:N0}", "text ignores number formats"), "text ignores number formats");
}

// A placeholder that cannot be read, or whose number has no argument, stays in the output as
// written. Blanks around the number are accepted, so { 0 } still gives v.
TEST(Format, MalformedPlaceholdersAreKeptNotFatal) {
    struct Case {
        const char* format;
        const char* out;
    } cases[] = {
        {"{1}", "{1}"},         {"{-1}", "{-1}"},      {"{x}", "{x}"},        {"{", "{"},
        {"a{0", "a{0"},         {"}", "}"},            {"{}", "{}"},          {"{0,abc}", "{0,abc}"},
        {"{0,99999999}", ""},   {"{ 0 }", "v"},        {"}}{{", "}{"},
    };
    for (const auto& c : cases) {
        const std::string out = Format(c.format, "v");
        // Handled apart from the table, whose expected text is not used for this case. The cap of
        // 1024 covers the whole field, the v and 1023 blanks.
        if (std::string(c.format) == "{0,99999999}") {
            EXPECT_EQ(out.size(), 1024u);  // alignment is capped
        } else {
            EXPECT_EQ(out, c.out) << c.format;
        }
    }
}

namespace TextTestTypes {
// These types sit in a named namespace because an anonymous one would add a compiler-specific part
// to the names checked below.
struct Plain {};
template <class T>
struct Box {};
}  // namespace TextTestTypes

TEST(TextHelpers, TrimAndCaseInsensitiveEquality) {
    struct TrimCase {
        const char* in;
        const char* out;
    };
    for (const TrimCase& c : {TrimCase{"", ""}, TrimCase{" \t\r\n\f\v", ""}, TrimCase{"  a b  ", "a b"},
                              TrimCase{"\tTrue\r\n", "True"}, TrimCase{"x", "x"}})
        EXPECT_EQ(Trim(c.in), c.out) << '"' << c.in << '"';
    // Only ASCII white space counts: a no-break space (UTF-8 C2 A0) stays.
    EXPECT_EQ(Trim("\xC2\xA0x"), "\xC2\xA0x");

    EXPECT_TRUE(EqualsIgnoreCase("TRUE", "true"));
    EXPECT_TRUE(EqualsIgnoreCase("", ""));
    EXPECT_TRUE(EqualsIgnoreCase("NaN", "nan"));
    EXPECT_FALSE(EqualsIgnoreCase("true", "tru"));
    EXPECT_FALSE(EqualsIgnoreCase("a1", "a2"));
    // Bytes outside ASCII letters compare as they are.
    EXPECT_FALSE(EqualsIgnoreCase("\xC3\x89", "\xC3\xA9"));
    // These two characters differ only in the bit 0x20 that separates A from a. A comparison that
    // merely ignored this bit would call them equal, as it would the two byte pairs above.
    EXPECT_FALSE(EqualsIgnoreCase("@", "`"));
}

TEST(TextHelpers, DemangledAndDottedTypeNames) {
    EXPECT_EQ(DemangledName(typeid(TextTestTypes::Plain)), "TextTestTypes::Plain");
    EXPECT_EQ(DottedTypeName(typeid(TextTestTypes::Plain)), "TextTestTypes.Plain");
    // Every :: becomes a dot, including those inside template arguments.
    EXPECT_EQ(DottedTypeName(typeid(TextTestTypes::Box<TextTestTypes::Plain>)), "TextTestTypes.Box<TextTestTypes.Plain>");
    EXPECT_EQ(DottedTypeName(typeid(int)), "int");
    EXPECT_EQ(ToText(true) + ToText(false), "TrueFalse");
}

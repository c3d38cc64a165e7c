// Event parameters: value kinds with their text and JSON forms, and the ordered dictionary.

#include <limits>

#include "services/analytics/EventParams.h"
#include "services/analytics/LevelTypes.h"
#include "services_test_util.h"

using namespace HalvixGames::Framework::Analytics;

namespace {

// Checks how analytics event parameters carry values and how they are collected. A ParamValue
// takes its kind from the C++ type it is built from, then renders itself twice, as plain text and
// as JSON. EventParams holds such values under unique names in insertion order, and its own
// outputs build on those two renderings.
TEST(HalvixEventParams, ValuesKeepTheirKindTextAndJson) {
    struct Case {
        ParamValue value;
        ParamValue::Kind kind;
        const char* text;
        const char* json;
    };
    // The largest uint64 does not fit a signed 64-bit integer, so it becomes a Double and rounds
    // up to 2^64, ending in 616 rather than 615. 0.1f must print as 0.1, not as its widened double
    // 0.10000000149011612. JSON has no infinity, so that value goes out as a string.
    const Case cases[] = {
        {ParamValue(), ParamValue::Kind::Null, "", "null"},
        {ParamValue(static_cast<const char*>(nullptr)), ParamValue::Kind::Null, "", "null"},
        {ParamValue(true), ParamValue::Kind::Bool, "True", "true"},
        {ParamValue(7), ParamValue::Kind::Int, "7", "7"},
        {ParamValue(std::int64_t{1} << 40), ParamValue::Kind::Long, "1099511627776", "1099511627776"},
        {ParamValue(std::numeric_limits<std::uint64_t>::max()), ParamValue::Kind::Double, "18446744073709551616",
         "1.8446744073709552e+19"},
        {ParamValue(0.1f), ParamValue::Kind::Float, "0.1", "0.1"},
        {ParamValue(2.0f), ParamValue::Kind::Float, "2", "2.0"},
        {ParamValue(0.0125), ParamValue::Kind::Double, "0.0125", "0.0125"},
        {ParamValue(std::numeric_limits<double>::infinity()), ParamValue::Kind::Double, "Infinity", "\"Infinity\""},
        {ParamValue("L05"), ParamValue::Kind::String, "L05", "\"L05\""},
        {ParamValue(EndType::Skip), ParamValue::Kind::Enum, "Skip", "\"Skip\""},
        {ParamValue(StartType::Retry), ParamValue::Kind::Enum, "Retry", "\"Retry\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value.kind(), c.kind) << c.text;
        EXPECT_EQ(c.value.ToText(), c.text);
        EXPECT_EQ(c.value.ToJson().dump(), c.json) << c.text;
    }
    // A number without an enumerator falls back to its digits.
    EXPECT_EQ(ToText(static_cast<EndType>(12)), "12");
}

TEST(HalvixEventParams, DictionaryKeepsInsertionOrderAndRefusesDuplicateAdds) {
    EventParams p{{"b", 1}, {"a", "x"}, {"b", 2}};
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p.begin()->first, "b");
    EXPECT_EQ(*p.Find("b"), ParamValue(2)) << "a repeated name keeps its place and takes the later value";

    EXPECT_FALSE(p.Add("a", "y"));
    EXPECT_EQ(*p.Find("a"), ParamValue("x"));
    EXPECT_TRUE(p.Add("c", nullptr));
    // Unlike Add, Set overwrites an existing entry, and in place: a stays second in the JSON
    // below.
    p.Set("a", 3.5);
    EXPECT_EQ(p.ToJson().dump(), R"({"b":2,"a":3.5,"c":null})");
    EXPECT_EQ(p.ToTextParams(), (Sdk::TextParams{{"b", "2"}, {"a", "3.5"}})) << "null has no text form";
    EXPECT_TRUE(p.Remove("b"));
    EXPECT_FALSE(p.Remove("b"));
    EXPECT_EQ(p.size(), 2u);
}

}  // namespace

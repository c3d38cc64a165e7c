// Reading and writing JSON with a nesting limit; cutting texts on character boundaries.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/json.h"

using namespace Engine;

namespace {

// Builds the text in a loop, so a depth of 40000 needs no recursion here. Nested(2) gives "[[1]]".
std::string Nested(std::size_t depth, const char* open = "[", const char* close = "]", const char* inner = "1") {
    std::string out;
    for (std::size_t i = 0; i < depth; ++i) out += open;
    out += inner;
    for (std::size_t i = 0; i < depth; ++i) out += close;
    return out;
}

// Wraps the value from the inside out, one array per round, so a depth of 2 gives [[1]].
nlohmann::json NestedValue(std::size_t depth) {
    nlohmann::json v = 1;
    for (std::size_t i = 0; i < depth; ++i) {
        nlohmann::json outer = nlohmann::json::array();
        // Moved and not copied: a copy would duplicate the whole nest built so far in every round.
        outer.push_back(std::move(v));
        v = std::move(outer);
    }
    return v;
}

}  // namespace

TEST(Json, TextDepthCountsBracketsOutsideStringsOnly) {
    struct Case {
        std::string text;
        bool within;
    } cases[] = {
        {"1", true},
        {Nested(kMaxJsonDepth), true},
        {Nested(kMaxJsonDepth + 1), false},
        {Nested(kMaxJsonDepth + 1, "{\"k\":", "}"), false},
        {"\"" + std::string(1000, '[') + "\"", true},        // brackets inside a string
        {R"(["\"[[[[", 1])", true},                           // an escaped quote does not end the string
        {"]]]]" + Nested(3), true},                           // stray closers do not go negative
    };
    // Only the first 40 characters go into a failure message, since some of the texts are over a
    // thousand long.
    for (const Case& c : cases) EXPECT_EQ(JsonTextWithinDepth(c.text), c.within) << c.text.substr(0, 40);
}

TEST(Json, DeepTextIsRefusedWithAClearReasonAndNothingBuilt) {
    nlohmann::json out = "untouched";
    std::string why;
    EXPECT_FALSE(ParseJson(Nested(40000), out, &why));
    EXPECT_EQ(why, "the JSON is nested more than 512 levels deep");
    EXPECT_EQ(out, "untouched");

    EXPECT_FALSE(ParseJson("[1,", out, &why));
    // The text has three characters and ends where a value is expected, so the reported position
    // is one past its end.
    EXPECT_EQ(why, "the text is not valid JSON (at character 4)");
    EXPECT_TRUE(ParseJson(Nested(kMaxJsonDepth), out, &why));
    nlohmann::ordered_json ordered;
    EXPECT_TRUE(ParseJson(R"({"b":1,"a":2})", ordered));
    // The ordered type keeps the keys as written. The plain type sorts them and would give "a"
    // first.
    EXPECT_EQ(ordered.begin().key(), "b");
}

TEST(Json, DeepValuesAreNotWrittenAndDescribedInstead) {
    const nlohmann::json deep = NestedValue(40000);
    EXPECT_FALSE(JsonWithinDepth(deep));
    std::string text = "untouched", why;
    EXPECT_FALSE(DumpJson(deep, text, -1, &why));
    EXPECT_EQ(text, "untouched");
    EXPECT_EQ(why, "the JSON value is nested more than 512 levels deep");
    EXPECT_EQ(JsonText(deep), "(a JSON value nested more than 512 levels deep)");

    EXPECT_EQ(JsonText(NestedValue(2)), "[[1]]");
    // The byte FF cannot occur in UTF-8, so the three bytes of the replacement character U+FFFD
    // take its place.
    EXPECT_EQ(JsonText(nlohmann::json(std::string("a\xff"))), "\"a\xEF\xBF\xBD\"") << "bad UTF-8 is replaced";
    // C3 starts a two-byte character whose second byte is missing here, so it is replaced too,
    // while the quote before it is escaped.
    EXPECT_EQ(QuotedJson("x\"\xc3"), "\"x\\\"\xEF\xBF\xBD\"");
}

TEST(Json, MembersTooDeepAreLeftOutOneByOne) {
    // The enclosing object is one level itself, so an "edge" value of the limit minus one reaches
    // exactly the limit and stays. Only "deep" goes beyond it.
    const std::string text = R"({"a":1,"deep":)" + Nested(40000) + R"(,"b":"two","edge":)" + Nested(kMaxJsonDepth - 1) + "}";
    nlohmann::json out;
    std::vector<std::string> tooDeep;
    ASSERT_TRUE(ParseJsonMembers(text, out, tooDeep));
    EXPECT_EQ(tooDeep, std::vector<std::string>{"deep"});
    EXPECT_FALSE(out.contains("deep"));
    EXPECT_EQ(out["a"], 1);
    EXPECT_EQ(out["b"], "two");
    EXPECT_TRUE(out.contains("edge")) << "a member that fits the limit with its object is kept";

    std::string why;
    // The outermost value is an array, so there is no member that could be left out to bring the
    // rest within the limit.
    EXPECT_FALSE(ParseJsonMembers(Nested(40000), out, tooDeep, &why)) << "no object: refused as a whole";
    EXPECT_EQ(why, "the JSON is nested more than 512 levels deep");
    EXPECT_FALSE(ParseJsonMembers(R"({"a":)", out, tooDeep, &why));
}

TEST(Json, Utf8PrefixNeverEndsInsideACharacter) {
    const std::string e = "\xc3\xa9";           // 2 bytes
    const std::string euro = "\xe2\x82\xac";    // 3 bytes
    struct Case {
        std::string text;
        std::size_t max;
        std::string prefix;
    } cases[] = {
        {"abc", 10, "abc"},
        {"abc", 2, "ab"},
        {"a" + e, 2, "a"},
        {"a" + e, 3, "a" + e},
        {euro + euro, 4, euro},
        {euro + euro, 5, euro},
        {euro, 0, ""},
    };
    // The limit counts bytes. With two three-byte characters, a limit of 4 or 5 leaves room for
    // only the first, because a part of the second would not be a character.
    for (const Case& c : cases) EXPECT_EQ(Utf8Prefix(c.text, c.max), c.prefix) << c.max;
}

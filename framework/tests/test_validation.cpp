// Validation: the settings validator and its report, the attribute rules, and HalvixValidate over
// framework objects.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "effects/texture.h"
#include "engine/engine.h"
#include "framework/HalvixFrameworkSettings.h"
#include "framework/HalvixValidation.h"
#include "framework/SettingsValidator.h"

namespace Core = HalvixGames::Framework::ValidationCore;
namespace SA = HalvixGames::Framework::Settings::Attributes;
namespace VA = HalvixGames::Framework::Validation::Attributes;
using HalvixGames::Framework::HalvixPlatformSpecificString;
using HalvixGames::Framework::Settings::Utilities::SettingsValidator;
using HalvixGames::Framework::Validation::HalvixValidate;

namespace ValidationFixtures {

// The nested half of the fixture pair. Its single marked field lets a test tell whether validation
// goes down into a member object or stops at the outer one.
struct Inner {
    static constexpr std::string_view kTypeName = "HalvixGames.Tests.Inner";
    std::string label;
    static void Describe(Engine::TypeBuilder<Inner>& t) {
        t.Name(std::string(kTypeName)).Field("label", &Inner::label);
        VA::Attach(t.info(), "label", VA::HalvixRequiredStringAttribute{});
    }
};

// Each field stands for one case. An empty title and a zero count are reported directly, inner is
// present but its label fails one level down, and secret and plain stay empty without an error
// because of how they are marked. Adding a marked field here changes the exact error lists the
// tests compare.
struct Outer {
    static constexpr std::string_view kTypeName = "HalvixGames.Tests.Outer";
    std::string title;
    std::int32_t count = 0;
    Inner inner;
    std::string secret;
    std::string plain;
    static void Describe(Engine::TypeBuilder<Outer>& t) {
        t.Name(std::string(kTypeName))
            .Field("title", &Outer::title)
            .Field("count", &Outer::count)
            .Field("inner", &Outer::inner)
            .Field("secret", &Outer::secret)
            .Field("plain", &Outer::plain);
        VA::Attach(t.info(), "title", VA::HalvixRequiredStringAttribute{});
        // A default Outer has count 0, which fails this rule; the test later sets 3, which lies
        // within 1 to 10 and passes.
        VA::Attach(t.info(), "count", VA::HalvixRequiredIntAttribute{}.SetMin(1).SetMax(10));
        VA::Attach(t.info(), "inner", VA::HalvixRequiredAttribute{});
        // The member is public in C++; it is this last argument that makes the validator treat the
        // mark as non-public and pass over it.
        VA::Attach(t.info(), "secret", VA::HalvixRequiredStringAttribute{}, Core::Visibility::NonPublic);
        // The other family's mark is not this validator's business.
        SA::Attach(t.info(), "plain", SA::HalvixRequiredStringAttribute{});
    }
};

// With no attribute attached there is no rule to break, so an object with an empty string still
// counts as valid.
struct Unmarked {
    static constexpr std::string_view kTypeName = "HalvixGames.Tests.Unmarked";
    std::string anything;
    static void Describe(Engine::TypeBuilder<Unmarked>& t) { t.Name(std::string(kTypeName)).Field("anything", &Unmarked::anything); }
};

}  // namespace ValidationFixtures

HX_REGISTER(ValidationFixtures::Inner);
HX_REGISTER(ValidationFixtures::Outer);
HX_REGISTER(ValidationFixtures::Unmarked);

namespace {

using ValidationFixtures::Outer;

// Members are built in declaration order, so the runtime exists before the log capture starts and
// before the settings asset is created. Keep that order when adding members.
struct ValidationTest : ::testing::Test {
    Engine::Runtime rt;
    Engine::LogCapture log;
    HalvixFrameworkSettings* settings = Engine::ScriptableObject::CreateInstance<HalvixFrameworkSettings>();

    // Every test starts from a completely filled asset, so it only has to blank the fields it is
    // about, and any error it sees comes from those.
    ValidationTest() {
        Engine::Debug::SetConsoleEnabled(false);
        settings->SetName("HalvixFrameworkSettings");
        Fill(*settings);
    }
    // Both platform values are set, so the result does not depend on which one is read. An
    // identifier that becomes required must be filled here too, or the tests that expect a valid
    // asset fail.
    static void Fill(HalvixFrameworkSettings& s) {
        s.GameAnalyticsKeys.GameKey = HalvixPlatformSpecificString("g", "g");
        s.GameAnalyticsKeys.SecretKey = HalvixPlatformSpecificString("s", "s");
        s.FacebookAppId = "id";
        s.FacebookClientToken = "token";
        s.AdjustKeys.AppToken = HalvixPlatformSpecificString("t", "t");
        s.AppleStoreId = "store";
        s.GADApplicationIdentifier = HalvixPlatformSpecificString("gad", "gad");
    }
    // Turns the asset into JSON through its registered type. A test can then set a field to null,
    // a state that a string member of the asset itself cannot hold.
    nlohmann::json Fields() const {
        Engine::FieldWriter w;
        return Engine::Registry::TypeOf<HalvixFrameworkSettings>()->WriteFields(settings, w);
    }
};

TEST_F(ValidationTest, AFilledAssetIsValidAndSaysSo) {
    EXPECT_TRUE(settings->Validate());
    EXPECT_TRUE(log.Contains(Engine::LogType::Log, "HalvixFrameworkSettings is valid for use."));
}

TEST_F(ValidationTest, EachMissingIdentifierIsReportedOnceUnderItsHolder) {
    settings->AppleStoreId.clear();
    // Only the running platform's value counts (the stand-in runs as Android).
    settings->GameAnalyticsKeys.GameKey = HalvixPlatformSpecificString("filled", "");
    // The reverse of the GameKey line above: here the second value, the Android one, is filled, so
    // AdjustKeys gets no error although the first value is empty.
    settings->AdjustKeys.AppToken = HalvixPlatformSpecificString("", "filled");
    const auto result = SettingsValidator().Validate(*settings);
    EXPECT_EQ(result.ErrorsOf("HalvixFrameworkSettings"), std::vector<std::string>{"The AppleStoreId is empty or null."});
    EXPECT_EQ(result.ErrorsOf("GameAnalyticsKeys"), std::vector<std::string>{"The GameKey is empty or null."});
    EXPECT_TRUE(result.ErrorsOf("AdjustKeys").empty());
    // An empty text is not null.
    EXPECT_TRUE(result.ErrorsOf("Object Validation").empty());

    // Calling Validate on the asset itself returns only a bool and writes the report to the log,
    // so the text has to be checked there.
    EXPECT_FALSE(settings->Validate());
    // The report is compared as one piece of text: two dashes before a holder, four before a
    // message, and GameAnalyticsKeys ahead of HalvixFrameworkSettings. A change in the order or
    // the indent breaks this check.
    EXPECT_TRUE(log.Contains(Engine::LogType::Error,
                             "HalvixFrameworkSettings is invalid! Please check\n--GameAnalyticsKeys\n----The GameKey is empty or "
                             "null.\n--HalvixFrameworkSettings\n----The AppleStoreId is empty or null."));
}

TEST_F(ValidationTest, AMissingValueAddsTheNullMessage) {
    nlohmann::json fields = Fields();
    fields["FacebookAppId"] = nullptr;
    fields["AppleStoreId"] = nullptr;
    // The edited JSON goes in directly, because going back through the settings object would lose
    // the nulls.
    const auto result = SettingsValidator().ValidateFields(fields);
    EXPECT_EQ(result.ErrorsOf("HalvixFrameworkSettings"),
              (std::vector<std::string>{"The FacebookAppId is null.", "The AppleStoreId is empty or null."}));
    // Equal messages are not merged: two null fields leave two entries, in addition to each
    // field's own message.
    EXPECT_EQ(result.ErrorsOf("Object Validation"), (std::vector<std::string>{"Object is null.", "Object is null."}));
    // An empty social id passes (it is present).
    settings->FacebookAppId.clear();
    EXPECT_TRUE(SettingsValidator().Validate(*settings).IsValid());
}

TEST_F(ValidationTest, RequiredIntBoundsAndZero) {
    const auto& intType = Engine::ValueTypeOf<std::int32_t>();
    const auto& longType = Engine::ValueTypeOf<std::int64_t>();
    const auto& textType = Engine::ValueTypeOf<std::string>();
    // The declared type is part of the input, since the rule judges it as well as the number: 5
    // lies within 1 to 10, yet it fails when the type is 64-bit.
    struct Case {
        const char* name;
        SA::HalvixRequiredIntAttribute attribute;
        nlohmann::json value;
        const Engine::ValueType* type;
        bool valid;
    };
    const auto range = SA::HalvixRequiredIntAttribute{}.SetMin(1).SetMax(10);
    // Without a minimum, -5 passes, but 0 still fails: zero is refused by a check of its own until
    // SetCanBeZero(true) lifts it.
    const auto maxOnly = SA::HalvixRequiredIntAttribute{}.SetMax(10);
    const auto zeroOk = SA::HalvixRequiredIntAttribute{}.SetCanBeZero(true);
    const Case cases[] = {
        {"1..10: 0", range, 0, &intType, false},      {"1..10: 11", range, 11, &intType, false},
        {"1..10: 100", range, 100, &intType, false},  {"1..10: 1", range, 1, &intType, true},
        {"1..10: 10", range, 10, &intType, true},     {"max 10: -5", maxOnly, -5, &intType, true},
        {"max 10: 0", maxOnly, 0, &intType, false},   {"no bounds, zero allowed: 0", zeroOk, 0, &intType, true},
        {"64-bit value", range, 5, &longType, false}, {"text \"5\"", range, "5", &textType, false},
        {"missing", range, nullptr, &intType, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.attribute.IsValid({&c.value, c.type}), c.valid);
    }
    // One message covers every way to fail, so it does not tell whether a bound, zero or the type
    // was the cause.
    EXPECT_EQ(range.FormatErrorMessage("count"), "The count does not fit given conditions");
}

TEST_F(ValidationTest, HalvixValidateSeesItsOwnFamilyAndPublicMembersOnly) {
    EXPECT_TRUE(HalvixValidate(ValidationFixtures::Unmarked{}).IsValid());
    // The cast gives the null pointer a type, so the call still names Outer as the type to
    // validate.
    const auto nullResult = HalvixValidate(static_cast<const Outer*>(nullptr));
    EXPECT_EQ(nullResult.ErrorsOf("Object Validation"), std::vector<std::string>{"Object is null."});

    Outer outer;  // empty title and label, count 0, secret and plain empty
    const auto result = HalvixValidate(outer);
    EXPECT_EQ(result.ErrorsOf("Outer"),
              (std::vector<std::string>{"The title is empty or null.", "The count does not fit given conditions"}));
    // The nested object's messages come under its own type name.
    EXPECT_EQ(result.ErrorsOf("Inner"), std::vector<std::string>{"The label is empty or null."});
    // Errors() counts holders, not messages: Outer has two messages and Inner one, which makes two
    // entries.
    EXPECT_EQ(result.Errors().size(), 2u);

    outer.title = "t";
    outer.count = 3;
    outer.inner.label = "l";
    // Secret and plain are still empty at this point, so a valid result also proves that neither
    // mark was applied.
    EXPECT_TRUE(HalvixValidate(outer).IsValid());
    // The settings carry only a non-public mark of this family.
    EXPECT_TRUE(HalvixValidate(*settings).IsValid());
}

}  // namespace

namespace {

// Row 0 is the bottom row. The second texture fills it and the first starts at y = 1, so the
// target needs the larger width, 4, and the summed height, 2 + 1 = 3.
TEST(CombineTextures, StacksTheSecondUnderTheFirstAndCentresTheNarrowerOne) {
    using Effects::Texture2D;
    const Engine::Color a{1, 0, 0, 1};
    const Engine::Color b{0, 0, 1, 1};
    Texture2D first(2, 2);   // narrower: centred by (4 - 2) / 2 = 1
    Texture2D second(4, 1);  // wider: at x = 0
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) first.SetPixel(x, y, a);
    for (int x = 0; x < 4; ++x) second.SetPixel(x, 0, b);
    Texture2D combined(4, 3);
    HalvixGames::Framework::Validation::CombineTextures(combined, first, second);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(combined.GetPixel(x, 0), b) << x;
    // Both rows of the first texture survive, above the second.
    for (int y = 1; y < 3; ++y) {
        // Columns 0 and 3 lie on either side of the centred texture and must keep the default
        // colour.
        EXPECT_EQ(combined.GetPixel(0, y), Engine::Color{}) << y;
        EXPECT_EQ(combined.GetPixel(1, y), a) << y;
        EXPECT_EQ(combined.GetPixel(2, y), a) << y;
        EXPECT_EQ(combined.GetPixel(3, y), Engine::Color{}) << y;
    }
    // A combined texture too small for both keeps what fits and writes nothing outside.
    Texture2D small(1, 1);
    // Only pixel (0, 0) exists here. It belongs to the second texture, while the first would start
    // at row 1, already past the height.
    HalvixGames::Framework::Validation::CombineTextures(small, first, second);
    EXPECT_EQ(small.GetPixel(0, 0), b);
}

}  // namespace

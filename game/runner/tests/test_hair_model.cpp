/*
 * Checks the plain data behind a hair: the record, the two enumerations and the pairing of a
 * colour with its type. A step index can enter a record in two ways. The setter clamps it to 0 to
 * 14, but a value read from content goes into the field as it stands, and copying keeps it. Code
 * that reads an authored record must therefore expect a step outside the range until the setter
 * has run once.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/engine.h"
#include "engine/registry.h"
#include "runner/ColorData.h"
#include "runner/HairData.h"
#include "runner/HairType.h"

using namespace HalvixGames;

namespace {

struct ClampCase {
    int given;
    int stored;
};

class HalvixRunnerHairModelClamp : public ::testing::TestWithParam<ClampCase> {};

TEST_P(HalvixRunnerHairModelClamp, PartIndexSetterClampsIntoTheFifteenSteps) {
    HairData hair;
    hair.SetPartIndex(GetParam().given);
    EXPECT_EQ(hair.PartIndex(), GetParam().stored);
}

// The lowest int is written as a subtraction because 2147483648 does not fit an int, so negating
// that literal would give a wider type that the braces refuse to narrow. The values cover both
// limits, the neighbour above 14 and the extremes.
INSTANTIATE_TEST_SUITE_P(Steps, HalvixRunnerHairModelClamp,
                         ::testing::Values(ClampCase{-3, 0}, ClampCase{-2147483647 - 1, 0}, ClampCase{0, 0},
                                           ClampCase{7, 7}, ClampCase{14, 14}, ClampCase{15, 14}, ClampCase{99, 14},
                                           ClampCase{2147483647, 14}));

// An authored record read from content, as a hair skin or a level's hair asset holds it.
HairData ReadAuthored(const nlohmann::json& fields, Engine::Runtime&) {
    // The asset is filled through the registry's field and not through a setter, which is how the
    // unclamped step gets in. The unnamed runtime argument makes each caller have a runtime in
    // existence before the asset is created.
    HairDataSO* asset = Engine::ScriptableObject::CreateInstance<HairDataSO>();
    const Engine::FieldInfo* field = Engine::Registry::TypeOf<HairDataSO>()->FindField("_hairData");
    // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
    // function that returns a record.
    EXPECT_NE(field, nullptr);
    std::string error;
    EXPECT_TRUE(field->Set(*asset, fields, &error)) << error;
    return asset->HairData();
}

TEST(HalvixRunnerHairModel, AuthoredOutOfRangeStepIsKeptByTheCopyAndClampedOnlyBySetter) {
    Engine::Runtime runtime;
    const HairData authored = ReadAuthored({{"_isDirty", true},
                                            {"_isMessy", true},
                                            {"_partIndex", 20},
                                            {"_blendValue", 42.5},
                                            {"_hairType", "Ponytail"},
                                            {"_colorType", "LightPink"}},
                                           runtime);
    EXPECT_EQ(authored.PartIndex(), 20);  // content writes the field, not the clamping property

    HairData copy(authored);
    EXPECT_EQ(copy, authored);
    EXPECT_TRUE(copy.IsDirty());
    EXPECT_TRUE(copy.IsMessy());
    EXPECT_EQ(copy.PartIndex(), 20);
    EXPECT_FLOAT_EQ(copy.BlendValue(), 42.5f);
    EXPECT_EQ(copy.HairType(), HairType::Ponytail);
    EXPECT_EQ(copy.ColorType(), ColorType::LightPink);

    // 20 + 1 = 21 goes through the setter and is stored as 14. The first step change thus brings
    // an authored value into range, and growing by one may lower the index.
    copy.SetPartIndex(copy.PartIndex() + 1);
    EXPECT_EQ(copy.PartIndex(), 14);
}

TEST(HalvixRunnerHairModel, CopiesHeldByTwoControllersAreIndependentOfEachOtherAndOfTheAsset) {
    Engine::Runtime runtime;
    HairDataSO* asset = Engine::ScriptableObject::CreateInstance<HairDataSO>();
    const Engine::FieldInfo* field = Engine::Registry::TypeOf<HairDataSO>()->FindField("_hairData");
    ASSERT_TRUE(field->Set(*asset, nlohmann::json{{"_partIndex", 3}, {"_hairType", "Braid"}}));

    HairData first(asset->HairData());
    HairData second(asset->HairData());
    // Changes to one copy must reach neither the other copy nor the asset, or hairs set up from
    // the asset later would start with the wrong length and dirt.
    first.SetPartIndex(first.PartIndex() + 1);
    first.SetIsDirty(true);
    EXPECT_EQ(first.PartIndex(), 4);
    EXPECT_EQ(second.PartIndex(), 3);
    EXPECT_FALSE(second.IsDirty());
    EXPECT_EQ(asset->HairData().PartIndex(), 3);
    EXPECT_FALSE(asset->HairData().IsDirty());
}

TEST(HalvixRunnerHairModel, ResetDataGivesTheBrownBraidAtStepZero) {
    HairData hair;
    // Every field is first moved off its reset value, so a field that ResetData skipped would
    // show.
    hair.SetIsDirty(true);
    hair.SetIsMessy(true);
    hair.SetPartIndex(9);
    hair.SetBlendValue(3.0f);
    hair.SetHairType(HairType::Afro);
    hair.SetColorType(ColorType::Cyan);
    hair.ResetData();
    EXPECT_FALSE(hair.IsDirty());
    EXPECT_FALSE(hair.IsMessy());
    EXPECT_EQ(hair.PartIndex(), 0);
    // The reset blend is 100 and not 0. For line hair that is the key of a part drawn in
    // completely.
    EXPECT_FLOAT_EQ(hair.BlendValue(), 100.0f);
    EXPECT_EQ(hair.HairType(), HairType::Braid);
    EXPECT_EQ(hair.ColorType(), ColorType::Brown);
}

TEST(HalvixRunnerHairModel, EnumerationsKeepTheirNumbersAndAuthoredNames) {
    const Engine::TypeInfo* hairTypes = Engine::Registry::TypeOf<HairType>();
    EXPECT_EQ(hairTypes->name(), "HalvixGames.GameAssets.Scripts.HairType");
    const char* hairNames[] = {"Afro", "Porch", "Braid", "Ponytail", "Afrobraid"};
    // Content can give a member by name, so the registry, the C++ value and the printed name have
    // to agree. Adding a member anywhere but at the end shifts the numbers after it and fails
    // here.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(hairTypes->EnumValue(hairNames[i]), i);
        EXPECT_EQ(HairTypeName(static_cast<HairType>(i)), hairNames[i]);
    }
    const char* colorNames[] = {"Cyan",  "Green",    "Yellow", "Red",       "Purple",     "Pink",     "Orange",
                                "Brown", "EnemyRed", "Blue",   "LightBlue", "LightGreen", "LightPink"};
    const Engine::TypeInfo* colorTypes = Engine::Registry::TypeOf<ColorType>();
    // The count is asserted before the loop, so a fourteenth colour cannot be added without also
    // extending the list of names.
    ASSERT_EQ(colorTypes->enumMembers().size(), 13u);
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(colorTypes->EnumValue(colorNames[i]), i);
        EXPECT_EQ(ColorTypeName(static_cast<ColorType>(i)), colorNames[i]);
    }
    EXPECT_EQ(static_cast<int>(ColorType::EnemyRed), 8);
    // A stored number that names no member has no name (never an out-of-range table read).
    EXPECT_EQ(HairTypeName(static_cast<HairType>(5)), "");
    // 5 lies just past the last hair type and -1 just below the first colour, so both ends of the
    // name lookup are covered, and each gives an empty name.
    EXPECT_EQ(ColorTypeName(static_cast<ColorType>(-1)), "");
}

TEST(HalvixRunnerHairModel, ColorDataCarriesColourAndType) {
    const ColorData enemy(Engine::Color(0.8f, 0.1f, 0.1f, 1.0f), ColorType::EnemyRed);
    EXPECT_EQ(enemy.Color(), Engine::Color(0.8f, 0.1f, 0.1f, 1.0f));
    EXPECT_EQ(enemy.ColorType(), ColorType::EnemyRed);
}

}  // namespace

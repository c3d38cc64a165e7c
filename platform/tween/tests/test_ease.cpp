// Ease functions: exact end points, reference mid points, parameters and names.

#include <gtest/gtest.h>

#include <cmath>

#include "tween/ease.h"

using Tweening::Ease;
using Tweening::Evaluate;

namespace {

// Pins down the ease functions as pure maths, with no tween or runtime involved. Loops over the
// enum range check end points and names, so an ease added within kEaseCount is covered there
// without further edits. Shape is checked separately, by a table of reference values, by the
// symmetry of the in-out eases and by the effect of the optional parameters. The enum values must
// stay contiguous from zero, since the loops cast plain integers to Ease.
TEST(TweenEase, EveryEaseStartsAtZeroAndEndsAtOneExactly) {
    for (int i = 0; i < Tweening::kEaseCount; ++i) {
        const auto e = static_cast<Ease>(i);
        SCOPED_TRACE(std::string(Tweening::EaseName(e)));
        // Exact comparison is intended: a tween has to land on its start and end values without
        // rounding error.
        EXPECT_EQ(Evaluate(e, 0.0f), 0.0f);
        EXPECT_EQ(Evaluate(e, 1.0f), 1.0f);
        // Outside [0, 1] the ease is clamped, NaN reads as the start.
        EXPECT_EQ(Evaluate(e, -0.5f), 0.0f);
        EXPECT_EQ(Evaluate(e, 3.0f), 1.0f);
        EXPECT_EQ(Evaluate(e, std::nanf("")), 0.0f);
        // Near the ends the curves join their end points (no jump at 0 or 1).
        EXPECT_NEAR(Evaluate(e, 1e-6f), 0.0f, 0.01f);
        EXPECT_NEAR(Evaluate(e, 1.0f - 1e-6f), 1.0f, 0.01f);
    }
}

TEST(TweenEase, MidPointsMatchReferenceValues) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // The values follow from the usual formulas. InOutQuad at 0.25 is 2 * 0.25^2 = 0.125, and at
    // 0.75 it is 1 - 2 * 0.25^2 = 0.875. InExpo at 0.5 is 2^-5 = 0.03125. Back and Elastic leave
    // the 0 to 1 range on purpose, so negative results and results above 1 are expected.
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.25f},
        {Ease::InSine, 0.5f, 0.29289322f},     {Ease::OutSine, 0.5f, 0.70710678f},
        {Ease::InOutSine, 0.25f, 0.14644661f},
        {Ease::InQuad, 0.5f, 0.25f},           {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},      {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},         {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InQuart, 0.5f, 0.0625f},        {Ease::OutQuart, 0.5f, 0.9375f},
        {Ease::InOutQuart, 0.75f, 0.96875f},
        {Ease::InQuint, 0.5f, 0.03125f},       {Ease::OutQuint, 0.5f, 0.96875f},
        {Ease::InOutQuint, 0.25f, 0.015625f},
        {Ease::InExpo, 0.5f, 0.03125f},        {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::InOutExpo, 0.25f, 0.015625f},
        {Ease::InCirc, 0.5f, 0.13397460f},     {Ease::OutCirc, 0.5f, 0.86602540f},
        {Ease::InOutCirc, 0.25f, 0.0669873f},
        {Ease::InBack, 0.5f, -0.0876975f},     {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::InOutBack, 0.25f, -0.0996818f},
        {Ease::InElastic, 0.5f, -0.015625f},   {Ease::OutElastic, 0.5f, 1.015625f},
        {Ease::InBounce, 0.5f, 0.234375f},     {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::InOutBounce, 0.25f, 0.1171875f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(Tweening::EaseName(c.ease)) + " at " + std::to_string(c.t));
        EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f);
    }
}

TEST(TweenEase, InOutEasesAreSymmetricAboutTheMiddle) {
    const Ease symmetric[] = {Ease::InOutSine,  Ease::InOutQuad, Ease::InOutCubic, Ease::InOutQuart,
                              Ease::InOutQuint, Ease::InOutExpo, Ease::InOutCirc,  Ease::InOutBack,
                              Ease::InOutBounce, Ease::InOutElastic};
    for (Ease e : symmetric) {
        SCOPED_TRACE(std::string(Tweening::EaseName(e)));
        EXPECT_NEAR(Evaluate(e, 0.5f), 0.5f, 1e-5f);
        // Point symmetry about (0.5, 0.5) means mirrored inputs add up to 1. For InOutQuad, 0.3
        // gives 0.18 and 0.7 gives 0.82.
        for (float t : {0.1f, 0.3f, 0.45f}) EXPECT_NEAR(Evaluate(e, t) + Evaluate(e, 1.0f - t), 1.0f, 1e-5f);
    }
}

TEST(TweenEase, OvershootAndElasticParametersChangeTheCurve) {
    // No overshoot: Back degenerates to a cubic.
    EXPECT_NEAR(Evaluate(Ease::InBack, 0.5f, 0.0f), 0.125f, 1e-6f);
    // With overshoot 3, OutBack at 0.5 is 1 - 4 * 0.125 + 3 * 0.25 = 1.25, against about 1.088
    // with the default.
    EXPECT_GT(Evaluate(Ease::OutBack, 0.5f, 3.0f), Evaluate(Ease::OutBack, 0.5f));
    // A larger amplitude swings further; a bad amplitude counts as 1, a bad period as the default.
    EXPECT_GT(std::fabs(Evaluate(Ease::OutElastic, 0.1f, 0, 3.0f) - 1.0f),
              std::fabs(Evaluate(Ease::OutElastic, 0.1f, 0, 1.0f) - 1.0f));
    EXPECT_FLOAT_EQ(Evaluate(Ease::OutElastic, 0.5f, 0, std::nanf(""), -1.0f), Evaluate(Ease::OutElastic, 0.5f));
}

TEST(TweenEase, NamesRoundTripAndUnknownNamesAreRefused) {
    for (int i = 0; i < Tweening::kEaseCount; ++i) {
        Ease parsed = Ease::Linear;
        // Stops the test on failure, because a refused name leaves parsed at Linear and the
        // comparison below would then say nothing useful.
        ASSERT_TRUE(Tweening::TryParseEase(Tweening::EaseName(static_cast<Ease>(i)), parsed));
        EXPECT_EQ(static_cast<int>(parsed), i);
    }
    Ease untouched = Ease::OutBack;
    // Parsing is case-sensitive, and a refused name must leave the output argument as it was, so
    // callers can preload a fallback.
    EXPECT_FALSE(Tweening::TryParseEase("outquad", untouched));
    EXPECT_FALSE(Tweening::TryParseEase("", untouched));
    EXPECT_EQ(untouched, Ease::OutBack);
    // A value outside the enum gets a fixed name, which keeps logging a bad cast harmless.
    EXPECT_EQ(Tweening::EaseName(static_cast<Ease>(999)), "Unknown");
}

}  // namespace

// HSV colours (conversion both ways, hue interpolation the short way round), single-component setters on
// UI graphics, and the centre-based rectangle overlap.

#include <gtest/gtest.h>

#include <vector>

#include "engine/engine.h"
#include "foundation/ColorUtils.h"

using namespace HalvixGames;

TEST(HalvixColorHsv, ConstructorsClampAndConvert) {
    // An integer hue of 300 ends at 1, not at 300 / 360 = 0.83, so the integer form does not take
    // degrees. Alpha is 1 when left out.
    const ColorHSV fromInts(300, 0, 0);
    EXPECT_FLOAT_EQ(fromInts.h, 1.0f);
    EXPECT_FLOAT_EQ(fromInts.a, 1.0f);
    const ColorHSV clamped(-0.5f, 2.0f, 0.5f, 3.0f);
    EXPECT_FLOAT_EQ(clamped.h, 0.0f);
    EXPECT_FLOAT_EQ(clamped.s, 1.0f);
    EXPECT_FLOAT_EQ(clamped.a, 1.0f);

    struct Case {
        Engine::Color rgb;
        float h, s, v;
    };
    // Hue is a fraction of a full turn, so green is 1/3 and magenta 5/6. Grey has no hue of its
    // own and reports 0 with saturation 0. For (0.5, 0.25, 0.25) the saturation is (0.5 - 0.25) /
    // 0.5 = 0.5.
    const std::vector<Case> cases = {
        {{1, 0, 0, 1}, 0.0f, 1.0f, 1.0f},          {{0, 1, 0, 1}, 1.0f / 3.0f, 1.0f, 1.0f},
        {{0, 0, 1, 1}, 2.0f / 3.0f, 1.0f, 1.0f},  {{1, 0, 1, 1}, 5.0f / 6.0f, 1.0f, 1.0f},
        {{0.5f, 0.5f, 0.5f, 1}, 0.0f, 0.0f, 0.5f}, {{0.5f, 0.25f, 0.25f, 1}, 0.0f, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        const ColorHSV hsv(c.rgb);
        EXPECT_NEAR(hsv.h, c.h, 1e-6f);
        EXPECT_NEAR(hsv.s, c.s, 1e-6f);
        EXPECT_NEAR(hsv.v, c.v, 1e-6f);
        const Engine::Color back = hsv.ToColor();  // round trip
        EXPECT_NEAR(back.r, c.rgb.r, 1e-5f);
        EXPECT_NEAR(back.g, c.rgb.g, 1e-5f);
        EXPECT_NEAR(back.b, c.rgb.b, 1e-5f);
    }
    const ColorHSV translucent(Engine::Color(1, 0, 0, 0.25f));
    EXPECT_FLOAT_EQ(translucent.ToColor().a, 0.25f);
}

TEST(HalvixColorHsv, HueTakesTheShorterWayAndTheResultIsOpaque) {
    struct Case {
        float h1, h2, t, hue;
    };
    // From 0.9 to 0.1 the direct way is 0.8 long, but across the wrap at 1 it is 0.2. A quarter of
    // that gives 0.95, and half reaches 1.0, which must come back as 0.
    const std::vector<Case> cases = {
        {0.9f, 0.1f, 0.5f, 0.0f}, {0.1f, 0.9f, 0.5f, 0.0f}, {0.2f, 0.4f, 0.5f, 0.3f},
        {0.4f, 0.2f, 0.5f, 0.3f}, {0.9f, 0.1f, 0.25f, 0.95f}, {0.2f, 0.4f, 7.0f, 0.4f},  // t clamped
    };
    for (const Case& c : cases) {
        // Both inputs have alpha 0.5, so an alpha of 1 in the result cannot have come from them.
        const ColorHSV r = ColorHSV::Lerp(ColorHSV(c.h1, 1.0f, 1.0f, 0.5f), ColorHSV(c.h2, 0.0f, 0.5f, 0.5f), c.t);
        EXPECT_NEAR(r.h, c.hue, 1e-5f) << c.h1 << "->" << c.h2 << " at " << c.t;
        EXPECT_FLOAT_EQ(r.a, 1.0f);
    }
    // Saturation and value are blended in a straight line: (1 + 0) / 2 = 0.5 and (1 + 0.5) / 2 =
    // 0.75.
    const ColorHSV mid = ColorHSV::Lerp(ColorHSV(0.2f, 1.0f, 1.0f), ColorHSV(0.4f, 0.0f, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(mid.s, 0.5f);
    EXPECT_FLOAT_EQ(mid.v, 0.75f);
    const ColorHSV fromColors = ColorHSV::Lerp(Engine::Color(1, 0, 0, 0.5f), Engine::Color(0, 0, 1, 0.5f), 0.0f);
    EXPECT_FLOAT_EQ(fromColors.a, 1.0f);
}

TEST(HalvixColorHsv, ColourAndGraphicSetters) {
    const Engine::Color red(1, 0, 0, 0.5f);
    EXPECT_EQ(ColorExtensions::ChangeAlpha(red, 0.1f), Engine::Color(1, 0, 0, 0.1f));
    // The alpha of the original colour stays; the 1 in the new colour is ignored.
    EXPECT_EQ(ColorExtensions::ChangeColor(red, Engine::Color(0, 1, 0, 1)), Engine::Color(0, 1, 0, 0.5f));
    EXPECT_FLOAT_EQ(ColorExtensions::V(red, 2.0f).v, 2.0f);  // not clamped
    EXPECT_FLOAT_EQ(ColorExtensions::H(red, 0.5f).a, 0.5f);

    Engine::Runtime runtime;
    auto* image = Engine::GameObject::Create("Img")->AddComponent<Engine::Image>();
    image->SetColor(Engine::Color(1, 0, 0, 1));
    GraphicExtensions::SetAlpha(image, 0.3f);
    EXPECT_EQ(image->color(), Engine::Color(1, 0, 0, 0.3f));
    // The setter goes through HSV and back: pure red with its value halved becomes (0.5, 0, 0).
    GraphicExtensions::SetColorV(image, 0.5f);
    EXPECT_NEAR(image->color().r, 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(image->color().a, 0.3f);  // alpha kept
    // With no saturation, all three channels equal the value, so green rises from 0 to 0.5.
    GraphicExtensions::SetColorS(image, 0.0f);
    EXPECT_NEAR(image->color().g, 0.5f, 1e-6f);  // grey
    auto* label = Engine::GameObject::Create("Label")->AddComponent<Engine::TextLabel>();
    GraphicExtensions::SetAlpha(label, 0.0f);
    EXPECT_FLOAT_EQ(label->color().a, 0.0f);
    GraphicExtensions::SetAlpha(static_cast<Engine::Image*>(nullptr), 1.0f);  // ignored
}

TEST(HalvixRect, CentreBasedOverlapCountsTouchingEdges) {
    struct Case {
        Engine::Rect a, b;
        bool collide;
    };
    // x and y are the centre, so two rectangles of width 2 touch when their centres are exactly 2
    // apart. At 2.01 they are separate.
    const std::vector<Case> cases = {
        {{0, 0, 2, 2}, {1, 1, 2, 2}, true},   {{0, 0, 2, 2}, {2, 0, 2, 2}, true},   // edges touch
        {{0, 0, 2, 2}, {2.01f, 0, 2, 2}, false}, {{0, 0, 2, 2}, {0, -2.5f, 2, 2}, false},
        {{0, 0, 10, 10}, {1, 1, 1, 1}, true}, {{0, 0, 2, 2}, {-2, 2, 2, 2}, true},  // corners touch
    };
    for (const Case& c : cases) {
        // Both orders are tried, since the overlap must not depend on which rectangle is asked.
        EXPECT_EQ(RectExtensions::CollidesWith(c.a, c.b), c.collide) << c.b.x << "," << c.b.y;
        EXPECT_EQ(RectExtensions::CollidesWith(c.b, c.a), c.collide);
    }
}

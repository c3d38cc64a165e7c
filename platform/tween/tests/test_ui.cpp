// UI shortcuts: group alpha, image tint and fill, label tint, rectangle layout with snapping.

#include <gtest/gtest.h>

#include "engine/ui.h"
#include "tween/ui_shortcuts.h"
#include "tween_fixture.h"

using namespace Engine;
using namespace Tweening;
using tweentest::TweenTest;

namespace {

// Fixture for tweens on UI components that share one object. The base class is built first, so the
// runtime exists and the library is cleared before these initializers run, and go must stay
// declared ahead of the components added to it.
struct TweenUi : TweenTest {
    GameObject* go = GameObject::Create("Panel");
    CanvasGroup* group = go->AddComponent<CanvasGroup>();
    Image* image = go->AddComponent<Image>();
    TextLabel* label = go->AddComponent<TextLabel>();
    RectTransform* rect = go->AddComponent<RectTransform>();
};

TEST_F(TweenUi, AlphaTintAndFillReachTheirValues) {
    Fade(group, 0.0f, 0.5f).SetEase(Ease::Linear);
    Fade(image, 0.25f, 0.5f).SetEase(Ease::Linear);
    FillAmount(image, 0.0f, 1.0f).SetEase(Ease::Linear);
    // Qualified because both using directives bring a Color into scope, the engine type and the
    // tween function.
    Tweening::Color(label, Engine::Color(0, 0, 0, 1), 0.5f).SetEase(Ease::Linear);
    // Two frames make 0.25 s: half of the 0.5 s tweens, so image alpha is 1 - 0.75 * 0.5 = 0.625,
    // but a quarter of the 1 s fill.
    Frames(2);
    EXPECT_FLOAT_EQ(group->alpha(), 0.5f);
    EXPECT_FLOAT_EQ(image->color().a, 0.625f);
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.75f);
    EXPECT_EQ(label->color(), Engine::Color(0.5f, 0.5f, 0.5f, 1));
    Frames(2);
    EXPECT_FLOAT_EQ(group->alpha(), 0.0f);
    EXPECT_EQ(image->color(), Engine::Color(1, 1, 1, 0.25f));
    Tweening::Color(image, Engine::Color::red, 0.0f);
    Fade(label, 0.0f, 0.0f);
    Frames(1);
    EXPECT_EQ(image->color(), Engine::Color::red);
    EXPECT_FLOAT_EQ(label->color().a, 0.0f);
}

TEST_F(TweenUi, RectLayoutWithWholeNumberSnapping) {
    rect->SetSizeDelta(Vector2(0, 0));
    SizeDelta(rect, Vector2(60, 60), 1.0f, true).SetEase(Ease::Linear);
    AnchorPos(rect, Vector2(-100, 10), 0.5f).SetEase(Ease::Linear);
    Frames(1);  // 7.5 -> 8
    EXPECT_EQ(rect->sizeDelta(), Vector2(8, 8));
    // Without snapping the fraction survives: 0.125 / 0.5 is a quarter of the way, giving 2.5.
    EXPECT_EQ(rect->anchoredPosition(), Vector2(-25, 2.5f));
    Frames(7);
    EXPECT_EQ(rect->sizeDelta(), Vector2(60, 60));
    EXPECT_EQ(rect->anchoredPosition(), Vector2(-100, 10));
}

TEST_F(TweenUi, UiTweensDieWithTheirComponent) {
    Tween fade = Fade(group, 0.0f, 1.0f);
    Tween fill = FillAmount(image, 0.0f, 1.0f);
    EXPECT_TRUE(IsTweening(group));
    Frames(1);
    // Only the fade targets the group, so the fill on the sibling image must survive.
    DestroyImmediate(group);
    EXPECT_FALSE(fade.IsActive());
    EXPECT_TRUE(fill.IsActive());
    Destroy(go);
    Frames(1);
    EXPECT_FALSE(fill.IsActive());
    LogCapture capture;
    // The cast picks one Fade overload, which a bare nullptr could not.
    EXPECT_FALSE(Fade(static_cast<CanvasGroup*>(nullptr), 1.0f, 1.0f).IsActive());
    EXPECT_TRUE(capture.Contains(LogType::Error, "needs a live component"));
}

}  // namespace

// Headless UI basics: rect sizes, clamped values, deterministic label sizes, clicks, authoring in content.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "engine/application.h"
#include "engine/ui.h"
#include "test_content_types.h"

using namespace Engine;

namespace {

using Ui = ct::ContentFixture;

// Builds small object trees without a window and checks the values the UI components compute from
// them: rect sizes, clamped numbers, label sizes, click results and selections. The tests share no
// objects through globals; each makes its own through UiObject, which adds the RectTransform that
// sizes are read from, while the last one loads a scene file instead. Where the screen matters, a
// ScopedAppFacts is put in place before anything is measured and stays alive to the end of the
// test.
GameObject* UiObject(const char* name, Transform* parent = nullptr) {
    GameObject* go = GameObject::Create(name, parent);
    go->AddComponent<RectTransform>();
    return go;
}

TEST_F(Ui, RectSizesFollowAnchorsAndTheRootCanvasMeasuresTheScreen) {
    AppFacts facts;
    facts.screenWidth = 1000;
    facts.screenHeight = 2000;
    ScopedAppFacts scoped(facts);

    GameObject* canvasGo = UiObject("Canvas");
    auto* canvas = canvasGo->AddComponent<Canvas>();
    EXPECT_TRUE(canvas->isRootCanvas());
    EXPECT_EQ(canvasGo->GetComponent<RectTransform>()->size(), Vector2(1000, 2000));

    GameObject* bar = UiObject("Bar", canvasGo->transform());
    auto* rect = bar->GetComponent<RectTransform>();
    // The x anchors span the whole 1000 wide parent, so the width is 1000 - 100 = 900. The y
    // anchors coincide and span nothing, so the height is the size delta alone, 40.
    rect->SetAnchorMin(Vector2(0, 0.5f));
    rect->SetAnchorMax(Vector2(1, 0.5f));
    rect->SetSizeDelta(Vector2(-100, 40));
    EXPECT_EQ(rect->size(), Vector2(900, 40)) << "stretched horizontally, fixed height";
    // rect() is measured from the pivot: x is -0 * 900 = 0 and y is -1 * 40 = -40. Moving the
    // pivot leaves the size alone.
    rect->SetPivot(Vector2(0, 1));
    const Rect r = rect->rect();
    EXPECT_EQ(r.x, 0.0f);
    EXPECT_EQ(r.y, -40.0f);
    EXPECT_EQ(r.width, 900.0f);

    // This canvas sits below another one, so it does not take the 1000 by 2000 screen size, and
    // the root look-up goes past it to the outer canvas.
    GameObject* inner = UiObject("Inner", bar->transform());
    inner->AddComponent<Canvas>();
    EXPECT_FALSE(inner->GetComponent<Canvas>()->isRootCanvas());
    EXPECT_EQ(Canvas::RootCanvasOf(inner), canvas);
    EXPECT_EQ(inner->GetComponent<RectTransform>()->size(), Vector2(100, 100)) << "a nested canvas is a plain rect";
    EXPECT_EQ(Canvas::RootCanvasOf(GameObject::Create("Loose")), nullptr);

    rect->SetPreferredSize(Vector2(7, 8));
    EXPECT_EQ(rect->preferredSize(), Vector2(7, 8));
    // Clearing falls back to the rect's own size, 900 by 40 here, not to zero.
    rect->ClearPreferredSize();
    EXPECT_EQ(rect->preferredSize(), rect->size());
}

TEST_F(Ui, ValuesAreClampedAndNonFiniteReadsZero) {
    GameObject* go = UiObject("Img");
    auto* img = go->AddComponent<Image>();
    auto* group = go->AddComponent<CanvasGroup>();
    // Each row is the input and the value read back. Infinity must give 0, not 1, so a plain clamp
    // to the range 0 to 1 would fail the last row.
    const float cases[][2] = {{0.25f, 0.25f}, {-1.0f, 0.0f}, {3.0f, 1.0f},
                              {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                              {std::numeric_limits<float>::infinity(), 0.0f}};
    for (const auto& c : cases) {
        img->SetFillAmount(c[0]);
        group->SetAlpha(c[0]);
        EXPECT_EQ(img->fillAmount(), c[1]) << c[0];
        EXPECT_EQ(group->alpha(), c[1]) << c[0];
    }
    // Setting through the registry goes through the same clamp.
    const FieldInfo* fill = Registry::TypeOf<Image>()->FindField("fillAmount");
    // Set returns true although 5 is stored as 1: the result tells that the value was accepted,
    // not that it was kept unchanged.
    EXPECT_TRUE(fill->Set(*img, nlohmann::json(5)));
    EXPECT_EQ(img->fillAmount(), 1.0f);
    EXPECT_TRUE(Registry::TypeOf<CanvasGroup>()->FindField("alpha")->SetText(*group, "-2"));
    EXPECT_EQ(group->alpha(), 0.0f);
}

TEST_F(Ui, SetNativeSizeAppliesTheSpriteOrSetSize) {
    GameObject* go = UiObject("Icon");
    auto* img = go->AddComponent<Image>();
    // The two vectors differ on purpose of the check below: 64 by 32 can only come from the first.
    img->SetSprite(Sprite{"coin", Vector2(64, 32), Vector2(32, 16)});
    EXPECT_EQ(img->spriteName(), "coin");
    img->SetNativeSize();
    EXPECT_EQ(go->GetComponent<RectTransform>()->sizeDelta(), Vector2(64, 32));
    // The explicit size takes priority even though the sprite is still set.
    img->SetNativeSizeValue(Vector2(10, 20));
    img->SetNativeSize();
    EXPECT_EQ(go->GetComponent<RectTransform>()->sizeDelta(), Vector2(10, 20));
    GameObject::Create("Bare")->AddComponent<Image>()->SetNativeSize();  // no rect: nothing happens
}

TEST_F(Ui, LabelSizeIsCharactersTimesAFixedAdvance) {
    GameObject* go = UiObject("Label");
    auto* label = go->AddComponent<TextLabel>();
    // At font size 20 a character advances 10 and a line is 20 high. "ab\nabcd" is therefore
    // max(2, 4) * 10 = 40 wide and 2 * 20 = 40 high, while empty text has no height at all.
    label->SetFontSize(20);
    const struct {
        const char* text;
        float width;
        float height;
    } cases[] = {
        {"", 0, 0},
        {"12 m", 4 * 10, 20},
        {"\xc3\xa9t\xc3\xa9", 3 * 10, 20},  // code points, not bytes
        {"ab\nabcd", 4 * 10, 40},          // the longest line
    };
    for (const auto& c : cases) {
        label->SetText(c.text);
        EXPECT_EQ(label->preferredWidth(), c.width) << c.text;
        EXPECT_EQ(label->preferredHeight(), c.height) << c.text;
    }
    label->SetText("abc");
    // Spacing is added after every character, the last one included: 3 * (10 + 2) = 36, not 34.
    label->SetCharacterSpacing(2);
    EXPECT_EQ(label->preferredWidth(), 3 * 12.0f);
    go->GetComponent<RectTransform>()->SetPreferredSize(Vector2(99, 5));
    EXPECT_EQ(label->preferredWidth(), 99.0f) << "a set preferred size wins";
    EXPECT_EQ(label->preferredHeight(), 5.0f);
}

TEST_F(Ui, ButtonAndToggleClicksRespectInteractableAndActive) {
    GameObject* go = UiObject("Btn");
    auto* button = go->AddComponent<Button>();
    auto* toggle = go->AddComponent<Toggle>();
    int clicks = 0;
    std::vector<bool> changes;
    button->onClick().Subscribe([&] { ++clicks; });
    toggle->onValueChanged().Subscribe([&](bool v) { changes.push_back(v); });

    EXPECT_TRUE(button->Click());
    // The toggle starts on, so this first click turns it off and reports false.
    EXPECT_TRUE(toggle->Click());
    button->SetInteractable(false);
    toggle->SetInteractable(false);
    EXPECT_FALSE(button->Click());
    EXPECT_FALSE(toggle->Click());
    button->SetInteractable(true);
    toggle->SetInteractable(true);
    button->SetEnabled(false);
    EXPECT_FALSE(button->Click()) << "a disabled button does not click";
    button->SetEnabled(true);
    go->SetActive(false);
    EXPECT_FALSE(button->Click()) << "an inactive button does not click";
    EXPECT_FALSE(toggle->Click());
    go->SetActive(true);
    // Of the four button clicks above only the first got through, and a refused click reaches no
    // listener.
    EXPECT_EQ(clicks, 1);
    EXPECT_THAT(changes, ::testing::ElementsAre(false));

    toggle->SetIsOn(false);  // unchanged: no event
    // Turns the toggle back on silently, which makes the next SetIsOn(false) a real change that
    // raises the second event.
    toggle->SetIsOnWithoutNotify(true);
    toggle->SetIsOn(false);
    EXPECT_THAT(changes, ::testing::ElementsAre(false, false));

    // The counting listener was subscribed first, so the next click still counts before the list
    // is emptied. The click after it finds no listeners, leaving the total at 2.
    button->onClick().Subscribe([&] { button->onClick().Clear(); });
    button->Click();
    button->Click();
    EXPECT_EQ(clicks, 2) << "removing every listener from inside a click is safe";
    EXPECT_EQ(button->image(), nullptr);
}

TEST_F(Ui, DropdownSelectionStaysInsideItsListAndNotifiesOnlyOnChange) {
    auto* dropdown = UiObject("Skyboxes")->AddComponent<Dropdown>();
    std::vector<int> changes;
    dropdown->onValueChanged().Subscribe([&changes](int index) { changes.push_back(index); });
    dropdown->SetValue(3);
    EXPECT_EQ(dropdown->value(), 0) << "an empty list selects 0";
    dropdown->SetOptions({"Day", "Dusk", "Night"});
    struct Case {
        int set;
        int expected;
    };
    // Traced in order: 2 is a change, 2 again is not, 7 clamps to the last index 2 and is not, -1
    // clamps to 0 and is, 1 is. That gives the events 2, 0, 1.
    for (const Case& c : {Case{2, 2}, Case{2, 2}, Case{7, 2}, Case{-1, 0}, Case{1, 1}}) {
        dropdown->SetValue(c.set);
        EXPECT_EQ(dropdown->value(), c.expected) << c.set;
    }
    EXPECT_EQ(changes, (std::vector<int>{2, 0, 1})) << "unchanged selections raise nothing";
    // Index 1 was selected and no longer exists, so the value drops to 0.
    dropdown->SetOptions({"Day"});
    EXPECT_EQ(dropdown->value(), 0);
    EXPECT_EQ(changes.size(), 3u) << "a shorter list clamps without an event";
}

TEST_F(Ui, UiComponentsAreAuthoredInContent) {
    AppFacts facts;
    facts.screenWidth = 800;
    ScopedAppFacts scoped(facts);
    ASSERT_TRUE(Content::LoadSceneFile("scenes/Demo.json"));
    // A successful load is not enough on its own; nothing may have been logged as an error either.
    EXPECT_TRUE(Errors().empty()) << AllErrors();
    GameObject* canvas = Find("Canvas");
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->GetComponent<Canvas>()->sortingOrder(), 2);
    GameObject* fill = Find("Canvas/Fill");
    auto* img = fill->GetComponent<Image>();
    EXPECT_EQ(img->color(), Color::FromBytes(0, 255, 0, 128));
    EXPECT_EQ(img->fillAmount(), 1.0f) << "authored values go through the clamp";
    EXPECT_EQ(img->sprite().size, Vector2(64, 16));
    // 780 is 20 less than the screen width of 800 set above.
    EXPECT_EQ(fill->GetComponent<RectTransform>()->size().x, 780.0f);
    auto* label = Find("Canvas/Label")->GetComponent<TextLabel>();
    EXPECT_EQ(label->text(), "12 m");
    EXPECT_EQ(label->preferredWidth(), 4 * 11.0f);
    GameObject* play = Find("Canvas/Play");
    EXPECT_FALSE(play->GetComponent<Button>()->interactable());
    EXPECT_FALSE(play->GetComponent<Toggle>()->isOn());
    for (const char* n : {"Canvas", "RectTransform", "CanvasGroup", "Image", "TextLabel", "Button", "Toggle", "Dropdown"})
        EXPECT_NE(Registry::Find(std::string("Engine.UI.") + n), nullptr) << n;

    // The copy's root gets the "(Clone)" suffix but its children keep their names, hence the path
    // used below.
    GameObject* copy = Instantiate(canvas);
    EXPECT_EQ(Find("Canvas(Clone)/Fill")->GetComponent<Image>()->spriteName(), "bar");
    EXPECT_NE(copy, nullptr);
}

}  // namespace

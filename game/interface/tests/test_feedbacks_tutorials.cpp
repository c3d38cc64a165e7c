// Feedback labels (texts, colours, emojis, the timeline with and without fading, self-destruction, the
// defaults that replace editor values) and hand tutorials (each gesture's path over time, positions in
// order, disappearing mid-gesture, the text tutorial), both made from templates by their services.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "../../foundation/tests/foundation_test_support.h"
#include "effects/animator.h"
#include "engine/engine.h"
#include "engine/random.h"
#include "foundation/Halvix.h"
#include "interface/Feedbacks.h"
#include "interface/HandTutorials.h"
#include "interface/PanelService.h"
#include "tween/tweening.h"

using namespace HalvixGames;
using Engine::Vector2;

namespace {

// Holds what labels and tutorials both need: a canvas that receives the copies, a panel service
// and an inactive holder for the templates. Tests build templates under the holder, let a service
// make copies of them, and move time forward in fixed steps.
class InterfaceTest : public TestSupport::FoundationTest {
protected:
    InterfaceTest() : FoundationTest("hx-interface-labels-") {
        Halvix::Clear();
        auto* go = Engine::GameObject::Create("UI");
        canvas_ = go->AddComponent<Engine::Canvas>();
        panels_ = go->AddComponent<PanelService>();
        holder_ = Engine::GameObject::Create("Templates");
        // Switched off before any template is put below it, so the templates stay inactive and
        // only their copies come to life.
        holder_->SetActive(false);
    }
    ~InterfaceTest() override { Halvix::Clear(); }

    /// A child UI object with a rectangle (and an image when asked).
    static Engine::GameObject* Child(const std::string& name, Engine::Transform* parent) {
        auto* go = Engine::GameObject::Create(name, parent);
        go->AddComponent<Engine::RectTransform>();
        return go;
    }
    // The component under test is added last, when the rectangle and canvas group it works with
    // are already on the object.
    template <class T>
    T* PanelObject(const std::string& name) {
        auto* go = Child(name, holder_->transform());
        go->AddComponent<Engine::CanvasGroup>();
        return go->AddComponent<T>();
    }
    // The added half rounds to the nearest frame. 0.25 / 0.05f comes out slightly under 5 because
    // the float step is slightly over 0.05, and a plain cast would run 4 frames; with the half it
    // runs 5. A time that is no multiple of the step is not reached exactly.
    void Seconds(double s, float dt = 0.05f) { runtime_.RunFrames(static_cast<int>(s / dt + 0.5), dt); }

    Engine::Canvas* canvas_ = nullptr;
    PanelService* panels_ = nullptr;
    Engine::GameObject* holder_ = nullptr;
};

// --- feedbacks ---

class Feedbacks : public InterfaceTest {
protected:
    // Each template has a Content child with its label or image below it. The animations move and
    // scale Content, while the outer object keeps the position given by the caller.
    Feedbacks() {
        service_ = Engine::GameObject::Create("Feedbacks")->AddComponent<FeedbackService>();
        auto* text = PanelObject<TextFeedback>("TextFeedback");
        text->SetContent(Child("Content", text->transform())->GetComponent<Engine::RectTransform>());
        text->SetTextMesh(Child("Label", text->Content()->transform())->AddComponent<Engine::TextLabel>());
        auto* colored = PanelObject<ColoredTextFeedback>("ColoredTextFeedback");
        colored->SetContent(Child("Content", colored->transform())->GetComponent<Engine::RectTransform>());
        colored->SetTextMesh(Child("Label", colored->Content()->transform())->AddComponent<Engine::TextLabel>());
        auto* emoji = PanelObject<EmojiFeedback>("EmojiFeedback");
        emoji->SetContent(Child("Content", emoji->transform())->GetComponent<Engine::RectTransform>());
        emoji->SetImage(Child("Emoji", emoji->Content()->transform())->AddComponent<Engine::Image>());
        // The only emoji with a sprite; asking for another type exercises the case without an
        // entry.
        emoji->EmojiSprites().push_back({{"heart-eyes", {64, 64}, {32, 32}}, EmojiType::HeartEyes});
        text->SetDuration(3.0f);  // an editor value: replaced by the default when a copy wakes
        service_->FeedbackTemplates() = {text, colored, emoji};
    }
    FeedbackService* service_ = nullptr;
};

// The checkpoints are running totals from Appear: grown at 0.25 s, faded at 0.75 s, still present
// at 1.45 s and gone by 1.70 s. The label is thus already invisible for a while before it is
// destroyed.
TEST_F(Feedbacks, WithFadingTheLabelIsClearAtThreeQuartersOfASecondAndGoesAfterTheWobble) {
    auto* f = service_->Create<TextFeedback>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->transform()->parent(), canvas_->transform());
    EXPECT_FLOAT_EQ(f->Duration(), 0.25f) << "editor values give way to the defaults";
    EXPECT_EQ(service_->Feedbacks().size(), 1u);
    f->SetText("Great!");
    f->SetAppearPosition({10, 20});
    f->Appear();
    EXPECT_EQ(f->TextMesh()->text(), "Great!");
    EXPECT_EQ(f->RectTransform()->anchoredPosition(), (Vector2{10, 20}));
    // The reference turns false when the object is destroyed, whereas the raw pointer would
    // dangle. The pointer may be used only while the reference holds.
    Engine::Ref<TextFeedback> ref(f);
    Seconds(0.25);
    EXPECT_NEAR(f->Content()->transform()->localScale().x, 1.0f, 1e-4f);
    Seconds(0.5);
    EXPECT_NEAR(f->CanvasGroup()->alpha(), 0.0f, 1e-5f);
    // The rise of 50 units is applied to Content and so comes on top of the appear position set on
    // the outer rectangle.
    EXPECT_EQ(f->Content()->anchoredPosition(), (Vector2{0, 50}));
    Seconds(0.7);  // 1.45 s
    ASSERT_TRUE(ref);
    EXPECT_FALSE(f->IsDisappearing()) << "the wobble runs until 1.5 s";
    Seconds(0.25);
    EXPECT_FALSE(ref) << "destroyed at the end of its disappearance";
    // The service drops the label from its list when the label destroys itself; nobody has to call
    // Hide.
    EXPECT_TRUE(service_->Feedbacks().empty());
}

TEST_F(Feedbacks, WithoutFadingTheLabelUntiltsAndShrinksBeforeItGoes) {
    auto* f = service_->Create<TextFeedback>();
    f->SetHasFadeOnDisappear(false);
    f->Appear();
    Engine::Ref<TextFeedback> ref(f);
    // The finer step is needed to land on 1.625 s and 1.875 s: with 0.05 s steps the first would
    // fall at 32.5 frames, with 0.025 s it is exactly 65.
    Seconds(1.625, 0.025f);
    // Euler angles may be reported just below a full turn. The remainder folds 359.9995 to
    // -0.0005, so an upright label passes from either side.
    EXPECT_NEAR(std::remainder(f->Content()->transform()->localEulerAngles().z, 360.0f), 0.0f, 1e-3f);
    EXPECT_NEAR(f->Content()->transform()->localScale().x, 1.0f, 1e-4f);
    // Without fading the alpha stays at full; the label leaves by shrinking to nothing at 1.875 s
    // instead.
    EXPECT_FLOAT_EQ(f->CanvasGroup()->alpha(), 1.0f);
    Seconds(0.25, 0.025f);  // 1.875 s
    ASSERT_TRUE(ref);
    EXPECT_NEAR(f->Content()->transform()->localScale().x, 0.0f, 1e-4f);
    Seconds(0.2);
    EXPECT_FALSE(ref);
}

TEST_F(Feedbacks, TheTiltSignIsACoinAgainstThePreviousOne) {
    // The fixed seed makes the twelve draws the same on every run, so the test cannot fail by an
    // unlucky streak.
    Engine::Random::InitState(7);
    std::set<float> signs;
    for (int i = 0; i < 12; ++i) {
        auto* f = service_->Create<TextFeedback>();
        f->Appear();
        signs.insert(f->RotationAngle() > 0 ? 1.0f : -1.0f);
    }
    // Both signs must turn up among the twelve labels. This rules out a constant tilt but does not
    // fix the order of the signs.
    EXPECT_EQ(signs.size(), 2u);
}

TEST_F(Feedbacks, HideStartsTheDisappearanceAtOnce) {
    // Show both creates the label and makes it appear, unlike Create, after which the tests call
    // Appear themselves.
    auto* f = service_->Show<TextFeedback>();
    Engine::Ref<TextFeedback> ref(f);
    // Far short of the 1.5 s the wobble would last, so the disappearance seen next can only come
    // from Hide.
    Seconds(0.5);
    service_->Hide<TextFeedback>();
    EXPECT_TRUE(f->IsDisappearing());
    Seconds(0.2);
    EXPECT_FALSE(ref);
}

TEST_F(Feedbacks, ColouredTextSpreadsItsLettersAndEmojisPickTheirSprite) {
    auto* c = service_->Create<ColoredTextFeedback>();
    c->SetColor(Engine::Color::red);
    c->SetCharacterSpacing(12.0f);
    // Colour, spacing and text are all set before Appear. The spacing is animated, so it is
    // compared only after half a second, when it has reached its target.
    c->SetText("Perfect");
    c->Appear();
    EXPECT_EQ(c->TextMesh()->color(), Engine::Color::red);
    Seconds(0.5);
    EXPECT_NEAR(c->TextMesh()->characterSpacing(), 12.0f, 1e-4f);

    auto* e = service_->Create<EmojiFeedback>();
    e->SetEmoji(EmojiType::HeartEyes);
    e->Appear();
    EXPECT_EQ(e->Image()->spriteName(), "heart-eyes");
    auto* crying = service_->Show<EmojiFeedback>();  // the default CryingFace has no entry
    // A missing sprite entry does not stop the feedback from being created; its image simply has
    // an empty sprite.
    EXPECT_TRUE(crying->Image()->sprite().empty());
    // Both emoji labels are still alive here, since no time has passed, and Get returns the newer
    // one.
    EXPECT_EQ(service_->Get<EmojiFeedback>(), crying);
}

TEST_F(Feedbacks, NoTemplateIsLoggedAndNothingShows) {
    service_->FeedbackTemplates().clear();
    // A caller of Show has to expect null: with no template the service logs an error and creates
    // nothing.
    EXPECT_EQ(service_->Show<TextFeedback>(), nullptr);
    EXPECT_TRUE(log_.Contains(Engine::LogType::Error, "Feedback prefab is missing!"));
}

// --- hand tutorials ---

class Tutorials : public InterfaceTest {
protected:
    Tutorials() { service_ = Engine::GameObject::Create("Tutorials")->AddComponent<TutorialService>(); }

    // Builds a complete tutorial template and registers it with the service. The hand and its
    // shadow share a container so that they move and scale together, while the bubble hangs from
    // the root and does not follow the hand.
    template <class T>
    T* Template(const std::string& name) {
        auto* t = PanelObject<T>(name);
        Engine::Transform* root = t->transform();
        Engine::GameObject* container = Child("HandContainer", root);
        auto* hand = Child("Hand", container->transform())->AddComponent<Engine::Image>();
        // The pivot is given in sprite pixels: 50 of 100 across and 120 of 120 up become the
        // rectangle pivot (0.5, 1.0) that the tap test expects.
        hand->SetSprite({"hand", {100, 120}, {50, 120}});
        auto* shadow = Child("Shadow", container->transform())->AddComponent<Engine::Image>();
        shadow->SetSprite({"hand-shadow", {100, 120}, {50, 120}});
        auto* bubble = Child("Bubble", root)->AddComponent<Engine::Image>();
        auto* label = Child("Label", bubble->transform())->AddComponent<Engine::TextLabel>();
        t->SetParts(hand, shadow, container->GetComponent<Engine::RectTransform>(), bubble, label);
        service_->HandTutorialTemplates().push_back(t);
        return t;
    }
    // Reads the root, which the tap gesture moves from position to position. The slide and the
    // figure eight move the hand container inside the root instead, so their tests read that.
    static Vector2 Pos(BaseHandTutorial* t) { return t->RectTransform()->anchoredPosition(); }
    static float HandScale(BaseHandTutorial* t) { return t->HandContainer()->transform()->localScale().x; }

    TutorialService* service_ = nullptr;
};

// The timeline is 0.15 s of fade, 0.3 s of press and 0.3 s of release, then 0.3 s of travel to the
// next position, where press and release repeat.
TEST_F(Tutorials, TapPressesReleasesAndMovesThroughItsPositionsInOrder) {
    Template<TapHandTutorial>("Tap");
    auto* tap = service_->Create<TapHandTutorial>();
    ASSERT_NE(tap, nullptr);
    EXPECT_EQ(service_->HandTutorials().size(), 1u);
    EXPECT_FLOAT_EQ(tap->Duration(), 0.3f);
    const Vector2 A{-100, 0}, B{0, 100}, C{100, 0};
    tap->SetAppearPositions({A, B, C});
    tap->Appear();
    EXPECT_EQ(Pos(tap), B) << "the first position used is index 1";
    EXPECT_EQ(tap->HandImage()->GetComponent<Engine::RectTransform>()->pivot(), (Vector2{0.5f, 1.0f}));
    Seconds(0.15);  // fade in; the gesture starts (drawing C without using it)
    EXPECT_NEAR(tap->CanvasGroup()->alpha(), 1.0f, 1e-5f);
    Seconds(0.3);
    EXPECT_NEAR(HandScale(tap), 0.8f, 1e-4f) << "pressed for 0.3 s";
    Seconds(0.3);
    EXPECT_NEAR(HandScale(tap), 1.0f, 1e-4f) << "released for 0.3 s";
    EXPECT_EQ(Pos(tap), B);
    // Starting on B, the gesture has already drawn C by the time it begins, so the first move goes
    // to A and the list then runs round in order.
    const Vector2 expected[] = {A, B, C, A};
    for (const Vector2& p : expected) {
        Seconds(0.3);  // moves for 0.3 s to the next position
        EXPECT_NEAR(Pos(tap).x, p.x, 1e-3f);
        EXPECT_NEAR(Pos(tap).y, p.y, 1e-3f);
        // Press and release at the reached position take 0.6 s, so each pass of the loop covers a
        // full 0.9 s cycle and ends just as the next move begins.
        Seconds(0.6);
    }
}

TEST_F(Tutorials, TapAndHoldGrowsItsCircleForFourSecondsWithPingPongAndTwoWithRestart) {
    for (RepeatType repeat : {RepeatType::PingPong, RepeatType::Restart}) {
        SCOPED_TRACE(static_cast<int>(repeat));
        // Without this the template of the first round would still be registered, and Create would
        // have two of the same type to choose from.
        service_->HandTutorialTemplates().clear();
        auto* tmpl = Template<TapAndHoldHandTutorial>("Hold");
        tmpl->SetCircleImage(Child("Circle", tmpl->transform())->AddComponent<Engine::Image>());
        auto* hold = service_->Create<TapAndHoldHandTutorial>();
        hold->SetRepeatType(repeat);
        hold->Appear();
        auto* circle = hold->CircleImage()->GetComponent<Engine::RectTransform>();
        const bool pingPong = repeat == RepeatType::PingPong;
        // Fade 0.15 s (plus 0.15 s of fade-in for Restart), press 0.25 s, then the hold.
        const double holdStart = pingPong ? 0.4 : 0.55;
        Seconds(holdStart + 2.0);
        // PingPong is halfway through its four seconds here. An ease-out leaves (1 - 0.5) squared,
        // or 0.25, of the way to go, so the circle measures 60 * 0.75 = 45. Restart takes only two
        // seconds and is already at 60.
        EXPECT_NEAR(circle->sizeDelta().x, pingPong ? 60.0f * (1.0f - 0.25f) : 60.0f, 1e-2f)
            << "the shake ended at 2 s; the PingPong circle is three quarters grown";
        if (pingPong) {
            Seconds(2.0);
            EXPECT_NEAR(circle->sizeDelta().x, 60.0f, 1e-3f);
        }
        Seconds(0.25);
        EXPECT_NEAR(circle->sizeDelta().x, 0.0f, 1e-3f) << "released";
        Engine::Ref<TapAndHoldHandTutorial> ref(hold);
        hold->Disappear();
        // The object must be gone before the next round, which then starts with neither its
        // template nor its copy.
        Seconds(0.25);
        EXPECT_FALSE(ref);
    }
}

// One full loop takes 2 s: 0.5 s out, 1 s for the release and the way back, and 0.5 s until the
// hand is pressed again. Three loops show that no drift builds up.
TEST_F(Tutorials, SlideTravelsToItsEndAndBackForeverWithItsBubbleHalfway) {
    Template<SlideHandTutorial>("Slide");
    auto* slide = service_->Create<SlideHandTutorial>();
    slide->SetTextValue("Slide to start");
    slide->Appear();
    auto* hand = slide->HandContainer();
    Seconds(0.15 + 0.25);  // fade, press
    EXPECT_EQ(hand->anchoredPosition(), (Vector2{0, 0}));
    for (int loop = 0; loop < 3; ++loop) {
        Seconds(0.5);
        EXPECT_NEAR(hand->anchoredPosition().x, 200.0f, 1e-3f) << "200 units right in 0.5 s";
        Seconds(0.5 + 0.5);  // release, then the same backwards
        EXPECT_NEAR(hand->anchoredPosition().x, 0.0f, 1e-3f);
        Seconds(0.5);  // press again
    }
    // Halfway along the 200-unit path is x = 100, and the bubble sits 150 below it. It still holds
    // that place after three loops of the hand.
    EXPECT_EQ(slide->TextArea()->GetComponent<Engine::RectTransform>()->anchoredPosition(), (Vector2{100, -150}));
    EXPECT_TRUE(slide->TextArea()->gameObject()->activeSelf());
    EXPECT_EQ(slide->TextMesh()->text(), "Slide to start");
}

TEST_F(Tutorials, FigureEightPlaysTheAnimatorAtOneLoopPerDuration) {
    auto* tmpl = Template<EightSlideHandTutorial>("Eight");
    auto* rig = Child("Rig", tmpl->HandContainer()->transform());
    rig->AddComponent<Effects::Animator>();
    auto* path = rig->AddComponent<HandEightPath>();
    // The target is set on the template, yet the checks below read the copy's own container, so
    // the reference has to point into the copy once it is made.
    path->target = tmpl->HandContainer();
    auto* eight = service_->Create<EightSlideHandTutorial>();
    eight->Appear();
    Seconds(0.15);
    Effects::Animator* animator = eight->HandAnimator();
    ASSERT_NE(animator, nullptr);
    Seconds(0.05);
    EXPECT_EQ(animator->CountCalls(Effects::AnimatorCallKind::Play, ""), 1);
    // The animation is scaled to the gesture's duration: a loop spread over 1.5 s needs a speed of
    // 1 / 1.5, about 0.667.
    EXPECT_NEAR(animator->speed(), 1.0f / 1.5f, 1e-6f);
    auto* eightPath = eight->GetComponentInChildren<HandEightPath>();
    float maxX = 0.0f, maxY = 0.0f;
    for (int i = 0; i < 30; ++i) {  // 1.5 s: one loop
        Seconds(0.05);
        maxX = std::max(maxX, std::fabs(eight->HandContainer()->anchoredPosition().x));
        maxY = std::max(maxY, std::fabs(eight->HandContainer()->anchoredPosition().y));
        // Checked in every frame: the hand is exactly where the path puts it for the current
        // phase, with no smoothing or lag in between.
        EXPECT_EQ(eight->HandContainer()->anchoredPosition(), eightPath->OffsetAt(eightPath->Phase()));
    }
    // The animator had one 0.05 s frame before the loop, hence one full turn plus 0.05 / 1.5,
    // about 1.033. The tolerance of 0.04 allows just over one frame either way.
    EXPECT_NEAR(eightPath->Phase(), 1.0 + 0.05 / 1.5, 0.04);
    // Positions are sampled once a frame and may miss the true peak, so the extents are given one
    // unit of tolerance.
    EXPECT_NEAR(maxX, 100.0f, 1.0f);
    EXPECT_NEAR(maxY, 50.0f, 1.0f);
}

TEST_F(Tutorials, DisappearingMidGestureStopsTheHandAndFadesOut) {
    Template<TapHandTutorial>("Tap");
    auto* tap = service_->Create<TapHandTutorial>();
    tap->Appear();
    // The fade takes 0.15 s and the press 0.3 s, so at this point the hand is halfway through its
    // press and a tween is certain to be running.
    Seconds(0.3);
    ASSERT_TRUE(Tweening::IsTweening(tap->HandContainer()));
    Engine::Ref<TapHandTutorial> ref(tap);
    tap->Disappear();
    EXPECT_FALSE(Tweening::IsTweening(tap->HandContainer())) << "stopped at once";
    Seconds(0.1);
    ASSERT_TRUE(ref);
    // Stopping the gesture and fading out are separate: the hand freezes in the same call, while
    // the panel is still partly visible 0.1 s later and destroyed by 0.2 s.
    EXPECT_GT(tap->CanvasGroup()->alpha(), 0.0f);
    Seconds(0.1);
    EXPECT_FALSE(ref);
}

TEST_F(Tutorials, TextTutorialScalesInFollowsItsAnchorAndNeedsAText) {
    Template<TextTutorial>("Text");
    auto* text = service_->Create<TextTutorial>();
    text->SetTextValue("Tap to play");
    auto* anchor = Child("Anchor", canvas_->transform())->GetComponent<Engine::RectTransform>();
    // The anchor is a direct child of the canvas, as the tutorial copies are, so its local
    // position can be compared directly with the tutorial's anchored position.
    anchor->transform()->SetLocalPosition({30, -40, 0});
    text->SetAnchor(anchor);
    text->Appear();
    EXPECT_EQ(Pos(text), (Vector2{30, -40}));
    EXPECT_FLOAT_EQ(text->transform()->localScale().x, 0.0f);
    Seconds(0.15);
    EXPECT_NEAR(text->transform()->localScale().x, 1.0f, 1e-4f);
    const Engine::TextLabel* label = text->TextMesh();
    EXPECT_EQ(label->text(), "Tap to play");
    // The bubble is sized from the label's preferred width plus 35 percent, so a text 100 units
    // wide would give a bubble of 135.
    EXPECT_NEAR(text->TextArea()->GetComponent<Engine::RectTransform>()->sizeDelta().x, label->preferredWidth() * 1.35f,
                1e-3f);
    anchor->transform()->SetLocalPosition({5, 5, 0});
    // The test asks for the new position explicitly after moving the anchor, and the tutorial
    // takes it over at once without running a frame.
    text->Reposition();
    EXPECT_EQ(Pos(text), (Vector2{5, 5}));

    Engine::Ref<TextTutorial> ref(text);
    text->Disappear();
    Seconds(0.2);
    EXPECT_FALSE(ref);

    auto* blank = service_->Create<TextTutorial>();
    // Appearing without a text is tolerated: a message is logged and the bubble is hidden, so no
    // empty bubble is shown.
    blank->Appear();
    EXPECT_TRUE(log_.Contains("Text is null!"));
    EXPECT_FALSE(blank->TextArea()->gameObject()->activeSelf());
}

TEST_F(Tutorials, SettingOnePositionReplacesTheListAndAMissingTemplateIsLogged) {
    Template<TapHandTutorial>("Tap");
    auto* tap = service_->Create<TapHandTutorial>();
    tap->SetAppearPositions({{1, 1}, {2, 2}});
    tap->SetAppearPosition({7, 7});
    EXPECT_EQ(tap->AppearPositions(), (std::vector<Vector2>{{7, 7}}));
    // An empty list is allowed, and the appear position then reads as the origin.
    tap->SetAppearPositions({});
    EXPECT_EQ(tap->AppearPosition(), (Vector2{0, 0}));
    // Only the tap template is registered, so asking for a slide gives null and an error; the
    // service does not fall back on another type.
    EXPECT_EQ(service_->Create<SlideHandTutorial>(), nullptr);
    EXPECT_TRUE(log_.Contains(Engine::LogType::Error, std::string(TutorialService::kMissingTemplate)));
}

}  // namespace

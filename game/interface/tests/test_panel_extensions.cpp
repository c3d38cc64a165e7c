// Panel extensions over time (fade, scale, rectangle size, the mask-fade choreography), the self-hiding
// panel's timers and the canvas camera hand-over.

#include <gtest/gtest.h>

#include <string>

#include "camera/camera.h"
#include "engine/engine.h"
#include "foundation/Halvix.h"
#include "interface/BasePanel.h"
#include "interface/CameraService.h"
#include "interface/PanelExtensions.h"
#include "interface/PanelService.h"
#include "interface/SpecialPanels.h"
#include "tween/tweening.h"

using namespace HalvixGames;
using Engine::GameObject;

namespace {

// A panel without behaviour of its own, so what moves in a test that uses it comes from the
// extension beside it.
class PlainPanel : public BasePanel {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Tests.PlainPanel";
    static void Describe(Engine::TypeBuilder<PlainPanel>& t) { t.Name(std::string(kTypeName)).Base<BasePanel>(); }
};

}  // namespace

HX_REGISTER(PlainPanel);

class HalvixPanelExtensions : public ::testing::Test {
protected:
    HalvixPanelExtensions() {
        Halvix::Clear();
        GameObject::Create("PanelService")->AddComponent<PanelService>();
    }
    ~HalvixPanelExtensions() override { Halvix::Clear(); }

    /// A panel object with a rectangle and canvas group; configure the extension before it wakes.
    template <class E, class P = PlainPanel>
    std::pair<P*, E*> Make(const std::function<void(E&)>& configure = {}) {
        GameObject* go = GameObject::Create("Panel");
        go->SetActive(false);
        go->AddComponent<Engine::RectTransform>();
        go->AddComponent<Engine::CanvasGroup>();
        E* extension = go->AddComponent<E>();
        if (configure) configure(*extension);
        // The panel joins after its extension, and both wait for SetActive(true) to wake, so the
        // extension is already on the object when the panel wakes.
        P* panel = go->AddComponent<P>();
        go->SetActive(true);
        return {panel, extension};
    }
    float Alpha(BasePanel* p) const { return p->CanvasGroup()->alpha(); }

    Engine::Runtime runtime_;
    Engine::LogCapture log_;
};

TEST_F(HalvixPanelExtensions, FadeStartsHiddenAndFadesLinearlyAfterTheGivenDelay) {
    auto [panel, fade] = Make<FadePanelExtension>();
    EXPECT_TRUE(fade->IsInitialized());
    EXPECT_EQ(fade->Panel(), panel);
    EXPECT_FLOAT_EQ(Alpha(panel), 0.0f);

    panel->Appear();
    EXPECT_TRUE(fade->IsAppearing());
    // The checks fit a 0.25 s fade: half way at 0.125 s, finished by 0.275 s. The tolerance of
    // 0.07 is 17.5 ms of that fade, which leaves room for frame steps.
    runtime_.RunFor(0.125f);
    EXPECT_NEAR(Alpha(panel), 0.5f, 0.07f);  // linear
    runtime_.RunFor(0.15f);
    EXPECT_FLOAT_EQ(Alpha(panel), 1.0f);
    EXPECT_FALSE(fade->IsAppearing());
    runtime_.Step();
    EXPECT_TRUE(panel->IsVisible());

    // A delay from the panel: nothing moves for 0.5 s, the flag clears at 0.75 s.
    panel->Disappear();
    runtime_.RunFor(0.3f);
    EXPECT_FLOAT_EQ(Alpha(panel), 0.0f);
    panel->Appear(0.5f, std::nullopt);
    // The running totals are 0.48 s, 0.70 s and 0.77 s, so the checks stand on either side of the
    // delay's end at 0.5 s and the fade's end at 0.5 + 0.25 = 0.75 s.
    runtime_.RunFor(0.48f);
    EXPECT_FLOAT_EQ(Alpha(panel), 0.0f);
    runtime_.RunFor(0.22f);
    EXPECT_TRUE(fade->IsAppearing());
    runtime_.RunFor(0.07f);
    EXPECT_FALSE(fade->IsAppearing());
    EXPECT_FLOAT_EQ(Alpha(panel), 1.0f);
}

TEST_F(HalvixPanelExtensions, ARestartedAppearContinuesFromTheCurrentValue) {
    auto [panel, fade] = Make<FadePanelExtension>([](FadePanelExtension& f) { f.SetAppearDuration(1.0f); });
    fade->Appear(std::nullopt, std::nullopt);
    runtime_.RunFor(0.5f);
    const float halfway = Alpha(panel);
    EXPECT_NEAR(halfway, 0.5f, 0.05f);
    fade->Appear(std::nullopt, std::nullopt);
    runtime_.Step();
    EXPECT_GE(Alpha(panel), halfway);  // no jump back to 0
    EXPECT_LT(Alpha(panel), halfway + 0.05f);
    // Leaves time for a full 1 s counted from the restart, not from the first call.
    runtime_.RunFor(1.05f);
    EXPECT_FLOAT_EQ(Alpha(panel), 1.0f);
    EXPECT_FALSE(fade->IsAppearing());
}

TEST_F(HalvixPanelExtensions, ScaleEasesItsAppearTweenButItsWholeDisappearSequence) {
    auto [panel, scale] = Make<ScalePanelExtension>([](ScalePanelExtension& s) { s.isVisibleAtStart = true; });
    EXPECT_EQ(panel->transform()->localScale(), Engine::Vector3(1, 1, 1));
    // Disappear with a Linear sequence ease: the scale tween inside keeps the default OutQuad.
    scale->Disappear(std::nullopt, std::nullopt);
    runtime_.RunFor(0.125f);
    // OutQuad at half time has covered 1 - 0.5 * 0.5 = 0.75 of the way, which leaves a scale of
    // 0.25. A linear tween would read 0.5, well outside the tolerance.
    EXPECT_NEAR(panel->transform()->localScale().x, 0.25f, 0.06f);
    runtime_.RunFor(0.15f);
    EXPECT_EQ(panel->transform()->localScale(), Engine::Vector3(0, 0, 0));
    EXPECT_FALSE(scale->IsDisappearing());
    // Appear puts the Linear ease on the scale tween itself.
    scale->Appear(std::nullopt, std::nullopt);
    runtime_.RunFor(0.125f);
    // Linear from 0 to 1 gives 0.5 at half time, where OutQuad would give 0.75.
    EXPECT_NEAR(panel->transform()->localScale().x, 0.5f, 0.06f);

    // With isVisibleAtStart left alone the extension starts its panel at scale zero, unlike the
    // first panel.
    auto [hidden, hiddenScale] = Make<ScalePanelExtension>();
    (void)hiddenScale;
    EXPECT_EQ(hidden->transform()->localScale(), Engine::Vector3(0, 0, 0));
}

TEST_F(HalvixPanelExtensions, RectSizeStartsAsASquareAndDisappearsToNothing) {
    auto [panel, size] = Make<RectSizePanelExtension>([](RectSizePanelExtension& r) { r.isActiveAtStart = true; });
    runtime_.Step();  // the start size lands on the next tween pass
    EXPECT_EQ(panel->RectTransform()->sizeDelta(), Engine::Vector2(512, 512));
    panel->Disappear();
    runtime_.RunFor(0.125f);
    // Half of 512 remains at half of 0.25 s. The size falls by 2048 units a second, so the 36
    // allowed are about 18 ms of movement.
    EXPECT_NEAR(panel->RectTransform()->sizeDelta().x, 256.0f, 36.0f);
    runtime_.RunFor(0.2f);
    EXPECT_EQ(panel->RectTransform()->sizeDelta(), Engine::Vector2(0, 0));
    EXPECT_FALSE(panel->IsVisible());
    EXPECT_FALSE(size->IsDisappearing());
}

TEST_F(HalvixPanelExtensions, MaskFadeRunsItsFixedTimelineWhateverTheTimingsHandedIn) {
    Engine::Image* images[3] = {};
    auto [panel, mask] = Make<MaskFadePanelExtension>([&images](MaskFadePanelExtension& m) {
        const char* names[3] = {"Loading", "Colored", "Background"};
        for (int i = 0; i < 3; ++i) {
            images[i] = GameObject::Create(names[i], m.transform())->AddComponent<Engine::Image>();
            // A scale other than 1 shows what waking resets: the loading and coloured images go
            // back to 1, while the background keeps 3. The offset set below returns to (0, 0)
            // likewise.
            images[i]->transform()->SetLocalScale({3, 3, 3});
        }
        m.loadingImage = images[0];
        m.coloredLoadingImage = images[1];
        m.backgroundImage = images[2];
        m.GetComponent<Engine::RectTransform>()->SetAnchoredPosition({10, 20});
    });
    EXPECT_EQ(images[0]->transform()->localScale(), Engine::Vector3(1, 1, 1));
    EXPECT_EQ(images[1]->transform()->localScale(), Engine::Vector3(1, 1, 1));
    EXPECT_EQ(images[2]->transform()->localScale(), Engine::Vector3(3, 3, 3));
    EXPECT_EQ(panel->RectTransform()->anchoredPosition(), Engine::Vector2(0, 0));
    EXPECT_FLOAT_EQ(mask->DisappearDelay(), 0.3f);
    EXPECT_FLOAT_EQ(mask->AppearDuration(), 0.75f);

    // The 2 s delay and 5 s duration handed in have no effect. The 0.3 s delay reported above does
    // not hold back the coloured image either, which is already growing at 0.19 s.
    panel->Disappear(2.0f, 5.0f);
    runtime_.RunFor(0.19f);
    EXPECT_EQ(images[0]->transform()->localScale(), Engine::Vector3(1, 1, 1));  // waits 0.2 s
    EXPECT_GT(images[1]->transform()->localScale().x, 1.0f);
    // 0.19 + 0.58 = 0.77 s is still inside the timeline and 0.82 s is past its end.
    runtime_.RunFor(0.58f);
    EXPECT_TRUE(mask->IsDisappearing());
    runtime_.RunFor(0.05f);
    EXPECT_FALSE(mask->IsDisappearing());
    EXPECT_EQ(images[0]->transform()->localScale(), Engine::Vector3(40, 40, 40));
    EXPECT_FLOAT_EQ(images[1]->color().a, 0.0f);
    EXPECT_FLOAT_EQ(images[2]->color().a, 0.0f);
    runtime_.RunFrames(2);
    EXPECT_FALSE(panel->IsDisappearing());

    // Appearing is shorter: still running at 0.53 s and done at 0.58 s, when the 1 s delay handed
    // in would not even have run out.
    panel->Appear(1.0f, 1.0f);
    runtime_.RunFor(0.53f);
    EXPECT_TRUE(mask->IsAppearing());
    runtime_.RunFor(0.05f);
    EXPECT_FALSE(mask->IsAppearing());
    EXPECT_EQ(images[0]->transform()->localScale(), Engine::Vector3(1, 1, 1));
    EXPECT_FLOAT_EQ(images[1]->color().a, 1.0f);
    EXPECT_FLOAT_EQ(images[2]->color().a, 1.0f);
}

TEST_F(HalvixPanelExtensions, AHiddenPanelHidesTenSecondsAfterEachAppearanceWithoutCancellingTimers) {
    GameObject* go = GameObject::Create("Hint");
    auto* panel = go->AddComponent<HiddenPanel>();
    panel->Appear();
    runtime_.RunFrames(2);
    ASSERT_TRUE(panel->IsVisible());
    runtime_.RunFor(4.0f);
    panel->Appear();  // visible again: a second timer
    // 4.0 + 5.9 s is about 9.9 s after the first appearance, just short of its 10 s timer. At
    // about 10.1 s the panel hides, although the second timer has some 4 s to go: appearing again
    // does not put off the earlier timer.
    runtime_.RunFor(5.9f);
    EXPECT_TRUE(panel->IsVisible());
    runtime_.RunFor(0.2f);  // the first timer: 6 s after the second appearance
    runtime_.RunFrames(2);
    EXPECT_FALSE(panel->IsVisible());

    // A timer that ends after the panel is gone does nothing.
    panel->Appear();
    runtime_.RunFrames(2);
    Engine::DestroyImmediate(go);
    // 11 s outlasts the timers still pending, so one that touched the destroyed panel would have
    // its chance to log an error.
    runtime_.RunFor(11.0f);
    EXPECT_EQ(log_.Count(Engine::LogType::Error), 0u);
}

TEST_F(HalvixPanelExtensions, CanvasesTakeTheCameraServicesInterfaceCameraElseTheTaggedOne) {
    auto makeCamera = [](const std::string& name) {
        GameObject* go = GameObject::Create(name);
        go->SetTag("UICamera");
        return go->AddComponent<Cameras::Camera>();
    };
    auto canvasWith = [] {
        GameObject* go = GameObject::Create("Canvas");
        // Both components are added while the object is inactive, so the handler finds its canvas
        // on waking. The camera is handed over then, as the checks run without a frame in between.
        go->SetActive(false);
        auto* canvas = go->AddComponent<Engine::Canvas>();
        auto* handler = go->AddComponent<CanvasCameraHandler>();
        go->SetActive(true);
        return std::make_pair(canvas, handler);
    };

    // Nothing tagged, no service: no camera.
    auto [bare, bareHandler] = canvasWith();
    EXPECT_EQ(bare->worldCamera(), nullptr);
    EXPECT_EQ(bareHandler->Canvas(), bare);

    Cameras::Camera* tagged = makeCamera("UICamera");
    auto [own, ownHandler] = canvasWith();
    EXPECT_EQ(own->worldCamera(), tagged);
    EXPECT_EQ(ownHandler->UICamera(), tagged);

    // With a registered camera service its interface camera wins.
    auto* service = GameObject::Create("CameraService")->AddComponent<CameraService>();
    Cameras::Camera* serviceCamera = GameObject::Create("ServiceUICamera")->AddComponent<Cameras::Camera>();
    // Set before the next canvas is made, because the handler takes its camera on waking. The
    // tagged camera still exists, so the check shows which of the two comes first.
    service->SetUICamera(serviceCamera);
    auto [withService, serviceHandler] = canvasWith();
    (void)serviceHandler;
    EXPECT_EQ(withService->worldCamera(), serviceCamera);
}

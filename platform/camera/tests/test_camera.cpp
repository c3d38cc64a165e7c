// Camera projections, lens values, the overlay stack and the tag look-ups.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "camera_fixtures.h"

using namespace Cameras;
using Engine::GameObject;
using Engine::Quaternion;
using Engine::Vector3;
using cameratest::CameraTest;
using cameratest::ExpectNear;

namespace {

// Checks the camera's conversions between world, viewport and screen against points worked out by
// hand, then the limits on lens values, the overlay stack and the look-ups by tag. The projection
// tests share one camera that starts with the fixture's 1000 x 500 screen as its pixel size until
// a test sets another. Viewport and screen points carry the depth along the view in z, which is
// what lets them be turned back into world points.
struct Projection : CameraTest {
    // The base fixture is constructed before this member, so the runtime already exists when the
    // object is created.
    Camera* cam = GameObject::Create("cam")->AddComponent<Camera>();
};

TEST_F(Projection, KnownPointsOfAPerspectiveCamera) {
    cam->SetFieldOfView(90.0f);  // tan(45) = 1: at depth d the view is 2d high
    cam->SetPixelSize(200, 100);  // aspect 2
    EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);
    // For the fourth case, the view at depth 10 is 20 high and 40 wide, so x = 0.5 - 5/40 = 0.375
    // and y = 0.5 + 2.5/20 = 0.625.
    const struct {
        Vector3 world, viewport;
    } cases[] = {
        {{0, 0, 5}, {0.5f, 0.5f, 5}},
        {{10, 0, 5}, {1.0f, 0.5f, 5}},  // half width at depth 5 is 5 x aspect
        {{0, -5, 5}, {0.5f, 0.0f, 5}},
        {{-5, 2.5f, 10}, {0.375f, 0.625f, 10}},
        {{0, 0, -4}, {0.5f, 0.5f, -4}},  // behind: negative depth
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.world.x);
        ExpectNear(cam->WorldToViewportPoint(c.world), c.viewport);
        // Screen points are viewport points times the pixel size, with depth unchanged. Values up
        // to 200 need the wider tolerance.
        ExpectNear(cam->WorldToScreenPoint(c.world), Vector3(c.viewport.x * 200, c.viewport.y * 100, c.viewport.z), 1e-3f);
    }
    // A point on the camera plane stays finite.
    const Vector3 onPlane = cam->WorldToViewportPoint({1, 1, 0});
    EXPECT_TRUE(std::isfinite(onPlane.x) && std::isfinite(onPlane.y));
}

TEST_F(Projection, ViewportToWorldInvertsWorldToViewportForAnyPose) {
    const struct {
        bool ortho;
        Vector3 position, euler;
    } poses[] = {
        {false, {0, 0, 0}, {0, 0, 0}},
        {false, {3, -2, 7}, {20, 135, 10}},
        {true, {-1, 4, 2}, {-30, 45, 0}},
        {true, {0, 0, -10}, {0, 0, 90}},
    };
    // Both lens values are set once, since a perspective pose uses only the first and an
    // orthographic one only the second.
    cam->SetFieldOfView(50.0f);
    cam->SetOrthographicSize(3.0f);
    for (const auto& p : poses) {
        SCOPED_TRACE(p.euler.y);
        cam->SetOrthographic(p.ortho);
        cam->transform()->SetPositionAndRotation(p.position, Quaternion::Euler(p.euler));
        // The last point lies behind the camera in the first pose, at depth -2, so the sign of the
        // depth has to survive the round trip.
        for (const Vector3 world : {Vector3(1, 2, 3), Vector3(-4, 0.5f, 9), Vector3(10, -7, -2)}) {
            const Vector3 vp = cam->WorldToViewportPoint(world);
            ExpectNear(cam->ViewportToWorldPoint(vp), world, 1e-3f);
            ExpectNear(cam->ScreenToWorldPoint(cam->WorldToScreenPoint(world)), world, 1e-3f);
        }
    }
}

TEST_F(Projection, OrthographicIgnoresDepthAndScreenPixelsFollowThePixelSize) {
    cam->SetOrthographic(true);
    cam->SetOrthographicSize(2.0f);
    // Screen 1000 x 500: aspect 2, half width 4.
    ExpectNear(cam->WorldToViewportPoint({4, 1, 50}), {1.0f, 0.75f, 50});
    // Same x and y as at depth 50: 4 is the full half width, and y = 0.5 + 1/4 = 0.75 in a view 4
    // high.
    ExpectNear(cam->WorldToViewportPoint({4, 1, 1}), {1.0f, 0.75f, 1});
    EXPECT_EQ(cam->pixelWidth(), 1000);
    ExpectNear(cam->ScreenToViewportPoint({250, 125, 3}), {0.25f, 0.25f, 3});
    facts.screenWidth = 400;  // follows the screen until a size is set
    ExpectNear(cam->ScreenToViewportPoint({100, 125, 0}), {0.25f, 0.25f, 0});
    // An explicit size ends the link to the screen: the divisor is now 10, not 400.
    cam->SetPixelSize(10, 10);
    ExpectNear(cam->ScreenToViewportPoint({5, 5, 0}), {0.5f, 0.5f, 0});
    EXPECT_FLOAT_EQ(cam->aspect(), 1.0f);
    // A set aspect overrides the ratio of the pixels until it is reset, which returns to 10/10 =
    // 1.
    cam->SetAspect(1.5f);
    EXPECT_FLOAT_EQ(cam->aspect(), 1.5f);
    cam->ResetAspect();
    EXPECT_FLOAT_EQ(cam->aspect(), 1.0f);
}

TEST_F(Projection, BadLensValuesAreRefusedOrClampedWithALogLine) {
    Engine::LogCapture log;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    cam->SetFieldOfView(nan);
    EXPECT_EQ(cam->fieldOfView(), 60.0f);
    // A finite field of view out of range is clamped to the nearest limit, whereas NaN has no
    // nearest limit and is refused.
    cam->SetFieldOfView(500.0f);
    EXPECT_EQ(cam->fieldOfView(), 179.0f);
    cam->SetFieldOfView(0.0f);
    EXPECT_EQ(cam->fieldOfView(), 0.01f);
    cam->SetOrthographicSize(0.0f);
    cam->SetOrthographicSize(-1.0f);
    EXPECT_EQ(cam->orthographicSize(), 5.0f);
    cam->SetAspect(0.0f);
    cam->SetPixelSize(0, 100);
    // One zero side refuses the whole pair, so the camera still reports the screen's width.
    EXPECT_EQ(cam->pixelWidth(), 1000);
    cam->SetNearClipPlane(nan);
    EXPECT_EQ(cam->nearClipPlane(), 0.3f);
    // Six refusals: the NaN field of view, two orthographic sizes, the aspect, the pixel size and
    // the near plane. The two clamped fields of view are the warnings.
    EXPECT_EQ(log.Count(Engine::LogType::Error), 6u);
    EXPECT_EQ(log.Count(Engine::LogType::Warning), 2u);
    facts.screenHeight = 0;  // a broken screen size never divides by zero
    EXPECT_TRUE(std::isfinite(cam->aspect()));
}

// ---------------------------------------------------------------------------------------------------------

struct Stack : CameraTest {};

TEST_F(Stack, AddContainsRemoveClearAndDestroyedCamerasDropOut) {
    auto* base = GameObject::Create("base")->AddComponent<Camera>();
    auto* ui = GameObject::Create("ui")->AddComponent<Camera>();
    auto* extra = GameObject::Create("extra")->AddComponent<Camera>();
    CameraStack& s = base->cameraStack();
    // Adding null must leave no entry; the exact list checked below would show one.
    s.Add(nullptr);
    s.Add(ui);
    EXPECT_TRUE(s.Contains(ui));
    EXPECT_FALSE(s.Contains(extra));
    s.Add(extra);
    EXPECT_THAT(s.Live(), ::testing::ElementsAre(ui, extra));
    Engine::Destroy(extra->gameObject());
    // Destruction takes effect at the end of this step, after which the stack drops the camera
    // without a call to Remove.
    rt.Step();
    EXPECT_THAT(s.Live(), ::testing::ElementsAre(ui));
    EXPECT_EQ(s.count(), 1);
    EXPECT_TRUE(s.Remove(ui));
    EXPECT_FALSE(s.Remove(ui));
    s.Add(ui);
    s.Clear();
    EXPECT_EQ(s.count(), 0);
}

// ---------------------------------------------------------------------------------------------------------

struct Tags : CameraTest {};

TEST_F(Tags, MainAndInterfaceCamerasAreFoundByTag) {
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_TRUE(Camera::AllWithTag(kMainCameraTag).empty());

    auto make = [](const char* name, std::string_view tag, bool withCamera) -> Camera* {
        GameObject* go = GameObject::Create(name);
        go->SetTag(std::string(tag));
        return withCamera ? go->AddComponent<Camera>() : nullptr;
    };
    Camera* disabledMain = make("main-off", kMainCameraTag, true);
    disabledMain->SetEnabled(false);
    make("tag-only", kMainCameraTag, false);  // tagged, no camera: skipped
    Camera* main = make("main", kMainCameraTag, true);
    Camera* lastMain = make("main-last", kMainCameraTag, true);
    Camera* ui = make("ui", kUICameraTag, true);
    Camera* hidden = make("main-hidden", kMainCameraTag, true);
    hidden->gameObject()->SetActive(false);  // inactive objects are not found

    // main() passes over the disabled camera, although it was created first, and returns the first
    // enabled one.
    EXPECT_EQ(Camera::main(), main);
    // This look-up keeps disabled cameras but leaves out inactive objects and objects without a
    // camera. The results come in order of creation, so back() is the newest.
    EXPECT_THAT(Camera::AllWithTag(kMainCameraTag), ::testing::ElementsAre(disabledMain, main, lastMain));
    EXPECT_EQ(Camera::AllWithTag(kMainCameraTag).back(), lastMain);
    EXPECT_EQ(Camera::FindWithTag(kUICameraTag), ui);
    EXPECT_EQ(Camera::FindWithTag("Nope"), nullptr);
    // allCameras ignores tags, so ui is listed, but a camera must be enabled and its object
    // active.
    EXPECT_THAT(Camera::allCameras(), ::testing::ElementsAre(main, lastMain, ui));
}

}  // namespace

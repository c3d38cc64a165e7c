// Helpers on renderers, meshes, animators, 2D bodies and components, on UI rectangles and canvases, and the
// scroll-view and sprite-renderer helpers.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "camera/camera.h"
#include "effects/animator.h"
#include "effects/mesh.h"
#include "effects/renderer.h"
#include "effects/sprite_renderer.h"
#include "engine/engine.h"
#include "engine/scroll_rect.h"
#include "engine/ui.h"
#include "foundation/ColorUtils.h"
#include "foundation/ComponentExtensions.h"
#include "foundation/UIExtensions.h"
#include "foundation/ValueEvents.h"
#include "foundation/VectorExtensions.h"
#include "physics/physics2d.h"

using namespace HalvixGames;
using Engine::GameObject;
using Engine::Vector2;
using Engine::Vector3;

namespace {

// Gives a test its own runtime, since gtest builds a new fixture object for each TEST_F. The two
// static builders set up the scenes: boxes with known bounds and a camera with a simple frustum.
class HalvixObjectHelpers : public ::testing::Test {
protected:
    Engine::Runtime runtime_;

    // The bounds are in the object's local space, so moving the object moves the box. The renderer
    // is returned so that a test can disable it or pass it on.
    static Effects::MeshRenderer* Box(GameObject* go, Vector3 center, Vector3 size) {
        auto* r = go->AddComponent<Effects::MeshRenderer>();
        r->SetLocalBounds(Engine::Bounds(center, size));
        return r;
    }
    // With aspect 1 the frustum is as wide as it is high. A 60 degree field of view reaches d *
    // tan(30°) to either side at distance d, so about 5.77 at 10 units. No rotation is set and the
    // view runs along +z.
    static Cameras::Camera* CameraAt(Vector3 position) {
        GameObject* go = GameObject::Create("Camera");
        go->transform()->SetPosition(position);
        auto* camera = go->AddComponent<Cameras::Camera>();
        camera->SetFieldOfView(60.0f);
        camera->SetAspect(1.0f);
        return camera;
    }
};

// A component with authored fields and one that is not authored.
class Copied : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Tests.Copied";
    int speed = 1;
    Engine::Ref<GameObject> target;
    // Left out of Describe on purpose: a copy that still shows 7 while its source holds 3 proves
    // that this field was not carried over.
    int notAuthored = 7;
    // CopyComponent works from the fields listed here, so a field added to the class without a
    // Field call keeps its default in the copy.
    static void Describe(Engine::TypeBuilder<Copied>& t) {
        t.Name(std::string(kTypeName)).Field("speed", &Copied::speed).Field("target", &Copied::target);
    }
};

}  // namespace

HX_REGISTER(Copied);

// The root box spans -1..1 and the child's box 3..5 on x, so the union runs from -1 to 5.
// Disabling the child's renderer leaves GetBounds as it is but shrinks GetVisibleBounds to the
// root box.
TEST_F(HalvixObjectHelpers, BoundsUnionScaleAndVisibility) {
    GameObject* root = GameObject::Create("Root");
    EXPECT_EQ(RendererExtensions::GetBounds(root).size(), Vector3(0, 0, 0)) << "no renderer: the zero box";
    Box(root, {0, 0, 0}, {2, 2, 2});
    GameObject* child = GameObject::Create("Child", root->transform());
    Effects::MeshRenderer* off = Box(child, {4, 0, 0}, {2, 2, 2});
    off->SetEnabled(false);
    EXPECT_EQ(RendererExtensions::GetBounds(root).min(), Vector3(-1, -1, -1));
    EXPECT_EQ(RendererExtensions::GetBounds(root).max(), Vector3(5, 1, 1));
    EXPECT_EQ(RendererExtensions::GetVisibleBounds(root).max(), Vector3(1, 1, 1)) << "enabled renderers only";

    // The 2 is the visible width. Counting the disabled child the width would be 6 and the scale
    // 1/6. The ratios on y and z are 4 / 2 = 2, yet the x ratio is applied to all three axes,
    // which keeps the proportions.
    RendererExtensions::ScaleToBounds(root, {1, 4, 4});  // x decides: 1 / 2
    EXPECT_EQ(root->transform()->localScale(), Vector3(0.5f, 0.5f, 0.5f));

    Cameras::Camera* camera = CameraAt({0, 0, -10});
    GameObject* ahead = GameObject::Create("Ahead");
    ahead->transform()->SetPosition({0, 0, 5});
    // The box is 15 units in front of the camera and on its axis. The same renderer is then moved
    // about, so the later answers depend on its current position and not on where it was created.
    Effects::MeshRenderer* seen = Box(ahead, {0, 0, 0}, {1, 1, 1});
    EXPECT_TRUE(RendererExtensions::IsVisibleFrom(seen, camera));
    ahead->transform()->SetPosition({0, 0, -20});  // behind
    EXPECT_FALSE(RendererExtensions::IsVisibleFrom(seen, camera));
    ahead->transform()->SetPosition({40, 0, 0});  // far beyond the right edge
    EXPECT_FALSE(RendererExtensions::IsVisibleFrom(seen, camera));
    GameObject* edge = GameObject::Create("Edge");
    // The box covers x from 4 to 8, while the frustum ends near 5.77 at this depth. Its centre at
    // 6 is already outside, so a check of the centre point alone would give the wrong answer here.
    edge->transform()->SetPosition({6, 0, 0});  // straddles the right edge
    EXPECT_TRUE(RendererExtensions::IsVisibleFrom(Box(edge, {0, 0, 0}, {4, 1, 1}), camera));
    EXPECT_FALSE(RendererExtensions::IsVisibleFrom(seen, nullptr));
}

// Goes through the colour helpers from no mesh, to a mesh without colours, to a coloured one, then
// checks the animator lookup and the component copy on the same object.
TEST_F(HalvixObjectHelpers, MeshColoursAnimatorParametersAndCopiedComponents) {
    GameObject* go = GameObject::Create("Mesh");
    auto* filter = go->AddComponent<Effects::MeshFilter>();
    // White is the answer both without a mesh and with a mesh that has no colours, so callers get
    // a usable colour either way.
    EXPECT_EQ(MeshExtensions::GetMeshColor(filter), Engine::Color(1, 1, 1, 1));
    MeshExtensions::ChangeMeshColor(filter, Engine::Color(1, 0, 0, 1));  // no mesh: nothing
    filter->SetSharedMesh(std::make_shared<Effects::Mesh>(3));
    EXPECT_EQ(MeshExtensions::GetMeshColor(filter), Engine::Color(1, 1, 1, 1)) << "no colours yet";
    MeshExtensions::ChangeMeshColor(filter, Engine::Color(1, 0, 0, 1));
    // An assertion rather than an expectation, because colors()[2] is indexed further down and
    // needs the three entries.
    ASSERT_EQ(filter->sharedMesh()->colors().size(), 3u) << "one colour per vertex";
    // The packed number is read as red, green, blue, alpha from the highest byte down: 00 FF 00 FF
    // is opaque green. The explicit type picks the packed overload.
    MeshExtensions::ChangeMeshColor(filter, std::uint32_t{0x00FF00FFu});
    EXPECT_EQ(MeshExtensions::GetMeshColor(filter), Engine::Color(0, 1, 0, 1));
    MeshExtensions::ChangeMeshColor(filter, Engine::Color32(0, 0, 255, 255));
    // The last vertex is checked, since a change that reached just the first one would pass
    // through GetMeshColor unnoticed.
    EXPECT_EQ(filter->sharedMesh()->colors()[2], Engine::Color(0, 0, 1, 1));
    MeshExtensions::ChangeMeshColor(GameObject::Create("Bare")->transform(), Engine::Color(1, 0, 0, 1));  // no filter

    auto* animator = go->AddComponent<Effects::Animator>();
    animator->SetAuthoredParameters({Effects::AnimatorParameter{"Run", Effects::AnimatorParameterType::Bool}});
    EXPECT_TRUE(AnimatorExtensions::HasParameter(animator, "Run"));
    // Parameter names are compared with their case.
    EXPECT_FALSE(AnimatorExtensions::HasParameter(animator, "run"));
    EXPECT_FALSE(AnimatorExtensions::HasParameter(nullptr, "Run"));

    auto* source = go->AddComponent<Copied>();
    source->speed = 9;
    // The reference points at the source's own object. After the copy it still names that object
    // and is not redirected to the one that received the copy.
    source->target = go;
    source->notAuthored = 3;
    GameObject* other = GameObject::Create("Other");
    // The cast checks that the new component has the concrete type of the source. A null result,
    // from a failed copy or another type, stops the test before it is dereferenced.
    auto* copy = dynamic_cast<Copied*>(ComponentExtensions::CopyComponent(other, source));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->gameObject(), other);
    EXPECT_EQ(copy->speed, 9);
    EXPECT_EQ(copy->target.get(), go);
    EXPECT_EQ(copy->notAuthored, 7) << "only authored fields are copied";
    EXPECT_EQ(ComponentExtensions::CopyComponent(nullptr, source), nullptr);
}

TEST_F(HalvixObjectHelpers, TwoDimensionalShapesAndExplosions) {
    Engine::Sprite sprite;
    // Each shape becomes one path, in the same order: the triangle is path 0 and the four-cornered
    // shape path 1.
    sprite.physicsShapes = {{{0, 0}, {1, 0}, {1, 1}}, {{2, 2}, {3, 2}, {3, 3}, {2, 3}}};
    auto* collider = GameObject::Create("Shape")->AddComponent<Physics::PolygonCollider2D>();
    Physics2DExtensions::UpdatePhysicsShape(collider, sprite);
    ASSERT_EQ(collider->pathCount(), 2);
    EXPECT_EQ(collider->GetPath(1).size(), 4u);
    EXPECT_EQ(collider->GetPath(0)[2], Vector2(1, 1));

    GameObject* go = GameObject::Create("Body");
    go->transform()->SetPosition({3, 4, 0});
    auto* body = go->AddComponent<Physics::Rigidbody2D>();
    // The strength falls off linearly: 1 - 5 / 10 = 0.5. The direction from the centre to the body
    // is (3, 4) / 5 = (0.6, 0.8), so the force is (3, 4).
    Physics2DExtensions::AddExplosionForce(body, 10.0f, {0, 0, 0}, 10.0f);  // |d| = 5: k = 0.5
    EXPECT_NEAR(body->addedForce().x, 0.5f * 10.0f * 0.6f, 1e-5f);
    EXPECT_NEAR(body->addedForce().y, 0.5f * 10.0f * 0.8f, 1e-5f);
    // Forces add up on the body, so they are cleared between cases to let the next check see its
    // own call alone.
    body->ClearForces();
    Physics2DExtensions::AddExplosionForce(body, 10.0f, {0, 0, 0}, 5.0f);  // at the radius: nothing
    EXPECT_EQ(body->forceCount(), 0);
    Physics2DExtensions::AddExplosionForce(body, 10.0f, {0, 0, 0}, 2.0f, 1.0f);  // out of reach, uplift still
    // The radial factor 1 - 5 / 2 is negative and gives no push. The uplift part does not depend
    // on the distance: 10 * (1 - 1 / 2) = 5, straight up.
    EXPECT_EQ(body->addedForce(), Vector2(0, 10.0f * (1.0f - 1.0f / 2.0f)));
    body->ClearForces();
    Physics2DExtensions::AddExplosionForce(body, 10.0f, {0, 0, 0}, 0.0f, 1.0f);  // no radius: nothing at all
    EXPECT_EQ(body->forceCount(), 0);
}

TEST_F(HalvixObjectHelpers, RectanglesCanvasesAndScrollViews) {
    GameObject* canvasGo = GameObject::Create("Canvas");
    auto* canvas = canvasGo->AddComponent<Engine::Canvas>();
    auto* canvasRect = canvasGo->AddComponent<Engine::RectTransform>();
    canvasRect->SetSizeDelta({1000, 2000});
    GameObject* panel = GameObject::Create("Panel", canvasGo->transform());
    auto* rect = panel->AddComponent<Engine::RectTransform>();
    rect->SetSizeDelta({100, 50});
    panel->transform()->SetLocalPosition({10, 20, 0});

    const Engine::Bounds inCanvas = RectTransformExtensions::TransformBoundsTo(rect, canvasGo->transform());
    // The panel is placed by its centre: 10 - 50 = -40 and 20 - 25 = -5 for the lower corner, 60
    // and 45 for the upper one.
    EXPECT_EQ(inCanvas.min(), Vector3(-40, -5, 0));
    EXPECT_EQ(inCanvas.max(), Vector3(60, 45, 0));
    EXPECT_EQ(RectTransformExtensions::TransformBoundsTo(nullptr, canvasGo->transform()).size(), Vector3(0, 0, 0));
    // Unlike the bounds above, the rectangle starts at the panel's position itself and is not
    // shifted by half its size.
    const Engine::Rect simple = RectTransformExtensions::SimpleRect(rect);
    EXPECT_EQ(simple, Engine::Rect(10, 20, 100, 50));
    EXPECT_EQ(TransformExtensions::GetRootCanvasPosition(panel->transform()), Vector3(10, 20, 0));
    // An object with no canvas above it gives the zero vector.
    EXPECT_EQ(TransformExtensions::GetRootCanvasPosition(GameObject::Create("Loose")->transform()), Vector3(0, 0, 0));

    // Canvas positions: the camera's viewport point scaled to the canvas, centred.
    Cameras::Camera* camera = CameraAt({0, 0, -10});
    // The world origin lies straight ahead of the camera, so its viewport point is (0.5, 0.5). On
    // x that gives 0.5 * 1000 - 500 = 0, and y works the same way with 2000.
    const Vector2 centre = CanvasExtensions::WorldToCanvas(canvas, {0, 0, 0}, camera);
    EXPECT_NEAR(centre.x, 0.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 0.0f, 1e-3f);
    EXPECT_EQ(CanvasExtensions::WorldToRootCanvas(nullptr, {0, 0, 0}, camera), Vector2(0, 0));

    // Scroll view: a 400-high view over 1400-high content, the target 300 below the view's centre.
    GameObject* scrollGo = GameObject::Create("Scroll");
    auto* view = scrollGo->AddComponent<Engine::RectTransform>();
    view->SetSizeDelta({400, 400});
    auto* scroll = scrollGo->AddComponent<Engine::ScrollRect>();
    GameObject* contentGo = GameObject::Create("Content", scrollGo->transform());
    auto* content = contentGo->AddComponent<Engine::RectTransform>();
    content->SetSizeDelta({400, 1400});
    scroll->SetContent(content);
    // Axis 1 is vertical. The scrollable length is 1400 - 400 = 1000, and 500 of it is 0.5. On
    // axis 0 content and view are both 400 wide, so the helper returns 0 instead of dividing by
    // zero.
    EXPECT_FLOAT_EQ(ScrollRectExtensions::NormalizeScrollDistance(scroll, 1, 500.0f), 0.5f);
    EXPECT_FLOAT_EQ(ScrollRectExtensions::NormalizeScrollDistance(scroll, 0, 10.0f), 0.0f) << "nothing to scroll";
    GameObject* itemGo = GameObject::Create("Item", contentGo->transform());
    auto* item = itemGo->AddComponent<Engine::RectTransform>();
    item->SetSizeDelta({100, 100});
    itemGo->transform()->SetLocalPosition({0, -300, 0});
    scroll->SetVerticalNormalizedPosition(0.5f);
    // Moving down lowers the normalised position: 300 / 1000 = 0.3, and 0.5 - 0.3 = 0.2. This call
    // just computes the position; ScrollToCenter below applies it.
    EXPECT_NEAR(ScrollRectExtensions::GetScrollToCenter(scroll, item).y, 0.2f, 1e-5f);
    ScrollRectExtensions::ScrollToCenter(scroll, item);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.2f, 1e-5f);
    // Content smaller than the view: the normalised distance changes sign, the position stays in 0..1.
    content->SetSizeDelta({400, 200});
    // The scrollable length is now 200 - 400 = -200, so a distance of 100 becomes -0.5.
    EXPECT_LT(ScrollRectExtensions::NormalizeScrollDistance(scroll, 1, 100.0f), 0.0f);
    ScrollRectExtensions::ScrollToCenter(scroll, item);
    EXPECT_GE(scroll->verticalNormalizedPosition(), 0.0f);
    EXPECT_LE(scroll->verticalNormalizedPosition(), 1.0f);
    ScrollRectExtensions::ScrollToCenter(nullptr, item);  // nothing

    // Sprite renderer setters.
    auto* sprite = GameObject::Create("Sprite")->AddComponent<Effects::SpriteRenderer>();
    sprite->SetColor(Engine::Color(1, 0, 0, 1));
    SpriteRendererExtensions::SetAlpha(sprite, 0.25f);
    EXPECT_EQ(sprite->color(), Engine::Color(1, 0, 0, 0.25f));
    // Changes the brightness and keeps hue, saturation and alpha: red 1 becomes 0.5 and alpha
    // stays 0.25.
    SpriteRendererExtensions::SetColorV(sprite, 0.5f);
    EXPECT_NEAR(sprite->color().r, 0.5f, 1e-5f);
    EXPECT_EQ(sprite->color().a, 0.25f);
    SpriteRendererExtensions::SetColorS(sprite, 0.0f);
    EXPECT_NEAR(sprite->color().g, sprite->color().r, 1e-5f) << "no saturation: grey";
    SpriteRendererExtensions::SetAlpha(nullptr, 1.0f);

    // The one-value events carry their argument.
    Vector3Event moved;
    Vector3 got;
    // The handler writes to a local by reference and the value is checked right after Raise, so
    // the event has to call its subscribers before it returns.
    moved.Subscribe([&got](Vector3 v) { got = v; });
    moved.Raise({1, 2, 3});
    EXPECT_EQ(got, Vector3(1, 2, 3));
}

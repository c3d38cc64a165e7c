// Collection helpers (wrap-around, random and weighted choice, the shuffle's exact draws), vector and
// transform helpers, camera projections and the ease curves.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "camera/camera.h"
#include "engine/engine.h"
#include "engine/random.h"
#include "engine/ui.h"
#include "foundation/CollectionExtensions.h"
#include "foundation/EaseFunctionHelper.h"
#include "foundation/VectorExtensions.h"

using namespace HalvixGames;

// Runs stateless helpers against expectations worked out by hand, and helpers on scene objects
// against a small hierarchy and a camera. Engine::Random is reached through static calls and
// carries its state from one test to the next, so each test that draws seeds it first; the shuffle
// test also saves and rewinds that state to compare draws. Tests that create GameObjects use the
// fixture and its Engine::Runtime, while the others need no runtime. Lookups that find nothing are
// expected to return the element type's default value or the index -1.
TEST(HalvixExtensionsCollections, NextAndPreviousWrapAround) {
    // The repeated "b" shows which occurrence counts. The first one, at index 1, gives "c" and
    // "a"; matching the last one at index 3 would give no next and "c" as previous.
    const std::vector<std::string> list = {"a", "b", "c", "b"};
    struct Case {
        const char* current;
        bool loop;
        const char* next;
        const char* previous;
    };
    // An empty string here means "no element". For "c" with loop the neighbours at indexes 1 and 3
    // are both "b", so loop changes nothing away from the ends of the list.
    const std::vector<Case> cases = {
        {"a", false, "b", ""},  {"a", true, "b", "b"},   // previous of the first wraps to the last only with loop
        {"b", false, "c", "a"}, {"c", true, "b", "b"},   // first occurrence counts
        {"x", true, "", "b"},   {"x", false, "", "b"},   // absent: no next, the last as previous
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CollectionExtensions::GetNext(list, std::string(c.current), c.loop), c.next) << c.current << c.loop;
        EXPECT_EQ(CollectionExtensions::GetPrevious(list, std::string(c.current), c.loop), c.previous)
            << c.current << c.loop;
    }
    const std::vector<int> ends = {1, 2, 3};
    // For ints the default 0 takes the place of the empty string. 3 is the last element, so the
    // loop flag alone decides between 1 and 0.
    EXPECT_EQ(CollectionExtensions::GetNext(ends, 3, true), 1);
    EXPECT_EQ(CollectionExtensions::GetNext(ends, 3, false), 0);
    // An empty list has nothing to wrap to, so both directions return 0 even with loop on.
    EXPECT_EQ(CollectionExtensions::GetNext(std::vector<int>{}, 3, true), 0);
    EXPECT_EQ(CollectionExtensions::GetPrevious(std::vector<int>{}, 3, true), 0);
}

// Pins how Shuffle uses the generator, not just that the result is a permutation. Changing its
// direction or its draw bounds would give a different order for the same seed and fail here, even
// if the result were still well mixed.
TEST(HalvixExtensionsCollections, ShuffleMakesOneDrawPerPassFromTheEnd) {
    std::vector<int> list = {0, 1, 2, 3, 4, 5};
    Engine::Random::InitState(7);
    const Engine::Random::State start = Engine::Random::state();
    // The same draws by hand.
    std::vector<int> expected = list;
    // n runs from 6 down to 2, which makes five draws for six elements. The loop relies on the int
    // Range leaving out its upper bound, so k is at most n - 1. The draw uses n before the
    // decrement and the swap uses it after, so an element may be swapped with itself.
    for (int n = 6; n > 1;) {
        const int k = Engine::Random::Range(0, n);
        --n;
        std::swap(expected[static_cast<std::size_t>(k)], expected[static_cast<std::size_t>(n)]);
    }
    // Keep the state the hand-made draws end in, then rewind so that Shuffle sees the same
    // sequence. The equal end state checked below shows that Shuffle consumed no extra draws and
    // skipped none.
    const Engine::Random::State after = Engine::Random::state();
    Engine::Random::SetState(start);
    CollectionExtensions::Shuffle(list);
    EXPECT_EQ(list, expected);
    EXPECT_EQ(Engine::Random::state(), after);

    // One element or none: no draw.
    std::vector<int> one = {9};
    std::vector<int> none;
    CollectionExtensions::Shuffle(one);
    CollectionExtensions::Shuffle(none);
    EXPECT_EQ(Engine::Random::state(), after);
    EXPECT_EQ(one, std::vector<int>{9});
}

TEST(HalvixExtensionsCollections, WeightedIndexFollowsItsRunningSum) {
    // No weights gives -1, since 0 would be a valid index.
    EXPECT_EQ(CollectionExtensions::GetPriorityRandomIndex({}), -1);
    // [0, 5]: r over 0..5; r = 0 picks index 0 (probability 1/6), every other r picks index 1.
    Engine::Random::InitState(3);
    // The standard error over 60000 draws is about 0.0015, so the tolerance of 0.01 leaves more
    // than six of them, yet still tells 1/6 from a share of 0.
    int zeros = 0;
    const int draws = 60000;
    for (int i = 0; i < draws; ++i)
        if (CollectionExtensions::GetPriorityRandomIndex({0, 5}) == 0) ++zeros;
    EXPECT_NEAR(static_cast<double>(zeros) / draws, 1.0 / 6.0, 0.01);
    // A zero weight after the first is never chosen.
    for (int i = 0; i < 500; ++i) EXPECT_NE(CollectionExtensions::GetPriorityRandomIndex({2, 0, 3}), 1);
    // Huge sums stay inside the draw's range.
    const int idx = CollectionExtensions::GetPriorityRandomIndex({2147483647, 2147483647});
    // The two weights add up to 4294967294, more than a signed 32-bit int can hold. Either index
    // is a fair pick, so only a valid index is required.
    EXPECT_TRUE(idx == 0 || idx == 1);

    // The zero weight must not stand first, because a leading zero can still be picked, as the [0,
    // 5] case shows. With weights 4, 0, 4 the running sums are 4, 4, 8, and the middle entry adds
    // no value of its own.
    const std::vector<std::string> names = {"common", "never", "rare"};
    const std::function<int(const std::string&)> weight = [](const std::string& s) { return s == "never" ? 0 : 4; };
    for (int i = 0; i < 200; ++i) EXPECT_NE(CollectionExtensions::GetRandomPriority(names, weight), "never");
    const std::function<bool(const std::string&)> onlyRare = [](const std::string& s) { return s == "rare"; };
    // The filter leaves a single candidate, so the answer is the same whatever the draw.
    EXPECT_EQ(CollectionExtensions::GetRandomPriority(names, onlyRare, weight), "rare");
}

TEST(HalvixExtensionsCollections, RandomChoicesAndSmallUtilities) {
    Engine::Random::InitState(11);
    const std::vector<int> list = {4, 8, 15, 16, 23, 42};
    const std::function<bool(const int&)> even = [](const int& v) { return v % 2 == 0; };
    const std::function<bool(const int&)> none = [](const int& v) { return v > 100; };
    // The filter must leave out 15 and 23. An unfiltered pick would be even two times in three, so
    // fifty repeats make a missing filter practically certain to show.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(CollectionExtensions::GetRandom(list, even) % 2, 0);
    // With no match the result is the default 0, which is not in the list and so cannot be
    // mistaken for a pick.
    EXPECT_EQ(CollectionExtensions::GetRandom(list, none), 0);
    EXPECT_EQ(CollectionExtensions::GetRandom(std::vector<Engine::Vector2>{}), Engine::Vector2(0, 0));
    // Both 7s pass the filter, but the index is found by value, so drawing the second one still
    // gives 0.
    EXPECT_EQ(CollectionExtensions::GetRandomIndex(std::vector<int>{7, 7, 9}, std::function<bool(const int&)>(
                                                                                  [](const int& v) { return v == 7; })),
              0);  // the index of the first equal element
    EXPECT_EQ(CollectionExtensions::GetRandomIndex(list, none), -1);

    // The last argument limits the number of draws. With none allowed the default 0 comes back,
    // although nothing is excluded.
    EXPECT_EQ(CollectionExtensions::GetRandomDistinct(list, {}, 0), 0);
    EXPECT_EQ(CollectionExtensions::GetRandomDistinct(std::vector<int>{5}, {5}, 3), 5);  // every draw taken: last one
    // Each draw hits the excluded 1 half of the time, so 200 tries make it practically certain
    // that 2 is found.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(CollectionExtensions::GetRandomDistinct(std::vector<int>{1, 2}, {1}, 200), 2);

    // The first occurrence of each value stays in its place, so the result is 3, 1, 2 and not a
    // sorted list.
    EXPECT_EQ(CollectionExtensions::RemoveDuplicates(std::vector<int>{3, 1, 3, 2, 1}), (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(CollectionExtensions::TakeLast(list, 2), (std::vector<int>{23, 42}));
    // Asking for more than the list holds returns the whole list.
    EXPECT_EQ(CollectionExtensions::TakeLast(list, 10), list);
    // The average of ints keeps its fraction: 7 / 3 is about 2.33, not 2. For an empty list it is
    // 0 and not the NaN that 0 / 0 would give.
    EXPECT_FLOAT_EQ(CollectionExtensions::Average(std::vector<int>{1, 2, 4}), 7.0f / 3.0f);
    EXPECT_FLOAT_EQ(CollectionExtensions::Average(std::vector<float>{}), 0.0f);
    // The int sequence leaves out its upper bound, so 5 never appears, while the float check
    // accepts both ends.
    for (int v : CollectionExtensions::RandomIntSequence(20, 3, 5)) EXPECT_TRUE(v == 3 || v == 4);
    for (float v : CollectionExtensions::RandomFloatSequence(20, -1.0f, 1.0f)) EXPECT_TRUE(v >= -1.0f && v <= 1.0f);
}

TEST(HalvixExtensionsVectors, AnglesRotationsAndLines) {
    struct Case {
        Engine::Vector2 v;
        float angle;
    };
    // The angles do not share one 360-degree range. Straight down is 270, yet {1, -1}, which lies
    // 45 degrees further on, gives -45 and not 315.
    const std::vector<Case> angles = {
        {{1, 0}, 0.0f}, {{0, 1}, 90.0f}, {{-1, 0}, 180.0f}, {{0, -1}, 270.0f}, {{1, -1}, -45.0f}, {{-1, 1}, 135.0f},
    };
    for (const Case& c : angles) EXPECT_NEAR(Vector2Extensions::ToAngle(c.v), c.angle, 1e-4f) << c.v.x << "," << c.v.y;
    // This is the plain difference of the two angles, 270 - 0, where the shortest signed turn
    // would be -90.
    EXPECT_NEAR(Vector2Extensions::AngleTo({1, 0}, {0, -1}), 270.0f, 1e-4f);  // not wrapped

    // Positive degrees turn from +x towards +y. The tolerance is needed because the cosine of a
    // rounded quarter turn is not exactly zero.
    const Engine::Vector2 r = Vector2Extensions::Rotate({1, 0}, 90.0f);
    EXPECT_NEAR(r.x, 0.0f, 1e-6f);
    EXPECT_NEAR(r.y, 1.0f, 1e-6f);

    // Pins the sign of both components: neither is above zero, so the results do not cover all
    // directions.
    Engine::Random::InitState(5);
    for (int i = 0; i < 30; ++i) {
        const Engine::Vector2 v = Vector2Extensions::RandomVector2();
        EXPECT_LE(v.x, 0.0f);
        EXPECT_LE(v.y, 0.0f);
    }

    // Straight down is -90 here but 270 in the Vector2 ToAngle above, so angles from the two
    // helpers must be wrapped before they are compared.
    EXPECT_NEAR(Vector3Extensions::AngleTo({0, 0, 0}, {0, -1, 0}), -90.0f, 1e-4f);
    EXPECT_NEAR(Vector3Extensions::DistanceToLine({0, 3, 0}, {0, 0, 0}, {1, 0, 0}), 3.0f, 1e-6f);
    // The length of 5 shows whether the direction is normalised. Without that, the dot product 2 *
    // 5 = 10 times {5, 0, 0} would land at x = 50 and not at 2.
    EXPECT_EQ(Vector3Extensions::NearestPointOnLine({2, 3, 0}, {0, 0, 0}, {5, 0, 0}), Engine::Vector3(2, 0, 0));
    EXPECT_TRUE(Vector3Extensions::Approximately({0, 0, 0}, {0.09f, 0, 0}, 0.1f));
    EXPECT_FALSE(Vector3Extensions::Approximately({0, 0, 0}, {0.1f, 0, 0}, 0.1f));  // strictly below
    // With rounding on, halves go to the even neighbour: 2.5 becomes 2 and -1.5 becomes -2. With
    // it off the value is floored, so -1.5 again gives -2 where truncation would give -1, and 0.7
    // gives 0.
    EXPECT_EQ(Vector3Extensions::ToInt({2.5f, -1.5f, 0.7f}, true), Engine::Vector3Int(2, -2, 1));
    EXPECT_EQ(Vector3Extensions::ToInt({2.5f, -1.5f, 0.7f}, false), Engine::Vector3Int(2, -2, 0));
    // A plain cast of an out-of-range float to int is undefined in C++, so the helper has to limit
    // the value itself.
    const Engine::Vector3Int big = Vector3Extensions::ToInt({1e20f, NAN, -1e20f}, false);  // saturates
    EXPECT_EQ(big.x, 2147483647);
}

// gtest builds a new fixture object for each test, so each one gets its own runtime, which lasts
// until the body has finished. The tests never delete the raw pointers they get from Create.
class HalvixExtensionsScene : public ::testing::Test {
protected:
    Engine::Runtime runtime_;
};

TEST_F(HalvixExtensionsScene, TransformsNamesLayersAndCentring) {
    // A holds B and D, and B holds C. C separates direct children from deeper ones: GetChildren
    // must leave it out, while SetLayer must reach it.
    Engine::GameObject* a = Engine::GameObject::Create("A");
    Engine::GameObject* b = Engine::GameObject::Create("B", a->transform());
    Engine::GameObject* c = Engine::GameObject::Create("C", b->transform());
    Engine::GameObject* d = Engine::GameObject::Create("D", a->transform());
    EXPECT_EQ(TransformExtensions::GetLongName(a->transform()), "/A");
    EXPECT_EQ(TransformExtensions::GetLongName(c->transform()), "/A/B/C");
    EXPECT_EQ(TransformExtensions::GetChildren(a->transform()),
              (std::vector<Engine::Transform*>{b->transform(), d->transform()}));

    TransformExtensions::SetLayer(a->transform(), 7);
    for (Engine::GameObject* go : {a, b, c, d}) EXPECT_EQ(go->layer(), 7);

    b->transform()->SetPosition({2, 0, 0});
    d->transform()->SetPosition({4, 2, 0});
    // The centre is the mean of the direct children, (2, 0, 0) and (4, 2, 0), which is (3, 1, 0);
    // C is not counted. Moving a parent normally carries its children along, so the checks below
    // require their world positions and their order to be the same as before.
    TransformExtensions::CenterOnChildren(a->transform());
    EXPECT_EQ(a->transform()->position(), Engine::Vector3(3, 1, 0));
    EXPECT_EQ(b->transform()->position(), Engine::Vector3(2, 0, 0));
    EXPECT_EQ(d->transform()->position(), Engine::Vector3(4, 2, 0));
    EXPECT_EQ(TransformExtensions::GetChildren(a->transform()),
              (std::vector<Engine::Transform*>{b->transform(), d->transform()}));
    TransformExtensions::CenterOnChildren(c->transform());  // no children: stays
    // C was never moved directly; it stands at (2, 0, 0) because it followed its parent B.
    EXPECT_EQ(c->transform()->position(), Engine::Vector3(2, 0, 0));

    // Only x and z are set; y keeps the 1 it got from centring.
    TransformExtensions::SetXZ(a->transform(), 9, 8);
    EXPECT_EQ(a->transform()->position(), Engine::Vector3(9, 1, 8));
    TransformExtensions::AddToPosition(a->transform(), {1, 1, 1});
    EXPECT_EQ(a->transform()->position(), Engine::Vector3(10, 2, 9));
    a->transform()->SetLocalScale({2, 2, 2});
    TransformExtensions::ResetTransformation(a->transform());
    EXPECT_EQ(a->transform()->position(), Engine::Vector3(0, 0, 0));
    EXPECT_EQ(a->transform()->localScale(), Engine::Vector3(1, 1, 1));

    // The first call adds the component and the second must find it, so both pointers are equal
    // and the count below stays at one.
    EXPECT_EQ(GameObjectExtensions::GetOrAddComponent<Engine::CanvasGroup>(a),
              GameObjectExtensions::GetOrAddComponent<Engine::CanvasGroup>(a));
    EXPECT_EQ(a->GetComponents<Engine::CanvasGroup>().size(), 1u);
}

TEST_F(HalvixExtensionsScene, CameraVisibilityAndPlaneProjection) {
    Engine::GameObject* go = Engine::GameObject::Create("Main");
    go->SetTag("MainCamera");
    auto* camera = go->AddComponent<Cameras::Camera>();
    // With a 90-degree field of view and aspect 1, half the view's width and height at any depth
    // equals that depth, since tan 45 is 1. The expected values below follow from this.
    camera->SetAspect(1.0f);
    camera->SetFieldOfView(90.0f);

    EXPECT_TRUE(Vector3Extensions::IsVisibleToCamera({0, 0, 5}, camera));
    EXPECT_FALSE(Vector3Extensions::IsVisibleToCamera({0, 0, -5}, camera));
    // A null camera or a null transform counts as not visible and must not be dereferenced.
    EXPECT_FALSE(Vector3Extensions::IsVisibleToCamera({0, 0, 5}, nullptr));
    EXPECT_FALSE(TransformExtensions::IsVisibleToCamera(nullptr, camera));

    // At 90 degrees with aspect 1 the viewport corner (1, 1) is 45 degrees off both axes.
    const Engine::Vector2 angles = CameraExtensions::ViewportPointToAngle(camera, {1.0f, 1.0f});
    EXPECT_NEAR(angles.x, Engine::Mathf::PI / 4.0f, 1e-5f);
    EXPECT_NEAR(angles.y, Engine::Mathf::PI / 4.0f, 1e-5f);
    // Viewport x = 1 is the right edge and y = 0.5 the middle, so at depth 10 the point is 10 *
    // tan 45 = 10 to the right and level with the camera.
    const Engine::Vector3 p = CameraExtensions::ViewportToWorldPlanePoint(camera, 10.0f, {1.0f, 0.5f});
    EXPECT_NEAR(p.x, 10.0f, 1e-4f);
    EXPECT_NEAR(p.y, 0.0f, 1e-4f);
    EXPECT_NEAR(p.z, 10.0f, 1e-4f);
    // Depth is measured along the viewing axis, which gives 12; the straight distance to (3, 4,
    // 12) would be 13.
    EXPECT_NEAR(CameraExtensions::CameraToPointDepth(camera, {3, 4, 12}), 12.0f, 1e-5f);
    // The proportion applies to the tangent and not to the angle: half of tan 45 is 0.5, and its
    // arctangent is about 26.6 degrees, not 22.5. Angles are in degrees here but in radians in
    // ViewportPointToAngle.
    EXPECT_NEAR(CameraExtensions::AngleProportion(45.0f, 0.5f), std::atan(0.5f) * Engine::Mathf::Rad2Deg, 1e-4f);
}

TEST(HalvixExtensionsEase, CurveEndsAndEdgeValues) {
    using E = EaseFunctionHelper;
    // Every curve runs from its start to its end over the unit range (the two Expo ends excepted).
    const std::vector<std::pair<const char*, float (*)(float, float, float)>> curves = {
        {"InQuad", &E::EaseInQuad},       {"OutQuad", &E::EaseOutQuad},         {"InOutQuad", &E::EaseInOutQuad},
        {"InCubic", &E::EaseInCubic},     {"OutCubic", &E::EaseOutCubic},       {"InOutCubic", &E::EaseInOutCubic},
        {"InQuart", &E::EaseInQuart},     {"OutQuart", &E::EaseOutQuart},       {"InOutQuart", &E::EaseInOutQuart},
        {"InQuint", &E::EaseInQuint},     {"OutQuint", &E::EaseOutQuint},       {"InOutQuint", &E::EaseInOutQuint},
        {"InSine", &E::EaseInSine},       {"OutSine", &E::EaseOutSine},         {"InOutSine", &E::EaseInOutSine},
        {"InCirc", &E::EaseInCirc},       {"OutCirc", &E::EaseOutCirc},         {"InOutCirc", &E::EaseInOutCirc},
        {"InBounce", &E::EaseInBounce},   {"OutBounce", &E::EaseOutBounce},     {"InOutBounce", &E::EaseInOutBounce},
        {"InBack", &E::EaseInBack},       {"OutBack", &E::EaseOutBack},         {"InOutBack", &E::EaseInOutBack},
        {"InElastic", &E::EaseInElastic}, {"OutElastic", &E::EaseOutElastic},   {"Spring", &E::Spring},
        {"Linear", &E::Linear},
    };
    // Running from 2 to 6 and not from 0 to 1 exposes a curve that forgets to add its start or to
    // scale by the distance.
    for (const auto& [name, fn] : curves) {
        EXPECT_NEAR(fn(2.0f, 6.0f, 0.0f), 2.0f, 1e-5f) << name;
        EXPECT_NEAR(fn(2.0f, 6.0f, 1.0f), 6.0f, 1e-5f) << name;
    }
    // At 0 the curve is 2^(10 * (0 - 1)) = 2^-10, so it begins slightly above its start value.
    EXPECT_FLOAT_EQ(E::EaseInExpo(0.0f, 1.0f, 0.0f), 1.0f / 1024.0f);
    EXPECT_FLOAT_EQ(E::EaseInElastic(0.0f, 1.0f, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(E::EaseInOutElastic(0.0f, 1.0f, 1.0f), 1.0f);
    // The one-argument forms work on the unit range: 1 - (1 - 0.5)^2 = 0.75.
    EXPECT_FLOAT_EQ(E::EaseOutQuad(0.5f), 0.75f);
    EXPECT_FLOAT_EQ(E::EaseInOutCubic(0.5f), 0.5f);
    EXPECT_LT(E::EaseInBack(0.2f), 0.0f);   // overshoots backwards first
    EXPECT_GT(E::EaseOutBack(0.8f), 1.0f);  // and past the end
    EXPECT_FLOAT_EQ(E::Linear(0.0f, 10.0f, 2.0f), 10.0f);  // clamped
    // From 350 to 10 the short way is +20, so halfway is 350 + 10 = 360, which is not wrapped back
    // to 0. In the other direction, 10 - 10 gives 0.
    EXPECT_FLOAT_EQ(E::Slerp(350.0f, 10.0f, 0.5f), 360.0f);  // the shorter arc through 0
    EXPECT_FLOAT_EQ(E::Slerp(10.0f, 350.0f, 0.5f), 0.0f);
    EXPECT_FLOAT_EQ(E::Slerp(10.0f, 50.0f, 0.5f), 30.0f);
    // A punch is a movement that returns to rest: zero at both ends and non-zero in between.
    EXPECT_FLOAT_EQ(E::Punch(3.0f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(E::Punch(3.0f, 1.0f), 0.0f);
    EXPECT_NE(E::Punch(3.0f, 0.1f), 0.0f);
    // The vector overload eases each component by itself, so at 1 the z value arrives at 6.
    const Engine::Vector3 v = E::EaseOutSine(Engine::Vector3(0, 0, 0), Engine::Vector3(2, 4, 6), 1.0f);
    EXPECT_NEAR(v.z, 6.0f, 1e-5f);
}

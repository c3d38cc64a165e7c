/*
 * Checks the runner's helper functions against a running engine runtime: delayed calls, list
 * look-ups, palette colours, scaling objects in and out, and particle shortcuts. The fixture tests
 * move game time forward through runtime_ and read the outcome from captured variables, object
 * state or log_. Delayed calls need an ExtensionHelper in the scene, so those tests call Helper()
 * first, apart from the one that proves the refusal. The look-ups work on small local types such
 * as Step and Gate, while StepCase feeds a table of list positions to one parameterised test.
 */
#include <gtest/gtest.h>

#include <any>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "effects/particles.h"
#include "engine/engine.h"
#include "runner/ColorData.h"
#include "runner/Extensions.h"
#include "runner/HairData.h"

using namespace HalvixGames;
using Engine::GameObject;

namespace {

// The runtime is declared before the log capture, so it is built first and destroyed last, and
// log_ lives wholly inside the runtime's lifetime.
class HalvixRunnerHelpers : public ::testing::Test {
protected:
    ExtensionHelper* Helper() { return GameObject::Create("ExtensionHelper")->AddComponent<ExtensionHelper>(); }

    Engine::Runtime runtime_;
    Engine::LogCapture log_;
};

TEST_F(HalvixRunnerHelpers, AddDelayCallsOnceAfterGameTimeWithItsArgumentsCopiedAtTheCall) {
    Helper();
    std::vector<std::string> calls;
    std::string name = "comb";
    // The values after the delay reach the callable in order: 7 becomes step and name becomes
    // what, which gives "comb" + "7".
    Extensions::AddDelay([&calls](int step, const std::string& what) { calls.push_back(what + std::to_string(step)); },
                         2.0f, 7, name);
    // Renaming after the call must not show in the result; a stored reference would give
    // "changed7".
    name = "changed";
    // 1.9 s stops short of the 2 s delay and the next 0.2 s makes 2.1 s, so neither check sits
    // right on the boundary.
    runtime_.RunFor(1.9f);
    EXPECT_TRUE(calls.empty());
    runtime_.RunFor(0.2f);
    EXPECT_EQ(calls, (std::vector<std::string>{"comb7"}));
    runtime_.RunFor(3.0f);
    EXPECT_EQ(calls.size(), 1u);

    // Game time: a halved time scale doubles the wait.
    Engine::Time::SetTimeScale(0.5f);
    int slow = 0;
    Extensions::AddDelay([&slow] { ++slow; }, 1.0f);
    // At scale 0.5 these 1.9 s are 0.95 s of game time, still under the delay of 1; after 0.2 s
    // more it is 1.05 s and the call is due.
    runtime_.RunFor(1.9f);
    EXPECT_EQ(slow, 0);
    runtime_.RunFor(0.2f);
    EXPECT_EQ(slow, 1);
}

TEST_F(HalvixRunnerHelpers, PendingCallsDieWithTheHelper) {
    ExtensionHelper* helper = Helper();
    int calls = 0;
    Extensions::AddDelay([&calls](GameObject* target) { calls += target != nullptr; }, 2.0f,
                         static_cast<GameObject*>(nullptr));
    Extensions::AddDelay([&calls] { ++calls; }, 2.0f);
    // One second into a two-second wait both calls are still pending when the helper's object is
    // destroyed; the 3 s that follow would be ample for them to fire.
    runtime_.RunFor(1.0f);
    Engine::Destroy(helper->gameObject());
    runtime_.RunFor(3.0f);
    EXPECT_EQ(calls, 0);

    // The scene's next helper takes over; unloading its scene drops its calls too.
    Engine::Scene* level = Engine::SceneManager::CreateScene("Level");
    Engine::SceneManager::SetActiveScene(level);
    // The level is already the active scene here, so the new helper belongs to it and goes with
    // the unload, taking its pending call along.
    Helper();
    Extensions::AddDelay([&calls] { ++calls; }, 1.0f);
    Engine::SceneManager::UnloadSceneAsync(level);
    runtime_.RunFor(2.0f);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(log_.Count(Engine::LogType::Exception), 0u);
}

TEST_F(HalvixRunnerHelpers, WithoutAHelperNothingIsScheduledAndOneErrorSaysWhy) {
    int calls = 0;
    // The refused call returns an empty handle, which tests as false, so a caller can tell that
    // nothing will run.
    const Tasks::RoutineHandle handle = Extensions::AddDelay([&calls] { ++calls; }, 0.5f);
    EXPECT_FALSE(handle);
    EXPECT_EQ(log_.Count("no HalvixGames.ExtensionHelper"), 1u);
    EXPECT_EQ(Engine::FindObjectOfType<ExtensionHelper>(true), nullptr);  // none was created
    runtime_.RunFor(1.0f);
    EXPECT_EQ(calls, 0);
}

TEST_F(HalvixRunnerHelpers, StopRoutinesAndBadDelays) {
    Helper();
    int calls = 0;
    Extensions::AddDelay([&calls] { ++calls; }, 1.0f);
    Extensions::AddDelay([&calls] { ++calls; }, 1.5f);
    // The return value is the number of routines stopped, here the two that are still waiting.
    EXPECT_EQ(Extensions::StopRoutines(), 2);
    runtime_.RunFor(2.0f);
    EXPECT_EQ(calls, 0);

    // A delay that is not a number, or negative, runs on the next frame.
    Extensions::AddDelay([&calls] { ++calls; }, std::numeric_limits<float>::quiet_NaN());
    Extensions::AddDelay([&calls] { ++calls; }, -4.0f);
    EXPECT_TRUE(log_.Contains(Engine::LogType::Warning, "not a finite number"));
    // calls is still 0 after the stopped pair, so this single step has to run both odd delays to
    // reach 2.
    runtime_.Step();
    EXPECT_EQ(calls, 2);
}

TEST_F(HalvixRunnerHelpers, DelayedRoutineHandsTheResultToItsCallback) {
    Helper();
    std::any seen;
    bool called = false;
    Extensions::StartDelayed([] { return std::any(41 + 1); }, 0.25f, [&](std::any result) {
        called = true;
        seen = std::move(result);
    });
    runtime_.RunFor(0.3f);
    // The assertion ends the test if the callback never came; std::any_cast on the empty any would
    // throw instead. The cast must name int exactly, the type of 41 + 1.
    ASSERT_TRUE(called);
    EXPECT_EQ(std::any_cast<int>(seen), 42);
}

// --- list look-ups ---

struct Step {
    int partIndex;
    std::string label;
    int PartIndex() const { return partIndex; }
};
// The enum is written with its full path because the member function HairType() takes over that
// name inside the struct.
struct Gate {
    ::HalvixGames::HairType type;
    int id;
    ::HalvixGames::HairType HairType() const { return type; }
};
// GetHairData() returns a reference to the same object that a test fills through data, so a type
// set there is what the look-up sees.
class FakeHair : public Engine::Component {
public:
    HairData data;
    HairData& GetHairData() { return data; }
};

TEST(HalvixRunnerHelperLookUps, FirstMatchInListOrderOrNothing) {
    // Two entries share index 3 and differ only in label, so the label shows which of them was
    // found.
    std::vector<Step> steps{{0, "a"}, {3, "b"}, {3, "c"}, {14, "d"}};
    ASSERT_NE(Extensions::GetSphereHairLengthData(steps, 3.0f), nullptr);
    EXPECT_EQ(Extensions::GetSphereHairLengthData(steps, 3.0f)->label, "b");
    // The length is compared without truncation: cut down to 3, the value 3.5 would wrongly find
    // "b".
    EXPECT_EQ(Extensions::GetSphereHairLengthData(steps, 3.5f), nullptr);
    EXPECT_EQ(Extensions::GetLineHairPartData(steps, 14)->label, "d");
    EXPECT_EQ(Extensions::GetLineHairPartData(steps, 7), nullptr);

    // A list may also hold pointers. The null entry in front has to be passed over, and the result
    // is the stored pointer itself, not a pointer to the list's slot.
    std::vector<Step*> pointers{nullptr, &steps[3]};
    EXPECT_EQ(Extensions::GetLineHairPartData(pointers, 14), &steps[3]);

    std::vector<Gate> gates{{HairType::Braid, 1}, {HairType::Afro, 2}, {HairType::Afro, 3}};
    EXPECT_EQ(Extensions::GetGateData(gates, HairType::Afro)->id, 2);
    EXPECT_EQ(Extensions::GetGateData(gates, HairType::Porch), nullptr);
}

TEST(HalvixRunnerHelperLookUps, HairControllerByTypeSkipsDestroyedControllers) {
    Engine::Runtime runtime;
    auto make = [](HairType type) {
        FakeHair* hair = GameObject::Create("Hair")->AddComponent<FakeHair>();
        hair->data.SetHairType(type);
        return hair;
    };
    FakeHair* deadBraid = make(HairType::Braid);
    FakeHair* braid = make(HairType::Braid);
    FakeHair* afro = make(HairType::Afro);
    // The dead braid stands first, ahead of the live one, so the look-up can return the live one
    // only by passing over a reference whose object is gone.
    std::vector<Engine::Ref<FakeHair>> list{deadBraid, braid, afro};
    Engine::DestroyImmediate(deadBraid);
    EXPECT_EQ(Extensions::GetBaseHairController(list, HairType::Braid), braid);
    EXPECT_EQ(Extensions::GetBaseHairController(list, HairType::Afro), afro);
    EXPECT_EQ(Extensions::GetBaseHairController(list, HairType::Ponytail), nullptr);
}

// One row of the step table. Both index fields are positions in the test's five-element list, not
// values: expectedIndex 4 means the element 14.
struct StepCase {
    int currentIndex;  // -1: an element that is not in the list
    bool isNext;
    int stepCount;
    int expectedIndex;
};

class HalvixRunnerHelperSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(HalvixRunnerHelperSteps, StepStaysOnCurrentWhenItWouldLeaveTheList) {
    Engine::Runtime runtime;
    Engine::LogCapture log;
    const std::vector<int> list{10, 11, 12, 13, 14};
    const StepCase c = GetParam();
    // 99 does not occur in the list, so a negative index turns into a look-up that must fail and
    // log once; the other rows must log nothing.
    const int current = c.currentIndex < 0 ? 99 : list[static_cast<std::size_t>(c.currentIndex)];
    EXPECT_EQ(Extensions::GetListItem(list, current, c.isNext, c.stepCount), list[static_cast<std::size_t>(c.expectedIndex)]);
    EXPECT_EQ(log.Count("Could not find current data ("), c.currentIndex < 0 ? 1u : 0u);
}

// The target is the current index plus or minus stepCount, accepted from 0 up to 4. From index 1,
// three forward is 4 and is taken; from index 2 it is 5, so the result stays at 2. The largest int
// added to 4 would overflow a plain int sum, yet has to count as past the end.
INSTANTIATE_TEST_SUITE_P(Table, HalvixRunnerHelperSteps,
                         ::testing::Values(StepCase{2, true, 3, 2},    // 5 is not below 5
                                           StepCase{1, true, 3, 4},    // 4 is
                                           StepCase{4, true, 1, 4},    // past the end
                                           StepCase{3, false, 3, 0},   // 0 is allowed
                                           StepCase{2, false, 3, 2},   // -1 is not
                                           StepCase{0, true, 0, 0},    // no step
                                           StepCase{2, true, -2, 0},   // a negative step walks back
                                           StepCase{4, true, 2147483647, 4},  // no overflow
                                           StepCase{-1, true, 1, 0}));  // missing: logged, first element

TEST(HalvixRunnerHelperLookUps, ListItemFallbacksOnEmptyOrMissing) {
    Engine::Runtime runtime;
    Engine::LogCapture log;
    const std::vector<int> empty;
    // With no element to fall back on, the result is a value-initialised int, 0. The form without
    // a step also gives 0 for the missing 7, unlike the stepping form, which falls back to the
    // first element.
    EXPECT_EQ(Extensions::GetListItem(empty, 5, true, 1), 0);
    EXPECT_EQ(Extensions::GetListItem(std::vector<int>{1, 2}, 2), 2);
    EXPECT_EQ(Extensions::GetListItem(std::vector<int>{1, 2}, 7), 0);
}

TEST(HalvixRunnerHelperLookUps, PaletteColourByTypeOrDrawnAtRandom) {
    Engine::Runtime runtime;
    PaintColorSO* palette = Engine::ScriptableObject::CreateInstance<PaintColorSO>();
    const Engine::Color zero(0, 0, 0, 0);
    // An empty palette and a null one give the same fallback, a fully transparent pair typed Cyan,
    // whether or not a random draw is asked for.
    EXPECT_EQ(Extensions::GetColor(palette, ColorType::Red, false), ColorPair(zero, zero, ColorType::Cyan));
    EXPECT_EQ(Extensions::GetColor(palette, ColorType::Red, true), ColorPair(zero, zero, ColorType::Cyan));
    EXPECT_EQ(Extensions::GetColor(nullptr, ColorType::Red, true), ColorPair(zero, zero, ColorType::Cyan));

    const ColorPair red(Engine::Color::red, Engine::Color(1, 0.5f, 0.5f, 1), ColorType::Red);
    const ColorPair blue(Engine::Color::blue, Engine::Color(0.5f, 0.5f, 1, 1), ColorType::Blue);
    // The last pair is a second Red with other colours, so getting red back proves that the first
    // match wins.
    palette->ColorPairList() = {red, blue, ColorPair(Engine::Color::black, Engine::Color::white, ColorType::Red)};
    EXPECT_EQ(Extensions::GetColor(palette, ColorType::Red, false), red);
    EXPECT_EQ(Extensions::GetColor(palette, ColorType::Blue, false), blue);

    // The fixed seed makes the draws repeatable. Drawn pairs are told apart by their dark colour,
    // since their type is Cyan whichever pair was picked.
    Engine::Random::InitState(3);
    bool sawBlue = false;
    for (int i = 0; i < 32; ++i) {
        const ColorPair drawn = Extensions::GetColor(palette, ColorType::Blue, true);
        EXPECT_EQ(drawn.ColorType(), ColorType::Cyan);  // a drawn pair carries no colour type
        sawBlue = sawBlue || drawn.DarkColor() == Engine::Color::blue;
    }
    EXPECT_TRUE(sawBlue);
}

TEST_F(HalvixRunnerHelpers, SetObjectActivenessScalesInAndOutOnlyWhatChanges) {
    GameObject* hidden = GameObject::Create("Hidden");
    hidden->SetActive(false);
    hidden->transform()->SetLocalScale({0, 0, 0});
    GameObject* shown = GameObject::Create("Shown");
    GameObject* gone = GameObject::Create("Gone");
    std::vector<Engine::Ref<GameObject>> list{hidden, shown, gone};
    Engine::DestroyImmediate(gone);

    // The hidden object becomes active at once and then grows to full scale; the dead reference to
    // gone must be passed over on the way.
    Extensions::SetObjectActiveness(list, true, 0);
    EXPECT_TRUE(hidden->activeSelf());
    EXPECT_EQ(shown->transform()->localScale(), Engine::Vector3(1, 1, 1));  // already shown: untouched
    runtime_.RunFor(0.45f);
    EXPECT_EQ(hidden->transform()->localScale(), Engine::Vector3(1, 1, 1));

    Extensions::SetObjectActiveness(list, false, 0);
    // Scaling out works the other way round: the object stays active while it shrinks, so at 0.2 s
    // it is smaller but still shown, and it is switched off by 0.45 s.
    runtime_.RunFor(0.2f);
    EXPECT_TRUE(shown->activeSelf());
    EXPECT_LT(shown->transform()->localScale().x, 1.0f);
    runtime_.RunFor(0.25f);
    EXPECT_FALSE(shown->activeSelf());
    EXPECT_FALSE(hidden->activeSelf());
    EXPECT_NEAR(shown->transform()->localScale().x, 0.0f, 1e-5f);
}

TEST_F(HalvixRunnerHelpers, ParticleShortcutsRestartAndAreSafeOnMissingSystems) {
    Extensions::PlayParticle(nullptr);
    Extensions::StopParticle(nullptr);
    EXPECT_EQ(Extensions::SpawnAndPlayParticle(nullptr, nullptr, {0, 0, 0}), nullptr);

    Effects::ParticleSystem* burst = GameObject::Create("Burst")->AddComponent<Effects::ParticleSystem>();
    burst->ClearCalls();  // it played on waking
    Extensions::PlayParticle(burst);
    // Each PlayParticle call stops the system before it plays again, running or not, hence two
    // stops for two plays.
    Extensions::PlayParticle(burst);  // a running effect starts over
    EXPECT_TRUE(burst->isPlaying());
    EXPECT_EQ(burst->CountCalls(Effects::ParticleCallKind::Play), 2);
    EXPECT_EQ(burst->CountCalls(Effects::ParticleCallKind::Stop), 2);

    GameObject* anchor = GameObject::Create("Anchor");
    anchor->transform()->SetPosition({1, 2, 3});
    // The offset is added to the anchor's position, {1, 2, 3} + {0, 1, 0} = {1, 3, 3}. The copy
    // has no parent, so it does not follow the anchor afterwards.
    Effects::ParticleSystem* copy = Extensions::SpawnAndPlayParticle(burst, anchor->transform(), {0, 1, 0});
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, burst);
    EXPECT_EQ(copy->transform()->parent(), nullptr);
    EXPECT_EQ(copy->transform()->position(), Engine::Vector3(1, 3, 3));
    EXPECT_TRUE(copy->isPlaying());

    Engine::DestroyImmediate(burst->gameObject());
    Engine::Ref<Effects::ParticleSystem> dead = burst;
    Extensions::PlayParticle(dead.get());
    Extensions::StopParticle(dead.get());
}

}  // namespace

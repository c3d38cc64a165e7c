// Track navigation: the junction's branch rule and the switch that keeps the distance run past the
// junction, the sideways clamp from a text (bad values refused), and the stair and fly triggers.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "effects/debug_console.h"
#include "effects/material.h"
#include "effects/renderer.h"
#include "effects/text_mesh.h"
#include "engine/engine.h"
#include "foundation/GameManager.h"
#include "foundation/Halvix.h"
#include "engine/log.h"
#include "runner/TrackNavigation.h"
#include "runner_test_support.h"
#include "physics/collider.h"
#include "spline/node.h"
#include "spline/spline_positioner.h"

using namespace HalvixGames;
using RunnerTest::MakeRunner;

namespace {

// Linear segments join the given points in world space, so the tests can work out lengths and
// positions along the path by hand.
Splines::SplineComputer* MakePath(const std::string& name, std::vector<Engine::Vector3> points) {
    auto* path = Engine::GameObject::Create(name)->AddComponent<Splines::SplineComputer>();
    path->SetSpace(Splines::SplineSpace::World);
    path->SetType(Splines::SplineType::Linear);
    std::vector<Splines::SplinePoint> list;
    for (const Engine::Vector3& p : points) list.emplace_back(p);
    path->SetPoints(list);
    return path;
}

// The member runtime_ is built before the constructor body and destroyed after the destructor
// body, so both Halvix::Clear() calls run while the runtime exists. Clearing on both sides keeps
// one test's state out of the next.
class HalvixTrackNavigation : public ::testing::Test {
protected:
    HalvixTrackNavigation() { Halvix::Clear(); }
    ~HalvixTrackNavigation() override { Halvix::Clear(); }
    Engine::Runtime runtime_;
};

}  // namespace

TEST_F(HalvixTrackNavigation, BranchChoiceTakesTheLastRangeHoldingTheOffsetElseTheFirstRow) {
    auto* junction = Engine::GameObject::Create("Junction")->AddComponent<JunctionSwitch>();
    EXPECT_EQ(junction->GetSelectedBranchPath(0.0f), nullptr) << "an empty table selects no path";
    Splines::SplineComputer* left = MakePath("Left", {{0, 0, 0}, {0, 0, 10}});
    Splines::SplineComputer* right = MakePath("Right", {{0, 0, 0}, {5, 0, 10}});
    // The two ranges share the edge 0 on purpose, so an offset of 0 lies in both rows and shows
    // which one wins.
    junction->BridgeRangeValues() = {{Engine::Vector2(-2, 0), left}, {Engine::Vector2(0, 2), right}};
    struct Case {
        float offset;
        Splines::SplineComputer* expected;
    };
    // Offset 0 fits both rows and the last one, right, wins. Offset 2 gives right, so the upper
    // end belongs to the range; the first-row fallback would have given left. Offsets 5 and -3 fit
    // no row and fall back to the first, left.
    for (const Case& c : {Case{0.0f, right}, Case{5.0f, left}, Case{-1.0f, left}, Case{2.0f, right}, Case{-2.0f, left},
                          Case{-3.0f, left}}) {
        EXPECT_EQ(junction->GetSelectedBranchPath(c.offset), c.expected) << "offset " << c.offset;
    }
}

TEST_F(HalvixTrackNavigation, AtAJunctionTheRunnerContinuesOnItsBranchAsFarPastThePointAsItHadRun) {
    Splines::SplineComputer* main = MakePath("Main", {{0, 0, 0}, {0, 0, 50}, {0, 0, 100}});
    // The branch starts at main's middle point (0, 0, 50) and is 50 units long, since its one
    // segment spans 30 in x and 40 in z.
    Splines::SplineComputer* branch = MakePath("Branch", {{0, 0, 50}, {30, 0, 90}});
    Engine::GameObject* nodeObject = Engine::GameObject::Create("Junction");
    auto* node = nodeObject->AddComponent<Splines::Node>();
    // The number is the index of the path's point tied to the node: point 1 of main at z = 50, and
    // point 0 of the branch at the same place. The connections are asserted because without them
    // there is no junction to cross.
    ASSERT_TRUE(node->AddConnection(main, 1));
    ASSERT_TRUE(node->AddConnection(branch, 0));
    // The ranges meet at -0.5, so a runner with no sideways offset (0) falls in the branch row,
    // while the later offset of -2 falls in the main row.
    nodeObject->AddComponent<JunctionSwitch>()->BridgeRangeValues() = {{Engine::Vector2(-4, -0.5f), main},
                                                                        {Engine::Vector2(-0.5f, 4), branch}};
    auto* settings = Engine::ScriptableObject::CreateInstance<CharacterSettings>();
    auto* handler = Engine::ScriptableObject::CreateInstance<CharacterNodeController>();

    Engine::GameObject* go = Engine::GameObject::Create("Runner");
    // The object stays inactive while the path, settings, states and node controller are put in,
    // so all of them are in place when it is activated below.
    go->SetActive(false);
    go->AddComponent<Splines::SplineFollower>()->SetSpline(main);
    auto* runner = go->AddComponent<PlayerController>();
    runner->SetCharacterSettings(settings);
    runner->SetBaseCharacterStateList(RunnerTest::StandardStateAssets());
    runner->SetNodeController(handler);
    go->SetActive(true);
    // The controller is dereferenced below, so a null one has to end the test here. It is read
    // after activation because the runner holds its own copy, not the asset passed in.
    ASSERT_NE(runner->NodeController(), nullptr);
    EXPECT_NE(runner->NodeController(), handler) << "the runner works on its own copy";
    std::vector<std::string> switched;
    // Subscribes on the runner's copy, the one that handles its junctions, and records the path
    // name of each switch. The exact list compared below therefore also proves that the crossing
    // raised a single switch.
    runner->NodeController()->Switched().Subscribe([&switched](Splines::SplineComputer* p) { switched.push_back(p->gameObject()->name()); });

    Splines::SplineFollower* follower = runner->SplineFollower();
    follower->SetPercent(0.45);
    runtime_.Step();
    Engine::LogCapture log;
    follower->Move(8.0f);  // from 45 to 53: 3 units past the junction
    EXPECT_EQ(follower->spline(), branch);
    EXPECT_EQ(switched, std::vector<std::string>{"Branch"});
    EXPECT_TRUE(log.Contains("JOINN!!"));
    // Main's junction lies at 50 and the move ends at 53, so 3 units are left over. They must be
    // measured from the branch's own start, which puts the follower at about 3/50 = 0.06 of the
    // branch.
    EXPECT_NEAR(branch->CalculateLength(0.0, follower->percent()), 3.0f, 0.05f);

    // The other way round: an offset on the main side keeps the runner on the main path.
    follower->SetSpline(main);
    // Puts the follower back to 45 on main, so the same move of 8 crosses the junction a second
    // time and the offset is what differs.
    follower->SetPercent(0.45);
    follower->SetMotionOffset(Engine::Vector2(-2.0f, 0.0f));
    follower->Move(8.0f);
    EXPECT_EQ(follower->spline(), main);
}

TEST_F(HalvixTrackNavigation, ClampTextSetsExactlyTwoNumbersAndRefusesEverythingElse) {
    Splines::SplineComputer* path = RunnerTest::MakeStraightPath(100.0f);
    auto* settings = Engine::ScriptableObject::CreateInstance<CharacterSettings>();
    PlayerController* runner = MakeRunner(path, settings, RunnerTest::StandardStateAssets());
    auto* changer = Engine::GameObject::Create("Clamp")->AddComponent<MotionClampChanger>();
    // Called before a player controller is set: the text is valid, yet the runner must keep the
    // clamp from its settings.
    changer->ChangeClampValue("-1,1");
    EXPECT_EQ(runner->LimitedMotionPositionX(), settings->LimitedMotionPositionX()) << "no runner: nothing";
    changer->SetPlayerController(runner);

    struct Case {
        const char* text;
        bool accepted;
        Engine::Vector2 clamp;
    };
    // Restored before each case, so a refused text shows up as this pair unchanged and no case can
    // pass on the result of the one before it.
    const Engine::Vector2 start(-3.5f, 3.5f);
    // Spaces around the numbers are accepted, and so are equal ends. Refused are a missing or
    // non-numeric part, a lower end above the upper one (2,1), non-finite values, a decimal comma
    // that yields four parts (1,5,2,5), and 1e40, which exceeds the largest float of about 3.4e38.
    for (const Case& c : {Case{"-1.5,2.25", true, {-1.5f, 2.25f}}, Case{" -2 , 2 ", true, {-2.0f, 2.0f}},
                          Case{"1,1", true, {1.0f, 1.0f}}, Case{"", false, start}, Case{"1", false, start},
                          Case{"abc,1", false, start}, Case{"2,1", false, start}, Case{"NaN,1", false, start},
                          Case{"1,Infinity", false, start}, Case{"1,5,2,5", false, start}, Case{"1e40,2", false, start}}) {
        runner->SetLimitedMotionPositionX(start);
        // A new capture for each case keeps a message logged for an earlier text from counting for
        // this one.
        Engine::LogCapture log;
        changer->ChangeClampValue(c.text);
        EXPECT_EQ(runner->LimitedMotionPositionX(), c.clamp) << "\"" << c.text << "\"";
        const bool logged = log.Contains("the clamp stays");
        // Each refused text must be logged, except the empty one, which leaves the clamp alone
        // silently. Accepted texts must not log the message.
        EXPECT_EQ(logged, !c.accepted && std::string(c.text).size() > 0) << "\"" << c.text << "\"";
    }

    // The run state clamps against the new pair from the next frame on.
    changer->ChangeClampValue("-1,1");
    runner->OnLevelStart();
    // 3 lies inside the default pair of -3.5 to 3.5 but outside the new -1 to 1, so the value can
    // reach 1 after one step just through the new clamp.
    runner->SetCurrentHorizontalValue(3.0f);
    runtime_.Step();
    EXPECT_FLOAT_EQ(runner->CurrentHorizontalValue(), 1.0f);
}

TEST_F(HalvixTrackNavigation, StairTriggersActOnceAndAFadedStairBlocksItsOtherTriggers) {
    Splines::SplineComputer* main = RunnerTest::MakeStraightPath(100.0f, "Main");
    Splines::SplineComputer* stairPath = MakePath("Stairs", {{0, 0, 10}, {0, 3, 20}, {0, 0, 30}});
    auto* settings = Engine::ScriptableObject::CreateInstance<CharacterSettings>();
    PlayerController* runner = MakeRunner(main, settings, RunnerTest::StandardStateAssets());
    runner->OnLevelStart();
    runtime_.Step();

    // Fly start: 1.75 times the run speed, sideways position off; a second touch does nothing.
    auto* fly = Engine::GameObject::Create("FlyStart")->AddComponent<StairColliderController>();
    // A fly start is configured here with neither a stair nor a material, and must work without
    // them.
    fly->Configure(StairCollisionType::FlyStart, main, nullptr, nullptr);
    fly->TriggerEnter(runner);
    EXPECT_FLOAT_EQ(runner->SplineFollower()->followSpeed(), settings->VerticalSpeed() * 1.75f);
    EXPECT_EQ(runner->CurrentState()->name(), "OnlyMoveState");
    EXPECT_FALSE(runner->SplineFollower()->motion().applyPositionX);
    // The speed of 3 is a marker: if the second touch acted again, it would put back 1.75 times
    // the run speed.
    runner->SetSplineSpeed(3.0f);
    fly->TriggerEnter(runner);
    EXPECT_FLOAT_EQ(runner->SplineFollower()->followSpeed(), 3.0f);
    EXPECT_TRUE(fly->CollisionControl());

    // A stair whose only renderer carries a 3D text: marked transparent, nothing fades, the trigger stays.
    Engine::GameObject* stairObject = Engine::GameObject::Create("Stair");
    auto* stair = stairObject->AddComponent<Stair>();
    // The sign is a child of the stair, so the fade has to look for renderers below the stair's
    // own object and then pass over this one because of its text.
    Engine::GameObject* sign = Engine::GameObject::Create("Sign", stairObject->transform());
    auto* signRenderer = sign->AddComponent<Effects::MeshRenderer>();
    sign->AddComponent<Effects::TextMesh3D>();
    auto* fade = Engine::GameObject::Create("Fade")->AddComponent<StairColliderController>();
    fade->Configure(StairCollisionType::SetTransparent, stairPath, stair,
                    Engine::ScriptableObject::CreateInstance<Effects::Material>());
    fade->TriggerEnter(runner);
    EXPECT_TRUE(stair->IsTransparent());
    // The material handed to Configure must not end up on the text's renderer, which began without
    // one.
    EXPECT_EQ(signRenderer->sharedMaterial(), nullptr);
    // Sixty frames leave time for a delayed removal to show, so the check below covers more than
    // the moment of the touch.
    for (int i = 0; i < 60; ++i) runtime_.Step();
    EXPECT_NE(fade->gameObject(), nullptr);

    auto* enter = Engine::GameObject::Create("Enter")->AddComponent<StairColliderController>();
    // This trigger shares the stair that the fade trigger has just marked transparent. That mark
    // on the stair is what links the two triggers, so it must block the switch to stairPath.
    enter->Configure(StairCollisionType::OnEnter, stairPath, stair, nullptr);
    enter->TriggerEnter(runner);
    EXPECT_EQ(runner->SplineFollower()->spline(), main) << "a transparent stair is not taken";
    EXPECT_FALSE(stair->OnEnter());
}

TEST_F(HalvixTrackNavigation, OffsetToolMovesEachPlacedObjectAlongItsPathAndSetsOrAddsOffsets) {
    Splines::SplineComputer* path = RunnerTest::MakeStraightPath(100.0f, "Track");
    std::vector<Splines::SplinePositioner*> placed;
    // On the 100-unit path these percents are the distances 20, 50 and 98; the last sits close
    // enough to the end for a move of 5 to overrun it.
    for (double percent : {0.2, 0.5, 0.98}) {
        auto* positioner = Engine::GameObject::Create("Slot")->AddComponent<Splines::SplinePositioner>();
        positioner->SetSpline(path);
        positioner->SetPercent(percent);
        placed.push_back(positioner);
    }
    auto* tool = Engine::GameObject::Create("Tools")->AddComponent<OffSetManager>();
    tool->AllItem() = {placed[0], placed[1], placed[2], nullptr};  // a missing entry is skipped

    // Forwards by 5 units (the last stops at the path's end), then backwards by 10; objects follow at once.
    struct Step {
        float distance;
        std::vector<float> expected;
    };
    // Each step starts from where the previous one left the objects. The last goes from 98 to 103,
    // held at 100, and then back by 10 to 90 rather than 88, so the overrun is not remembered.
    for (const Step& step : {Step{5.0f, {25.0f, 55.0f, 100.0f}}, Step{-10.0f, {15.0f, 45.0f, 90.0f}}}) {
        tool->SetDistance(step.distance);
        tool->SetRelativeDistance();
        for (std::size_t i = 0; i < placed.size(); ++i) {
            EXPECT_NEAR(placed[i]->distance(), step.expected[i], 0.05f) << "distance " << step.distance << ", item " << i;
            // No frame is stepped in this loop, so the transform must already have been written by
            // the tool's call.
            EXPECT_NEAR(placed[i]->transform()->position().z, step.expected[i], 0.05f) << "item " << i;
            EXPECT_TRUE(placed[i]->enabled());
        }
    }

    tool->SetMotionOffsetValue(Engine::Vector2(0.5f, 1.0f));
    tool->SetRelativeMotionOffset();
    // Relative offsets add up: two calls with (0.5, 1) give (1, 2). SetMotionOffset below replaces
    // the sum with the plain value.
    tool->SetRelativeMotionOffset();
    EXPECT_EQ(placed[1]->motionOffset(), Engine::Vector2(1.0f, 2.0f));
    tool->SetMotionOffset();
    EXPECT_EQ(placed[1]->motionOffset(), Engine::Vector2(0.5f, 1.0f));

    // The setter takes the NaN; it is SetRelativeDistance that refuses it. The capture starts
    // after this line, so the message has to come from that call, and the first object must stay
    // at 15.
    tool->SetDistance(std::numeric_limits<float>::quiet_NaN());
    Engine::LogCapture log;
    tool->SetRelativeDistance();
    EXPECT_TRUE(log.Contains("not a number"));
    EXPECT_NEAR(placed[0]->distance(), 15.0f, 0.05f);

    tool->Clear();
    EXPECT_TRUE(tool->AllItem().empty());
}

TEST_F(HalvixTrackNavigation, ColliderToolDestroysTheActiveCollidersUnderItsTargetOnly) {
    Engine::GameObject* scenery = Engine::GameObject::Create("Scenery");
    scenery->AddComponent<Physics::BoxCollider>();
    Engine::GameObject* child = Engine::GameObject::Create("Rock", scenery->transform());
    child->AddComponent<Physics::SphereCollider>();
    // The switched-off box sits on the same object as an enabled sphere, which shows that the tool
    // decides for each collider and not for the whole object.
    auto* switchedOff = child->AddComponent<Physics::BoxCollider>();
    switchedOff->SetEnabled(false);
    Engine::GameObject* hidden = Engine::GameObject::Create("Hidden", scenery->transform());
    hidden->AddComponent<Physics::BoxCollider>();
    hidden->SetActive(false);
    auto* outside = Engine::GameObject::Create("Outside")->AddComponent<Physics::BoxCollider>();

    auto* tool = Engine::GameObject::Create("Tools")->AddComponent<ColliderDeleteManager>();
    {
        Engine::LogCapture log;
        tool->DestroyColliders();
        EXPECT_TRUE(log.Contains("has no target"));
    }
    tool->SetTarget(scenery->transform());
    tool->DestroyColliders();
    // The two are the box on the target itself and the sphere on Rock. The target's own collider
    // counts too, and the list keeps its entries after the colliders are destroyed.
    EXPECT_EQ(tool->ChildColliders().size(), 2u);
    EXPECT_EQ(scenery->GetComponent<Physics::Collider>(), nullptr) << "destroyed at once, not at the frame's end";
    EXPECT_EQ(child->GetComponent<Physics::SphereCollider>(), nullptr);
    EXPECT_EQ(child->GetComponent<Physics::BoxCollider>(), switchedOff) << "a switched-off collider stays";
    EXPECT_NE(hidden->GetComponent<Physics::BoxCollider>(), nullptr) << "a collider under an inactive object stays";
    EXPECT_NE(outside->gameObject(), nullptr);
}

TEST_F(HalvixTrackNavigation, LevelToolsAreOnTheConsoleWhileEnabled) {
    auto& console = Effects::Debugging::DebugConsole::Instance();
    // The console is one shared instance, so it is emptied before the tools exist: commands left
    // from elsewhere cannot satisfy the checks, and those the tools add on being enabled are kept.
    console.Clear();
    Splines::SplineComputer* path = RunnerTest::MakeStraightPath(100.0f, "Track");
    auto* positioner = Engine::GameObject::Create("Slot")->AddComponent<Splines::SplinePositioner>();
    positioner->SetSpline(path);
    auto* tool = Engine::GameObject::Create("Tools")->AddComponent<OffSetManager>();
    tool->AllItem() = {positioner};
    tool->SetDistance(4.0f);
    Engine::GameObject* scenery = Engine::GameObject::Create("Scenery");
    scenery->AddComponent<Physics::BoxCollider>();
    // Both tools share one object, so disabling the offset tool and later destroying the object
    // test the two ways a command is withdrawn.
    auto* colliders = tool->gameObject()->AddComponent<ColliderDeleteManager>();
    colliders->SetTarget(scenery->transform());

    // Invoked with its group in front, whereas DestroyColliders below is invoked by its bare name;
    // both forms must find the command. The object starts at distance 0, so a move of 4 ends at 4.
    EXPECT_TRUE(console.Invoke("LevelTools/SetRelativeDistance"));
    EXPECT_NEAR(positioner->distance(), 4.0f, 0.05f);
    EXPECT_TRUE(console.Invoke("DestroyColliders"));
    EXPECT_EQ(scenery->GetComponent<Physics::Collider>(), nullptr);

    tool->SetEnabled(false);
    EXPECT_EQ(console.Find("SetRelativeDistance"), nullptr) << "withdrawn when disabled";
    Engine::Destroy(tool->gameObject());
    // The step gives the destruction a frame to complete before the command is looked up.
    runtime_.Step();
    EXPECT_EQ(console.Find("DestroyColliders"), nullptr) << "withdrawn when destroyed";
    console.Clear();
}

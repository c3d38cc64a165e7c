// The brain: choice of the live camera, blends, activation events, body / aim placement and authored fields.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "camera_fixtures.h"
#include "engine/content.h"

using namespace Cameras;
using Engine::GameObject;
using Engine::Quaternion;
using Engine::Vector3;
using cameratest::CameraTest;
using cameratest::ExpectNear;

namespace {

// Builds a brain and virtual cameras, steps the runtime by hand and compares the pose that reaches
// the main camera with values worked out on paper. The groups cover the choice of camera,
// blending, placement by targets, and rigs loaded from JSON. Two timing rules run through the
// numbers. The step that first sees a better camera starts the blend at weight 0, so motion shows
// one step later. An object passed to Engine::Destroy still takes part in the next step and is
// gone after it.
struct Choice : CameraTest {};

TEST_F(Choice, HighestPriorityWinsAndTheLatestEnabledBreaksTies) {
    CameraBrain* brain = MakeBrain(0.0f);  // cuts: only the choice matters here
    VirtualCamera* low = MakeVcam("low", 5, {1, 0, 0});
    VirtualCamera* high = MakeVcam("high", 20, {2, 0, 0});
    VirtualCamera* tie = MakeVcam("tie", 20, {3, 0, 0});
    rt.Step();
    EXPECT_EQ(brain->ActiveVirtualCamera(), tie);  // enabled after "high"
    ExpectNear(brain->transform()->position(), {3, 0, 0});

    // Toggling the component runs OnDisable and OnEnable, which removes the camera from the live
    // list and adds it again. Its priority stays 20, so only the order of enabling can change the
    // winner.
    high->SetEnabled(false);
    high->SetEnabled(true);  // enabled again: now the latest of the two
    rt.Step();
    EXPECT_EQ(brain->ActiveVirtualCamera(), high);

    // Deactivating the object takes the camera out just as disabling the component does. With tie
    // lowered from 20 to 1, low wins with its 5.
    high->gameObject()->SetActive(false);
    tie->SetPriority(1);
    rt.Step();
    EXPECT_EQ(brain->ActiveVirtualCamera(), low);

    Engine::Destroy(low->gameObject());
    rt.Step();  // destroyed at the end of this frame
    rt.Step();
    // tie has only priority 1, but it is the one camera still live: high has been inactive since
    // the third step.
    EXPECT_EQ(brain->ActiveVirtualCamera(), tie);
}

TEST_F(Choice, WithNoLiveCameraTheCameraStaysWhereItIs) {
    CameraBrain* brain = MakeBrain(1.0f);
    VirtualCamera* only = MakeVcam("only", 10, {4, 5, 6});
    rt.Step();
    EXPECT_EQ(brain->ActiveVirtualCamera(), only);
    only->SetEnabled(false);
    rt.Step();
    EXPECT_EQ(brain->ActiveVirtualCamera(), nullptr);
    EXPECT_FALSE(brain->IsBlending());
    // The brain has a blend time of 1, yet one step was enough to arrive, because the first camera
    // cuts in.
    ExpectNear(brain->transform()->position(), {4, 5, 6});
    // Moving the disabled camera shows that the brain has let go of it, and does not merely hold a
    // pose that happens to match.
    only->transform()->SetPosition({0, 0, 0});
    rt.Step();
    ExpectNear(brain->transform()->position(), {4, 5, 6});
}

// ---------------------------------------------------------------------------------------------------------

struct Blend : CameraTest {};

TEST_F(Blend, RunsForTheBlendTimeWithIsBlendingTrueThenFalse) {
    CameraBrain* brain = MakeBrain(1.0f, BlendStyle::Linear);
    MakeVcam("a", 10, {0, 0, 0});
    rt.Step(0.25f);
    EXPECT_FALSE(brain->IsBlending()) << "the first camera cuts in";

    VirtualCamera* b = MakeVcam("b", 20, {8, 0, 0});
    // No step has run since b was made, so the brain has to compare the live cameras when asked
    // rather than report the state of its last step.
    EXPECT_TRUE(brain->IsBlending()) << "pending as soon as the better camera is live";
    // The first step starts the blend at weight 0. Each later one adds 0.25 of the 8 units, so x
    // grows by 2. The fifth reaches 1.0 and ends the blend; the sixth shows that the camera then
    // stays put.
    const float expectedX[] = {0, 2, 4, 6, 8, 8};
    const bool expectedBlending[] = {true, true, true, true, false, false};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        rt.Step(0.25f);
        EXPECT_EQ(brain->ActiveVirtualCamera(), b);
        EXPECT_NEAR(brain->transform()->position().x, expectedX[i], 1e-4f);
        EXPECT_EQ(brain->IsBlending(), expectedBlending[i]);
    }
}

TEST_F(Blend, DefaultIsEaseInOutOverTwoSecondsAndRotationBlendsToo) {
    // The brain is added by hand because MakeBrain sets a default blend of its own, which would
    // hide the built-in one checked here.
    Engine::GameObject* go = GameObject::Create("Main Camera");
    auto* brain = go->AddComponent<CameraBrain>();
    EXPECT_EQ(brain->defaultBlend().style, BlendStyle::EaseInOut);
    EXPECT_EQ(brain->defaultBlend().time, 2.0f);
    MakeVcam("a", 10, {0, 0, 0});
    rt.Step(0.5f);
    VirtualCamera* b = MakeVcam("b", 20, {10, 0, 0});
    b->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    rt.Step(0.5f);  // the change
    rt.Step(0.5f);  // a quarter: ease-in-out weight 0.15625
    // 0.5 of 2 seconds is t = 0.25, and 3t^2 - 2t^3 = 0.1875 - 0.03125 = 0.15625, which over 10
    // units is 1.5625. A linear blend would stand at 2.5.
    EXPECT_NEAR(go->transform()->position().x, 1.5625f, 1e-4f);
    rt.Step(0.5f);  // half
    // At t = 0.5 the eased weight is exactly 0.5, so position and rotation are both halfway: 5 of
    // 10 units and 45 of 90 degrees.
    EXPECT_NEAR(go->transform()->position().x, 5.0f, 1e-4f);
    EXPECT_NEAR(go->transform()->eulerAngles().y, 45.0f, 1e-2f);
    EXPECT_TRUE(brain->IsBlending());
    EXPECT_FLOAT_EQ(brain->blendElapsed(), 1.0f);
    // Two more half seconds bring the elapsed time from 1.0 to the full 2.0.
    rt.Step(0.5f);
    rt.Step(0.5f);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_NEAR(go->transform()->eulerAngles().y, 90.0f, 1e-2f);
}

TEST_F(Blend, PerPairBlendsOverrideTheDefaultMostSpecificFirst) {
    CameraBrain* brain = MakeBrain(2.0f, BlendStyle::EaseInOut);
    // The exact pair Follow to Finish stands second in the table and must still beat the entry
    // before it, so the order of the list is not what decides.
    brain->SetCustomBlends({
        {"", "Finish", {BlendStyle::Linear, 0.5f}},
        {"Follow", "Finish", {BlendStyle::Cut, 0.0f}},
        {"Follow", "", {BlendStyle::EaseIn, 3.0f}},
        {"", "", {BlendStyle::EaseOut, 4.0f}},
    });
    const struct {
        const char* from;
        const char* to;
        BlendStyle style;
        float time;
    } cases[] = {
        {"Follow", "Finish", BlendStyle::Cut, 0.0f},
        {"Ready", "Finish", BlendStyle::Linear, 0.5f},
        {"Follow", "Won", BlendStyle::EaseIn, 3.0f},
        {"Ready", "Won", BlendStyle::EaseOut, 4.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + "->" + c.to);
        const BlendDefinition d = brain->LookupBlend(c.from, c.to);
        EXPECT_EQ(d.style, c.style);
        EXPECT_EQ(d.time, c.time);
    }
    // With the list emptied, the look-up falls back to the default given to MakeBrain, 2 seconds.
    brain->SetCustomBlends({});
    EXPECT_EQ(brain->LookupBlend("x", "y").time, 2.0f);

    // A cut pair switches at once.
    brain->SetCustomBlends({{"Follow", "Finish", {BlendStyle::Cut, 0.0f}}});
    MakeVcam("Follow", 10, {0, 0, 0});
    // This step makes Follow the active camera. Without it Finish would be the first camera, which
    // cuts in anyway, and the pair would not be tested.
    rt.Step();
    MakeVcam("Finish", 20, {5, 0, 0});
    // The change to Finish is still pending here, but a cut has no duration, so it must not be
    // reported as a blend.
    EXPECT_FALSE(brain->IsBlending());
    rt.Step();
    ExpectNear(brain->transform()->position(), {5, 0, 0});
}

TEST_F(Blend, BadBlendTimesAreRefusedOrCutWithALogLine) {
    Engine::LogCapture log;
    CameraBrain* brain = MakeBrain(1.0f);
    // NaN and -1 are refused one by one, each with an error, and the time of 1 from MakeBrain
    // remains.
    brain->SetDefaultBlend({BlendStyle::Linear, std::numeric_limits<float>::quiet_NaN()});
    brain->SetDefaultBlend({BlendStyle::Linear, -1.0f});
    EXPECT_EQ(brain->defaultBlend().time, 1.0f);
    // Unlike the default blend, a bad time in the list shows up as a cut when the pair is looked
    // up.
    brain->SetCustomBlends({{"", "", {BlendStyle::Linear, std::numeric_limits<float>::infinity()}}});
    EXPECT_TRUE(brain->LookupBlend("a", "b").IsCut());
    // The same look-up is repeated on purpose: two refusals and one report make 3 errors, and a
    // second report would make 4.
    EXPECT_TRUE(brain->LookupBlend("a", "b").IsCut());
    EXPECT_EQ(log.Count(Engine::LogType::Error), 3u) << "the bad authored blend is reported once";
}

TEST_F(Blend, AnInterruptedBlendContinuesFromWhereTheCameraIs) {
    CameraBrain* brain = MakeBrain(1.0f, BlendStyle::Linear);
    MakeVcam("a", 10, {0, 0, 0});
    rt.Step(0.25f);
    MakeVcam("b", 20, {8, 0, 0});
    rt.Step(0.25f);
    rt.Step(0.25f);
    rt.Step(0.25f);  // halfway to b: x = 4
    EXPECT_NEAR(brain->transform()->position().x, 4.0f, 1e-4f);
    // c shares x = 4 with the halfway point, so from here only y should move. A blend restarted
    // from b's own pose would jump to x = 8.
    VirtualCamera* c = MakeVcam("c", 30, {4, 8, 0});
    rt.Step(0.25f);  // the change: no jump
    ExpectNear(brain->transform()->position(), {4, 0, 0});
    rt.Step(0.25f);
    // A quarter of the new blend: y = 8 x 0.25 = 2, while x is 4 at both ends.
    ExpectNear(brain->transform()->position(), {4, 2, 0});
    EXPECT_EQ(brain->ActiveVirtualCamera(), c);
}

TEST_F(Blend, TheSourceCameraIsFollowedLiveAndItsLastPoseKeptWhenDestroyed) {
    CameraBrain* brain = MakeBrain(1.0f, BlendStyle::Linear);
    VirtualCamera* a = MakeVcam("a", 10, {0, 0, 0});
    rt.Step(0.25f);
    MakeVcam("b", 20, {8, 0, 0});
    a->transform()->SetPosition({0, 4, 0});  // the previous camera keeps moving during the blend
    rt.Step(0.25f);
    rt.Step(0.25f);
    // Weight 0.25 between the moved source (0, 4, 0) and (8, 0, 0): x = 2 and y = 4 x 0.75 = 3. A
    // source pose kept from before the move would give (2, 0, 0).
    ExpectNear(brain->transform()->position(), {2, 3, 0});
    Engine::Destroy(a->gameObject());
    rt.Step(0.25f);  // still alive during this frame's brain step: (4, 2, 0); gone at the frame's end
    rt.Step(0.25f);  // last pose (0, 4, 0) kept: 3/4 of the way
    ExpectNear(brain->transform()->position(), {6, 1, 0});
}

TEST_F(Blend, ScaledTimeStallsTheBlendUnlessTimeScaleIsIgnored) {
    for (bool ignore : {false, true}) {
        SCOPED_TRACE(ignore);
        // Each pass builds its rig under a Runtime of its own and steps that one, not rt, so the
        // cameras of the first pass do not compete in the second.
        Engine::Runtime local;
        Engine::Time::SetTimeScale(0.0f);
        CameraBrain* brain = MakeBrain(1.0f);
        brain->SetIgnoreTimeScale(ignore);
        MakeVcam("a", 10, {0, 0, 0});
        local.Step(0.5f);
        MakeVcam("b", 20, {1, 0, 0});
        // The first step starts the blend and the other four add 2 unscaled seconds, well past the
        // blend time of 1. At time scale 0 the scaled clock adds nothing, so that blend is still
        // running.
        local.RunFrames(5, 0.5f);
        EXPECT_EQ(brain->IsBlending(), !ignore);
    }
}

TEST_F(Blend, ActivationEventsNameFromAndTo) {
    CameraBrain* brain = MakeBrain(1.0f);
    std::vector<std::string> seen;
    // Declared after seen, so the connection closes before the vector it writes to is destroyed.
    Engine::ScopedConnection c = brain->cameraActivated().Connect([&](VirtualCamera* from, VirtualCamera* to) {
        // from is null for the first activation and again once the previous camera has been
        // destroyed, hence the test before its name is read.
        seen.push_back((from ? from->name() : std::string("none")) + ">" + to->name() + "@" +
                       std::to_string(Engine::Time::frameCount()));
    });
    VirtualCamera* a = MakeVcam("a", 10, {0, 0, 0});
    rt.Step();
    VirtualCamera* b = MakeVcam("b", 20, {0, 0, 0});
    rt.Step();
    // Nothing changes in this third frame, and the expected list has no entry for it: the event
    // marks a change, not each step.
    rt.Step();
    b->SetEnabled(false);
    rt.Step();
    // a still takes part in frame 5, so that frame raises no event. In frame 6 it is gone, and c
    // takes over from none despite its priority of 1.
    Engine::Destroy(a->gameObject());
    rt.Step();
    MakeVcam("c", 1, {0, 0, 0});
    rt.Step();
    EXPECT_THAT(seen, ::testing::ElementsAre("none>a@1", "a>b@2", "b>a@4", "none>c@6"));
}

// ---------------------------------------------------------------------------------------------------------

struct Placement : CameraTest {};

TEST_F(Placement, FollowOffsetInTheTargetsAxesOrInWorldAxes) {
    CameraBrain* brain = MakeBrain(0.0f);
    GameObject* runner = GameObject::Create("runner");
    // A yaw of 90 degrees turns the offset (0, 2, -5) into (-5, 2, 0). Added to the runner at x =
    // 10 that gives (5, 2, 0); in World mode the offset is added unturned.
    runner->transform()->SetPositionAndRotation({10, 0, 0}, Quaternion::Euler(0, 90, 0));  // facing +x
    VirtualCamera* v = MakeVcam("follow", 10, {0, 0, 0});
    v->SetFollow(runner->transform());
    v->SetFollowOffset({0, 2, -5});
    const struct {
        BindingMode mode;
        Vector3 expected;
    } cases[] = {
        {BindingMode::Target, {5, 2, 0}},   // behind the runner, which faces +x
        {BindingMode::World, {10, 2, -5}},  // behind along world z
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        v->SetBindingMode(c.mode);
        rt.Step();
        ExpectNear(brain->transform()->position(), c.expected);
        ExpectNear(v->transform()->position(), c.expected);  // the virtual camera's own transform shows it
    }
    // The loop ended in World mode, so the offset is still (0, 2, -5) in world axes. Target mode
    // would give (15, 2, 0) here.
    runner->transform()->SetPosition({20, 0, 0});  // moves with the target
    rt.Step();
    ExpectNear(brain->transform()->position(), {20, 2, -5});
}

TEST_F(Placement, AimLooksAtTheTargetPlusTheTrackedOffset) {
    CameraBrain* brain = MakeBrain(0.0f);
    GameObject* target = GameObject::Create("target");
    target->transform()->SetPosition({0, 0, 10});
    VirtualCamera* v = MakeVcam("aim", 10, {0, 0, 0});
    v->SetLookAt(target->transform());
    rt.Step();
    ExpectNear(brain->transform()->forward(), {0, 0, 1});
    // The aim point becomes (10, 0, 10), seen from the origin along the diagonal of x and z. The
    // target is not rotated, so both binding modes would agree.
    v->SetTrackedObjectOffset({10, 0, 0});
    rt.Step();
    ExpectNear(brain->transform()->forward(), Vector3(1, 0, 1).normalized());
    ExpectNear(brain->transform()->position(), {0, 0, 0});  // no follow target: its own position

    // Follow and look at the same target from an offset: the camera looks back at it.
    v->SetFollow(target->transform());
    // The tracked offset is cleared first; otherwise the camera at (0, 0, 6) would aim at (10, 0,
    // 10) instead of straight along z.
    v->SetTrackedObjectOffset({0, 0, 0});
    v->SetFollowOffset({0, 0, -4});
    rt.Step();
    ExpectNear(brain->transform()->position(), {0, 0, 6});
    ExpectNear(brain->transform()->forward(), {0, 0, 1});
}

TEST_F(Placement, DestroyedTargetsLeaveTheCameraWhereItWas) {
    CameraBrain* brain = MakeBrain(0.0f);
    GameObject* target = GameObject::Create("target");
    target->transform()->SetPosition({3, 0, 0});
    VirtualCamera* v = MakeVcam("v", 10, {0, 0, 0});
    v->SetFollow(target->transform());
    v->SetLookAt(target->transform());
    v->SetFollowOffset({0, 0, -2});
    rt.Step();
    // Immediate destruction takes effect without a step, so follow() has to read null on the very
    // next line.
    Engine::DestroyImmediate(target);
    EXPECT_EQ(v->follow(), nullptr);
    rt.Step();
    rt.Step();
    // (3, 0, 0) plus (0, 0, -2). UpdateState wrote this to the virtual camera's own transform
    // while the target lived, and CalculatePose starts from there once the target is gone. The
    // second step shows that nothing drifts.
    ExpectNear(brain->transform()->position(), {3, 0, -2});
}

TEST_F(Placement, NonFiniteOffsetsAreRefused) {
    Engine::LogCapture log;
    VirtualCamera* v = MakeVcam("v", 10, {0, 0, 0});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    v->SetFollowOffset({nan, 0, 0});
    v->SetTrackedObjectOffset({0, std::numeric_limits<float>::infinity(), 0});
    // These are the built-in offsets: with no earlier value set, a refusal leaves the defaults in
    // place.
    ExpectNear(v->followOffset(), {0, 0, -10});
    ExpectNear(v->trackedObjectOffset(), {0, 0, 0});
    EXPECT_EQ(log.Count(Engine::LogType::Error), 2u);
}

// ---------------------------------------------------------------------------------------------------------

struct Authored : CameraTest {};

TEST_F(Authored, ASceneFileAuthorsTheWholeRig) {
    Engine::LogCapture log;
    // A value such as "#ui" names an object by its id. The main camera refers to the UI camera
    // listed after it, so references have to resolve whatever the order of the objects. Component
    // types appear both with and without the Cameras prefix, and both forms must load.
    const Engine::LoadResult r = Engine::Content::LoadSceneJson(R"({"objects":[
        {"name":"Main Camera","tag":"MainCamera","components":[
            {"type":"Cameras.Camera","fields":{"fieldOfView":40,"cameraStack":{"cameras":["#ui"]}}},
            {"type":"Cameras.CameraBrain","fields":{"defaultBlend":{"style":"Linear","time":0.5},
                "customBlends":[{"from":"","to":"Follow","blend":{"style":"Cut","time":0}}]}}]},
        {"name":"UI Camera","id":"ui","tag":"UICamera","components":[{"type":"Camera"}]},
        {"name":"Runner","id":"runner","transform":{"position":[1,0,0]}},
        {"name":"Follow","components":[
            {"type":"VirtualCamera","fields":{"priority":30,"follow":"#runner","lookAt":"#runner",
                "followOffset":[0,3,-6],"bindingMode":"World"}},
            {"type":"Cameras.MultiChannelNoise","fields":{"amplitudeGain":0.5,"seed":7}}]}]})",
                                                                "assets/scenes/Rig.json");
    ASSERT_TRUE(r.loaded);
    EXPECT_EQ(r.errors, 0) << ::testing::PrintToString(log.messages());
    Camera* main = Camera::AllWithTag(kMainCameraTag).back();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->fieldOfView(), 40.0f);
    EXPECT_TRUE(main->cameraStack().Contains(Camera::FindWithTag(kUICameraTag)));
    auto* brain = main->GetComponent<CameraBrain>();
    ASSERT_NE(brain, nullptr);
    EXPECT_EQ(brain->defaultBlend().style, BlendStyle::Linear);
    // The scene has no object called Ready; the look-up works on names alone and needs no such
    // camera.
    EXPECT_EQ(brain->LookupBlend("Ready", "Follow").style, BlendStyle::Cut);
    auto* noise = Engine::FindObjectOfType<MultiChannelNoise>();
    ASSERT_NE(noise, nullptr);
    EXPECT_EQ(noise->amplitudeGain(), 0.5f);
    EXPECT_EQ(noise->seed(), 7);
    rt.Step();
    ASSERT_NE(brain->ActiveVirtualCamera(), nullptr);
    EXPECT_EQ(brain->ActiveVirtualCamera()->name(), "Follow");
    // The runner at (1, 0, 0) plus the world offset (0, 3, -6). The noise component has no
    // profile, so Sample returns empty offsets and the position is exact in spite of the gain of
    // 0.5.
    ExpectNear(main->transform()->position(), {1, 3, -6});
}

TEST_F(Authored, BadAuthoredValuesKeepSafeValues) {
    Engine::LogCapture log;
    const Engine::LoadResult r = Engine::Content::LoadSceneJson(R"({"objects":[
        {"name":"Cam","components":[
            {"type":"Cameras.Camera","fields":{"fieldOfView":1000,"orthographicSize":-2}},
            {"type":"Cameras.VirtualCamera","fields":{"priority":"high","bindingMode":"Sideways"}}]}]})",
                                                                "assets/scenes/Bad.json");
    // Bad field values do not make the load fail; the components exist, and each field falls back
    // by itself.
    ASSERT_TRUE(r.loaded);
    auto* cam = Engine::FindObjectOfType<Camera>();
    // 1000 is finite and is clamped to the upper limit, while the size of -2 is refused and stays
    // at its default of 5.
    EXPECT_EQ(cam->fieldOfView(), 179.0f);
    EXPECT_EQ(cam->orthographicSize(), 5.0f);
    auto* v = Engine::FindObjectOfType<VirtualCamera>();
    // A string for a number and an unknown enum name both leave the defaults, 10 and Target.
    EXPECT_EQ(v->priority(), 10);
    EXPECT_EQ(v->bindingMode(), BindingMode::Target);
    // The refused size, the priority and the binding mode make three errors. A lower bound leaves
    // room for further lines from the loader.
    EXPECT_GE(log.Count(Engine::LogType::Error), 3u);
}

}  // namespace

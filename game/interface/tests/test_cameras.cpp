// Cameras: the camera service's phase cameras and overlay stack, the level camera rig's cameras by kind,
// its sideways follow along the track, the follow camera's placement and the shakes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera/brain.h"
#include "camera/camera.h"
#include "camera/noise.h"
#include "camera/virtual_camera.h"
#include "engine/engine.h"
#include "foundation/GameService.h"
#include "foundation/Halvix.h"
#include "interface/CameraController.h"
#include "interface/CameraFollower.h"
#include "interface/CameraService.h"
#include "spline/spline_computer.h"
#include "spline/spline_follower.h"
#include "spline/spline_projector.h"

using namespace HalvixGames;

namespace {

// Checks which virtual camera is in charge and how it is placed, moved and shaken by the camera
// service, the camera rig and the separate ready-camera controller. The helpers build plain
// virtual cameras, tagged cameras and straight paths, and the fixture adds a service wired to four
// phase cameras and a rig with a projector. Many checks build on the state left by the one before,
// so the order of the steps and of the case tables matters. Follow, placement and fading shakes
// depend on time, which passes only when the test steps the runtime.
Cameras::VirtualCamera* MakeVirtualCamera(const std::string& name, bool enabled = false) {
    auto* cam = Engine::GameObject::Create(name)->AddComponent<Cameras::VirtualCamera>();
    // Off by default, so a camera found on later was switched on by the code under test.
    cam->SetEnabled(enabled);
    return cam;
}

Cameras::Camera* MakeCamera(const std::string& name, std::string_view tag) {
    Engine::GameObject* go = Engine::GameObject::Create(name);
    // The tag is what marks a camera as a main or interface camera, so it is set before the camera
    // component exists.
    go->SetTag(std::string(tag));
    return go->AddComponent<Cameras::Camera>();
}

Splines::SplineComputer* MakePath(const std::string& name, float x) {
    auto* path = Engine::GameObject::Create(name)->AddComponent<Splines::SplineComputer>();
    // World space keeps the points where they are given, whatever the object's own transform. The
    // path runs straight along z from 0 to 100, and x alone tells two paths apart.
    path->SetSpace(Splines::SplineSpace::World);
    path->SetType(Splines::SplineType::Linear);
    path->SetPoints({Splines::SplinePoint({x, 0, 0}), Splines::SplinePoint({x, 0, 100})});
    return path;
}

}  // namespace

class HalvixCameras : public ::testing::Test {
protected:
    // Members are built before this body and destroyed after the destructor's body, so both Clear
    // calls run while runtime_ is alive.
    HalvixCameras() { Halvix::Clear(); }
    ~HalvixCameras() override { Halvix::Clear(); }

    /// A service with its four phase cameras, woken once everything is wired.
    CameraService* MakeService() {
        ready_ = MakeVirtualCamera("Ready");
        playing_ = MakeVirtualCamera("Playing");
        won_ = MakeVirtualCamera("Won");
        failed_ = MakeVirtualCamera("Failed");
        Engine::GameObject* go = Engine::GameObject::Create("CameraService");
        // Inactive until the four references are written, because the service picks its first
        // camera from them when it comes up.
        go->SetActive(false);
        auto* service = go->AddComponent<CameraService>();
        // The cameras are written through the type registry by field name, so these strings must
        // match the names registered for CameraService. Renaming a field means changing it here
        // too.
        for (const auto& [field, cam] : std::vector<std::pair<std::string, Cameras::VirtualCamera*>>{
                 {"gameReadyVirtualCamera", ready_},
                 {"gamePlayingVirtualCamera", playing_},
                 {"gameWonVirtualCamera", won_},
                 {"gameFailedVirtualCamera", failed_}}) {
            const Engine::FieldInfo* f = Engine::Registry::TypeOf<CameraService>()->FindField(field);
            // Address finds the field inside this one service, and SetRef stores the camera there
            // as a reference.
            f->valueType().SetRef(f->Address(service), cam);
        }
        go->SetActive(true);
        return service;
    }

    // The projector sits on the rig's own object, where the follower uses it. Tests that read or
    // change it get it through projectorOut; the others leave that null.
    CameraFollower* MakeRig(Splines::SplineProjector** projectorOut = nullptr) {
        Engine::GameObject* go = Engine::GameObject::Create("CameraRig");
        auto* projector = go->AddComponent<Splines::SplineProjector>();
        if (projectorOut) *projectorOut = projector;
        return go->AddComponent<CameraFollower>();
    }

    Engine::Runtime runtime_;
    // These stay null until MakeService runs, so a test must call it before it looks at a phase
    // camera.
    Cameras::VirtualCamera* ready_ = nullptr;
    Cameras::VirtualCamera* playing_ = nullptr;
    Cameras::VirtualCamera* won_ = nullptr;
    Cameras::VirtualCamera* failed_ = nullptr;
};

TEST_F(HalvixCameras, ServiceStartsOnTheReadyCameraAndSwitchesOnlyPhaseCameras) {
    // An enabled camera unknown to the service. It must still be on after all the switching.
    Cameras::VirtualCamera* other = MakeVirtualCamera("Other", true);
    CameraService* service = MakeService();
    EXPECT_TRUE(ready_->enabled());
    EXPECT_EQ(service->ActiveVirtualCamera(), ready_);

    struct Case {
        Cameras::VirtualCamera* target;
        std::vector<bool> expected;  // ready, playing, won, failed
    };
    // Starts off. The third case turns it on, and the later cases must not turn it off again.
    Cameras::VirtualCamera* rigCam = MakeVirtualCamera("RigCam");
    const Case cases[] = {
        {won_, {false, false, true, false}},
        {failed_, {false, false, false, true}},
        {rigCam, {false, false, false, false}},
        {nullptr, {false, false, false, false}},  // nothing happens
        {ready_, {true, false, false, false}},
    };
    // The cases run on one service and build on each other. The null case expects all four phase
    // cameras off because the camera before it was rigCam, and null must change nothing.
    for (const Case& c : cases) {
        Cameras::VirtualCamera* before = service->ActiveVirtualCamera();
        service->SetVirtualCamera(c.target);
        const std::vector<bool> got{ready_->enabled(), playing_->enabled(), won_->enabled(), failed_->enabled()};
        EXPECT_EQ(got, c.expected) << (c.target ? c.target->name() : "null");
        // For a null target the active camera must be the one noted before the call.
        EXPECT_EQ(service->ActiveVirtualCamera(), c.target ? c.target : before);
    }
    EXPECT_TRUE(rigCam->enabled());  // not a phase camera: left as it was
    EXPECT_TRUE(other->enabled());

    // The mini-game level hooks pick the phase cameras (or the step's own).
    service->StepStarted(nullptr);
    // A step without its own camera falls back to the playing camera.
    EXPECT_EQ(service->ActiveVirtualCamera(), playing_);
    service->StepStarted(rigCam);
    EXPECT_EQ(service->ActiveVirtualCamera(), rigCam);
    service->LevelWon();
    EXPECT_EQ(service->ActiveVirtualCamera(), won_);
    service->LevelFailed();
    EXPECT_EQ(service->ActiveVirtualCamera(), failed_);
    service->LevelLoaded();
    EXPECT_EQ(service->ActiveVirtualCamera(), ready_);
}

TEST_F(HalvixCameras, ServiceFollowsTheGameStateForReadyWonAndFailedOnly) {
    auto* game = Engine::GameObject::Create("GameService")->AddComponent<GameService>();
    game->SetCurrentGameState(GameState::Won);  // applied when the camera service starts
    CameraService* service = MakeService();
    // The state was already Won before the service existed, so it must read the current state when
    // it starts and not only wait for the next change.
    EXPECT_EQ(service->ActiveVirtualCamera(), won_);

    struct Case {
        GameState state;
        Cameras::VirtualCamera* expected;
    };
    // The order matters: Playing, Paused and Skipped keep whatever camera is on. Paused therefore
    // expects the ready camera in the third case and the won camera in the last, and Skipped keeps
    // the failed camera of the case before it.
    const Case cases[] = {
        {GameState::Ready, ready_},     {GameState::Playing, ready_}, {GameState::Paused, ready_},
        {GameState::Failed, failed_},   {GameState::Skipped, failed_}, {GameState::Won, won_},
        {GameState::Paused, won_},
    };
    for (const Case& c : cases) {
        game->SetCurrentGameState(c.state);
        EXPECT_EQ(service->ActiveVirtualCamera(), c.expected) << static_cast<int>(c.state);
        EXPECT_TRUE(c.expected->enabled());
    }

    // A disabled service stops following; enabled again it follows once more (one subscription).
    service->SetEnabled(false);
    // This change falls while the service is disabled, so the won camera of the last case stays.
    game->SetCurrentGameState(GameState::Ready);
    EXPECT_EQ(service->ActiveVirtualCamera(), won_);
    service->SetEnabled(true);
    service->SetEnabled(false);
    service->SetEnabled(true);
    // After going off and on twice, a subscription that was not removed or was added again would
    // make this count 2 or more, and each change would be handled several times.
    EXPECT_EQ(game->OnGameStateChanged.subscriberCount(), 1u);
    game->SetCurrentGameState(GameState::Failed);
    EXPECT_EQ(service->ActiveVirtualCamera(), failed_);

    // A destroyed service is no longer called.
    Engine::DestroyImmediate(service->gameObject());
    EXPECT_EQ(game->OnGameStateChanged.subscriberCount(), 0u);
    // Raises one more change after the service is gone. A subscription left behind would call into
    // a destroyed object here.
    game->SetCurrentGameState(GameState::Ready);
}

TEST_F(HalvixCameras, InterfaceCameraJoinsTheLastMainCamerasOverlayStackOnce) {
    Cameras::Camera* firstMain = MakeCamera("FirstMain", Cameras::kMainCameraTag);
    Cameras::Camera* lastMain = MakeCamera("LastMain", Cameras::kMainCameraTag);
    // Only the second main camera gets a brain, so the brain found below also shows which main
    // camera was chosen.
    lastMain->gameObject()->AddComponent<Cameras::CameraBrain>();
    Cameras::Camera* ui = MakeCamera("UI", Cameras::kUICameraTag);
    Cameras::Camera* extra = MakeCamera("Extra", "Untagged");

    CameraService* service = MakeService();
    EXPECT_EQ(service->MainCamera(), lastMain);
    EXPECT_EQ(service->UICamera(), ui);
    EXPECT_EQ(service->MainCameraBrain(), lastMain->GetComponent<Cameras::CameraBrain>());
    EXPECT_EQ(lastMain->cameraStack().Live(), (std::vector<Cameras::Camera*>{ui}));
    // The main camera that was not chosen must stay untouched, with nothing stacked on it.
    EXPECT_EQ(firstMain->cameraStack().count(), 0);

    service->SetOverlayCamera(nullptr, false);  // the interface camera again: not added twice
    service->SetOverlayCamera(extra, false);
    EXPECT_EQ(lastMain->cameraStack().Live(), (std::vector<Cameras::Camera*>{ui, extra}));
    // True empties the stack first: {ui, extra} becomes {extra}, with the interface camera gone
    // and extra listed once.
    service->SetOverlayCamera(extra, true);
    EXPECT_EQ(lastMain->cameraStack().Live(), (std::vector<Cameras::Camera*>{extra}));
}

TEST_F(HalvixCameras, RigCamerasByKindUseTheFirstEntryAndDisableThePreviousCamera) {
    // The rig has to switch off the service's ready camera when its own start camera takes over,
    // so a service must exist even though its pointer is not kept.
    MakeService();
    CameraFollower* rig = MakeRig();
    Cameras::VirtualCamera* follow = MakeVirtualCamera("Follow");
    Cameras::VirtualCamera* finishA = MakeVirtualCamera("FinishA");
    Cameras::VirtualCamera* finishB = MakeVirtualCamera("FinishB");
    // Two entries share the Finish kind on purpose. Lookups and replacements by kind must stop at
    // the first, finishA.
    rig->CameraList() = {{CamType::Follow, follow}, {CamType::Finish, finishA}, {CamType::Finish, finishB}};

    EXPECT_EQ(rig->GetCamera(CamType::Finish), finishA);
    EXPECT_EQ(rig->GetCamera(CamType::Final), nullptr);

    // The start camera is the Follow entry of the list.
    rig->ActivateStartCamera();
    EXPECT_TRUE(follow->enabled());
    EXPECT_FALSE(ready_->enabled());
    rig->ChangeCamera(CamType::Finish);
    EXPECT_FALSE(follow->enabled());
    EXPECT_TRUE(finishA->enabled());
    EXPECT_FALSE(finishB->enabled());

    // A kind not in the list: the previous camera goes off and nothing new comes on.
    rig->ChangeCamera(CamType::SlapEndGame);
    EXPECT_FALSE(finishA->enabled());
    // The active camera becomes null and not the old one, so callers must be ready for null after
    // asking for a kind that is not listed.
    EXPECT_EQ(rig->ActiveCamera(), nullptr);

    Cameras::VirtualCamera* finale = MakeVirtualCamera("Finale");
    rig->SetNewCamera(CamType::Finish, finale);
    rig->SetNewCamera(CamType::FinalTwo, finale);  // no entry of that kind: nothing
    // Only the first Finish entry, at index 1, takes the new camera; the second, at index 2, keeps
    // finishB.
    EXPECT_EQ(rig->CameraList()[1].VirtualCamera.get(), finale);
    EXPECT_EQ(rig->CameraList()[2].VirtualCamera.get(), finishB);
    EXPECT_EQ(rig->GetCamera(CamType::FinalTwo), nullptr);

    Engine::Transform* target = Engine::GameObject::Create("Target")->transform();
    rig->SetCameraFollowAndLookAt(CamType::Finish, target, nullptr);
    // The first offset goes to the follow position and the second to the point looked at.
    rig->SetCameraOffset(CamType::Finish, {0, 2, -3}, {0, 1, 0});
    EXPECT_EQ(finale->follow(), target);
    EXPECT_EQ(finale->lookAt(), nullptr);
    EXPECT_EQ(finale->followOffset(), Engine::Vector3(0, 2, -3));
    EXPECT_EQ(finale->trackedObjectOffset(), Engine::Vector3(0, 1, 0));
    rig->SetCameraOffset(CamType::MiniGame, {1, 1, 1}, {1, 1, 1});  // no such camera: nothing
}

TEST_F(HalvixCameras, SidewaysFollowCoversAShareOfTheGapPerFrameAndAdoptsTheRunnersPath) {
    Splines::SplineProjector* projector = nullptr;
    CameraFollower* rig = MakeRig(&projector);
    // Each axis of the follow offset decides how much of the runner's sideways and vertical offset
    // is taken: 1 for all of x, 0 for none of y.
    rig->SetFollowOffset({1.0f, 0.0f});
    Splines::SplineComputer* main = MakePath("Main", 0.0f);
    Splines::SplineComputer* branch = MakePath("Branch", 5.0f);
    auto* follower = Engine::GameObject::Create("Runner")->AddComponent<Splines::SplineFollower>();
    follower->SetSpline(main);
    // The runner stands still, so its motion offset is the only thing the rig has to follow.
    follower->SetFollowSpeed(0.0f);
    follower->SetMotionOffset({2.0f, 1.0f});

    struct Case {
        float dt;
        float expectedShare;
    };
    // The share is ten times the frame time, capped at 1. A frame of 0.05 s covers half the gap,
    // moving x from 0 to 1 of 2, and 0.5 s would give 5 but stops at 1, so a slow frame never
    // overshoots.
    const Case cases[] = {{1.0f / 60.0f, 1.0f / 6.0f}, {0.05f, 0.5f}, {0.1f, 1.0f}, {0.5f, 1.0f}};
    for (const Case& c : cases) {
        // Back to zero for each case, so the gap is always the full 2 and the share can be read
        // straight from x.
        projector->SetMotionOffset({0.0f, 0.0f});
        // The step comes before the call because the rig takes its share from the length of the
        // current frame.
        runtime_.Step(c.dt);
        rig->SetHorizontalPosition(follower);
        EXPECT_NEAR(projector->motionOffset().x, 2.0f * c.expectedShare, 1e-5f) << c.dt;
        EXPECT_EQ(projector->motionOffset().y, 0.0f) << c.dt;  // follow offset y 0: the vertical offset is ignored
    }
    EXPECT_EQ(projector->spline(), main);
    // OldPath keeps the runner's last seen path. Later calls compare the runner with it and not
    // with the projector, which is why a path put on the projector from elsewhere survives.
    EXPECT_EQ(rig->OldPath(), main);

    follower->SetSpline(branch);
    rig->SetHorizontalPosition(follower);
    EXPECT_EQ(projector->spline(), branch);
    // A path set on the projector by a stair stays until the runner changes path again.
    projector->SetSpline(main);
    rig->SetHorizontalPosition(follower);
    EXPECT_EQ(projector->spline(), main);
    // A null runner must be accepted and do nothing.
    rig->SetHorizontalPosition(nullptr);
}

TEST_F(HalvixCameras, FollowCameraMovesToTheCarrierPlacementAndBack) {
    CameraFollower* rig = MakeRig();
    Cameras::VirtualCamera* follow = MakeVirtualCamera("Follow", true);
    // The camera is a child of the rig, so the placements below are local to the rig and not world
    // positions.
    follow->transform()->SetParent(rig->transform(), false);
    rig->CameraList() = {{CamType::Follow, follow}};
    // The four placements are set by registered field name from JSON arrays. Set reports whether
    // the name and value were accepted, and a refused one ends the test here, before it can fail
    // later in a less clear way.
    for (const auto& [field, value] : std::vector<std::pair<std::string, nlohmann::json>>{
             {"_followCameraOffsetWithHuman", {0, 8, -12}},
             {"_followCameraRotationOffsetWithHuman", {30, 0, 0}},
             {"_followCameraOffsetWithoutHuman", {0, 6, -9}},
             {"_followCameraRotationOffsetWithoutHuman", {20, 0, 0}}}) {
        ASSERT_TRUE(Engine::Registry::TypeOf<CameraFollower>()->FindField(field)->Set(*rig, value));
    }
    rig->UpdateCameraTransform(true);
    runtime_.RunFor(0.25f);
    // Halfway through, the camera must still be on its way up to 8: the move takes time and is no
    // jump.
    EXPECT_LT(follow->transform()->localPosition().y, 8.0f);
    // Brings the total to 0.55 s, when the move is over and the exact placement can be compared.
    runtime_.RunFor(0.3f);
    EXPECT_NEAR(follow->transform()->localPosition().y, 8.0f, 1e-4f);
    EXPECT_NEAR(follow->transform()->localPosition().z, -12.0f, 1e-4f);
    EXPECT_NEAR(follow->transform()->localEulerAngles().x, 30.0f, 1e-3f);
    // False picks the other pair of placements, so the camera moves from z -12 to -9 and tilts
    // from 30 to 20 degrees.
    rig->UpdateCameraTransform(false);
    runtime_.RunFor(0.6f);
    EXPECT_NEAR(follow->transform()->localPosition().z, -9.0f, 1e-4f);
    EXPECT_NEAR(follow->transform()->localEulerAngles().x, 20.0f, 1e-3f);

    rig->ChangeProjectorMode(Splines::ProjectionMode::Cached);
    EXPECT_EQ(rig->SplineProjector()->mode(), Splines::ProjectionMode::Cached);
    CameraFollower* bare = Engine::GameObject::Create("Bare")->AddComponent<CameraFollower>();
    bare->ChangeProjectorMode(Splines::ProjectionMode::Cached);  // no projector: nothing
    bare->UpdateCameraTransform(true);                           // no follow camera: nothing
    EXPECT_EQ(bare->SplineProjector(), nullptr);
}

TEST_F(HalvixCameras, PunchFadesTheNoiseOutAndContinuousShakesNeedARunningShake) {
    CameraService* service = MakeService();
    auto* profile = Engine::ScriptableObject::CreateInstance<Cameras::NoiseProfile>();
    Cameras::VirtualCamera* cam = MakeVirtualCamera("Shaken", true);

    service->Punch(1.0f, cam, profile);
    Cameras::MultiChannelNoise* noise = cam->noise();
    // The camera was made without noise, so Punch must have added the component. The pointer is
    // used all through the rest of the test, hence the fatal check.
    ASSERT_NE(noise, nullptr);
    EXPECT_EQ(noise->noiseProfile(), profile);
    // Thirty frames make 0.5 s, half of the 1 s punch, so the gain has faded from 1 to about 0.5.
    // The tolerance of 0.02 leaves room for one frame of fading, about 0.017.
    for (int i = 0; i < 30; ++i) runtime_.Step(1.0f / 60.0f);
    EXPECT_NEAR(noise->amplitudeGain(), 0.5f, 0.02f);
    EXPECT_FLOAT_EQ(noise->amplitudeGain(), noise->frequencyGain());
    runtime_.RunFor(0.6f);
    // At 1.1 s the punch is over. The profile is taken off and both gains go back to 1, not 0, so
    // a later shake starts at full strength.
    EXPECT_EQ(noise->noiseProfile(), nullptr);
    EXPECT_EQ(noise->amplitudeGain(), 1.0f);
    EXPECT_EQ(noise->frequencyGain(), 1.0f);

    // No shake running: stopping logs and changing the gains is refused.
    {
        // Captures only from here to the end of the block, so the two lines counted below come
        // from these two calls.
        Engine::LogCapture capture;
        service->StopShake();
        service->SetShakeSettings(0.3f, std::nullopt);
        ASSERT_EQ(capture.lines().size(), 2u);
        EXPECT_EQ(capture.lines()[0].type, Engine::LogType::Log);
        EXPECT_EQ(capture.lines()[1].type, Engine::LogType::Error);
        EXPECT_EQ(capture.Count("There is no active shaking cam"), 2u);
    }

    service->StartShake(cam, profile);
    EXPECT_EQ(service->CurrentlyShakingCam(), cam);
    // An empty optional leaves that gain alone: amplitude becomes 0.3 and frequency stays at the 1
    // left by the punch.
    service->SetShakeSettings(0.3f, std::nullopt);
    EXPECT_FLOAT_EQ(noise->amplitudeGain(), 0.3f);
    EXPECT_FLOAT_EQ(noise->frequencyGain(), 1.0f);
    // Stopping takes off the profile but does not reset the gains as the end of a punch does. The
    // next continuous shake on this camera would begin at 0.3 unless its settings are changed.
    service->StopShake();
    EXPECT_EQ(noise->noiseProfile(), nullptr);
    EXPECT_FLOAT_EQ(noise->amplitudeGain(), 0.3f);  // the gains stay
    EXPECT_EQ(service->CurrentlyShakingCam(), nullptr);
}

// The alternative ready-camera set-up: its hooks do nothing; SetReadyCamera points the ready camera at the
// player with the player's offsets.
TEST(HalvixCameraController, ReadyCameraSetUpFollowsAndAimsAtThePlayer) {
    // This test does not use the fixture, so it needs its own runtime, built before the first
    // object is created.
    Engine::Runtime runtime;
    auto* controller = Engine::GameObject::Create("Cameras")->AddComponent<HalvixGames::CameraController>();
    controller->Initialize();
    controller->SubscribeEvents();
    controller->UnSubscribeEvents();
    controller->SetReadyCamera();  // no ready camera: nothing
    Cameras::VirtualCamera* ready = MakeVirtualCamera("Ready");
    Engine::Transform* player = Engine::GameObject::Create("Player")->transform();
    controller->SetGameReadyVirtualCamera(ready);
    controller->SetPlayerTransform(player);
    // The first offset is for the point looked at and the second for the follow position, the
    // reverse of the rig's SetCameraOffset. Swapping them would still compile, so the checks below
    // use different values for each.
    controller->SetPlayerOffsets({0, 1, 2}, {0, 5, -8});
    controller->SetReadyCamera();
    EXPECT_EQ(ready->follow(), player);
    EXPECT_EQ(ready->lookAt(), player);
    EXPECT_EQ(ready->followOffset(), Engine::Vector3(0, 5, -8));
    EXPECT_EQ(ready->trackedObjectOffset(), Engine::Vector3(0, 1, 2));
}

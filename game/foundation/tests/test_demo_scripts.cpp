// The demonstration-scene scripts: the skybox picked from a drop-down and turned over time, the walker's
// walk, run, diagonal limit, jump and fall report, and the smoothed look with its window and limits.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "effects/material.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "foundation/DemoScripts.h"
#include "physics/physics.h"
#include "touch/input.h"

using namespace HalvixGames;

namespace {

// The skybox is a global render setting, so it is cleared before and after each test; a material
// from one test must not reach the next.
class DemoScripts : public ::testing::Test {
protected:
    DemoScripts() { Effects::RenderSettings::SetSkybox(nullptr); }
    ~DemoScripts() override { Effects::RenderSettings::SetSkybox(nullptr); }

    // A walker standing at `height` above a wide floor (top at y 0).
    FPSWalkerEnhanced* MakeWalker(float height) {
        auto* floor = Engine::GameObject::Create("Floor")->AddComponent<Physics::BoxCollider>();
        // The box is 1 unit thick and centred at -0.5, which puts its top at 0. Its width of 400
        // leaves ample room for the runs below.
        floor->SetSize(Engine::Vector3(400, 1, 400));
        floor->transform()->SetPosition(Engine::Vector3(0, -0.5f, 0));
        Engine::GameObject* go = Engine::GameObject::Create("Walker");
        // The extra 1 places the object's centre one unit above its feet.
        go->transform()->SetPosition(Engine::Vector3(0, height + 1.0f, 0));
        go->AddComponent<Physics::CharacterController>();
        return go->AddComponent<FPSWalkerEnhanced>();
    }
    void Frames(int n) {
        // At 0.02 seconds a step, 50 frames make one second.
        for (int i = 0; i < n; ++i) runtime_.Step(0.02f);
    }
    Engine::Runtime runtime_;
};

}  // namespace

TEST_F(DemoScripts, TheDropdownPicksTheSkyboxAndTheRotatorTurnsIt) {
    Engine::GameObject* go = Engine::GameObject::Create("Skyboxes");
    // Everything is set up while the object is inactive, so the scripts wake with the options and
    // materials already in place.
    go->SetActive(false);
    auto* list = go->AddComponent<Engine::Dropdown>();
    list->SetOptions({"Day", "Night", "Missing"});
    auto* changer = go->AddComponent<SkyboxChanger>();
    auto* day = Engine::ScriptableObject::CreateInstance<Effects::Material>();
    auto* night = Engine::ScriptableObject::CreateInstance<Effects::Material>();
    night->SetFloat("_Rotation", 42.0f);
    changer->Skyboxes() = {day, night};
    auto* rotator = go->AddComponent<SkyboxRotator>();
    rotator->SetRotationPerSecond(10.0f);
    go->SetActive(true);

    list->SetValue(1);
    EXPECT_EQ(Effects::RenderSettings::skybox(), night);
    // Night was prepared with a rotation of 42, so 0 shows that choosing a skybox also resets its
    // angle.
    EXPECT_EQ(night->GetFloat("_Rotation"), 0.0f);
    {
        Engine::LogCapture log;
        // The drop-down has three entries but the changer has two materials, so index 2 is a valid
        // choice without a skybox.
        list->SetValue(2);
        EXPECT_TRUE(log.Contains("no skybox at index 2"));
        EXPECT_EQ(Effects::RenderSettings::skybox(), night) << "an index without a material keeps the skybox";
    }

    Frames(10);
    EXPECT_EQ(night->GetFloat("_Rotation"), 0.0f) << "not rotating until toggled";
    rotator->ToggleSkyboxRotation();
    Frames(40);
    // The angle follows the total running time, not the time since the toggle: after 50 frames it
    // is about 10 degrees, not the 8 that 40 turning frames would add up to.
    EXPECT_NEAR(night->GetFloat("_Rotation"), Engine::Time::time() * 10.0f, 1e-3f);
    rotator->ToggleSkyboxRotation();
    const float stopped = night->GetFloat("_Rotation");
    Frames(5);
    EXPECT_EQ(night->GetFloat("_Rotation"), stopped);
}

TEST_F(DemoScripts, TheWalkerWalksRunsLimitsDiagonalsJumpsOnceAndReportsDeepFalls) {
    FPSWalkerEnhanced* walker = MakeWalker(0.0f);
    Frames(3);
    ASSERT_TRUE(walker->Grounded());

    struct Case {
        float x, y;
        bool run;
        float expectedSpeed;  // units per second on the ground
    };
    for (const Case& c : {Case{0, 1, false, 6.0f}, Case{0, 1, true, 11.0f}, Case{1, 1, false, 6.0f}}) {
        Touch::Input::SetAxis("Horizontal", c.x);
        Touch::Input::SetAxis("Vertical", c.y);
        Touch::Input::SetButton("Run", c.run);
        // One frame lets the walker take up the new input before the distance is measured.
        Frames(1);
        const Engine::Vector3 from = walker->transform()->position();
        Frames(50);
        const Engine::Vector3 moved = walker->transform()->position() - from;
        // The 50 frames last one second, so distance equals speed. The factor for the diagonal
        // comes to about 1: pressing both axes still gives 6, not 6 times the square root of 2.
        EXPECT_NEAR(Engine::Vector3(moved.x, 0, moved.z).magnitude(), c.expectedSpeed * (c.x != 0 ? 0.7071f * std::sqrt(2.0f) : 1.0f), 0.01f)
            << c.x << "," << c.y << (c.run ? " running" : "");
        EXPECT_TRUE(walker->Grounded());
    }
    Touch::Input::SetAxis("Horizontal", 0);
    Touch::Input::SetAxis("Vertical", 0);

    // Holding Jump: one jump, then none until the button was up on the ground.
    int takeOffs = 0;
    bool wasGrounded = true;
    Touch::Input::SetButton("Jump", true);
    // 200 frames are 4 seconds, enough to land and, if holding the button allowed it, to jump
    // again. Each change from grounded to airborne counts as one take-off.
    for (int i = 0; i < 200; ++i) {
        Frames(1);
        if (wasGrounded && !walker->Grounded()) ++takeOffs;
        wasGrounded = walker->Grounded();
    }
    EXPECT_EQ(takeOffs, 1);
    Touch::Input::SetButton("Jump", false);
    // The button must be seen up while the walker stands on the ground before another jump is
    // allowed.
    Frames(2);
    Touch::Input::SetButton("Jump", true);
    Frames(2);
    EXPECT_FALSE(walker->Grounded()) << "jumps again after the button was up";
    Touch::Input::SetButton("Jump", false);

    // A jump lands less than the threshold below its start: no report. A drop of 15 is reported.
    Engine::LogCapture log;
    Frames(100);
    EXPECT_FALSE(log.Contains("Ouch!"));
    walker->transform()->SetPosition(walker->transform()->position() + Engine::Vector3(0, 15, 0));
    Frames(150);
    EXPECT_TRUE(walker->Grounded());
    ASSERT_EQ(log.Count("Ouch! Fell "), 1u);
    for (const std::string& line : log.messages()) {
        if (line.rfind("Ouch! Fell ", 0) != 0) continue;
        // The text before the number is 11 characters long, and stof stops reading at the space
        // before "units".
        const float fell = std::stof(line.substr(11));
        EXPECT_GT(fell, 14.5f) << line;  // measured from where the fall began
        EXPECT_LE(fell, 15.0f) << line;
        EXPECT_NE(line.find(" units!"), std::string::npos) << line;
    }
}

TEST_F(DemoScripts, TheLookAveragesItsWindowAndKeepsTheTiltWithinItsLimits) {
    Engine::GameObject* body = Engine::GameObject::Create("Body");
    // The head is a child of the body because the look is split between them: sideways turning
    // goes to the body and tilt to the head.
    Engine::GameObject* head = Engine::GameObject::Create("Head", body->transform());
    auto* rigidbody = head->AddComponent<Physics::Rigidbody>();
    rigidbody->SetUseGravity(false);
    auto* look = head->AddComponent<SmoothMouseLook>();
    look->frameCounter = 3;
    Frames(1);
    EXPECT_TRUE(rigidbody->freezeRotation());

    Touch::Input::SetAxis("Mouse X", 1.0f);   // 15 degrees a frame
    Touch::Input::SetAxis("Mouse Y", 2.0f);   // 30 degrees a frame
    // These frames must not add to the running angles either, or the first yaw below would be more
    // than 15.
    Frames(3);
    EXPECT_TRUE(body->transform()->localRotation() == Engine::Quaternion::identity) << "nothing without Look held";

    Touch::Input::SetButton("Look", true);
    // Running x angles 15, 30, 45: the window of 3 keeps the last two once it fills.
    const float expectedYaw[] = {15.0f, 22.5f, 37.5f};
    for (float yaw : expectedYaw) {
        Frames(1);
        EXPECT_TRUE(body->transform()->localRotation() == Engine::Quaternion::AngleAxis(yaw, Engine::Vector3::up)) << yaw;
    }
    // The tilt's running angles 30, 60, 90 average 75 and are held at 60.
    EXPECT_TRUE(head->transform()->localRotation() == Engine::Quaternion::AngleAxis(60.0f, Engine::Vector3::left));

    struct Case {
        float angle, expected;
    };
    // Whole turns are removed before the limits apply, so 400 becomes 40 and 725 becomes 5 instead
    // of both stopping at 60. -90 has no full turn to remove and is held at -60.
    for (const Case& c : {Case{30, 30}, Case{400, 40}, Case{-400, -40}, Case{-90, -60}, Case{725, 5}})
        EXPECT_FLOAT_EQ(SmoothMouseLook::ClampAngle(c.angle, -60, 60), c.expected) << c.angle;
}

#pragma once
// Shared helpers for the camera tests.

#include <gtest/gtest.h>

#include <string>

#include "camera/cameras.h"
#include "engine/application.h"
#include "engine/engine.h"

namespace cameratest {

inline void ExpectNear(const Engine::Vector3& a, const Engine::Vector3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

/// A runtime with a 1000 x 500 screen.
struct CameraTest : ::testing::Test {
    Engine::AppFacts facts;
    Engine::ScopedAppFacts scopedFacts{facts};
    Engine::Runtime rt;
    CameraTest() {
        facts.screenWidth = 1000;
        facts.screenHeight = 500;
        Engine::Debug::SetConsoleEnabled(false);
    }
    ~CameraTest() override { Engine::Debug::SetConsoleEnabled(true); }

    /// A main camera object with a camera and a brain blending linearly over blendTime.
    Cameras::CameraBrain* MakeBrain(float blendTime = 1.0f, Cameras::BlendStyle style = Cameras::BlendStyle::Linear) {
        Engine::GameObject* go = Engine::GameObject::Create("Main Camera");
        go->SetTag(std::string(Cameras::kMainCameraTag));
        go->AddComponent<Cameras::Camera>();
        auto* brain = go->AddComponent<Cameras::CameraBrain>();
        brain->SetDefaultBlend({style, blendTime});
        return brain;
    }
    /// A virtual camera placed at a position, looking along +z, with no targets.
    Cameras::VirtualCamera* MakeVcam(const std::string& name, int priority, Engine::Vector3 position) {
        Engine::GameObject* go = Engine::GameObject::Create(name);
        go->transform()->SetPosition(position);
        auto* v = go->AddComponent<Cameras::VirtualCamera>();
        v->SetPriority(priority);
        return v;
    }
};

}  // namespace cameratest

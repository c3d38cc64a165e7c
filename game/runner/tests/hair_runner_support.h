#pragma once
// A runner's hair and its length label, built in code the way the runner template authors them: a porch hair
// at a given step under "HairParent", the hair controller wearing it and a length label with the given
// settings. Call it on the runner's object before it wakes.

#include "effects/text_mesh.h"
#include "engine/engine.h"
#include "hair_test_support.h"
#include "runner/PlayerHairController.h"
#include "runner/ProgressBar.h"

namespace RunnerTest {

struct HairAndLabel {
    HalvixGames::PorchHairController* porch = nullptr;
    HalvixGames::PlayerHairController* hair = nullptr;
    HalvixGames::ProgressBarController* label = nullptr;
};

inline HairAndLabel AddPorchHairAndLabel(Engine::GameObject* runnerObject, int step, HalvixGames::ProgressBarSettings* settings) {
    using namespace HalvixGames;
    HairAndLabel out;
    Engine::GameObject* hairParent = Engine::GameObject::Create("HairParent", runnerObject->transform());
    out.porch = HairTest::MakeLineHair<PorchHairController>(15, "Porch");
    out.porch->transform()->SetParent(hairParent->transform(), false);
    out.porch->SetHairData(HairTest::Data(step, 0.0f));
    out.hair = runnerObject->AddComponent<PlayerHairController>();
    out.hair->SetHairParent(hairParent);
    out.hair->SetBaseHairControllerList({out.porch});
    Engine::GameObject* labelObject = Engine::GameObject::Create("HairLengthLabel");
    out.label = labelObject->AddComponent<ProgressBarController>();
    out.label->SetSettings(settings);
    out.label->SetHairLengthText(Engine::GameObject::Create("Text", labelObject->transform())->AddComponent<Effects::TextMesh3D>());
    out.hair->SetProgressBar(out.label);
    return out;
}

}  // namespace RunnerTest

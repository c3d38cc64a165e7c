#pragma once
// Hair controllers built in code: line hair with numbered parts (each an object with a four-shape mesh) and
// an afro with its step list. The test owns the runtime.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "effects/renderer.h"
#include "engine/engine.h"
#include "runner/hair/BaseHairController.h"
#include "runner/hair/LineHair.h"
#include "runner/hair/SphereHair.h"

namespace HairTest {

/// Records every growth frame the controller reports to its owner.
class RecordingOwner : public Engine::Component, public HalvixGames::IHairControllerOwner {
public:
    struct Report {
        int partIndex;
        float blendValue;
        float amount;
    };
    std::vector<Report> reports;
    void UpdateAutoGrowHairLengthText(int partIndex, float blendValue, float amount) override {
        reports.push_back({partIndex, blendValue, amount});
    }
};

/// A record with the given step, blend, type and flags.
inline HalvixGames::HairData Data(int step, float blend, HalvixGames::HairType type = HalvixGames::HairType::Porch,
                                  bool dirty = false, bool messy = false) {
    HalvixGames::HairData d;
    d.SetPartIndex(step);
    d.SetBlendValue(blend);
    d.SetHairType(type);
    d.SetIsDirty(dirty);
    d.SetIsMessy(messy);
    return d;
}

/// A woken line hair of kind T with parts numbered 0..partCount-1 under its object (all shown, keys 0).
template <class T = HalvixGames::PorchHairController>
T* MakeLineHair(int partCount = 15, std::string name = "LineHair") {
    Engine::GameObject* go = Engine::GameObject::Create(std::move(name));
    go->SetActive(false);
    T* hair = go->AddComponent<T>();
    for (int n = 0; n < partCount; ++n) {
        Engine::GameObject* partGo = Engine::GameObject::Create("Part" + std::to_string(n), go->transform());
        auto* renderer = partGo->AddComponent<Effects::SkinnedMeshRenderer>();
        renderer->SetBlendShapeCount(4);
        HalvixGames::LineHairPartData part;
        part.SetPartIndex(n);
        part.SetHairPart(partGo);
        part.SetRenderer(renderer);
        hair->HairPartDataList().push_back(part);
    }
    go->SetActive(true);
    return hair;
}

/// A woken afro at the given uniform scale with steps numbered 0..stepCount-1 and a two-shape mesh.
inline HalvixGames::AfroHairController* MakeAfro(float scale = 1.0f, int stepCount = 15, std::string name = "Afro") {
    Engine::GameObject* go = Engine::GameObject::Create(std::move(name));
    go->SetActive(false);
    go->transform()->SetLocalScale(Engine::Vector3(scale, scale, scale));
    auto* afro = go->AddComponent<HalvixGames::AfroHairController>();
    auto* renderer = go->AddComponent<Effects::SkinnedMeshRenderer>();
    renderer->SetBlendShapeCount(2);
    afro->GetSphereHairPartData().SetRenderer(renderer);
    for (int n = 0; n < stepCount; ++n) {
        HalvixGames::SphereHairLengthData step;
        step.SetPartIndex(n);
        afro->GetSphereHairPartData().SphereHairLengthDataList().push_back(step);
    }
    go->SetActive(true);
    return afro;
}

/// Length key of part n (-1 when missing).
inline float LengthKey(HalvixGames::BaseLineHairController* hair, int n) {
    for (const auto& p : hair->HairPartDataList())
        if (p.PartIndex() == n) return p.HairBlendKey();
    return -1.0f;
}
inline const HalvixGames::LineHairPartData& PartOf(HalvixGames::BaseLineHairController* hair, int n) {
    for (const auto& p : hair->HairPartDataList())
        if (p.PartIndex() == n) return p;
    ADD_FAILURE() << "no part " << n;
    return hair->HairPartDataList().front();
}
inline bool Shown(HalvixGames::BaseLineHairController* hair, int n) {
    return PartOf(hair, n).HairPart()->activeSelf();
}

/// Steps frames until the line queue is empty (at most 2 s).
inline void DrainQueue(Engine::Runtime& rt, HalvixGames::BaseLineHairController* hair) {
    for (int i = 0; i < 120 && !hair->GetHairBlender()->HairOperationDataList().empty(); ++i) rt.Step();
}
inline void DrainQueue(Engine::Runtime& rt, HalvixGames::BaseSphereHairController* hair) {
    for (int i = 0; i < 120 && !hair->GetSphereHairBlender()->SphereHairOperationDataList().empty(); ++i) rt.Step();
}

}  // namespace HairTest

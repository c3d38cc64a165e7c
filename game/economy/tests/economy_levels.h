#pragma once
// A level service for economy tests: one scene level with its own hair, a VIP-hair level or not.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/gameobject.h"
#include "engine/registry.h"
#include "foundation/Halvix.h"
#include "foundation/LevelService.h"
#include "foundation/LevelSets.h"
#include "foundation/Levels.h"
#include "runner/HairData.h"
#include "runner/HairType.h"

namespace HalvixGames::TestSupport {

/// A level service whose only level is a scene level with its own hair of hairType.
inline void MakeLevelService(HairType hairType, bool vipHair) {
    auto* hair = Engine::ScriptableObject::CreateInstance<HairDataSO>();
    ASSERT_TRUE(Engine::Registry::TypeOf<HairDataSO>()->FindField("_hairData")->Set(*hair, nlohmann::json{
        {"_hairType", std::string(HairTypeName(hairType))}}));
    ASSERT_EQ(hair->HairData().HairType(), hairType);
    auto* level = Engine::ScriptableObject::CreateInstance<SceneLevel>();
    const Engine::TypeInfo* info = Engine::Registry::TypeOf<SceneLevel>();
    ASSERT_TRUE(info->FindField("id")->Set(*level, "L1"));
    ASSERT_TRUE(info->FindField("vipHair")->Set(*level, vipHair));
    const Engine::FieldInfo* hairField = info->FindField("hairDataSO");
    hairField->valueType().SetRef(hairField->Address(info->Cast(*level)), hair);
    auto* set = Engine::ScriptableObject::CreateInstance<LevelSet>();
    set->AddLevel(level);
    auto* setup = Engine::ScriptableObject::CreateInstance<DynamicLevelSetup>();
    setup->SetLevelPool({level});
    setup->SetFallbackList(set);
    Engine::GameObject* go = Engine::GameObject::Create("LevelService");
    go->SetActive(false);
    go->AddComponent<LevelService>()->SetDynamicLevelSetup(setup);
    go->SetActive(true);
    ASSERT_NE(Halvix::GetService<LevelService>()->CurrentLevel(), nullptr);
}

}  // namespace HalvixGames::TestSupport

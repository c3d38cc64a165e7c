#pragma once
// A runner on a straight test track, built in code: the path, the runner with its follower and the state
// assets the test hands it. The test owns the runtime.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/application.h"
#include "engine/engine.h"
#include "foundation/Halvix.h"
#include "runner/BaseCharacterState.h"
#include "runner/BasePlayerController.h"
#include "runner/CharacterSettings.h"
#include "runner/CharacterStates.h"
#include "spline/spline_computer.h"
#include "spline/spline_follower.h"

namespace RunnerTest {

/// A state asset of type T named `name`, owned by the runtime's store.
template <class T>
T* MakeStateAsset(std::string_view name) {
    T* asset = Engine::ScriptableObject::CreateInstance<T>();
    asset->SetName(std::string(name));
    return asset;
}

/// The runner's own states, in the order the scene authors them.
inline std::vector<Engine::Ref<HalvixGames::BaseCharacterState>> StandardStateAssets() {
    using namespace HalvixGames;
    return {MakeStateAsset<AutoRunWhileHorizontalMovementState>(AutoRunWhileHorizontalMovementState::kStateName),
            MakeStateAsset<AutoRun>(AutoRun::kStateName),
            MakeStateAsset<OnlyMoveState>(OnlyMoveState::kStateName),
            MakeStateAsset<IdleState>(IdleState::kStateName),
            MakeStateAsset<SlapState>(SlapState::kStateName),
            MakeStateAsset<FinishState>(FinishState::kStateName),
            MakeStateAsset<LocalHorizontalMovementState>(LocalHorizontalMovementState::kStateName),
            MakeStateAsset<BalanceFallState>(BalanceFallState::kStateName)};
}

/// A straight path of `length` units along +z (world space).
inline Splines::SplineComputer* MakeStraightPath(float length, std::string name = "Track") {
    Engine::GameObject* go = Engine::GameObject::Create(std::move(name));
    auto* path = go->AddComponent<Splines::SplineComputer>();
    path->SetSpace(Splines::SplineSpace::World);
    path->SetType(Splines::SplineType::Linear);
    path->SetPoints({Splines::SplinePoint(Engine::Vector3(0, 0, 0)), Splines::SplinePoint(Engine::Vector3(0, 0, length))});
    return path;
}

/// Adds a woken runner on `path`: follower first, then the PlayerController with the given settings and
/// state assets (the wake happens once everything is set).
inline HalvixGames::PlayerController* MakeRunner(Splines::SplineComputer* path, HalvixGames::CharacterSettings* settings,
                                                 std::vector<Engine::Ref<HalvixGames::BaseCharacterState>> states,
                                                 std::string name = "Runner") {
    Engine::GameObject* go = Engine::GameObject::Create(std::move(name));
    go->SetActive(false);
    auto* follower = go->AddComponent<Splines::SplineFollower>();
    follower->SetSpline(path);
    auto* runner = go->AddComponent<HalvixGames::PlayerController>();
    runner->SetCharacterSettings(settings);
    runner->SetBaseCharacterStateList(std::move(states));
    go->SetActive(true);
    return runner;
}

/// Writes an authored field by name (for fields without a setter), failing the test on a bad name.
template <class T>
void SetField(T& object, std::string_view field, const nlohmann::json& value) {
    const Engine::FieldInfo* f = Engine::Registry::TypeOf<T>()->FindField(field);
    ASSERT_NE(f, nullptr) << field;
    std::string error;
    ASSERT_TRUE(f->Set(object, value, &error)) << field << ": " << error;
}

}  // namespace RunnerTest

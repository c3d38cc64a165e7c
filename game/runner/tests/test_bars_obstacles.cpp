// The second kind of progress bar (a fill pinned to a character) and the example obstacle.

#include <gtest/gtest.h>

#include "effects/constraints.h"
#include "effects/particles.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "runner/Obstacles.h"
#include "runner/ProgressBar.h"
#include "runner_test_support.h"

using namespace HalvixGames;
using Engine::GameObject;

namespace {

// Builds a pinned progress bar and an obstacle in code and checks what they do on waking, on a
// call and after a frame. The bar is wired while its object is inactive, so its wake already finds
// the fill image, and its tween changes the fill only when the runtime steps. The obstacle reacts
// to a direct Collision call, with no physics contact involved.
class HalvixBarsAndObstacles : public ::testing::Test {
protected:
    Engine::Runtime runtime_;
};

TEST_F(HalvixBarsAndObstacles, StandardBarEmptiesAtWakeAndFollowsTheCharacterItIsPinnedTo) {
    GameObject* go = GameObject::Create("Bar");
    // Kept inactive until the fill and label are set, because the wake starts a tween on the fill.
    go->SetActive(false);
    auto* fill = GameObject::Create("Fill", go->transform())->AddComponent<Engine::Image>();
    auto* name = GameObject::Create("Name", go->transform())->AddComponent<Engine::TextLabel>();
    go->AddComponent<Effects::ParentConstraint>();
    auto* bar = go->AddComponent<StandardProgressBar>();
    bar->SetFilledImage(fill);
    bar->SetCharacterNameTextLabel(name);
    go->SetActive(true);
    EXPECT_EQ(bar->ParentConstraint(), go->GetComponent<Effects::ParentConstraint>());
    EXPECT_TRUE(bar->ProgressBarValueSequence().IsActive());
    EXPECT_EQ(fill->fillAmount(), 1.0f) << "the zero-length tween lands on the next tween update";
    runtime_.Step();
    EXPECT_EQ(fill->fillAmount(), 0.0f);

    // The runner needs no states here, as it only serves as the character to pin to.
    PlayerController* runner = RunnerTest::MakeRunner(RunnerTest::MakeStraightPath(50.0f),
                                                      Engine::ScriptableObject::CreateInstance<CharacterSettings>(), {});
    bar->SetProgressBar(runner);
    ASSERT_EQ(bar->ParentConstraint()->sourceCount(), 1);
    EXPECT_EQ(bar->ParentConstraint()->sources()[0].weight, 1.0f);
    // A null character neither adds a source nor removes the one already pinned.
    bar->SetProgressBar(nullptr);  // nothing
    EXPECT_EQ(bar->ParentConstraint()->sourceCount(), 1);

    bar->SetCharacterNameText("Mia");
    EXPECT_EQ(name->text(), "Mia");
    // No frame is stepped between this call and the read below, so the check covers only the call
    // itself: the current value is still 0.
    bar->ChangeProgressBarValue(5.0f, 1.0f);
    EXPECT_EQ(bar->CurrentProgressBarValue(), 0.0f);
}

TEST_F(HalvixBarsAndObstacles, ExampleObstacleCollisionDestroysTheSkinAndPlaysItsParticle) {
    GameObject* go = GameObject::Create("Obstacle");
    auto* obstacle = go->AddComponent<ExampleObstacle>();
    GameObject* skin = GameObject::Create("Skin", go->transform());
    auto* particle = GameObject::Create("Hit", go->transform())->AddComponent<Effects::ParticleSystem>();
    obstacle->skin = skin;
    obstacle->collisionParticle = particle;
    // The reference tests false once the object is destroyed, while the raw skin pointer would
    // dangle.
    const Engine::Ref<GameObject> skinRef(skin);
    const int plays = particle->CountCalls(Effects::ParticleCallKind::Play);  // it may play on waking
    obstacle->Collision();
    // The skin is checked after a frame, by which time its destruction must be complete.
    runtime_.Step();
    EXPECT_FALSE(skinRef);
    EXPECT_EQ(particle->CountCalls(Effects::ParticleCallKind::Play), plays + 1);

    // Without a skin or a particle it does nothing more.
    auto* bare = GameObject::Create("Bare")->AddComponent<ExampleObstacle>();
    // Both fields are unset here, so the collision must cope with null and leave the obstacle
    // itself alive.
    bare->Collision();
    EXPECT_TRUE(Engine::IsAlive(bare));
}

}  // namespace

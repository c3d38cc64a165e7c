// Parent constraint: the object follows its sources with the offsets they had when added, by weight.

#include <gtest/gtest.h>

#include "effects/constraints.h"
#include "effects_fixture.h"

namespace {

class ConstraintTest : public fx::EffectsTest {};

TEST_F(ConstraintTest, FollowsItsSourcesByWeightKeepingTheirOffsets) {
    Engine::GameObject* a = Engine::GameObject::Create("A");
    Engine::GameObject* b = Engine::GameObject::Create("B");
    b->transform()->SetPosition({10, 0, 0});
    Engine::GameObject* bar = Engine::GameObject::Create("Bar");
    bar->transform()->SetPosition({0, 2, 0});
    auto* constraint = bar->AddComponent<Effects::ParentConstraint>();
    EXPECT_EQ(constraint->AddSource(a->transform()), 0);
    EXPECT_EQ(constraint->AddSource(nullptr), -1);
    Frames(1);
    EXPECT_EQ(bar->transform()->position(), Engine::Vector3(0, 2, 0)) << "the offset is kept";
    a->transform()->SetPosition({4, 0, 1});
    Frames(1);
    EXPECT_EQ(bar->transform()->position(), Engine::Vector3(4, 2, 1));

    // Two sources, weights 1 and 3: a quarter of the way from A's point to B's.
    constraint->AddSource(b->transform(), 3.0f);  // its offset is taken from where the bar is now
    b->transform()->SetPosition({14, 0, 0});
    Frames(1);
    const Engine::Vector3 fromA(4, 2, 1);
    const Engine::Vector3 fromB = Engine::Vector3(14, 0, 0) + (Engine::Vector3(4, 2, 1) - Engine::Vector3(10, 0, 0));
    const Engine::Vector3 expected = (fromA + fromB * 3.0f) / 4.0f;
    EXPECT_NEAR(bar->transform()->position().x, expected.x, 1e-5f);

    // Sources that are gone are skipped; with none left, or switched off, the bar stays put.
    Engine::DestroyImmediate(b);
    Frames(1);
    EXPECT_EQ(bar->transform()->position(), Engine::Vector3(4, 2, 1));
    constraint->SetConstraintActive(false);
    a->transform()->SetPosition({-5, 0, 0});
    Frames(1);
    EXPECT_EQ(bar->transform()->position(), Engine::Vector3(4, 2, 1));
    constraint->SetConstraintActive(true);
    Engine::DestroyImmediate(a);
    Frames(1);
    EXPECT_EQ(bar->transform()->position(), Engine::Vector3(4, 2, 1));
}

}  // namespace

// Hair-bone chains: collider list semantics, blend weight, the active-collider look-up; the paint sphere.

#include <gtest/gtest.h>

#include "effects_fixture.h"

using Effects::HairBoneChain;
using Effects::HairBoneCollider;
using Effects::HairBoneColliderBase;
using Effects::HairBonePlaneCollider;

namespace {

// Checks hair chains through the colliders they hold, and the value checks of the types around
// them. Chains and colliders are made through the fixture, and refused input is looked for in the
// fixture's log. The tests follow a collider from being listed on a chain, through removal or
// destruction, to the look-up of active colliders that can fill a chain in one call.
class HairBonesTest : public fx::EffectsTest {};

TEST_F(HairBonesTest, ColliderListAppendsRemovesOneOccurrenceAndClears) {
    HairBoneChain* chain = Make<HairBoneChain>("Hair");
    HairBoneCollider* head = Make<HairBoneCollider>("Head");
    HairBonePlaneCollider* floor = Make<HairBonePlaneCollider>("Floor");

    chain->AddCollider(head);
    chain->AddCollider(floor);
    chain->AddCollider(head);  // duplicates are kept
    EXPECT_EQ(chain->colliderCount(), 3);
    EXPECT_EQ(chain->CountCollider(head), 2);

    EXPECT_TRUE(chain->RemoveCollider(head));  // the first occurrence only
    ASSERT_EQ(chain->colliderCount(), 2);
    // The rest keeps its order: head, floor, head becomes floor, head.
    EXPECT_EQ(chain->colliders()[0].get(), floor);
    EXPECT_EQ(chain->colliders()[1].get(), head);
    EXPECT_TRUE(chain->RemoveCollider(head));
    EXPECT_FALSE(chain->RemoveCollider(head));
    EXPECT_FALSE(chain->RemoveCollider(nullptr));

    // Null is refused with a warning, so the count stays at the one entry left, the floor.
    chain->AddCollider(nullptr);
    EXPECT_EQ(chain->colliderCount(), 1);
    EXPECT_TRUE(log.Contains(Engine::LogType::Warning, "null bone collider"));
    chain->ClearColliders();
    EXPECT_EQ(chain->colliderCount(), 0);
}

TEST_F(HairBonesTest, DestroyedCollidersStayListedAndCanBeRemoved) {
    HairBoneChain* chain = Make<HairBoneChain>("Hair");
    HairBoneCollider* carrier = Make<HairBoneCollider>("Carrier");
    chain->AddCollider(carrier);
    Engine::DestroyImmediate(carrier->gameObject());
    ASSERT_EQ(chain->colliderCount(), 1);
    // The entry still counts but reads as null, so code walking the list must check each pointer.
    EXPECT_EQ(chain->colliders()[0].get(), nullptr);
    EXPECT_TRUE(chain->RemoveCollider(carrier));  // by identity; the memory lives until the frame ends
    EXPECT_EQ(chain->colliderCount(), 0);
}

TEST_F(HairBonesTest, FindAllActiveSkipsInactiveAndDisabledColliders) {
    HairBoneCollider* a = Make<HairBoneCollider>("A");
    HairBonePlaneCollider* b = Make<HairBonePlaneCollider>("B");
    HairBoneCollider* off = Make<HairBoneCollider>("Off");
    HairBoneCollider* hidden = Make<HairBoneCollider>("Hidden");
    off->SetEnabled(false);
    hidden->gameObject()->SetActive(false);
    // The comparison is ordered: a, created first, comes before b. One collider is left out for
    // its own switch, the other for its inactive object.
    EXPECT_EQ(HairBoneColliderBase::FindAllActive(), (std::vector<HairBoneColliderBase*>{a, b}));

    // The brush's set-up: weight 0, list replaced by every active collider.
    HairBoneChain* brush = Make<HairBoneChain>("Brush");
    brush->SetBlendWeight(0.0f);
    brush->SetColliders(HairBoneColliderBase::FindAllActive());
    EXPECT_EQ(brush->colliderCount(), 2);
}

TEST_F(HairBonesTest, BlendWeightAndShapeValuesAreChecked) {
    HairBoneChain* chain = Make<HairBoneChain>();
    // Finite weights are clamped to 0..1, so 2 becomes 1 and -1 becomes 0. NaN is refused instead,
    // and the weight stays at the 0 set before it.
    chain->SetBlendWeight(2.0f);
    EXPECT_FLOAT_EQ(chain->blendWeight(), 1.0f);
    chain->SetBlendWeight(-1.0f);
    EXPECT_FLOAT_EQ(chain->blendWeight(), 0.0f);
    chain->SetBlendWeight(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(chain->blendWeight(), 0.0f);

    HairBoneCollider* c = Make<HairBoneCollider>();
    // A refused size leaves the old value in place, here the defaults of 0.5 and 0.
    c->SetRadius(-1.0f);
    c->SetHeight(std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(c->radius(), 0.5f);
    EXPECT_FLOAT_EQ(c->height(), 0.0f);

    auto* sphere = Make<Effects::PaintSphere>("Paint");
    sphere->SetColor(Engine::Color::magenta);
    sphere->SetRadius(-2.0f);
    EXPECT_EQ(sphere->color(), Engine::Color::magenta);
    EXPECT_FLOAT_EQ(sphere->radius(), 0.5f);
    // Clamping logs no refusal: the weights 2 and -1 add nothing to the four.
    EXPECT_EQ(log.Count("is refused"), 4u);  // NaN weight, radius, height, sphere radius
}

}  // namespace

// Trigger detection and delivery: enter / stay / exit, ordering, changes during delivery, layers, exclusions.

#include <gtest/gtest.h>

#include <stdexcept>

#include "physics_probes.h"

using Engine::Vector3;
using probes::Journal;
using probes::PhysicsTest;
using probes::TriggerProbe;

namespace {

class Triggers : public PhysicsTest {};

TEST_F(Triggers, EnterStayExitReachBothObjectsInOrder) {
    auto* gate = Sphere("Gate", {0, 0, 0}, 0.5f, true);
    auto* runner = Sphere("Runner", {5, 0, 0}, 0.5f);
    Probe(gate);
    Probe(runner);

    EXPECT_EQ(Frame(), Journal{});
    runner->transform()->SetPosition({0.9f, 0, 0});
    EXPECT_EQ(Frame(), (Journal{"Gate Enter Runner", "Runner Enter Gate"}));
    EXPECT_EQ(Frame(), (Journal{"Gate Stay Runner", "Runner Stay Gate"}));
    runner->transform()->SetPosition({1.0f, 0, 0});  // touching still counts
    EXPECT_EQ(Frame(), (Journal{"Gate Stay Runner", "Runner Stay Gate"}));
    runner->transform()->SetPosition({1.01f, 0, 0});
    EXPECT_EQ(Frame(), (Journal{"Gate Exit Runner", "Runner Exit Gate"}));
    EXPECT_EQ(Frame(), Journal{});
    EXPECT_EQ(world().pairCount(), 0);
}

TEST_F(Triggers, GroupsComeExitsThenEntersThenStaysEachByPairIds) {
    auto* a = Sphere("A", {0, 0, 0}, 0.5f, true);
    auto* b = Sphere("B", {0.5f, 0, 0}, 0.5f);       // overlaps A from the start
    auto* c = Sphere("C", {20, 0, 0}, 0.5f, true);
    auto* d = Sphere("D", {40, 0, 0}, 0.5f);
    auto* e = Sphere("E", {20.5f, 0, 0}, 0.5f);      // overlaps C from the start
    for (auto* col : {a, b, c, d, e}) Probe(col);
    EXPECT_EQ(Frame(), (Journal{"A Enter B", "B Enter A", "C Enter E", "E Enter C"}));

    // In one frame: E leaves C, D enters A (D has a higher id than B, so its pair sorts after A-B).
    e->transform()->SetPosition({60, 0, 0});
    d->transform()->SetPosition({-0.5f, 0, 0});
    EXPECT_EQ(Frame(), (Journal{"C Exit E", "E Exit C", "A Enter D", "D Enter A", "A Stay B", "B Stay A"}));
}

TEST_F(Triggers, ListenersOnTheObjectRunInComponentOrderAndOnlyThere) {
    auto* gate = Sphere("Gate", {0, 0, 0}, 0.5f, true);
    Probe(gate, "first");
    Probe(gate, "second");
    Engine::GameObject* parent = Engine::GameObject::Create("Parent");
    parent->AddComponent<TriggerProbe>(&journal, "parent");
    auto* runner = Sphere("Runner", {0.2f, 0, 0}, 0.5f);
    runner->transform()->SetParent(parent->transform());
    EXPECT_EQ(Frame(), (Journal{"Gate:first Enter Runner", "Gate:second Enter Runner"}));
}

TEST_F(Triggers, ADisabledListenerComponentStillHearsItsCollider) {
    // Only colliders switch contacts off; a listener's own enabled flag does not (a pick-up that disables its
    // behaviour but not its collider keeps hearing contacts).
    auto* gate = Sphere("Gate", {0, 0, 0}, 0.5f, true);
    Sphere("Runner", {0.2f, 0, 0}, 0.5f);
    Probe(gate)->SetEnabled(false);
    EXPECT_EQ(Frame(), Journal{"Gate Enter Runner"});
}

TEST_F(Triggers, SimulateFromInsideDeliveryIsRefused) {
    auto* gate = Sphere("Gate", {0, 0, 0}, 0.5f, true);
    Sphere("Runner", {0.2f, 0, 0}, 0.5f);
    Probe(gate)->onEnter = [this](TriggerProbe&, Physics::Collider&) { world().Simulate(0.1f); };
    EXPECT_EQ(Frame(), Journal{"Gate Enter Runner"});
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "Simulate called from inside a physics step"));
    EXPECT_EQ(world().stepCount(), 1u);
}

TEST_F(Triggers, TwoSolidCollidersAndDisabledOrInactiveCollidersAreSilent) {
    auto* a = Sphere("A", {0, 0, 0}, 0.5f);
    auto* b = Sphere("B", {0.1f, 0, 0}, 0.5f);
    Probe(a);
    Probe(b);
    auto* off = Sphere("Off", {0, 0.1f, 0}, 0.5f, true);
    Probe(off);
    off->SetEnabled(false);
    auto* hidden = Sphere("Hidden", {0, -0.1f, 0}, 0.5f, true);
    Probe(hidden);
    hidden->gameObject()->SetActive(false);
    EXPECT_EQ(Frame(), Journal{});
    EXPECT_EQ(Frame(), Journal{});

    off->SetEnabled(true);  // re-enabled while overlapping: enters on the next step
    EXPECT_EQ(Frame(), (Journal{"A Enter Off", "Off Enter A", "B Enter Off", "Off Enter B"}));
}

TEST_F(Triggers, AStaticPickupDisabledOnEnterNeverReportsAgain) {
    // The once-only pick-up: the collider switches itself off in its enter callback.
    auto* pickup = Sphere("Pickup", {0, 0, 0}, 0.5f, true);
    auto* runner = Sphere("Runner", {0.2f, 0, 0}, 0.5f);
    Probe(runner);
    Probe(pickup)->onEnter = [](TriggerProbe& self, Physics::Collider&) {
        self.GetComponent<Physics::SphereCollider>()->SetEnabled(false);
    };
    EXPECT_EQ(Frame(), (Journal{"Pickup Enter Runner", "Runner Enter Pickup"}));
    EXPECT_EQ(Frame(), (Journal{"Pickup Exit Runner", "Runner Exit Pickup"}));  // disabling ends the pair
    runner->transform()->SetPosition({0.1f, 0, 0});
    EXPECT_EQ(Frame(), Journal{});
    EXPECT_EQ(Frame(), Journal{});
}

TEST_F(Triggers, EndingAPairByDisableDeactivateOrDestroy) {
    struct Case {
        const char* name;
        std::function<void(Physics::Collider*)> end;
        Journal expected;
    };
    const std::vector<Case> cases = {
        {"disable collider", [](Physics::Collider* c) { c->SetEnabled(false); },
         {"Gate Exit Runner", "Runner Exit Gate"}},
        {"deactivate object", [](Physics::Collider* c) { c->gameObject()->SetActive(false); },
         {"Gate Exit Runner"}},
        {"destroy object", [](Physics::Collider* c) { Engine::DestroyImmediate(c->gameObject()); }, {}},
        {"destroy collider", [](Physics::Collider* c) { Engine::DestroyImmediate(c); }, {}},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        auto* gate = Sphere("Gate", {0, 0, 0}, 0.5f, true);
        auto* runner = Sphere("Runner", {0.2f, 0, 0}, 0.5f);
        const Engine::Ref<Engine::GameObject> runnerObject(runner->gameObject());
        Probe(gate);
        Probe(runner);
        ASSERT_EQ(Frame().size(), 2u);
        tc.end(runner);
        EXPECT_EQ(world().pairCount(), 0);
        EXPECT_EQ(Frame(), tc.expected);
        EXPECT_EQ(Frame(), Journal{});
        Engine::DestroyImmediate(gate->gameObject());
        Engine::DestroyImmediate(runnerObject.get());
        Frame();
    }
}

// A removed collider's pairs stay in the world, marked over, until the next step: switched off and on again
// before that step, the collider must still get its exit and then a fresh enter, and nothing may count the
// marked pair meanwhile.
TEST_F(Triggers, AColliderSwitchedOffAndOnInOneFrameExitsThenEntersAgain) {
    auto* gate = Sphere("Gate", {0, 0, 0}, 0.5f, true);
    auto* runner = Sphere("Runner", {0.2f, 0, 0}, 0.5f);
    auto* far = Sphere("Far", {9, 0, 0}, 0.5f, true);
    for (auto* col : {gate, runner, far}) Probe(col);
    ASSERT_EQ(Frame().size(), 2u);
    const std::uint64_t hash = world().StateHash();

    runner->SetEnabled(false);
    EXPECT_EQ(world().pairCount(), 0);
    EXPECT_FALSE(world().AreOverlapping(*gate, *runner));
    runner->SetEnabled(true);
    EXPECT_EQ(world().pairCount(), 0);
    EXPECT_EQ(Frame(), (Journal{"Gate Exit Runner", "Runner Exit Gate", "Gate Enter Runner", "Runner Enter Gate"}));
    EXPECT_EQ(world().pairCount(), 1);
    EXPECT_EQ(world().StateHash(), hash);
    EXPECT_EQ(Frame(), (Journal{"Gate Stay Runner", "Runner Stay Gate"}));

    // Far joins both, then is switched off for good: its marked pairs count nowhere, the hash included.
    far->transform()->SetPosition({0.2f, 0, 0.3f});
    ASSERT_EQ(Frame().size(), 6u);
    far->SetEnabled(false);
    EXPECT_EQ(world().pairCount(), 1);
    const std::uint64_t marked = world().StateHash();  // before the step erases the marked pairs
    EXPECT_EQ(Frame(), (Journal{"Gate Exit Far", "Far Exit Gate", "Runner Exit Far", "Far Exit Runner", "Gate Stay Runner",
                                "Runner Stay Gate"}));
    EXPECT_EQ(world().pairCount(), 1);
    EXPECT_EQ(world().StateHash(), marked);
}

TEST_F(Triggers, DeferredDestroyInsideEnterStillDeliversTheFrameThenGoesQuiet) {
    auto* coin = Sphere("Coin", {0, 0, 0}, 0.5f, true);
    auto* runner = Sphere("Runner", {0.2f, 0, 0}, 0.5f);
    Probe(coin)->onEnter = [](TriggerProbe& self, Physics::Collider&) { Engine::Destroy(self.gameObject()); };
    Probe(runner);
    EXPECT_EQ(Frame(), (Journal{"Coin Enter Runner", "Runner Enter Coin"}));
    EXPECT_EQ(Frame(), Journal{});  // the coin was destroyed at the end of the frame: no exit
    EXPECT_EQ(world().colliderCount(), 1);
}

TEST_F(Triggers, ImmediateDestroyInsideDeliveryDropsLaterEventsOfThatCollider) {
    auto* a = Sphere("A", {0, 0, 0}, 0.5f, true);
    auto* b = Sphere("B", {0.2f, 0, 0}, 0.5f);
    auto* c = Sphere("C", {-0.2f, 0, 0}, 0.5f);
    Engine::GameObject* bObject = b->gameObject();
    Probe(a, "1")->onEnter = [bObject](TriggerProbe&, Physics::Collider& other) {
        if (other.gameObject() == bObject) Engine::DestroyImmediate(other.gameObject());
    };
    Probe(a, "2");
    Probe(b);
    Probe(c);
    // A's first listener kills B: A's second listener, B's listeners and nothing else about B run.
    EXPECT_EQ(Frame(), (Journal{"A:1 Enter B", "A:1 Enter C", "A:2 Enter C", "C Enter A"}));
    EXPECT_EQ(Frame(), (Journal{"A:1 Stay C", "A:2 Stay C", "C Stay A"}));
}

TEST_F(Triggers, DisablingAPartnerInsideDeliveryDropsItsPendingStayAndExitsNextStep) {
    auto* a = Sphere("A", {0, 0, 0}, 0.5f, true);
    auto* b = Sphere("B", {0.2f, 0, 0}, 0.5f);
    auto* c = Sphere("C", {-0.2f, 0, 0}, 0.5f);
    for (auto* col : {a, b, c}) Probe(col);
    ASSERT_EQ(Frame().size(), 4u);
    // While the A-B stay is delivered, C is switched off: its stay with A (later in order) is dropped.
    a->GetComponent<TriggerProbe>()->onStay = [c](TriggerProbe&, Physics::Collider&) { c->SetEnabled(false); };
    EXPECT_EQ(Frame(), (Journal{"A Stay B", "B Stay A"}));
    a->GetComponent<TriggerProbe>()->onStay = nullptr;
    EXPECT_EQ(Frame(), (Journal{"A Exit C", "C Exit A", "A Stay B", "B Stay A"}));
}

TEST_F(Triggers, APairDroppedBeforeItsEnterGetsNoExit) {
    auto* a = Sphere("A", {0, 0, 0}, 0.5f, true);
    auto* b = Sphere("B", {0.2f, 0, 0}, 0.5f);
    auto* c = Sphere("C", {-0.2f, 0, 0}, 0.5f);
    Engine::GameObject* bObject = b->gameObject();
    Probe(a)->onEnter = [bObject, c](TriggerProbe&, Physics::Collider& other) {
        if (other.gameObject() == bObject) c->SetEnabled(false);
    };
    Probe(b);
    Probe(c);
    EXPECT_EQ(Frame(), (Journal{"A Enter B", "B Enter A"}));
    EXPECT_EQ(Frame(), (Journal{"A Stay B", "B Stay A"}));
}

TEST_F(Triggers, ObjectsCreatedDuringDeliveryJoinNextStep) {
    auto* spawner = Sphere("Spawner", {0, 0, 0}, 0.5f, true);
    auto* runner = Sphere("Runner", {0.2f, 0, 0}, 0.5f);
    Probe(runner);
    bool spawned = false;
    Probe(spawner)->onEnter = [this, &spawned](TriggerProbe&, Physics::Collider&) {
        if (spawned) return;
        spawned = true;
        Probe(Sphere("Spawned", {0.1f, 0, 0}, 0.5f, true));
    };
    EXPECT_EQ(Frame(), (Journal{"Spawner Enter Runner", "Runner Enter Spawner"}));
    EXPECT_EQ(world().colliderCount(), 3);
    EXPECT_EQ(Frame(), (Journal{"Spawner Enter Spawned", "Spawned Enter Spawner", "Runner Enter Spawned",
                                "Spawned Enter Runner", "Spawner Stay Runner", "Runner Stay Spawner"}));
}

TEST_F(Triggers, AThrowingListenerIsLoggedAndTheOthersStillRun) {
    auto* gate = Sphere("Gate", {0, 0, 0}, 0.5f, true);
    auto* runner = Sphere("Runner", {0.2f, 0, 0}, 0.5f);
    Probe(gate, "bad")->onEnter = [](TriggerProbe&, Physics::Collider&) { throw std::runtime_error("boom"); };
    Probe(gate, "good");
    Probe(runner);
    EXPECT_EQ(Frame(), (Journal{"Gate:bad Enter Runner", "Gate:good Enter Runner", "Runner Enter Gate"}));
    EXPECT_TRUE(log.Contains(Engine::LogType::Exception, "boom"));
}

TEST_F(Triggers, LayerMatrixFiltersPairsAndChangesTakeEffectWithoutMovement) {
    auto* gate = Sphere("Gate", {0, 0, 0}, 0.5f, true);
    auto* runner = Sphere("Runner", {0.2f, 0, 0}, 0.5f);
    gate->gameObject()->SetLayer(8);
    runner->gameObject()->SetLayer(9);
    Probe(gate);
    Physics::SetLayerCollision(9, 8, false);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(8, 9));
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 8));
    EXPECT_EQ(Frame(), Journal{});

    Physics::SetLayerCollision(8, 9, true);
    EXPECT_EQ(Frame(), Journal{"Gate Enter Runner"});
    Physics::IgnoreLayerCollision(8, 9);
    EXPECT_EQ(Frame(), Journal{"Gate Exit Runner"});

    Physics::SetLayerCollision(8, 9, true);
    EXPECT_EQ(Frame(), Journal{"Gate Enter Runner"});
    Physics::IgnoreLayerCollision(8, 10);
    EXPECT_EQ(Frame(), Journal{"Gate Stay Runner"});
    runner->gameObject()->SetLayer(10);  // a layer change alone is noticed
    EXPECT_EQ(Frame(), Journal{"Gate Exit Runner"});

    Physics::SetLayerCollision(-1, 40, false);
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "layers are 0 to 31"));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(-1, 40));
}

TEST_F(Triggers, CollidersOfOneObjectOrOneBodyNeverPair) {
    auto* a = Sphere("Limbs", {0, 0, 0}, 0.5f, true);
    a->gameObject()->AddComponent<Physics::BoxCollider>();  // same object
    Engine::GameObject* limb = Engine::GameObject::Create("Limb", a->transform());
    auto* limbCollider = limb->AddComponent<Physics::SphereCollider>();
    limbCollider->SetIsTrigger(true);
    Probe(a);
    a->gameObject()->AddComponent<Physics::Rigidbody>()->SetIsKinematic(true);  // limb shares this body
    EXPECT_EQ(Frame(), Journal{});

    // Giving the limb its own body makes it a separate body: now it pairs with the root's colliders.
    limb->AddComponent<Physics::Rigidbody>()->SetIsKinematic(true);
    EXPECT_EQ(Frame(), (Journal{"Limbs Enter Limb", "Limbs Enter Limb"}));
}

// Which body a collider belongs to is remembered between steps: a body switched off or on, one added, and a
// new parent (with the same world pose) must each be seen at the next re-test, also when done in a callback.
TEST_F(Triggers, SharedBodiesFollowBodyChangesAndNewParents) {
    Engine::GameObject* rig = Engine::GameObject::Create("Rig");
    auto* rigBody = rig->AddComponent<Physics::Rigidbody>();
    rigBody->SetIsKinematic(true);
    auto* a = Sphere("A", {0, 0, 0}, 0.5f, true);
    a->transform()->SetParent(rig->transform());
    auto* b = Sphere("B", {0.5f, 0, 0}, 0.5f);
    Probe(a);
    Probe(b);
    auto nudge = [&](float x) { b->transform()->SetPosition({x, 0, 0}); };  // so that B is re-tested
    EXPECT_EQ(Frame(), (Journal{"A Enter B", "B Enter A"}));
    EXPECT_EQ(Frame(), (Journal{"A Stay B", "B Stay A"}));

    b->transform()->SetParent(rig->transform());  // now on the rig's body too
    nudge(0.55f);
    EXPECT_EQ(Frame(), (Journal{"A Exit B", "B Exit A"}));
    EXPECT_EQ(Frame(), Journal{});

    rigBody->SetEnabled(false);  // no body left: they pair again
    EXPECT_EQ(Frame(), (Journal{"A Enter B", "B Enter A"}));
    rigBody->SetEnabled(true);
    EXPECT_EQ(Frame(), (Journal{"A Exit B", "B Exit A"}));

    // From inside a callback: a third collider's enter gives B a body of its own, then takes B off the rig.
    auto* c = Sphere("C", {30, 0, 0}, 0.5f, true);
    auto* d = Sphere("D", {30, 0, 0}, 0.5f);
    Probe(c)->onEnter = [&](probes::TriggerProbe&, Physics::Collider&) {
        b->gameObject()->AddComponent<Physics::Rigidbody>()->SetIsKinematic(true);
    };
    (void)d;
    EXPECT_EQ(Frame(), (Journal{"C Enter D"}));
    EXPECT_EQ(Frame(), (Journal{"A Enter B", "B Enter A", "C Stay D"}));
    Destroy(b->GetComponent<Physics::Rigidbody>());
    EXPECT_EQ(Frame(), (Journal{"A Stay B", "B Stay A", "C Stay D"}));  // the destroy takes effect at the frame's end
    EXPECT_EQ(Frame(), (Journal{"A Exit B", "B Exit A", "C Stay D"}));
    b->transform()->SetParent(nullptr);
    nudge(0.5f);
    EXPECT_EQ(Frame(), (Journal{"A Enter B", "B Enter A", "C Stay D"}));
}

// The listeners of an object are remembered between events: one added or removed by a callback is heard or
// dropped from the next event on, also when the count of components comes out the same.
TEST_F(Triggers, ListenersAddedOrRemovedInACallbackCountFromTheNextEvent) {
    auto* gate = Sphere("Gate", {0, 0, 0}, 0.5f, true);
    auto* r1 = Sphere("R1", {0.3f, 0, 0}, 0.5f);
    auto* r2 = Sphere("R2", {-0.3f, 0, 0}, 0.5f);
    (void)r1;
    (void)r2;
    probes::TriggerProbe* first = Probe(gate, "first");
    probes::TriggerProbe* late = nullptr;
    first->onEnter = [&](probes::TriggerProbe& self, Physics::Collider& other) {
        if (other.gameObject()->name() == "R1") late = self.gameObject()->AddComponent<probes::TriggerProbe>(&journal, "late");
    };
    EXPECT_EQ(Frame(), (Journal{"Gate:first Enter R1", "Gate:first Enter R2", "Gate:late Enter R2"}));
    first->onStay = [&](probes::TriggerProbe& self, Physics::Collider& other) {
        if (other.gameObject()->name() != "R1") return;
        Engine::DestroyImmediate(late);
        self.gameObject()->AddComponent<probes::TriggerProbe>(&journal, "later");
    };
    EXPECT_EQ(Frame(), (Journal{"Gate:first Stay R1", "Gate:first Stay R2", "Gate:later Stay R2"}));
    first->onStay = nullptr;
    EXPECT_EQ(Frame(), (Journal{"Gate:first Stay R1", "Gate:later Stay R1", "Gate:first Stay R2", "Gate:later Stay R2"}));
}

TEST_F(Triggers, TriggerFlagChangeIsPickedUpByTheNextStep) {
    auto* a = Sphere("A", {0, 0, 0}, 0.5f);
    auto* b = Sphere("B", {0.2f, 0, 0}, 0.5f);
    Probe(a);
    EXPECT_EQ(Frame(), Journal{});
    b->SetIsTrigger(true);
    EXPECT_EQ(Frame(), Journal{"A Enter B"});
    b->SetIsTrigger(false);
    EXPECT_EQ(Frame(), Journal{"A Exit B"});
}

TEST_F(Triggers, ShapePairsOverlapExactlyAfterTheBoundsTest) {
    using Maker = std::function<Physics::Collider*()>;
    auto sphere = [this](Vector3 p, float r) -> Maker { return [=, this] { return Sphere("X", p, r); }; };
    auto capsule = [this](Vector3 p, float r, float h, Physics::CapsuleDirection d) -> Maker {
        return [=, this]() -> Physics::Collider* {
            auto* c = Make<Physics::CapsuleCollider>("X", p);
            c->SetRadius(r);
            c->SetHeight(h);
            c->SetDirection(d);
            return c;
        };
    };
    // A capsule along y turned 45 degrees about z so that its axis runs across the (1, 1) diagonal.
    auto crossing = [capsule](Vector3 p, float r) -> Maker {
        return [=]() {
            Physics::Collider* c = capsule(p, r, 3.0f, Physics::CapsuleDirection::Y)();
            c->transform()->SetEulerAngles({0, 0, 45});
            if (c->transform()->up().x > 0.0f) c->transform()->SetEulerAngles({0, 0, -45});
            return c;
        };
    };
    auto turnedBox = [this](Vector3 p) -> Maker {
        return [=, this]() -> Physics::Collider* {
            auto* c = Box("X", p, {1, 1, 1});
            c->transform()->SetEulerAngles({0, 0, 45});
            return c;
        };
    };
    struct Case {
        const char* name;
        Maker make;  // the second collider, against a unit trigger box at the origin
        bool overlaps;
    };
    const std::vector<Case> cases = {
        // Each miss has overlapping bounds, so only the exact test can reject it.
        {"sphere off the corner", sphere({0.9f, 0.9f, 0.9f}, 0.6f), false},
        {"sphere reaching the corner", sphere({0.8f, 0.8f, 0.8f}, 0.6f), true},
        {"sphere touching a face", sphere({1.0f, 0, 0}, 0.5f), true},
        {"turned box beside the corner", turnedBox({1.2f, 1.2f, 0}), false},
        {"turned box tip inside", turnedBox({1.15f, 0, 0}), true},
        {"capsule along x reaching a face", capsule({1.9f, 0, 0}, 0.5f, 3.0f, Physics::CapsuleDirection::X), true},
        {"crossing capsule beside the edge", crossing({1.0f, 1.0f, 0}, 0.2f), false},
        {"crossing capsule through the edge", crossing({0.6f, 0.6f, 0}, 0.2f), true},
        {"sphere scaled by its largest axis", [this]() -> Physics::Collider* {
             auto* c = Sphere("X", {2.0f, 0, 0}, 0.5f);
             c->transform()->SetLocalScale({1, 3.2f, 1});  // radius 1.6 reaches x = 0.4
             return c;
         }, true},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        auto* box = Box("Box", {0, 0, 0}, {1, 1, 1}, true);
        Physics::Collider* other = tc.make();
        Frame();
        EXPECT_EQ(world().AreOverlapping(*box, *other), tc.overlaps);
        Engine::DestroyImmediate(box->gameObject());
        Engine::DestroyImmediate(other->gameObject());
    }

    // Capsule (along z, segment z in [-1.5, 1.5], radius 0.5) against capsules and spheres near its end.
    auto* c1 = static_cast<Physics::CapsuleCollider*>(capsule({0, 0, 0}, 0.5f, 4.0f, Physics::CapsuleDirection::Z)());
    c1->SetIsTrigger(true);
    struct Near {
        const char* name;
        Maker make;
        bool overlaps;
    };
    const std::vector<Near> near = {
        {"capsule across, clear of the end", capsule({0, 0.9f, 2.4f}, 0.5f, 4.0f, Physics::CapsuleDirection::X), false},
        {"capsule across, touching the end", capsule({0, 0.6f, 2.1f}, 0.5f, 4.0f, Physics::CapsuleDirection::X), true},
        {"sphere clear of the end", sphere({0, 0.75f, 2.2f}, 0.5f), false},
        {"sphere at the end", sphere({0, 0.7f, 2.1f}, 0.5f), true},
    };
    for (const Near& tc : near) {
        SCOPED_TRACE(tc.name);
        Physics::Collider* other = tc.make();
        Frame();
        EXPECT_EQ(world().AreOverlapping(*c1, *other), tc.overlaps);
        Engine::DestroyImmediate(other->gameObject());
    }
}

TEST_F(Triggers, UnchangedCollidersAreNotRetested) {
    std::vector<Physics::SphereCollider*> all;
    for (int i = 0; i < 50; ++i) all.push_back(Sphere("S" + std::to_string(i), {0.3f * i, 0, 0}, 0.5f, true));
    Frame();
    const Physics::StepStats first = world().lastStepStats();
    EXPECT_EQ(first.collidersRetested, 50);
    EXPECT_GT(first.narrowPhaseTests, 0);
    const int pairs = world().pairCount();
    EXPECT_GT(pairs, 50);

    Frame();
    EXPECT_EQ(world().lastStepStats().collidersRetested, 0);
    EXPECT_EQ(world().lastStepStats().narrowPhaseTests, 0);
    EXPECT_EQ(world().lastStepStats().stays, pairs);

    all[10]->transform()->SetPosition({0.3f * 10, 0.01f, 0});
    Frame();
    EXPECT_EQ(world().lastStepStats().collidersRetested, 1);
    EXPECT_LE(world().lastStepStats().narrowPhaseTests, 8);
    EXPECT_EQ(world().pairCount(), pairs);
}

// Incremental grid bookkeeping against a brute-force answer: spheres of mixed sizes (some span many cells)
// move, switch trigger and get disabled at random; after every step the known pairs must equal the truth.
TEST_F(Triggers, KnownPairsMatchBruteForceUnderRandomChanges) {
    Engine::RandomGenerator rng(1234);
    std::vector<Physics::SphereCollider*> spheres;
    for (int i = 0; i < 120; ++i) {
        const float r = i % 20 == 0 ? 9.0f : rng.Range(0.2f, 2.0f);
        spheres.push_back(Sphere("S" + std::to_string(i),
                                 {rng.Range(-30.0f, 30.0f), rng.Range(-5.0f, 5.0f), rng.Range(-30.0f, 30.0f)}, r,
                                 i % 3 == 0));
    }
    for (int frame = 0; frame < 60; ++frame) {
        for (auto* s : spheres) {
            const float roll = rng.value();
            if (roll < 0.15f) {
                s->transform()->SetPosition(s->transform()->position() +
                                            Vector3(rng.Range(-3.0f, 3.0f), 0, rng.Range(-3.0f, 3.0f)));
            } else if (roll < 0.17f) {
                s->SetIsTrigger(!s->isTrigger());
            } else if (roll < 0.19f) {
                s->SetEnabled(!s->enabled());
            }
        }
        if (frame == 30) world().SetCellSize(2.5f);
        Frame();
        int truth = 0;
        for (std::size_t i = 0; i < spheres.size(); ++i)
            for (std::size_t j = i + 1; j < spheres.size(); ++j) {
                auto* a = spheres[i];
                auto* b = spheres[j];
                const bool live = a->enabled() && b->enabled() && (a->isTrigger() || b->isTrigger());
                const float dist2 = (a->transform()->position() - b->transform()->position()).sqrMagnitude();
                const float reach = a->radius() + b->radius();
                const bool expected = live && dist2 <= reach * reach;
                if (expected) ++truth;
                ASSERT_EQ(world().AreOverlapping(*a, *b), expected) << "frame " << frame << " pair " << i << "," << j;
            }
        ASSERT_EQ(world().pairCount(), truth);
    }
}

// Removals reach a collider's grid cells without looking them up; cells emptied by the thousand are swept
// meanwhile. Colliders left in the grid (their cells kept) and colliders coming back must still pair right,
// and nothing may reach a swept cell (the sanitizer build reads freed memory as an error).
TEST_F(Triggers, CellsEmptiedByTheThousandAreSweptAndTheRestStillPair) {
    constexpr int kCount = 2500;
    std::vector<Physics::SphereCollider*> spheres;
    std::vector<Physics::SphereCollider*> partners;
    for (int i = 0; i < kCount; ++i) {
        // One cell each; every fiftieth straddles a cell edge (two cells) with a partner touching it.
        const float x = 5.0f * static_cast<float>(i) + (i % 50 == 0 ? 3.8f : 1.0f);
        spheres.push_back(Sphere("S" + std::to_string(i), {x, 1.0f, 1.0f}, 0.4f, true));
        if (i % 50 == 0) partners.push_back(Sphere("P" + std::to_string(i), {x + 0.5f, 1.0f, 1.0f}, 0.4f));
    }
    Frame();
    ASSERT_EQ(world().pairCount(), static_cast<int>(partners.size()));
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        // All but every fiftieth off (their cells empty out and get swept), then the paired ones too.
        for (int i = 0; i < kCount; ++i)
            if (i % 50 != 0) spheres[static_cast<std::size_t>(i)]->SetEnabled(false);
        EXPECT_EQ(Frame(), Journal{});
        EXPECT_EQ(world().pairCount(), static_cast<int>(partners.size()));
        for (int i = 0; i < kCount; i += 50) spheres[static_cast<std::size_t>(i)]->SetEnabled(false);
        Frame();
        EXPECT_EQ(world().pairCount(), 0);
        for (auto* s : spheres) s->SetEnabled(true);
        Frame();
        EXPECT_EQ(world().pairCount(), static_cast<int>(partners.size()));
        for (std::size_t k = 0; k < partners.size(); ++k)
            EXPECT_TRUE(world().AreOverlapping(*spheres[k * 50], *partners[k])) << k;
    }
}

}  // namespace

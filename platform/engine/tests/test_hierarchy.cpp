// Hierarchy look-ups, sibling order, paths, and transform world/local maths.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/text.h"
#include "engine_probes.h"

using namespace Engine;
using probes::Marked;
using ::testing::ElementsAre;

namespace {

// Compares each component with its own tolerance, since world values pass through float rotation
// and scaling and rarely come back exact.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
void ExpectSameRotation(const Quaternion& a, const Quaternion& b) {
    // A quaternion and its negation describe the same rotation, so the sign of the dot product is
    // dropped. For unit quaternions the dot is the cosine of half the angle between them, so this
    // limit lets through about half a degree.
    EXPECT_GT(std::fabs(Quaternion::Dot(a, b)), 0.99999f) << "rotations differ";
}

// Keeps the order of the input, so comparing the marks checks the order of a look-up as well as
// its members.
std::vector<int> Marks(const std::vector<probes::IMarker*>& v) {
    std::vector<int> out;
    for (auto* m : v) out.push_back(m->mark());
    return out;
}

struct Hierarchy : ::testing::Test {
    Runtime rt;
    // root(1) -> a(2) -> a1(3)
    //         -> b(4, inactive) -> b1(5)
    //         -> c(6)
    GameObject *root, *a, *a1, *b, *b1, *c;
    void SetUp() override {
        root = GameObject::Create("root");
        a = GameObject::Create("a", root->transform());
        a1 = GameObject::Create("a1", a->transform());
        b = GameObject::Create("b", root->transform());
        b1 = GameObject::Create("b1", b->transform());
        c = GameObject::Create("c", root->transform());
        int m = 1;
        // The list is in depth-first order, so marks 1 to 6 rise in the order a hierarchy walk
        // meets the objects. A result in walk order therefore shows up as ascending marks.
        for (GameObject* go : {root, a, a1, b, b1, c}) go->AddComponent<Marked>(m++);
        // Only b's own flag is switched off. b1 keeps its flag but is inactive in the hierarchy
        // through its parent, which gives the tests both kinds of inactive object.
        b->SetActive(false);
    }
};

TEST_F(Hierarchy, ChildrenLookupsActiveOnlyVersusInactiveIncluded) {
    // Marks 4 and 5 are missing: b is inactive itself, and b1 lies beneath it.
    EXPECT_THAT(Marks(root->GetComponentsInChildren<probes::IMarker>()), ElementsAre(1, 2, 3, 6));
    EXPECT_THAT(Marks(root->GetComponentsInChildren<probes::IMarker>(true)), ElementsAre(1, 2, 3, 4, 5, 6));
    EXPECT_EQ(b->GetComponentInChildren<Marked>(), nullptr) << "inactive self";
    EXPECT_EQ(b->GetComponentInChildren<Marked>(true)->mark(), 4);
    EXPECT_EQ(a->GetComponentInChildren<probes::IMarker>()->mark(), 2) << "self first";
    EXPECT_EQ(a1->GetComponentInParent<Marked>()->mark(), 3);
    EXPECT_EQ(b1->GetComponentInParent<probes::Idle>(), nullptr);
    auto* onRoot = root->AddComponent<probes::Idle>();
    EXPECT_EQ(a1->GetComponentInParent<probes::Idle>(), onRoot);
    auto* onB = b->AddComponent<probes::Idle>();
    EXPECT_EQ(b1->GetComponentInParent<probes::Idle>(), onRoot) << "inactive ancestors skipped by default";
    // With inactive objects included, the nearest match wins, so b answers before the root does.
    EXPECT_EQ(b1->GetComponentInParent<probes::Idle>(true), onB);
}

TEST_F(Hierarchy, ComponentOrderAndInterfacesOnOneObject) {
    c->AddComponent<Marked>(60);
    c->AddComponent<probes::Idle>();
    c->AddComponent<Marked>(61);
    EXPECT_THAT(Marks(c->GetComponents<probes::IMarker>()), ElementsAre(6, 60, 61));
    EXPECT_EQ(c->GetComponent<Transform>(), c->transform());
    EXPECT_EQ(c->GetComponentAt(0), c->transform());
    auto* got = c->GetOrAddComponent<probes::Idle>();
    EXPECT_EQ(got, c->GetComponent<probes::Idle>());
    // The five are the Transform, the marks 6, 60 and 61, and one Idle. A second Idle from
    // GetOrAddComponent would have made six.
    EXPECT_EQ(c->componentCount(), 5);
    probes::Counter* counter = nullptr;
    EXPECT_FALSE(c->TryGetComponent(counter));
}

// The look-ups learn each cast once per dynamic type and reuse its offset: the answers must stay those of
// dynamic_cast for every instance, with the interface before or after the Component base, through a
// virtual base, and for a type first seen through a "no".
namespace {
// The interface is listed ahead of Component, so a cast from Component* to IMarker* has to adjust
// the pointer in a different way than for Marked.
class LeadingMarker : public probes::IMarker, public Component {
public:
    int mark() const override { return 7; }
};
struct VirtualTag {
    virtual ~VirtualTag() = default;
    int tag = 9;
};
// Where a virtual base lies depends on the complete type of the object, so an offset learned for
// this class must not be reused for a class derived from it.
class VirtualMarked : public Marked, public virtual VirtualTag {};
// Adds no members but is a dynamic type of its own, so its casts have to be learned separately
// from those of VirtualMarked.
class DeeperMarked : public VirtualMarked {};
}  // namespace

TEST_F(Hierarchy, ComponentCastsGiveWhatDynamicCastGivesOnEveryInstance) {
    std::vector<Component*> all;
    for (int round = 0; round < 3; ++round) {  // later instances use what the first ones taught
        GameObject* go = GameObject::Create("casts", root->transform());
        all.push_back(go->transform());
        all.push_back(go->AddComponent<probes::Idle>());
        all.push_back(go->AddComponent<LeadingMarker>());
        all.push_back(go->AddComponent<Marked>(round));
        all.push_back(go->AddComponent<VirtualMarked>());
        all.push_back(go->AddComponent<DeeperMarked>());
    }
    // The second pass repeats every cast once all types have been seen, so remembered answers are
    // checked too, including the remembered null ones.
    for (int pass = 0; pass < 2; ++pass)
        for (Component* each : all) {
            // Dereferencing a polymorphic pointer makes typeid report the dynamic type, so a
            // failure names the real class and not Component.
            SCOPED_TRACE(DemangledName(typeid(*each)));
            EXPECT_EQ(ComponentCast<probes::IMarker>(each), dynamic_cast<probes::IMarker*>(each));
            EXPECT_EQ(ComponentCast<Marked>(each), dynamic_cast<Marked*>(each));
            EXPECT_EQ(ComponentCast<LeadingMarker>(each), dynamic_cast<LeadingMarker*>(each));
            EXPECT_EQ(ComponentCast<VirtualTag>(each), dynamic_cast<VirtualTag*>(each));
            EXPECT_EQ(ComponentCast<const VirtualMarked>(each), dynamic_cast<const VirtualMarked*>(each));
            EXPECT_EQ(ComponentCast<Transform>(each), dynamic_cast<Transform*>(each));
            EXPECT_EQ(ComponentCast<Object>(each), dynamic_cast<Object*>(each));
        }
    // Through the object look-ups, the same instances in component order.
    GameObject* last = all.back()->gameObject();
    // The last two entries are the VirtualMarked and the DeeperMarked of the final round. Both
    // have the tag, and the look-up returns the earlier one, hence the index of size minus two.
    EXPECT_EQ(last->GetComponent<VirtualTag>(), dynamic_cast<VirtualTag*>(all[all.size() - 2]));
    // The 7 comes from LeadingMarker and the 2 from the Marked made in round 2. The two zeros are
    // the VirtualMarked and the DeeperMarked, which were added without a mark.
    EXPECT_THAT(Marks(last->GetComponents<probes::IMarker>()), ElementsAre(7, 2, 0, 0));
    // Not attached to an object: the plain cast.
    Marked loose(5);
    EXPECT_EQ(ComponentCast<probes::IMarker>(&loose), static_cast<probes::IMarker*>(&loose));
    EXPECT_EQ(ComponentCast<LeadingMarker>(&loose), nullptr);
}

TEST_F(Hierarchy, GlobalFindsRespectActivityAndOrder) {
    b1->SetTag("Enemy");
    c->SetTag("Enemy");
    // a1 is tagged last but found first, so the answer follows the hierarchy and not the order of
    // tagging. b1 has the tag as well but is left out because its parent is inactive.
    a1->SetTag("Enemy");
    EXPECT_EQ(FindWithTag("Enemy"), a1);
    EXPECT_THAT(FindGameObjectsWithTag("Enemy"), ElementsAre(a1, c));
    EXPECT_EQ(Find("b1"), nullptr);
    EXPECT_EQ(Find("a1"), a1);
    EXPECT_EQ(Find("/root/a/a1"), a1);
    EXPECT_EQ(Find("root/b/b1"), nullptr) << "paths only find active objects";
    EXPECT_EQ(FindObjectOfType<probes::IMarker>()->mark(), 1);
    EXPECT_THAT(Marks(FindObjectsOfType<probes::IMarker>()), ElementsAre(1, 2, 3, 6));
    EXPECT_THAT(Marks(FindObjectsOfType<probes::IMarker>(true)), ElementsAre(1, 2, 3, 4, 5, 6));
    Scene* other = SceneManager::CreateScene("Other");
    // New objects go into the active scene, so "o" lands in the second scene and its mark 7 comes
    // after those of the first.
    SceneManager::SetActiveScene(other);
    GameObject::Create("o")->AddComponent<Marked>(7);
    EXPECT_THAT(Marks(FindObjectsOfType<probes::IMarker>()), ElementsAre(1, 2, 3, 6, 7)) << "scene order";
    EXPECT_TRUE(root->CompareTag("Untagged"));
}

TEST_F(Hierarchy, FindAnyByTypeUsesTheIndexAndFollowsLifetimeAndActivity) {
    // Only the active ones (1, 2, 3, 6) qualify by default; interfaces work.
    auto* any = FindAnyObjectOfType<probes::IMarker>();
    ASSERT_NE(any, nullptr);
    // This look-up promises no order, so whichever of the four active marks it returns is
    // accepted.
    EXPECT_THAT(std::vector<int>({1, 2, 3, 6}), ::testing::Contains(any->mark()));
    EXPECT_EQ(FindAnyObjectOfType<probes::Counter>(), nullptr);
    auto* counter = b1->AddComponent<probes::Counter>();
    EXPECT_EQ(FindAnyObjectOfType<probes::Counter>(), nullptr) << "under an inactive parent";
    EXPECT_EQ(FindAnyObjectOfType<probes::Counter>(true), counter);
    // b1 was never switched off itself, so activating its parent is enough for its component to
    // qualify.
    b->SetActive(true);
    EXPECT_EQ(FindAnyObjectOfType<probes::Counter>(), counter);
    DestroyImmediate(counter);
    EXPECT_EQ(FindAnyObjectOfType<probes::Counter>(true), nullptr) << "destroyed components leave the index";
    auto* again = c->AddComponent<probes::Counter>();
    DestroyImmediate(c);
    EXPECT_EQ(FindAnyObjectOfType<probes::Counter>(true), nullptr) << "so do those of destroyed objects";
    (void)again;
    // Destroying the root takes its whole subtree along, so no marked object is left, active or
    // inactive.
    DestroyImmediate(root);
    EXPECT_EQ(FindAnyObjectOfType<probes::IMarker>(true), nullptr);
}

// A type whose components were all gone when it was first looked for is found again once one is made, and
// one that appears only later is found too (its group is new then).
// A type remembers its index group with the runtime it belongs to: the next runtime (the same type, objects
// made there) must index into its own groups, never into the freed ones of the last.
TEST(ComponentIndex, EachRuntimeIndexesTheSameTypeInItsOwnGroups) {
    // Declared inside the test, so no other test can have looked this type up before. All three
    // rounds share the one type, while each has a runtime of its own.
    struct Indexed : Component {};
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Runtime rt;
        // Asks before anything is made. From the second round on, this would also show a component
        // left over from the round before.
        EXPECT_EQ(FindAnyObjectOfType<Indexed>(), nullptr);
        auto* first = GameObject::Create("first")->AddComponent<Indexed>();
        auto* second = GameObject::Create("second")->AddComponent<Indexed>();
        EXPECT_EQ(FindAnyObjectOfType<Indexed>(), first);
        // With the first one destroyed, the answer has to move on to the second, so one removal
        // must leave the other entry of the same type findable.
        DestroyImmediate(first->gameObject());
        EXPECT_EQ(FindAnyObjectOfType<Indexed>(), second);
    }
}

TEST_F(Hierarchy, FindAnyByTypeSeesEmptiedTypesRefillAndNewTypesAppear) {
    struct Gone : Component {};
    struct Later : Component {};
    // Makes and destroys one component in a single step, so this type has been present and is now
    // empty. `Later` has never had a component when it is first looked for.
    DestroyImmediate(a->AddComponent<Gone>());
    EXPECT_EQ(FindAnyObjectOfType<Gone>(), nullptr);
    EXPECT_EQ(FindAnyObjectOfType<Gone>(), nullptr) << "asked again: still none";
    EXPECT_EQ(FindAnyObjectOfType<Later>(), nullptr);
    auto* back = a->AddComponent<Gone>();
    EXPECT_EQ(FindAnyObjectOfType<Gone>(), back);
    auto* later = a->AddComponent<Later>();
    EXPECT_EQ(FindAnyObjectOfType<Later>(), later);
    DestroyImmediate(back);
    DestroyImmediate(later);
    EXPECT_EQ(FindAnyObjectOfType<Gone>(), nullptr);
    // Empties and refills the type a second time, so being found again does not depend on its
    // first refill.
    auto* third = a->AddComponent<Gone>();
    EXPECT_EQ(FindAnyObjectOfType<Gone>(), third);
}

TEST_F(Hierarchy, FindAnyByTypeAnswersForTheCurrentRuntimeOnly) {
    auto* counter = a->AddComponent<probes::Counter>();
    EXPECT_EQ(FindAnyObjectOfType<probes::Counter>(), counter);
    {
        Runtime inner;  // current while it lives: its own, empty index
        EXPECT_EQ(FindAnyObjectOfType<probes::Counter>(), nullptr);
        EXPECT_EQ(FindAnyObjectOfType<probes::IMarker>(), nullptr);
        // A component made here belongs to the inner runtime. It is found while that runtime lives
        // and does not replace the outer one's answer afterwards.
        auto* there = GameObject::Create("there")->AddComponent<probes::Counter>();
        EXPECT_EQ(FindAnyObjectOfType<probes::Counter>(), there);
    }
    EXPECT_EQ(FindAnyObjectOfType<probes::Counter>(), counter) << "the first runtime again";
    EXPECT_NE(FindAnyObjectOfType<probes::IMarker>(), nullptr);
}

TEST_F(Hierarchy, RemovedRootsKeepTheOrderOfTheRest) {
    Scene* scene = SceneManager::GetActiveScene();
    std::vector<GameObject*> made;
    for (int i = 0; i < 6; ++i) made.push_back(GameObject::Create("r" + std::to_string(i)));
    DestroyImmediate(made[1]);
    DestroyImmediate(made[3]);
    EXPECT_EQ(scene->rootCount(), 5);
    EXPECT_THAT(scene->roots(), ElementsAre(root, made[0], made[2], made[4], made[5]));
    // Before the removals the roots were root, then r0 to r5, with r4 at index 5. Two roots ahead
    // of it are gone, so its index is now 3.
    EXPECT_EQ(made[4]->transform()->GetSiblingIndex(), 3);
    DestroyImmediate(made[5]);  // the last one
    made[0]->transform()->SetAsLastSibling();
    GameObject* late = GameObject::Create("late");
    // At this point the roots are root, r2, r4, r0, late. Moving r2 under a takes it out of that
    // list and leaves the others in order.
    made[2]->transform()->SetParent(a->transform());
    EXPECT_THAT(scene->roots(), ElementsAre(root, made[4], made[0], late));
    // An object that becomes a root again goes to the end of the list, not back to the place it
    // had before.
    made[2]->transform()->SetParent(nullptr);
    EXPECT_THAT(scene->GetRootGameObjects(), ElementsAre(root, made[4], made[0], late, made[2]));
    EXPECT_EQ(scene->rootCount(), 5);
}

TEST_F(Hierarchy, SiblingOrderPathsAndFind) {
    Transform* r = root->transform();
    EXPECT_EQ(r->childCount(), 3);
    EXPECT_EQ(c->transform()->GetSiblingIndex(), 2);
    c->transform()->SetAsFirstSibling();
    EXPECT_EQ(r->GetChild(0), c->transform());
    // The order is c, a, b here. The highest valid index is 2, so a goes to the end and the order
    // becomes c, b, a.
    a->transform()->SetSiblingIndex(99);  // clamped
    EXPECT_EQ(r->GetChild(2), a->transform());
    EXPECT_EQ(r->Find("a/a1"), a1->transform());
    EXPECT_EQ(r->Find("b/b1"), b1->transform()) << "Transform::Find includes inactive children";
    EXPECT_EQ(r->Find("a/zz"), nullptr);
    EXPECT_EQ(a1->transform()->GetPath(), "/root/a/a1");
    EXPECT_EQ(a1->transform()->root(), r);
    EXPECT_TRUE(a1->transform()->IsChildOf(r));
    EXPECT_FALSE(r->IsChildOf(a1->transform()));
    LogCapture log;
    // With three children the valid indices are 0 to 2. Each call outside them returns null and
    // logs one error, which makes the two counted below.
    EXPECT_EQ(r->GetChild(3), nullptr);
    EXPECT_EQ(r->GetChild(-1), nullptr);
    EXPECT_EQ(log.Count(LogType::Error), 2u);
    GameObject* second = GameObject::Create("second");
    EXPECT_EQ(second->transform()->GetSiblingIndex(), 1) << "roots keep root order";
    second->transform()->SetAsFirstSibling();
    EXPECT_EQ(SceneManager::GetActiveScene()->roots().front(), second);
}

TEST_F(Hierarchy, CyclesAreRefused) {
    LogCapture log;
    // Tries to put the root below its own grandchild, then below itself. Either would close a loop
    // in the parent chain, so each call logs an error and leaves the parent as it was.
    root->transform()->SetParent(a1->transform());
    root->transform()->SetParent(root->transform());
    EXPECT_EQ(root->transform()->parent(), nullptr);
    EXPECT_EQ(log.Count(LogType::Error), 2u);
}

TEST_F(Hierarchy, ReparentingUnderInactiveParentDisablesAndWakesLater) {
    probes::Journal j;
    GameObject* loose = GameObject::Create("loose");
    loose->SetActive(false);
    loose->AddComponent<probes::Recorder>(&j, "r");
    loose->SetActive(true);
    // The object's own flag stays on, but the inactive parent makes it inactive in the hierarchy,
    // so OnDisable runs. Moving it back out runs OnEnable again, without a second Awake.
    loose->transform()->SetParent(b->transform());
    EXPECT_FALSE(loose->activeInHierarchy());
    EXPECT_THAT(j, ElementsAre("r.Awake", "r.OnEnable", "r.OnDisable"));
    loose->transform()->SetParent(nullptr);
    EXPECT_THAT(j, ElementsAre("r.Awake", "r.OnEnable", "r.OnDisable", "r.OnEnable"));
    DestroyImmediate(loose);  // before j goes away
}

// --- transform maths ---

struct TransformMath : ::testing::Test {
    Runtime rt;
};

TEST_F(TransformMath, WorldFromNestedLocalsAndBack) {
    GameObject* p = GameObject::Create("p");
    GameObject* ch = GameObject::Create("c", p->transform());
    Transform* pt = p->transform();
    Transform* ct = ch->transform();
    pt->SetLocalPosition({10, 0, 0});
    pt->SetLocalRotation(Quaternion::Euler(0, 90, 0));
    pt->SetLocalScale({2, 2, 2});
    ct->SetLocalPosition({0, 0, 1});
    // Left-handed, y up: yaw 90 turns +z into +x; scale 2 doubles the offset.
    ExpectNear(ct->position(), {12, 0, 0});
    ExpectNear(ct->forward(), {1, 0, 0});
    ExpectNear(ct->lossyScale(), {2, 2, 2});
    // Undoes the steps in reverse: taking off the position leaves (2, 0, 0), turning back gives
    // (0, 0, 2), and dividing by the scale gives (0, 0, 1).
    ExpectNear(pt->InverseTransformPoint(ct->position()), {0, 0, 1});
    ExpectNear(pt->TransformDirection({0, 0, 1}), {1, 0, 0});
    ExpectNear(pt->InverseTransformDirection({1, 0, 0}), {0, 0, 1});
    // A vector is turned and scaled, so its length becomes 2. A direction, checked above, is only
    // turned and keeps length 1. Neither takes up the parent's position.
    ExpectNear(pt->TransformVector({0, 0, 1}), {2, 0, 0});
    ExpectNear(pt->InverseTransformVector({2, 0, 0}), {0, 0, 1});

    // Takes a world position, which has to be converted into local values through the parent's
    // turn and scale before it is stored.
    ct->SetPosition({10, 5, -3});
    ExpectNear(ct->position(), {10, 5, -3});
    ct->SetRotation(Quaternion::Euler(30, 0, 0));
    ExpectSameRotation(ct->rotation(), Quaternion::Euler(30, 0, 0));
    ExpectNear(ct->eulerAngles(), {30, 0, 0});

    // Moving the parent moves the cached child (dirty propagation).
    pt->SetLocalPosition({0, 0, 0});
    // The parent went from x = 10 to x = 0 and the child's local values did not change, so the
    // child's world x drops from 10 to 0 while y and z stay.
    ExpectNear(ct->position(), {0, 5, -3});
}

TEST_F(TransformMath, SetParentKeepsWorldPoseOrLocalPose) {
    GameObject* p = GameObject::Create("p");
    p->transform()->SetPositionAndRotation({1, 2, 3}, Quaternion::Euler(0, 45, 0));
    p->transform()->SetLocalScale({2, 1, 1});
    GameObject* x = GameObject::Create("x");
    x->transform()->SetPositionAndRotation({5, 0, 0}, Quaternion::Euler(10, 20, 30));
    const Vector3 wp = x->transform()->position();
    const Quaternion wr = x->transform()->rotation();

    // Keeping the world pose means that new local values are worked out against the parent, which
    // is turned and has an uneven scale. Detaching with the same flag must give the first pose
    // back.
    x->transform()->SetParent(p->transform(), true);
    ExpectNear(x->transform()->position(), wp);
    ExpectSameRotation(x->transform()->rotation(), wr);
    x->transform()->SetParent(nullptr, true);
    ExpectNear(x->transform()->position(), wp);
    ExpectSameRotation(x->transform()->rotation(), wr);

    x->transform()->SetLocalPosition({1, 0, 0});
    // Here the local numbers are kept and the world pose changes. The offset (1, 0, 0) is doubled
    // by the scale, turned by 45 degrees to about (1.41, 0, -1.41) and added to (1, 2, 3), giving
    // about (2.41, 2, 1.59).
    x->transform()->SetParent(p->transform(), false);
    ExpectNear(x->transform()->localPosition(), {1, 0, 0});
    ExpectNear(x->transform()->position(), p->transform()->TransformPoint({1, 0, 0}));
}

TEST_F(TransformMath, MotionHelpers) {
    Transform* t = GameObject::Create("t")->transform();
    t->SetRotation(Quaternion::Euler(0, 90, 0));
    t->Translate({0, 0, 1});  // self: along its forward (+x)
    ExpectNear(t->position(), {1, 0, 0});
    // In world space the offset is added as it stands, so the object moves along +z although it
    // faces +x.
    t->Translate({0, 0, 1}, Space::World);
    ExpectNear(t->position(), {1, 0, 1});
    t->SetPosition({0, 0, 0});
    t->SetRotation(Quaternion::identity);
    t->Rotate({0, 90, 0});
    ExpectNear(t->forward(), {1, 0, 0});
    // Turning back by the same angle about the world's up axis undoes the rotation before it, so
    // the forward direction is +z again.
    t->Rotate(Vector3::up, -90.0f, Space::World);
    ExpectNear(t->forward(), {0, 0, 1});
    t->LookAt(Vector3{0, 0, -5});
    ExpectNear(t->forward(), {0, 0, -1});
    t->LookAt(t->position());  // zero direction: unchanged
    ExpectNear(t->forward(), {0, 0, -1});
    t->SetPosition({1, 0, 0});
    // A quarter turn about the up axis takes +x to -z, so a point at (1, 0, 0) moves to (0, 0, -1)
    // around the origin.
    t->RotateAround({0, 0, 0}, Vector3::up, 90.0f);
    ExpectNear(t->position(), {0, 0, -1});
}

TEST_F(TransformMath, NonFiniteValuesAreRejected) {
    LogCapture log;
    Transform* t = GameObject::Create("t")->transform();
    t->SetLocalPosition({1, 2, 3});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One bad component refuses the whole vector: the valid zeros for y and z are not applied
    // either, and the position stays (1, 2, 3).
    t->SetLocalPosition({nan, 0, 0});
    t->SetPosition({0, std::numeric_limits<float>::infinity(), 0});
    t->SetLocalScale({nan, 1, 1});
    ExpectNear(t->position(), {1, 2, 3});
    ExpectNear(t->localScale(), {1, 1, 1});
    // Each of the three refused calls logs one error.
    EXPECT_EQ(log.Count(LogType::Error), 3u);
}

TEST_F(TransformMath, HasChangedFlag) {
    Transform* t = GameObject::Create("t")->transform();
    // Cleared by hand first, so the checks below depend only on what happens after this line.
    t->SetHasChanged(false);
    (void)t->position();
    EXPECT_FALSE(t->hasChanged());
    t->SetLocalPosition({0, 1, 0});
    EXPECT_TRUE(t->hasChanged());
}

TEST_F(TransformMath, WorldRevisionMovesWithEveryChangeOfTheWorldPose) {
    // Caches of the pose (the physics world's) skip a transform whose revision is the one they saw.
    Transform* parent = GameObject::Create("parent")->transform();
    Transform* child = GameObject::Create("child", parent)->transform();
    Transform* other = GameObject::Create("other")->transform();
    std::uint64_t seen = child->worldRevision();
    // Stores the revision it has just read, so each call answers for the time since the previous
    // call. Every step below needs exactly one call, or its change would be reported by the next.
    auto changed = [&] {
        const std::uint64_t now = child->worldRevision();
        const bool moved = now != seen;
        seen = now;
        return moved;
    };
    (void)child->position();
    (void)parent->rotation();
    EXPECT_FALSE(changed()) << "reading changes nothing";
    child->SetLocalPosition({0, 1, 0});
    EXPECT_TRUE(changed());
    // The child sits on the parent's up axis, so this turn leaves its world position alone and
    // changes only its rotation. The revision has to move for that as well.
    parent->SetRotation(Quaternion::Euler(0, 90, 0));
    EXPECT_TRUE(changed()) << "an ancestor turned";
    other->SetPosition({5, 0, 0});
    EXPECT_FALSE(changed()) << "an unrelated object moved";
    // The world pose is kept, yet the revision still moves: a change of parent counts even when
    // the pose comes out the same.
    child->SetParent(other, true);
    EXPECT_TRUE(changed()) << "reparented";
    other->SetLocalScale({2, 2, 2});
    EXPECT_TRUE(changed()) << "the new parent scaled";
    parent->SetPosition({0, 0, 9});
    EXPECT_FALSE(changed()) << "the old parent is no ancestor now";
}

}  // namespace

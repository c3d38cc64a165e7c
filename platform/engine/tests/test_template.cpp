// Templates and Instantiate: naming, remapped references, wake timing, the before-wake hook, placement,
// nested and cyclic templates, unregistered components.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/template.h"
#include "test_content_types.h"

using namespace Engine;
using ct::AllKinds;
using ct::Spinner;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

using Templates = ct::ContentFixture;

// Counts the object itself plus all its descendants, whether active or not. For a Gate that is 2:
// the root and its Bar.
int CountTree(const GameObject* go) {
    int n = 1;
    for (const Transform* t : go->transform()->children()) n += CountTree(t->gameObject());
    return n;
}

TEST_F(Templates, CopyIsNamedCloneAndCarriesEveryObjectAndField) {
    Template* gate = Assets::LoadTemplate("templates/Gate.json");
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->name(), "Gate");
    GameObject* copy = Instantiate(gate);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "Gate(Clone)");
    EXPECT_EQ(copy->tag(), "Gate");
    // Without a parent or a scene given, the copy goes to the active scene.
    EXPECT_EQ(copy->scene(), SceneManager::GetActiveScene());
    ASSERT_EQ(copy->transform()->childCount(), 1);
    GameObject* bar = copy->transform()->GetChild(0)->gameObject();
    EXPECT_EQ(bar->name(), "Bar") << "only the root is renamed";
    EXPECT_EQ(bar->transform()->localPosition(), Vector3(0, 1, 0));
    EXPECT_EQ(copy->GetComponent<Spinner>()->speed, 2.0f);
    EXPECT_EQ(bar->GetComponent<Spinner>()->speed, 3.0f);
    EXPECT_EQ(Instantiate(gate)->name(), "Gate(Clone)") << "every copy is named after the original";
    // The suffix is added to whatever name the source has, so copying a copy stacks it, while two
    // copies of one template share the same name.
    EXPECT_EQ(Instantiate(copy)->name(), "Gate(Clone)(Clone)");
    EXPECT_TRUE(Errors().empty()) << AllErrors();
}

TEST_F(Templates, ReferencesInsideTheTreeAreRemappedOthersKept) {
    Template* gate = Assets::LoadTemplate("templates/Gate.json");
    GameObject* copy = Instantiate(gate);
    GameObject* bar = copy->transform()->GetChild(0)->gameObject();
    // Root and Bar point at each other. Whichever is copied first refers to an object that has no
    // copy yet, so references can be resolved only when the whole tree exists.
    EXPECT_EQ(copy->GetComponent<Spinner>()->target.get(), bar);
    EXPECT_EQ(bar->GetComponent<Spinner>()->target.get(), copy);
    EXPECT_EQ(gate->GetComponent<Spinner>()->target.get(), gate->root()->transform()->GetChild(0)->gameObject())
        << "the template keeps its own references";

    // A scene tree with references of every kind inside and outside it.
    ASSERT_TRUE(Content::LoadSceneFile("scenes/AllKinds.json"));
    GameObject* holder = Find("Holder");
    GameObject* outside = GameObject::Create("Outside");
    auto* all = holder->GetComponent<AllKinds>();
    // The outside object is placed both in a struct field and in a list, to show that references
    // leaving the tree survive in nested places as well as inner ones are remapped.
    all->tuning.anchor = outside;
    // Added behind the three entries from the file, so the copy must show it at index 3.
    all->objs.push_back(outside);
    GameObject* h2 = Instantiate(holder);
    GameObject* child2 = h2->transform()->GetChild(0)->gameObject();
    auto* all2 = h2->GetComponent<AllKinds>();
    auto* spin2 = child2->GetComponent<Spinner>();
    ASSERT_TRUE(all2 && spin2);
    EXPECT_EQ(all2->obj.get(), child2);
    EXPECT_EQ(all2->tr.get(), child2->transform());
    EXPECT_EQ(all2->comp.get(), spin2);
    // The field holds an interface pointer, whose address can differ from that of the Spinner it
    // belongs to. The cast applies the same adjustment before the two are compared.
    EXPECT_EQ(all2->marker.get(), static_cast<ct::IMarker*>(spin2));
    EXPECT_EQ(all2->tunings[1].anchor.get(), child2) << "references inside structs in lists are remapped";
    EXPECT_EQ(all2->objs[0].get(), h2);
    EXPECT_EQ(all2->objs[2].get(), child2);
    EXPECT_EQ(all2->tuning.anchor.get(), outside) << "outside references are kept";
    EXPECT_EQ(all2->objs[3].get(), outside);
    EXPECT_EQ(all2->asset.get(), all->asset.get());
    EXPECT_EQ(all2->tmpl.get(), all->tmpl.get());
    EXPECT_EQ(all2->tmplRoot.get(), all->tmplRoot.get()) << "a reference to a template root is not part of the tree";
    EXPECT_EQ(all2->s, all->s);
    EXPECT_EQ(all2->curve.length(), 3);
    EXPECT_EQ(all->obj.get(), holder->transform()->GetChild(0)->gameObject()) << "the original is untouched";
}

TEST_F(Templates, ActiveCopyWakesInsideInstantiateAndStartsNextFrame) {
    Template* gate = Assets::LoadTemplate("templates/Gate.json");
    // Loading has already created Spinner components, yet none of them has recorded a callback.
    EXPECT_TRUE(ct::Journal().empty()) << "templates never wake";
    GameObject* copy = Instantiate(gate);
    // No frame has run at this point: the wake happens within the call, root first, each object
    // finishing OnEnable before its child begins Awake.
    EXPECT_THAT(ct::Journal(), ElementsAre("Gate(Clone).Awake", "Gate(Clone).OnEnable", "Bar.Awake", "Bar.OnEnable"));
    auto* spin = copy->GetComponent<Spinner>();
    // Reading speed now could not tell whether it was copied before or after Awake, so the values
    // kept from that moment are compared instead.
    EXPECT_EQ(spin->speedAtAwake, 2.0f) << "fields are copied before Awake";
    EXPECT_TRUE(spin->targetAtAwake) << "references are remapped before Awake";
    rt.Step();
    EXPECT_THAT(ct::Journal(), Contains("Gate(Clone).Start"));
}

// An inactive copy is complete but asleep, and running frames does not change that.
// SetActive(true) wakes it within the call, without waiting for the next frame.
TEST_F(Templates, InactiveCopyWakesWhenActivated) {
    Template* sleeper = Assets::LoadTemplate("templates/Sleeper.json");
    ASSERT_NE(sleeper, nullptr);
    GameObject* copy = Instantiate(sleeper);
    EXPECT_FALSE(copy->activeSelf()) << "the copy keeps the authored active flag";
    rt.Step();
    EXPECT_TRUE(ct::Journal().empty());
    EXPECT_FALSE(copy->GetComponent<Spinner>()->hasWoken());
    copy->SetActive(true);
    EXPECT_THAT(ct::Journal(), ElementsAre("Sleeper(Clone).Awake", "Sleeper(Clone).OnEnable"));
}

TEST_F(Templates, BeforeWakeHookRunsBeforeAnyAwake) {
    Template* gate = Assets::LoadTemplate("templates/Gate.json");
    InstantiateParams p;
    bool sawUnwoken = false;
    // The hook is given the root of the copy, already renamed and with its fields filled. This is
    // the place to hand values to components that need them in Awake.
    p.beforeWake = [&](GameObject& go) {
        ct::Journal().push_back("hook:" + go.name());
        sawUnwoken = !go.GetComponent<Spinner>()->hasWoken() && go.GetComponent<Spinner>()->speed == 2.0f;
    };
    Instantiate(gate, p);
    EXPECT_TRUE(sawUnwoken) << "the hook sees the complete copy, not yet woken";
    ASSERT_FALSE(ct::Journal().empty());
    EXPECT_EQ(ct::Journal().front(), "hook:Gate(Clone)");
    // Directly after the hook comes the first Awake, so nothing else wakes between the two.
    EXPECT_EQ(ct::Journal()[1], "Gate(Clone).Awake");

    // A throwing hook is logged; the copy still wakes.
    ct::Journal().clear();
    // The exception is caught inside Instantiate. If it escaped, the caller would get no pointer
    // and the finished copy would stay unwoken.
    p.beforeWake = [](GameObject&) { throw std::runtime_error("inject failed"); };
    GameObject* copy = Instantiate(gate, p);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(log.Contains(LogType::Exception, "inject failed"));
    EXPECT_TRUE(copy->GetComponent<Spinner>()->hasWoken());
}

TEST_F(Templates, OuterWakeSuspenderHoldsTheWake) {
    Template* gate = Assets::LoadTemplate("templates/Gate.json");
    GameObject* copy = nullptr;
    {
        // While this object lives, Instantiate returns copies that are complete but not woken. The
        // wake runs when it goes out of scope at the closing brace, so no Step is needed before
        // the checks below.
        WakeSuspender suspend;
        copy = Instantiate(gate);
        EXPECT_TRUE(ct::Journal().empty());
    }
    EXPECT_TRUE(copy->GetComponent<Spinner>()->hasWoken());
    EXPECT_EQ(ct::Journal().front(), "Gate(Clone).Awake");
}

// Given a component, Instantiate copies the object it sits on and returns the matching component
// of the copy. Here the copied tree begins at Bar, so the Gate root lies outside it and the
// reference to it is kept.
TEST_F(Templates, TypedInstantiateReturnsTheSameComponentOnTheCopy) {
    Template* gate = Assets::LoadTemplate("templates/Gate.json");
    auto* barSpin = gate->root()->transform()->GetChild(0)->gameObject()->GetComponent<Spinner>();
    Spinner* copy = Instantiate(barSpin);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, barSpin);
    EXPECT_EQ(copy->gameObject()->name(), "Bar(Clone)") << "the component's own object is copied";
    EXPECT_EQ(copy->speed, 3.0f);
    EXPECT_EQ(copy->target.get(), gate->root()) << "the template root is outside the copied tree: kept";

    ct::IMarker* marker = gate->GetComponent<Spinner>();
    ct::IMarker* markerCopy = Instantiate(marker);
    ASSERT_NE(markerCopy, nullptr);
    EXPECT_EQ(markerCopy->mark(), 2);
    // The interface has no access to the game object, so the cast goes back to Spinner to show
    // that the result sits on a new object and not on the template.
    EXPECT_NE(dynamic_cast<Spinner*>(markerCopy)->gameObject(), gate->root());

    Ref<Template> ref = gate;
    EXPECT_NE(Instantiate(ref), nullptr) << "Ref forms forward";
}

TEST_F(Templates, PlacementUnderAParent) {
    GameObject* parent = GameObject::Create("Parent");
    // An offset and scaled parent makes local and world poses differ: local (1, 2, 3) under it is
    // world (12, 4, 6). With an identity parent both variants below would pass even if they were
    // mixed up.
    parent->transform()->SetPosition(Vector3(10, 0, 0));
    parent->transform()->SetLocalScale(Vector3(2, 2, 2));
    GameObject* original = GameObject::Create("Item");
    original->transform()->SetPosition(Vector3(1, 2, 3));

    GameObject* local = Instantiate(original, parent->transform());
    EXPECT_EQ(local->transform()->parent(), parent->transform());
    EXPECT_EQ(local->transform()->localPosition(), Vector3(1, 2, 3)) << "local pose kept by default";
    EXPECT_EQ(parent->transform()->GetChild(parent->transform()->childCount() - 1), local->transform())
        << "the copy is the last child";

    GameObject* world = Instantiate(original, parent->transform(), true);
    EXPECT_EQ(world->transform()->position(), Vector3(1, 2, 3)) << "world pose kept";
    // The parent scales by 2, so a copy that keeps its world scale of 1 needs a local scale of
    // 0.5.
    EXPECT_EQ(world->transform()->localScale(), Vector3(0.5f, 0.5f, 0.5f));

    const Quaternion turn = Quaternion::Euler(0, 90, 0);
    // An explicit pose is in world space even when a parent is given. Read as a local position,
    // (4, 5, 6) would end up at (18, 10, 12).
    GameObject* posed = Instantiate(original, Vector3(4, 5, 6), turn, parent->transform());
    EXPECT_EQ(posed->transform()->parent(), parent->transform());
    EXPECT_EQ(posed->transform()->position(), Vector3(4, 5, 6));
    EXPECT_EQ(posed->transform()->rotation(), turn);

    Transform* deadParent = parent->transform();
    DestroyImmediate(parent);  // memory stays valid until the frame ends
    // Cleared so that the single error counted below can only come from the dead parent.
    log.Clear();
    GameObject* orphan = Instantiate(original, deadParent);
    ASSERT_NE(orphan, nullptr) << "a dead parent puts the copy at the root";
    EXPECT_EQ(orphan->transform()->parent(), nullptr);
    EXPECT_EQ(Errors().size(), 1u);
}

// The copy becomes a child of the tree being copied. It must not be visited as part of the source,
// or the walk would go on copying its own output. The tree has 3 objects before and 3 + 3 = 6
// after.
TEST_F(Templates, CopyingATreeIntoItselfCopiesItOnce) {
    GameObject* a = GameObject::Create("A");
    GameObject::Create("B", a->transform());
    GameObject::Create("C", a->transform());
    GameObject* copy = Instantiate(a, a->transform());
    EXPECT_EQ(CountTree(copy), 3);
    EXPECT_EQ(CountTree(a), 6);
}

TEST_F(Templates, TemplatesStayOutOfScenesAndAreIndependentCopies) {
    GameObject* original = GameObject::Create("Original");
    auto* spin = original->AddComponent<Spinner>();
    spin->speed = 6;
    // Adding a Spinner to a live object may record callbacks; they are dropped so that the check
    // below speaks for the template alone.
    ct::Journal().clear();
    Template* t = Template::FromObject(original);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->root()->name(), "Original");
    EXPECT_TRUE(ct::Journal().empty()) << "a template never wakes";
    EXPECT_FALSE(t->root()->activeInHierarchy());
    // The root keeps its own active flag, which copies take over, although nothing in a template
    // counts as active in the hierarchy.
    EXPECT_TRUE(t->root()->activeSelf());
    // The one match is the Spinner of the original; the template holds a second one that must not
    // show up.
    EXPECT_EQ(FindObjectsOfType<Spinner>(true).size(), 1u) << "look-ups never find template objects";
    EXPECT_EQ(SceneManager::GetActiveScene()->rootCount(), 1);

    spin->speed = 9;
    // The original is removed as well, so the copy made afterwards depends on nothing but the
    // template.
    Destroy(original);
    rt.Step();
    GameObject* copy = Instantiate(t);
    EXPECT_EQ(copy->GetComponent<Spinner>()->speed, 6.0f) << "later changes to the original do not reach the template";

    // A template can also be made in code: start from an empty root, add components to it, then
    // copy it like a loaded one.
    Template* made = Template::Create("Empty");
    EXPECT_EQ(made->root()->name(), "Empty");
    made->root()->AddComponent<Spinner>();
    EXPECT_NE(Instantiate(made)->GetComponent<Spinner>(), nullptr);
}

// Copying needs a registered type, so other components are skipped while the rest of the object is
// still copied. The error names the source object and the skipped type, in dotted form.
TEST_F(Templates, UnregisteredComponentsAreLeftOutWithOneLine) {
    GameObject* original = GameObject::Create("Mixed");
    original->AddComponent<ct::Unregistered>();
    original->AddComponent<Spinner>();
    log.Clear();
    GameObject* copy = Instantiate(original);
    EXPECT_EQ(copy->GetComponent<ct::Unregistered>(), nullptr);
    EXPECT_NE(copy->GetComponent<Spinner>(), nullptr);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_THAT(Errors()[0], HasSubstr("Instantiate(\"Mixed\"): components of unregistered types are left out"));
    EXPECT_THAT(Errors()[0], HasSubstr("ct.Unregistered"));
}

TEST_F(Templates, NestedInstancesSelfReferencesAndCycles) {
    Template* row = Assets::LoadTemplate("templates/Row.json");
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(Errors().empty()) << AllErrors();
    // Row holds two instances of Gate. The first overrides name and position, the second keeps the
    // name and is switched off.
    ASSERT_EQ(row->root()->transform()->childCount(), 2);
    GameObject* a = row->root()->transform()->GetChild(0)->gameObject();
    GameObject* b = row->root()->transform()->GetChild(1)->gameObject();
    EXPECT_EQ(a->name(), "Gate A");
    EXPECT_EQ(a->transform()->localPosition(), Vector3(5, 0, 0));
    EXPECT_EQ(b->name(), "Gate");
    EXPECT_FALSE(b->activeSelf());
    // Each nested instance has its references remapped to its own tree, so Gate A targets its own
    // Bar and not the one in the Gate template.
    EXPECT_EQ(a->GetComponent<Spinner>()->target.get(), a->transform()->GetChild(0)->gameObject());

    GameObject* copy = Instantiate(row);
    // One row plus two gates of two objects each gives 1 + 2 * 2 = 5; the inactive gate is copied
    // too.
    EXPECT_EQ(CountTree(copy), 5);
    EXPECT_THAT(ct::Journal(), Contains("Gate A.Awake"));
    EXPECT_THAT(ct::Journal(), Not(Contains("Gate.Awake"))) << "the inactive instance stays asleep";

    Template* spawner = Assets::LoadTemplate("templates/Spawner.json");
    ASSERT_NE(spawner, nullptr);
    EXPECT_EQ(spawner->GetComponent<AllKinds>()->tmpl.get(), spawner) << "a template may reference itself";
    GameObject* spawned = Instantiate(spawner);
    // A reference to the template itself is not an inner reference, so the copy still points at
    // the template and can spawn more from it.
    EXPECT_EQ(spawned->GetComponent<AllKinds>()->tmpl.get(), spawner);

    // A template whose asset references the template back: the asset waits until the template is cached.
    Template* worn = Assets::LoadTemplate("templates/Worn.json");
    ASSERT_NE(worn, nullptr);
    EXPECT_TRUE(Errors().empty()) << AllErrors();
    ASSERT_NE(worn->GetComponent<AllKinds>()->asset.get(), nullptr);
    EXPECT_EQ(worn->GetComponent<AllKinds>()->asset->prefab.get(), worn);

    log.Clear();
    Template* self = Assets::LoadTemplate("templates/Self.json");
    ASSERT_NE(self, nullptr) << "a template containing itself loads without the inner copy";
    EXPECT_EQ(CountTree(self->root()), 2);
    EXPECT_THAT(Errors(), Contains(HasSubstr("assets/templates/Self.json: the template contains itself")));
}

TEST_F(Templates, DestroyedTemplatesReadNullAndReload) {
    Template* gate = Assets::LoadTemplate("templates/Gate.json");
    Ref<Template> ref = gate;
    // The tree belongs to the template and dies with it, so this Ref turns null together with the
    // one above.
    Ref<GameObject> root = gate->root();
    Destroy(gate);
    rt.Step();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(root);
    log.Clear();
    EXPECT_EQ(Instantiate(ref), nullptr);
    // The cast gives the null pointer a type, which picks the overload. This call and the one
    // before it each return null and log one error.
    EXPECT_EQ(Instantiate(static_cast<const GameObject*>(nullptr)), nullptr);
    EXPECT_EQ(Errors().size(), 2u) << AllErrors();
    // The destroyed template must not be handed out again from the cache, so this call loads a new
    // one.
    Template* again = Assets::LoadTemplate("templates/Gate.json");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(Instantiate(again), nullptr);

    // A template whose tree someone destroyed is loaded afresh.
    DestroyImmediate(again->root());
    Template* third = Assets::LoadTemplate("templates/Gate.json");
    ASSERT_NE(third, nullptr);
    EXPECT_NE(third->root(), nullptr);
}

// The child is switched on itself and inactive only through P. Its copy is placed at the root,
// where nothing holds it back, so it wakes at once.
TEST_F(Templates, CopyOfAnObjectInactiveThroughItsParentIsActive) {
    GameObject* parent = GameObject::Create("P");
    GameObject* child = GameObject::Create("C", parent->transform());
    child->AddComponent<Spinner>();
    parent->SetActive(false);
    ct::Journal().clear();
    GameObject* copy = Instantiate(child);
    EXPECT_TRUE(copy->activeInHierarchy());
    EXPECT_THAT(ct::Journal(), ElementsAre("C(Clone).Awake", "C(Clone).OnEnable"));
}

}  // namespace

/*
 * Checks that a dependency injection container fills the components of a template copy before
 * those components wake. The fixture builds a three-level template, with a Handler at the root and
 * other parts on a child and grandchild, and binds one settings object whose address serves as the
 * expected value. Tests then make copies through a binding, a factory or a direct container call.
 * The test components record what Construct gave them, how often it ran and what was already set
 * at Awake, and the assertions read those records back.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/gameobject.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/runtime.h"
#include "engine/template.h"
#include "inject/container.h"
#include "inject/signal_bus.h"

namespace {

using Inject::Container;
using Inject::InjectError;

struct TemplateSettings {
    static constexpr std::string_view kTypeName = "Test.Settings";
    int level = 3;
};

// Remembers what Construct gave it and whether that happened before Awake.
class Injected : public Engine::Component {
public:
    // Snapshots the pointer as it stands at wake time. If Construct ran only after Awake,
    // settingsAtAwake would stay null while settings is filled, which is how a wrong order shows
    // up.
    void Awake() override { settingsAtAwake = settings; }
    TemplateSettings* settings = nullptr;
    TemplateSettings* settingsAtAwake = nullptr;
    // Counts Construct runs, so a component injected twice by one pass shows 2 instead of 1.
    int constructs = 0;
};

class Handler : public Injected {
public:
    static void Describe(Engine::TypeBuilder<Handler>& t) { t.Name("Test.Handler"); }
    void Construct(TemplateSettings* s, Container& c) {
        settings = s;
        container = &c;
        ++constructs;
    }
    Container* container = nullptr;
};
HX_REGISTER(Handler);

class ChildPart : public Injected {
public:
    static void Describe(Engine::TypeBuilder<ChildPart>& t) { t.Name("Test.ChildPart"); }
    // Takes the settings by reference where Handler takes a pointer, so both parameter forms are
    // exercised against the same bound instance.
    void Construct(TemplateSettings& s) {
        settings = &s;
        ++constructs;
    }
};
HX_REGISTER(ChildPart);
// Makes ChildPart injectable at namespace scope, which is why SetUp has no RegisterInjectable call
// for it.
HX_INJECTABLE(ChildPart)

// Only the bases are registered for injection: copies of the leaves use the most derived one.
class BasePart : public Injected {
public:
    static void Describe(Engine::TypeBuilder<BasePart>& t) { t.Name("Test.BasePart"); }
    void Construct(TemplateSettings* s) {
        settings = s;
        ++constructs;
        which = "base";
    }
    std::string which;
};
HX_REGISTER(BasePart);
class MidPart : public BasePart {
public:
    static void Describe(Engine::TypeBuilder<MidPart>& t) { t.Name("Test.MidPart"); }
    void Construct(TemplateSettings* s, Inject::SignalBus* signals) {
        // The base call must come first: it sets which to "base", and the assignment below then
        // replaces it with "mid". It also does the only increment, so one injection through
        // MidPart leaves constructs at 1; running the BasePart version separately as well would
        // make it 2.
        BasePart::Construct(s);
        bus = signals;
        which = "mid";
    }
    Inject::SignalBus* bus = nullptr;
};
HX_REGISTER(MidPart);
class LeafPart : public MidPart {
public:
    static void Describe(Engine::TypeBuilder<LeafPart>& t) { t.Name("Test.LeafPart"); }
};
HX_REGISTER(LeafPart);
class OtherLeaf : public BasePart {
public:
    static void Describe(Engine::TypeBuilder<OtherLeaf>& t) { t.Name("Test.OtherLeaf"); }
};
HX_REGISTER(OtherLeaf);

class Marker : public Engine::Component {
public:
    // This name is part of the error text that the missing component test searches for, so
    // changing it means changing that test too.
    static void Describe(Engine::TypeBuilder<Marker>& t) { t.Name("Test.Marker"); }
};
HX_REGISTER(Marker);

struct HandlerFactory : Inject::PlaceholderFactory<Handler> {};
// Takes the template as an argument of Create, so one factory can copy a different template on
// each call, whereas HandlerFactory has its template fixed by the binding.
struct MarkerFactory : Inject::PlaceholderFactory<Marker, Engine::Template*> {};

class TemplateTest : public ::testing::Test {
protected:
    void SetUp() override {
        Inject::RegisterInjectable<Handler>();
        Inject::RegisterInjectable<BasePart>();
        Inject::RegisterInjectable<MidPart>();
        container.Bind<TemplateSettings>().FromInstance(&settings);
        // Supplies the SignalBus that MidPart's Construct asks for.
        Inject::SignalBusInstaller::Install(container);
        tmpl = Engine::Template::Create("Handler");
        tmpl->root()->AddComponent<Handler>();
        // Passing a parent transform puts Part inside the template's tree, so it is copied along
        // with the root. Leaf hangs one level deeper, which makes injection reach past direct
        // children.
        Engine::GameObject* part = Engine::GameObject::Create("Part", tmpl->root()->transform());
        part->AddComponent<ChildPart>();
        Engine::GameObject* leaf = Engine::GameObject::Create("Leaf", part->transform());
        leaf->AddComponent<LeafPart>();
        leaf->AddComponent<OtherLeaf>();
    }

    // Members are destroyed in reverse order: the container goes before the settings it points to,
    // and the runtime goes last.
    Engine::Runtime runtime;
    Engine::LogCapture log;
    TemplateSettings settings;
    Container container;
    Engine::Template* tmpl = nullptr;
};

// Shared check for a copy of the fixture's template. A failing ASSERT here leaves only this
// helper, so the calling test carries on.
void ExpectWholeCopyInjectedBeforeAwake(Engine::GameObject* copy, const TemplateSettings* settings) {
    ASSERT_NE(copy, nullptr);
    auto* h = copy->GetComponent<Handler>();
    auto* child = copy->GetComponentInChildren<ChildPart>(true);
    auto* leaf = copy->GetComponentInChildren<LeafPart>(true);
    auto* other = copy->GetComponentInChildren<OtherLeaf>(true);
    ASSERT_TRUE(h && child && leaf && other);
    for (Injected* c : std::vector<Injected*>{h, child, leaf, other}) {
        EXPECT_EQ(c->settings, settings);
        EXPECT_EQ(c->constructs, 1);
        // An inactive copy has not run Awake, so its settingsAtAwake is still null and must not be
        // compared.
        if (c->hasWoken()) {
            EXPECT_EQ(c->settingsAtAwake, settings);
        }
    }
    EXPECT_EQ(leaf->which, "mid");    // most derived registered base
    EXPECT_NE(leaf->bus, nullptr);
    EXPECT_EQ(other->which, "base");  // only BasePart applies
}

TEST_F(TemplateTest, BindingFromComponentInNewPrefabInjectsTheWholeCopyBeforeAwake) {
    container.Bind<Handler>().FromComponentInNewPrefab(tmpl).AsSingle();
    Handler* h = container.Resolve<Handler>();
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->hasWoken());
    EXPECT_EQ(h->container, &container);
    EXPECT_EQ(h->gameObject()->name(), "Handler(Clone)");
    ExpectWholeCopyInjectedBeforeAwake(h->gameObject(), &settings);
    // AsSingle keeps the first copy, so a second request gives back the same pointer.
    EXPECT_EQ(container.Resolve<Handler>(), h);

    // A kept component that was destroyed counts as missing: the next request makes a new copy.
    Engine::DestroyImmediate(h->gameObject());
    Handler* again = container.Resolve<Handler>();
    EXPECT_NE(again, nullptr);
    EXPECT_TRUE(again->alive());
    EXPECT_EQ(again->constructs, 1);
}

TEST_F(TemplateTest, FactoriesMakeNewInjectedCopies) {
    container.BindFactory<HandlerFactory>().FromComponentInNewPrefab(tmpl);
    container.BindFactory<MarkerFactory>().FromFactory<Inject::PrefabFactory<Marker>>();
    HandlerFactory* f = container.Resolve<HandlerFactory>();
    Handler* a = f->Create();
    Handler* b = f->Create();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    ExpectWholeCopyInjectedBeforeAwake(a->gameObject(), &settings);
    ExpectWholeCopyInjectedBeforeAwake(b->gameObject(), &settings);

    // Marker sits on a child instead of the root, so the factory has to search the copy's
    // hierarchy to find it.
    Engine::Template* markerTemplate = Engine::Template::Create("Sdk");
    Engine::GameObject* inner = Engine::GameObject::Create("Inner", markerTemplate->root()->transform());
    inner->AddComponent<Marker>();
    Marker* m = container.Resolve<MarkerFactory>()->Create(markerTemplate);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->gameObject()->name(), "Inner");  // found in the copy's children
    EXPECT_EQ(m->gameObject()->transform()->parent()->gameObject()->name(), "Sdk(Clone)");
}

TEST_F(TemplateTest, InactiveCopiesAreInjectedAtOnceAndWakeOnActivation) {
    // Copies of an inactive root start inactive too, which separates the moment of injection from
    // the moment of waking.
    tmpl->root()->SetActive(false);
    Handler* h = container.InstantiatePrefabForComponent<Handler>(tmpl);
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(h->hasWoken());
    EXPECT_EQ(h->settings, &settings);
    h->gameObject()->SetActive(true);
    EXPECT_TRUE(h->hasWoken());
    EXPECT_EQ(h->settingsAtAwake, &settings);
    EXPECT_EQ(h->constructs, 1);
}

TEST_F(TemplateTest, CopiesFollowTheParentAndBeforeWakeRunsAfterInjection) {
    Engine::GameObject* parent = Engine::GameObject::Create("Popups");
    Engine::InstantiateParams p;
    p.parent = parent->transform();
    TemplateSettings* seen = nullptr;
    // Reads settings from inside the callback. It runs before InstantiatePrefab returns, so
    // capturing the local by reference is valid; seen stays null if the callback is skipped or
    // comes before injection.
    p.beforeWake = [&seen](Engine::GameObject& copy) { seen = copy.GetComponent<Handler>()->settings; };
    Engine::GameObject* copy = container.InstantiatePrefab(tmpl, p);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->transform()->parent(), parent->transform());
    EXPECT_EQ(seen, &settings);
    ExpectWholeCopyInjectedBeforeAwake(copy, &settings);
}

TEST_F(TemplateTest, MissingTemplatesAndMissingComponentsAreLoggedNotCrashes) {
    container.BindFactory<HandlerFactory>().FromComponentInNewPrefab(tmpl);
    container.Bind<Handler>().FromComponentInNewPrefab(tmpl);
    container.BindFactory<MarkerFactory>().FromFactory<Inject::PrefabFactory<Marker>>();

    // The template has no Marker: null, error line, and the copy does not linger.
    EXPECT_EQ(container.Resolve<MarkerFactory>()->Create(tmpl), nullptr);
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "has no Test.Marker"));
    // One frame is run before the lookup, so removal of the rejected copy may be deferred until
    // then.
    runtime.Step();
    EXPECT_EQ(Engine::Find("Handler(Clone)"), nullptr);

    // The bindings outlive the template they were given. From here the factory reports the loss
    // with null and a log line, while resolving the component directly throws.
    Engine::DestroyImmediate(tmpl);
    // Drops the earlier Marker error, so the next match can only come from the calls below.
    log.Clear();
    EXPECT_EQ(container.Resolve<HandlerFactory>()->Create(), nullptr);
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "cannot make Test.Handler: its template is missing"));
    EXPECT_EQ(container.Resolve<MarkerFactory>()->Create(nullptr), nullptr);
    EXPECT_THROW(container.Resolve<Handler>(), InjectError);
}

TEST_F(TemplateTest, InjectGameObjectSkipsWhatThisContainerAlreadyInjected) {
    Engine::GameObject* copy = container.InstantiatePrefab(tmpl);
    ASSERT_NE(copy, nullptr);
    container.InjectGameObject(copy);  // second pass: nothing injected twice
    EXPECT_EQ(copy->GetComponent<Handler>()->constructs, 1);
    // Explicit Inject always injects.
    container.Inject(copy->GetComponent<Handler>());
    EXPECT_EQ(copy->GetComponent<Handler>()->constructs, 2);
    // Another container injects it again with its own services.
    TemplateSettings other;
    // Has its own settings and signal bus, since the copy's parts need both. Its pass replaces the
    // pointers set by the first container, so ChildPart moves from the fixture's settings to
    // other.
    Container second;
    second.Bind<TemplateSettings>().FromInstance(&other);
    Inject::SignalBusInstaller::Install(second);
    second.InjectGameObject(copy);
    EXPECT_EQ(copy->GetComponentInChildren<ChildPart>(true)->settings, &other);
}

}  // namespace

/*
 * Exercises the container from binding to destruction: scopes, sources, injection, error messages,
 * lifetime, roots, ticks, factories and installers. Small local types write to a shared journal or
 * bump static counters, and the tests compare those records with the expected order or number.
 * Both outlive a single test, so a test that reads them resets them first. Tests that tick or use
 * engine objects create an Engine::Runtime before the container, so it is destroyed after it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/gameobject.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "inject/container.h"
#include "inject/installer.h"

namespace {

using Inject::Container;
using Inject::InjectError;

// Records construction / disposal / destruction events in order.
std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}

struct Counter {
    static constexpr std::string_view kTypeName = "Test.Counter";
    static inline int made = 0;
    Counter() { ++made; }
    int value = 0;
};

struct IGreeter {
    virtual ~IGreeter() = default;
    virtual std::string Greet() const = 0;
};
struct IOther {
    virtual ~IOther() = default;
    virtual int Number() const = 0;
};
// Multiple inheritance: upcasts must adjust the pointer.
struct Greeter : IOther, IGreeter {
    static constexpr std::string_view kTypeName = "Test.Greeter";
    using Interfaces = Inject::Types<IGreeter, IOther>;
    std::string Greet() const override { return "hello"; }
    int Number() const override { return 7; }
};

// Returns the message of an InjectError. Other exception types pass through and fail the test, and
// the marker text makes a missing error show up in the comparison.
std::string ErrorOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const InjectError& e) {
        return e.what();
    }
    return "<no error>";
}

// --- scopes ---------------------------------------------------------------------------------------

TEST(ContainerScopes, TransientCachedAndSingleKeepTheRightNumberOfInstances) {
    {
        Container c;
        c.Bind<Counter>().AsTransient();
        EXPECT_NE(c.Resolve<Counter>(), c.Resolve<Counter>());
    }
    {
        Container c;
        c.Bind<Counter>();  // transient is the default
        EXPECT_NE(c.Resolve<Counter>(), c.Resolve<Counter>());
    }
    {
        Container c;
        c.Bind<Counter>().AsCached();
        EXPECT_EQ(c.Resolve<Counter>(), c.Resolve<Counter>());
    }
    {
        Container c;
        c.Bind<Counter>().AsSingle();
        Counter* a = c.Resolve<Counter>();
        // The changed value must show up through a later look-up, which proves the object was kept
        // and not rebuilt at the same address.
        a->value = 5;
        EXPECT_EQ(c.Resolve<Counter>(), a);
        EXPECT_EQ(c.Resolve<Counter>()->value, 5);
    }
}

// Singles meet in one slot keyed by the concrete type Greeter, while a cached binding keeps a slot
// of its own. The same two statements therefore give one object in the first block and two in the
// second.
TEST(ContainerScopes, SingleIsSharedPerConcreteTypeWhileCachedIsPerStatement) {
    {
        Container c;
        c.Bind<IGreeter>().To<Greeter>().AsSingle();
        c.Bind<IOther>().To<Greeter>().AsSingle();
        // The two interface pointers address different parts of a Greeter, so both are cast back
        // to the whole object before comparing.
        EXPECT_EQ(dynamic_cast<Greeter*>(c.Resolve<IGreeter>()), dynamic_cast<Greeter*>(c.Resolve<IOther>()));
    }
    {
        Container c;
        c.Bind<IGreeter>().To<Greeter>().AsCached();
        c.Bind<IOther>().To<Greeter>().AsCached();
        EXPECT_NE(dynamic_cast<Greeter*>(c.Resolve<IGreeter>()), dynamic_cast<Greeter*>(c.Resolve<IOther>()));
    }
    {
        // Separate containers never share.
        Container a;
        Container b;
        a.Bind<Counter>().AsSingle();
        b.Bind<Counter>().AsSingle();
        EXPECT_NE(a.Resolve<Counter>(), b.Resolve<Counter>());
    }
}

TEST(ContainerBindings, InterfacesAndSelfShareOneInstanceWithCorrectUpcasts) {
    Container c;
    c.BindInterfacesAndSelfTo<Greeter>().AsSingle();
    Greeter* g = c.Resolve<Greeter>();
    IGreeter* ig = c.Resolve<IGreeter>();
    IOther* io = c.Resolve<IOther>();
    // The compiler's own conversion gives the right address of each base part. With two bases at
    // least one of them normally sits at an offset, so an upcast that just reinterpreted the
    // pointer would fail here.
    EXPECT_EQ(static_cast<IGreeter*>(g), ig);
    EXPECT_EQ(static_cast<IOther*>(g), io);
    EXPECT_EQ(ig->Greet(), "hello");
    EXPECT_EQ(io->Number(), 7);

    Container only;
    only.BindInterfacesTo<Greeter>().AsSingle();
    EXPECT_TRUE(only.HasBinding<IGreeter>());
    EXPECT_TRUE(only.HasBinding<IOther>());
    EXPECT_FALSE(only.HasBinding<Greeter>());
    // Only the interfaces were bound, so the concrete type stays unknown although an object of it
    // can be made.
    EXPECT_EQ(only.TryResolve<Greeter>(), nullptr);
    EXPECT_EQ(only.Resolve<IGreeter>()->Greet(), "hello");
}

TEST(ContainerBindings, ParentIsSearchedAndLocalBindingsShadowIt) {
    Container parent;
    parent.Bind<Counter>().AsSingle();
    parent.Bind<IGreeter>().To<Greeter>().AsSingle();
    Container child(&parent);
    EXPECT_TRUE(child.HasBinding<Counter>());
    EXPECT_FALSE(child.HasLocalBinding<Counter>());
    EXPECT_EQ(child.Resolve<Counter>(), parent.Resolve<Counter>());

    // The child has already resolved the parent's counter, yet the new local binding takes over at
    // once, because look-ups go through the index afresh and earlier results are not remembered
    // per child.
    child.Bind<Counter>().AsSingle();
    EXPECT_TRUE(child.HasLocalBinding<Counter>());
    EXPECT_NE(child.Resolve<Counter>(), parent.Resolve<Counter>());

    Container grandChild(&child);
    EXPECT_EQ(grandChild.Resolve<Counter>(), child.Resolve<Counter>());
    EXPECT_EQ(grandChild.Resolve<IGreeter>(), parent.Resolve<IGreeter>());
    EXPECT_FALSE(parent.HasBinding<IOther>());
    EXPECT_EQ(grandChild.TryResolve<IOther>(), nullptr);

    // ResolveAll: local first, then parents.
    parent.Bind<IGreeter>().To<Greeter>().AsCached();
    child.Bind<IGreeter>().To<Greeter>().AsCached();
    const std::vector<IGreeter*> all = child.ResolveAll<IGreeter>();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], child.ResolveAll<IGreeter>()[0]);
    EXPECT_NE(all[0], all[1]);
    EXPECT_EQ(all[1], parent.ResolveAll<IGreeter>()[0]);
}

TEST(ContainerBindings, ContainerResolvesItselfAndAmbiguityIsAnError) {
    Container c;
    // No Bind was called: a container offers itself as a service.
    EXPECT_EQ(c.Resolve<Container>(), &c);
    EXPECT_TRUE(c.HasBinding<Container>());
    c.Bind<IGreeter>().To<Greeter>();
    c.Bind<IGreeter>().To<Greeter>();
    // The message carries the count of matches in that one container, here 2. ResolveAll accepts
    // the same two bindings.
    const std::string msg = ErrorOf([&] { c.Resolve<IGreeter>(); });
    EXPECT_NE(msg.find("2 bindings match"), std::string::npos) << msg;
    EXPECT_EQ(c.ResolveAll<IGreeter>().size(), 2u);
}

// --- sources ----------------------------------------------------------------------------------------

struct Tracked {
    static constexpr std::string_view kTypeName = "Test.Tracked";
    explicit Tracked(std::string n) : name(std::move(n)) { Journal().push_back("make " + name); }
    ~Tracked() { Journal().push_back("delete " + name); }
    // Found by its presence: the class does not derive from IDisposable, yet the test below
    // expects the call.
    void Dispose() { Journal().push_back("dispose " + name); }
    std::string name;
};

// The return type of the method decides who deletes the result: a unique_ptr hands it to the
// container, a shared_ptr shares it, and a raw pointer leaves it with the caller. The variable
// external is still alive when the journal is compared, so its deletion is not in the expected
// list.
TEST(ContainerSources, FromMethodOwnershipFollowsTheReturnType) {
    Journal().clear();
    Tracked external("external");
    auto shared = std::make_shared<Tracked>("shared");
    std::weak_ptr<Tracked> sharedWeak = shared;
    {
        Container c;
        Container* seen = nullptr;
        c.Bind<Tracked>()
            .FromMethod([&seen](Container& cc) {
                seen = &cc;
                return std::make_unique<Tracked>("owned");
            })
            .AsSingle();
        // A source that returns null is an error at resolution, and the message names the
        // contract.
        c.Bind<Counter>().FromMethod([] { return static_cast<Counter*>(nullptr); });
        Container raw;
        raw.Bind<Tracked>().FromMethod([&external] { return &external; });
        Container keeps;
        keeps.Bind<Tracked>().FromMethod([s = shared] { return s; }).AsSingle();

        EXPECT_EQ(c.Resolve<Tracked>()->name, "owned");
        EXPECT_EQ(seen, &c);
        EXPECT_EQ(raw.Resolve<Tracked>(), &external);
        EXPECT_EQ(keeps.Resolve<Tracked>(), shared.get());
        // The lambda captured its own copy of the pointer, so dropping the local one leaves the
        // object alive.
        shared.reset();
        EXPECT_FALSE(sharedWeak.expired());  // the container keeps a share

        const std::string msg = ErrorOf([&] { c.Resolve<Counter>(); });
        EXPECT_NE(msg.find("Test.Counter"), std::string::npos) << msg;
    }
    EXPECT_TRUE(sharedWeak.expired());
    // Only the unique_ptr result was disposed and deleted by its container; the raw one is untouched.
    // keeps (declared last) goes first and lets the shared one go.
    const std::vector<std::string> expected{"make external", "make shared",   "make owned",
                                            "delete shared", "dispose owned", "delete owned"};
    EXPECT_EQ(Journal(), expected);
}

// A null instance is reported when it is bound, without a throw. Once the engine object is
// destroyed its binding still exists but reads as empty: TryResolve gives null, and Resolve throws
// a message different from that for a missing binding.
TEST(ContainerSources, InstanceBindingsAreNotOwnedAndDeadEngineObjectsReadAsMissing) {
    Engine::Runtime runtime;
    Engine::LogCapture log;
    Container c;
    Engine::GameObject* go = Engine::GameObject::Create("held");
    c.Bind<Engine::GameObject>().FromInstance(go);
    c.Bind<Counter>().FromInstance(static_cast<Counter*>(nullptr));
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "Test.Counter is bound to a null instance"));

    EXPECT_EQ(c.Resolve<Engine::GameObject>(), go);
    Engine::DestroyImmediate(go);
    EXPECT_EQ(c.TryResolve<Engine::GameObject>(), nullptr);
    EXPECT_NE(ErrorOf([&] { c.Resolve<Engine::GameObject>(); }).find("missing or destroyed"), std::string::npos);
    EXPECT_EQ(c.TryResolve<Counter>(), nullptr);
    EXPECT_TRUE(c.ResolveAll<Counter>().empty());
}

// An interface bound without a target has nothing to create from. It declares no kTypeName, so its
// name comes from the registry or the demangler, and the test searches for a part of the message
// rather than comparing it whole.
TEST(ContainerSources, AbstractBindingWithoutSourceNamesTheType) {
    Container c;
    c.Bind<IGreeter>().AsSingle();
    const std::string msg = ErrorOf([&] { c.Resolve<IGreeter>(); });
    EXPECT_NE(msg.find("has no source"), std::string::npos) << msg;
    EXPECT_NE(msg.find("IGreeter"), std::string::npos) << msg;
}

// --- construction-time injection ---------------------------------------------------------------------

struct Settings {
    static constexpr std::string_view kTypeName = "Test.Settings";
    int level = 3;
};

// Takes services both ways: ConstructorArgs lists what the constructor gets, and Construct is
// called afterwards on the finished object. The separate settings fields let the test check both
// paths.
struct Consumer {
    static constexpr std::string_view kTypeName = "Test.Consumer";
    using ConstructorArgs = Inject::Types<Settings&, Counter*>;
    Consumer(Settings& s, Counter* c) : settings(&s), counter(c) {}
    // Covers the parameter forms in one call: a const reference, a pointer, a vector that collects
    // the bindings of a type, and the container itself.
    void Construct(const Settings& s, IGreeter* g, std::vector<IGreeter*> all, Container& c) {
        constructSettings = &s;
        greeter = g;
        greeterCount = all.size();
        container = &c;
    }
    Settings* settings;
    Counter* counter;
    const Settings* constructSettings = nullptr;
    IGreeter* greeter = nullptr;
    std::size_t greeterCount = 0;
    Container* container = nullptr;
};

TEST(ContainerInjection, ConstructorArgsAndConstructReceiveResolvedServices) {
    Settings settings;
    Container c;
    c.Bind<Settings>().FromInstance(&settings);
    c.Bind<Counter>().AsSingle();
    c.Bind<IGreeter>().To<Greeter>().AsSingle();
    c.Bind<Consumer>().AsTransient();
    Consumer* x = c.Resolve<Consumer>();
    EXPECT_EQ(x->settings, &settings);
    EXPECT_EQ(x->counter, c.Resolve<Counter>());
    EXPECT_EQ(x->constructSettings, &settings);
    EXPECT_EQ(x->greeter, c.Resolve<IGreeter>());
    EXPECT_EQ(x->greeterCount, 1u);
    EXPECT_EQ(x->container, &c);

    // Inject on an existing object and Instantiate (owned by the container).
    Consumer manual(settings, nullptr);
    // Inject works on an object the container did not make, so the constructor arguments stay as
    // passed and Construct alone fills in the greeter.
    c.Inject(manual);
    EXPECT_EQ(manual.greeter, c.Resolve<IGreeter>());
    Consumer* made = c.Instantiate<Consumer>();
    EXPECT_EQ(made->counter, c.Resolve<Counter>());
}

struct First {
    static constexpr std::string_view kTypeName = "Test.First";
    First() { Journal().push_back("First"); }
};
struct Second {
    static constexpr std::string_view kTypeName = "Test.Second";
    Second() { Journal().push_back("Second"); }
};
struct Third {
    static constexpr std::string_view kTypeName = "Test.Third";
    Third() { Journal().push_back("Third"); }
};
// Has no binding of its own; it is filled through Inject on a local object.
struct NeedsThree {
    void Construct(First*, Second&, Third*) {}
};

// C++ does not fix the order in which function arguments are evaluated, so left to right has to be
// ensured by the container. The constructors write to the journal, which makes the order visible.
TEST(ContainerInjection, ArgumentsResolveLeftToRight) {
    Journal().clear();
    Container c;
    c.Bind<First>();
    c.Bind<Second>();
    c.Bind<Third>();
    NeedsThree n;
    c.Inject(n);
    const std::vector<std::string> expected{"First", "Second", "Third"};
    EXPECT_EQ(Journal(), expected);
}

// --- errors: cycles and missing bindings -----------------------------------------------------------------

struct CycB;
// Forms a loop with CycB through Construct. A forward declaration is enough because just a pointer
// is taken.
struct CycA {
    static constexpr std::string_view kTypeName = "A";
    void Construct(CycB*) {}
};
struct CycB {
    static constexpr std::string_view kTypeName = "B";
    void Construct(CycA*) {}
};
struct CtorCycB;
// This loop of three runs through constructors, so none of its objects can be finished. The last
// link takes a reference, the others pointers.
struct CtorCycA {
    static constexpr std::string_view kTypeName = "CtorA";
    using ConstructorArgs = Inject::Types<CtorCycB*>;
    explicit CtorCycA(CtorCycB*) {}
};
struct CtorCycC;
struct CtorCycB {
    static constexpr std::string_view kTypeName = "CtorB";
    using ConstructorArgs = Inject::Types<CtorCycC*>;
    explicit CtorCycB(CtorCycC*) {}
};
struct CtorCycC {
    static constexpr std::string_view kTypeName = "CtorC";
    using ConstructorArgs = Inject::Types<CtorCycA&>;
    explicit CtorCycC(CtorCycA&) {}
};
struct SelfNeed {
    static constexpr std::string_view kTypeName = "Self";
    void Construct(SelfNeed*) {}
};
struct Missing {
    static constexpr std::string_view kTypeName = "Test.Missing";
};
struct NeedsMissing {
    static constexpr std::string_view kTypeName = "Test.NeedsMissing";
    void Construct(Missing*) {}
};
struct Outer {
    static constexpr std::string_view kTypeName = "Test.Outer";
    void Construct(NeedsMissing*) {}
};

// Tracing the first case: creating A pushes a frame, its Construct asks for B, which pushes
// another, and B asks for A again. A's slot is still empty, so a third creation starts, meets its
// own key at index 0 and throws "A -> B -> A". Transient bindings have no slot and are recognized
// by the binding itself.
TEST(ContainerErrors, CyclesNameThePathForEveryScope) {
    struct Case {
        const char* what;
        std::function<void(Container&)> bind;
        std::function<void(Container&)> resolve;
        std::string path;
    };
    const std::vector<Case> cases{
        {"construct cycle, singles", [](Container& c) { c.Bind<CycA>().AsSingle(); c.Bind<CycB>().AsSingle(); },
         [](Container& c) { c.Resolve<CycA>(); }, "A -> B -> A"},
        {"construct cycle, transients", [](Container& c) { c.Bind<CycA>(); c.Bind<CycB>(); },
         [](Container& c) { c.Resolve<CycB>(); }, "B -> A -> B"},
        {"constructor cycle of three",
         [](Container& c) { c.Bind<CtorCycA>().AsSingle(); c.Bind<CtorCycB>(); c.Bind<CtorCycC>().AsCached(); },
         [](Container& c) { c.Resolve<CtorCycA>(); }, "CtorA -> CtorB -> CtorC -> CtorA"},
        {"self", [](Container& c) { c.Bind<SelfNeed>(); }, [](Container& c) { c.Resolve<SelfNeed>(); },
         "Self -> Self"},
        {"through a method",
         [](Container& c) {
             c.Bind<CycA>().FromMethod([](Container& cc) {
                 // Runs inside the frame of CycA, so a look-up made by hand in a method is tracked
                 // like an injected argument. It throws, and the return below is not reached.
                 cc.Resolve<CycB>();
                 return std::make_unique<CycA>();
             });
             c.Bind<CycB>().AsSingle();
         },
         [](Container& c) { c.Resolve<CycA>(); }, "A -> B -> A"},
    };
    for (const Case& k : cases) {
        Container c;
        k.bind(c);
        const std::string msg = ErrorOf([&] { k.resolve(c); });
        EXPECT_EQ(msg, "Inject: circular dependency: " + k.path) << k.what;
        // The stack unwound: an unrelated resolution afterwards reports no stale path.
        c.Bind<Counter>();
        // A frame left behind by the error would not belong to a running creation and could raise
        // a false cycle later.
        EXPECT_NO_THROW(c.Resolve<Counter>()) << k.what;
    }
}

TEST(ContainerErrors, MissingBindingNamesTheTypeAndWhoNeededIt) {
    Container c;
    EXPECT_EQ(ErrorOf([&] { c.Resolve<Missing>(); }), "Inject: no binding for Test.Missing");
    c.Bind<NeedsMissing>();
    c.Bind<Outer>();
    // Two creations are open when the look-up fails, Outer and within it NeedsMissing, so both
    // appear, outermost first. The direct look-up above had none and its message has no suffix.
    EXPECT_EQ(ErrorOf([&] { c.Resolve<Outer>(); }),
              "Inject: no binding for Test.Missing (needed by Test.Outer -> Test.NeedsMissing)");
    EXPECT_EQ(c.TryResolve<Missing>(), nullptr);
    // TryResolve only forgives the top level: a missing dependency still throws.
    EXPECT_NE(ErrorOf([&] { c.TryResolve<Outer>(); }).find("no binding for Test.Missing"), std::string::npos);
    // A failed single is retried (nothing half-made is kept).
    c.Bind<Missing>();
    // The binding added a moment ago is enough: the failed attempts left nothing behind that
    // blocks a new one.
    EXPECT_NE(c.Resolve<Outer>(), nullptr);
}

// --- lifetime -------------------------------------------------------------------------------------

struct DisposeA {
    void Dispose() { Journal().push_back("dispose A"); }
    ~DisposeA() { Journal().push_back("delete A"); }
};
// Throws from Dispose on purpose, to show that the remaining objects are still disposed and
// deleted and that the error ends up in the log.
struct DisposeB : Inject::IDisposable {
    void Construct(DisposeA*) { Journal().push_back("make B"); }
    void Dispose() override {
        Journal().push_back("dispose B");
        throw std::runtime_error("B failed to dispose");
    }
    ~DisposeB() override { Journal().push_back("delete B"); }
};
// Has no Dispose, so it appears in the journal only when it is deleted.
struct NoDispose {
    ~NoDispose() { Journal().push_back("delete C"); }
};

// The objects are completed in the order C, A, B. Going backwards, B and A are disposed and C is
// passed over; then B, A and C are deleted. A still exists while B is disposed, which matters
// because B depends on it.
TEST(ContainerLifetime, OwnedObjectsAreDisposedThenDeletedInReverseCreationOrder) {
    Engine::Runtime runtime;
    Engine::LogCapture log;
    Journal().clear();
    {
        Container c;
        c.Bind<DisposeA>().AsSingle();
        c.Bind<DisposeB>().AsSingle();
        c.Bind<NoDispose>().AsSingle();
        c.Resolve<NoDispose>();
        c.Resolve<DisposeB>();  // creates A during B's Construct: A completes first
    }
    const std::vector<std::string> expected{"make B",   "dispose B", "dispose A",
                                            "delete B", "delete A",  "delete C"};
    EXPECT_EQ(Journal(), expected);
    EXPECT_TRUE(log.Contains(Engine::LogType::Exception, "B failed to dispose"));
}

// --- roots, tickables, initializables ----------------------------------------------------------------

struct Lazy {
    static inline int made = 0;
    Lazy() { ++made; }
};
// Records both a count and a journal entry: the count shows it was made once, the entry shows
// when.
struct Eager {
    static inline int made = 0;
    Eager() {
        ++made;
        Journal().push_back("eager");
    }
};
struct Init : Inject::IInitializable {
    using Interfaces = Inject::Types<Inject::IInitializable>;
    void Initialize() override { Journal().push_back("init"); }
};

// Init is bound before Eager and is created first, yet its entry comes second, because Initialize
// waits until the roots exist. The plain single is neither eager, ticking nor initializable, so
// ResolveRoots passes it by.
TEST(ContainerRoots, NonLazyAndInitializablesAreMadeAtResolveRootsOnce) {
    Journal().clear();
    Lazy::made = 0;
    Eager::made = 0;
    Container c;
    c.Bind<Lazy>().AsSingle();
    c.BindInterfacesAndSelfTo<Init>().AsSingle();
    c.Bind<Eager>().AsSingle().NonLazy();
    EXPECT_EQ(Eager::made, 0);
    c.ResolveRoots();
    EXPECT_EQ(Eager::made, 1);
    EXPECT_EQ(Lazy::made, 0);
    // Initialize runs after every root was made.
    const std::vector<std::string> expected{"eager", "init"};
    EXPECT_EQ(Journal(), expected);
    // The roots are marked as done, so a second call creates nothing and does not initialize
    // again.
    c.ResolveRoots();
    EXPECT_EQ(Eager::made, 1);
    EXPECT_EQ(Journal().size(), 2u);
    // A transient non-lazy binding added later is made by the next call.
    c.Bind<Lazy>().NonLazy();
    c.ResolveRoots();
    EXPECT_EQ(Lazy::made, 1);
}

struct TickLog : Inject::ITickable {
    using Interfaces = Inject::Types<Inject::ITickable>;
    explicit TickLog(std::string n = "") : name(std::move(n)) {}
    void Tick() override {
        // Written before the throw, so a failing tick still leaves its name in the journal.
        Journal().push_back(name);
        if (fail) throw std::runtime_error("tick failed: " + name);
    }
    std::string name;
    bool fail = false;
};
struct TickA : TickLog {
    TickA() : TickLog("A") {}
};
struct TickB : TickLog {
    TickB() : TickLog("B") {}
};
struct TickC : TickLog {
    TickC() : TickLog("C") {}
};

// B is bound before A, so B ticks first although A is resolved earlier: before ResolveRoots a
// resolution does not register a tickable, and the registration goes by binding order anyway.
TEST(ContainerTickables, TickInBindingOrderEachFrameUntilTheContainerDies) {
    Engine::Runtime runtime;
    Engine::LogCapture log;
    Journal().clear();
    auto c = std::make_unique<Container>();
    c->BindInterfacesAndSelfTo<TickB>().AsSingle();
    c->Bind<Inject::ITickable, TickA>().To<TickA>().AsSingle();
    c->Resolve<TickA>();  // resolved early: still ticks in binding order (B first)
    c->ResolveRoots();
    runtime.Step();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"B", "A"}));

    // A failing tickable is logged; the others still tick.
    c->Resolve<TickB>()->fail = true;
    // A tickable bound after ResolveRoots ticks once resolved.
    c->BindInterfacesAndSelfTo<TickC>().AsSingle();
    // TickC is bound but has no instance yet, so this frame ticks B and A alone. B throws after
    // writing its name, and A follows all the same.
    runtime.Step();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"B", "A", "B", "A"}));
    EXPECT_TRUE(log.Contains(Engine::LogType::Exception, "tick failed: B"));
    // The roots are already resolved, so creating the instance registers it directly. It was bound
    // last and therefore ticks last.
    c->Resolve<TickC>();
    c->Resolve<TickB>()->fail = false;
    Journal().clear();
    runtime.Step();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"B", "A", "C"}));

    // The tick state goes with the container. The engine hook is still registered, finds the state
    // gone on the next frame and removes itself.
    c.reset();
    Journal().clear();
    runtime.RunFrames(3);
    EXPECT_TRUE(Journal().empty());
}

struct Killer : Inject::ITickable {
    using Interfaces = Inject::Types<Inject::ITickable>;
    // Points at the test's own unique_ptr, so Tick can destroy the container that owns this
    // object. After that reset no member may be touched.
    std::unique_ptr<Container>* owner = nullptr;
    void Tick() override {
        Journal().push_back("killer");
        owner->reset();  // destroys the container (and this object) mid-pass
    }
};

// Killer is bound first, so TickA would be next in the same pass. The destructor sets the stop
// flag, the hook's local share keeps the tick state alive, and the loop ends before reaching the
// deleted TickA. The second Step shows that later frames stay quiet too.
TEST(ContainerTickables, DestroyingTheContainerDuringATickStopsThePass) {
    Engine::Runtime runtime;
    Journal().clear();
    auto c = std::make_unique<Container>();
    c->BindInterfacesAndSelfTo<Killer>().AsSingle();
    c->BindInterfacesAndSelfTo<TickA>().AsSingle();
    c->Resolve<Killer>()->owner = &c;
    c->ResolveRoots();
    runtime.Step();
    runtime.Step();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"killer"}));
}

// --- factories ----------------------------------------------------------------------------------------

struct Enemy {
    static constexpr std::string_view kTypeName = "Test.Enemy";
    Enemy() = default;
    explicit Enemy(int hp) : health(hp) {}
    void Construct(Counter* c) { counter = c; }
    int health = 1;
    Counter* counter = nullptr;
};
struct EnemyFactory : Inject::PlaceholderFactory<Enemy, int> {};
struct PlainEnemyFactory : Inject::PlaceholderFactory<Enemy> {};

// A factory written by hand that is itself injected. The sum it applies to hp makes its products
// differ from those of the default source.
struct CustomEnemyFactory : Inject::IFactory<Enemy, int> {
    void Construct(Container& c, Counter* counter) {
        container = &c;
        seenCounter = counter;
    }
    Enemy* Create(int hp) override {
        // For Create(2) this passes 20 to the constructor, and the next line raises it to 21.
        Enemy* e = container->Instantiate<Enemy>(hp * 10);
        e->health += 1;
        return e;
    }
    Container* container = nullptr;
    Counter* seenCounter = nullptr;
};

// Each block uses a fresh child container, because binding the same factory twice in one container
// would make its look-up ambiguous. The counter lives in the shared parent, so the comparisons
// also show that products are injected through the parent.
TEST(ContainerFactories, PlaceholderFactoriesUseTheirBoundSource) {
    Container c;
    c.Bind<Counter>().AsSingle();
    {
        Container sub(&c);
        sub.BindFactory<EnemyFactory>();  // default: new Enemy(params...), injected
        EnemyFactory* f = sub.Resolve<EnemyFactory>();
        // The factory itself is kept, while its Create makes a new enemy on each call, as the last
        // check of this block shows.
        EXPECT_EQ(sub.Resolve<EnemyFactory>(), f);
        Enemy* e = f->Create(4);
        EXPECT_EQ(e->health, 4);
        EXPECT_EQ(e->counter, c.Resolve<Counter>());
        EXPECT_NE(f->Create(4), e);
    }
    {
        Container sub(&c);
        sub.BindFactory<EnemyFactory>().FromFactory<CustomEnemyFactory>();
        Enemy* e = sub.Resolve<EnemyFactory>()->Create(2);
        EXPECT_EQ(e->health, 21);
        EXPECT_EQ(e->counter, c.Resolve<Counter>());
    }
    {
        Container sub(&c);
        int calls = 0;
        // Receives the container ahead of the factory's own parameter; Create(1) gives 1 + 100 =
        // 101.
        sub.BindFactory<EnemyFactory>().FromMethod([&calls](Container& cc, int hp) {
            ++calls;
            return cc.Instantiate<Enemy>(hp + 100);
        });
        EXPECT_EQ(sub.Resolve<EnemyFactory>()->Create(1)->health, 101);
        EXPECT_EQ(calls, 1);
    }
    {
        Container sub(&c);
        sub.BindFactory<PlainEnemyFactory>();
        // Without parameters the default constructor is used, which leaves health at its initial
        // 1.
        EXPECT_EQ(sub.Resolve<PlainEnemyFactory>()->Create()->health, 1);
    }
    // A factory made outside BindFactory has no source.
    EnemyFactory loose;
    EXPECT_NE(ErrorOf([&] { loose.Create(1); }).find("has no source"), std::string::npos);
}

struct CounterFactory : Inject::IFactory<Counter> {
    static inline int factoriesMade = 0;
    CounterFactory() { ++factoriesMade; }
    Counter* Create() override { return container->Instantiate<Counter>(); }
    void Construct(Container& c) { container = &c; }
    Container* container = nullptr;
};

// The transient scope applies to the product, not to the factory: two look-ups give two counters
// from one CounterFactory.
TEST(ContainerFactories, FromFactoryMakesOneCustomFactoryPerBinding) {
    CounterFactory::factoriesMade = 0;
    Container c;
    c.Bind<Counter>().FromFactory<CounterFactory>().AsTransient();
    Counter* a = c.Resolve<Counter>();
    Counter* b = c.Resolve<Counter>();
    EXPECT_NE(a, b);
    EXPECT_EQ(CounterFactory::factoriesMade, 1);
}

// --- installers ------------------------------------------------------------------------------------------

struct FirstInstaller : Inject::Installer<FirstInstaller> {
    void InstallBindings() override {
        Journal().push_back("first");
        container().Bind<Settings>().AsSingle();
    }
};
// Needs Settings in its constructor, so it can be installed only after something has bound them.
struct SecondInstaller : Inject::Installer<SecondInstaller> {
    using ConstructorArgs = Inject::Types<Settings&>;
    explicit SecondInstaller(Settings& s) : settings(&s) {}
    void InstallBindings() override {
        // Reads the injected settings, whose default level is 3, so the journal shows "second
        // level 3".
        Journal().push_back("second level " + std::to_string(settings->level));
        container().Bind<Counter>().AsSingle();
    }
    Settings* settings;
};
// Not derived from Installer: a static Install that takes the container is enough for
// Container::Install.
struct StaticOnly {
    static void Install(Container& c) {
        Journal().push_back("static");
        c.Bind<IGreeter>().To<Greeter>().AsSingle();
    }
};

TEST(ContainerInstallers, PlainInstallersRunInOrderWithInjection) {
    Journal().clear();
    Container c;
    FirstInstaller::Install(c);
    SecondInstaller::Install(c);  // its constructor receives what the first bound
    c.Install<StaticOnly>();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"first", "second level 3", "static"}));
    EXPECT_TRUE(c.HasBinding<Counter>());
    EXPECT_TRUE(c.HasBinding<IGreeter>());

    // Created by hand and not run through a container, so nothing has set its container, and
    // asking for it throws.
    FirstInstaller detached;
    EXPECT_NE(ErrorOf([&] { detached.container(); }).find("not attached"), std::string::npos);
}

}  // namespace

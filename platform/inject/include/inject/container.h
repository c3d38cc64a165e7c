#pragma once
// Dependency-injection container: fluent bindings, scopes, parent look-up, construction-time injection,
// cycle detection, tickables and factories.
//
// Conventions (C++ has no reflection, so types declare what the container needs):
//  - Injection method: a public, non-overloaded member `Construct(Args...)` (it may be inherited; only the
//    most derived one is called, so a derived Construct should forward to its base's). It is found by
//    taking its address; a private or overloaded Construct fails the build (final classes excepted).
//    Parameters: `X*`, `X&`, `const X&` (resolve X), `Engine::Ref<X>`, `std::vector<X*>` (ResolveAll),
//    and `Container&` / `Container*` (the container doing the injection).
//  - Injected constructor: `using ConstructorArgs = Inject::Types<Settings&, Tracker*>;` makes FromNew
//    and Instantiate call `T(Settings&, Tracker*)`; otherwise T's default constructor is used.
//  - Interfaces: `using Interfaces = Inject::Types<ITickable, IFoo>;` lists what BindInterfacesTo and
//    BindInterfacesAndSelfTo bind a type under.
//  - Components found on game objects (scene objects, template copies) are injected by their dynamic type,
//    which must be registered: automatically when the container sees the type statically (bindings,
//    FromComponentInNewPrefab<T>, Inject(T&)), or with RegisterInjectable<T>() / HX_INJECTABLE(T).
//    A copy whose exact type is unregistered uses the most derived registered base it converts to.
//
// Ownership: the container owns what it creates itself (FromNew, Instantiate, FromMethod returning a
// unique_ptr) and deletes it in reverse creation order, after calling every owned object's Dispose()
// (a member `void Dispose()`, e.g. from IDisposable) in that order. FromInstance and FromMethod returning a
// raw pointer leave ownership with the caller; engine components and objects belong to the engine and are
// held weakly (a destroyed one reads as absent).
//
// Scopes: AsTransient (default) makes one per request; AsCached keeps one per binding statement; AsSingle
// keeps one per container and concrete type for FromNew bindings (several statements binding the same
// concrete type with FromNew share it), and one per statement for the other sources.
//
// Cycles: every creation pushes onto a resolution stack; meeting a binding already being created throws
// InjectError "Inject: circular dependency: A -> B -> A" (constructor and Construct cycles alike).
//
// Tickables: bindings under ITickable are created at ResolveRoots (with the NonLazy ones) and ticked once a
// frame in the engine loop's Update hooks, in binding order, until the container is destroyed. A tickable
// single bound after ResolveRoots starts ticking when first resolved. Exceptions thrown by Tick are logged.
//
// Threading: main thread only. Bindings may be added at any time, also from inside a resolution.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/gameobject.h"
#include "engine/object.h"
#include "engine/template.h"
#include "inject/types.h"

namespace Inject {

class Container;
class InstallerBase;
class ComponentInstaller;

/// Per-frame work driven by a container (see the header comment).
class ITickable {
public:
    virtual ~ITickable() = default;
    /// Called once a frame on the main loop.
    virtual void Tick() = 0;
};

/// Called once, in binding order, at the end of the container's ResolveRoots.
class IInitializable {
public:
    virtual ~IInitializable() = default;
    virtual void Initialize() = 0;
};

/// Clean-up hook for objects the container owns (called before deletion, reverse creation order).
class IDisposable {
public:
    virtual ~IDisposable() = default;
    virtual void Dispose() = 0;
};

/// A factory of TValue taking TParams. Custom factories implement it; what Create returns is owned by
/// the factory, the engine (components) or the container (objects made with Container::Instantiate).
template <class TValue, class... TParams>
class IFactory {
public:
    virtual ~IFactory() = default;
    virtual TValue* Create(TParams... params) = 0;
};

enum class Scope : std::uint8_t { Transient, Single, Cached };

/// Order of the tick hook among the engine's Update-phase hooks.
inline constexpr int kTickHookOrder = 0;

namespace detail {

template <class>
inline constexpr bool kAlwaysFalse = false;

template <class T>
inline constexpr bool kIsComponent = std::is_base_of_v<Engine::Component, T>;

template <class T>
struct IsTypes : std::false_type {};
template <class... A>
struct IsTypes<Types<A...>> : std::true_type {};

template <class T>
concept HasConstructorArgs = requires { typename T::ConstructorArgs; } && IsTypes<typename T::ConstructorArgs>::value;
template <class T>
concept HasConstruct = requires { &T::Construct; };
// Detects a member named Construct whatever its access or overloads: joined with a probe that declares one
// too, the name becomes ambiguous. Lets a Construct the container cannot call fail the build instead of
// being skipped silently. (Final classes cannot be probed.)
struct ConstructProbe {
    void Construct();
};
template <class T>
struct ConstructProbeJoin : T, ConstructProbe {};
template <class T>
concept NamesConstruct = std::is_class_v<T> && !std::is_final_v<T> && !requires { &ConstructProbeJoin<T>::Construct; };
template <class T>
concept HasInterfaces = requires { typename T::Interfaces; } && IsTypes<typename T::Interfaces>::value;
template <class T>
concept HasDispose = requires(T& t) { t.Dispose(); };

template <class T, class L>
struct ConstructibleFrom : std::false_type {};
template <class T, class... P>
struct ConstructibleFrom<T, Types<P...>> : std::bool_constant<std::is_constructible_v<T, P...>> {};

/// True when FromNew / Instantiate can make a T.
template <class T>
constexpr bool CanNew() {
    if constexpr (!std::is_class_v<T> || std::is_abstract_v<T> || kIsComponent<T>) {
        return false;
    } else if constexpr (HasConstructorArgs<T>) {
        return ConstructibleFrom<T, typename T::ConstructorArgs>::value;
    } else {
        return std::is_default_constructible_v<T>;
    }
}

/// A created object as the container keeps it: the concrete pointer plus, for engine objects, liveness.
struct Instance {
    void* ptr = nullptr;
    std::weak_ptr<Engine::LifeToken> life;
    bool watched = false;
    bool Alive() const { return ptr != nullptr && (!watched || !life.expired()); }
};

template <class C>
Instance MakeInstance(C* p) {
    Instance i;
    i.ptr = const_cast<void*>(static_cast<const void*>(p));
    if (p) {
        if (const Engine::Object* o = Engine::detail::AsObject(p)) {
            i.watched = true;
            i.life = o->lifeToken();
        }
    }
    return i;
}

using Upcast = void* (*)(void*);
template <class From, class To>
void* UpcastFn(void* p) {
    return static_cast<void*>(static_cast<To*>(static_cast<From*>(p)));
}

struct Slot {
    Instance inst;
};

struct ContractEntry {
    TypeId id = nullptr;
    NameFn name = nullptr;
    Upcast upcast = nullptr;
};

enum class Source : std::uint8_t { None, New, Instance, Method, Prefab, Factory };

struct Binding {
    std::size_t order = 0;
    std::vector<ContractEntry> contracts;
    TypeId concrete = nullptr;
    NameFn concreteName = nullptr;
    Scope scope = Scope::Transient;
    Source source = Source::None;
    std::function<Instance(Container&)> create;  // makes and injects one instance
    std::shared_ptr<Slot> slot;                  // the kept instance (single, cached, instance)
    std::shared_ptr<void> keep;                  // shares a FromInstance(shared_ptr)
    int tickContract = -1;
    int initContract = -1;
    bool nonLazy = false;
    bool rootsDone = false;
    bool ticking = false;
};

template <class C, class... Cs, std::size_t... I>
void SetConcreteImpl(Binding& b, std::index_sequence<I...>) {
    static_assert((std::is_convertible_v<C*, Cs*> && ...), "Inject: the concrete type must derive from every bound type");
    b.concrete = TypeIdOf<C>();
    b.concreteName = &TypeName<C>;
    ((b.contracts[I].upcast = &UpcastFn<C, Cs>), ...);
}
template <class C, class... Cs>
void SetConcrete(Binding& b) {
    SetConcreteImpl<C, Cs...>(b, std::index_sequence_for<Cs...>{});
}

// --- argument resolution for Construct and injected constructors ---
template <class T>
T* ResolveFor(Container& c);
template <class T>
std::vector<T*> ResolveAllFor(Container& c);

template <class A, class Bare = std::remove_cvref_t<A>>
struct Arg {
    static_assert(std::is_reference_v<A>,
                  "Inject: injected parameters must be X*, X&, const X&, Engine::Ref<X> or std::vector<X*>");
    using Holder = Bare*;
    static Holder Get(Container& c) { return ResolveFor<Bare>(c); }
    static A Pass(Holder h) { return static_cast<A>(*h); }
};
template <class A, class X>
struct Arg<A, X*> {
    using Holder = X*;
    static Holder Get(Container& c) { return ResolveFor<std::remove_const_t<X>>(c); }
    static X* Pass(Holder h) { return h; }
};
template <class A, class X>
struct Arg<A, Engine::Ref<X>> {
    using Holder = Engine::Ref<X>;
    static Holder Get(Container& c) { return Engine::Ref<X>(ResolveFor<X>(c)); }
    static const Holder& Pass(const Holder& h) { return h; }
};
template <class A, class X>
struct Arg<A, std::vector<X*>> {
    using Holder = std::vector<X*>;
    static Holder Get(Container& c) { return ResolveAllFor<X>(c); }
    static const Holder& Pass(const Holder& h) { return h; }
};

template <class T, class Fn, class... A>
void CallWithResolved(Container& c, T& obj, Fn fn) {
    // Braced initialisation resolves the arguments left to right (deterministic creation order).
    std::tuple<typename Arg<A>::Holder...> held{Arg<A>::Get(c)...};
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (obj.*fn)(Arg<A>::Pass(std::get<I>(held))...);
    }(std::index_sequence_for<A...>{});
}
template <class T, class C, class R, class... A>
void InvokeConstruct(Container& c, T& obj, R (C::*fn)(A...)) {
    CallWithResolved<T, R (C::*)(A...), A...>(c, obj, fn);
}
template <class T, class C, class R, class... A>
void InvokeConstruct(Container& c, T& obj, R (C::*fn)(A...) noexcept) {
    CallWithResolved<T, R (C::*)(A...) noexcept, A...>(c, obj, fn);
}

/// Calls obj.Construct(...) with resolved arguments when T has one.
template <class T>
void InjectMembers(Container& c, T& obj) {
    if constexpr (HasConstruct<T>) {
        InvokeConstruct(c, obj, &T::Construct);
    } else {
        static_assert(!NamesConstruct<T>, "Inject: this type's Construct cannot be called: make it public and non-overloaded");
    }
}

template <class T, class... P>
std::unique_ptr<T> NewWithArgs(Container& c, Types<P...>) {
    std::tuple<typename Arg<P>::Holder...> held{Arg<P>::Get(c)...};
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return std::make_unique<T>(Arg<P>::Pass(std::get<I>(held))...);
    }(std::index_sequence_for<P...>{});
}

/// A new T: injected constructor (ConstructorArgs, when no explicit arguments are given) or T(args...),
/// then Construct. Not yet owned by anyone.
template <class T, class... A>
std::unique_ptr<T> MakeNew(Container& c, A&&... args) {
    static_assert(!kIsComponent<T>, "Inject: components are made by game objects, not by new");
    std::unique_ptr<T> p;
    if constexpr (sizeof...(A) == 0 && HasConstructorArgs<T>) {
        p = NewWithArgs<T>(c, typename T::ConstructorArgs{});
    } else {
        p = std::make_unique<T>(std::forward<A>(args)...);
    }
    InjectMembers(c, *p);
    return p;
}

// --- component injection by dynamic type ---
struct ComponentInjector {
    const std::type_info* type = nullptr;
    void (*inject)(Container&, Engine::Component&) = nullptr;
    bool (*matches)(Engine::Component&) = nullptr;
    void (*throwNull)() = nullptr;          // throws a null T* (for the base-class test)
    bool (*catches)(void (*)()) = nullptr;  // true when what the thrower throws converts to T*
};
void RegisterComponentInjector(const ComponentInjector& injector);
/// The injector for a component's dynamic type (exact, else the most derived registered base), or null.
const ComponentInjector* FindComponentInjector(Engine::Component& component);

template <class T>
void InjectComponentAs(Container& c, Engine::Component& comp) {
    if (T* t = dynamic_cast<T*>(&comp)) InjectMembers(c, *t);
}

void ReportNullInstance(const std::string& contractName);
void ReportMissingTemplate(const std::string& what);
void ReportMissingComponent(const std::string& typeName, Engine::GameObject& copy);
[[noreturn]] void ThrowNullFromMethod(const std::string& contractName);
[[noreturn]] void ThrowUnboundFactory(const std::string& factoryName);
[[noreturn]] void ThrowPrefabFailed(const std::string& typeName);

}  // namespace detail

/// Makes T's Construct reachable for components found by dynamic type. Idempotent; a type without a
/// Construct is ignored. Main thread, any time.
template <class T>
void RegisterInjectable() {
    static_assert(detail::kIsComponent<T>, "RegisterInjectable: T must be an engine component");
    static_assert(detail::HasConstruct<T> || !detail::NamesConstruct<T>,
                  "Inject: this type's Construct cannot be called: make it public and non-overloaded");
    if constexpr (detail::HasConstruct<T>) {
        static const bool once = [] {
            detail::ComponentInjector inj;
            inj.type = &typeid(T);
            inj.inject = &detail::InjectComponentAs<T>;
            inj.matches = [](Engine::Component& c) { return dynamic_cast<T*>(&c) != nullptr; };
            inj.throwNull = [] { throw static_cast<T*>(nullptr); };
            inj.catches = [](void (*thrower)()) {
                try {
                    thrower();
                } catch (T*) {
                    return true;
                } catch (...) {
                    return false;
                }
                return false;
            };
            detail::RegisterComponentInjector(inj);
            return true;
        }();
        (void)once;
    }
}

#define HX_INJECT_CONCAT2(a, b) a##b
#define HX_INJECT_CONCAT(a, b) HX_INJECT_CONCAT2(a, b)
/// Registers a component type for injection at start-up; place it in the type's .cpp file.
#define HX_INJECTABLE(Type)                                                                       \
    namespace {                                                                                   \
    [[maybe_unused]] const bool HX_INJECT_CONCAT(hxInjectable_, __LINE__) =                       \
        (::Inject::RegisterInjectable<Type>(), true);                                             \
    }

template <class TConcrete, class... TContracts>
class BindingBuilder;
template <class TFactory, class TValue, class TParams>
class FactoryBindingBuilderImpl;
/// Builder returned by Container::BindFactory.
template <class TFactory>
using FactoryBindingBuilder = FactoryBindingBuilderImpl<TFactory, typename TFactory::Value, typename TFactory::Params>;

class Container {
public:
    /// A container; look-ups that find nothing here continue in parent (which must outlive this one).
    explicit Container(Container* parent = nullptr);
    /// Stops the tickables, then disposes and deletes what it owns (reverse creation order). Must not be
    /// called from inside one of its own resolutions.
    ~Container();
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    /// The parent container, or nullptr.
    Container* parent() const { return parent_; }

    // --- bindings (callable at any time, also from inside a resolution) ---

    /// Starts a binding under one or more types. The concrete type defaults to the first one when it
    /// derives from all the others (made with FromNew when possible); otherwise To<C>() or a source names
    /// it. The returned builder refers to this container and may be kept only while it lives.
    template <class TFirst, class... TMore>
    BindingBuilder<TFirst, TFirst, TMore...> Bind();
    /// Binds T under itself and every type of T::Interfaces.
    template <class T>
    auto BindInterfacesAndSelfTo();
    /// Binds T under every type of T::Interfaces (not under T).
    template <class T>
    auto BindInterfacesTo();
    /// Binds a PlaceholderFactory subclass (one instance per container); choose its source on the builder.
    template <class TFactory>
    FactoryBindingBuilder<TFactory> BindFactory();

    // --- resolution (callable from inside Construct, factories and methods) ---

    /// The instance bound under T (created as its scope says), searching parents. Never null. Throws
    /// InjectError naming T when no binding exists, when several local bindings match, on a cycle, or
    /// when the bound instance is missing or destroyed.
    template <class T>
    T* Resolve();
    /// Like Resolve, but nullptr when nothing is bound under T (or the bound instance was destroyed).
    /// Errors while creating a bound instance still throw.
    template <class T>
    T* TryResolve();
    /// Every instance bound under T: this container's bindings in binding order, then the parents'.
    template <class T>
    std::vector<T*> ResolveAll();
    /// True when T is bound here or in a parent.
    template <class T>
    bool HasBinding() const;
    /// True when T is bound in this container itself.
    template <class T>
    bool HasLocalBinding() const;

    /// Creates the NonLazy bindings and the tickables (binding order, also those added meanwhile), starts
    /// ticking, then calls Initialize on every IInitializable binding. Bindings handled once are skipped
    /// by later calls.
    void ResolveRoots();

    // --- injection of existing objects ---

    /// Calls obj.Construct(...) with resolved arguments (a component by its dynamic type, when
    /// registered). Always injects, even when injected before.
    template <class T>
    void Inject(T& obj);
    /// Same for a pointer; null does nothing.
    template <class T>
    void Inject(T* obj) {
        if (obj) Inject(*obj);
    }
    /// Injects every component of go and of its descendants (inactive ones too), pre-order and in
    /// component order, skipping components this container injected already. Null or dead: nothing.
    void InjectGameObject(Engine::GameObject* go);
    /// Injects one component by its dynamic type (nothing when the type has no registered Construct).
    void InjectComponent(Engine::Component& component);

    /// A new T with injection (ConstructorArgs or T(args...), then Construct), owned by this container.
    template <class T, class... A>
    T* Instantiate(A&&... args);

    // --- template copies: every component of the copy is injected before anything in it wakes ---

    /// Copies a template (or a live object tree) under parent (null: root of the active scene) and injects
    /// the copy; params.beforeWake, if any, runs after the injection. The engine owns the copy. Null (error
    /// logged) when the original is missing. Callback-safe.
    Engine::GameObject* InstantiatePrefab(const Engine::Template* original, Engine::Transform* parent = nullptr);
    Engine::GameObject* InstantiatePrefab(const Engine::GameObject* original, Engine::Transform* parent = nullptr);
    Engine::GameObject* InstantiatePrefab(const Engine::Template* original, const Engine::InstantiateParams& params);
    Engine::GameObject* InstantiatePrefab(const Engine::GameObject* original, const Engine::InstantiateParams& params);
    /// Same, returning the first T of the copy (root first, then children depth first, inactive included).
    /// Null (error logged) when the original is missing or the copy has no T (the copy is then destroyed).
    template <class T, class TOriginal>
    T* InstantiatePrefabForComponent(const TOriginal* original, Engine::Transform* parent = nullptr);

    // --- installers ---

    /// Runs an installer: an InstallerBase subclass is made (with injection), attached to this container
    /// and its InstallBindings called; any other type must offer static Install(Container&).
    template <class TInstaller, class... A>
    void Install(A&&... args);
    /// Attaches a component installer to this container, injects it and runs its InstallBindings.
    void Install(ComponentInstaller& installer);

    /// Takes ownership of p (disposed and deleted with the container); returns it. Callback-safe.
    template <class T>
    T* Own(std::unique_ptr<T> p);

private:
    template <class, class...>
    friend class BindingBuilder;
    template <class, class, class>
    friend class FactoryBindingBuilderImpl;

    struct IndexEntry {
        detail::Binding* binding;
        std::uint32_t contract;
    };
    struct Owned {
        void* ptr;
        void (*dispose)(void*);
        void (*destroy)(void*);
    };
    struct TickState;

    detail::Binding& AddBinding(std::vector<detail::ContractEntry> contracts);
    void* ResolveRaw(TypeId id, NameFn name, bool required);
    void ResolveAllRaw(TypeId id, NameFn name, std::vector<void*>& out);
    bool HasBindingRaw(TypeId id, bool localOnly) const;
    detail::Instance ProduceInstance(detail::Binding& b, NameFn requested, bool required);
    detail::Slot& SlotFor(detail::Binding& b);
    void RegisterTickable(detail::Binding& b, const detail::Instance& inst);
    void OwnRaw(void* ptr, void (*dispose)(void*), void (*destroy)(void*));
    void RunInstaller(InstallerBase& installer);
    void MarkInjected(const Engine::Component& c);
    bool WasInjected(const Engine::Component& c) const;

    Container* parent_ = nullptr;
    std::vector<std::unique_ptr<detail::Binding>> bindings_;
    std::unordered_map<TypeId, std::vector<IndexEntry>> index_;
    std::unordered_map<TypeId, std::shared_ptr<detail::Slot>> singles_;  // AsSingle + FromNew, by concrete
    std::vector<Owned> owned_;
    std::unordered_set<int> injected_;  // instance ids of components injected through InjectGameObject
    std::shared_ptr<TickState> ticks_;
    bool rootsResolved_ = false;
    bool destroying_ = false;
};

/// Fluent builder returned by Container::Bind. Each call changes the binding at once; the last source and
/// the last scope set win.
template <class TConcrete, class... TContracts>
class BindingBuilder {
public:
    BindingBuilder(Container& c, detail::Binding& b) : c_(&c), b_(&b) {}

    /// Makes C (which must derive from every bound type) the concrete type, created with FromNew when
    /// possible.
    template <class C>
    BindingBuilder<C, TContracts...> To() {
        detail::SetConcrete<C, TContracts...>(*b_);
        if constexpr (detail::CanNew<C>()) {
            SetNew<C>();
        } else {
            b_->source = detail::Source::None;
            b_->create = {};
        }
        if constexpr (detail::kIsComponent<C>) RegisterInjectable<C>();
        return {*c_, *b_};
    }
    /// Creates the concrete type with new (injected constructor or default constructor, then Construct);
    /// the container owns it.
    BindingBuilder& FromNew() {
        static_assert(detail::CanNew<TConcrete>(),
                      "Inject: FromNew needs a non-abstract, non-component type that is default constructible "
                      "or declares ConstructorArgs");
        SetNew<TConcrete>();
        return *this;
    }
    /// Binds an existing object (not owned; an engine object is held weakly). A null instance is logged and
    /// resolves as missing.
    template <class U>
    BindingBuilder<U, TContracts...> FromInstance(U* instance) {
        SetInstance<U>(instance, nullptr);
        return {*c_, *b_};
    }
    /// Binds an existing object and shares its ownership.
    template <class U>
    BindingBuilder<U, TContracts...> FromInstance(std::shared_ptr<U> instance) {
        U* raw = instance.get();
        SetInstance<U>(raw, std::move(instance));
        return {*c_, *b_};
    }
    /// Creates through fn(Container&) (or fn()) returning U*, std::unique_ptr<U> (then owned by the
    /// container) or std::shared_ptr<U> (kept while the container lives). The result is not injected; a
    /// null result throws InjectError.
    template <class F>
    auto FromMethod(F fn);
    /// Creates through a custom factory F (an IFactory<U>, made once per binding with injection and owned
    /// by the container); what Create returns is not owned by the container.
    template <class F>
    auto FromFactory();
    /// Creates the TConcrete found in a new, injected copy of a template (or live object tree), placed at the
    /// root of the active scene (see InstantiatePrefabForComponent). The engine owns the copy; a kept
    /// component that was destroyed counts as missing and the next request makes a new copy. Resolving
    /// throws InjectError when the template is missing or its copy has no TConcrete.
    BindingBuilder& FromComponentInNewPrefab(const Engine::Template* original) {
        SetPrefab(original);
        return *this;
    }
    BindingBuilder& FromComponentInNewPrefab(const Engine::GameObject* original) {
        SetPrefab(original);
        return *this;
    }

    BindingBuilder& AsSingle() {
        b_->scope = Scope::Single;
        return *this;
    }
    BindingBuilder& AsTransient() {
        b_->scope = Scope::Transient;
        return *this;
    }
    BindingBuilder& AsCached() {
        b_->scope = Scope::Cached;
        return *this;
    }
    /// Created at ResolveRoots instead of on first request.
    BindingBuilder& NonLazy() {
        b_->nonLazy = true;
        return *this;
    }

    /// For extensions (template sources): the binding being built and its container.
    detail::Binding& binding() const { return *b_; }
    Container& container() const { return *c_; }

private:
    template <class C>
    void SetNew() {
        b_->source = detail::Source::New;
        b_->create = [](Container& c) {
            std::unique_ptr<C> p = detail::MakeNew<C>(c);
            return detail::MakeInstance(c.Own(std::move(p)));
        };
    }
    template <class U>
    void SetInstance(U* instance, std::shared_ptr<void> keep);
    template <class TOriginal>
    void SetPrefab(const TOriginal* original);

    Container* c_;
    detail::Binding* b_;
};

// ---------------------------------------------------------------------------------------------------
// Container member templates

template <class TFirst, class... TMore>
BindingBuilder<TFirst, TFirst, TMore...> Container::Bind() {
    std::vector<detail::ContractEntry> contracts{
        detail::ContractEntry{TypeIdOf<TFirst>(), &TypeName<TFirst>, nullptr},
        detail::ContractEntry{TypeIdOf<TMore>(), &TypeName<TMore>, nullptr}...};
    detail::Binding& b = AddBinding(std::move(contracts));
    BindingBuilder<TFirst, TFirst, TMore...> builder(*this, b);
    // The first type is the default concrete type when it can stand for all of them; otherwise To<C>()
    // or a source must name one.
    if constexpr ((std::is_convertible_v<TFirst*, TMore*> && ...)) {
        detail::SetConcrete<TFirst, TFirst, TMore...>(b);
        if constexpr (detail::CanNew<TFirst>()) builder.FromNew();
    }
    if constexpr (detail::kIsComponent<TFirst>) RegisterInjectable<TFirst>();
    return builder;
}

namespace detail {
template <class T, class L>
struct BindListed;
template <class T, class... I>
struct BindListed<T, Types<I...>> {
    static auto Self(Container& c) { return c.template Bind<T, I...>().template To<T>(); }
    static auto Only(Container& c) {
        static_assert(sizeof...(I) > 0, "Inject: BindInterfacesTo needs a non-empty T::Interfaces");
        return c.template Bind<I...>().template To<T>();
    }
};
}  // namespace detail

template <class T>
auto Container::BindInterfacesAndSelfTo() {
    if constexpr (detail::HasInterfaces<T>) {
        return detail::BindListed<T, typename T::Interfaces>::Self(*this);
    } else {
        return Bind<T>().template To<T>();
    }
}

template <class T>
auto Container::BindInterfacesTo() {
    static_assert(detail::HasInterfaces<T>, "Inject: BindInterfacesTo<T> needs `using Interfaces = Inject::Types<...>;`");
    return detail::BindListed<T, typename T::Interfaces>::Only(*this);
}

template <class T>
T* Container::Resolve() {
    if constexpr (std::is_same_v<std::remove_cv_t<T>, Container>) {
        return this;
    } else {
        return static_cast<T*>(ResolveRaw(TypeIdOf<T>(), &TypeName<T>, true));
    }
}

template <class T>
T* Container::TryResolve() {
    if constexpr (std::is_same_v<std::remove_cv_t<T>, Container>) {
        return this;
    } else {
        return static_cast<T*>(ResolveRaw(TypeIdOf<T>(), &TypeName<T>, false));
    }
}

template <class T>
std::vector<T*> Container::ResolveAll() {
    std::vector<void*> raw;
    ResolveAllRaw(TypeIdOf<T>(), &TypeName<T>, raw);
    std::vector<T*> out;
    out.reserve(raw.size());
    for (void* p : raw) out.push_back(static_cast<T*>(p));
    return out;
}

template <class T>
bool Container::HasBinding() const {
    if constexpr (std::is_same_v<std::remove_cv_t<T>, Container>) return true;
    return HasBindingRaw(TypeIdOf<T>(), false);
}

template <class T>
bool Container::HasLocalBinding() const {
    if constexpr (std::is_same_v<std::remove_cv_t<T>, Container>) return true;
    return HasBindingRaw(TypeIdOf<T>(), true);
}

template <class T>
void Container::Inject(T& obj) {
    if constexpr (detail::kIsComponent<T>) {
        RegisterInjectable<T>();
        if (detail::FindComponentInjector(obj)) {
            InjectComponent(obj);
            return;
        }
    }
    detail::InjectMembers(*this, obj);
}

template <class T, class... A>
T* Container::Instantiate(A&&... args) {
    return Own(detail::MakeNew<T>(*this, std::forward<A>(args)...));
}

template <class T, class TOriginal>
T* Container::InstantiatePrefabForComponent(const TOriginal* original, Engine::Transform* parent) {
    static_assert(std::is_same_v<TOriginal, Engine::Template> || std::is_same_v<TOriginal, Engine::GameObject>,
                  "Inject: templates are Engine::Template or Engine::GameObject");
    if constexpr (detail::kIsComponent<T>) RegisterInjectable<T>();
    if (!Engine::IsAlive(original)) {
        detail::ReportMissingTemplate(TypeName<T>());
        return nullptr;
    }
    Engine::GameObject* copy = InstantiatePrefab(original, parent);
    if (!copy) return nullptr;
    T* found = copy->GetComponentInChildren<T>(true);
    if (!found) detail::ReportMissingComponent(TypeName<T>(), *copy);
    return found;
}

template <class T>
T* Container::Own(std::unique_ptr<T> p) {
    T* raw = p.get();
    if (!raw) return nullptr;
    void (*dispose)(void*) = nullptr;
    if constexpr (detail::HasDispose<T>) dispose = [](void* q) { static_cast<T*>(q)->Dispose(); };
    OwnRaw(raw, dispose, [](void* q) { delete static_cast<T*>(q); });
    p.release();
    return raw;
}

template <class TInstaller, class... A>
void Container::Install(A&&... args) {
    if constexpr (std::is_base_of_v<InstallerBase, TInstaller>) {
        std::unique_ptr<TInstaller> installer = detail::MakeNew<TInstaller>(*this, std::forward<A>(args)...);
        RunInstaller(*installer);
    } else {
        static_assert(sizeof...(A) == 0 && requires(Container& c) { TInstaller::Install(c); },
                      "Inject: an installer derives from InstallerBase or offers static Install(Container&)");
        TInstaller::Install(*this);
    }
}

// ---------------------------------------------------------------------------------------------------
// BindingBuilder member templates

template <class TConcrete, class... TContracts>
template <class U>
void BindingBuilder<TConcrete, TContracts...>::SetInstance(U* instance, std::shared_ptr<void> keep) {
    static_assert(!std::is_const_v<U>, "Inject: bind a non-const instance");
    detail::SetConcrete<U, TContracts...>(*b_);
    b_->source = detail::Source::Instance;
    b_->create = {};
    b_->keep = std::move(keep);
    b_->slot = std::make_shared<detail::Slot>();
    b_->slot->inst = detail::MakeInstance(instance);
    if (!instance) detail::ReportNullInstance(b_->contracts.front().name());
}

namespace detail {
template <class R>
struct MethodResult;
template <class U>
struct MethodResult<U*> {
    using Type = U;
    static U* Take(Container&, U* p, Binding&) { return p; }
};
template <class U>
struct MethodResult<std::unique_ptr<U>> {
    using Type = U;
    static U* Take(Container& c, std::unique_ptr<U> p, Binding&) { return c.Own(std::move(p)); }
};
template <class U>
struct MethodResult<std::shared_ptr<U>> {
    using Type = U;
    // Kept alive by the container through an owned holder.
    static U* Take(Container& c, std::shared_ptr<U> p, Binding&) {
        U* raw = p.get();
        if (raw) c.Own(std::make_unique<std::shared_ptr<U>>(std::move(p)));
        return raw;
    }
};

template <class F>
auto CallMethod(F& fn, Container& c) {
    if constexpr (std::is_invocable_v<F&, Container&>) {
        return fn(c);
    } else {
        static_assert(std::is_invocable_v<F&>, "Inject: FromMethod takes fn(Container&) or fn()");
        return fn();
    }
}
template <class F>
using MethodReturn = std::remove_cvref_t<decltype(CallMethod(std::declval<F&>(), std::declval<Container&>()))>;
}  // namespace detail

template <class TConcrete, class... TContracts>
template <class F>
auto BindingBuilder<TConcrete, TContracts...>::FromMethod(F fn) {
    using R = detail::MethodReturn<F>;
    using U = typename detail::MethodResult<R>::Type;
    detail::SetConcrete<U, TContracts...>(*b_);
    b_->source = detail::Source::Method;
    b_->slot.reset();
    b_->keep.reset();
    detail::Binding* b = b_;
    b_->create = [fn = std::move(fn), b](Container& c) mutable {
        U* p = detail::MethodResult<R>::Take(c, detail::CallMethod(fn, c), *b);
        if (!p) detail::ThrowNullFromMethod(b->contracts.front().name());
        return detail::MakeInstance(p);
    };
    return BindingBuilder<U, TContracts...>(*c_, *b_);
}

template <class TConcrete, class... TContracts>
template <class TOriginal>
void BindingBuilder<TConcrete, TContracts...>::SetPrefab(const TOriginal* original) {
    if constexpr (detail::kIsComponent<TConcrete>) RegisterInjectable<TConcrete>();
    b_->source = detail::Source::Prefab;
    b_->slot.reset();
    b_->keep.reset();
    Engine::Ref<const TOriginal> ref(original);
    b_->create = [ref](Container& c) {
        TConcrete* comp = c.InstantiatePrefabForComponent<TConcrete>(ref.get());
        if (!comp) detail::ThrowPrefabFailed(TypeName<TConcrete>());
        return detail::MakeInstance(comp);
    };
}

template <class TConcrete, class... TContracts>
template <class F>
auto BindingBuilder<TConcrete, TContracts...>::FromFactory() {
    static_assert(std::is_base_of_v<IFactory<TConcrete>, F>, "Inject: FromFactory<F> needs F : IFactory<T>");
    b_->source = detail::Source::Factory;
    b_->slot.reset();
    b_->keep.reset();
    auto factory = std::make_shared<F*>(nullptr);
    detail::Binding* b = b_;
    b_->create = [factory, b](Container& c) {
        if (!*factory) *factory = c.Instantiate<F>();
        TConcrete* p = static_cast<IFactory<TConcrete>*>(*factory)->Create();
        if (!p) detail::ThrowNullFromMethod(b->contracts.front().name());
        return detail::MakeInstance(p);
    };
    return *this;
}

namespace detail {
template <class T>
T* ResolveFor(Container& c) {
    return c.Resolve<T>();
}
template <class T>
std::vector<T*> ResolveAllFor(Container& c) {
    return c.ResolveAll<T>();
}
}  // namespace detail

// ---------------------------------------------------------------------------------------------------
// Factories

namespace detail {
struct FactoryAccess;
}

/// A factory placeholder: derive a named factory from it (`class Factory : public
/// Inject::PlaceholderFactory<Popup, Template*> {};`), bind it with Container::BindFactory<Factory>() and
/// choose the source there. Resolve it (or take it in Construct) and call Create.
template <class TValue, class... TParams>
class PlaceholderFactory : public IFactory<TValue, TParams...> {
public:
    using Value = TValue;
    using Params = Types<TParams...>;

    /// Makes a TValue from the bound source. Throws InjectError when this factory was not made by a
    /// BindFactory binding (or its binding has no source). Callable from callbacks.
    TValue* Create(TParams... params) override {
        if (!impl_) detail::ThrowUnboundFactory(detail::ReadableName(typeid(*this)));
        return impl_(std::forward<TParams>(params)...);
    }

private:
    friend struct detail::FactoryAccess;
    std::function<TValue*(TParams...)> impl_;
};

namespace detail {
struct FactoryAccess {
    template <class F, class Fn>
    static void Set(F& factory, Fn fn) {
        factory.impl_ = std::move(fn);
    }
};
}  // namespace detail

/// Builder of a factory binding. The last source chosen wins; the default is FromNew when TValue can be
/// made with new.
template <class TFactory, class TValue, class... TParams>
class FactoryBindingBuilderImpl<TFactory, TValue, Types<TParams...>> {
public:
    static_assert(std::is_base_of_v<PlaceholderFactory<TValue, TParams...>, TFactory>,
                  "Inject: BindFactory<F> needs F derived from PlaceholderFactory");
    using Fn = std::function<TValue*(TParams...)>;
    using Maker = std::function<Fn(Container&)>;
    /// True when FromNew can make a TValue from the parameters.
    static constexpr bool kCanNew = [] {
        if constexpr (detail::kIsComponent<TValue> || std::is_abstract_v<TValue>) {
            return false;
        } else if constexpr (sizeof...(TParams) == 0) {
            return detail::CanNew<TValue>();
        } else {
            return std::is_constructible_v<TValue, TParams...>;
        }
    }();

    FactoryBindingBuilderImpl(Container& c, detail::Binding& b, std::shared_ptr<Maker> maker)
        : c_(&c), b_(&b), maker_(std::move(maker)) {}

    /// Create(params...) makes a TValue with Container::Instantiate (owned by the container).
    FactoryBindingBuilderImpl& FromNew() {
        static_assert(kCanNew, "Inject: FromNew needs a non-component type constructible from the parameters");
        *maker_ = [](Container& c) {
            return Fn([&c](TParams... params) { return c.Instantiate<TValue>(std::forward<TParams>(params)...); });
        };
        return *this;
    }
    /// Create(params...) calls fn(Container&, params...) returning TValue*.
    template <class F>
    FactoryBindingBuilderImpl& FromMethod(F fn) {
        *maker_ = [fn = std::move(fn)](Container& c) {
            return Fn([fn, &c](TParams... params) mutable { return fn(c, std::forward<TParams>(params)...); });
        };
        return *this;
    }
    /// Create(params...) forwards to a custom factory TCustom (an IFactory<TValue, TParams...>), made once
    /// with injection when the placeholder is made, and owned by the container.
    template <class TCustom>
    FactoryBindingBuilderImpl& FromFactory() {
        static_assert(std::is_base_of_v<IFactory<TValue, TParams...>, TCustom>,
                      "Inject: FromFactory<F> needs F : IFactory<TValue, TParams...>");
        *maker_ = [](Container& c) {
            IFactory<TValue, TParams...>* custom = c.Instantiate<TCustom>();
            return Fn([custom](TParams... params) { return custom->Create(std::forward<TParams>(params)...); });
        };
        return *this;
    }

    /// Create() makes the TValue of a new, injected copy of original (see
    /// Container::InstantiatePrefabForComponent); null (error logged) when the template is missing.
    FactoryBindingBuilderImpl& FromComponentInNewPrefab(const Engine::Template* original) {
        SetPrefab(original);
        return *this;
    }
    FactoryBindingBuilderImpl& FromComponentInNewPrefab(const Engine::GameObject* original) {
        SetPrefab(original);
        return *this;
    }

    /// For extensions: the factory's source maker and its container.
    Maker& maker() const { return *maker_; }
    Container& container() const { return *c_; }

private:
    template <class TOriginal>
    void SetPrefab(const TOriginal* original) {
        static_assert(sizeof...(TParams) == 0, "Inject: a template factory takes no parameters");
        Engine::Ref<const TOriginal> ref(original);
        *maker_ = [ref](Container& c) {
            return Fn([ref, &c]() { return c.InstantiatePrefabForComponent<TValue>(ref.get()); });
        };
    }

    Container* c_;
    detail::Binding* b_;
    std::shared_ptr<Maker> maker_;
};

/// Custom factory for PlaceholderFactory<T, Engine::Template*>: Create(template) returns the T of a new,
/// injected copy of the given template (null, error logged, when it is missing or has no T).
template <class T>
class PrefabFactory : public IFactory<T, Engine::Template*> {
public:
    /// Injection: the container that made this factory.
    void Construct(Container& c) { container_ = &c; }
    T* Create(Engine::Template* original) override {
        return container_ ? container_->InstantiatePrefabForComponent<T>(original) : nullptr;
    }

private:
    Container* container_ = nullptr;
};

template <class TFactory>
FactoryBindingBuilder<TFactory> Container::BindFactory() {
    using Builder = FactoryBindingBuilder<TFactory>;
    auto maker = std::make_shared<typename Builder::Maker>();
    detail::Binding& b = AddBinding({detail::ContractEntry{TypeIdOf<TFactory>(), &TypeName<TFactory>, nullptr}});
    detail::SetConcrete<TFactory, TFactory>(b);
    b.scope = Scope::Cached;
    b.source = detail::Source::Method;
    b.create = [maker](Container& c) {
        TFactory* f = c.Instantiate<TFactory>();
        if (*maker) detail::FactoryAccess::Set(*f, (*maker)(c));
        return detail::MakeInstance(f);
    };
    Builder builder(*this, b, maker);
    if constexpr (Builder::kCanNew) builder.FromNew();
    return builder;
}

}  // namespace Inject

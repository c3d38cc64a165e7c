/*
 * Turns a type key into an instance for one container and its parents, runs ticks and
 * initialization, and destroys what the container owns. A look-up goes from ResolveRaw to
 * ProduceInstance, which returns a live kept instance or runs the binding's create function under
 * a FrameGuard. That function may resolve further types, so the path is re-entrant, and a
 * per-thread stack of frames turns cycles and missing bindings into readable errors. ResolveRoots
 * belongs after the bindings are made: it creates the eager, ticking and initializable ones and
 * hooks the ticks into the engine's Update phase.
 */
#include "inject/container.h"


#include <algorithm>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <typeindex>

#include "engine/gameobject.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/runtime.h"
#include "engine/transform.h"
#include "inject/installer.h"

namespace Inject {

namespace {

// One frame per creation in progress; a key met twice is a cycle. Keys are the kept slot of a scoped
// binding (shared singles count once) or the binding itself.
struct Frame {
    const void* key;
    NameFn name;
};
// Per thread, so a creation on one thread is not taken for a cycle on another. Containers share
// it, so a path that crosses from a child into its parent is reported whole.
thread_local std::vector<Frame> t_stack;

// Joins the names from index from up to the innermost creation: with A, B, C on the stack,
// StackPath(1) gives "B -> C".
std::string StackPath(std::size_t from) {
    std::string path;
    for (std::size_t i = from; i < t_stack.size(); ++i) {
        if (!path.empty()) path += " -> ";
        path += t_stack[i].name();
    }
    return path;
}

// Holds a frame for the length of one create call. When the key is found at index i, the frames
// below i merely led to the cycle and are left out: with X, A, B on the stack and A requested
// again, the message ends in "A -> B -> A". The throw comes before the push, and a constructor
// that throws runs no destructor, so the stack stays balanced.
class FrameGuard {
public:
    FrameGuard(const void* key, NameFn name) {
        for (std::size_t i = 0; i < t_stack.size(); ++i) {
            if (t_stack[i].key == key) {
                throw InjectError("Inject: circular dependency: " + StackPath(i) + " -> " + name());
            }
        }
        t_stack.push_back({key, name});
    }
    ~FrameGuard() { t_stack.pop_back(); }
    FrameGuard(const FrameGuard&) = delete;
    FrameGuard& operator=(const FrameGuard&) = delete;
};

// The creations under way still have their frames here, which is how the message can say who
// needed the type. A direct look-up has an empty stack and gets no suffix.
[[noreturn]] void ThrowMissing(const std::string& name) {
    std::string msg = "Inject: no binding for " + name;
    if (!t_stack.empty()) msg += " (needed by " + StackPath(0) + ")";
    throw InjectError(msg);
}

[[noreturn]] void ThrowAmbiguous(const std::string& name, std::size_t count) {
    throw InjectError("Inject: " + std::to_string(count) + " bindings match " + name +
                      " in one container; use ResolveAll");
}

struct InjectorRegistry {
    std::mutex mutex;
    std::deque<detail::ComponentInjector> entries;  // deque: references stay valid while it grows
    // Null results are kept too, so a type without an injector is not searched for again until the
    // next registration.
    std::unordered_map<std::type_index, const detail::ComponentInjector*> cache;
};
// A function-local static is built on first use, so a registration made during static
// initialization finds it ready whatever the order.
InjectorRegistry& Registry() {
    static InjectorRegistry registry;
    return registry;
}

// True when a's type derives from b's type.
bool DerivesFrom(const detail::ComponentInjector& a, const detail::ComponentInjector& b) {
    return b.catches(a.throwNull);
}

}  // namespace

namespace detail {

std::string ReadableName(const std::type_info& info) { return Engine::detail::NameOf(info); }

void ReportNullInstance(const std::string& contractName) {
    Engine::Debug::LogError("Inject: " + contractName + " is bound to a null instance");
}

void ThrowNullFromMethod(const std::string& contractName) {
    throw InjectError("Inject: the source bound for " + contractName + " produced nothing");
}

void ThrowUnboundFactory(const std::string& factoryName) {
    throw InjectError("Inject: factory " + factoryName + " has no source (bind it with BindFactory)");
}

// The first registration of a type wins and a repeat is ignored. A new entry clears the whole
// cache, since it may suit a type that was cached with null or with a less derived injector.
void RegisterComponentInjector(const ComponentInjector& injector) {
    InjectorRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (const ComponentInjector& e : r.entries)
        if (*e.type == *injector.type) return;
    r.entries.push_back(injector);
    r.cache.clear();
}

// Takes the exact type if it is registered, else the most derived entry that matches. The returned
// pointer stays valid after the lock is released, because entries are not removed and the deque
// does not move them.
const ComponentInjector* FindComponentInjector(Engine::Component& component) {
    InjectorRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    const std::type_index key(typeid(component));
    if (auto it = r.cache.find(key); it != r.cache.end()) return it->second;
    const ComponentInjector* best = nullptr;
    for (const ComponentInjector& e : r.entries) {
        if (*e.type == typeid(component)) {
            best = &e;
            break;
        }
    }
    if (!best) {
        for (const ComponentInjector& e : r.entries) {
            if (!e.matches(component)) continue;
            // If Base and Derived both match, Derived wins in either order: it replaces Base, but
            // Base cannot replace it. Between unrelated matches the earlier registration stays.
            if (!best || DerivesFrom(e, *best)) best = &e;
        }
    }
    r.cache.emplace(key, best);
    return best;
}

}  // namespace detail

// ---------------------------------------------------------------------------------------------------
// Tickables

struct Container::TickState {
    struct Entry {
        std::size_t order;
        ITickable* tickable;
        // Weak, so being listed here does not keep the object alive; Run looks at it only when
        // watched is set.
        std::weak_ptr<Engine::LifeToken> life;
        bool watched;
        bool alive;
    };
    // Shared with the hook's own lambda, which needs the handle to remove itself although the
    // handle exists only once AddPhaseHook has returned.
    struct Hook {
        Engine::Runtime* runtime = nullptr;
        Engine::HookHandle handle;
    };
    std::vector<Entry> entries;  // binding order
    std::vector<Entry> pending;  // registered during a pass; join after it
    std::shared_ptr<Hook> hook;
    bool running = false;
    bool stopped = false;

    // Dead entries in the main list do not count, so a new object at the address of a dead one can
    // still register.
    bool Contains(const ITickable* t) const {
        for (const Entry& e : entries)
            if (e.alive && e.tickable == t) return true;
        for (const Entry& e : pending)
            if (e.tickable == t) return true;
        return false;
    }
    // Needs entries sorted by order. An equal order goes behind the existing ones: inserting 1
    // into 0, 1, 2 gives 0, 1, new 1, 2.
    void Insert(const Entry& e) {
        auto at = std::upper_bound(entries.begin(), entries.end(), e.order,
                                   [](std::size_t order, const Entry& x) { return order < x.order; });
        entries.insert(at, e);
    }
    // The list is not changed during the pass: dead entries are just flagged and new ones wait in
    // pending, so the index and the reference stay valid. A Tick may destroy the container, which
    // sets stopped and ends the loop before another object is touched. The caller must hold a
    // shared_ptr to this state to survive that.
    void Run() {
        running = true;
        for (std::size_t i = 0; i < entries.size() && !stopped; ++i) {
            Entry& e = entries[i];
            if (!e.alive) continue;
            if (e.watched && e.life.expired()) {
                e.alive = false;
                continue;
            }
            ITickable* t = e.tickable;
            try {
                t->Tick();
            } catch (...) {
                Engine::Debug::LogException(std::current_exception());
            }
        }
        running = false;
        if (stopped) return;
        std::erase_if(entries, [](const Entry& e) { return !e.alive; });
        std::vector<Entry> joined;
        joined.swap(pending);
        for (const Entry& e : joined) Insert(e);
    }
};

// A tickable that is already listed is not added twice. ResolveRoots depends on this:
// rootsResolved_ is set before it creates anything, so ProduceInstance may already have registered
// the same object.
void Container::RegisterTickable(detail::Binding& b, const detail::Instance& inst) {
    if (b.tickContract < 0 || !inst.ptr) return;
    if (b.scope != Scope::Transient) b.ticking = true;
    auto* t = static_cast<ITickable*>(b.contracts[static_cast<std::size_t>(b.tickContract)].upcast(inst.ptr));
    if (!ticks_) ticks_ = std::make_shared<TickState>();
    if (ticks_->Contains(t)) return;
    const TickState::Entry entry{b.order, t, inst.life, inst.watched, true};
    if (ticks_->running) {
        ticks_->pending.push_back(entry);
    } else {
        ticks_->Insert(entry);
    }
    if (ticks_->hook) return;
    Engine::Runtime* runtime = Engine::Runtime::Current();
    if (!runtime) return;  // retried on the next registration
    auto hook = std::make_shared<TickState::Hook>();
    hook->runtime = runtime;
    std::weak_ptr<TickState> weak = ticks_;
    // The hook outlives neither the runtime nor (usefully) the container: once the container is gone it
    // removes itself on its next call.
    hook->handle = runtime->AddPhaseHook(
        Engine::Phase::Update,
        [weak, hook]() {
            std::shared_ptr<TickState> state = weak.lock();
            if (!state || state->stopped) {
                // Removing the hook may destroy this lambda together with its captures, so a local
                // share keeps the Hook alive through the call.
                std::shared_ptr<TickState::Hook> self = hook;
                self->runtime->RemovePhaseHook(self->handle);
                return;
            }
            state->Run();
        },
        kTickHookOrder);
    ticks_->hook = hook;
}

// ---------------------------------------------------------------------------------------------------
// Container

Container::Container(Container* parent) : parent_(parent) {}

// Setting stopped first ends a tick pass that may be running further up the stack. Objects are
// then disposed newest first, and deletion starts only after the last Dispose, so a Dispose can
// still use other objects owned here.
Container::~Container() {
    destroying_ = true;
    if (ticks_) {
        ticks_->stopped = true;
        ticks_.reset();
    }
    const std::size_t n = owned_.size();
    for (std::size_t i = n; i-- > 0;) {
        if (!owned_[i].dispose) continue;
        try {
            owned_[i].dispose(owned_[i].ptr);
        } catch (...) {
            Engine::Debug::LogException(std::current_exception());
        }
    }
    // Reads the size again, so an object handed to OwnRaw during a Dispose is destroyed as well,
    // though not disposed.
    for (std::size_t i = owned_.size(); i-- > 0;) owned_[i].destroy(owned_[i].ptr);
}

// The order is the binding's index and later decides its place among the tickables. Bindings sit
// behind unique_ptr, so the pointers in index_ and references held during a creation survive the
// growth of bindings_.
detail::Binding& Container::AddBinding(std::vector<detail::ContractEntry> contracts) {
    auto b = std::make_unique<detail::Binding>();
    b->order = bindings_.size();
    b->contracts = std::move(contracts);
    for (std::size_t i = 0; i < b->contracts.size(); ++i) {
        const TypeId id = b->contracts[i].id;
        if (id == TypeIdOf<ITickable>()) b->tickContract = static_cast<int>(i);
        if (id == TypeIdOf<IInitializable>()) b->initContract = static_cast<int>(i);
        index_[id].push_back(IndexEntry{b.get(), static_cast<std::uint32_t>(i)});
    }
    bindings_.push_back(std::move(b));
    return *bindings_.back();
}

// Made on first use. Singles built from New share a slot through singles_ by concrete type, so two
// statements that map different interfaces to one class give one object; other bindings get a slot
// of their own.
detail::Slot& Container::SlotFor(detail::Binding& b) {
    if (!b.slot) {
        if (b.scope == Scope::Single && b.source == detail::Source::New) {
            std::shared_ptr<detail::Slot>& shared = singles_[b.concrete];
            if (!shared) shared = std::make_shared<detail::Slot>();
            b.slot = shared;
        } else {
            b.slot = std::make_shared<detail::Slot>();
        }
    }
    return *b.slot;
}

// The required flag matters only for instance bindings, where false turns a dead instance into an
// empty result. Errors while creating are thrown either way.
detail::Instance Container::ProduceInstance(detail::Binding& b, NameFn requested, bool required) {
    if (b.source == detail::Source::Instance) {
        if (b.slot && b.slot->inst.Alive()) return b.slot->inst;
        if (!required) return {};
        throw InjectError("Inject: " + requested() + " is bound to an instance that is missing or destroyed");
    }
    std::shared_ptr<detail::Slot> slot;
    if (b.scope != Scope::Transient) {
        SlotFor(b);
        slot = b.slot;
        if (slot->inst.Alive()) return slot->inst;
    }
    if (!b.create) {
        throw InjectError("Inject: the binding of " + requested() +
                          " has no source (To<C>(), FromNew, FromInstance, FromMethod, FromFactory or a template)");
    }
    // Checked after kept instances were returned, so a Dispose can still resolve what exists but
    // cannot create more.
    if (destroying_) throw InjectError("Inject: cannot create " + requested() + " while its container is destroyed");
    detail::Instance inst;
    {
        // Keying by slot finds a cycle that runs through two single bindings of one class. A
        // transient has no slot and uses its binding as the key.
        FrameGuard guard(slot ? static_cast<const void*>(slot.get()) : static_cast<const void*>(&b), requested);
        inst = b.create(*this);
    }
    if (!inst.ptr) detail::ThrowNullFromMethod(requested());
    if (slot) {
        // Stored after create succeeded, so a throw leaves the slot empty and the next look-up
        // tries again.
        slot->inst = inst;
        if (rootsResolved_ && b.tickContract >= 0 && !b.ticking) RegisterTickable(b, inst);
    }
    return inst;
}

// The nearest container with a binding for the type decides, and parents are not asked after that.
// Creation runs on that container, so a parent's service gets its dependencies from the parent,
// not from the child that asked.
void* Container::ResolveRaw(TypeId id, NameFn name, bool required) {
    for (Container* c = this; c != nullptr; c = c->parent_) {
        auto it = c->index_.find(id);
        if (it == c->index_.end() || it->second.empty()) continue;
        if (it->second.size() > 1) ThrowAmbiguous(name(), it->second.size());
        const IndexEntry e = it->second.front();
        detail::Binding& b = *e.binding;
        const detail::Upcast upcast = b.contracts[e.contract].upcast;
        if (b.slot && b.slot->inst.Alive()) return upcast(b.slot->inst.ptr);
        const detail::Instance inst = c->ProduceInstance(b, name, required);
        return inst.ptr ? upcast(inst.ptr) : nullptr;
    }
    if (!required) return nullptr;
    ThrowMissing(name());
}

// Appends local instances in binding order, then those of the parents. Dead instance bindings are
// skipped.
void Container::ResolveAllRaw(TypeId id, NameFn name, std::vector<void*>& out) {
    for (Container* c = this; c != nullptr; c = c->parent_) {
        auto it = c->index_.find(id);
        if (it == c->index_.end()) continue;
        const std::vector<IndexEntry> entries = it->second;  // creations may add bindings
        for (const IndexEntry& e : entries) {
            const detail::Instance inst = c->ProduceInstance(*e.binding, name, false);
            if (inst.ptr) out.push_back(e.binding->contracts[e.contract].upcast(inst.ptr));
        }
    }
}

bool Container::HasBindingRaw(TypeId id, bool localOnly) const {
    for (const Container* c = this; c != nullptr; c = localOnly ? nullptr : c->parent_) {
        auto it = c->index_.find(id);
        if (it != c->index_.end() && !it->second.empty()) return true;
    }
    return false;
}

// May be called again: rootsDone limits a repeat to bindings added since. Initialize calls wait
// until the loop has ended, so an Initialize can count on the other roots existing.
void Container::ResolveRoots() {
    rootsResolved_ = true;
    std::vector<IInitializable*> initialize;
    for (std::size_t i = 0; i < bindings_.size(); ++i) {  // bindings added meanwhile are included
        detail::Binding& b = *bindings_[i];
        if (b.rootsDone || !(b.nonLazy || b.tickContract >= 0 || b.initContract >= 0)) continue;
        b.rootsDone = true;
        const detail::Instance inst = ProduceInstance(b, b.contracts.front().name, true);
        if (b.tickContract >= 0) RegisterTickable(b, inst);
        if (b.initContract >= 0) {
            initialize.push_back(static_cast<IInitializable*>(
                b.contracts[static_cast<std::size_t>(b.initContract)].upcast(inst.ptr)));
        }
    }
    for (IInitializable* init : initialize) init->Initialize();
}

void Container::OwnRaw(void* ptr, void (*dispose)(void*), void (*destroy)(void*)) {
    owned_.push_back(Owned{ptr, dispose, destroy});
}

void Container::MarkInjected(const Engine::Component& c) { injected_.insert(c.GetInstanceID()); }

bool Container::WasInjected(const Engine::Component& c) const { return injected_.count(c.GetInstanceID()) != 0; }

namespace {
void CollectComponents(Engine::GameObject* go, std::vector<Engine::Ref<Engine::Component>>& out) {
    for (int i = 0; i < go->componentCount(); ++i) out.emplace_back(go->GetComponentAt(i));
    for (Engine::Transform* child : go->transform()->children()) CollectComponents(child->gameObject(), out);
}
}  // namespace

void Container::InjectGameObject(Engine::GameObject* go) {
    if (!Engine::IsAlive(go)) return;
    // Collected first: Construct may add components or children.
    std::vector<Engine::Ref<Engine::Component>> components;
    CollectComponents(go, components);
    for (const Engine::Ref<Engine::Component>& ref : components) {
        Engine::Component* c = ref.get();
        // The reference reads null when an earlier Construct destroyed this component.
        if (!c || WasInjected(*c)) continue;
        InjectComponent(*c);
    }
}

// Marked before injecting, so a Construct that leads back to InjectGameObject does not inject the
// same component twice.
void Container::InjectComponent(Engine::Component& component) {
    MarkInjected(component);
    if (const detail::ComponentInjector* injector = detail::FindComponentInjector(component)) {
        injector->inject(*this, component);
    }
}

void Container::RunInstaller(InstallerBase& installer) {
    installer.container_ = this;
    installer.InstallBindings();
}

// The installer is injected before it binds, so it can receive only what is bound already. The
// mark left by InjectComponent keeps a later InjectGameObject from injecting it again.
void Container::Install(ComponentInstaller& installer) {
    installer.container_ = this;
    InjectComponent(installer);
    installer.InstallBindings();
}

// ---------------------------------------------------------------------------------------------------
// Installers

Container& InstallerBase::container() const {
    if (!container_) throw InjectError("Inject: installer " + detail::ReadableName(typeid(*this)) + " is not attached");
    return *container_;
}

Container& ComponentInstaller::container() const {
    if (!container_) throw InjectError("Inject: installer " + detail::ReadableName(typeid(*this)) + " is not attached");
    return *container_;
}

}  // namespace Inject

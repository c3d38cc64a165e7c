// Objects, components, activation and destruction.

#include "engine/gameobject.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "world.h"

namespace Engine {

namespace {
// Counts down from -1, so objects made without a world get -1, -2, -3 and so on, while a world
// numbers its own objects upwards from its own counter.
std::atomic<int> g_nextLooseId{-1};  // objects made without a runtime

detail::ComponentList& ListOf(detail::World& w, detail::ListKind kind) {
    switch (kind) {
        case detail::ListKind::Start: return w.startList;
        case detail::ListKind::Update: return w.updateList;
        case detail::ListKind::Late: return w.lateList;
    }
    return w.updateList;
}
}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Object

Object::Object() : Object(std::string()) {}

Object::Object(std::string name) : name_(std::move(name)), token_(std::allocate_shared<LifeToken>(detail::BlockAllocator<LifeToken>())) {
    if (detail::World* w = detail::CurrentWorld())
        instanceId_ = w->nextInstanceId++;
    else
        instanceId_ = g_nextLooseId.fetch_sub(1);
}

Object::~Object() {
    if (token_) s_livenessRevision.fetch_add(1, std::memory_order_relaxed);  // freed alive: its Refs read null now
}

// ---------------------------------------------------------------------------------------------------------
// Per-frame lists

void EngineAccess::ListAdd(detail::World& w, detail::ListKind kind, Component* c) {
    // The component stores its own position in the list, by reference here so that the update
    // below lands in the right field. A negative slot means it is not in that list, which makes a
    // second add a no-op.
    int& slot = kind == detail::ListKind::Start ? c->startSlot_
                : kind == detail::ListKind::Update ? c->updateSlot_
                                                   : c->lateSlot_;
    if (slot >= 0) return;
    auto& list = ListOf(w, kind);
    slot = static_cast<int>(list.items.size());
    list.items.push_back(c);
}

void EngineAccess::ListRemove(detail::World& w, detail::ListKind kind, Component* c) {
    int& slot = kind == detail::ListKind::Start ? c->startSlot_
                : kind == detail::ListKind::Update ? c->updateSlot_
                                                   : c->lateSlot_;
    if (slot < 0) return;
    auto& list = ListOf(w, kind);
    // The entry is blanked, not erased, so the slots stored in the other components stay right and
    // a loop running over the list by index is not shifted. Removing B from [A, B, C] leaves [A,
    // null, C] with one hole, and C keeps slot 2.
    list.items[static_cast<std::size_t>(slot)] = nullptr;
    ++list.holes;
    slot = -1;
}

// Closes the holes ListRemove left, keeping the order: [A, null, C] becomes [A, C] and C's slot
// goes from 2 to 1. Because positions move, it must not run while something walks the same list by
// index.
void EngineAccess::ListSweep(detail::World& w, detail::ListKind kind) {
    auto& list = ListOf(w, kind);
    if (list.holes == 0) return;
    std::size_t out = 0;
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        Component* c = list.items[i];
        if (!c) continue;
        int& slot = kind == detail::ListKind::Start ? c->startSlot_
                    : kind == detail::ListKind::Update ? c->updateSlot_
                                                       : c->lateSlot_;
        slot = static_cast<int>(out);
        list.items[out++] = c;
    }
    list.items.resize(out);
    list.holes = 0;
}

// The Start list is not touched here. ReconcileComponent puts a component that has not started on
// that list instead, and comes here only for one that has.
void EngineAccess::RegisterFrameHooks(detail::World& w, Component* c) {
    if (c->hooks_ & kHookUpdate) ListAdd(w, detail::ListKind::Update, c);
    if (c->hooks_ & kHookLateUpdate) ListAdd(w, detail::ListKind::Late, c);
}

void EngineAccess::UnregisterFrameHooks(detail::World& w, Component* c) {
    // Both lists are tried whatever hooks_ says, because SetHooks has already stored the new mask
    // when it calls this. ListRemove ignores a list the component is not in.
    ListRemove(w, detail::ListKind::Update, c);
    ListRemove(w, detail::ListKind::Late, c);
}

// ---------------------------------------------------------------------------------------------------------
// Lifecycle

namespace {
// A buffer lent from the world's spares for one destroy (hooks may destroy others meanwhile, each with its
// own), so destroying an object allocates nothing once the spares exist.
template <class T>
class Lent {
public:
    // Taking the buffer out of the spares is what gives a nested destroy a different one. With no
    // spare left, items starts empty and joins the spares when this object ends.
    explicit Lent(std::vector<std::vector<T>>& spares) : spares_(spares) {
        if (!spares_.empty()) {
            items = std::move(spares_.back());
            spares_.pop_back();
        }
    }
    ~Lent() {
        // clear() keeps the capacity, so the next borrower can fill the buffer without allocating.
        items.clear();
        spares_.push_back(std::move(items));
    }
    Lent(const Lent&) = delete;
    Lent& operator=(const Lent&) = delete;
    std::vector<T> items;

private:
    std::vector<std::vector<T>>& spares_;
};
}  // namespace

// Copies the raw pointers so a caller can run hooks that add or remove components while it loops.
// The copy owns nothing, so check that a component is alive and still belongs to the object before
// using an entry.
std::vector<Component*> EngineAccess::ComponentsSnapshot(const GameObject* go) {
    std::vector<Component*> out;
    out.reserve(go->components_.size());
    for (const auto& c : go->components_) out.push_back(c.get());
    return out;
}

// Brings one component in line with the state it should have: Awake once, then OnEnable or
// OnDisable when the wanted state differs from activeEnabled_. Calling it again with nothing
// changed does nothing, so callers need not work out whether a change is due. Hooks may re-enter
// it, which is why flags are set before the hook they belong to.
void EngineAccess::ReconcileComponent(detail::World& w, Component* c, bool objectActive) {
    if (!c->alive() || c->destroying_) return;
    GameObject* go = c->gameObject_;
    const bool isTransform = go && c == go->transform_;
    if (go && go->destroying_) objectActive = false;  // a dying object only winds down
    if (objectActive && !c->awoken_) {
        if (w.suspendCount > 0) {
            // Waking is put off per object, not per component. Comparing with the last entry
            // merges a run of components of one object; a later duplicate is harmless, because
            // awoken_ is already set by then.
            if (w.deferredWake.empty() || w.deferredWake.back().raw() != go) w.deferredWake.emplace_back(go);
            return;
        }
        // Set before the hooks, so a hook that leads back here for the same component does not
        // wake it twice.
        c->awoken_ = true;
        detail::Guarded([&] { w.beforeAwake.Raise(*c); });
        // A listener or Awake itself may destroy the component, so its state is checked again
        // after both calls.
        if (!c->alive() || c->destroying_) return;
        detail::Guarded([&] { c->Awake(); });
        if (!c->alive() || c->destroying_) return;
        // Awake may have deactivated the object or one of its parents. The caller's value is then
        // stale, and using it would run OnEnable on an inactive object.
        objectActive = go->activeInHierarchy();
    }
    // A transform ignores enabled_ and follows its object alone. Other components need an active
    // object, a finished wake and their own flag.
    const bool want = objectActive && c->awoken_ && (c->enabled_ || isTransform);
    if (want && !c->activeEnabled_) {
        // Set before OnEnable, so a component that disables itself inside that hook takes the
        // other branch in the nested call and gets its OnDisable.
        c->activeEnabled_ = true;
        if (!isTransform) {
            // A component that has not started waits on the Start list and gets no per-frame calls
            // yet. One that is enabled again after starting goes straight back to its frame lists.
            if (!c->started_)
                ListAdd(w, detail::ListKind::Start, c);
            else
                RegisterFrameHooks(w, c);
        }
        detail::Guarded([&] { c->OnEnable(); });
    } else if (!want && c->activeEnabled_) {
        c->activeEnabled_ = false;
        // A component disabled before it started leaves the Start list too. Since started_ is
        // still false, the next enable queues it there again.
        ListRemove(w, detail::ListKind::Start, c);
        UnregisterFrameHooks(w, c);
        detail::Guarded([&] { c->OnDisable(); });
    }
}

namespace {
// Visits an object's own components before its children, so a parent's hooks run ahead of those
// below it. The active state is read again for each component, because an earlier hook may have
// changed it.
void ReconcileTree(detail::World& w, GameObject* go) {
    if (!go->alive()) return;
    {
        // The components as they were before the hooks ran (a hook may add some); a lent buffer each level.
        Lent<Component*> snapshot(w.spareComponentLists);
        for (int i = 0; i < go->componentCount(); ++i) snapshot.items.push_back(go->GetComponentAt(i));
        for (Component* c : snapshot.items)
            if (c->alive() && c->gameObject() == go)
                EngineAccess::ReconcileComponent(w, c, go->activeInHierarchy());
    }
    // The hooks above may have destroyed the object. The lent buffer is already back among the
    // spares here, so the recursion can borrow it again.
    if (!go->alive()) return;
    const auto& kids = go->transform()->children();
    for (std::size_t i = 0; i < kids.size(); ++i) {
        GameObject* child = kids[i]->gameObject();
        ReconcileTree(w, child);
    }
}
}  // namespace

void EngineAccess::Reconcile(GameObject* go) {
    detail::World* w = detail::CurrentWorld();
    if (!w || !go || !go->alive()) return;
    ReconcileTree(*w, go);
}

// Wakes the objects queued while suspendCount was above zero. Should a hook suspend waking again
// midway, ReconcileComponent puts the remaining unwoken objects back in the queue, and the loop
// ends until the next call.
void EngineAccess::WakeDeferred(detail::World& w) {
    while (w.suspendCount == 0 && !w.deferredWake.empty()) {
        std::vector<Ref<GameObject>> batch;
        // Swapped out first, because waking may append to deferredWake and that would invalidate a
        // loop over it.
        batch.swap(w.deferredWake);
        for (const auto& ref : batch) {
            GameObject* go = ref.get();
            if (!go || go->destroying_) continue;
            for (Component* c : ComponentsSnapshot(go))
                if (c->alive() && c->gameObject_ == go) ReconcileComponent(w, c, go->activeInHierarchy());
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// Destruction

namespace {
// Lists a parent before its descendants. DestroyGameObjectNow relies on this order: forwards for
// the hooks, backwards to unlink children first.
void CollectSubtree(GameObject* go, std::vector<GameObject*>& out) {
    out.push_back(go);
    for (Transform* t : go->transform()->children()) CollectSubtree(t->gameObject(), out);
}
}  // namespace


// Works through the whole subtree in phases: OnDisable for all, OnDestroy for all, unlink, mark
// dead, tell the listeners, then hand the memory to the graveyard. No object gets OnDestroy until
// the OnDisable pass over the tree is done, so hooks can still reach their neighbours.
void EngineAccess::DestroyGameObjectNow(detail::World& w, GameObject* go) {
    if (!go->alive() || go->destroying_) return;
    Lent<GameObject*> lentObjects(w.spareObjectLists);
    std::vector<GameObject*>& all = lentObjects.items;
    CollectSubtree(go, all);
    // The whole tree is marked before the first hook runs. From here a nested destroy of any of
    // these objects returns at once, AddComponentInstance refuses them, and Create does not accept
    // them as parents.
    for (GameObject* o : all) o->destroying_ = true;

    // Disable first, then destroy hooks, both in hierarchy pre-order and component order. Each object's
    // components are copied first (a hook may add some); one buffer serves every object.
    Lent<Component*> lentComponents(w.spareComponentLists);
    std::vector<Component*>& components = lentComponents.items;
    // Each call overwrites the buffer the previous one returned, so the loops below must finish
    // with one object before they ask for the next.
    auto snapshot = [&](const GameObject* o) -> const std::vector<Component*>& {
        components.clear();
        for (const auto& c : o->components_) components.push_back(c.get());
        return components;
    };
    for (GameObject* o : all)
        for (Component* c : snapshot(o))
            if (c->activeEnabled_ && !c->destroying_) {
                // Cleared before the hook, so that nothing the hook calls can disable this
                // component a second time.
                c->activeEnabled_ = false;
                ListRemove(w, detail::ListKind::Start, c);
                UnregisterFrameHooks(w, c);
                detail::Guarded([&] { c->OnDisable(); });
            }
    for (GameObject* o : all)
        for (Component* c : snapshot(o)) {
            // Skips a component whose own destroy is already under way further up the call stack;
            // DestroyComponentNow finishes that one.
            if (c->destroying_) continue;
            c->destroying_ = true;
            c->activeEnabled_ = false;
            ListRemove(w, detail::ListKind::Start, c);
            UnregisterFrameHooks(w, c);
            // A component that never woke, for example on an object that was never active, gets no
            // OnDestroy.
            if (c->awoken_) detail::Guarded([&] { c->OnDestroy(); });
        }

    // Unlink from the hierarchy, children first.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        GameObject* o = *it;
        Transform* t = o->transform_;
        // A child leaves its parent's list, while a root leaves the scene's root list. Owning the
        // object is a separate matter, settled by TakeFromScene at the end.
        if (t->parent_)
            t->parent_->RemoveChild(t);
        else
            DetachFromScene(o);
        for (Transform* child : t->children_) child->parent_ = nullptr;
        t->children_.clear();
    }
    // All tokens in the tree die before the first objectDestroyed listener runs, so no listener
    // finds one part of the tree dead and another still alive.
    for (GameObject* o : all) {
        for (const auto& c : o->components_) {
            c->MarkDead();
            Unindex(c.get());
        }
        o->MarkDead();
    }
    for (GameObject* o : all) {
        for (const auto& c : o->components_) detail::Guarded([&] { w.objectDestroyed.Raise(*c); });
        detail::Guarded([&] { w.objectDestroyed.Raise(*o); });
    }
    // The memory is kept, not freed, because a hook further up the stack may be running inside one
    // of these very objects.
    for (GameObject* o : all) w.graveyard.push_back(TakeFromScene(o));
}

// The single-component counterpart of DestroyGameObjectNow, with the same order of hooks, death,
// listeners and graveyard. The owning object stays alive, so the component must also be taken out
// of its list at the end.
void EngineAccess::DestroyComponentNow(detail::World& w, Component* c) {
    if (!c->alive() || c->destroying_) return;
    GameObject* go = c->gameObject_;
    // An object uses transform_ without a null check throughout, so its transform can go only
    // together with the object.
    if (go && c == go->transform_) {
        Debug::LogError("Destroying the Transform component is not permitted; destroy the GameObject \"" +
                        go->name() + "\" instead.");
        return;
    }
    c->destroying_ = true;
    if (c->activeEnabled_) {
        c->activeEnabled_ = false;
        detail::Guarded([&] { c->OnDisable(); });
    }
    ListRemove(w, detail::ListKind::Start, c);
    UnregisterFrameHooks(w, c);
    if (c->awoken_) detail::Guarded([&] { c->OnDestroy(); });
    c->MarkDead();
    Unindex(c);
    detail::Guarded([&] { w.objectDestroyed.Raise(*c); });
    if (!go) return;
    auto& comps = go->components_;
    for (auto it = comps.begin(); it != comps.end(); ++it) {
        if (it->get() == c) {
            w.graveyard.push_back(std::move(*it));
            comps.erase(it);
            // Moves on with each component added or removed here, so a copy of the list taken at
            // an older revision can be recognised as stale.
            ++go->componentRevision_;
            break;
        }
    }
}

// Objects and components are taken apart by the engine and need a world; without one they are left
// as they are. Other kinds are asked through OnDestroyRequested, and listeners hear of it only if
// the object is in fact dead afterwards.
void EngineAccess::DestroyNow(Object* obj) {
    detail::World* w = detail::CurrentWorld();
    if (!obj || !obj->alive()) return;
    if (auto* go = dynamic_cast<GameObject*>(obj)) {
        if (w) DestroyGameObjectNow(*w, go);
    } else if (auto* c = dynamic_cast<Component*>(obj)) {
        if (w) DestroyComponentNow(*w, c);
    } else {
        obj->OnDestroyRequested();
        if (w && !obj->alive()) detail::Guarded([&] { w->objectDestroyed.Raise(*obj); });
    }
}

void DestroyImmediate(Object* obj) { EngineAccess::DestroyNow(obj); }

void Destroy(Object* obj, float delaySeconds) { EngineAccess::RequestDestroy(obj, delaySeconds); }

// Queues the destroy instead of running it, so the caller can go on using the object for now.
// Without a world there is no queue, and the request is passed to DestroyNow directly.
void EngineAccess::RequestDestroy(Object* obj, float delaySeconds) {
    if (!obj || !obj->alive()) return;
    detail::World* w = detail::CurrentWorld();
    if (!w) {
        EngineAccess::DestroyNow(obj);
        return;
    }
    if (auto* c = dynamic_cast<Component*>(obj); c && c->gameObject() && c == c->gameObject()->transform()) {
        Debug::LogError("Destroying the Transform component is not permitted; destroy the GameObject \"" +
                        c->name() + "\" instead.");
        return;
    }
    // A negative, NaN or infinite delay counts as zero, so an infinite delay means the next run of
    // the queue, not never.
    if (!std::isfinite(delaySeconds) || delaySeconds < 0.0f) delaySeconds = 0.0f;
    auto* go = dynamic_cast<GameObject*>(obj);
    if (delaySeconds <= 0.0f) {
        if (go) {
            // Keeps a game object from entering the immediate queue twice. Components have no such
            // flag and may be queued again.
            if (go->pendingDestroyNow_) return;
            go->pendingDestroyNow_ = true;
        }
        w->destroyQueue.emplace_back(obj);
    } else {
        const double due = w->time.time + static_cast<double>(delaySeconds);
        // An earlier or equal deadline already covers this request. At time 10 a delay of 2.5 is
        // due at 12.5: an entry due at 12 makes it needless, one due at 13 does not. The Ref is
        // tested as well as the address, since a dead object's address may be in use again.
        for (const auto& d : w->delayed)
            if (d.object.raw() == obj && d.object && d.due <= due) return;
        w->delayed.push_back({Ref<Object>(obj), due});
    }
    if (go) go->pendingDestroy_ = true;
}

// ---------------------------------------------------------------------------------------------------------
// Scene ownership

void EngineAccess::AttachToScene(GameObject* go, Scene* s, int rootIndex) {
    // Holes are closed first so that rootIndex counts real roots. With [A, null, B] and index 2,
    // the list becomes [A, B] and the object lands after B; without this step it would land before
    // it.
    s->CompactRoots();
    auto& roots = s->roots_;
    // Anything out of range, such as the -1 passed by Create, appends.
    if (rootIndex < 0 || rootIndex > static_cast<int>(roots.size())) rootIndex = static_cast<int>(roots.size());
    roots.insert(roots.begin() + rootIndex, go);
    // Roots before the insertion point keep their slots, so numbering starts at the new entry.
    RenumberRoots(*s, static_cast<std::size_t>(rootIndex));
}

void EngineAccess::DetachFromScene(GameObject* go) {
    Scene* s = go->scene_;
    if (!s) return;
    auto& roots = s->roots_;
    const auto slot = static_cast<std::size_t>(go->rootSlot_);
    go->rootSlot_ = -1;
    // A child has rootSlot_ -1, which turns into a huge unsigned number and fails the range check,
    // so calling this for a non-root is harmless.
    if (slot >= roots.size() || roots[slot] != go) return;  // not a root of this scene
    roots[slot] = nullptr;
    ++s->rootHoles_;
    // Trailing holes are dropped at once. With [A, null, C] and one hole, detaching C makes two,
    // and both are popped to leave [A] and a count of zero.
    while (!roots.empty() && roots.back() == nullptr) {
        roots.pop_back();
        --s->rootHoles_;
    }
}

void EngineAccess::RenumberRoots(const Scene& s, std::size_t from) {
    for (std::size_t i = from; i < s.roots_.size(); ++i)
        if (GameObject* root = s.roots_[i]) root->rootSlot_ = static_cast<int>(i);
}

// Takes a const scene because closing holes does not change which roots there are or their order;
// roots_ and rootHoles_ have to be mutable for this.
void EngineAccess::CompactRoots(const Scene& s) {
    auto& roots = s.roots_;
    roots.erase(std::remove(roots.begin(), roots.end(), nullptr), roots.end());
    s.rootHoles_ = 0;
    RenumberRoots(s, 0);
}

// Moves the owner out and leaves an empty slot, recorded for Own to reuse, so the sceneSlot_ of
// other objects stays valid. The result is null if no scene owns the object. scene_ itself is left
// unchanged.
std::unique_ptr<GameObject> EngineAccess::TakeFromScene(GameObject* go) {
    Scene* s = go->scene_;
    if (!s || go->sceneSlot_ < 0) return nullptr;
    const int slot = go->sceneSlot_;
    std::unique_ptr<GameObject> out = std::move(s->objects_[static_cast<std::size_t>(slot)]);
    s->freeObjectSlots_.push_back(slot);
    go->sceneSlot_ = -1;
    return out;
}

void EngineAccess::Own(Scene* s, std::unique_ptr<GameObject> go) {
    go->scene_ = s;
    if (!s->freeObjectSlots_.empty()) {
        const int slot = s->freeObjectSlots_.back();
        s->freeObjectSlots_.pop_back();
        // The slot is stored before the move, because go is empty once the scene has taken it.
        go->sceneSlot_ = slot;
        s->objects_[static_cast<std::size_t>(slot)] = std::move(go);
        return;
    }
    go->sceneSlot_ = static_cast<int>(s->objects_.size());
    s->objects_.push_back(std::move(go));
}

// Changes the owning scene only; parent links stay, and the root lists are the caller's job.
// Children are visited even when this object is already in the target scene.
void EngineAccess::MoveSubtreeOwnership(GameObject* go, Scene* to) {
    if (go->scene_ != to) Own(to, TakeFromScene(go));
    for (Transform* t : go->transform_->children_) MoveSubtreeOwnership(t->gameObject(), to);
}

// ---------------------------------------------------------------------------------------------------------
// Component

Component::Component() {
    // Between BeginConstruct and EndConstruct this is the object being added to, so a component's
    // constructor can already use gameObject(). AddComponentInstance sets it again for good.
    if (detail::World* w = detail::CurrentWorld()) gameObject_ = w->constructingOwner;
}

// Keeps the type index from holding a pointer to freed memory. A component destroyed the usual way
// has already left it, and the second call does nothing.
Component::~Component() { EngineAccess::Unindex(this); }

// Files the component under its dynamic type, so that look-ups by type need to test one member of
// a group and not each component.
void EngineAccess::Index(detail::World& w, Component* c) {
    if (c->typeGroup_ != nullptr) return;
    // The group of this type in this world, remembered with the type (a world keeps its groups while it lives).
    detail::CastFacts* facts = c->castFacts_;
    // The remembered pointer counts only if it was stored for this world's serial; one from an
    // earlier world would point into a map that is gone.
    std::vector<Component*>* known = facts != nullptr && facts->indexWorld == w.serial ? facts->indexGroup : nullptr;
    bool added = false;
    if (known == nullptr) {
        auto found = w.componentIndex.groups.try_emplace(std::type_index(typeid(*c)));
        known = &found.first->second;
        added = found.second;
        if (facts != nullptr) {
            facts->indexWorld = w.serial;
            facts->indexGroup = known;
        }
    }
    std::vector<Component*>& group = *known;
    // A new group joins order once and stays. A known group that had run empty is counted as a
    // refill instead, which tells MatchingGroups to look at its undecided groups again.
    if (added)
        w.componentIndex.order.push_back(&group);
    else if (group.empty())
        ++w.componentIndex.refills;
    c->typeGroup_ = &group;
    c->typeSlot_ = group.size();
    group.push_back(c);
}

void EngineAccess::Unindex(Component* c) {
    std::vector<Component*>* group = c->typeGroup_;
    if (group == nullptr) return;
    // The last member fills the gap, so removal takes constant time but does not keep order:
    // taking A out of [A, B, C] gives [C, B]. If c is itself the last, it is written over itself
    // and popped.
    Component* last = group->back();
    (*group)[c->typeSlot_] = last;
    last->typeSlot_ = c->typeSlot_;
    group->pop_back();
    c->typeGroup_ = nullptr;
}

// The back pointers are cleared before the groups go, so a component that outlives the index does
// not reach into freed memory when its destructor calls Unindex.
void EngineAccess::Forget(detail::ComponentIndex& index) {
    for (auto& [type, group] : index.groups)
        for (Component* c : group) c->typeGroup_ = nullptr;
    index.groups.clear();
    index.order.clear();
}

namespace detail {
ComponentIndex::~ComponentIndex() { EngineAccess::Forget(*this); }

CastFacts* CastFactsOf(const std::type_info& type) {
    // Never freed: components freed during static destruction may still be cast.
    static auto* const registry = new std::unordered_map<std::type_index, std::unique_ptr<CastFacts>>();
    // A few recent types by address first (an object's transform and components alternate).
    struct Recent {
        const std::type_info* type = nullptr;
        CastFacts* facts = nullptr;
    };
    static Recent recent[8];
    // Drops the low four address bits and uses the next three as the index. Addresses 0x1230 and
    // 0x12B0 both give 3, so they evict each other, which costs a registry look-up but not a wrong
    // answer. The table has no lock, so calls must come from one thread.
    Recent& hit = recent[(reinterpret_cast<std::uintptr_t>(&type) >> 4) & 7];
    if (hit.type == &type) return hit.facts;
    // The registry compares types, not addresses, so two type_info objects for one type share the
    // same facts.
    std::unique_ptr<CastFacts>& facts = (*registry)[std::type_index(type)];
    if (!facts) facts = std::make_unique<CastFacts>();
    hit = {&type, facts.get()};
    return hit.facts;
}

std::size_t NewCastSlot() {
    static std::atomic<std::size_t> next{0};
    return next.fetch_add(1);
}

void LearnCast(CastFacts& facts, std::size_t slot, std::int32_t offset) {
    // The gap is filled with kUnknown, so a cast not yet tried is not mistaken for a known result.
    // With two entries and slot 4, the size becomes 5 and slots 2 and 3 stay unknown.
    if (slot >= facts.offsets.size()) facts.offsets.resize(slot + 1, CastFacts::kUnknown);
    facts.offsets[slot] = offset;
}

// Collects the groups whose type passes the test, keeping progress in m so that later calls
// examine new or refilled groups only. A matching group stays in the result after it runs empty,
// so callers must expect empty ones. The span points into m and holds until a later call changes
// it.
std::span<const std::vector<Component*>* const> MatchingGroups(TypeMatches& m, bool (*is)(const Component&)) {
    World* w = CurrentWorld();
    if (w == nullptr) return {};
    const std::vector<std::vector<Component*>*>& order = w->componentIndex.order;
    if (m.world != w->serial) {
        m.world = w->serial;
        m.seen = 0;
        m.groups.clear();
        m.unknown.clear();
        m.refills = w->componentIndex.refills;
    }
    // Groups are never removed while the world lives (an emptied one stays), so their addresses hold.
    auto examine = [&](const std::vector<Component*>* group) {
        // With no member there is nothing to test the type on, so the group waits in m.unknown
        // until it has one.
        if (group->empty()) return false;
        if (is(*group->front())) m.groups.push_back(group);  // one dynamic type per group
        return true;
    };
    // Only a refilled group can have left the empty ones (a new type is a new group, examined below).
    if (m.refills != w->componentIndex.refills) {
        std::erase_if(m.unknown, examine);
        m.refills = w->componentIndex.refills;
    }
    for (; m.seen < order.size(); ++m.seen)
        if (!examine(order[m.seen])) m.unknown.push_back(order[m.seen]);
    return m.groups;
}
}  // namespace detail

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

void Component::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    // Without an object the flag is merely stored, and it takes effect when AddComponentInstance
    // reconciles the component.
    if (!gameObject_ || destroying_ || !alive()) return;
    if (detail::World* w = detail::CurrentWorld())
        EngineAccess::ReconcileComponent(*w, this, gameObject_->activeInHierarchy());
}

const std::string& Component::name() const { return gameObject_ ? gameObject_->name() : Object::name(); }

void Component::SetName(std::string n) {
    if (gameObject_)
        gameObject_->SetName(std::move(n));
    else
        Object::SetName(std::move(n));
}

const std::string& Component::tag() const {
    static const std::string untagged = "Untagged";
    return gameObject_ ? gameObject_->tag() : untagged;
}

bool Component::CompareTag(std::string_view t) const { return tag() == t; }

void Component::SetHooks(HookMask mask) {
    if (hooks_ == mask) return;
    hooks_ = mask;
    detail::World* w = detail::CurrentWorld();
    if (!w) return;
    // Leaving and joining again moves the component to the end of its lists, even for a hook that
    // both masks contain.
    EngineAccess::UnregisterFrameHooks(*w, this);
    if (activeEnabled_ && started_) EngineAccess::RegisterFrameHooks(*w, this);
}

// ---------------------------------------------------------------------------------------------------------
// GameObject

GameObject::GameObject(std::string n, std::unique_ptr<Transform> t) : Object(std::move(n)) {
    components_.reserve(3);  // the transform and a couple of components in one allocation
    transform_ = t.get();
    // The transform does not pass through AddComponentInstance, so the links and facts set there
    // for other components are set here.
    transform_->gameObject_ = this;
    transform_->castFacts_ = detail::CastFactsOf(typeid(*transform_));
    transform_->hooks_ = kHookNone;
    components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Transform* parent) {
    return CreateWithTransformInstance(std::move(name), parent, std::make_unique<Transform>());
}

GameObject* GameObject::CreateWithTransformInstance(std::string name, Transform* parent,
                                                    std::unique_ptr<Transform> transform) {
    detail::World* w = detail::CurrentWorld();
    if (!w) {
        Debug::LogError("GameObject::Create(\"" + name + "\") needs a running Engine::Runtime.");
        return nullptr;
    }
    if (!transform) transform = std::make_unique<Transform>();
    if (parent && (!parent->alive() || !parent->gameObject() || parent->gameObject()->destroying_)) {
        Debug::LogError("GameObject::Create(\"" + name + "\"): the parent is destroyed; created as a root.");
        parent = nullptr;
    }
    // A child goes where its parent is. A root goes to the scene under construction if there is
    // one, otherwise to the active scene.
    Scene* scene = parent ? parent->gameObject()->scene_ : (w->building ? w->building : w->active);
    if (!scene) {
        Debug::LogError("GameObject::Create(\"" + name + "\"): no scene is loaded.");
        return nullptr;
    }
    std::unique_ptr<GameObject> owned(new GameObject(std::move(name), std::move(transform)));
    GameObject* go = owned.get();
    EngineAccess::Own(scene, std::move(owned));
    if (parent) {
        parent->InsertChild(go->transform_, parent->childCount());
    } else {
        EngineAccess::AttachToScene(go, scene, -1);
    }
    go->transform_->MarkDirty();
    // Comes last because the active state is read through the parents, so the object must already
    // be linked.
    EngineAccess::Reconcile(go);
    return go;
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    activeSelf_ = value;
    // The flag still changes on a dying object, but no hooks run for it.
    if (destroying_) return;
    EngineAccess::Reconcile(this);
}

// Walks up to the root, and one inactive ancestor is enough to make the result false, whatever the
// object's own flag says.
bool GameObject::activeInHierarchy() const {
    for (const Transform* t = transform_; t; t = t->parent_)
        if (!t->gameObject_->activeSelf_) return false;
    return true;
}

Component* GameObject::AddComponentInstance(std::unique_ptr<Component> component, HookMask hooks) {
    if (!component) return nullptr;
    if (!alive() || destroying_) {
        Debug::LogError("AddComponent on destroyed object \"" + name() + "\" ignored.");
        // The graveyard keeps the rejected component's memory for now, in case the caller still
        // holds a raw pointer to it.
        if (detail::World* w = detail::CurrentWorld()) w->graveyard.push_back(std::move(component));
        return nullptr;
    }
    Component* c = component.get();
    c->castFacts_ = detail::CastFactsOf(typeid(*c));
    if (ComponentCast<Transform>(c)) {
        Debug::LogError("AddComponent: \"" + name() + "\" already has a Transform.");
        return nullptr;
    }
    c->gameObject_ = this;
    c->hooks_ = hooks;
    components_.push_back(std::move(component));
    ++componentRevision_;
    if (detail::World* w = detail::CurrentWorld()) {
        // Indexed before it wakes, so a look-up by type made in its own Awake can find it.
        EngineAccess::Index(*w, c);
        EngineAccess::ReconcileComponent(*w, c, activeInHierarchy());
    }
    return c;
}

void GameObject::BeginConstruct() {
    if (detail::World* w = detail::CurrentWorld()) w->constructingOwner = this;
}

void GameObject::EndConstruct() {
    if (detail::World* w = detail::CurrentWorld()) w->constructingOwner = nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Look-ups

GameObject* Find(std::string_view name) {
    if (name.find('/') != std::string_view::npos) {
        std::string_view path = name;
        while (!path.empty() && path.front() == '/') path.remove_prefix(1);
        // For "/Level/Door/Handle" the root name is "Level" and the rest "Door/Handle". For
        // "/Level" there is no further slash, the rest is empty and the root itself is the answer.
        const std::size_t cut = path.find('/');
        const std::string_view rootName = path.substr(0, cut);
        const std::string_view rest = cut == std::string_view::npos ? std::string_view() : path.substr(cut + 1);
        for (Scene* s : SceneManager::lookupScenes())
            for (GameObject* root : s->roots()) {
                if (root->name() != rootName) continue;
                Transform* t = rest.empty() ? root->transform() : root->transform()->Find(rest);
                // Several roots may share a name, so a missing or inactive target moves the search
                // on to the next root.
                if (t && t->gameObject()->activeInHierarchy()) return t->gameObject();
            }
        return nullptr;
    }
    GameObject* found = nullptr;
    detail::ForEachObject(false, [&](GameObject& go) {
        if (go.name() == name) found = &go;
        return found != nullptr;
    });
    return found;
}

GameObject* FindWithTag(std::string_view tag) {
    GameObject* found = nullptr;
    detail::ForEachObject(false, [&](GameObject& go) {
        if (go.CompareTag(tag)) found = &go;
        return found != nullptr;
    });
    return found;
}

std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    detail::ForEachObject(false, [&](GameObject& go) {
        if (go.CompareTag(tag)) out.push_back(&go);
        return false;
    });
    return out;
}

void DontDestroyOnLoad(Object* obj) {
    if (!obj || !obj->alive()) return;
    GameObject* go = dynamic_cast<GameObject*>(obj);
    if (!go)
        if (auto* c = dynamic_cast<Component*>(obj)) go = c->gameObject();
    if (!go) return;
    if (go->transform()->parent()) {
        Debug::LogWarning("DontDestroyOnLoad only works for root objects; \"" + go->name() + "\" is a child.");
        return;
    }
    Scene* ddol = SceneManager::dontDestroyOnLoadScene();
    if (!ddol || go->scene() == ddol) return;
    // The order matters: detaching finds the old root list through scene_, which
    // MoveSubtreeOwnership then changes.
    EngineAccess::DetachFromScene(go);
    EngineAccess::MoveSubtreeOwnership(go, ddol);
    EngineAccess::AttachToScene(go, ddol, -1);
}

}  // namespace Engine

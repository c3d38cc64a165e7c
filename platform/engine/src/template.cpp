// Templates, Instantiate and the tree copier.

#include "engine/template.h"

#include <typeinfo>

#include "content_state.h"
#include "engine/log.h"
#include "engine/text.h"
#include "engine/registry.h"
#include "engine/runtime.h"
#include "world.h"

namespace Engine {

// Looks the type up by the component's dynamic type and stores the answer in castFacts_ when that
// exists, so later calls skip the registry.
const TypeInfo* EngineAccess::RegisteredTypeOf(const Component& c) {
    detail::CastFacts* facts = c.castFacts_;
    if (facts != nullptr && facts->registered != nullptr) return facts->registered;
    const TypeInfo* type = Registry::TypeOf(typeid(c));
    if (facts != nullptr) facts->registered = type;  // null stays unknown: a type may be registered later
    return type;
}

namespace detail {

// A null root is accepted and leaves the template without a name taken from it.
std::unique_ptr<Template> TemplateAccess::New(GameObject* root, std::string path) {
    std::unique_ptr<Template> t(new Template());
    t->root_ = root;
    t->assetPath_ = std::move(path);
    if (root) t->SetName(root->name());
    return t;
}

void TemplateAccess::Kill(Template& t) { t.MarkDead(); }

namespace {
// One entry of the flattened source tree. A parent is listed before its children, so a parent
// index is smaller than the index of the entry holding it, and CopyTree can build the copy in one
// forward pass.
struct Node {
    const GameObject* src;
    int parent;  // index into the node list, -1 for the root
};

void CollectTree(const GameObject& root, std::vector<Node>& out) {
    // Pre-order with an explicit stack; the whole list is taken before anything is created, so copying a
    // tree into itself never visits the copy.
    std::vector<std::pair<const GameObject*, int>> stack{{&root, -1}};
    while (!stack.empty()) {
        auto [go, parent] = stack.back();
        stack.pop_back();
        // The size before the push is the position this entry is about to take, which its children
        // then store as their parent index.
        const int index = static_cast<int>(out.size());
        out.push_back({go, parent});
        const auto& kids = go->transform()->children();
        // Children are pushed in reverse so they pop in sibling order: for children A and B, B is
        // pushed first, then A, and A's whole subtree is listed before B.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.emplace_back((*it)->gameObject(), index);
    }
}

// A source component, its copy and the registered type that can copy the fields between them, kept
// until the whole tree exists.
struct Pair {
    const Component* src;
    Component* dst;
    const TypeInfo* type;
};
}  // namespace

// Works in two passes: first all objects and components are created and entered in map, then the
// fields are copied with that map at hand. The map leads from each copied source object, transform
// or component to its copy, and callers can use it afterwards to find a counterpart. With
// cloneName set, only the root's name gets the "(Clone)" ending.
GameObject* CopyTree(const GameObject& src, const InstantiateParams& params, bool cloneName, CopyMap& map) {
    if (!src.alive()) {
        Debug::LogError("Instantiate: the original object is destroyed.");
        return nullptr;
    }
    std::vector<Node> nodes;
    CollectTree(src, nodes);
    // Runs parallel to nodes. A null entry marks an object that was not made, and its children are
    // then skipped too.
    std::vector<GameObject*> made(nodes.size(), nullptr);
    std::vector<Pair> pairs;
    pairs.reserve(nodes.size() * 2);
    // Room for an object, its transform and one further component per node. This is only an
    // estimate; the map can grow beyond it.
    map.map.reserve(map.map.size() + nodes.size() * 3);
    std::vector<std::string> missing;

    Transform* parent = params.parent;
    if (parent && (!parent->alive() || !parent->gameObject())) {
        Debug::LogError("Instantiate(\"" + src.name() + "\"): the parent is destroyed; the copy is made at the root.");
        parent = nullptr;
    }
    // An explicit position or rotation takes precedence over worldPositionStays, so this route
    // applies only when neither is given.
    const bool placeWorld = parent && params.worldPositionStays && !params.position && !params.rotation;

    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const GameObject& so = *nodes[i].src;
        const Transform* st = so.transform();
        // With placeWorld the root starts without a parent and is attached at the end. Other nodes
        // go under the copy of their own parent.
        Transform* into = i == 0 ? (placeWorld ? nullptr : parent) : (made[static_cast<std::size_t>(nodes[i].parent)]
                                                                        ? made[static_cast<std::size_t>(nodes[i].parent)]->transform()
                                                                        : nullptr);
        if (i != 0 && !into) continue;  // its parent could not be made
        std::string name = i == 0 && cloneName ? so.name() + "(Clone)" : so.name();
        GameObject* go = nullptr;
        const TypeInfo* transformType = nullptr;
        // The transform is fixed when the object is created, so a derived transform type has to be
        // built beforehand and handed over. If that is impossible, the object gets whatever
        // GameObject::Create provides and the type is reported as missing.
        if (typeid(*st) != typeid(Transform)) {
            transformType = Registry::TypeOf(typeid(*st));
            std::unique_ptr<Transform> t = transformType ? transformType->CreateTransform() : nullptr;
            if (!t) {
                missing.push_back(DottedTypeName(typeid(*st)) + " (transform)");
                // Cleared so that no pair is recorded below: the new object lacks the derived type
                // whose fields would be copied.
                transformType = nullptr;
            }
            go = t ? GameObject::CreateWithTransformInstance(std::move(name), into, std::move(t))
                   : GameObject::Create(std::move(name), into);
        } else {
            go = GameObject::Create(std::move(name), into);
        }
        if (!go) return made[0];
        made[i] = go;
        go->SetTag(so.tag());
        go->SetLayer(so.layer());
        if (!so.activeSelf()) go->SetActive(false);
        Transform* dt = go->transform();
        // The root has no parent yet, so the source's world pose and lossy scale can be written as
        // local values. SetParent then keeps them in world space.
        if (i == 0 && placeWorld) {
            dt->SetLocalPositionAndRotation(st->position(), st->rotation());
            dt->SetLocalScale(st->lossyScale());
        } else {
            dt->SetLocalPositionAndRotation(st->localPosition(), st->localRotation());
            dt->SetLocalScale(st->localScale());
        }
        map.map[&so] = go;
        map.map[st] = dt;
        // Only derived transforms need a field copy; for a plain one the pose and scale set above
        // are enough.
        if (transformType) pairs.push_back({st, dt, transformType});
        // Starts at 1 because the transform was already created together with the object.
        for (int c = 1; c < so.componentCount(); ++c) {
            const Component* sc = so.GetComponentAt(c);
            if (!sc || !sc->alive()) continue;
            const TypeInfo* type = EngineAccess::RegisteredTypeOf(*sc);
            // An unregistered or non-creatable type does not stop the copy. Its name is collected
            // for the single error message at the end, and the source component gets no entry in
            // map.
            if (!type || !type->canCreate()) {
                missing.push_back(type ? type->name() : DottedTypeName(typeid(*sc)));
                continue;
            }
            Component* dc = type->AddTo(*go);
            if (!dc) continue;
            if (!sc->enabled()) dc->SetEnabled(false);
            map.map[sc] = dc;
            pairs.push_back({sc, dc, type});
        }
    }
    GameObject* root = made[0];
    if (!root) return nullptr;

    // Runs after the creation loop because a field may refer to an object further down the tree. A
    // component on node 1 that points at node 5 can only be redirected once node 5 has its entry
    // in map.
    for (const Pair& p : pairs) {
        // CopyFields takes untyped pointers, so both sides are first converted by the same
        // registered type. If either conversion yields null, the pair is skipped.
        const void* from = p.type->Cast(*p.src);
        void* to = p.type->Cast(*p.dst);
        if (from && to) p.type->CopyFields(from, to, map);
    }

    Transform* rt = root->transform();
    if (placeWorld) {
        // Passing true keeps the world pose set earlier while the parent changes.
        rt->SetParent(parent, true);
    } else if (params.position || params.rotation) {
        // The pose is given in world space, after parenting. If only a position was passed, the
        // rotation is read back and written unchanged, and the other way round.
        rt->SetPositionAndRotation(params.position ? *params.position : rt->position(),
                                   params.rotation ? *params.rotation : rt->rotation());
    }

    if (!missing.empty()) {
        std::string list;
        for (const auto& m : missing) list += (list.empty() ? "" : ", ") + m;
        Debug::LogError("Instantiate(\"" + src.name() + "\"): components of unregistered types are left out of the copy: " +
                        list + ".");
    }
    return root;
}

}  // namespace detail

namespace {

// Common path of the Instantiate functions. The suspender spans both the copying and the
// beforeWake callback, and is resumed only after the callback has had its turn with the finished
// copy.
GameObject* InstantiateTree(const GameObject* original, const InstantiateParams& params, detail::CopyMap& map) {
    if (!original || !original->alive()) {
        Debug::LogError("Instantiate: the original object is null or destroyed.");
        return nullptr;
    }
    if (!Runtime::Current()) {
        Debug::LogError("Instantiate(\"" + original->name() + "\") needs a running Engine::Runtime.");
        return nullptr;
    }
    WakeSuspender suspend;
    GameObject* copy = detail::CopyTree(*original, params, true, map);
    if (copy && params.beforeWake) {
        try {
            params.beforeWake(*copy);
        } catch (const std::exception& e) {
            // An exception from the callback is logged and goes no further, so Resume() is still
            // reached and the caller still receives the copy.
            Debug::LogException(e);
        } catch (...) {
            Debug::LogException(std::current_exception());
        }
    }
    suspend.Resume();
    return copy;
}

// Tells a dead template apart from a live one whose tree is gone, and logs either case. Callers
// can therefore return null without a message of their own.
const GameObject* RootOf(const Template* t) {
    if (!t || !t->alive()) {
        Debug::LogError("Instantiate: the template is null or destroyed.");
        return nullptr;
    }
    const GameObject* r = t->root();
    if (!r) Debug::LogError("Instantiate: the object tree of template \"" + t->name() + "\" was destroyed.");
    return r;
}

InstantiateParams Placed(Transform* parent, bool worldPositionStays) {
    InstantiateParams p;
    p.parent = parent;
    p.worldPositionStays = worldPositionStays;
    return p;
}

// Leaves worldPositionStays at its default, which has no effect here: a set position already
// switches placeWorld off in CopyTree.
InstantiateParams Posed(const Vector3& position, const Quaternion& rotation, Transform* parent) {
    InstantiateParams p;
    p.parent = parent;
    p.position = position;
    p.rotation = rotation;
    return p;
}

}  // namespace

GameObject* Instantiate(const GameObject* original, const InstantiateParams& params) {
    detail::CopyMap map;
    return InstantiateTree(original, params, map);
}

GameObject* Instantiate(const GameObject* original, Transform* parent, bool worldPositionStays) {
    return Instantiate(original, Placed(parent, worldPositionStays));
}

GameObject* Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
    return Instantiate(original, Posed(position, rotation, parent));
}

// Unwraps the template to its root object and then follows the same path as a plain object.
GameObject* Instantiate(const Template* original, const InstantiateParams& params) {
    const GameObject* root = RootOf(original);
    return root ? Instantiate(root, params) : nullptr;
}

GameObject* Instantiate(const Template* original, Transform* parent, bool worldPositionStays) {
    return Instantiate(original, Placed(parent, worldPositionStays));
}

GameObject* Instantiate(const Template* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
    return Instantiate(original, Posed(position, rotation, parent));
}

// Copies the component's whole object with its children, then uses the map filled by CopyTree to
// find the copy of this one component.
Component* InstantiateComponent(const Component* original, const InstantiateParams& params) {
    if (!original || !original->alive() || !original->gameObject()) {
        Debug::LogError("Instantiate: the original component is null or destroyed.");
        return nullptr;
    }
    detail::CopyMap map;
    GameObject* copy = InstantiateTree(original->gameObject(), params, map);
    if (!copy) return nullptr;
    auto it = map.map.find(original);
    // Happens when CopyTree left the component out. The copied object itself still exists in that
    // case, although null is returned.
    if (it == map.map.end()) {
        Debug::LogError("Instantiate(\"" + original->name() + "\"): the component's type is not registered; the copy "
                        "has no counterpart to return.");
        return nullptr;
    }
    // The cast holds because CopyTree maps a component only to another component.
    return static_cast<Component*>(it->second);
}

// ---------------------------------------------------------------------------------------------------------
// Template

Template::Template() = default;
Template::~Template() = default;

// The template is marked dead before its tree is destroyed, so code running during that
// destruction already sees it as dead. The flag then records in the shared state that a sweep is
// needed.
void Template::OnDestroyRequested() {
    MarkDead();
    if (GameObject* r = root_.get()) DestroyImmediate(r);
    root_.reset();
    detail::State().sweepNeeded = true;
}

// Makes the template from a copy placed under the holder object, so later changes to the original
// do not reach it. The name is kept without a "(Clone)" ending.
Template* Template::FromObject(const GameObject* original) {
    if (!original || !original->alive()) {
        Debug::LogError("Template::FromObject: the original object is null or destroyed.");
        return nullptr;
    }
    detail::ContentState& s = detail::State();
    GameObject* holder = detail::TemplateHolder(s);
    if (!holder) return nullptr;
    InstantiateParams p;
    p.parent = holder->transform();
    detail::CopyMap map;
    GameObject* root = detail::CopyTree(*original, p, false, map);
    if (!root) return nullptr;
    // The list owns the template and the caller gets a plain pointer. Growing the list moves the
    // owning pointers but not the templates, so earlier results stay valid.
    s.looseTemplates.push_back(detail::TemplateAccess::New(root, {}));
    return s.looseTemplates.back().get();
}

Template* Template::FromJson(std::string_view jsonText, std::string_view sourceName) {
    return detail::TemplateFromText(jsonText, sourceName);
}

// Starts from a new object under the holder instead of a copy; ownership is the same as in
// FromObject.
Template* Template::Create(std::string name) {
    detail::ContentState& s = detail::State();
    GameObject* holder = detail::TemplateHolder(s);
    if (!holder) return nullptr;
    GameObject* root = GameObject::Create(std::move(name), holder->transform());
    if (!root) return nullptr;
    s.looseTemplates.push_back(detail::TemplateAccess::New(root, {}));
    return s.looseTemplates.back().get();
}

}  // namespace Engine

// Designer data assets and the per-runtime content store.

#include "engine/asset.h"

#include <algorithm>

#include "content_state.h"
#include "engine/log.h"
#include "engine/text.h"
#include "engine/registry.h"
#include "engine/runtime.h"
#include "world.h"

namespace Engine {

namespace detail {

namespace {
// Ties one Runtime to its content store. The weak pointer keeps this table from owning the store,
// so an entry expires as soon as the owner in the frame-end hook is gone.
struct StateEntry {
    Runtime* runtime;
    std::weak_ptr<ContentState> state;
};
std::vector<StateEntry>& Entries() {
    static std::vector<StateEntry> entries;
    return entries;
}

template <class Map>
void EraseDead(Map& m) {
    // Erasing inside the loop takes the iterator that erase returns, since the erased one is
    // invalid. Entries with a null pointer are dropped too, for example a slot whose asset was
    // moved out.
    for (auto it = m.begin(); it != m.end();) {
        if (!it->second || !it->second->alive())
            it = m.erase(it);
        else
            ++it;
    }
}
}  // namespace

// Frees dead assets and templates, so raw pointers to them dangle from here on. It does nothing
// unless sweepNeeded was set since the last sweep. The loose lists are dereferenced without a null
// test, so only non-null pointers may be pushed there.
void ContentState::Sweep() {
    if (!sweepNeeded) return;
    sweepNeeded = false;
    EraseDead(assets);
    EraseDead(templates);
    std::erase_if(looseAssets, [](const auto& a) { return !a->alive(); });
    std::erase_if(looseTemplates, [](const auto& t) { return !t->alive(); });
}

// Finds or creates the store of the current runtime. Without a runtime, all callers share one
// static store.
ContentState& State() {
    Runtime* rt = Runtime::Current();
    if (!rt) {
        static ContentState processWide;
        return processWide;
    }
    auto& entries = Entries();
    // Expired entries go first, so a new Runtime that happens to get the address of a destroyed
    // one is given a fresh store.
    std::erase_if(entries, [](const StateEntry& e) { return e.state.expired(); });
    for (const StateEntry& e : entries)
        if (e.runtime == rt)
            if (auto s = e.state.lock()) return *s;
    // The runtime's frame-end hook owns the store: it goes when the runtime drops its hooks at teardown.
    auto s = std::make_shared<ContentState>();
    rt->AddPhaseHook(Phase::FrameEnd, [s] { s->Sweep(); }, 1 << 20);
    entries.push_back({rt, s});
    return *s;
}

// Returns the deactivated object that template trees are built under, creating it on first use or
// when the earlier one is gone. The scene is kept in the store and reused by a later holder. Null,
// with an error logged, when no world is current.
GameObject* TemplateHolder(ContentState& s) {
    if (GameObject* h = s.holder.get()) return h;
    World* w = CurrentWorld();
    if (!w) {
        Debug::LogError("Templates need a running Engine::Runtime.");
        return nullptr;
    }
    if (!s.templateScene) s.templateScene = EngineAccess::NewScene(*w, "Templates", "", -1);
    GameObject* h = GameObject::Create("Templates");
    if (!h) return nullptr;
    h->SetActive(false);
    SceneManager::MoveGameObjectToScene(h, s.templateScene);
    s.holder = h;
    return h;
}

// Takes ownership of an asset that has no path. It lives in the loose list until it is marked dead
// and swept; the returned pointer does not own it.
ScriptableObject* AdoptAsset(std::unique_ptr<ScriptableObject> asset) {
    if (!asset) return nullptr;
    ScriptableObject* raw = asset.get();
    State().looseAssets.push_back(std::move(asset));
    return raw;
}

ScriptableObject* InstantiateAsset(const ScriptableObject* original) {
    if (!original || !original->alive()) {
        Debug::LogError("Instantiate: the original asset is null or destroyed.");
        return nullptr;
    }
    // The copy is created from the original's registered runtime type, so a derived asset seen
    // through a base pointer is not cut down to its base. A missing type and a failed creation
    // both end in the error below.
    const TypeInfo* type = Registry::TypeOfObject(*original);
    std::unique_ptr<ScriptableObject> copy = type ? type->CreateAsset() : nullptr;
    if (!copy) {
        Debug::LogError("Instantiate(\"" + original->name() + "\"): asset type " + DottedTypeName(typeid(*original)) +
                        " is not registered (or cannot be created); no copy made.");
        return nullptr;
    }
    type->CopyFields(type->Cast(*original), type->Cast(*copy), FieldCopier());
    // A copy of "Sword" is named "Sword(Clone)". It gets no path here and is stored as loose, so
    // IsLoaded does not see it.
    copy->SetName(original->name() + "(Clone)");
    return AdoptAsset(std::move(copy));
}

void ReportAssetType(std::string_view path, const ScriptableObject& asset, const std::type_info& expected) {
    Debug::LogError(DisplayPath(path) + ": the asset is a " + NameOf(typeid(asset)) + ", expected a " +
                    NameOf(expected) + ".");
}

}  // namespace detail

// ---------------------------------------------------------------------------------------------------------

ScriptableObject::ScriptableObject() = default;
ScriptableObject::~ScriptableObject() = default;

const TypeInfo* ScriptableObject::type() const { return Registry::TypeOfObject(*this); }

// Only marks the asset dead and requests a sweep. The memory is released by ContentState::Sweep,
// which leaves pointers held elsewhere readable until then.
void ScriptableObject::OnDestroyRequested() {
    MarkDead();
    detail::State().sweepNeeded = true;
}

ScriptableObject* Assets::LoadAsset(std::string_view path) { return detail::LoadAssetFile(path); }

Template* Assets::LoadTemplate(std::string_view path) { return detail::LoadTemplateFile(path); }

Object* Assets::LoadAny(std::string_view path) { return detail::LoadAnyFile(path); }

// Looks in the store without loading anything. The key is compared as plain text, so it must be
// spelled as it was when loaded. A template also needs a root that still exists.
bool Assets::IsLoaded(std::string_view path) {
    detail::ContentState& s = detail::State();
    const std::string key(path);
    if (auto it = s.assets.find(key); it != s.assets.end() && it->second->alive()) return true;
    if (auto it = s.templates.find(key); it != s.templates.end() && it->second->alive() && it->second->root())
        return true;
    return false;
}

void Assets::UnloadAll() {
    detail::ContentState& s = detail::State();
    // The store's owned objects are still in the path maps during these loops; nothing is moved
    // out or cleared until each has been detached from its path or killed.
    for (auto& [path, a] : s.assets) detail::AssetAccess::SetPath(*a, {});
    for (auto& [path, t] : s.templates) {
        if (GameObject* r = t->root()) DestroyImmediate(r);
        detail::TemplateAccess::Kill(*t);
    }
    // Kept alive until the frame ends so raw pointers held this frame stay valid.
    for (auto& [path, a] : s.assets) {
        DestroyImmediate(a.get());
        s.looseAssets.push_back(std::move(a));
    }
    for (auto& [path, t] : s.templates) s.looseTemplates.push_back(std::move(t));
    s.assets.clear();
    s.templates.clear();
    // Without the flag, Sweep would return early and the objects moved to the loose lists would
    // stay in memory.
    s.sweepNeeded = true;
}

}  // namespace Engine

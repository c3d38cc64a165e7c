// Scenes: build list, loads and unloads, the active scene, DontDestroyOnLoad.

#include "engine/scene.h"

#include <algorithm>

#include "world.h"

namespace Engine {

namespace {

// Loads, unloads and tracks the scenes of the current world. Synchronous loads go straight to
// LoadSceneNow; asynchronous requests wait in sceneOps until AdvanceSceneOperations carries them
// out near the end of a frame. A load builds the scene with waking suspended, lists it, unloads
// the old scenes in Single mode and only then wakes its objects. The world's allScenes list owns
// the Scene objects, so a Scene* outlives its unload, and isLoaded() tells whether it is still in
// use. Without a runtime, queries answer null, zero or a shared dummy.
template <class E>
E& Dummy() {
    static E e;  // answers calls made without a runtime
    return e;
}

// The DontDestroyOnLoad scene stays out of loaded, so it is not counted, listed by index or
// unloaded, yet object lookups must reach it. Call this after each change to loaded or ddol.
void RebuildLookup(detail::World& w) {
    w.lookup = w.loaded;
    if (w.ddol) w.lookup.push_back(w.ddol);
}

// Exact entries win over short names, hence two passes: with "a/Menu.scene" at 0 and "Menu" at 1,
// "Menu" gives 1. Among duplicates the first wins.
int FindBuildIndex(const detail::World& w, std::string_view nameOrPath) {
    for (std::size_t i = 0; i < w.buildPaths.size(); ++i)
        if (w.buildPaths[i] == nameOrPath) return static_cast<int>(i);
    for (std::size_t i = 0; i < w.buildPaths.size(); ++i)
        if (SceneManager::SceneNameFromPath(w.buildPaths[i]) == nameOrPath) return static_cast<int>(i);
    return -1;
}

void SetActive(detail::World& w, Scene* s) {
    if (w.active == s) return;
    Scene* previous = w.active;
    // Assigned before the event, so handlers that ask for the active scene get the new one. Either
    // scene passed to them can be null.
    w.active = s;
    detail::Guarded([&] { w.activeSceneChanged.Raise(previous, s); });
}

}  // namespace

void EngineAccess::MoveRoot(GameObject* go, int index) {
    // Holes in the root list would throw the target index off, so they are closed first.
    go->scene_->CompactRoots();
    auto& roots = go->scene_->roots_;
    auto it = std::find(roots.begin(), roots.end(), go);
    if (it == roots.end()) return;
    roots.erase(it);
    // The index counts positions after the object was taken out: moving A to 1 in A, B, C gives B,
    // A, C. Indices out of range go to the nearest end.
    index = std::clamp(index, 0, static_cast<int>(roots.size()));
    roots.insert(roots.begin() + index, go);
    RenumberRoots(*go->scene_, 0);
}

void Scene::CompactRootsNow() const { EngineAccess::CompactRoots(*this); }

// Registers ownership only; the caller puts the scene into loaded or ddol and rebuilds the lookup.
// The scene is marked loaded from birth, so a failed build has to reset that.
Scene* EngineAccess::NewScene(detail::World& w, std::string name, std::string path, int buildIndex) {
    auto s = std::make_unique<Scene>();
    s->name_ = std::move(name);
    s->path_ = std::move(path);
    s->buildIndex_ = buildIndex;
    s->handle_ = w.nextSceneHandle++;
    s->loaded_ = true;
    Scene* raw = s.get();
    w.allScenes.push_back(std::move(s));
    return raw;
}

void EngineAccess::DestroyScene(detail::World& w, Scene* s) {
    // Room for every object at once: growing the list step by step makes the allocator sweep up the small
    // blocks freed meanwhile on each step, a cost that grows with the scene.
    w.graveyard.reserve(w.graveyard.size() + (s->objects_.size() - s->freeObjectSlots_.size()));
    s->freeObjectSlots_.reserve(s->objects_.size());  // every slot comes free
    // Hooks may create objects in the scene being emptied; a few rounds settle that.
    for (int round = 0; round < 64 && s->rootCount() > 0; ++round) {
        // A copy, because destroying a root edits the scene's list. The alive test skips roots
        // that an earlier destroy hook has already taken down.
        const std::vector<GameObject*> roots = s->roots();
        for (GameObject* go : roots)
            if (go->alive()) DestroyGameObjectNow(w, go);
    }
    if (s->rootCount() > 0) {
        Debug::LogError("Scene \"" + s->name_ + "\": objects keep being created while it is destroyed; " +
                        std::to_string(s->rootCount()) + " left.");
        return;
    }
    // The emptied scene stays (Scene* stays valid) but gives back its lists' room: a scene loaded per level
    // would otherwise keep a few kilobytes for every level played.
    std::vector<GameObject*>().swap(s->roots_);
    s->rootHoles_ = 0;
    // Dropping the object list is possible only when every slot is free, since a slot in use owns
    // its object. Swapping with an empty vector releases the memory, which clear() would keep.
    if (s->objects_.size() == s->freeObjectSlots_.size()) {
        std::vector<std::unique_ptr<GameObject>>().swap(s->objects_);
        std::vector<int>().swap(s->freeObjectSlots_);
    }
}

static bool UnloadSceneNow(detail::World& w, Scene* s);

// Builds a scene from the build list; on success wakes it and raises sceneLoaded. Null on failure.
static Scene* LoadSceneNow(detail::World& w, int buildIndex, LoadSceneMode mode) {
    // Copied, because the builder may change the build list and so move or free the string.
    const std::string path = w.buildPaths[static_cast<std::size_t>(buildIndex)];
    Scene* s = EngineAccess::NewScene(w, SceneManager::SceneNameFromPath(path), path, buildIndex);
    bool ok = true;
    {
        // Objects made by the builder must not wake in a half-built scene. The previous building
        // scene is kept because a builder may itself load another scene.
        ++w.suspendCount;
        Scene* previousBuilding = w.building;
        w.building = s;
        if (w.builder) {
            try {
                // False and an exception both mean failure. Exceptions stop here so that building
                // and suspendCount are restored below.
                ok = w.builder(*s);
            } catch (const std::exception& e) {
                Debug::LogException(e);
                ok = false;
            } catch (...) {
                Debug::LogException(std::current_exception());
                ok = false;
            }
        } else if (!w.warnedNoBuilder) {
            w.warnedNoBuilder = true;
            Debug::LogWarning("No scene builder is set; scene \"" + s->name() + "\" loads empty.");
        }
        w.building = previousBuilding;
        // Nothing is woken at this point: the active scene and the unloading of old scenes have to
        // be settled first.
        --w.suspendCount;
    }
    if (!ok) {
        Debug::LogError("Scene \"" + s->name() + "\" (" + path + ") failed to load.");
        // The scene is not in loaded yet, so a failed load leaves the loaded scenes and the active
        // one as they were.
        EngineAccess::DestroyScene(w, s);
        EngineAccess::SetLoaded(s, false);
        EngineAccess::WakeDeferred(w);
        return nullptr;
    }
    // Listed before the old scenes go, because UnloadSceneNow refuses the last loaded scene. A
    // Single load of B over A passes through A, B and ends with B alone.
    w.loaded.push_back(s);
    RebuildLookup(w);
    if (mode == LoadSceneMode::Single) {
        // Made active before the unloads; otherwise unloading the old active scene would first
        // activate some other scene and raise an extra event.
        SetActive(w, s);
        // Iterates a copy, since each unload erases from loaded.
        const std::vector<Scene*> old = w.loaded;
        for (Scene* o : old)
            if (o != s) UnloadSceneNow(w, o);
    } else if (!w.active) {
        SetActive(w, s);
    }
    // Wake in hierarchy order, then anything else deferred meanwhile.
    if (w.suspendCount == 0) {
        const std::vector<GameObject*> roots = s->roots();
        for (GameObject* root : roots) EngineAccess::Reconcile(root);
        EngineAccess::WakeDeferred(w);
    }
    // Code run while waking may unload this very scene, so its state is tested before the event
    // and again for the result.
    if (s->isLoaded()) detail::Guarded([&] { w.sceneLoaded.Raise(*s, mode); });
    return s->isLoaded() ? s : nullptr;
}

static bool UnloadSceneNow(detail::World& w, Scene* s) {
    if (!s || !s->isLoaded()) {
        Debug::LogError("UnloadScene: the scene is not loaded.");
        return false;
    }
    if (s == w.ddol) {
        Debug::LogError("UnloadScene: the DontDestroyOnLoad scene cannot be unloaded.");
        return false;
    }
    // Keeps at least one ordinary scene loaded; the DontDestroyOnLoad scene does not count towards
    // it.
    if (w.loaded.size() == 1 && w.loaded.front() == s) {
        Debug::LogError("UnloadScene: \"" + s->name() + "\" is the last loaded scene and stays loaded.");
        return false;
    }
    // Raised while the scene's objects still exist. sceneUnloaded follows once they are gone and
    // the lists and active scene are up to date.
    detail::Guarded([&] { w.sceneUnloading.Raise(*s); });
    EngineAccess::DestroyScene(w, s);
    EngineAccess::SetLoaded(s, false);
    std::erase(w.loaded, s);
    RebuildLookup(w);
    // The scene has already been erased, so front() is a survivor: unloading active A from A, B, C
    // activates B.
    if (w.active == s) SetActive(w, w.loaded.empty() ? nullptr : w.loaded.front());
    detail::Guarded([&] { w.sceneUnloaded.Raise(*s); });
    return true;
}

void detail::AdvanceSceneOperations(detail::World& w) {
    // Operations queued by callbacks during this pass lie beyond n and wait for the next frame.
    const std::size_t n = w.sceneOps.size();
    std::size_t i = 0;
    for (; i < n; ++i) {
        detail::SceneOperation& entry = w.sceneOps[i];
        // Loading can run code that queues more operations and reallocates sceneOps, leaving entry
        // dangling. The operation, index and mode are therefore copied out, and entry is not
        // touched after the load.
        AsyncOperationPtr op = entry.op;
        ++entry.frames;
        if (entry.load) {
            // A load waits for its second pass: queued during frame 10, it reports 0.9 at the end
            // of 10 and loads at the end of 11. With activation disallowed it stays at 0.9 without
            // blocking the operations behind it.
            if (entry.frames < 2 || !op->allowSceneActivation()) {
                EngineAccess::SetProgress(*op, 0.9f);
                continue;
            }
            const int index = entry.buildIndex;
            const LoadSceneMode mode = entry.mode;
            entry.frames = -1000000;  // finished; removed below
            Scene* s = LoadSceneNow(w, index, mode);
            EngineAccess::Finish(*op, s, s == nullptr);
        } else {
            // Unloads run on their first pass. If the scene was unloaded in the meantime, the
            // operation finishes as failed.
            Scene* target = entry.target;
            entry.frames = -1000000;
            const bool ok = UnloadSceneNow(w, target);
            EngineAccess::Finish(*op, target, !ok);
        }
    }
    std::erase_if(w.sceneOps, [](const detail::SceneOperation& e) { return e.op->isDone(); });
}

void EngineAccess::SetLoaded(Scene* s, bool loaded) { s->loaded_ = loaded; }
void EngineAccess::SetProgress(AsyncOperation& op, float p) { op.progress_ = p; }
void EngineAccess::Finish(AsyncOperation& op, Scene* s, bool failed) {
    // The first result stands. The fields are set before the event is raised, so a handler sees a
    // finished operation; a failed one keeps the progress it had reached.
    if (op.done_) return;
    op.scene_ = s;
    op.failed_ = failed;
    op.done_ = true;
    op.progress_ = failed ? op.progress_ : 1.0f;
    detail::Guarded([&] { op.completed_.Raise(op); });
}

// ---------------------------------------------------------------------------------------------------------

void AsyncOperation::OnCompleted(std::function<void(AsyncOperation&)> fn) {
    if (!fn) return;
    // A late subscriber is called at once, within this call, so operations that failed before they
    // were returned still report.
    if (done_)
        fn(*this);
    else
        completed_.Subscribe(std::move(fn));
}

// The builder gets an empty scene to fill; returning false or throwing fails the load.
void SceneManager::SetSceneBuilder(std::function<bool(Scene&)> builder) {
    if (detail::World* w = detail::CurrentWorld()) w->builder = std::move(builder);
}

// Build indices are positions in this list, so replacing it changes their meaning. Scenes already
// loaded keep the index and path they were created with.
void SceneManager::SetBuildScenes(std::vector<std::string> paths) {
    if (detail::World* w = detail::CurrentWorld()) w->buildPaths = std::move(paths);
}

int SceneManager::AddBuildScene(std::string path) {
    detail::World* w = detail::CurrentWorld();
    if (!w) return -1;
    w->buildPaths.push_back(std::move(path));
    return static_cast<int>(w->buildPaths.size()) - 1;
}

int SceneManager::sceneCountInBuildSettings() {
    detail::World* w = detail::CurrentWorld();
    return w ? static_cast<int>(w->buildPaths.size()) : 0;
}

std::string SceneManager::GetScenePathByBuildIndex(int index) {
    detail::World* w = detail::CurrentWorld();
    if (!w || index < 0 || index >= static_cast<int>(w->buildPaths.size())) return {};
    return w->buildPaths[static_cast<std::size_t>(index)];
}

// Cuts the folder first, so dots in folder names do no harm, then the last extension:
// "v1.2/world.1.scene" gives "world.1". Both kinds of slash separate folders.
std::string SceneManager::SceneNameFromPath(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    std::string_view seg = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = seg.find_last_of('.');
    if (dot != std::string_view::npos) seg = seg.substr(0, dot);
    return std::string(seg);
}

Scene* SceneManager::CreateScene(std::string name) {
    detail::World* w = detail::CurrentWorld();
    if (!w) return nullptr;
    // Only scenes loaded now are compared, so a name is free again after its scene is unloaded.
    if (GetSceneByName(name)) {
        Debug::LogError("CreateScene: a scene named \"" + name + "\" is already loaded.");
        return nullptr;
    }
    Scene* s = EngineAccess::NewScene(*w, std::move(name), "", -1);
    w->loaded.push_back(s);
    RebuildLookup(*w);
    if (!w->active) SetActive(*w, s);
    return s;
}

// Loads within the call, even in mid-frame. In Single mode the objects of the old scenes, perhaps
// including the caller's own, are destroyed before it returns.
Scene* SceneManager::LoadScene(std::string_view nameOrPath, LoadSceneMode mode) {
    detail::World* w = detail::CurrentWorld();
    if (!w) return nullptr;
    const int index = FindBuildIndex(*w, nameOrPath);
    if (index < 0) {
        Debug::LogError("Scene \"" + std::string(nameOrPath) +
                        "\" couldn't be loaded because it is not in the build list.");
        return nullptr;
    }
    return LoadSceneNow(*w, index, mode);
}

Scene* SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) {
    detail::World* w = detail::CurrentWorld();
    if (!w) return nullptr;
    if (buildIndex < 0 || buildIndex >= static_cast<int>(w->buildPaths.size())) {
        Debug::LogError("Scene with build index " + std::to_string(buildIndex) +
                        " couldn't be loaded: the build list has " + std::to_string(w->buildPaths.size()) +
                        " scenes.");
        return nullptr;
    }
    return LoadSceneNow(*w, buildIndex, mode);
}

namespace {
AsyncOperationPtr QueueLoad(detail::World* w, int index, LoadSceneMode mode) {
    auto op = std::make_shared<AsyncOperation>();
    if (!w) {
        EngineAccess::Finish(*op, nullptr, true);
        return op;
    }
    // The queue shares ownership of the operation, so dropping the returned handle does not cancel
    // the load.
    w->sceneOps.push_back({op, true, index, mode, nullptr, 0});
    return op;
}
// Gives callers a finished, failed operation instead of null, so the result can be used without a
// null check.
AsyncOperationPtr Failed() {
    auto op = std::make_shared<AsyncOperation>();
    EngineAccess::Finish(*op, nullptr, true);
    return op;
}
}  // namespace

AsyncOperationPtr SceneManager::LoadSceneAsync(std::string_view nameOrPath, LoadSceneMode mode) {
    detail::World* w = detail::CurrentWorld();
    // -1 also covers a missing runtime, so QueueLoad gets a real world from here.
    const int index = w ? FindBuildIndex(*w, nameOrPath) : -1;
    if (index < 0) {
        Debug::LogError("Scene \"" + std::string(nameOrPath) +
                        "\" couldn't be loaded because it is not in the build list.");
        return Failed();
    }
    return QueueLoad(w, index, mode);
}

AsyncOperationPtr SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
    detail::World* w = detail::CurrentWorld();
    if (!w || buildIndex < 0 || buildIndex >= static_cast<int>(w->buildPaths.size())) {
        Debug::LogError("Scene with build index " + std::to_string(buildIndex) +
                        " couldn't be loaded: it is not in the build list.");
        return Failed();
    }
    return QueueLoad(w, buildIndex, mode);
}

AsyncOperationPtr SceneManager::UnloadSceneAsync(Scene* scene) {
    detail::World* w = detail::CurrentWorld();
    if (!w || !scene || !scene->isLoaded()) {
        Debug::LogError("UnloadSceneAsync: the scene is not loaded.");
        return Failed();
    }
    auto op = std::make_shared<AsyncOperation>();
    // The raw scene pointer can wait in the queue because the Scene object outlives its unload.
    w->sceneOps.push_back({op, false, -1, LoadSceneMode::Additive, scene, 0});
    return op;
}

AsyncOperationPtr SceneManager::UnloadSceneAsync(std::string_view nameOrPath) {
    // Names are tried before paths, the reverse of the build list lookup.
    Scene* s = GetSceneByName(nameOrPath);
    if (!s) s = GetSceneByPath(nameOrPath);
    if (!s) {
        Debug::LogError("UnloadSceneAsync: no loaded scene \"" + std::string(nameOrPath) + "\".");
        return Failed();
    }
    return UnloadSceneAsync(s);
}

void SceneManager::MoveGameObjectToScene(GameObject* go, Scene* scene) {
    if (!IsAlive(go) || !scene || !scene->isLoaded()) {
        Debug::LogError("MoveGameObjectToScene: the object is destroyed or the scene is not loaded.");
        return;
    }
    // Only roots can move on their own; a child would end up in a different scene from its parent.
    if (go->transform()->parent()) {
        Debug::LogError("MoveGameObjectToScene: \"" + go->name() + "\" is not a root object.");
        return;
    }
    if (go->scene() == scene) return;
    // The order matters: the object leaves the old root list while it still belongs to that scene,
    // then ownership of the whole subtree moves, and only then does it become a root of the new
    // scene.
    EngineAccess::DetachFromScene(go);
    EngineAccess::MoveSubtreeOwnership(go, scene);
    EngineAccess::AttachToScene(go, scene, -1);
}

Scene* SceneManager::GetActiveScene() {
    detail::World* w = detail::CurrentWorld();
    return w ? w->active : nullptr;
}

bool SceneManager::SetActiveScene(Scene* scene) {
    detail::World* w = detail::CurrentWorld();
    // The DontDestroyOnLoad scene is marked loaded too, so it needs its own test.
    if (!w || !scene || !scene->isLoaded() || scene == w->ddol) {
        Debug::LogError("SetActiveScene: the scene is not loaded (or is DontDestroyOnLoad).");
        return false;
    }
    SetActive(*w, scene);
    return true;
}

int SceneManager::sceneCount() {
    detail::World* w = detail::CurrentWorld();
    return w ? static_cast<int>(w->loaded.size()) : 0;
}

// The index is a position in the loaded list and shifts when an earlier scene is unloaded.
Scene* SceneManager::GetSceneAt(int index) {
    detail::World* w = detail::CurrentWorld();
    if (!w || index < 0 || index >= static_cast<int>(w->loaded.size())) return nullptr;
    return w->loaded[static_cast<std::size_t>(index)];
}

// Loads do not enforce unique names, so with duplicates the scene loaded first is returned.
Scene* SceneManager::GetSceneByName(std::string_view name) {
    detail::World* w = detail::CurrentWorld();
    if (!w) return nullptr;
    for (Scene* s : w->loaded)
        if (s->name() == name) return s;
    return nullptr;
}

Scene* SceneManager::GetSceneByPath(std::string_view path) {
    detail::World* w = detail::CurrentWorld();
    // Scenes made in code have an empty path, so an empty query would match one of them.
    if (!w || path.empty()) return nullptr;
    for (Scene* s : w->loaded)
        if (s->path() == path) return s;
    return nullptr;
}

Scene* SceneManager::GetSceneByBuildIndex(int buildIndex) {
    detail::World* w = detail::CurrentWorld();
    // -1 marks scenes made outside the build list and identifies none of them.
    if (!w || buildIndex < 0) return nullptr;
    for (Scene* s : w->loaded)
        if (s->buildIndex() == buildIndex) return s;
    return nullptr;
}

Scene* SceneManager::dontDestroyOnLoadScene() {
    detail::World* w = detail::CurrentWorld();
    if (!w) return nullptr;
    // Created on first use, so worlds that do not need it have no such scene.
    if (!w->ddol) {
        w->ddol = EngineAccess::NewScene(*w, "DontDestroyOnLoad", "", -1);
        RebuildLookup(*w);
    }
    return w->ddol;
}

// A reference to the live list, which is rewritten whenever scenes come or go; copy it before
// running code that may load or unload.
const std::vector<Scene*>& SceneManager::lookupScenes() {
    detail::World* w = detail::CurrentWorld();
    return w ? w->lookup : Dummy<std::vector<Scene*>>();
}

// Subscriptions belong to the current world and end with it. Those made without a runtime go to a
// dummy that no load or unload raises.
Event<Scene&, LoadSceneMode>& SceneManager::sceneLoaded() {
    detail::World* w = detail::CurrentWorld();
    return w ? w->sceneLoaded : Dummy<Event<Scene&, LoadSceneMode>>();
}
Event<Scene&>& SceneManager::sceneUnloading() {
    detail::World* w = detail::CurrentWorld();
    return w ? w->sceneUnloading : Dummy<Event<Scene&>>();
}
Event<Scene&>& SceneManager::sceneUnloaded() {
    detail::World* w = detail::CurrentWorld();
    return w ? w->sceneUnloaded : Dummy<Event<Scene&>>();
}
Event<Scene*, Scene*>& SceneManager::activeSceneChanged() {
    detail::World* w = detail::CurrentWorld();
    return w ? w->activeSceneChanged : Dummy<Event<Scene*, Scene*>>();
}

}  // namespace Engine

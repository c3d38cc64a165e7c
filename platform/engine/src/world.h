#pragma once
// Internal state of one Runtime and the privileged operations on engine objects.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/gameobject.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/transform.h"

namespace Engine {

namespace detail {

/// Sinks, filter and console switch; one per runtime plus a process-wide one used without a runtime.
struct LogState {
    LogState();
    ~LogState();
    LogState(const LogState&) = delete;
    LogState& operator=(const LogState&) = delete;
    std::mutex mutex;
    std::vector<LogSink*> sinks;
    LogType filter = LogType::Log;
    bool console = true;
};
LogState& GlobalLogState();
std::mutex& LogStateRegistryMutex();
std::vector<LogState*>& LiveLogStates();

/// Component list walked by index each frame (start, update or late update).
struct ComponentList {
    std::vector<Component*> items;
    std::size_t holes = 0;
};
enum class ListKind { Start, Update, Late };

struct HookEntry {
    std::uint64_t id = 0;
    int order = 0;
    std::function<void()> fn;
    bool alive = true;
};
struct HookList {
    std::vector<HookEntry> entries;  // sorted by order, then insertion
    std::vector<HookEntry> pending;  // added during this list's pass
    bool running = false;
    bool dirty = false;
};

struct DelayedDestroy {
    Ref<Object> object;
    double due = 0.0;
};

struct SceneOperation {
    AsyncOperationPtr op;
    bool load = true;
    int buildIndex = -1;
    LoadSceneMode mode = LoadSceneMode::Single;
    Scene* target = nullptr;  // unload target
    int frames = 0;           // frames this operation has seen
};

/// Live components (Transforms excepted) grouped by their dynamic type, for look-ups by type that do not
/// walk the scenes. A component leaves its group when destroyed (or freed); swap-remove keeps it O(1).
struct ComponentIndex {
    std::unordered_map<std::type_index, std::vector<Component*>> groups;
    std::vector<std::vector<Component*>*> order;  // the groups in the order they were made
    std::uint64_t refills = 0;                     // times an emptied group got a component again
    ComponentIndex() = default;
    ComponentIndex(const ComponentIndex&) = delete;
    ComponentIndex& operator=(const ComponentIndex&) = delete;
    ~ComponentIndex();  // forgets its components, so ones freed later leave nothing behind
};

struct World {
    World();
    ComponentIndex componentIndex;  // first: outlives every object the world frees
    std::uint64_t serial;           // unique in the process (look-up caches tell worlds apart by it)
    Runtime* runtime = nullptr;
    int nextInstanceId = 1;
    FrameTime time;
    float pendingTimeScale = 1.0f;
    bool inFrame = false;
    bool quitRequested = false;
    bool playing = true;
    bool quitting = false;
    bool tearingDown = false;

    // hooks
    std::array<HookList, kPhaseCount> hooks;
    std::uint64_t nextHookId = 1;

    // per-frame component lists
    ComponentList startList, updateList, lateList;
    bool startPassRunning = false;

    // posting queue
    std::mutex postMutex;
    std::vector<std::function<void()>> posted;
    std::vector<std::function<void()>> draining;

    // destruction
    std::vector<Ref<Object>> destroyQueue;
    std::vector<Ref<Object>> destroyDraining;
    std::vector<DelayedDestroy> delayed;
    std::vector<std::unique_ptr<Object>> graveyard;
    std::vector<std::vector<GameObject*>> spareObjectLists;  // buffers lent to destroys (they nest)
    std::vector<std::vector<Component*>> spareComponentLists;

    // scenes
    std::vector<std::unique_ptr<Scene>> allScenes;  // owned, unloaded ones kept so Scene* stays valid
    std::vector<Scene*> loaded;                     // load order, DontDestroyOnLoad excluded
    std::vector<Scene*> lookup;                     // loaded + DontDestroyOnLoad
    Scene* active = nullptr;
    Scene* ddol = nullptr;
    Scene* building = nullptr;
    int nextSceneHandle = 1;
    std::vector<std::string> buildPaths;
    std::function<bool(Scene&)> builder;
    bool warnedNoBuilder = false;
    std::vector<SceneOperation> sceneOps;
    Event<Scene&, LoadSceneMode> sceneLoaded;
    Event<Scene&> sceneUnloading;
    Event<Scene&> sceneUnloaded;
    Event<Scene*, Scene*> activeSceneChanged;

    // events
    Event<bool> appPause;
    Event<bool> appFocus;
    Event<> quittingEvent;
    Event<Object&> objectDestroyed;
    Event<Component&> beforeAwake;

    // wake suspension
    int suspendCount = 0;
    std::vector<Ref<GameObject>> deferredWake;

    // construction: the object AddComponent is building a component for
    GameObject* constructingOwner = nullptr;

    LogState log;
    RandomGenerator random;
    RandomGenerator* previousRandom = nullptr;
};

/// Runs the asynchronous scene operations of this frame.
void AdvanceSceneOperations(World& w);

/// Current runtime's world or nullptr.
World* CurrentWorld();

/// Runs fn, logging anything it throws as an exception line.
template <class Fn>
void Guarded(Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Debug::LogException(e);
    } catch (...) {
        Debug::LogException(std::current_exception());
    }
}

}  // namespace detail

/// Privileged operations (friend of the engine classes).
struct EngineAccess {
    // lists
    static void ListAdd(detail::World& w, detail::ListKind kind, Component* c);
    static void ListRemove(detail::World& w, detail::ListKind kind, Component* c);
    static void ListSweep(detail::World& w, detail::ListKind kind);
    static void RegisterFrameHooks(detail::World& w, Component* c);
    static void UnregisterFrameHooks(detail::World& w, Component* c);

    // lifecycle
    static void Reconcile(GameObject* go);
    static void ReconcileComponent(detail::World& w, Component* c, bool objectActive);
    static void WakeDeferred(detail::World& w);
    /// Registry::TypeOf(typeid(c)), remembered with the component's dynamic type once found.
    static const TypeInfo* RegisteredTypeOf(const Component& c);
    static void StartComponent(detail::World& w, Component* c);
    static void DestroyNow(Object* obj);
    static void RequestDestroy(Object* obj, float delaySeconds);
    static void Own(Scene* s, std::unique_ptr<GameObject> go);
    static void DestroyGameObjectNow(detail::World& w, GameObject* go);
    static void DestroyComponentNow(detail::World& w, Component* c);
    static void DestroyScene(detail::World& w, Scene* s);

    // ownership / scenes
    static void AttachToScene(GameObject* go, Scene* s, int rootIndex);
    static void DetachFromScene(GameObject* go);
    static std::unique_ptr<GameObject> TakeFromScene(GameObject* go);
    static void MoveSubtreeOwnership(GameObject* go, Scene* to);
    static Scene* NewScene(detail::World& w, std::string name, std::string path, int buildIndex);

    static bool IsDestroying(const GameObject* go) { return go->destroying_; }
    static void MoveRoot(GameObject* go, int index);
    static void CompactRoots(const Scene& s);
    static void RenumberRoots(const Scene& s, std::size_t from);
    static void SetLoaded(Scene* s, bool loaded);
    static void SetProgress(AsyncOperation& op, float p);
    static void Finish(AsyncOperation& op, Scene* s, bool failed);
    // misc
    static int& InstanceId(Object* o) { return o->instanceId_; }
    static void MarkDead(Object* o) { o->MarkDead(); }
    static void DestroyRequested(Object* o) { o->OnDestroyRequested(); }
    static std::vector<Component*> ComponentsSnapshot(const GameObject* go);
    // index of components by type
    static void Index(detail::World& w, Component* c);
    static void Unindex(Component* c);
    static void Forget(detail::ComponentIndex& index);
};

}  // namespace Engine

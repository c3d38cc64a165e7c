#pragma once
// Scenes and the scene manager: a build list, immediate and asynchronous loads and unloads, the active
// scene, and the "DontDestroyOnLoad" scene that survives single loads.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/event.h"

namespace Engine {

class GameObject;

enum class LoadSceneMode { Single, Additive };

/// A loaded (or formerly loaded) scene. Owned by the runtime; a Scene* stays valid (isLoaded() false after
/// unload) until the runtime ends.
class Scene {
public:
    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    /// Index in the build list; -1 for scenes made by CreateScene and for DontDestroyOnLoad.
    int buildIndex() const { return buildIndex_; }
    /// Unique per runtime, never 0.
    int handle() const { return handle_; }
    bool isLoaded() const { return loaded_; }
    bool IsValid() const { return handle_ != 0; }
    /// Root objects in root order (not owned). Do not hold across hierarchy changes.
    const std::vector<GameObject*>& roots() const {
        CompactRoots();
        return roots_;
    }
    /// Copy of roots().
    std::vector<GameObject*> GetRootGameObjects() const { return roots(); }
    int rootCount() const { return static_cast<int>(roots_.size() - rootHoles_); }

private:
    friend struct EngineAccess;
    std::string name_;
    std::string path_;
    int buildIndex_ = -1;
    int handle_ = 0;
    bool loaded_ = false;
    // A removed root leaves a hole (null) that the next read of roots() closes, so removing many roots
    // costs one pass instead of one shift each.
    void CompactRoots() const {
        if (rootHoles_ != 0) CompactRootsNow();
    }
    void CompactRootsNow() const;
    mutable std::vector<GameObject*> roots_;
    mutable std::size_t rootHoles_ = 0;
    // Owned, unordered. A removed object leaves a null slot that the next object takes, so a removal never
    // touches another object (nothing walks this list).
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<int> freeObjectSlots_;
};

/// Progress of an asynchronous scene load or unload. Shared between the manager and the caller.
class AsyncOperation {
public:
    /// 0..1; 0.9 while a load waits for activation; 1 once done.
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    /// True once done without success (unknown scene, builder failure, refused unload). Logged as an error.
    bool failed() const { return failed_; }
    /// The scene loaded or unloaded (null for an unknown scene).
    Scene* scene() const { return scene_; }
    /// When false a load stops at progress 0.9 until set back to true. Default true.
    bool allowSceneActivation() const { return allowActivation_; }
    void SetAllowSceneActivation(bool allow) { allowActivation_ = allow; }
    /// Raised once when the operation finishes (success or failure).
    Event<AsyncOperation&>& completed() { return completed_; }
    /// Calls fn when done: at once when already done, else on completion. Callback-safe.
    void OnCompleted(std::function<void(AsyncOperation&)> fn);

private:
    friend struct EngineAccess;
    float progress_ = 0.0f;
    bool done_ = false;
    bool failed_ = false;
    bool allowActivation_ = true;
    Scene* scene_ = nullptr;
    Event<AsyncOperation&> completed_;
};
using AsyncOperationPtr = std::shared_ptr<AsyncOperation>;

/// Static facade over the current runtime's scenes. All calls are callback-safe.
///
/// Load rules: an immediate load builds the scene at once (objects created, then woken in hierarchy
/// order: Awake + OnEnable), raises sceneLoaded and returns; Start runs in the next frame's start phase.
/// Single mode first unloads every loaded scene (not DontDestroyOnLoad) and makes the new scene active.
/// Asynchronous operations advance in the frame's scene-operation step (after deferred destroys): a load
/// reports 0.9 at the end of the first frame and activates at the end of the second (or, with activation
/// held, the first frame after it is allowed); an unload finishes at the end of the first frame.
/// Unknown scenes and failed builds log an error and report failure; nothing crashes.
class SceneManager {
public:
    /// Fills a scene being loaded from the build list (objects created by it land in that scene). Return
    /// false to fail the load (the partial scene is discarded). Without a builder scenes load empty (warning).
    static void SetSceneBuilder(std::function<bool(Scene&)> builder);
    /// Replaces the build list with these paths; names are the segment after the last '/' before the last '.'.
    static void SetBuildScenes(std::vector<std::string> paths);
    /// Appends one path; returns its build index.
    static int AddBuildScene(std::string path);
    static int sceneCountInBuildSettings();
    /// Path at a build index, "" when out of range.
    static std::string GetScenePathByBuildIndex(int index);
    /// Name derived from a path ("Assets/Scenes/Game.scene" -> "Game").
    static std::string SceneNameFromPath(std::string_view path);

    /// Makes an empty loaded scene (additive, not in the build list). A name already loaded is refused
    /// (error, returns null).
    static Scene* CreateScene(std::string name);
    /// Loads by name (or path) / build index. Returns the scene or null on failure.
    static Scene* LoadScene(std::string_view nameOrPath, LoadSceneMode mode = LoadSceneMode::Single);
    static Scene* LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    static AsyncOperationPtr LoadSceneAsync(std::string_view nameOrPath, LoadSceneMode mode = LoadSceneMode::Single);
    static AsyncOperationPtr LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    /// Unloads at the end of the next frame. Unloading the last loaded scene (or an unloaded / unknown one)
    /// fails with an error.
    static AsyncOperationPtr UnloadSceneAsync(Scene* scene);
    static AsyncOperationPtr UnloadSceneAsync(std::string_view nameOrPath);
    /// Moves a root object to another loaded scene (error for a non-root or an unloaded scene).
    static void MoveGameObjectToScene(GameObject* go, Scene* scene);

    /// Scene new objects go to; null only during teardown.
    static Scene* GetActiveScene();
    /// Returns false (error logged) for a null or unloaded scene.
    static bool SetActiveScene(Scene* scene);
    /// Loaded scenes, DontDestroyOnLoad excluded.
    static int sceneCount();
    /// Loaded scene at index (load order), null when out of range.
    static Scene* GetSceneAt(int index);
    static Scene* GetSceneByName(std::string_view name);
    static Scene* GetSceneByPath(std::string_view path);
    static Scene* GetSceneByBuildIndex(int buildIndex);
    /// Build-list paths of the asynchronous loads still in flight (queued or held at 0.9), oldest first.
    /// A scene being loaded is not in sceneCount() until it has loaded; this is how to wait for it too.
    static std::vector<std::string> pendingLoads();
    /// Number of asynchronous loads still in flight.
    static int pendingLoadCount();
    /// The DontDestroyOnLoad scene (made on first use).
    static Scene* dontDestroyOnLoadScene();
    /// Loaded scenes in load order followed by DontDestroyOnLoad (when it exists); used by the look-ups.
    static const std::vector<Scene*>& lookupScenes();

    /// Raised after a scene is loaded and woken.
    static Event<Scene&, LoadSceneMode>& sceneLoaded();
    /// Raised before a scene's objects are destroyed (owners of scene-bound work stop it here).
    static Event<Scene&>& sceneUnloading();
    /// Raised after a scene's objects were destroyed.
    static Event<Scene&>& sceneUnloaded();
    /// Raised with (previous, next) when the active scene changes (previous may be null).
    static Event<Scene*, Scene*>& activeSceneChanged();
};

}  // namespace Engine

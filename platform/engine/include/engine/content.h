#pragma once
// Authored content as JSON: scenes, templates and designer data assets share one format (assets/README.md).
// The loader builds objects from it, SceneManager gets a scene builder reading assets/scenes/<Name>.json,
// assets/build.json gives the build list, and the writers produce the same format from live objects.
//
// Bad content never crashes: each problem is logged through Debug::LogError as
//   assets/scenes/Demo.json: /objects/3/components/1/fields/_speed: expected a number, got "fast"
// and the bad piece is skipped (an unknown component is not added, a bad field keeps its default, a
// dangling reference stays empty, a bad list element keeps a default value in its place). A load fails as
// a whole only when nothing can be built: missing file, invalid JSON, or a file of another kind.
// Files are parsed once at load time; nothing here runs per frame. Main-thread only; every call may be
// made from inside callbacks (component hooks included).

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class GameObject;
class Scene;
class ScriptableObject;
class Template;

/// Outcome of a load: `loaded` false when nothing could be built; otherwise `errors` counts the pieces that
/// were skipped (each logged).
struct LoadResult {
    bool loaded = false;
    int errors = 0;
    explicit operator bool() const { return loaded; }
};

class Content {
public:
    /// For the current runtime: installs the JSON scene builder and reads the build list
    /// (build.json). False (error logged) when the build list is missing or bad; the builder is set anyway.
    static bool Install();
    /// Makes SceneManager fill scenes from JSON (see ScenePathOf) for the current runtime.
    static void InstallSceneBuilder();
    /// Reads {"scenes": ["scenes/Boot.json", ...]} (relative to the assets root) into the build list.
    static bool LoadBuildList(std::string_view path = "build.json");
    /// The file a scene is built from: its build path when that names a .json file, else
    /// "scenes/<name>.json".
    static std::string ScenePathOf(const Scene& scene);
    /// What the scene builder does: fills scene from its file. Objects go to the scene being built.
    static LoadResult BuildScene(Scene& scene);
    /// Adds the objects of a scene file to the scene being built, else to the active scene. They wake
    /// (active ones) when the load is complete, after every reference is set.
    static LoadResult LoadSceneFile(std::string_view path);
    /// Same from JSON text; sourceName names it in error lines.
    static LoadResult LoadSceneJson(std::string_view jsonText, std::string_view sourceName);

    /// The scene file form of a scene's root objects.
    static nlohmann::json SceneToJson(const Scene& scene);
    /// The scene file form of some root objects (references leaving them are written as null, warning).
    static nlohmann::json ObjectsToJson(const std::vector<const GameObject*>& roots);
    /// The template file form of an object tree.
    static nlohmann::json TemplateToJson(const GameObject& root);
    static nlohmann::json TemplateToJson(const Template& tmpl);
    /// The data asset file form of an asset (null JSON, error logged, for an unregistered type).
    static nlohmann::json AssetToJson(const ScriptableObject& asset);
};

}  // namespace Engine

#pragma once
// Internal: the per-runtime store of templates and data assets, and the loader / copier entry points the
// content sources share.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/asset.h"
#include "engine/registry.h"
#include "engine/template.h"

namespace Engine::detail {

/// Templates and assets of one runtime. Made on first use and owned by a frame-end hook of the runtime, so
/// it ends with the runtime (every Ref to what it holds then reads null). Without a runtime one process-wide
/// store is used (assets only: templates need objects).
struct ContentState {
    ContentState() = default;
    ContentState(const ContentState&) = delete;
    ContentState& operator=(const ContentState&) = delete;

    Scene* templateScene = nullptr;  // outside the loaded list: never looked up, never unloaded
    Ref<GameObject> holder;          // inactive parent of every template root
    std::unordered_map<std::string, std::unique_ptr<Template>> templates;  // by asset path
    std::vector<std::unique_ptr<Template>> looseTemplates;                 // made in code or from text
    std::unordered_map<std::string, std::unique_ptr<ScriptableObject>> assets;
    std::vector<std::unique_ptr<ScriptableObject>> looseAssets;  // copies and CreateInstance
    std::unordered_set<std::string> loadingTemplates;            // paths being built (instance cycles)
    bool sweepNeeded = false;

    /// Frees what was destroyed (frame end).
    void Sweep();
};

/// The current runtime's store.
ContentState& State();
/// The inactive holder of template roots (made on first use); null without a runtime (error logged).
GameObject* TemplateHolder(ContentState& s);

struct TemplateAccess {
    static std::unique_ptr<Template> New(GameObject* root, std::string path);
    static void Kill(Template& t);
};
struct AssetAccess {
    static void SetPath(ScriptableObject& a, std::string path) { a.assetPath_ = std::move(path); }
};

/// "assets/<path>" for log lines.
std::string DisplayPath(std::string_view path);
/// False (with the reason) for paths that would leave the assets root.
bool ValidAssetPath(std::string_view path, std::string* why);

/// Loads (or finds cached) content; null after logging why.
Template* LoadTemplateFile(std::string_view path);
ScriptableObject* LoadAssetFile(std::string_view path);
Object* LoadAnyFile(std::string_view path);
/// Parses template JSON text into a loose template.
Template* TemplateFromText(std::string_view text, std::string_view sourceName);
/// The template whose root is go, or null.
const Template* TemplateOfRoot(const GameObject* go);

/// Maps originals to copies while a tree is copied.
class CopyMap final : public FieldCopier {
public:
    Object* Remap(Object* target) const override {
        auto it = map.find(target);
        return it == map.end() ? target : it->second;
    }
    std::unordered_map<const Object*, Object*> map;
};

/// Copies src's tree (see template.h). The root is named "<name>(Clone)" when cloneName. Wakes nothing by
/// itself: callers hold a WakeSuspender around it. Null (error logged) when src is dead.
GameObject* CopyTree(const GameObject& src, const InstantiateParams& params, bool cloneName, CopyMap& map);

}  // namespace Engine::detail

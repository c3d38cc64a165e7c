// Resources: the assets root and named content under resources/.

#include "engine/resources.h"

#include "engine/json.h"

#include <cstdlib>
#include <filesystem>

#include "content_state.h"
#include "engine/log.h"
#include "engine/registry.h"

namespace Engine {

namespace {
// Maps a resource name to an asset path under resources/ and hands the path to Assets::LoadAny. A
// path counts as found when it is already loaded or is a regular file below the root. The root is
// worked out anew on each call: the SetRoot override first, then the HX_ASSETS_DIR environment
// variable, then the compile-time default.
std::string& RootOverride() {
    static std::string root;
    return root;
}
}  // namespace

namespace detail {

// "ui/menu" becomes "resources/ui/menu.json". An empty result means failure, already logged, so
// callers need no message.
std::string ResourcePath(std::string_view name) {
    std::string path = "resources/" + std::string(name) + ".json";
    std::string why;
    if (name.empty() || !ValidAssetPath(path, &why)) {
        Debug::LogError("Resources.Load(" + QuotedJson(name) + "): not a resource name: " +
                        (why.empty() ? "it is empty" : why) + ".");
        return {};
    }
    // A loaded asset needs no file on disk.
    if (Assets::IsLoaded(path)) return path;
    std::error_code ec;
    // With the error code, a file system error reads as missing instead of throwing.
    if (!std::filesystem::is_regular_file(Resources::FullPath(path), ec)) {
        Debug::LogError("Resources.Load: there is no resource named " + QuotedJson(name) + " (" +
                        DisplayPath(path) + ").");
        return {};
    }
    return path;
}

void ReportMissingResourceComponent(std::string_view name, const std::type_info& wanted) {
    Debug::LogError("Resources.Load: the template of resource " + QuotedJson(name) +
                    " has no " + NameOf(wanted) + " on its root.");
}

}  // namespace detail

std::string Resources::root() {
    if (!RootOverride().empty()) return RootOverride();
    // A variable set to nothing counts as unset.
    if (const char* env = std::getenv("HX_ASSETS_DIR"); env && *env) return env;
#ifdef HX_ASSETS_DIR
    return HX_ASSETS_DIR;
#else
    return "assets";
#endif
}

void Resources::SetRoot(std::string path) { RootOverride() = std::move(path); }

std::string Resources::FullPath(std::string_view assetPath) {
    std::string r = root();
    if (!r.empty() && r.back() != '/') r.push_back('/');
    return r + std::string(assetPath);
}

Object* Resources::Load(std::string_view name) {
    const std::string path = detail::ResourcePath(name);
    return path.empty() ? nullptr : Assets::LoadAny(path);
}

}  // namespace Engine

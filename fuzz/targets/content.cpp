// Authored content: any text as a scene file (objects, components, fields, templates and asset
// references). The loader never throws and never crashes: bad pieces are skipped with a line.

#include <cstdint>

#include "engine/content.h"
#include "engine/engine.h"
#include "foundation/GameStartup.h"
#include "framework/FrameworkTypes.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::QuietEngine();
    static const bool registered = [] {
        // Every component type the game's scenes may name.
        HalvixGames::Framework::RegisterFrameworkTypes();
        return true;
    }();
    (void)registered;
    Engine::Runtime runtime;
    Fuzz::QuietEngine();  // each runtime has a console of its own
    Engine::Content::Install();
    try {
        (void)Engine::Content::LoadSceneJson(Fuzz::Text(data, size), "fuzz.json");
        runtime.Step(1.0f / 60.0f);
    } catch (...) {
        Fuzz::Broken("the content loader let an exception out");
    }
    return 0;
}

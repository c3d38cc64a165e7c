// The level-set text (the remote "activeGameSetup"): any text. The set built from it only ever holds pool
// levels, and a text that names none gives the fallback set.

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "foundation/LevelSets.h"
#include "foundation/Levels.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace HalvixGames;
    Fuzz::QuietEngine();
    Engine::Runtime runtime;
    Fuzz::QuietEngine();  // each runtime has a console of its own
    std::vector<Engine::Ref<BaseLevel>> pool;
    auto* fallback = Engine::ScriptableObject::CreateInstance<LevelSet>();
    fallback->Data().SetID("fallback");
    for (const char* id : {"demo_01", "demo_02", "demo_03"}) {
        auto* level = Engine::ScriptableObject::CreateInstance<TemplateLevel>();
        level->type()->FindField("id")->Set(*level, nlohmann::json(id), nullptr);
        pool.emplace_back(level);
        fallback->AddLevel(level);
    }
    auto* setup = Engine::ScriptableObject::CreateInstance<DynamicLevelSetup>();
    setup->SetLevelPool(pool);
    setup->SetFallbackList(fallback);
    setup->SetLevelSetupJson(std::string(Fuzz::Text(data, size)));
    const LevelSetData* set = setup->GetLevelSet();
    Fuzz::Check(set != nullptr, "no level set at all, with a fallback set present");
    Fuzz::Check(!set->Levels().empty(), "an empty level set");
    for (const auto& level : set->Levels()) {
        bool inPool = false;
        for (const auto& p : pool) inPool = inPool || p.get() == level.get();
        Fuzz::Check(inPool, "a level that is not in the pool");
    }
    return 0;
}

// The save file: any bytes as Save.dat. A file the reader accepts writes back to a file that reads to the
// same store (write, read, write gives the same bytes); a refused file is moved aside unchanged and the
// store starts empty.

#include <cstdint>
#include <filesystem>

#include "engine/application.h"
#include "engine/engine.h"
#include "foundation/GameStartup.h"
#include "foundation/SaveService.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    using HalvixGames::SaveService;
    Fuzz::QuietEngine();
    const fs::path& dir = Fuzz::ScratchFolder("save");
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) fs::remove_all(entry.path(), ec);
    const fs::path file = dir / "Save.dat";
    const std::string_view input = Fuzz::Text(data, size);
    Fuzz::WriteFile(file, input);

    Engine::AppFacts facts;
    facts.persistentDataPath = dir.string();
    Engine::ScopedAppFacts scope(facts);
    Engine::Runtime runtime;
    Fuzz::QuietEngine();  // each runtime has a console of its own
    HalvixGames::GameStartup::ResetForNewRun();
    SaveService::Read();

    if (fs::exists(dir / "Save.dat.corrupt")) {
        Fuzz::Check(SaveService::Data().empty(), "a refused save file left values in the store");
        Fuzz::Check(Fuzz::ReadFile(dir / "Save.dat.corrupt") == input, "the refused save file was not kept as it was");
    } else {
        const HalvixGames::SaveData before = SaveService::Data();
        Fuzz::Check(SaveService::Write(), "an accepted store could not be written");
        const std::string first = Fuzz::ReadFile(file);
        HalvixGames::GameStartup::ResetForNewRun();
        SaveService::Read();
        Fuzz::Check(!fs::exists(dir / "Save.dat.corrupt"), "a file the store wrote was refused");
        Fuzz::Check(SaveService::Data() == before, "an accepted store read back differently");
        Fuzz::Check(SaveService::Write() && Fuzz::ReadFile(file) == first, "writing the same store twice gave different files");
    }
    HalvixGames::GameStartup::ResetForNewRun();
    return 0;
}

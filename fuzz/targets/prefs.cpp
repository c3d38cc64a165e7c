// The preferences file: any bytes as prefs.json. An accepted file writes back to a file that reads to the
// same values (write, read, write gives the same bytes); a refused one is moved aside unchanged and the
// store starts empty.

#include <cstdint>
#include <filesystem>

#include "engine/engine.h"
#include "engine/prefs.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    Fuzz::QuietEngine();
    const fs::path& dir = Fuzz::ScratchFolder("prefs");
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) fs::remove_all(entry.path(), ec);
    const fs::path file = dir / Engine::PrefsStore::kFileName;
    const std::string_view input = Fuzz::Text(data, size);
    Fuzz::WriteFile(file, input);

    Engine::PrefsStore store(dir);
    if (fs::exists(dir / "prefs.json.corrupt")) {
        Fuzz::Check(store.count() == 0, "a refused preferences file left values in the store");
        Fuzz::Check(Fuzz::ReadFile(dir / "prefs.json.corrupt") == input, "the refused preferences file was not kept as it was");
        return 0;
    }
    const std::size_t count = store.count();
    Fuzz::Check(store.Save(), "accepted preferences could not be written");
    const std::string first = Fuzz::ReadFile(file);
    Engine::PrefsStore again(dir);
    Fuzz::Check(!fs::exists(dir / "prefs.json.corrupt"), "a file the store wrote was refused");
    Fuzz::Check(again.count() == count, "accepted preferences read back with another count");
    Fuzz::Check(again.Save() && Fuzz::ReadFile(file) == first, "writing the same preferences twice gave different files");
    return 0;
}

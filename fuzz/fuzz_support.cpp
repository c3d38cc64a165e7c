/*
 * Gives fuzz targets their scratch folders, whole-file reads and writes, a console switch and a
 * way to abort with a message. The first request for a target name clears and creates its folder,
 * and later requests return the stored path. One static object holds the paths and deletes the
 * folders at normal exit; an abort skips that step, so they stay on disk.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>

#include "engine/log.h"

namespace Fuzz {

namespace {
struct Scratch {
    // Adding entries to a map does not move the others, so path references already handed out stay
    // valid. The transparent comparator allows lookup by string_view.
    std::map<std::string, std::filesystem::path, std::less<>> folders;
    ~Scratch() {
        // The error_code overload reports failures without throwing, which matters inside a
        // destructor.
        std::error_code ec;
        for (const auto& [name, path] : folders) std::filesystem::remove_all(path, ec);
    }
};
Scratch& Folders() {
    static Scratch scratch;
    return scratch;
}
}  // namespace

const std::filesystem::path& ScratchFolder(std::string_view target) {
    auto& folders = Folders().folders;
    if (auto it = folders.find(target); it != folders.end()) return it->second;
    auto path = std::filesystem::temp_directory_path() / ("hx-fuzz-" + std::string(target) + "-" + std::to_string(::getpid()));
    std::error_code ec;
    // Process ids get reused, so an earlier run may have left a folder with this name.
    std::filesystem::remove_all(path, ec);
    std::filesystem::create_directories(path, ec);
    return folders.emplace(std::string(target), path).first->second;
}

void QuietEngine() { Engine::Debug::SetConsoleEnabled(false); }

void Broken(std::string_view what) {
    // A string_view need not end in a zero byte, so the length is passed explicitly.
    std::fprintf(stderr, "fuzz check failed: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace Fuzz

#pragma once
// What every fuzz target shares: a quiet engine, a scratch folder of its own, and the check that turns a
// broken promise into a crash the fuzzer keeps.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace Fuzz {

/// The input as text (any bytes).
inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

/// A folder for this process and target, empty on first use, removed at exit.
const std::filesystem::path& ScratchFolder(std::string_view target);

/// Silences the engine's console of the current runtime, or of the process without one (the fuzzer prints
/// its own progress, and writing every log line would slow it down many times).
void QuietEngine();

/// Aborts with the message when a promise of the code under test is broken.
[[noreturn]] void Broken(std::string_view what);
inline void Check(bool ok, std::string_view what) {
    if (!ok) Broken(what);
}

/// Writes bytes to a file, replacing it.
void WriteFile(const std::filesystem::path& path, std::string_view bytes);
/// The file's bytes ("" when missing).
std::string ReadFile(const std::filesystem::path& path);

}  // namespace Fuzz

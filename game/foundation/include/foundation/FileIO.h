#pragma once
// A small file utility (no game code calls it). Every operation first turns each "/" of the path into the
// platform's directory separator. Reads of a missing file give nothing (ReadFile) or no lines
// (ReadAllLines); every other failure (a missing folder on write, a denied access) is thrown to the caller
// as std::filesystem::filesystem_error. Main thread only.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace HalvixGames {

class FileIO {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.FileIO";
    FileIO() = delete;

    /// The path with each "/" replaced by the platform's separator.
    static std::string SlashesToPlatformSeparator(std::string_view path);

    static bool FolderExists(std::string_view path);
    /// Creates the folder and any missing parents.
    static void CreateFolder(std::string_view path);
    /// Creates the folder only when it is missing.
    static void EnsureFolderExists(std::string_view path);
    static bool FileExists(std::string_view path);
    /// Writes the text, replacing the file.
    static void WriteFile(std::string_view path, std::string_view body);
    /// Writes each line followed by a line break, replacing the file.
    static void WriteAllLines(std::string_view path, const std::vector<std::string>& lines);
    /// The whole text; nothing when the file is missing.
    static std::optional<std::string> ReadFile(std::string_view path);
    /// The lines (without their breaks, "\r\n" read as one); none when the file is missing.
    static std::vector<std::string> ReadAllLines(std::string_view path);
    /// Deletes the file when it is there.
    static void Deletefile(std::string_view path);
};

}  // namespace HalvixGames

#pragma once
// A folder of a test's own below the system's temporary folder: fresh and empty when made, removed with
// everything in it when the object goes. Names are unique in the process and across processes
// ("<prefix>-<pid>-<n>"), so tests of parallel ctest runs never share one.

#include <filesystem>
#include <string>
#include <string_view>

namespace HalvixGames::TestSupport {

class TempFolder {
public:
    /// Makes the folder (any leftover of the same name is removed first).
    explicit TempFolder(std::string_view prefix = "hx-test");
    /// Removes the folder and its contents; a failure to remove is ignored.
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string string() const { return path_.string(); }
    /// A path inside the folder.
    std::filesystem::path operator/(const std::filesystem::path& child) const { return path_ / child; }

private:
    std::filesystem::path path_;
};

}  // namespace HalvixGames::TestSupport

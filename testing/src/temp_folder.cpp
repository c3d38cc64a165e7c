/*
 * Makes a unique folder path from the prefix, the process id and a shared counter, and clears it
 * before use.
 */
#include "test_support/temp_folder.h"

#include <unistd.h>

#include <atomic>
#include <system_error>

namespace HalvixGames::TestSupport {

TempFolder::TempFolder(std::string_view prefix) {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            (std::string(prefix) + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    std::filesystem::create_directories(path_, ec);
}

TempFolder::~TempFolder() {
    // With an error code remove_all reports a filesystem failure instead of throwing out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace HalvixGames::TestSupport

/*
 * File and folder helpers over std::filesystem that take paths written with forward slashes. Each
 * path goes through PathOf before use. Failures to open or write are thrown as filesystem_error,
 * while a missing file is an ordinary outcome: reads come back empty and deletion does nothing.
 */
#include "foundation/FileIO.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace HalvixGames {

namespace fs = std::filesystem;

namespace {

fs::path PathOf(std::string_view path) { return fs::path(FileIO::SlashesToPlatformSeparator(path)); }

// Opens for writing (replacing); a file that cannot be opened is thrown as the operation's error.
std::ofstream OpenForWrite(const fs::path& p) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    // Stream opening need not set errno, so EIO stands in when it is zero; an error code of 0
    // would mean success.
    if (!out) throw fs::filesystem_error("cannot write the file", p, std::error_code(errno ? errno : EIO, std::generic_category()));
    return out;
}

// Writes are buffered, and the stream's destructor would swallow a late failure, so the writers
// flush and check before they return.
void Flush(std::ofstream& out, const fs::path& p) {
    out.flush();
    if (!out) throw fs::filesystem_error("cannot write the file", p, std::make_error_code(std::errc::io_error));
}

}  // namespace

std::string FileIO::SlashesToPlatformSeparator(std::string_view path) {
    std::string out(path);
    const char separator = static_cast<char>(fs::path::preferred_separator);
    for (char& c : out)
        if (c == '/') c = separator;
    return out;
}

bool FileIO::FolderExists(std::string_view path) { return fs::is_directory(PathOf(path)); }

// Creates missing parent folders too.
void FileIO::CreateFolder(std::string_view path) { fs::create_directories(PathOf(path)); }

void FileIO::EnsureFolderExists(std::string_view path) {
    if (!FolderExists(path)) CreateFolder(path);
}

bool FileIO::FileExists(std::string_view path) { return fs::is_regular_file(PathOf(path)); }

void FileIO::WriteFile(std::string_view path, std::string_view body) {
    const fs::path p = PathOf(path);
    std::ofstream out = OpenForWrite(p);
    out.write(body.data(), static_cast<std::streamsize>(body.size()));
    Flush(out, p);
}

void FileIO::WriteAllLines(std::string_view path, const std::vector<std::string>& lines) {
    const fs::path p = PathOf(path);
    std::ofstream out = OpenForWrite(p);
    // Binary mode keeps '\n' as it is on each platform, and the last line is terminated as well.
    for (const std::string& line : lines) out << line << '\n';
    Flush(out, p);
}

std::optional<std::string> FileIO::ReadFile(std::string_view path) {
    const fs::path p = PathOf(path);
    // Nothing returned means there is no regular file here, which keeps that case apart from an
    // empty file, returned as an empty string.
    if (!fs::is_regular_file(p)) return std::nullopt;
    std::ifstream in(p, std::ios::binary);
    if (!in) throw fs::filesystem_error("cannot read the file", p, std::make_error_code(std::errc::permission_denied));
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> FileIO::ReadAllLines(std::string_view path) {
    std::vector<std::string> lines;
    const std::optional<std::string> text = ReadFile(path);
    if (!text) return lines;
    std::size_t start = 0;
    while (start < text->size()) {
        std::size_t end = text->find('\n', start);
        if (end == std::string::npos) end = text->size();
        std::string line = text->substr(start, end - start);
        // Accepts Windows line ends. "a\r\n\nb\n" gives "a", an empty line and "b"; the final
        // newline adds no extra line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

void FileIO::Deletefile(std::string_view path) {
    const fs::path p = PathOf(path);
    // The check keeps folders from being removed, as fs::remove would also delete an empty one.
    if (fs::is_regular_file(p)) fs::remove(p);
}

}  // namespace HalvixGames

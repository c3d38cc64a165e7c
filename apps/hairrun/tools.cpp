/*
 * Imports SDK keys from a comma-separated sheet into a JSON settings asset, and checks such an
 * asset for missing identifiers. Both commands parse their arguments, start a runtime and load the
 * asset twice over: as the raw JSON document and as a live settings object filled from it. The
 * import lets the object parse the sheet, compares its fields before and after, and carries only
 * the changed ones into the raw document, which then replaces the file. Validation works on a
 * serialized copy of the fields with placeholders blanked, and merges in a second check made on
 * the object. The runtime has to exist before the asset is loaded and outlive its use.
 */
#include "tools.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/json.h"
#include "engine/registry.h"
#include "engine/resources.h"
#include "framework/HalvixFrameworkSettings.h"
#include "framework/HalvixValidation.h"
#include "framework/SettingsValidator.h"

namespace HairRun {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Both files are small by nature; anything bigger is not one of them.
constexpr std::uintmax_t kMaxSheetBytes = 1u << 20;
// That is 8,388,608 bytes. ReadSmallFile refuses only what is larger, so a file of exactly this
// size still passes.
constexpr std::uintmax_t kMaxAssetBytes = 8u << 20;
// Matched at the start of a text and case-sensitively: "PLACEHOLDER_ID" counts, "my PLACEHOLDER"
// does not.
constexpr std::string_view kPlaceholderPrefix = "PLACEHOLDER";
// The fields the keys sheet fills; the rest of the asset file is left as authored.
constexpr std::string_view kImportedFields[] = {"maxSdkKey",         "maxSdkAdUnits", "maxSdkAdUnitsTest",
                                                "GameAnalyticsKeys", "FacebookAppId", "FacebookClientToken",
                                                "AdjustKeys",        "GADApplicationIdentifier"};

// A non-empty error means the other two members may be unset or half parsed, so callers test it
// first.
struct ToolArgs {
    std::string file;      // the sheet (keys import only)
    std::string settings;  // the asset file
    std::string error;
};

// Takes options and the sheet in either order. The first argument without leading dashes is the
// sheet, a second one is an error, and a repeated --settings overrides the earlier one. With
// wantsFile false, every argument other than --settings and its value is refused.
ToolArgs ParseArgs(const std::vector<std::string>& args, bool wantsFile) {
    ToolArgs out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--settings") {
            if (i + 1 >= args.size()) {
                out.error = "--settings needs a file";
                return out;
            }
            // The increment consumes the value as well, so the loop does not go on to take it for
            // the sheet.
            out.settings = args[++i];
        } else if (wantsFile && out.file.empty() && !a.starts_with("--")) {
            out.file = a;
        } else {
            out.error = "unexpected argument: " + a;
            return out;
        }
    }
    if (wantsFile && out.file.empty()) out.error = "needs the keys sheet: hairrun keys import FILE [--settings PATH]";
    if (out.settings.empty()) out.settings = Engine::Resources::FullPath("resources/HalvixFrameworkSettings.json");
    return out;
}

// Sets text only on success and error only on failure. The size is checked before reading, so an
// oversized file is never pulled into memory.
bool ReadSmallFile(const std::string& path, std::uintmax_t limit, std::string& text, std::string& error) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        error = path + " is not a readable file";
        return false;
    }
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec || size > limit) {
        error = path + (ec ? " cannot be measured" : " is larger than " + std::to_string(limit) + " bytes");
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    // Copying through rdbuf leaves the flags of the input stream alone, so what shows here is a
    // failed open. An empty file passes and gives an empty text.
    if (!in.good() && !in.eof()) {
        error = path + " cannot be read";
        return false;
    }
    text = buffer.str();
    return true;
}

// Length of the UTF-8 sequence at s[i], or 0 when it is not valid UTF-8.
std::size_t Utf8Length(std::string_view s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The leading bits of the first byte give the length: 0xC3 >> 5 is 0x6, so two bytes. A
    // continuation byte such as 0x80 matches no case and gives 0.
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    // Must precede the loop: a sequence cut off by the end of the line would otherwise be read
    // past the view.
    if (n == 0 || i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) return 0;
    return n;
}

/// Problems that make the sheet unreadable as a sheet (each with its line number), and warnings about
/// rows whose missing cells read as empty.
void CheckSheet(std::string_view text, std::vector<std::string>& problems, std::vector<std::string>& warnings) {
    std::size_t lineNo = 0;
    std::size_t headerCells = 0;
    bool header = true;
    std::size_t start = 0;
    // With <= an empty text still gets one pass, and a text ending in a newline gets a last empty
    // line; both count as blank and raise nothing.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        ++lineNo;
        const std::string where = "line " + std::to_string(lineNo) + ": ";
        bool blank = true;
        for (std::size_t i = 0; i < line.size();) {
            const std::size_t n = Utf8Length(line, i);
            if (n == 0) {
                problems.push_back(where + "not UTF-8 text");
                break;
            }
            const auto c = static_cast<unsigned char>(line[i]);
            // Tab and carriage return are let through, so a sheet with CRLF line ends is accepted.
            if (n == 1 && c < 0x20 && c != '\t' && c != '\r') {
                problems.push_back(where + "a control character");
                break;
            }
            if (c == '"') {
                problems.push_back(where + "a quote; the sheet has no quoting, so its cells would be read wrongly");
                break;
            }
            if (c != ' ' && c != '\t' && c != '\r') blank = false;
            i += n;
        }
        // Blank lines are passed over but still numbered, so the header is the first line with
        // content and the messages match what an editor shows.
        if (!blank) {
            // Cells are commas plus one: "a,b,,d" has three commas and so four cells, the empty
            // one included.
            const std::size_t cells = static_cast<std::size_t>(std::count(line.begin(), line.end(), ',')) + 1;
            if (header) {
                headerCells = cells;
                if (cells < 4) problems.push_back(where + "the header has " + std::to_string(cells) + " cells, fewer than four");
                header = false;
            } else if (cells < headerCells) {
                // Only a warning, so the import goes on: under a header of 5 cells, a row of 3
                // reports "3 of 5 cells". Rows longer than the header are not mentioned.
                warnings.push_back(where + std::to_string(cells) + " of " + std::to_string(headerCells) +
                                   " cells; the missing ones read as empty");
            }
        }
        if (end == text.size()) break;
        start = end + 1;
    }
}

// Gathers field errors, each prefixed with its position, so that LoadAsset can print them as
// warnings and keep going.
class CollectingReader final : public Engine::FieldReader {
public:
    std::vector<std::string> problems;
    void Error(std::string_view message) override { problems.push_back(Pointer() + ": " + std::string(message)); }
};

// The document keeps the asset as authored, including what the settings type does not know; the
// settings object is the parsed view of its fields. The raw pointer is not freed here.
struct LoadedAsset {
    json document;
    HalvixFrameworkSettings* settings = nullptr;
};

// Prints its own message on failure, so callers only turn an empty result into exit status 1. The
// tool name prefixes the output.
std::optional<LoadedAsset> LoadAsset(const std::string& path, const char* tool) {
    std::string text;
    std::string error;
    if (!ReadSmallFile(path, kMaxAssetBytes, text, error)) {
        std::fprintf(stderr, "%s: %s\n", tool, error.c_str());
        return std::nullopt;
    }
    LoadedAsset asset;
    if (!Engine::ParseJson(text, asset.document)) asset.document = json();  // unreadable or too deep: refused below
    // Indexing a non-const document adds a null "fields" when there is none, so a missing member
    // fails the is_object test below instead of throwing.
    const json* fields = asset.document.is_object() ? &asset.document["fields"] : nullptr;
    if (fields == nullptr || !fields->is_object() || asset.document.value("type", std::string()) != HalvixFrameworkSettings::kTypeName) {
        std::fprintf(stderr, "%s: %s is not a HalvixFrameworkSettings asset\n", tool, path.c_str());
        return std::nullopt;
    }
    asset.settings = Engine::ScriptableObject::CreateInstance<HalvixFrameworkSettings>();
    asset.settings->SetName(asset.document.value("name", std::string(HalvixFrameworkSettings::kTypeName)));
    CollectingReader reader;
    Engine::Registry::TypeOf<HalvixFrameworkSettings>()->ReadFields(*fields, asset.settings, reader);
    for (const std::string& p : reader.problems) std::printf("%s: warning: %s: %s\n", tool, path.c_str(), p.c_str());
    return asset;
}

// Writes a sibling file and renames it over the target. Being in the same folder keeps the rename
// within one file system, and until it succeeds the old asset stays untouched.
bool WriteAtomically(const std::string& path, const std::string& text, std::string& error) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        // Flushing pushes buffered bytes out before the state is tested, so a full disk is noticed
        // here and not after the rename. The end of the block closes the file.
        out.flush();
        if (!out) {
            error = "cannot write " + temporary;
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temporary, path, ec);
    if (ec) {
        // This reuses ec and overwrites the rename's error, so the message below does not draw on
        // it.
        fs::remove(temporary, ec);
        error = "cannot replace " + path;
        return false;
    }
    return true;
}

// Both snapshots of an import go through this one serialization, which makes them comparable field
// by field.
json FieldsOf(const HalvixFrameworkSettings& settings) {
    Engine::FieldWriter writer;
    return Engine::Registry::TypeOf<HalvixFrameworkSettings>()->WriteFields(&settings, writer);
}

// A placeholder is an identifier nobody has filled in: it reads as absent.
void BlankPlaceholders(json& value) {
    // Works in place and recurses through arrays and object values, leaving keys alone:
    // ["PLACEHOLDER_1", "abc"] becomes [null, "abc"].
    if (value.is_string()) {
        if (value.get_ref<const std::string&>().starts_with(kPlaceholderPrefix)) value = nullptr;
    } else if (value.is_structured()) {
        for (auto& member : value) BlankPlaceholders(member);
    }
}

}  // namespace

// Works from cheap checks to the single write: the sheet is vetted in full before the asset is
// opened, and each failure returns before WriteAtomically has replaced anything.
int KeysImportCommand(const std::vector<std::string>& args) {
    const ToolArgs a = ParseArgs(args, true);
    if (!a.error.empty()) {
        std::fprintf(stderr, "hairrun keys import: %s\n", a.error.c_str());
        return 2;
    }
    std::string sheet;
    std::string error;
    if (!ReadSmallFile(a.file, kMaxSheetBytes, sheet, error)) {
        std::fprintf(stderr, "hairrun keys import: %s\n", error.c_str());
        return 2;
    }
    std::vector<std::string> problems;
    std::vector<std::string> warnings;
    CheckSheet(sheet, problems, warnings);
    for (const std::string& w : warnings) std::printf("keys import: %s: %s\n", a.file.c_str(), w.c_str());
    if (!problems.empty()) {
        for (const std::string& p : problems) std::fprintf(stderr, "hairrun keys import: %s: %s\n", a.file.c_str(), p.c_str());
        std::fprintf(stderr, "hairrun keys import: nothing written\n");
        return 2;
    }

    Engine::Runtime runtime;
    // Has to be in place before ParseFromCsv, because a logged message is the only sign of an
    // empty sheet looked at here.
    Engine::LogCapture log;
    const auto asset = LoadAsset(a.settings, "hairrun keys import");
    if (!asset) return 1;
    // Taken before the parse, which changes this same object; a later snapshot would show no
    // differences.
    const json before = FieldsOf(*asset->settings);
    asset->settings->ParseFromCsv(sheet);
    if (log.Contains("Csv parse result is empty!")) {
        std::fprintf(stderr, "hairrun keys import: %s has no rows; nothing written\n", a.file.c_str());
        return 1;
    }
    const json after = FieldsOf(*asset->settings);
    json document = asset->document;
    int changed = 0;
    for (std::string_view field : kImportedFields) {
        const std::string name(field);
        // An unchanged field is not copied, so its authored form in the document survives even
        // where serialization would spell it differently.
        if (before[name] == after[name]) continue;
        document["fields"][name] = after[name];
        // Values are secrets: say which field changed, never what it holds.
        std::printf("keys import: %s updated\n", name.c_str());
        ++changed;
    }
    std::string written;
    // The short circuit keeps a failed dump from reaching the file. The asset is rewritten even
    // when no field changed.
    if (!Engine::DumpJson(document, written, 2, &error) || !WriteAtomically(a.settings, written + "\n", error)) {
        std::fprintf(stderr, "hairrun keys import: %s\n", error.c_str());
        return 1;
    }
    std::printf("keys import: %d field%s of %s updated from %s\n", changed, changed == 1 ? "" : "s", a.settings.c_str(),
                a.file.c_str());
    return 0;
}

int ValidateCommand(const std::vector<std::string>& args) {
    const ToolArgs a = ParseArgs(args, false);
    if (!a.error.empty()) {
        std::fprintf(stderr, "hairrun validate: %s\n", a.error.c_str());
        return 2;
    }
    Engine::Runtime runtime;
    const auto asset = LoadAsset(a.settings, "hairrun validate");
    if (!asset) return 1;
    json fields = FieldsOf(*asset->settings);
    // Blanks only this serialized copy. The asset file is never written, and the object given to
    // HalvixValidate below still holds its placeholder texts.
    BlankPlaceholders(fields);
    auto result = HalvixGames::Framework::Settings::Utilities::SettingsValidator().ValidateFields(fields);
    result.Merge(HalvixGames::Framework::Validation::HalvixValidate(*asset->settings));
    const std::string& name = asset->settings->name();
    if (result.IsValid()) {
        std::printf("%s is valid for use.\n", name.c_str());
        return 0;
    }
    std::printf("%s is invalid! Please check\n", name.c_str());
    std::size_t missing = 0;
    for (const auto& [holder, messages] : result.Errors()) {
        std::printf("--%s\n", holder.c_str());
        for (const std::string& message : messages) std::printf("----%s\n", message.c_str());
        // Messages under "Object Validation" are printed but not counted as identifiers: two
        // holders with 2 and 1 messages plus one object message print four lines and report 3
        // missing.
        if (holder != "Object Validation") missing += messages.size();
    }
    std::printf("validate: %zu missing identifier%s in %s\n", missing, missing == 1 ? "" : "s", a.settings.c_str());
    return 1;
}

}  // namespace HairRun

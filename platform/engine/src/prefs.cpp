/*
 * Keeps typed preferences in memory and mirrors them to one JSON file with separate sections for
 * int, float and string. Constructing or reloading a store goes through Load, which takes over the
 * whole file or nothing; changes to the map raise dirty_, Save writes everything, and Flush does
 * so only while dirty_ is set. A file that cannot be read is renamed aside, and corruptPending_
 * stays set until that succeeds, which keeps Save from overwriting it. Current returns the
 * installed store, or else a default one that follows the application data folder.
 */
#include "engine/prefs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <system_error>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/application.h"
#include "engine/json.h"
#include "engine/log.h"
#include "engine/text.h"

namespace Engine {

namespace {

using Json = nlohmann::json;

constexpr double kFloatMax = static_cast<double>(std::numeric_limits<float>::max());
// Largest float plus half its spacing (2^103): doubles below this round to a finite float.
constexpr double kFloatRoundLimit = kFloatMax + 10141204801825835211973625643008.0;

PrefsStore* g_currentStore = nullptr;
std::unique_ptr<PrefsStore> g_defaultStore;

std::string PathText(const std::filesystem::path& p) { return p.string(); }

// Walks one code point at a time: the lead byte gives the number of continuation bytes and the
// first value bits, then each continuation byte adds six bits. For example C3 A9 starts with cp =
// 3 and ends with 3 * 64 + 41 = 233, which is U+00E9. Empty text is valid.
bool IsValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t extra = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1Fu;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0Fu;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07u;
        } else {
            return false;
        }
        if (i + extra >= s.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3Fu);
        }
        // Overlong forms, surrogates and values beyond U+10FFFF are not UTF-8.
        if ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) ||
            cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

// A float as a JSON value: a number that reads back to exactly the same float, or the name of a
// non-finite value (JSON numbers cannot hold those).
Json FloatToJson(float f) {
    // The names ToText gives must stay the ones FloatFromJson accepts, or a saved non-finite value
    // makes the next Load reject the file.
    if (!std::isfinite(f)) return ToText(f);
    // The shortest float digits read as a double usually give a tidy file ("0.1", not
    // "0.10000000149011612"); fall back to the exact widening when that would not round-trip.
    double tidy = 0.0;
    // The range test comes before the cast: the shortest digits of the largest float,
    // 3.4028235e38, lie slightly above kFloatMax when read as a double, so that value takes the
    // exact widening below.
    if (TryParseDouble(ToText(f), tidy) && std::fabs(tidy) <= kFloatMax && static_cast<float>(tidy) == f) return tidy;
    return static_cast<double>(f);
}

bool FloatFromJson(const Json& j, float& out) {
    if (j.is_number()) {
        double d = j.get<double>();
        // Values a little above the largest float still round to it; anything further is out of range
        // (and converting it would be undefined).
        if (!(std::fabs(d) < kFloatRoundLimit)) return false;
        // Brings values between kFloatMax and the limit, such as 3.4028235e38, down to the largest
        // float before narrowing.
        d = std::clamp(d, -kFloatMax, kFloatMax);
        out = static_cast<float>(d);
        return true;
    }
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        if (s == "NaN") out = std::numeric_limits<float>::quiet_NaN();
        else if (s == "Infinity") out = std::numeric_limits<float>::infinity();
        else if (s == "-Infinity") out = -std::numeric_limits<float>::infinity();
        else return false;
        return true;
    }
    return false;
}

}  // namespace

PrefsStore::PrefsStore(std::filesystem::path folder) : folder_(std::move(folder)) { Load(); }

// Does not save: pending changes are lost unless Flush or Save ran before. Clearing the pointer
// keeps Current from returning a dead store.
PrefsStore::~PrefsStore() {
    if (g_currentStore == this) g_currentStore = nullptr;
}

// A value stored under another type counts as absent: after SetFloat("x", 1), GetInt("x", 7) gives
// 7. GetFloat and GetString follow the same rule.
int PrefsStore::GetInt(std::string_view key, int defaultValue) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const int* v = std::get_if<int>(&it->second);
    return v != nullptr ? *v : defaultValue;
}

float PrefsStore::GetFloat(std::string_view key, float defaultValue) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const float* v = std::get_if<float>(&it->second);
    return v != nullptr ? *v : defaultValue;
}

std::string PrefsStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return std::string(defaultValue);
    const std::string* v = std::get_if<std::string>(&it->second);
    return v != nullptr ? *v : std::string(defaultValue);
}

void PrefsStore::SetInt(std::string_view key, int value) {
    values_.insert_or_assign(std::string(key), Value(value));
    dirty_ = true;
}

void PrefsStore::SetFloat(std::string_view key, float value) {
    values_.insert_or_assign(std::string(key), Value(value));
    dirty_ = true;
}

// Invalid text is still stored as given, so GetString returns the original bytes until the store
// is loaded from the file again; only the encoding in WriteFile replaces them.
void PrefsStore::SetString(std::string_view key, std::string_view value) {
    if (!IsValidUtf8(value)) {
        Debug::LogWarning("PlayerPrefs: the text for key \"" + std::string(key) +
                          "\" is not valid UTF-8; its invalid bytes will be saved as U+FFFD.");
    }
    values_.insert_or_assign(std::string(key), Value(std::string(value)));
    dirty_ = true;
}

bool PrefsStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

// A missing key leaves dirty_ alone, so Flush does not write for nothing.
void PrefsStore::DeleteKey(std::string_view key) {
    const auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    dirty_ = true;
}

void PrefsStore::DeleteAll() {
    values_.clear();
    dirty_ = true;
}

// Returns false with dirty_ unchanged when a step fails, so a later Flush can try again.
bool PrefsStore::Save() {
    std::filesystem::path movedTo;
    // An unreadable file that Load could not move still sits at the target path. Writing now would
    // replace it, so the move is tried once more and a failure stops the save.
    if (corruptPending_ && !MoveCorruptAside(&movedTo)) {
        Debug::LogError("PlayerPrefs: not saving to " + PathText(filePath()) +
                        " because the unreadable file there could not be moved aside.");
        return false;
    }
    if (!movedTo.empty()) {
        Debug::LogWarning("PlayerPrefs: moved the unreadable " + PathText(filePath()) + " aside to " +
                          PathText(movedTo) + ".");
    }
    if (!WriteFile()) return false;
    dirty_ = false;
    return true;
}

bool PrefsStore::Flush() { return dirty_ ? Save() : true; }

// Drops unsaved changes. The map is cleared first because Load leaves it untouched when the file
// is absent or bad.
void PrefsStore::Reload() {
    values_.clear();
    dirty_ = false;
    Load();
}

// Collects into a local map and takes it over only at the end, so one bad entry means that no
// value of the file is used. The first problem found ends the reading and becomes the log text.
void PrefsStore::Load() {
    const std::filesystem::path path = filePath();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return;  // first run: nothing stored yet

    std::string problem;
    std::map<std::string, Value, std::less<>> loaded;
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    if (!in) {
        problem = "cannot open the file";
    } else {
        buffer << in.rdbuf();
        if (in.bad()) problem = "cannot read the file";
    }
    if (problem.empty()) {
        const std::string text = buffer.str();
        const Json doc = JsonTextWithinDepth(text) ? Json::parse(text, nullptr, /*allow_exceptions=*/false)
                                                   : Json(Json::value_t::discarded);
        if (doc.is_discarded()) problem = JsonTextWithinDepth(text) ? "not valid JSON" : "nested too deeply";
        else if (!doc.is_object()) problem = "not a JSON object";
        for (auto section = doc.is_object() ? doc.begin() : doc.end(); problem.empty() && section != doc.end();
             ++section) {
            const std::string& kind = section.key();
            if (kind != "int" && kind != "float" && kind != "string") {
                problem = "unknown section \"" + kind + "\"";
                break;
            }
            if (!section->is_object()) {
                problem = "section \"" + kind + "\" is not an object";
                break;
            }
            for (auto entry = section->begin(); entry != section->end(); ++entry) {
                Value value;
                bool ok = false;
                if (kind == "int") {
                    if (entry->is_number_integer()) {
                        // Signed and unsigned JSON integers both land here; keep the int range.
                        const bool isUnsigned = entry->is_number_unsigned();
                        // The parser stores non-negative integers as unsigned, so each kind is
                        // fetched and tested in its own type. 3000000000 exceeds 2147483647 and
                        // makes the entry bad instead of wrapping to a negative int.
                        const auto u = isUnsigned ? entry->get<std::uint64_t>() : 0;
                        const auto i = isUnsigned ? 0 : entry->get<std::int64_t>();
                        if (isUnsigned ? u <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                                       : (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max())) {
                            value = isUnsigned ? static_cast<int>(u) : static_cast<int>(i);
                            ok = true;
                        }
                    }
                } else if (kind == "float") {
                    float f = 0.0f;
                    ok = FloatFromJson(*entry, f);
                    if (ok) value = f;
                } else if (entry->is_string()) {
                    value = entry->get<std::string>();
                    ok = true;
                }
                if (!ok) {
                    problem = "bad " + kind + " value for key \"" + entry.key() + "\"";
                    break;
                }
                // The JSON library already merges repeated names within a section, so this catches
                // a key present in two sections, such as int and string, where its type would be
                // ambiguous.
                if (!loaded.emplace(entry.key(), std::move(value)).second) {
                    problem = "key \"" + entry.key() + "\" is stored twice";
                    break;
                }
            }
        }
    }
    in.close();

    if (problem.empty()) {
        values_ = std::move(loaded);
        return;
    }
    corruptPending_ = true;
    std::filesystem::path movedTo;
    if (MoveCorruptAside(&movedTo)) {
        Debug::LogError("PlayerPrefs: could not read " + PathText(path) + " (" + problem + "); moved it aside to " +
                        PathText(movedTo) + " and starting with empty preferences.");
    } else {
        Debug::LogError("PlayerPrefs: could not read " + PathText(path) + " (" + problem +
                        "); starting with empty preferences and leaving the file in place.");
    }
}

// A file that no longer exists counts as moved; movedTo then stays as it was.
bool PrefsStore::MoveCorruptAside(std::filesystem::path* movedTo) {
    const std::filesystem::path path = filePath();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        corruptPending_ = false;
        return true;
    }
    // Keep every earlier unreadable copy: take the first free name.
    std::filesystem::path target = path;
    target += ".corrupt";
    for (int n = 1; std::filesystem::exists(target, ec) && n < 1000; ++n) {
        target = path;
        target += ".corrupt." + std::to_string(n);
    }
    std::filesystem::rename(path, target, ec);
    if (ec) {
        Debug::LogError("PlayerPrefs: could not move " + PathText(path) + " aside to " + PathText(target) + " (" +
                        ec.message() + ").");
        return false;
    }
    if (movedTo != nullptr) *movedTo = target;
    corruptPending_ = false;
    return true;
}

// Writes a temporary file and renames it over the real one, so a failure while writing leaves the
// previous preferences in place.
bool PrefsStore::WriteFile() {
    Json doc = {{"int", Json::object()}, {"float", Json::object()}, {"string", Json::object()}};
    for (const auto& [key, value] : values_) {
        if (const int* i = std::get_if<int>(&value)) doc["int"][key] = *i;
        else if (const float* f = std::get_if<float>(&value)) doc["float"][key] = FloatToJson(*f);
        else doc["string"][key] = std::get<std::string>(value);
    }
    std::string text;
    try {
        // Keys may be invalid UTF-8 too; replace rather than fail the whole save.
        text = doc.dump(2, ' ', false, Json::error_handler_t::replace);
    } catch (const std::exception& e) {
        Debug::LogError(std::string("PlayerPrefs: could not encode the preferences (") + e.what() + ").");
        return false;
    }
    text.push_back('\n');

    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    const std::filesystem::path path = filePath();
    std::filesystem::path temp = path;
    temp += ".tmp";

    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (file == nullptr) {
        Debug::LogError("PlayerPrefs: could not write " + PathText(temp) + ".");
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // In these lines the call stands before "&& ok" so that it runs even after an earlier failure;
    // fclose has to release the file in any case.
    ok = std::fflush(file) == 0 && ok;
    // fflush hands the buffered bytes to the system and fsync asks for them to reach the disk.
    // Both come before the rename, so the final name does not point at data still waiting to be
    // written.
    ok = ::fsync(::fileno(file)) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    if (ok) {
        std::filesystem::rename(temp, path, ec);
        ok = !ec;
    }
    if (!ok) {
        Debug::LogError("PlayerPrefs: could not write " + PathText(path) + (ec ? " (" + ec.message() + ")." : "."));
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

// A returned default store is destroyed once a later call finds another data folder, so fetch the
// reference anew instead of keeping it.
PrefsStore& PrefsStore::Current() {
    if (g_currentStore != nullptr) return *g_currentStore;
    // The default store follows the application data folder.
    const std::filesystem::path folder = Application::persistentDataPath();
    if (!g_defaultStore || g_defaultStore->folder() != folder) {
        // Pending changes go to the old folder first, since the destructor does not save.
        if (g_defaultStore) g_defaultStore->Flush();
        g_defaultStore = std::make_unique<PrefsStore>(folder);
    }
    return *g_defaultStore;
}

// Takes no ownership. Null brings back the default store, and the returned pointer lets a caller
// restore the earlier one.
PrefsStore* PrefsStore::SetCurrent(PrefsStore* store) {
    PrefsStore* previous = g_currentStore;
    g_currentStore = store;
    return previous;
}

}  // namespace Engine

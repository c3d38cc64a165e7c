/*
 * Holds a store of typed values in memory and mirrors it to a versioned JSON file. An empty
 * saveData_ means the file has not been read: lookups and SetBoxed then read it first, while Write
 * refuses to run. Setting a value touches memory only; the pause and quit events subscribed in
 * Initialize write the whole store. A file is accepted whole or not at all, and a rejected one is
 * renamed aside. If that rename fails, g_corruptPending makes each later Write try it again before
 * anything may replace the file.
 */
#include "foundation/SaveService.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <fstream>
#include <system_error>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/application.h"
#include "engine/event.h"
#include "engine/json.h"
#include "engine/text.h"
#include "foundation/ApplicationTracker.h"

namespace HalvixGames {

namespace {

using Json = nlohmann::json;

constexpr double kFloatMax = static_cast<double>(std::numeric_limits<float>::max());
// Largest float plus half its spacing (2^103): doubles below this round to a finite float.
constexpr double kFloatRoundLimit = kFloatMax + 10141204801825835211973625643008.0;

// Kept so that Initialize and ResetForNewRun can remove the earlier subscriptions.
Engine::EventHandle g_pauseHandle;
Engine::EventHandle g_quitHandle;
// An unreadable file still sits at the save path; it must be moved aside before anything is written there.
bool g_corruptPending = false;

std::string PathText(const std::filesystem::path& p) { return p.string(); }

// Non-finite values have no JSON number; they are kept as their names.
Json NonFiniteToJson(double d) {
    // NaN must be tested first: it fails the comparison below and would be stored as "-Infinity".
    if (std::isnan(d)) return "NaN";
    return d > 0 ? "Infinity" : "-Infinity";
}

bool NonFiniteFromJson(const Json& j, double& out) {
    // Any text other than the three names is refused and out is left unchanged.
    if (!j.is_string()) return false;
    const auto& s = j.get_ref<const std::string&>();
    if (s == "NaN") out = std::numeric_limits<double>::quiet_NaN();
    else if (s == "Infinity") out = std::numeric_limits<double>::infinity();
    else if (s == "-Infinity") out = -std::numeric_limits<double>::infinity();
    else return false;
    return true;
}

Json FloatToJson(float f) {
    if (!std::isfinite(f)) return NonFiniteToJson(f);
    // The shortest float digits read as a double give a tidy file ("0.1", not "0.10000000149011612"); fall
    // back to the exact widening when that would not read back to the same float.
    double tidy = 0.0;
    // The range test guards the cast that follows it. The shortest digits of the largest float,
    // 3.4028235e38, read as a double slightly above that float, so this value takes the exact form
    // below.
    if (Engine::TryParseDouble(Engine::ToText(f), tidy) && std::fabs(tidy) <= kFloatMax &&
        static_cast<float>(tidy) == f) {
        return tidy;
    }
    return static_cast<double>(f);
}

bool FloatFromJson(const Json& j, float& out) {
    if (j.is_number()) {
        double d = j.get<double>();
        // A little above the largest float still rounds to it; anything further is out of range.
        if (!(std::fabs(d) < kFloatRoundLimit)) return false;
        // Values between the largest float and the rounding limit are pulled back before the cast,
        // because converting a double beyond the float range is undefined. So 3.4028235e38 loads
        // as the largest float.
        d = d > kFloatMax ? kFloatMax : (d < -kFloatMax ? -kFloatMax : d);
        out = static_cast<float>(d);
        return true;
    }
    double special = 0.0;
    if (!NonFiniteFromJson(j, special)) return false;
    out = static_cast<float>(special);
    return true;
}

bool DoubleFromJson(const Json& j, double& out) {
    // Whole numbers count as numbers too, so a value written as 3 is accepted for a double.
    if (j.is_number()) {
        out = j.get<double>();
        return true;
    }
    return NonFiniteFromJson(j, out);
}

bool IntFromJson(const Json& j, std::int32_t& out) {
    // A number written with a fraction or exponent is refused even if it is whole, such as 3.0.
    if (!j.is_number_integer()) return false;
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    // The parser stores non-negative integers as unsigned. Comparing them as such keeps values
    // above the signed 64-bit range from turning negative: 2147483647 is accepted and 2147483648
    // is not.
    if (j.is_number_unsigned()) {
        const auto u = j.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(kMax)) return false;
        out = static_cast<std::int32_t>(u);
        return true;
    }
    const auto i = j.get<std::int64_t>();
    if (i < kMin || i > kMax) return false;
    out = static_cast<std::int32_t>(i);
    return true;
}

Json ValueToJson(const SaveValueBox& box) {
    return std::visit(
        [](const auto& v) -> Json {
            using V = std::decay_t<decltype(v)>;
            // Only float and double need special handling, for tidy digits and for values JSON
            // cannot express; the other kinds convert directly.
            if constexpr (std::is_same_v<V, float>) return FloatToJson(v);
            else if constexpr (std::is_same_v<V, double>) return std::isfinite(v) ? Json(v) : NonFiniteToJson(v);
            else return Json(v);
        },
        box);
}

// Reads one entry ({"kind": ..., "value": ...}); the reason it cannot be read otherwise.
std::optional<std::string> EntryFromJson(const std::string& key, const Json& entry, SaveValueBox& out) {
    // Shared start of the messages below. The value is assigned to out only after its check has
    // passed, and a kind must match its JSON type exactly, so a bool is never taken from 0 or 1.
    const std::string where = "the value of key \"" + key + "\"";
    if (!entry.is_object()) return where + " is not an object";
    const auto kindIt = entry.find("kind");
    const auto valueIt = entry.find("value");
    if (kindIt == entry.end() || !kindIt->is_string()) return where + " has no kind";
    if (valueIt == entry.end()) return where + " is missing";
    const std::string& kind = kindIt->get_ref<const std::string&>();
    const Json& v = *valueIt;
    if (kind == "bool") {
        if (!v.is_boolean()) return where + " is not a bool";
        out = v.get<bool>();
    } else if (kind == "int") {
        std::int32_t i = 0;
        if (!IntFromJson(v, i)) return where + " is not a 32-bit integer";
        out = i;
    } else if (kind == "float") {
        float f = 0.0f;
        if (!FloatFromJson(v, f)) return where + " is not a float";
        out = f;
    } else if (kind == "double") {
        double d = 0.0;
        if (!DoubleFromJson(v, d)) return where + " is not a double";
        out = d;
    } else if (kind == "string") {
        if (!v.is_string()) return where + " is not a string";
        out = v.get<std::string>();
    } else {
        return where + " has the unknown kind \"" + kind + "\"";
    }
    return std::nullopt;
}

// Parses a whole file; the reason it cannot be read otherwise.
std::optional<std::string> ParseSave(const std::string& text, SaveData& out) {
    // Checked on the raw text, so that a deeply nested document is never built.
    if (!Engine::JsonTextWithinDepth(text))
        return "the file is nested more than " + std::to_string(Engine::kMaxJsonDepth) + " levels deep";
    // With exceptions off, bad input gives a discarded value, which is turned into a reason below.
    const Json doc = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) return std::string(text.empty() ? "the file is empty" : "the file is not valid JSON");
    if (!doc.is_object()) return std::string("the file does not hold a save dictionary");
    const auto version = doc.find("version");
    if (version == doc.end() || !version->is_number_integer()) return std::string("the file has no format version");
    const auto number = version->get<std::int64_t>();
    // Versions run from 1 to the current one; a file from a newer format is refused instead of
    // being read in part.
    if (number < 1 || number > SaveService::kFormatVersion) {
        return "the file has the unknown format version " + std::to_string(number);
    }
    const auto values = doc.find("values");
    if (values == doc.end() || !values->is_object()) return std::string("the file has no values");
    for (auto it = values->begin(); it != values->end(); ++it) {
        SaveValueBox box;
        // One bad entry rejects the file. Entries before it are already in out by then, so the
        // caller must not use out after a failure.
        if (auto problem = EntryFromJson(it.key(), *it, box)) return problem;
        out.insert_or_assign(it.key(), std::move(box));
    }
    return std::nullopt;
}

std::string Serialize(const SaveData& data) {
    Json values = Json::object();
    for (const auto& [key, box] : data) {
        // The kind is stored beside the value because JSON alone cannot tell an int from a whole
        // float or a float from a double.
        values[key] = Json{{"kind", std::string(SaveService::KindName(box))}, {"value", ValueToJson(box)}};
    }
    const Json doc = {{"version", SaveService::kFormatVersion}, {"values", std::move(values)}};
    std::string text;
    try {
        // In its default mode dump throws when a string is not valid UTF-8, which leads to the
        // second attempt below.
        text = doc.dump(2);
    } catch (const Json::type_error&) {
        // Texts that are not UTF-8 cannot be written as they are; keep the rest of the store.
        Engine::Debug::LogWarning(
            "SaveService: some keys or texts are not valid UTF-8; their invalid bytes are saved as U+FFFD.");
        text = doc.dump(2, ' ', false, Json::error_handler_t::replace);
    }
    text.push_back('\n');
    return text;
}

// Moves an unreadable file aside to the first free "<file>.corrupt" name. False when it could not be moved.
bool MoveCorruptAside(const std::filesystem::path& path, std::filesystem::path& movedTo, std::string& why) {
    std::error_code ec;
    // symlink_status does not follow links, so a link whose target is missing still counts as
    // present and is moved.
    const bool present = std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found;
    if (!present && !ec) {
        // The file is already gone, so nothing blocks writing any more. movedTo stays empty, which
        // tells the caller that no copy was kept.
        g_corruptPending = false;
        return true;
    }
    std::filesystem::path target = path;
    target += ".corrupt";
    // Every earlier unreadable copy is kept: take the first free name, never one in use.
    for (int n = 1; std::filesystem::exists(std::filesystem::symlink_status(target, ec)); ++n) {
        // The names tried are ".corrupt", then ".corrupt.1" to ".corrupt.999", so at most 1000
        // copies are kept.
        if (n >= 1000) {
            why = "every name for the kept copy is taken";
            return false;
        }
        target = path;
        target += ".corrupt." + std::to_string(n);
    }
    // Renaming keeps the bytes as they are. The pending flag is cleared only after this has
    // worked.
    std::filesystem::rename(path, target, ec);
    if (ec) {
        why = ec.message();
        return false;
    }
    movedTo = target;
    g_corruptPending = false;
    return true;
}

// Writes text to path through a temporary file renamed over it. The reason on failure.
std::optional<std::string> WriteAtomically(const std::filesystem::path& path, const std::string& text) {
    std::error_code ec;
    // A failure here is not reported on its own, because opening the temporary file then fails and
    // gives the reason.
    std::filesystem::create_directories(path.parent_path(), ec);
    std::filesystem::path temp = path;
    // The temporary file sits in the same directory as the save, which keeps the rename within one
    // file system.
    temp += ".tmp";
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (file == nullptr) return "cannot create " + PathText(temp);
    bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // The data goes from the C buffer to the system and then to the disk before the rename;
    // otherwise a crash could leave the final name on an incomplete file. Each call stands before
    // "&& ok" so that it runs even after an earlier failure, and the file is closed in every case.
    ok = std::fflush(file) == 0 && ok;
    ok = ::fsync(::fileno(file)) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    std::string why;
    if (!ok) {
        why = "cannot write " + PathText(temp);
    } else {
        // Replaces the old save in one step, so the path holds either the old content or the new,
        // never a mixture.
        std::filesystem::rename(temp, path, ec);
        if (ec) why = "cannot replace " + PathText(path) + " (" + ec.message() + ")";
    }
    if (why.empty()) return std::nullopt;
    // Only the temporary file is removed after a failure; the previous save is still in place.
    std::filesystem::remove(temp, ec);
    return why;
}

}  // namespace

void SaveService::Initialize() {
    Engine::Event<>& pause = ApplicationTracker::OnPause();
    Engine::Event<>& quit = ApplicationTracker::OnQuit();
    // Removing the earlier handlers first keeps a repeated Initialize from writing the file twice
    // per event.
    pause.Unsubscribe(g_pauseHandle);
    quit.Unsubscribe(g_quitHandle);
    g_pauseHandle = pause.Subscribe([] { OnPause(); });
    g_quitHandle = quit.Subscribe([] { OnQuit(); });
    Read();
}

void SaveService::Read() {
    // An empty store is set up before anything can fail, so the accessors have one to use on every
    // path out of this function, and the Write for a first run is not refused.
    saveData_ = SaveData{};
    const std::filesystem::path path = SaveFullPath();
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    // The type is tested ahead of ec because a missing file means a first run, not an error.
    if (status.type() == std::filesystem::file_type::not_found) {
        g_corruptPending = false;
        Engine::Debug::Log("App is running for the first time...");
        Write();
        return;
    }

    std::string problem;
    std::string text;
    if (ec) {
        problem = "cannot look at " + PathText(path) + " (" + ec.message() + ")";
    } else {
        std::ifstream in(path, std::ios::binary);
        std::stringstream buffer;
        if (!in) {
            problem = "cannot open " + PathText(path);
        } else {
            buffer << in.rdbuf();
            if (in.bad()) problem = "cannot read " + PathText(path);
            text = buffer.str();
        }
    }
    // Parsed into a separate store, so a file that fails halfway leaves none of its entries in
    // saveData_.
    SaveData loaded;
    if (problem.empty()) {
        if (auto why = ParseSave(text, loaded)) problem = *why;
    }
    if (problem.empty()) {
        saveData_ = std::move(loaded);
        Engine::Debug::Log("Reading save data from disk...");
        return;
    }

    Engine::Debug::Log("Reading error: " + problem);
    // Set before the move is tried. MoveCorruptAside clears it on success; otherwise it stays set
    // and protects the file from the next Write.
    g_corruptPending = true;
    std::filesystem::path movedTo;
    std::string why;
    if (MoveCorruptAside(path, movedTo, why)) {
        Engine::Debug::LogWarning("SaveService: the unreadable save file was kept aside as " + PathText(movedTo) +
                                  "; the game starts with an empty store.");
    } else {
        Engine::Debug::LogWarning("SaveService: the unreadable save file " + PathText(path) +
                                  " could not be moved aside (" + why +
                                  "); the game starts with an empty store and does not write over it.");
    }
}

bool SaveService::Write() {
    if (!saveData_) {
        // Nothing has been read: writing now would replace the file with a store that never held its values.
        Engine::Debug::Log("Writing error: the save data has not been read yet; the file is left as it is");
        return false;
    }
    const std::filesystem::path path = SaveFullPath();
    // The cause of an earlier failed move may have passed, so it is tried once more. If it fails
    // again, this write is given up and the unreadable file stays.
    if (g_corruptPending) {
        std::filesystem::path movedTo;
        std::string why;
        if (!MoveCorruptAside(path, movedTo, why)) {
            Engine::Debug::Log("Writing error: the unreadable save file " + PathText(path) +
                               " could not be moved aside (" + why + ")");
            return false;
        }
        // Empty when the file had disappeared in the meantime, in which case no copy exists to
        // report.
        if (!movedTo.empty()) {
            Engine::Debug::LogWarning("SaveService: the unreadable save file was kept aside as " + PathText(movedTo) +
                                      ".");
        }
    }
    // A failure loses nothing in memory, so a later pause, quit or direct call can write the same
    // values.
    if (auto why = WriteAtomically(path, Serialize(*saveData_))) {
        Engine::Debug::Log("Writing error: " + *why);
        Engine::Debug::LogWarning("SaveService: the save file was not written; the values stay in memory.");
        return false;
    }
    Engine::Debug::Log("Writing save data to disk...");
    return true;
}

bool SaveService::HasSave() {
    std::error_code ec;
    // An error while looking counts as no save, since the overload with ec does not throw.
    return std::filesystem::exists(SaveFullPath(), ec);
}

void SaveService::DeleteSave(bool loggingEnabled) {
    // Memory is cleared even when there is no file or the file cannot be deleted.
    saveData_ = SaveData{};
    const std::filesystem::path path = SaveFullPath();
    if (!HasSave()) {
        Engine::Debug::Log("There is no save data to delete!");
        return;
    }
    std::error_code ec;
    std::filesystem::remove(path, ec);
    if (ec) Engine::Debug::Log("Deleting error: " + PathText(path) + " - " + ec.message());
    // Success is judged by looking again, not by ec. With the file gone, no unreadable data is
    // left to protect, so the pending flag is cleared too. loggingEnabled silences only the
    // success message.
    if (!HasSave()) {
        g_corruptPending = false;
        if (loggingEnabled) Engine::Debug::Log("Save deleted successfully: " + PathText(path));
    }
}

void SaveService::Set(std::string_view key, const char* value) {
    if (key.empty()) {
        Engine::Debug::Log("Key is null or empty");
        return;
    }
    // Must be tested before the conversion, since building a std::string from a null pointer is
    // undefined.
    if (value == nullptr) {
        Engine::Debug::Log("Value is null");
        return;
    }
    SetBoxed(key, SaveValueBox(std::string(value)));
}

void SaveService::SetBoxed(std::string_view key, SaveValueBox value) {
    if (key.empty()) {
        Engine::Debug::Log("Key is null or empty");
        return;
    }
    // A store that was never read would replace the file's values at the next write.
    if (!saveData_) Read();
    // An existing key is overwritten together with its kind, so a key that held an int can become
    // a string. The change reaches the disk at the next Write.
    saveData_->insert_or_assign(std::string(key), std::move(value));
}

const SaveValueBox* SaveService::Find(std::string_view key) {
    if (!saveData_) Read();
    if (key.empty()) return nullptr;
    const auto it = saveData_->find(key);
    // The pointer leads into the store itself, so it must not be kept across Read, DeleteSave or
    // ResetForNewRun, which replace or drop the store.
    return it == saveData_->end() ? nullptr : &it->second;
}

bool SaveService::HasKey(std::string_view key) { return Find(key) != nullptr; }

const SaveData& SaveService::Data() {
    if (!saveData_) Read();
    // Refers to the live store, so later Set calls show through it, and it is valid only as long
    // as the store is not reset.
    return *saveData_;
}

void SaveService::WarnKindMismatch(std::string_view key, const SaveValueBox& stored, std::string_view asked) {
    Engine::Debug::LogWarning("SaveService: the key \"" + std::string(key) + "\" is stored as " +
                              std::string(KindName(stored)) + " and was read as " + std::string(asked) +
                              "; the default is returned.");
}

std::string_view SaveService::KindName(const SaveValueBox& value) {
    // The name comes from the type the box holds at the moment, so what Serialize writes as the
    // kind always matches the value beside it.
    return std::visit([](const auto& v) { return KindNameOf<std::decay_t<decltype(v)>>(); }, value);
}

std::filesystem::path SaveService::SaveLocation() { return Engine::Application::persistentDataPath(); }

std::filesystem::path SaveService::SaveFullPath() {
    return SaveLocation() / (std::string(SaveFileName) + std::string(SaveExtension));
}

void SaveService::ResetForNewRun() {
    // Unsubscribed before the handles are cleared, since they are the only record of these
    // subscriptions.
    ApplicationTracker::OnPause().Unsubscribe(g_pauseHandle);
    ApplicationTracker::OnQuit().Unsubscribe(g_quitHandle);
    g_pauseHandle = {};
    g_quitHandle = {};
    g_corruptPending = false;
    // Values not yet written are dropped. The store returns to the unread state, so the next
    // access loads the file again.
    saveData_.reset();
}

// Values set since the last write reach the disk here. If the store was never read, Write refuses
// and the file stays as it is.
void SaveService::OnPause() { Write(); }
void SaveService::OnQuit() { Write(); }

}  // namespace HalvixGames

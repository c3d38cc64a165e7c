#pragma once
// The game's save store: one dictionary from text key to a typed value (bool, 32-bit int, float, double,
// text), held in memory for the whole run and kept in the file "Save.dat" of the application data folder.
// Set changes memory only; the whole store is written when the application pauses and when it quits (the
// application tracker's events), so a process that is killed loses the changes since the last pause.
//
// Keys are a service's SaveKeyPrefix followed by a name ("Halvix.LevelService" + ".CurrentLevelNumber") and
// are compared exactly. A key holds one kind: reading it as another kind logs a warning and returns the
// caller's default.
//
// The file: writes go to "Save.dat.tmp" first and are renamed over "Save.dat", so the file always holds a
// complete store. A file that cannot be read (bad JSON, truncated, an unknown value kind) is moved aside to
// "Save.dat.corrupt" (".corrupt.1", ... when that name is taken) before anything is written, and the run
// starts with an empty store. While such a file cannot be moved aside, nothing is written over it.
// Layout (version 1):
//   { "version": 1, "values": { "<key>": { "kind": "bool|int|float|double|string", "value": ... } } }
// Non-finite floats and doubles are written as the texts "NaN", "Infinity", "-Infinity".
//
// Main thread only; every member may be called from inside callbacks.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "engine/log.h"

namespace HalvixGames {

/// The five kinds of value the save store keeps.
template <class T>
concept SaveValue = std::is_same_v<T, bool> || std::is_same_v<T, std::int32_t> || std::is_same_v<T, float> ||
                    std::is_same_v<T, double> || std::is_same_v<T, std::string>;

/// One stored value with its kind.
using SaveValueBox = std::variant<bool, std::int32_t, float, double, std::string>;

/// The store itself: key to boxed value, keys compared exactly.
class SaveData : public std::map<std::string, SaveValueBox, std::less<>> {};

class SaveService {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.SaveSystem.SaveService";
    static constexpr std::string_view SaveFileName = "Save";
    static constexpr std::string_view SaveExtension = ".dat";
    /// Version written into the file; files of this version and earlier are read.
    static constexpr int kFormatVersion = 1;

    SaveService() = delete;

    /// Start-up hook (before any scene): subscribes to the application tracker's pause and quit events,
    /// then Read. Calling it again re-subscribes nothing twice.
    static void Initialize();

    /// Replaces the store with the file's content: "Reading save data from disk..." when it was read;
    /// "App is running for the first time..." and a Write of the empty store when there is no file;
    /// "Reading error: <why>" with an empty store (the file moved aside) when it cannot be read.
    static void Read();
    /// Writes the whole store to the file atomically: "Writing save data to disk...". A failure logs
    /// "Writing error: <why>"; the store stays in memory and the old file stays as it was. True on success.
    static bool Write();
    /// True when the save file exists.
    static bool HasSave();
    /// Empties the store in memory and deletes the file (the file is not written again here).
    static void DeleteSave(bool loggingEnabled = true);

    /// Stores value under key in memory (reading the file first when the store never was, so the next write
    /// keeps the file's other values). An empty key logs "Key is null or empty" and stores nothing.
    template <SaveValue T>
    static void Set(std::string_view key, T value) {
        SetBoxed(key, SaveValueBox(std::move(value)));
    }
    /// Text values: a null pointer logs "Value is null" and stores nothing.
    static void Set(std::string_view key, const char* value);
    static void Set(std::string_view key, std::string_view value) { Set<std::string>(key, std::string(value)); }

    /// The value under key, or defaultValue when the key is empty or absent. Reads the file first when the
    /// store has never been read. A value of another kind is not converted: warning, defaultValue.
    template <SaveValue T>
    static T Get(std::string_view key, T defaultValue) {
        const SaveValueBox* box = Find(key);
        if (box == nullptr) return defaultValue;
        if (const T* v = std::get_if<T>(box)) return *v;
        WarnKindMismatch(key, *box, KindNameOf<T>());
        return defaultValue;
    }
    static std::string Get(std::string_view key, const char* defaultValue) {
        return Get<std::string>(key, std::string(defaultValue != nullptr ? defaultValue : ""));
    }

    /// True when the store holds key (of any kind). Reads the file first when the store never was.
    static bool HasKey(std::string_view key);

    /// The store (read first when it never was). Valid until the next Read or DeleteSave.
    static const SaveData& Data();
    /// True once the store has been read (or emptied by DeleteSave).
    static bool IsLoaded() { return saveData_.has_value(); }

    /// The application data folder (read each time: the command line may change it before the first read).
    static std::filesystem::path SaveLocation();
    /// SaveLocation / "Save.dat".
    static std::filesystem::path SaveFullPath();

    /// "bool", "int", "float", "double" or "string".
    static std::string_view KindName(const SaveValueBox& value);
    template <SaveValue T>
    static constexpr std::string_view KindNameOf() {
        if constexpr (std::is_same_v<T, bool>) return "bool";
        else if constexpr (std::is_same_v<T, std::int32_t>) return "int";
        else if constexpr (std::is_same_v<T, float>) return "float";
        else if constexpr (std::is_same_v<T, double>) return "double";
        else return "string";
    }

    /// Forgets the store and the event subscriptions (a fresh run in the same process, tests).
    static void ResetForNewRun();

private:
    static void SetBoxed(std::string_view key, SaveValueBox value);
    static const SaveValueBox* Find(std::string_view key);
    static void WarnKindMismatch(std::string_view key, const SaveValueBox& stored, std::string_view asked);
    static void OnPause();
    static void OnQuit();

    static inline std::optional<SaveData> saveData_;
};

}  // namespace HalvixGames

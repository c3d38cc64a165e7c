// Key-value preferences that survive restarts.
//
// A PrefsStore keeps typed values (int, float, text) in memory and writes them to "prefs.json" in
// its folder on Save and on Flush (the runtime flushes on pause and quit). Writes are atomic: a
// temporary file is written and then renamed over the old one. A file that cannot be read is
// logged, moved aside to "prefs.json.corrupt" and the store starts empty; it is never overwritten
// while it could not be moved aside.
//
// A key holds one type: reading it as another type returns the caller's default. The PlayerPrefs
// statics go to the current store (PrefsStore::SetCurrent); without one they use a store in the
// current application data folder. Main thread only; safe to call from callbacks.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace Engine {

class PrefsStore {
public:
    static constexpr const char* kFileName = "prefs.json";

    /// Loads folder/prefs.json now (a missing file is an empty store). The folder is created on
    /// the first write.
    explicit PrefsStore(std::filesystem::path folder);
    /// Writes nothing; call Flush first to keep unsaved changes.
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    /// Setting a key replaces its value and its type.
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    /// Writes the file now. False (error logged, memory kept) when the write failed.
    bool Save();
    /// Writes the file when something changed since the last write; true when nothing had to be done.
    bool Flush();
    /// Re-reads the file, dropping unsaved changes.
    void Reload();

    /// True when memory differs from the file.
    bool dirty() const { return dirty_; }
    std::size_t count() const { return values_.size(); }
    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path filePath() const { return folder_ / kFileName; }

    /// The store PlayerPrefs uses (never null).
    static PrefsStore& Current();
    /// Makes store current (not owned; must outlive its use). nullptr returns to the default
    /// store of the application data folder. Returns the previously set store (nullptr: default).
    static PrefsStore* SetCurrent(PrefsStore* store);

private:
    using Value = std::variant<int, float, std::string>;
    void Load();
    bool MoveCorruptAside(std::filesystem::path* movedTo);
    bool WriteFile();

    std::filesystem::path folder_;
    std::map<std::string, Value, std::less<>> values_;
    bool dirty_ = false;
    bool corruptPending_ = false;  // an unreadable file is still in place and must not be overwritten
};

/// Static facade over PrefsStore::Current().
struct PlayerPrefs {
    static int GetInt(std::string_view key, int defaultValue = 0) { return PrefsStore::Current().GetInt(key, defaultValue); }
    static float GetFloat(std::string_view key, float defaultValue = 0.0f) {
        return PrefsStore::Current().GetFloat(key, defaultValue);
    }
    static std::string GetString(std::string_view key, std::string_view defaultValue = {}) {
        return PrefsStore::Current().GetString(key, defaultValue);
    }
    static void SetInt(std::string_view key, int value) { PrefsStore::Current().SetInt(key, value); }
    static void SetFloat(std::string_view key, float value) { PrefsStore::Current().SetFloat(key, value); }
    static void SetString(std::string_view key, std::string_view value) { PrefsStore::Current().SetString(key, value); }
    static bool HasKey(std::string_view key) { return PrefsStore::Current().HasKey(key); }
    static void DeleteKey(std::string_view key) { PrefsStore::Current().DeleteKey(key); }
    static void DeleteAll() { PrefsStore::Current().DeleteAll(); }
    static bool Save() { return PrefsStore::Current().Save(); }
    /// Called by the runtime on pause and quit.
    static bool Flush() { return PrefsStore::Current().Flush(); }
};

/// Points PlayerPrefs at a store for the lifetime of the scope.
class ScopedPrefsStore {
public:
    explicit ScopedPrefsStore(PrefsStore& store) : previous_(PrefsStore::SetCurrent(&store)) {}
    ~ScopedPrefsStore() { PrefsStore::SetCurrent(previous_); }
    ScopedPrefsStore(const ScopedPrefsStore&) = delete;
    ScopedPrefsStore& operator=(const ScopedPrefsStore&) = delete;

private:
    PrefsStore* previous_;
};

}  // namespace Engine

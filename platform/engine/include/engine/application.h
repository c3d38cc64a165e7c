// Application, screen and device facts, and the wall clock.
//
// All facts live in one AppFacts instance; the static facades (Application, Screen, SystemInfo,
// Clock) read the current one. By default that is a process-wide instance; a runtime or a test
// points the facades at its own with AppFacts::SetCurrent (or ScopedAppFacts). Every fact is a
// plain public field so hosts and tests can set it. Main thread only.
//
// The wall clock is the only thing in the engine allowed to read real time, and it does so only
// through the WallClock provider of the current facts, which tests replace with a ManualWallClock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// ---------------------------------------------------------------------------------------------
// Dates and times
// ---------------------------------------------------------------------------------------------

/// A signed length of time in 100-nanosecond ticks.
struct TimeSpan {
    static constexpr std::int64_t TicksPerMillisecond = 10'000;
    static constexpr std::int64_t TicksPerSecond = 10'000'000;
    static constexpr std::int64_t TicksPerMinute = TicksPerSecond * 60;
    static constexpr std::int64_t TicksPerHour = TicksPerMinute * 60;
    static constexpr std::int64_t TicksPerDay = TicksPerHour * 24;

    std::int64_t ticks = 0;

    constexpr TimeSpan() = default;
    constexpr explicit TimeSpan(std::int64_t t) : ticks(t) {}
    /// Non-finite or out-of-range inputs saturate (NaN gives zero).
    static TimeSpan FromSeconds(double seconds);
    static TimeSpan FromMilliseconds(double milliseconds);
    static TimeSpan FromMinutes(double minutes) { return FromSeconds(minutes * 60.0); }
    static TimeSpan FromHours(double hours) { return FromSeconds(hours * 3600.0); }
    static TimeSpan FromDays(double days) { return FromSeconds(days * 86400.0); }

    constexpr double TotalSeconds() const { return static_cast<double>(ticks) / TicksPerSecond; }
    constexpr double TotalMilliseconds() const { return static_cast<double>(ticks) / TicksPerMillisecond; }
    constexpr double TotalMinutes() const { return static_cast<double>(ticks) / TicksPerMinute; }
    constexpr double TotalHours() const { return static_cast<double>(ticks) / TicksPerHour; }
    constexpr double TotalDays() const { return static_cast<double>(ticks) / TicksPerDay; }
    /// Whole-unit parts (truncated toward zero), e.g. Hours() is 0..23 (negative for negative spans).
    constexpr int Days() const { return static_cast<int>(ticks / TicksPerDay); }
    constexpr int Hours() const { return static_cast<int>((ticks / TicksPerHour) % 24); }
    constexpr int Minutes() const { return static_cast<int>((ticks / TicksPerMinute) % 60); }
    constexpr int Seconds() const { return static_cast<int>((ticks / TicksPerSecond) % 60); }
    constexpr int Milliseconds() const { return static_cast<int>((ticks / TicksPerMillisecond) % 1000); }

    friend constexpr TimeSpan operator+(TimeSpan a, TimeSpan b) { return TimeSpan(a.ticks + b.ticks); }
    friend constexpr TimeSpan operator-(TimeSpan a, TimeSpan b) { return TimeSpan(a.ticks - b.ticks); }
    friend constexpr TimeSpan operator-(TimeSpan a) { return TimeSpan(-a.ticks); }
    friend constexpr auto operator<=>(TimeSpan a, TimeSpan b) = default;
};

enum class DateTimeKind { Unspecified, Utc, Local };

/// A calendar date and time (proleptic Gregorian, years 1..9999) in 100-ns ticks since
/// 0001-01-01 00:00:00. Default-constructed it is that first instant, the usual "zero date".
/// Comparisons look at ticks only, not at the kind.
struct DateTime {
    static constexpr std::int64_t MaxTicks = 3'155'378'975'999'999'999;  // 9999-12-31 23:59:59.9999999
    static constexpr std::int64_t UnixEpochTicks = 621'355'968'000'000'000;  // 1970-01-01

    std::int64_t ticks = 0;
    DateTimeKind kind = DateTimeKind::Unspecified;

    constexpr DateTime() = default;
    /// ticks are clamped into [0, MaxTicks].
    constexpr explicit DateTime(std::int64_t t, DateTimeKind k = DateTimeKind::Unspecified)
        : ticks(t < 0 ? 0 : (t > MaxTicks ? MaxTicks : t)), kind(k) {}

    static constexpr DateTime MinValue() { return DateTime(); }
    static constexpr DateTime MaxValue() { return DateTime(MaxTicks); }
    /// False (out untouched) when a field is out of range (month 13, February 30, hour 24, ...).
    static bool TryFromParts(int year, int month, int day, int hour, int minute, int second, int millisecond,
                             DateTimeKind kind, DateTime& out);
    /// As TryFromParts; invalid fields give MinValue().
    static DateTime FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                              int millisecond = 0, DateTimeKind kind = DateTimeKind::Unspecified);
    /// UTC instant at whole seconds since 1970-01-01 00:00 UTC.
    static DateTime FromUnixSeconds(std::int64_t seconds);
    /// Whole seconds since 1970-01-01 00:00 (the fraction cut off toward zero).
    constexpr std::int64_t ToUnixSeconds() const { return (ticks - UnixEpochTicks) / TimeSpan::TicksPerSecond; }

    int year() const;
    int month() const;
    int day() const;
    constexpr int hour() const { return static_cast<int>((ticks / TimeSpan::TicksPerHour) % 24); }
    constexpr int minute() const { return static_cast<int>((ticks / TimeSpan::TicksPerMinute) % 60); }
    constexpr int second() const { return static_cast<int>((ticks / TimeSpan::TicksPerSecond) % 60); }
    constexpr int millisecond() const { return static_cast<int>((ticks / TimeSpan::TicksPerMillisecond) % 1000); }
    /// 0 = Sunday .. 6 = Saturday.
    constexpr int dayOfWeek() const { return static_cast<int>((ticks / TimeSpan::TicksPerDay + 1) % 7); }
    int dayOfYear() const;
    /// Midnight of the same day, same kind.
    constexpr DateTime Date() const { return DateTime(ticks - ticks % TimeSpan::TicksPerDay, kind); }
    /// Time since midnight.
    constexpr TimeSpan TimeOfDay() const { return TimeSpan(ticks % TimeSpan::TicksPerDay); }

    /// Shifted copies; results clamp to [MinValue, MaxValue].
    DateTime Add(TimeSpan span) const;
    DateTime AddSeconds(double seconds) const { return Add(TimeSpan::FromSeconds(seconds)); }
    DateTime AddMilliseconds(double ms) const { return Add(TimeSpan::FromMilliseconds(ms)); }
    DateTime AddMinutes(double minutes) const { return Add(TimeSpan::FromMinutes(minutes)); }
    DateTime AddHours(double hours) const { return Add(TimeSpan::FromHours(hours)); }
    DateTime AddDays(double days) const { return Add(TimeSpan::FromDays(days)); }

    friend constexpr TimeSpan operator-(DateTime a, DateTime b) { return TimeSpan(a.ticks - b.ticks); }
    friend DateTime operator+(DateTime a, TimeSpan b) { return a.Add(b); }
    friend DateTime operator-(DateTime a, TimeSpan b) { return a.Add(-b); }
    friend constexpr bool operator==(DateTime a, DateTime b) { return a.ticks == b.ticks; }
    friend constexpr auto operator<=>(DateTime a, DateTime b) { return a.ticks <=> b.ticks; }

    /// Invariant text. One-letter standard formats: "G" (default, also for "") "MM/dd/yyyy HH:mm:ss", "d"
    /// "MM/dd/yyyy", "T" "HH:mm:ss", "t" "HH:mm", "s" "yyyy-MM-ddTHH:mm:ss", "o" round trip
    /// "yyyy-MM-ddTHH:mm:ss.fffffff" plus "Z" for UTC. Otherwise a custom pattern of yyyy yy MM M dd d
    /// HH H hh h mm m ss s f..fffffff F..FFFFFFF tt, 'quoted' or \escaped literals, other characters as is.
    std::string ToString(std::string_view format = "G") const;
    /// Reads the "o" and "s" forms (fraction optional, trailing "Z" makes it UTC). False, out untouched, otherwise.
    static bool TryParseRoundTrip(std::string_view text, DateTime& out);
};

// ---------------------------------------------------------------------------------------------
// Wall clock
// ---------------------------------------------------------------------------------------------

/// Source of wall-clock time.
class WallClock {
public:
    virtual ~WallClock() = default;
    virtual DateTime UtcNow() const = 0;
    virtual DateTime LocalNow() const = 0;
};

/// The device clock (the one reader of real time in the engine).
class SystemWallClock final : public WallClock {
public:
    DateTime UtcNow() const override;
    DateTime LocalNow() const override;
};

/// A pinned clock for tests: set, shift and advance it by hand.
class ManualWallClock final : public WallClock {
public:
    /// Starts at utc (default 2024-01-01 00:00 UTC) with local time = UTC + utcOffset.
    explicit ManualWallClock(DateTime utc = DateTime::FromParts(2024, 1, 1, 0, 0, 0, 0, DateTimeKind::Utc),
                             TimeSpan utcOffset = TimeSpan());
    DateTime UtcNow() const override { return DateTime(utc_.ticks, DateTimeKind::Utc); }
    DateTime LocalNow() const override { return DateTime((utc_ + offset_).ticks, DateTimeKind::Local); }
    void Set(DateTime utc) { utc_ = utc; }
    void SetUtcOffset(TimeSpan offset) { offset_ = offset; }
    void Advance(TimeSpan span) { utc_ = utc_ + span; }

private:
    DateTime utc_;
    TimeSpan offset_;
};

// ---------------------------------------------------------------------------------------------
// Facts
// ---------------------------------------------------------------------------------------------

enum class RuntimePlatform {
    Android,
    IPhonePlayer,
    WindowsEditor,
    OSXEditor,
    LinuxEditor,
    WindowsPlayer,
    OSXPlayer,
    LinuxPlayer,
};
/// Enum member name ("Android", "IPhonePlayer", ...).
std::string_view ToText(RuntimePlatform platform);

enum class NetworkReachability {
    NotReachable,
    ReachableViaCarrierDataNetwork,
    ReachableViaLocalAreaNetwork,
};
/// Enum member name ("NotReachable", "ReachableViaCarrierDataNetwork", "ReachableViaLocalAreaNetwork").
std::string_view ToText(NetworkReachability reachability);

/// Screen sleep settings for Screen::sleepTimeout.
struct SleepTimeout {
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
};

/// Default data folder: $XDG_DATA_HOME/hairrun when that is an absolute path, else
/// $HOME/.local/share/hairrun, else "hairrun-data" under the working folder.
std::string DefaultPersistentDataPath();

/// Every application, screen and device fact, plus the wall clock. Plain fields: set them freely.
struct AppFacts {
    // Application
    std::string version = "1.0.0";
    std::string buildNumber = "1";
    std::string identifier = "com.halvixgames.hairrun";
    std::string productName = "Hair Run";
    std::string companyName = "HalvixGames";
    RuntimePlatform platform = RuntimePlatform::Android;
    std::string persistentDataPath = DefaultPersistentDataPath();
    int targetFrameRate = -1;
    NetworkReachability internetReachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    std::vector<std::string> openedUrls;  ///< every OpenURL call, in order
    std::string systemCopyBuffer;         ///< the clipboard
    bool isPlaying = true;
    bool isQuitting = false;
    bool quitRequested = false;
    /// Called by Application::Quit after quitRequested is set (a runtime hooks its quit here).
    std::function<void()> onQuitRequested;

    // Screen
    int screenWidth = 1080;
    int screenHeight = 1920;
    float screenDpi = 420.0f;
    int sleepTimeout = SleepTimeout::SystemSetting;

    // Device
    int systemMemorySize = 4096;  ///< MB
    int processorCount = 8;
    std::string deviceUniqueIdentifier = "0123456789abcdef0123456789abcdef";
    std::string deviceModel = "Headless Phone";

    /// Wall clock; null reads the device clock.
    std::shared_ptr<WallClock> clock;

    /// The facts the facades read (never null).
    static AppFacts& Current();
    /// Makes facts current (not owned; must outlive its use). nullptr restores the process-wide
    /// default. Returns the previously set instance (nullptr when that was the default).
    static AppFacts* SetCurrent(AppFacts* facts);
    /// The process-wide default instance.
    static AppFacts& Default();
};

/// Points the facades at facts for the lifetime of the scope.
class ScopedAppFacts {
public:
    explicit ScopedAppFacts(AppFacts& facts) : previous_(AppFacts::SetCurrent(&facts)) {}
    ~ScopedAppFacts() { AppFacts::SetCurrent(previous_); }
    ScopedAppFacts(const ScopedAppFacts&) = delete;
    ScopedAppFacts& operator=(const ScopedAppFacts&) = delete;

private:
    AppFacts* previous_;
};

/// Application facts of the current AppFacts.
struct Application {
    static const std::string& version() { return AppFacts::Current().version; }
    static const std::string& buildNumber() { return AppFacts::Current().buildNumber; }
    /// Reverse-domain application id.
    static const std::string& identifier() { return AppFacts::Current().identifier; }
    static const std::string& productName() { return AppFacts::Current().productName; }
    static const std::string& companyName() { return AppFacts::Current().companyName; }
    static RuntimePlatform platform() { return AppFacts::Current().platform; }
    static bool isEditor();
    static bool isMobilePlatform();
    /// Data folder for saves and preferences.
    static const std::string& persistentDataPath() { return AppFacts::Current().persistentDataPath; }
    static void SetPersistentDataPath(std::string path) { AppFacts::Current().persistentDataPath = std::move(path); }
    static int targetFrameRate() { return AppFacts::Current().targetFrameRate; }
    static void SetTargetFrameRate(int fps) { AppFacts::Current().targetFrameRate = fps; }
    static NetworkReachability internetReachability() { return AppFacts::Current().internetReachability; }
    static void SetInternetReachability(NetworkReachability r) { AppFacts::Current().internetReachability = r; }
    /// Records the URL (nothing is opened headless).
    static void OpenURL(std::string_view url) { AppFacts::Current().openedUrls.emplace_back(url); }
    static const std::vector<std::string>& openedUrls() { return AppFacts::Current().openedUrls; }
    static const std::string& systemCopyBuffer() { return AppFacts::Current().systemCopyBuffer; }
    static void SetSystemCopyBuffer(std::string text) { AppFacts::Current().systemCopyBuffer = std::move(text); }
    static bool isPlaying() { return AppFacts::Current().isPlaying; }
    static bool isQuitting() { return AppFacts::Current().isQuitting; }
    /// Asks the application to quit: sets quitRequested and calls onQuitRequested. May be called
    /// from a callback.
    static void Quit();
};

/// Screen facts of the current AppFacts.
struct Screen {
    static int width() { return AppFacts::Current().screenWidth; }
    static int height() { return AppFacts::Current().screenHeight; }
    static float dpi() { return AppFacts::Current().screenDpi; }
    static int sleepTimeout() { return AppFacts::Current().sleepTimeout; }
    static void SetSleepTimeout(int value) { AppFacts::Current().sleepTimeout = value; }
    static void SetResolution(int w, int h) {
        AppFacts::Current().screenWidth = w;
        AppFacts::Current().screenHeight = h;
    }
};

/// Device facts of the current AppFacts.
struct SystemInfo {
    static int systemMemorySize() { return AppFacts::Current().systemMemorySize; }
    static int processorCount() { return AppFacts::Current().processorCount; }
    static const std::string& deviceUniqueIdentifier() { return AppFacts::Current().deviceUniqueIdentifier; }
    static const std::string& deviceModel() { return AppFacts::Current().deviceModel; }
};

/// Wall-clock facts through the current AppFacts' clock.
struct Clock {
    static DateTime UtcNow();
    static DateTime LocalNow();
    /// Local time minus UTC.
    static TimeSpan UtcOffset() { return LocalNow() - UtcNow(); }
    /// Replaces the clock of the current facts (nullptr: the device clock again).
    static void SetProvider(std::shared_ptr<WallClock> clock) { AppFacts::Current().clock = std::move(clock); }
};

}  // namespace Engine

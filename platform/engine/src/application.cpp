/*
 * Turns calendar dates into 100-nanosecond ticks counted from 0001-01-01 and back, prints and
 * parses them, and answers questions about the running application. Date parts pass a range check,
 * become a day number and then ticks; the year, month and day getters and the formatter reverse
 * that path through CivilFromDays. Clock reads go through the current AppFacts, so a clock
 * installed there replaces the system one for callers of Clock. The current facts are one
 * unsynchronised global pointer that falls back to a shared default object when null.
 */
#include "engine/application.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>

namespace Engine {

namespace {

// Days from 0001-01-01 to y-m-d (proleptic Gregorian), via the era-based civil calendar algorithm.
std::int64_t DaysFromCivil(int y, int m, int d) {
    // Years run from March to February here, so a leap day is the last day of its year and does
    // not shift the months before it. January and February therefore belong to the previous year.
    y -= m <= 2 ? 1 : 0;
    // Division truncates toward zero, so negative years are shifted by 399 first to round down;
    // this keeps yoe within 0..399.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    // March is month 0 and (153 * month + 2) / 5 gives the days before each month. For 1 January
    // the month is 10: 1532 / 5 = 306.
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era is 400 years, or 146097 days, after which the Gregorian pattern repeats. 2000-03-01
    // is era 5 with doe 0: 730485 - 306 = 730179.
    const std::int64_t daysFrom0000_03_01 = static_cast<std::int64_t>(era) * 146097 + doe;
    // 0001-01-01 is day 306 after 0000-03-01.
    return daysFrom0000_03_01 - 306;
}

struct Civil {
    int year, month, day;
};

// Exact inverse of DaysFromCivil, with the same March-based years. Day 0 gives z = 306, yoe 0, doy
// 306, mp 10, and so 0001-01-01.
Civil CivilFromDays(std::int64_t days) {
    const std::int64_t z = days + 306;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<int>(z - era * 146097);
    // The divisions take out the leap days so that a plain division by 365 finds the year. The
    // last term matters only on the final day of an era: for doe 146096 it gives 145999 / 365 =
    // 399, where 146000 would give 400.
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    const int d = doy - (153 * mp + 2) / 5 + 1;
    // mp 0..9 are March to December; 10 and 11 are January and February, which belong to the next
    // civil year, hence the extra 1 in y.
    const int m = mp < 10 ? mp + 3 : mp - 9;
    const int y = static_cast<int>(yoe + era * 400) + (m <= 2 ? 1 : 0);
    return {y, m, d};
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Needs m in 1..12, since it indexes the table directly; callers must check the month first.
int DaysInMonth(int y, int m) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Rounds to the nearest tick, halves away from zero. NaN becomes 0, and the limits sit just inside
// the 64-bit range (about 9.22e18) so llround never receives a value it cannot represent.
std::int64_t SaturatingTicks(double ticks) {
    if (std::isnan(ticks)) return 0;
    if (ticks >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
    if (ticks <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(std::llround(ticks));
}

// Width counts digits only, not the sign, and longer values are not cut: 5 at width 2 gives "05",
// 2024 at width 2 gives "2024".
void AppendPadded(std::string& out, long long value, int width) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value < 0 ? -value : value);
    const auto len = static_cast<int>(r.ptr - buf);
    if (value < 0) out.push_back('-');
    for (int i = len; i < width; ++i) out.push_back('0');
    out.append(buf, r.ptr);
}

// Reads exactly count ASCII digits. Both pos and value change only on success, so a failed read
// leaves the caller's position where it was.
bool ReadDigits(std::string_view text, std::size_t& pos, int count, int& value) {
    if (pos + static_cast<std::size_t>(count) > text.size()) return false;
    int v = 0;
    for (int i = 0; i < count; ++i) {
        const char c = text[pos + static_cast<std::size_t>(i)];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    pos += static_cast<std::size_t>(count);
    value = v;
    return true;
}

bool Expect(std::string_view text, std::size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}

// Not owned; null selects AppFacts::Default(). Whoever installs an object must keep it alive until
// it is replaced.
AppFacts* g_currentFacts = nullptr;

}  // namespace

// ---- TimeSpan / DateTime --------------------------------------------------------------------

TimeSpan TimeSpan::FromSeconds(double seconds) { return TimeSpan(SaturatingTicks(seconds * TicksPerSecond)); }

TimeSpan TimeSpan::FromMilliseconds(double milliseconds) {
    return TimeSpan(SaturatingTicks(milliseconds * TicksPerMillisecond));
}

bool DateTime::TryFromParts(int year, int month, int day, int hour, int minute, int second, int millisecond,
                            DateTimeKind kind, DateTime& out) {
    // The order of the tests matters: the month is checked before DaysInMonth uses it as an index.
    // Failure leaves out untouched.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999) {
        return false;
    }
    const std::int64_t days = DaysFromCivil(year, month, day);
    out = DateTime(days * TimeSpan::TicksPerDay + hour * TimeSpan::TicksPerHour + minute * TimeSpan::TicksPerMinute +
                       second * TimeSpan::TicksPerSecond + millisecond * TimeSpan::TicksPerMillisecond,
                   kind);
    return true;
}

DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute, int second, int millisecond,
                             DateTimeKind kind) {
    // The result of TryFromParts is deliberately not checked: invalid parts return the
    // default-constructed value, still carrying the requested kind.
    DateTime out;
    out.kind = kind;
    TryFromParts(year, month, day, hour, minute, second, millisecond, kind, out);
    return out;
}

DateTime DateTime::FromUnixSeconds(std::int64_t seconds) {
    // Clamp before multiplying so the tick count cannot overflow.
    constexpr std::int64_t kMaxSeconds = MaxTicks / TimeSpan::TicksPerSecond;
    // The lower limit lands on tick 0, 0001-01-01. The upper one is measured from year 1 rather
    // than 1970, so it only prevents overflow; the constructor does the final clamp to the
    // calendar.
    constexpr std::int64_t kMinSeconds = -(UnixEpochTicks / TimeSpan::TicksPerSecond);
    if (seconds > kMaxSeconds) seconds = kMaxSeconds;
    if (seconds < kMinSeconds) seconds = kMinSeconds;
    return DateTime(UnixEpochTicks + seconds * TimeSpan::TicksPerSecond, DateTimeKind::Utc);
}

int DateTime::year() const { return CivilFromDays(ticks / TimeSpan::TicksPerDay).year; }
int DateTime::month() const { return CivilFromDays(ticks / TimeSpan::TicksPerDay).month; }
int DateTime::day() const { return CivilFromDays(ticks / TimeSpan::TicksPerDay).day; }

int DateTime::dayOfYear() const {
    const std::int64_t days = ticks / TimeSpan::TicksPerDay;
    // 1-based: 1 January gives 1, and 1 March gives 60, or 61 in a leap year.
    return static_cast<int>(days - DaysFromCivil(CivilFromDays(days).year, 1, 1)) + 1;
}

DateTime DateTime::Add(TimeSpan span) const {
    // Saturate instead of overflowing; the constructor clamps into the calendar range.
    std::int64_t sum = 0;
    if (__builtin_add_overflow(ticks, span.ticks, &sum)) {
        // Addition overflows only when both operands have the same sign, so the sign of the span
        // tells which end was passed.
        sum = span.ticks > 0 ? MaxTicks : 0;
    }
    return DateTime(sum, kind);
}

std::string DateTime::ToString(std::string_view format) const {
    if (format.empty()) format = "G";
    // A standard letter expands to a longer custom pattern, so the recursion goes one level deep.
    if (format.size() == 1) {
        switch (format[0]) {
            case 'G': return ToString("MM/dd/yyyy HH:mm:ss");
            case 'd': return ToString("MM/dd/yyyy");
            case 'T': return ToString("HH:mm:ss");
            case 't': return ToString("HH:mm");
            case 's': return ToString("yyyy-MM-dd'T'HH:mm:ss");
            case 'o':
            // Only Utc values get the 'Z'. TryParseRoundTrip reads the form without it as
            // Unspecified, so a Local kind does not survive the trip.
            case 'O': return ToString(kind == DateTimeKind::Utc ? "yyyy-MM-dd'T'HH:mm:ss.fffffff'Z'"
                                                                : "yyyy-MM-dd'T'HH:mm:ss.fffffff");
            default: break;  // any other single character is a custom pattern
        }
    }
    const Civil c = CivilFromDays(ticks / TimeSpan::TicksPerDay);
    const std::int64_t fraction = ticks % TimeSpan::TicksPerSecond;  // 7 digits
    std::string out;
    std::size_t i = 0;
    while (i < format.size()) {
        const char ch = format[i];
        std::size_t run = 1;
        while (i + run < format.size() && format[i + run] == ch) ++run;
        switch (ch) {
            case 'y':
                // One or two letters print the year within its century: 2005 is "5" for "y" and
                // "05" for "yy", while "yyyy" gives "2005".
                if (run <= 2) AppendPadded(out, c.year % 100, static_cast<int>(run));
                else AppendPadded(out, c.year, static_cast<int>(run));
                break;
            case 'M':
                if (run <= 2) AppendPadded(out, c.month, static_cast<int>(run));
                else AppendPadded(out, c.month, 2);
                break;
            case 'd': AppendPadded(out, c.day, run >= 2 ? 2 : 1); break;
            case 'H': AppendPadded(out, hour(), run >= 2 ? 2 : 1); break;
            // Twelve-hour clock: hours 0 and 12 both print 12, and 13 prints 1.
            case 'h': AppendPadded(out, hour() % 12 == 0 ? 12 : hour() % 12, run >= 2 ? 2 : 1); break;
            case 'm': AppendPadded(out, minute(), run >= 2 ? 2 : 1); break;
            case 's': AppendPadded(out, second(), run >= 2 ? 2 : 1); break;
            case 't': out += hour() < 12 ? (run >= 2 ? "AM" : "A") : (run >= 2 ? "PM" : "P"); break;
            case 'f':
            case 'F': {
                const auto digits = static_cast<int>(run > 7 ? 7 : run);
                std::int64_t scaled = fraction;
                // Drops surplus digits without rounding: a fraction of 1239999 under "fff" prints
                // "123". Runs longer than 7 print 7 digits, the full tick resolution.
                for (int k = digits; k < 7; ++k) scaled /= 10;
                std::string part;
                AppendPadded(part, scaled, digits);
                // 'F' drops trailing zeros, so 5000000 under "FFF" prints "5" and a zero fraction
                // prints nothing.
                if (ch == 'F') {
                    while (!part.empty() && part.back() == '0') part.pop_back();
                }
                out += part;
                break;
            }
            case '\'':
            case '"': {
                // Quoted literal up to the matching quote (an unclosed quote runs to the end).
                const std::size_t close = format.find(ch, i + 1);
                const std::size_t end = close == std::string_view::npos ? format.size() : close;
                out.append(format.substr(i + 1, end - i - 1));
                i = close == std::string_view::npos ? format.size() : close + 1;
                // Skips the i += run below, because i is already past the literal. An empty pair
                // of quotes counts as a run of 2 but is still handled as an opening and a closing
                // quote.
                continue;
            }
            case '\\':
                if (i + 1 < format.size()) out.push_back(format[i + 1]);
                // Consumes the backslash and the character it escapes. After a trailing backslash
                // i passes the end, which the loop condition tolerates.
                i += 2;
                continue;
            default: out.append(run, ch); break;
        }
        i += run;
    }
    return out;
}

// Accepts yyyy-MM-ddTHH:mm:ss with an optional fraction of 1 to 7 digits and an optional 'Z'.
// Writes out only after every check has passed.
bool DateTime::TryParseRoundTrip(std::string_view text, DateTime& out) {
    std::size_t pos = 0;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (!ReadDigits(text, pos, 4, y) || !Expect(text, pos, '-') || !ReadDigits(text, pos, 2, mo) ||
        !Expect(text, pos, '-') || !ReadDigits(text, pos, 2, d) || !Expect(text, pos, 'T') ||
        !ReadDigits(text, pos, 2, h) || !Expect(text, pos, ':') || !ReadDigits(text, pos, 2, mi) ||
        !Expect(text, pos, ':') || !ReadDigits(text, pos, 2, s)) {
        return false;
    }
    std::int64_t fraction = 0;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        int digits = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && digits < 7) {
            fraction = fraction * 10 + (text[pos] - '0');
            ++pos;
            ++digits;
        }
        if (digits == 0) return false;
        // Scales a short fraction up to ticks: ".5" reads as 5 and becomes 5000000.
        for (int k = digits; k < 7; ++k) fraction *= 10;
    }
    DateTimeKind kind = DateTimeKind::Unspecified;
    if (pos < text.size() && text[pos] == 'Z') {
        kind = DateTimeKind::Utc;
        ++pos;
    }
    // Rejects leftovers, including an eighth fraction digit or a numeric offset such as "+02:00".
    if (pos != text.size()) return false;
    DateTime parsed;
    if (!TryFromParts(y, mo, d, h, mi, s, 0, kind, parsed)) return false;
    // The fraction is added as ticks because the millisecond argument is too coarse for it. It
    // stays below one second, so no other field changes.
    parsed.ticks += fraction;
    out = parsed;
    return true;
}

// ---- clocks ---------------------------------------------------------------------------------

DateTime SystemWallClock::UtcNow() const {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto ticks = std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>>(now);
    return DateTime(DateTime::UnixEpochTicks + ticks.count(), DateTimeKind::Utc);
}

DateTime SystemWallClock::LocalNow() const {
    const DateTime utc = UtcNow();
    const std::time_t seconds = static_cast<std::time_t>(utc.ToUnixSeconds());
    std::tm local{};
    long offsetSeconds = 0;
    // tm_gmtoff is the number of seconds east of UTC, daylight saving included. If the conversion
    // fails the offset stays 0 and the UTC time is returned marked Local.
    if (localtime_r(&seconds, &local) != nullptr) offsetSeconds = local.tm_gmtoff;
    return DateTime(utc.ticks + static_cast<std::int64_t>(offsetSeconds) * TimeSpan::TicksPerSecond,
                    DateTimeKind::Local);
}

ManualWallClock::ManualWallClock(DateTime utc, TimeSpan utcOffset) : utc_(utc), offset_(utcOffset) {}

DateTime Clock::UtcNow() {
    // Looked up on each call, so a change of facts or clock takes effect at the next read.
    const auto& clock = AppFacts::Current().clock;
    if (clock) return clock->UtcNow();
    return SystemWallClock().UtcNow();
}

DateTime Clock::LocalNow() {
    const auto& clock = AppFacts::Current().clock;
    if (clock) return clock->LocalNow();
    return SystemWallClock().LocalNow();
}

// ---- facts ----------------------------------------------------------------------------------

std::string_view ToText(RuntimePlatform platform) {
    // With no default label, compilers can warn about an enumerator left out; a value outside the
    // enumeration falls through to "Unknown". The returned views refer to string literals and stay
    // valid.
    switch (platform) {
        case RuntimePlatform::Android: return "Android";
        case RuntimePlatform::IPhonePlayer: return "IPhonePlayer";
        case RuntimePlatform::WindowsEditor: return "WindowsEditor";
        case RuntimePlatform::OSXEditor: return "OSXEditor";
        case RuntimePlatform::LinuxEditor: return "LinuxEditor";
        case RuntimePlatform::WindowsPlayer: return "WindowsPlayer";
        case RuntimePlatform::OSXPlayer: return "OSXPlayer";
        case RuntimePlatform::LinuxPlayer: return "LinuxPlayer";
    }
    return "Unknown";
}

std::string_view ToText(NetworkReachability reachability) {
    switch (reachability) {
        case NetworkReachability::NotReachable: return "NotReachable";
        case NetworkReachability::ReachableViaCarrierDataNetwork: return "ReachableViaCarrierDataNetwork";
        case NetworkReachability::ReachableViaLocalAreaNetwork: return "ReachableViaLocalAreaNetwork";
    }
    return "Unknown";
}

std::string DefaultPersistentDataPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Relative values are ignored, as the XDG base directory rules ask. HOME is tried next, and
    // the last resort is a path relative to the working directory. The directory is not created
    // here.
    if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/hairrun";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return std::string(home) + "/.local/share/hairrun";
    return "hairrun-data";
}

AppFacts& AppFacts::Default() {
    // Built on first use, so it is available even to code that runs during static initialisation.
    static AppFacts facts;
    return facts;
}

AppFacts& AppFacts::Current() { return g_currentFacts != nullptr ? *g_currentFacts : Default(); }

// Returns the previous pointer so a caller can install facts temporarily and put the old ones
// back; null may be passed to return to the default.
AppFacts* AppFacts::SetCurrent(AppFacts* facts) {
    AppFacts* previous = g_currentFacts;
    g_currentFacts = facts;
    return previous;
}

bool Application::isEditor() {
    switch (platform()) {
        case RuntimePlatform::WindowsEditor:
        case RuntimePlatform::OSXEditor:
        case RuntimePlatform::LinuxEditor: return true;
        default: return false;
    }
}

bool Application::isMobilePlatform() {
    const RuntimePlatform p = platform();
    return p == RuntimePlatform::Android || p == RuntimePlatform::IPhonePlayer;
}

void Application::Quit() {
    AppFacts& facts = AppFacts::Current();
    // Set before the handler runs so the handler already sees the request. Nothing here ends the
    // process, and each further call invokes the handler again.
    facts.quitRequested = true;
    if (facts.onQuitRequested) {
        // Copy first: the handler may replace itself.
        const auto handler = facts.onQuitRequested;
        handler();
    }
}

}  // namespace Engine

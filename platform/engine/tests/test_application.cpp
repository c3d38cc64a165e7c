/*
 * Checks the application facts behind the static facades, the choice of data folder, date and
 * time-span arithmetic with its text forms, and the replaceable wall clock. Tests that need their
 * own facts fill a local AppFacts and install it with ScopedAppFacts, so facade calls reach that
 * object until the scope ends. The date tests mostly run tables of inputs with expected results,
 * including the limits of the range. Environment variables and the clock provider outlive a single
 * statement, so the tests that change them put them back before they finish.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/application.h"
#include "engine/text.h"

using namespace Engine;

// Covers both directions: values put in the struct are read through the facades, then values
// written through the facades are looked up in the struct.
TEST(AppFacts, FacadesReadAndWriteTheCurrentFacts) {
    AppFacts facts;
    facts.version = "2.3.1";
    facts.identifier = "com.example.test";
    facts.platform = RuntimePlatform::IPhonePlayer;
    facts.screenWidth = 720;
    facts.systemMemorySize = 2048;
    facts.deviceUniqueIdentifier = "device-1";
    {
        // The inner block matters: the checks after it need the scope to have ended, so that the
        // default facts are current again.
        ScopedAppFacts scope(facts);
        EXPECT_EQ(Application::version(), "2.3.1");
        EXPECT_EQ(Application::identifier(), "com.example.test");
        EXPECT_EQ(Application::platform(), RuntimePlatform::IPhonePlayer);
        EXPECT_TRUE(Application::isMobilePlatform());
        EXPECT_FALSE(Application::isEditor());
        EXPECT_EQ(Screen::width(), 720);
        EXPECT_EQ(SystemInfo::systemMemorySize(), 2048);
        EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), "device-1");

        Application::SetTargetFrameRate(60);
        Screen::SetSleepTimeout(SleepTimeout::NeverSleep);
        Application::SetInternetReachability(NetworkReachability::NotReachable);
        Application::OpenURL("market://details?id=com.example.test");
        Application::OpenURL("https://example.com/privacy");
        Application::SetSystemCopyBuffer("token-123");
    }
    // The writes landed in the scoped facts, not in the default ones.
    EXPECT_EQ(facts.targetFrameRate, 60);
    // The facade takes the named constant, while the stored setting is compared as the plain
    // number -1.
    EXPECT_EQ(facts.sleepTimeout, -1);
    EXPECT_EQ(facts.internetReachability, NetworkReachability::NotReachable);
    // Fatal on purpose, since the next line indexes the second element and would read past the end
    // of a shorter list.
    ASSERT_EQ(facts.openedUrls.size(), 2u);
    EXPECT_EQ(facts.openedUrls[1], "https://example.com/privacy");
    EXPECT_EQ(facts.systemCopyBuffer, "token-123");
    // Compares addresses, so it proves that the same default object is back and not merely an
    // equal one.
    EXPECT_EQ(&AppFacts::Current(), &AppFacts::Default());
    EXPECT_TRUE(AppFacts::Default().openedUrls.empty());
}

// Looks at a plainly constructed object, so no scope is needed and nothing shared is touched.
TEST(AppFacts, DefaultsDescribeAnAndroidPhone) {
    const AppFacts facts;
    EXPECT_EQ(facts.platform, RuntimePlatform::Android);
    EXPECT_FALSE(facts.persistentDataPath.empty());
    EXPECT_TRUE(facts.isPlaying);
    EXPECT_FALSE(facts.isQuitting);
    EXPECT_NE(facts.identifier.find('.'), std::string::npos);
}

TEST(AppFacts, EnumNames) {
    EXPECT_EQ(ToText(NetworkReachability::NotReachable), "NotReachable");
    EXPECT_EQ(ToText(NetworkReachability::ReachableViaCarrierDataNetwork), "ReachableViaCarrierDataNetwork");
    EXPECT_EQ(ToText(NetworkReachability::ReachableViaLocalAreaNetwork), "ReachableViaLocalAreaNetwork");
    EXPECT_EQ(ToText(RuntimePlatform::Android), "Android");
    EXPECT_EQ(ToText(RuntimePlatform::IPhonePlayer), "IPhonePlayer");
    EXPECT_EQ(ToText(RuntimePlatform::LinuxEditor), "LinuxEditor");
    // Usable as Format arguments (e.g. the "internet_status" property).
    EXPECT_EQ(Format("{0} on {1}", NetworkReachability::ReachableViaCarrierDataNetwork, RuntimePlatform::Android),
              "ReachableViaCarrierDataNetwork on Android");
}

TEST(AppFacts, QuitSetsTheFlagAndCallsTheHook) {
    AppFacts facts;
    int calls = 0;
    // Holds a reference to the counter, which is declared before the scope and so outlives each
    // call made through it.
    facts.onQuitRequested = [&] { ++calls; };
    ScopedAppFacts scope(facts);
    Application::Quit();
    EXPECT_TRUE(facts.quitRequested);
    EXPECT_EQ(calls, 1);
}

TEST(AppFacts, DataFolderFollowsTheUsualUserLocations) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    // Copies are taken because setenv may invalidate the pointers getenv returned. From here on
    // the pointers serve only to tell an unset variable from an empty one.
    const std::string savedXdg = oldXdg ? oldXdg : "";
    const std::string savedHome = oldHome ? oldHome : "";

    ::setenv("XDG_DATA_HOME", "/data/xdg", 1);
    ::setenv("HOME", "/home/player", 1);
    // With both variables set, the XDG folder wins over the home folder. The checks in this test
    // are non-fatal, so the restore at the end runs even when one of them fails.
    EXPECT_EQ(DefaultPersistentDataPath(), "/data/xdg/hairrun");
    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);  // only absolute paths count
    EXPECT_EQ(DefaultPersistentDataPath(), "/home/player/.local/share/hairrun");
    ::unsetenv("XDG_DATA_HOME");
    // An unset variable gives the same fallback as a relative one: the usual .local/share folder
    // under HOME.
    EXPECT_EQ(DefaultPersistentDataPath(), "/home/player/.local/share/hairrun");

    // No else is needed, because the variable has just been unset above.
    if (oldXdg) ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    if (oldHome) ::setenv("HOME", savedHome.c_str(), 1);
    else ::unsetenv("HOME");
}

// ---- dates and the wall clock ------------------------------------------------------------------

TEST(DateTime, CalendarFieldsAndUnixSeconds) {
    // Each row pairs calendar fields with the matching Unix seconds. The rows include the epoch,
    // leap days, and the first and last representable years. Weekdays count Monday as 1, and days
    // of the year start at 1, so 29 February 2000 is 31 + 29 = 60.
    struct Case {
        int y, mo, d, h, mi, s;
        long long unix;
        int dayOfWeek, dayOfYear;
    } cases[] = {
        {1970, 1, 1, 0, 0, 0, 0, 4, 1},
        {2000, 2, 29, 12, 30, 15, 951827415, 2, 60},
        {2023, 11, 14, 22, 13, 20, 1700000000, 2, 318},
        {1, 1, 1, 0, 0, 0, -62135596800LL, 1, 1},
        {9999, 12, 31, 23, 59, 59, 253402300799LL, 5, 365},
        {2024, 12, 31, 0, 0, 0, 1735603200, 2, 366},
    };
    for (const auto& c : cases) {
        const DateTime t = DateTime::FromParts(c.y, c.mo, c.d, c.h, c.mi, c.s, 0, DateTimeKind::Utc);
        // The year is streamed so that a failure names its table row.
        EXPECT_EQ(t.ToUnixSeconds(), c.unix) << c.y;
        EXPECT_EQ(t.year(), c.y);
        EXPECT_EQ(t.month(), c.mo);
        EXPECT_EQ(t.day(), c.d);
        EXPECT_EQ(t.hour(), c.h);
        EXPECT_EQ(t.minute(), c.mi);
        EXPECT_EQ(t.second(), c.s);
        EXPECT_EQ(t.dayOfWeek(), c.dayOfWeek) << c.y;
        EXPECT_EQ(t.dayOfYear(), c.dayOfYear) << c.y;
        // Runs the conversion the other way, so both directions must agree on every row.
        EXPECT_EQ(DateTime::FromUnixSeconds(c.unix), t);
    }
    EXPECT_EQ(DateTime().year(), 1);  // the zero date
    // 2023 is not a leap year. FromParts has no way to report failure, so it returns the minimum
    // date.
    EXPECT_EQ(DateTime::FromParts(2023, 2, 29), DateTime::MinValue());  // invalid fields
    // A recognizable starting value: if a failed TryFromParts wrote to its output, the tick count
    // would no longer be 5.
    DateTime out(5);
    EXPECT_FALSE(DateTime::TryFromParts(2023, 13, 1, 0, 0, 0, 0, DateTimeKind::Utc, out));
    EXPECT_FALSE(DateTime::TryFromParts(2023, 1, 1, 24, 0, 0, 0, DateTimeKind::Utc, out));
    EXPECT_EQ(out.ticks, 5);
}

TEST(DateTime, ArithmeticSaturatesInsteadOfOverflowing) {
    const DateTime t = DateTime::FromParts(2024, 3, 1, 0, 0, 0, 0, DateTimeKind::Utc);
    // 2024 is a leap year, so the day before 1 March is the 29th.
    EXPECT_EQ(t.AddDays(-1).day(), 29);
    EXPECT_EQ((t.AddHours(36) - t).TotalHours(), 36.0);
    // Far outside the range of a tick count. The result must stop at the nearest end of the range
    // instead of wrapping round.
    EXPECT_EQ(t.AddSeconds(1e300), DateTime::MaxValue());
    EXPECT_EQ(t.AddSeconds(-1e300), DateTime::MinValue());
    // NaN has no direction to saturate in, so the date stays unchanged.
    EXPECT_EQ(t.AddSeconds(std::nan("")), t);
    EXPECT_EQ(DateTime::MaxValue().Add(TimeSpan(INT64_MAX)), DateTime::MaxValue());
    EXPECT_EQ(DateTime::FromUnixSeconds(INT64_MAX), DateTime::MaxValue());
    EXPECT_EQ(DateTime::FromUnixSeconds(INT64_MIN), DateTime::MinValue());
    // 1500 ms carries one second over, leaving 500 in the millisecond field.
    EXPECT_EQ(t.AddMilliseconds(1500).millisecond(), 500);
    const TimeSpan span = TimeSpan::FromSeconds(93784.5);  // 1 d 2 h 3 m 4.5 s
    // These accessors return the parts left over after larger units, not totals: Hours is 2, not
    // 26.
    EXPECT_EQ(span.Days(), 1);
    EXPECT_EQ(span.Hours(), 2);
    EXPECT_EQ(span.Minutes(), 3);
    EXPECT_EQ(span.Seconds(), 4);
    EXPECT_EQ(span.Milliseconds(), 500);
    // The starting date is midnight, so dropping the time of day must give back exactly that date.
    EXPECT_EQ(t.AddHours(5).Date(), t);
    EXPECT_EQ(t.AddHours(5).TimeOfDay().TotalHours(), 5.0);
}

TEST(DateTime, FormatsAndRoundTripText) {
    // The extra ticks are a fraction of 0.1234567 seconds, with a different digit in each place so
    // that a dropped or shifted digit shows.
    const DateTime t =
        DateTime(DateTime::FromParts(2024, 7, 5, 9, 3, 7, 0, DateTimeKind::Local).ticks + 1234567, DateTimeKind::Local);
    // An empty format behaves like "G". Fractions are cut, not rounded: six places print 123456
    // although a 7 follows. Quoted text and a character after a backslash are copied as they
    // stand.
    struct Case {
        const char* format;
        const char* out;
    } cases[] = {
        {"G", "07/05/2024 09:03:07"},
        {"", "07/05/2024 09:03:07"},
        {"d", "07/05/2024"},
        {"T", "09:03:07"},
        {"s", "2024-07-05T09:03:07"},
        {"o", "2024-07-05T09:03:07.1234567"},
        {"yyMMddHHmmssffffff", "240705090307123456"},
        {"yyyy-M-d H:m:s", "2024-7-5 9:3:7"},
        {"hh:mm tt", "09:03 AM"},
        {"fff FFFFFFF", "123 1234567"},
        {"'at' HH\\h", "at 09h"},
    };
    for (const auto& c : cases) EXPECT_EQ(t.ToString(c.format), c.out) << c.format;
    // A UTC date ends in Z, while the local date in the table above has no suffix.
    EXPECT_EQ(DateTime::FromParts(2024, 1, 1, 15, 0, 0, 0, DateTimeKind::Utc).ToString("o"),
              "2024-01-01T15:00:00.0000000Z");
    // On the twelve-hour clock, hour 0 is written as 12.
    EXPECT_EQ(DateTime::FromParts(2024, 1, 1, 0, 0, 0).ToString("h tt"), "12 AM");

    for (const DateTime& d : {t, DateTime(DateTime::FromParts(1999, 12, 31, 23, 59, 59).ticks, DateTimeKind::Utc)}) {
        DateTime back;
        ASSERT_TRUE(DateTime::TryParseRoundTrip(d.ToString("o"), back));
        EXPECT_EQ(back, d);
        // Only UTC or not UTC is compared, since the text shows no more than the presence or
        // absence of Z.
        EXPECT_EQ(back.kind == DateTimeKind::Utc, d.kind == DateTimeKind::Utc);
    }
    DateTime back(7);
    // Both the fraction and the suffix may be missing.
    ASSERT_TRUE(DateTime::TryParseRoundTrip("2024-02-29T01:02:03", back));
    EXPECT_EQ(back, DateTime::FromParts(2024, 2, 29, 1, 2, 3));
    // Near misses of the accepted form: a day that does not exist, no time part, a dot without
    // digits, text after the Z, and a space in place of the T.
    for (const char* bad : {"2023-02-29T01:02:03", "2024-01-01", "2024-01-01T00:00:00.", "2024-01-01T00:00:00Zx",
                            "garbage", "", "2024-01-01 00:00:00"}) {
        // Created anew for each input, so one bad write cannot hide or cause a failure in the next
        // round.
        DateTime untouched(7);
        EXPECT_FALSE(DateTime::TryParseRoundTrip(bad, untouched)) << bad;
        EXPECT_EQ(untouched.ticks, 7);
    }
}

TEST(Clock, TestsPinTheWallClock) {
    AppFacts facts;
    ScopedAppFacts scope(facts);
    // The test keeps its own shared pointer so that it can move the clock after handing it over.
    auto clock = std::make_shared<ManualWallClock>(
        DateTime::FromParts(2024, 5, 6, 23, 30, 0, 0, DateTimeKind::Utc), TimeSpan::FromHours(2));
    Clock::SetProvider(clock);
    EXPECT_EQ(Clock::UtcNow(), DateTime::FromParts(2024, 5, 6, 23, 30));
    // Checked separately because date equality ignores the kind: the UTC and local readings are
    // both compared with dates built without naming one.
    EXPECT_EQ(Clock::UtcNow().kind, DateTimeKind::Utc);
    // 23:30 plus the two-hour offset passes midnight, so the day must change along with the hour.
    EXPECT_EQ(Clock::LocalNow(), DateTime::FromParts(2024, 5, 7, 1, 30));  // next day locally
    EXPECT_EQ(Clock::LocalNow().kind, DateTimeKind::Local);
    EXPECT_EQ(Clock::UtcOffset().TotalHours(), 2.0);
    // Ninety seconds after 23:30:00 is 23:31:30, which shows that the minute carries.
    clock->Advance(TimeSpan::FromSeconds(90));
    EXPECT_EQ(Clock::UtcNow().minute(), 31);
    EXPECT_EQ(Clock::UtcNow().second(), 30);

    // Back to the device clock: a real, recent UTC time.
    Clock::SetProvider(nullptr);
    // Only a lower bound can be tested here, as the value now comes from the machine running the
    // test.
    EXPECT_GT(Clock::UtcNow().year(), 2020);
    EXPECT_EQ(Clock::UtcNow().kind, DateTimeKind::Utc);
}

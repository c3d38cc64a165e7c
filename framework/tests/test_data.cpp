/*
 * Checks the stored new-user flag and session count, the parsing of configuration text into bool,
 * double and integer, the iOS/Android value pairs with their authored form, and the clipboard
 * helper. The storage tests work on a preferences store over a temporary folder, and imitate a
 * restart by building a second store from the same folder. The parsing tests are tables of text
 * and expected result, in which malformed and out-of-range text are told apart by exception type.
 * The platform and clipboard tests install a local AppFacts object, then alter it or read it back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/prefs.h"
#include "engine/registry.h"
#include "framework/HalvixConfigValue.h"
#include "framework/HalvixFrameworkData.h"
#include "framework/HalvixLog.h"
#include "framework/HalvixPlatformSpecific.h"
#include "framework/StringExtensions.h"
#include "test_support/temp_folder.h"

using namespace HalvixGames::Framework;
namespace fs = std::filesystem;

namespace {

// A fresh preferences folder per test, removed afterwards.
class StoredFlagsTest : public ::testing::Test {
protected:
    // The store has to exist first, because the scope is built on a reference to it.
    StoredFlagsTest() {
        store_ = std::make_unique<Engine::PrefsStore>(folder_.path());
        scope_ = std::make_unique<Engine::ScopedPrefsStore>(*store_);
    }
    // Tears down in the reverse order of construction, so the scope never outlives the store it
    // refers to. The folder goes last, as a member declared before both.
    ~StoredFlagsTest() override {
        scope_.reset();
        store_.reset();
    }
    // Simulates a restart: the saved file is read into a new store.
    void Restart() {
        // The new store knows only what is on disk, so unsaved values would be lost here. A failed
        // assertion leaves just this helper; the calling test carries on.
        ASSERT_TRUE(store_->Save());
        // Released before the assignment below destroys the store that the scope refers to.
        scope_.reset();
        store_ = std::make_unique<Engine::PrefsStore>(folder_.path());
        scope_ = std::make_unique<Engine::ScopedPrefsStore>(*store_);
    }

    // Declared first so that it is destroyed last, after the store that uses its path.
    HalvixGames::TestSupport::TempFolder folder_{"fwcore-data"};
    std::unique_ptr<Engine::PrefsStore> store_;
    std::unique_ptr<Engine::ScopedPrefsStore> scope_;
};

TEST_F(StoredFlagsTest, NewUserUntilSavedAndStaysSavedAcrossRestarts) {
    EXPECT_TRUE(HalvixFrameworkData::IsNewUser());
    // Asking for the flag must not write it: a missing key already means a new user.
    EXPECT_FALSE(Engine::PlayerPrefs::HasKey("HalvixFramework.IsNewUser"));
    HalvixFrameworkData::Save();
    EXPECT_FALSE(HalvixFrameworkData::IsNewUser());
    // The stored number is the reverse of what the key says: 1 marks a user who is no longer new.
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("HalvixFramework.IsNewUser"), 1);
    Restart();
    EXPECT_FALSE(HalvixFrameworkData::IsNewUser());
    HalvixFrameworkData::Save();  // saving again never makes the user new
    EXPECT_FALSE(HalvixFrameworkData::IsNewUser());
    // A stored 0 reads as new (the flag, not the key's presence, decides).
    Engine::PlayerPrefs::SetInt("HalvixFramework.IsNewUser", 0);
    EXPECT_TRUE(HalvixFrameworkData::IsNewUser());
    // Wiping every preference makes the user new again with no sessions.
    HalvixFrameworkData::SetSessionCount(4);
    // The count was set to 4 just before, so the zero read below can only come from the wipe.
    Engine::PlayerPrefs::DeleteAll();
    EXPECT_TRUE(HalvixFrameworkData::IsNewUser());
    EXPECT_EQ(HalvixFrameworkData::SessionCount(), 0);
}

TEST_F(StoredFlagsTest, SessionCountStartsAtZeroAndIsStoredAtOnce) {
    EXPECT_EQ(HalvixFrameworkData::SessionCount(), 0);
    HalvixFrameworkData::SetSessionCount(HalvixFrameworkData::SessionCount() + 1);
    EXPECT_EQ(HalvixFrameworkData::SessionCount(), 1);
    // Reads by the literal key, which pins the stored name: renaming it would lose the counts of
    // existing installs.
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("HalvixFramework.SessionCountKey"), 1);
    Restart();
    EXPECT_EQ(HalvixFrameworkData::SessionCount(), 1);
}

TEST(FrameworkData, TrackEventReachesSubscribers) {
    std::vector<std::string> names;
    // The event is static and outlives the test, while the handler captures a local vector. The
    // connection is declared after the vector and so is destroyed first, which leaves no handler
    // with a dangling reference.
    Engine::ScopedConnection sub =
        HalvixFrameworkData::OnTrackEvent.Connect([&](std::string_view n) { names.emplace_back(n); });
    HalvixFrameworkData::OnTrackEvent.Raise("first_open");
    EXPECT_EQ(names, std::vector<std::string>{"first_open"});
}

TEST(HalvixConfigValueTest, BooleanValue) {
    struct Case {
        const char* text;
        int expected;  // 1 true, 0 false, -1 format error
    };
    // Letter case is ignored and a single trailing newline is tolerated, but no other surrounding
    // whitespace: "true\n" is true, while "true\n\n" and " true" are format errors. Empty text, or
    // a lone newline, is false.
    const Case cases[] = {
        {"TRUE", 1}, {"On", 1}, {"1", 1}, {"t", 1}, {"Yes", 1}, {"y", 1}, {"true\n", 1},
        {"", 0}, {"OFF", 0}, {"0", 0}, {"False", 0}, {"f", 0}, {"NO", 0}, {"n", 0}, {"\n", 0}, {"off\n", 0},
        {"2", -1}, {"true false", -1}, {" true", -1}, {"true ", -1}, {"true\n\n", -1}, {"truth", -1}, {"\ntrue", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("text '") + c.text + "'");
        const HalvixConfigValue v{std::string(c.text)};
        if (c.expected < 0) {
            try {
                (void)v.BooleanValue();
                ADD_FAILURE() << "no error";
            } catch (const FormatError& e) {
                EXPECT_EQ(std::string(e.what()), std::string("ConfigValue '") + c.text + "' is not a boolean value");
            }
        } else {
            EXPECT_EQ(v.BooleanValue(), c.expected == 1);
        }
    }
    // Null is not the same as empty text here: empty reads false, null throws. The numeric readers
    // below return 0 for null instead.
    EXPECT_THROW((void)HalvixConfigValue().BooleanValue(), ArgumentNullError);
    // Text that looks like a format is quoted verbatim in the message.
    try {
        (void)HalvixConfigValue(std::string("{0}")).BooleanValue();
        ADD_FAILURE();
    } catch (const FormatError& e) {
        EXPECT_STREQ(e.what(), "ConfigValue '{0}' is not a boolean value");
    }
}

TEST(HalvixConfigValueTest, DoubleValue) {
    struct Case {
        const char* text;
        double expected;
    };
    // Commas in the integer part are skipped wherever they stand after the first digit, so "1,,0"
    // is 10 and "1," is 1. Surrounding whitespace is allowed, and a magnitude too small for a
    // double, such as 1e-400, becomes 0 rather than an error.
    const Case ok[] = {
        {"1,000.5", 1000.5}, {"1e3", 1000.0}, {" -2.5 ", -2.5}, {"+7", 7.0}, {".5", 0.5}, {"5.", 5.0},
        {"1,,0", 10.0},      {"1,", 1.0},     {"2.5E-1", 0.25}, {"\t3\n", 3.0}, {"0.1", 0.1}, {"1e-400", 0.0},
        {"-0", -0.0},        {"12345678901234567890", 12345678901234567890.0},
    };
    for (const Case& c : ok) {
        SCOPED_TRACE(c.text);
        // Compares exactly, without a tolerance, so the parser must give the same double as the
        // literal, even for 0.1.
        EXPECT_EQ(HalvixConfigValue(std::string(c.text)).DoubleValue(), c.expected);
    }
    EXPECT_TRUE(std::isinf(HalvixConfigValue(std::string("-Infinity")).DoubleValue()));
    // NaN is unequal even to itself, so it needs isnan rather than a comparison.
    EXPECT_TRUE(std::isnan(HalvixConfigValue(std::string("NaN")).DoubleValue()));
    EXPECT_EQ(HalvixConfigValue().DoubleValue(), 0.0);  // null reads 0

    // A comma may not come before the first digit or after the decimal point, an exponent needs
    // digits, and hexadecimal, suffixes and inner spaces are refused. Unlike for booleans, empty
    // text is an error.
    const char* bad[] = {"", " ", "abc", "1.2.3", ",5", "1.0,5", "1e", "1e+", "--1", "1 2", "0x10", "1.5f", "."};
    for (const char* b : bad) {
        SCOPED_TRACE(b);
        EXPECT_THROW((void)HalvixConfigValue(std::string(b)).DoubleValue(), FormatError);
    }
    EXPECT_THROW((void)HalvixConfigValue(std::string("1e400")).DoubleValue(), OverflowError);
    // The exponent alone exceeds a 32-bit integer, yet the text is well formed, so this must be
    // reported as a range error and not a format error.
    EXPECT_THROW((void)HalvixConfigValue(std::string("-1,000e999999999999")).DoubleValue(), OverflowError);
}

TEST(HalvixConfigValueTest, LongValue) {
    EXPECT_EQ(HalvixConfigValue(std::string(" 42 ")).LongValue(), 42);
    EXPECT_EQ(HalvixConfigValue(std::string("-17")).LongValue(), -17);
    EXPECT_EQ(HalvixConfigValue(std::string("+9")).LongValue(), 9);
    EXPECT_EQ(HalvixConfigValue(std::string("9223372036854775807")).LongValue(), std::numeric_limits<std::int64_t>::max());
    // The lowest value has a magnitude one above the highest, so a parser that reads a positive
    // number first and then negates it would overflow here.
    EXPECT_EQ(HalvixConfigValue(std::string("-9223372036854775808")).LongValue(), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(HalvixConfigValue().LongValue(), 0);

    // Stricter than the double reader: "1,000" and "1e3" are accepted there but refused here.
    for (const char* b : {"4.2", "", "-", "1,000", "1e3", "12a", "0x1", "- 1"}) {
        SCOPED_TRACE(b);
        EXPECT_THROW((void)HalvixConfigValue(std::string(b)).LongValue(), FormatError);
    }
    // The first two lie exactly one past each limit.
    for (const char* b : {"9223372036854775808", "-9223372036854775809", "99999999999999999999999"}) {
        SCOPED_TRACE(b);
        EXPECT_THROW((void)HalvixConfigValue(std::string(b)).LongValue(), OverflowError);
    }
}

TEST(HalvixConfigValueTest, StringValueIsTheTextUnchanged) {
    EXPECT_EQ(HalvixConfigValue(std::string(" a\n")).StringValue(), " a\n");
    EXPECT_TRUE(HalvixConfigValue(static_cast<const char*>(nullptr)).IsNull());
    // Null and empty both give empty text, so IsNull is the way to tell them apart.
    EXPECT_EQ(HalvixConfigValue().StringValue(), "");
    EXPECT_FALSE(HalvixConfigValue(std::string()).IsNull());
}

TEST(PlatformPair, ValueFollowsThePlatformAndSetValueTheIPhoneTest) {
    Engine::AppFacts facts;
    Engine::ScopedAppFacts scope(facts);
    HalvixPlatformSpecificString pair("A", "B");
    struct Case {
        Engine::RuntimePlatform platform;
        const char* value;
    };
    // Android alone selects the second value; the other platforms listed, editors and desktop
    // included, fall back to the iOS one.
    const Case cases[] = {
        {Engine::RuntimePlatform::Android, "B"},      {Engine::RuntimePlatform::IPhonePlayer, "A"},
        {Engine::RuntimePlatform::LinuxEditor, "A"},  {Engine::RuntimePlatform::WindowsEditor, "A"},
        {Engine::RuntimePlatform::LinuxPlayer, "A"},
    };
    for (const Case& c : cases) {
        // The scope refers to this object, so changing it in place switches the platform without a
        // new scope.
        facts.platform = c.platform;
        EXPECT_EQ(pair.Value(), c.value) << Engine::ToText(c.platform);
    }

    // Writing and reading split the platforms differently: for LinuxPlayer, SetValue writes
    // android while Value() returns iOS.
    pair.SetValue("desk", Engine::RuntimePlatform::LinuxPlayer);  // any platform but iPhone sets android
    EXPECT_EQ(pair.android, "desk");
    EXPECT_EQ(pair.iOS, "A");
    pair.SetValue("phone", Engine::RuntimePlatform::IPhonePlayer);
    EXPECT_EQ(pair.iOS, "phone");
    pair.SetValue("editor", Engine::RuntimePlatform::OSXEditor);
    EXPECT_EQ(pair.android, "editor");

    const HalvixPlatformSpecificInt ints;
    EXPECT_EQ(ints.iOS, 0);
    EXPECT_EQ(ints.android, 0);
    EXPECT_EQ(HalvixPlatformSpecificString().Value(), "");
}

// A sample type that gives the registry one field of each kind to read and write. The level starts
// at DEBUG, so the later change to WARNING is visible.
struct PairHolder {
    HalvixPlatformSpecificString text;
    HalvixPlatformSpecificInt number;
    HalvixLogLevel level = HalvixLogLevel::DEBUG;
    // These strings are the names FindField looks up, so they must match the ones used in the
    // test.
    static void Describe(Engine::TypeBuilder<PairHolder>& t) {
        t.Name("Test.PairHolder").Field("text", &PairHolder::text).Field("number", &PairHolder::number).Field("level", &PairHolder::level);
    }
};

TEST(PlatformPair, AuthoredFormHasIOSAndAndroidMembers) {
    const Engine::TypeInfo* type = Engine::Registry::TypeOf<PairHolder>();
    PairHolder holder;
    std::string error;
    // The nested braces become a JSON object, since each inner pair starts with a string. The
    // assertion is fatal because the later checks read what is written here.
    ASSERT_TRUE(type->FindField("text")->SetValue(&holder, {{"iOS", "id123"}, {"android", "com.x"}}, &error)) << error;
    ASSERT_TRUE(type->FindField("number")->SetValue(&holder, {{"iOS", 3}, {"android", 4}}, &error)) << error;
    EXPECT_EQ(holder.text, HalvixPlatformSpecificString("id123", "com.x"));
    EXPECT_EQ(holder.number.android, 4);
    EXPECT_EQ(type->FindField("text")->GetValue(&holder), nlohmann::json({{"iOS", "id123"}, {"android", "com.x"}}));
    // Compares pointers: looking up by name and by C++ type must lead to the same type record.
    EXPECT_EQ(Engine::Registry::Find("HalvixGames.Framework.HalvixPlatformSpecificString"),
              Engine::Registry::TypeOf<HalvixPlatformSpecificString>());

    // The log level is authored by member name.
    EXPECT_EQ(type->FindField("level")->GetText(&holder), "DEBUG");
    ASSERT_TRUE(type->FindField("level")->SetText(&holder, "WARNING", &error)) << error;
    EXPECT_EQ(holder.level, HalvixLogLevel::WARNING);
}

TEST(StringExtensionsTest, CopyToClipboardUsesTheEngineClipboard) {
    Engine::AppFacts facts;
    Engine::ScopedAppFacts scope(facts);
    // The text ends up in the local facts object, where the test can read it back.
    StringExtensions::CopyToClipboard("install-id");
    EXPECT_EQ(facts.systemCopyBuffer, "install-id");
}

}  // namespace

// Debug option console: containers and option groups come and go, options list sorted, values set from
// text, actions invoked, failures reported.

#include <gtest/gtest.h>

#include <memory>

#include "effects_fixture.h"

using Effects::Debugging::DebugConsole;
using Effects::Debugging::Option;
using Effects::Debugging::OptionContainer;
using Effects::Debugging::OptionKind;

namespace {

// The values run from 0 to 2, and the tests rely on this when they set the option by number: "1"
// is Medium and "3" is out of range.
enum class Quality { Low, Medium, High };
// These names are what the console lists for the option, prints as its value and accepts as text.
void DescribeEnum(Engine::EnumBuilder<Quality>& e) {
    e.Name("Tests.Quality").Value("Low", Quality::Low).Value("Medium", Quality::Medium).Value("High", Quality::High);
}

/// The kind of container the game registers: a few typed values and an action.
class CheatOptions : public OptionContainer {
public:
    bool godMode = false;
    int level = 1;
    float speed = 1.0f;
    std::string player = "Ada";
    Quality quality = Quality::Medium;
    // Counts runs of the Reset action, so a test can see that the action really ran.
    int resets = 0;

    // The functions capture this, so the options can be used only while the container is alive.
    // They are added in a different order from the one the console lists, which gives the sorting
    // test something to sort.
    void CollectOptions(std::vector<Option>& out) override {
        out.push_back(Option::Int("Level", "Progress", 2, [this] { return level; }, [this](int v) { level = v; }));
        out.push_back(Option::Bool("God Mode", "Cheats", 0, [this] { return godMode; }, [this](bool v) { godMode = v; }));
        out.push_back(Option::Action("Reset", "Progress", 1, [this] { ++resets; }));
        out.push_back(Option::Float("Speed", "Cheats", 5, [this] { return speed; }, [this](float v) { speed = v; }));
        // Shares category and priority 5 with Speed, so only the order of adding decides which of
        // the two comes first.
        out.push_back(Option::String("Player", "Cheats", 5, [this] { return player; },
                                     [this](std::string v) { player = std::move(v); }));
        out.push_back(Option::EnumOf<Quality>("Quality", "Display", 0, [this] { return quality; },
                                              [this](Quality q) { quality = q; }));
        // Passing no setter is what makes an option read-only.
        out.push_back(Option::Int("Build", "Display", 1, [] { return 42; }));  // read-only
    }
};

// The console is a member of the derived fixture, so it is destroyed before the runtime and the
// log capture in the base.
class DebugConsoleTest : public fx::EffectsTest {
protected:
    DebugConsole console;
};

// Joins category and name with a slash, the same form that SetValue accepts for naming an option
// exactly.
std::vector<std::string> Names(const DebugConsole& c) {
    std::vector<std::string> out;
    for (const auto& o : c.Options()) out.push_back(o.category + "/" + o.name);
    return out;
}

TEST_F(DebugConsoleTest, OptionsListByCategoryThenPriorityThenOrder) {
    CheatOptions cheats;
    ASSERT_TRUE(console.AddContainer(cheats));
    // Adding a container that is already there is refused, so its options are not listed twice.
    EXPECT_FALSE(console.AddContainer(cheats));
    // Categories come in alphabetical order. Inside Progress, Reset with priority 1 goes before
    // Level with 2, although Level was added first.
    EXPECT_EQ(Names(console), (std::vector<std::string>{"Cheats/God Mode", "Cheats/Speed", "Cheats/Player",
                                                        "Display/Quality", "Display/Build", "Progress/Reset",
                                                        "Progress/Level"}));
    EXPECT_EQ(console.Categories(), (std::vector<std::string>{"Cheats", "Display", "Progress"}));
    const auto options = console.Options();
    // The indexes below follow the sorted list: 0 is God Mode, 3 Quality, 4 Build and 5 Reset.
    EXPECT_EQ(options[0].value, "False");
    EXPECT_EQ(options[3].value, "Medium");
    EXPECT_EQ(options[3].enumNames, (std::vector<std::string>{"Low", "Medium", "High"}));
    EXPECT_TRUE(options[4].readOnly);
    EXPECT_EQ(options[5].kind, OptionKind::Action);
}

TEST_F(DebugConsoleTest, ContainersAndGroupsAreAddedAndRemovedAtRunTime) {
    int changes = 0;
    console.optionsChanged().Subscribe([&changes] { ++changes; });
    // Held by pointer so that the test can destroy the container while the console still has it.
    auto cheats = std::make_unique<CheatOptions>();
    console.AddContainer(*cheats);
    const auto group = console.AddOptions({Option::Action("Win", "Level", 0, [] {})});
    EXPECT_EQ(console.groupCount(), 2);
    EXPECT_NE(console.Find("Win"), nullptr);

    EXPECT_TRUE(console.RemoveOptions(group));
    EXPECT_FALSE(console.RemoveOptions(group));
    EXPECT_EQ(console.Find("Win"), nullptr);
    EXPECT_TRUE(console.RemoveContainer(*cheats));
    EXPECT_FALSE(console.RemoveContainer(*cheats));
    EXPECT_TRUE(console.Options().empty());
    // Two additions and two successful removals make four. The repeated removals return false and
    // must not raise the event.
    EXPECT_EQ(changes, 4);

    // A container destroyed without removing itself simply drops out.
    console.AddContainer(*cheats);
    cheats.reset();
    EXPECT_EQ(console.groupCount(), 0);
    EXPECT_TRUE(console.Options().empty());
    // Fails because the option is gone. If it were still listed, its setter would write into a
    // destroyed container.
    EXPECT_FALSE(console.SetValue("Level", "3"));
}

TEST_F(DebugConsoleTest, ValuesAreSetFromTextByKind) {
    CheatOptions cheats;
    console.AddContainer(cheats);
    struct Case {
        const char* name;
        const char* text;
        const char* expect;
    };
    // The rows run in order on one container, so the last row for each option decides what it
    // holds afterwards. Numbers lose the spaces around them, while a string keeps them; enum names
    // match in any case, and a number also selects an enum value.
    const Case accepted[] = {
        {"God Mode", "TRUE", "True"}, {"God Mode", "0", "False"},   {"Level", " 12 ", "12"},
        {"Speed", "2.5", "2.5"},      {"Player", " Bo ", " Bo "},   {"Quality", "High", "High"},
        {"Quality", "low", "Low"},    {"Quality", "1", "Medium"},   {"Progress/Level", "-4", "-4"},
    };
    for (const Case& c : accepted) {
        SCOPED_TRACE(std::string(c.name) + " = " + c.text);
        EXPECT_TRUE(console.SetValue(c.name, c.text));
        EXPECT_EQ(console.GetValue(c.name).value_or("?"), c.expect);
    }
    EXPECT_EQ(cheats.quality, Quality::Medium);
    EXPECT_EQ(cheats.level, -4);

    // Here the last column is the value that must still be there after the refusal. 99999999999
    // doesn't fit an int, 1.5 is not a whole number, and "?" marks options without a readable
    // value, such as the action Reset or a name that doesn't exist.
    const Case refused[] = {
        {"God Mode", "yes", "False"}, {"Level", "1.5", "-4"},      {"Level", "99999999999", "-4"},
        {"Speed", "NaN", "2.5"},      {"Quality", "Ultra", "Medium"}, {"Quality", "3", "Medium"},
        {"Build", "7", "42"},         {"Reset", "1", "?"},          {"Missing", "1", "?"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(std::string(c.name) + " = " + c.text);
        log.Clear();
        std::string error;
        EXPECT_FALSE(console.SetValue(c.name, c.text, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(log.Count(Engine::LogType::Warning), 1u);
        EXPECT_EQ(console.GetValue(c.name).value_or("?"), c.expect);
    }
}

TEST_F(DebugConsoleTest, ActionsAndAssignments) {
    CheatOptions cheats;
    console.AddContainer(cheats);
    EXPECT_TRUE(console.Invoke("Reset"));
    // Text without an equals sign runs the option as an action, so Reset has now run twice.
    EXPECT_TRUE(console.Apply("Reset"));
    EXPECT_EQ(cheats.resets, 2);
    EXPECT_TRUE(console.Apply("Level=7"));
    // The spaces around the equals sign belong to neither the name nor the value. The space inside
    // "God Mode" stays.
    EXPECT_TRUE(console.Apply("God Mode = true"));
    EXPECT_EQ(cheats.level, 7);
    EXPECT_TRUE(cheats.godMode);
    EXPECT_FALSE(console.Invoke("Level"));  // not an action
    EXPECT_FALSE(console.Apply("Nope=1"));
}

TEST_F(DebugConsoleTest, ThrowingFunctionsFailCleanly) {
    // Every function in this group throws. The console must turn each exception into a failed
    // result and a log entry, and let none of them reach the caller.
    const auto group = console.AddOptions({
        Option::Action("Crash", "Debug", 0, [] { throw std::runtime_error("action broke"); }),
        Option::Int("Broken", "Debug", 1, []() -> int { throw std::runtime_error("getter broke"); },
                    [](int) { throw std::runtime_error("setter broke"); }),
    });
    EXPECT_NE(group, 0u);
    EXPECT_FALSE(console.Invoke("Crash"));
    EXPECT_FALSE(console.SetValue("Broken", "1"));
    EXPECT_FALSE(console.GetValue("Broken").has_value());
    // One broken getter must not spoil the whole list: the option still appears, with an empty
    // value.
    EXPECT_EQ(console.Options()[1].value, "");
    EXPECT_TRUE(log.Contains(Engine::LogType::Exception, "action broke"));
    EXPECT_TRUE(log.Contains(Engine::LogType::Exception, "setter broke"));
}

TEST_F(DebugConsoleTest, ValueChangesAreAnnounced) {
    CheatOptions cheats;
    console.AddContainer(cheats);
    std::vector<std::string> changed;
    console.valueChanged().Subscribe([&changed](const std::string& n) { changed.push_back(n); });
    // Set by its full path but announced by its bare name, as the expected list shows.
    console.SetValue("Cheats/Speed", "3");
    // The container can announce a change on its own. Level is not written here, so the event
    // comes from the call and not from comparing values.
    cheats.NotifyPropertyChanged("Level");
    console.RemoveContainer(cheats);
    cheats.NotifyPropertyChanged("Level");  // no longer heard
    EXPECT_EQ(changed, (std::vector<std::string>{"Speed", "Level"}));
}

TEST_F(DebugConsoleTest, ActionMayRemoveItsOwnGroup) {
    // Declared before the action, which captures it by reference. The id is known only once
    // AddOptions returns, and a copy would stay at 0 and remove nothing.
    std::uint64_t group = 0;
    int runs = 0;
    group = console.AddOptions({Option::Action("Once", "Debug", 0, [&] {
        ++runs;
        // Removes the group while its own action is still running. Invoke must therefore not
        // depend on the stored option after the call, and it still reports success.
        console.RemoveOptions(group);
    })});
    EXPECT_TRUE(console.Invoke("Once"));
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(console.Invoke("Once"));
}

}  // namespace

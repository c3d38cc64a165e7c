#pragma once
// Debug option console: option containers register at run time; each option is a typed value (bool, int,
// float, text, or an enumeration shown by member name) read and written through functions, or an action.
// Options list sorted by category (ordinal text order), then sort priority (ascending), then the order
// they were registered in. Values can be set by name from text (tests, a command line), actions invoked
// by name. A name is an option's name, or "Category/Name" to tell same-named options apart; a plain name
// shared by several options picks the first in list order.
//
// Containers are not owned: the console watches their lifetime and skips destroyed ones. Exceptions from
// getters, setters and actions are logged and reported as a failure. Failures (unknown option, bad text,
// read-only option) write one warning line. Main-thread; every member may be called from inside option
// functions and the console's events.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/event.h"
#include "engine/registry.h"

namespace Effects::Debugging {

enum class OptionKind { Action, Bool, Int, Float, String, Enum };
/// "Action", "Bool", "Int", "Float", "String", "Enum".
std::string_view OptionKindName(OptionKind kind);

/// A typed value; Enum options carry the member index as an int.
using OptionValue = std::variant<bool, int, float, std::string>;

/// One option. Build it with the factories below.
struct Option {
    std::string name;
    std::string category = "Default";
    int sortPriority = 0;
    OptionKind kind = OptionKind::Action;
    /// Reads the value (typed options).
    std::function<OptionValue()> getter;
    /// Writes the value; empty for read-only options.
    std::function<void(const OptionValue&)> setter;
    /// Member names of an Enum option, by index.
    std::vector<std::string> enumNames;
    /// The work of an Action option.
    std::function<void()> action;

    bool readOnly() const { return kind != OptionKind::Action && !setter; }

    static Option Action(std::string name, std::string category, int sortPriority, std::function<void()> fn);
    /// An empty setter makes the option read-only.
    static Option Bool(std::string name, std::string category, int sortPriority, std::function<bool()> get,
                       std::function<void(bool)> set = {});
    static Option Int(std::string name, std::string category, int sortPriority, std::function<int()> get,
                      std::function<void(int)> set = {});
    static Option Float(std::string name, std::string category, int sortPriority, std::function<float()> get,
                        std::function<void(float)> set = {});
    static Option String(std::string name, std::string category, int sortPriority,
                         std::function<std::string()> get, std::function<void(std::string)> set = {});
    /// Members by index: get returns the index of the current member, set receives the chosen index.
    static Option Enum(std::string name, std::string category, int sortPriority, std::vector<std::string> members,
                       std::function<int()> get, std::function<void(int)> set = {});
    /// An option over a registered C++ enumeration (its members as the registry lists them).
    template <class E>
        requires std::is_enum_v<E>
    static Option EnumOf(std::string name, std::string category, int sortPriority, std::function<E()> get,
                         std::function<void(E)> set = {});
};

/// Base of objects that offer options. Register with DebugConsole::AddContainer; it may be destroyed at
/// any time (the console forgets it).
class OptionContainer {
public:
    OptionContainer() : token_(std::make_shared<char>(0)) {}
    OptionContainer(const OptionContainer&) = delete;
    OptionContainer& operator=(const OptionContainer&) = delete;
    virtual ~OptionContainer() = default;

    /// Appends this container's options (called once, when the container is added).
    virtual void CollectOptions(std::vector<Option>& out) = 0;
    /// Raised with an option name when a value changed outside the console.
    Engine::Event<const std::string&>& propertyChanged() { return propertyChanged_; }
    /// Raises propertyChanged(name).
    void NotifyPropertyChanged(const std::string& name) { propertyChanged_.Raise(name); }

private:
    friend class DebugConsole;
    std::shared_ptr<char> token_;
    Engine::Event<const std::string&> propertyChanged_;
};

/// What the console lists for one option.
struct OptionInfo {
    std::string name;
    std::string category;
    int sortPriority = 0;
    OptionKind kind = OptionKind::Action;
    bool readOnly = false;
    /// The current value as text (invariant numbers, "True"/"False", enum member names); "" for actions
    /// and when the getter failed.
    std::string value;
    std::vector<std::string> enumNames;
};

class DebugConsole {
public:
    DebugConsole() = default;
    DebugConsole(const DebugConsole&) = delete;
    DebugConsole& operator=(const DebugConsole&) = delete;

    /// The process-wide console the game uses.
    static DebugConsole& Instance();

    /// Adds a container and collects its options; false when it is already added.
    bool AddContainer(OptionContainer& container);
    /// Removes a container; false when it was not added.
    bool RemoveContainer(OptionContainer& container);
    /// Adds loose options as one group; returns its id (never 0) for RemoveOptions.
    std::uint64_t AddOptions(std::vector<Option> options);
    bool RemoveOptions(std::uint64_t groupId);
    /// Forgets everything.
    void Clear();
    /// Live containers and option groups.
    int groupCount() const;

    /// Every option of the live containers and groups in list order.
    std::vector<OptionInfo> Options() const;
    /// Categories in list order, each once.
    std::vector<std::string> Categories() const;
    /// The option a name picks (see the header comment), or null.
    const Option* Find(std::string_view name) const;

    /// Runs an action; false (warning) for unknown names, non-actions and actions that threw.
    bool Invoke(std::string_view name, std::string* error = nullptr);
    /// Sets a typed option from text: bools true/false (any case) or 1/0; ints and finite floats in
    /// invariant form; text as it is; enum members by name (exact, else ignoring case) or index. False
    /// (warning) on failure.
    bool SetValue(std::string_view name, std::string_view text, std::string* error = nullptr);
    /// The current value as text, or nothing for unknown names, actions and failing getters.
    std::optional<std::string> GetValue(std::string_view name) const;
    /// "name=value" sets a value; "name" alone runs an action. False (warning) on failure.
    bool Apply(std::string_view assignment, std::string* error = nullptr);

    /// Raised after containers or groups were added or removed.
    Engine::Event<>& optionsChanged() { return optionsChanged_; }
    /// Raised with the option name after a value changed (through SetValue or a container's notification).
    Engine::Event<const std::string&>& valueChanged() { return valueChanged_; }

private:
    struct Group {
        std::uint64_t id = 0;
        OptionContainer* container = nullptr;  // null for loose groups
        std::weak_ptr<char> token;             // the container's lifetime
        std::vector<Option> options;
        Engine::Connection connection;
    };
    bool Live(const Group& g) const { return g.container == nullptr || !g.token.expired(); }
    /// Live options in list order.
    std::vector<const Option*> Sorted() const;
    bool Fail(std::string message, std::string* error) const;

    std::vector<Group> groups_;
    std::uint64_t nextId_ = 0;
    Engine::Event<> optionsChanged_;
    Engine::Event<const std::string&> valueChanged_;
};

// --- implementation ---

template <class E>
    requires std::is_enum_v<E>
Option Option::EnumOf(std::string name, std::string category, int sortPriority, std::function<E()> get,
                      std::function<void(E)> set) {
    const Engine::TypeInfo* type = Engine::Registry::EnsureRegistered<E>();
    std::vector<std::string> names;
    std::vector<std::int64_t> values;
    for (const auto& m : type->enumMembers()) {
        names.push_back(m.name);
        values.push_back(m.value);
    }
    std::function<int()> getIndex;
    if (get)
        getIndex = [get, values]() {
            const auto v = static_cast<std::int64_t>(get());
            for (std::size_t i = 0; i < values.size(); ++i)
                if (values[i] == v) return static_cast<int>(i);
            return -1;
        };
    std::function<void(int)> setIndex;
    if (set)
        setIndex = [set, values](int index) {
            if (index >= 0 && static_cast<std::size_t>(index) < values.size())
                set(static_cast<E>(values[static_cast<std::size_t>(index)]));
        };
    return Enum(std::move(name), std::move(category), sortPriority, std::move(names), std::move(getIndex),
                std::move(setIndex));
}

}  // namespace Effects::Debugging

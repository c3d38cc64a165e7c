#include "effects/debug_console.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>

#include "engine/log.h"
#include "engine/text.h"

namespace Effects::Debugging {

std::string_view OptionKindName(OptionKind kind) {
    switch (kind) {
        case OptionKind::Action: return "Action";
        case OptionKind::Bool: return "Bool";
        case OptionKind::Int: return "Int";
        case OptionKind::Float: return "Float";
        case OptionKind::String: return "String";
        case OptionKind::Enum: return "Enum";
    }
    return "Unknown";
}

// --- option factories ---

namespace {
Option Base(std::string name, std::string category, int sortPriority, OptionKind kind) {
    Option o;
    o.name = std::move(name);
    o.category = std::move(category);
    o.sortPriority = sortPriority;
    o.kind = kind;
    return o;
}

/// Runs fn, turning an exception into a logged line and false.
template <class Fn>
bool Guarded(Fn&& fn, std::string* what) {
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        Engine::Debug::LogException(e);
        if (what) *what = e.what();
    } catch (...) {
        Engine::Debug::LogException(std::current_exception());
        if (what) *what = "unknown exception";
    }
    return false;
}

std::string ValueText(const Option& o, const OptionValue& v) {
    switch (o.kind) {
        case OptionKind::Bool: return std::holds_alternative<bool>(v) ? Engine::ToText(std::get<bool>(v)) : "";
        case OptionKind::Int: return std::holds_alternative<int>(v) ? Engine::ToText(std::get<int>(v)) : "";
        case OptionKind::Float: return std::holds_alternative<float>(v) ? Engine::ToText(std::get<float>(v)) : "";
        case OptionKind::String: return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : "";
        case OptionKind::Enum: {
            if (!std::holds_alternative<int>(v)) return "";
            const int i = std::get<int>(v);
            if (i >= 0 && static_cast<std::size_t>(i) < o.enumNames.size()) return o.enumNames[static_cast<std::size_t>(i)];
            return Engine::ToText(i);
        }
        case OptionKind::Action: break;
    }
    return "";
}

/// Reads text as a value of the option's kind; false with a reason on bad text.
bool ParseValue(const Option& o, std::string_view text, OptionValue& out, std::string& why) {
    const std::string_view t = Engine::Trim(text);
    switch (o.kind) {
        case OptionKind::Bool:
            if (Engine::EqualsIgnoreCase(t, "true") || t == "1") {
                out = true;
                return true;
            }
            if (Engine::EqualsIgnoreCase(t, "false") || t == "0") {
                out = false;
                return true;
            }
            why = "expected true or false";
            return false;
        case OptionKind::Int: {
            int v = 0;
            if (!Engine::TryParseInt(t, v)) {
                why = "expected a whole number";
                return false;
            }
            out = v;
            return true;
        }
        case OptionKind::Float: {
            float v = 0.0f;
            if (!Engine::TryParseFloat(t, v) || !std::isfinite(v)) {
                why = "expected a finite number";
                return false;
            }
            out = v;
            return true;
        }
        case OptionKind::String: out = std::string(text); return true;
        case OptionKind::Enum: {
            for (std::size_t i = 0; i < o.enumNames.size(); ++i)
                if (o.enumNames[i] == t) {
                    out = static_cast<int>(i);
                    return true;
                }
            for (std::size_t i = 0; i < o.enumNames.size(); ++i)
                if (Engine::EqualsIgnoreCase(o.enumNames[i], t)) {
                    out = static_cast<int>(i);
                    return true;
                }
            int index = -1;
            if (Engine::TryParseInt(t, index) && index >= 0 && static_cast<std::size_t>(index) < o.enumNames.size()) {
                out = index;
                return true;
            }
            why = "expected one of";
            for (std::size_t i = 0; i < o.enumNames.size(); ++i) why += (i ? ", " : " ") + o.enumNames[i];
            return false;
        }
        case OptionKind::Action: break;
    }
    why = "an action has no value";
    return false;
}
}  // namespace

Option Option::Action(std::string name, std::string category, int sortPriority, std::function<void()> fn) {
    Option o = Base(std::move(name), std::move(category), sortPriority, OptionKind::Action);
    o.action = std::move(fn);
    return o;
}

Option Option::Bool(std::string name, std::string category, int sortPriority, std::function<bool()> get,
                    std::function<void(bool)> set) {
    Option o = Base(std::move(name), std::move(category), sortPriority, OptionKind::Bool);
    if (get) o.getter = [get = std::move(get)]() -> OptionValue { return get(); };
    if (set) o.setter = [set = std::move(set)](const OptionValue& v) { set(std::get<bool>(v)); };
    return o;
}

Option Option::Int(std::string name, std::string category, int sortPriority, std::function<int()> get,
                   std::function<void(int)> set) {
    Option o = Base(std::move(name), std::move(category), sortPriority, OptionKind::Int);
    if (get) o.getter = [get = std::move(get)]() -> OptionValue { return get(); };
    if (set) o.setter = [set = std::move(set)](const OptionValue& v) { set(std::get<int>(v)); };
    return o;
}

Option Option::Float(std::string name, std::string category, int sortPriority, std::function<float()> get,
                     std::function<void(float)> set) {
    Option o = Base(std::move(name), std::move(category), sortPriority, OptionKind::Float);
    if (get) o.getter = [get = std::move(get)]() -> OptionValue { return get(); };
    if (set) o.setter = [set = std::move(set)](const OptionValue& v) { set(std::get<float>(v)); };
    return o;
}

Option Option::String(std::string name, std::string category, int sortPriority, std::function<std::string()> get,
                      std::function<void(std::string)> set) {
    Option o = Base(std::move(name), std::move(category), sortPriority, OptionKind::String);
    if (get) o.getter = [get = std::move(get)]() -> OptionValue { return get(); };
    if (set) o.setter = [set = std::move(set)](const OptionValue& v) { set(std::get<std::string>(v)); };
    return o;
}

Option Option::Enum(std::string name, std::string category, int sortPriority, std::vector<std::string> members,
                    std::function<int()> get, std::function<void(int)> set) {
    Option o = Base(std::move(name), std::move(category), sortPriority, OptionKind::Enum);
    o.enumNames = std::move(members);
    if (get) o.getter = [get = std::move(get)]() -> OptionValue { return get(); };
    if (set) o.setter = [set = std::move(set)](const OptionValue& v) { set(std::get<int>(v)); };
    return o;
}

// --- console ---

DebugConsole& DebugConsole::Instance() {
    static auto* console = new DebugConsole();  // never destroyed: containers may outlive static teardown
    return *console;
}

bool DebugConsole::AddContainer(OptionContainer& container) {
    std::erase_if(groups_, [this](const Group& g) { return !Live(g); });
    for (const Group& g : groups_)
        if (g.container == &container) return false;
    Group g;
    g.id = ++nextId_;
    g.container = &container;
    g.token = container.token_;
    std::vector<Option> options;
    std::string why;
    if (!Guarded([&] { container.CollectOptions(options); }, &why))
        Engine::Debug::LogWarning("Effects.DebugConsole: a container failed to list its options: " + why);
    g.options = std::move(options);
    std::weak_ptr<char> token = container.token_;
    g.connection = container.propertyChanged().Connect([this, token](const std::string& name) {
        if (!token.expired()) valueChanged_.Raise(name);
    });
    groups_.push_back(std::move(g));
    optionsChanged_.Raise();
    return true;
}

bool DebugConsole::RemoveContainer(OptionContainer& container) {
    const auto it = std::find_if(groups_.begin(), groups_.end(), [&](const Group& g) {
        return g.container == &container && Live(g);
    });
    if (it == groups_.end()) return false;
    it->connection.Disconnect();
    groups_.erase(it);
    optionsChanged_.Raise();
    return true;
}

std::uint64_t DebugConsole::AddOptions(std::vector<Option> options) {
    Group g;
    g.id = ++nextId_;
    g.options = std::move(options);
    groups_.push_back(std::move(g));
    optionsChanged_.Raise();
    return groups_.back().id;
}

bool DebugConsole::RemoveOptions(std::uint64_t groupId) {
    const auto it = std::find_if(groups_.begin(), groups_.end(),
                                 [groupId](const Group& g) { return g.id == groupId && g.container == nullptr; });
    if (groupId == 0 || it == groups_.end()) return false;
    groups_.erase(it);
    optionsChanged_.Raise();
    return true;
}

void DebugConsole::Clear() {
    for (Group& g : groups_) g.connection.Disconnect();
    const bool had = !groups_.empty();
    groups_.clear();
    if (had) optionsChanged_.Raise();
}

int DebugConsole::groupCount() const {
    return static_cast<int>(std::count_if(groups_.begin(), groups_.end(), [this](const Group& g) { return Live(g); }));
}

std::vector<const Option*> DebugConsole::Sorted() const {
    std::vector<const Option*> out;
    for (const Group& g : groups_) {
        if (!Live(g)) continue;
        for (const Option& o : g.options) out.push_back(&o);
    }
    std::stable_sort(out.begin(), out.end(), [](const Option* a, const Option* b) {
        if (a->category != b->category) return a->category < b->category;
        return a->sortPriority < b->sortPriority;
    });
    return out;
}

std::vector<OptionInfo> DebugConsole::Options() const {
    std::vector<OptionInfo> out;
    for (const Option* o : Sorted()) {
        OptionInfo info;
        info.name = o->name;
        info.category = o->category;
        info.sortPriority = o->sortPriority;
        info.kind = o->kind;
        info.readOnly = o->readOnly();
        info.enumNames = o->enumNames;
        if (o->kind != OptionKind::Action && o->getter) {
            OptionValue v;
            if (Guarded([&] { v = o->getter(); }, nullptr)) info.value = ValueText(*o, v);
        }
        out.push_back(std::move(info));
    }
    return out;
}

std::vector<std::string> DebugConsole::Categories() const {
    std::vector<std::string> out;
    for (const Option* o : Sorted())
        if (out.empty() || out.back() != o->category) out.push_back(o->category);
    return out;
}

const Option* DebugConsole::Find(std::string_view name) const {
    const std::vector<const Option*> sorted = Sorted();
    for (const Option* o : sorted)
        if (o->name == name) return o;
    const std::size_t slash = name.find('/');
    if (slash != std::string_view::npos) {
        const std::string_view category = name.substr(0, slash);
        const std::string_view option = name.substr(slash + 1);
        for (const Option* o : sorted)
            if (o->category == category && o->name == option) return o;
    }
    return nullptr;
}

bool DebugConsole::Fail(std::string message, std::string* error) const {
    Engine::Debug::LogWarning("Effects.DebugConsole: " + message);
    if (error) *error = std::move(message);
    return false;
}

bool DebugConsole::Invoke(std::string_view name, std::string* error) {
    const Option* o = Find(name);
    if (o == nullptr) return Fail("no option \"" + std::string(name) + "\".", error);
    if (o->kind != OptionKind::Action) return Fail("option \"" + std::string(name) + "\" is not an action.", error);
    if (!o->action) return Fail("action \"" + std::string(name) + "\" does nothing.", error);
    // Copy first: the action may remove its own container.
    const std::function<void()> action = o->action;
    std::string why;
    if (!Guarded(action, &why)) return Fail("action \"" + std::string(name) + "\" failed: " + why, error);
    return true;
}

bool DebugConsole::SetValue(std::string_view name, std::string_view text, std::string* error) {
    const Option* o = Find(name);
    if (o == nullptr) return Fail("no option \"" + std::string(name) + "\".", error);
    if (o->kind == OptionKind::Action) return Fail("option \"" + std::string(name) + "\" is an action.", error);
    if (!o->setter) return Fail("option \"" + std::string(name) + "\" is read-only.", error);
    OptionValue v;
    std::string why;
    if (!ParseValue(*o, text, v, why))
        return Fail("option \"" + std::string(name) + "\": \"" + std::string(text) + "\" is refused (" + why + ").", error);
    const std::function<void(const OptionValue&)> setter = o->setter;
    const std::string optionName = o->name;
    if (!Guarded([&] { setter(v); }, &why))
        return Fail("option \"" + std::string(name) + "\" failed to take the value: " + why, error);
    valueChanged_.Raise(optionName);
    return true;
}

std::optional<std::string> DebugConsole::GetValue(std::string_view name) const {
    const Option* o = Find(name);
    if (o == nullptr || o->kind == OptionKind::Action || !o->getter) return std::nullopt;
    OptionValue v;
    if (!Guarded([&] { v = o->getter(); }, nullptr)) return std::nullopt;
    return ValueText(*o, v);
}

bool DebugConsole::Apply(std::string_view assignment, std::string* error) {
    const std::size_t eq = assignment.find('=');
    if (eq == std::string_view::npos) return Invoke(Engine::Trim(assignment), error);
    return SetValue(Engine::Trim(assignment.substr(0, eq)), assignment.substr(eq + 1), error);
}

}  // namespace Effects::Debugging

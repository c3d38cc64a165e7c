/*
 * Holds event parameters as an ordered list of named, typed values and converts them for the SDKs.
 * ParamValue turns one value into text or JSON, and EventParams applies that over its entries, as
 * a JSON object or as text pairs. Names stay unique because Add refuses an existing name and Set
 * overwrites it. Lookups are linear scans.
 */
#include "services/analytics/EventParams.h"

#include <algorithm>

#include "engine/text.h"
#include "services/analytics/LevelTypes.h"

namespace HalvixGames::Framework::Analytics {

// Null and an empty string both become empty text here, so callers that must tell them apart check
// IsNull first, as ToTextParams does.
std::string ParamValue::ToText() const {
    switch (kind()) {
        case Kind::Null: return {};
        case Kind::Bool: return Engine::ToText(std::get<bool>(value_));
        case Kind::Int: return Engine::ToText(std::get<int>(value_));
        case Kind::Long: return Engine::ToText(std::get<long long>(value_));
        case Kind::Float: return Engine::ToText(std::get<float>(value_));
        case Kind::Double: return Engine::ToText(std::get<double>(value_));
        case Kind::String: return std::get<std::string>(value_);
        case Kind::Enum: return std::get<EnumValue>(value_).name;
    }
    return {};
}

// Numbers and booleans keep their JSON type instead of becoming text; enum values are written by
// name.
Sdk::Args ParamValue::ToJson() const {
    switch (kind()) {
        case Kind::Null: return nullptr;
        case Kind::Bool: return std::get<bool>(value_);
        case Kind::Int: return std::get<int>(value_);
        case Kind::Long: return std::get<long long>(value_);
        case Kind::Float: return Sdk::JsonNumber(std::get<float>(value_));
        case Kind::Double: {
            // The d != d test catches NaN, the one value that is unequal to itself.
            const double d = std::get<double>(value_);
            // JSON has no non-finite numbers; keep their text.
            if (d != d || d == std::numeric_limits<double>::infinity() || d == -std::numeric_limits<double>::infinity())
                return Engine::ToText(d);
            return d;
        }
        case Kind::String: return std::get<std::string>(value_);
        case Kind::Enum: return std::get<EnumValue>(value_).name;
    }
    return nullptr;
}

EventParams::EventParams(std::initializer_list<Entry> entries) {
    // Going through Set means a repeated name keeps its first position but takes the last value:
    // {a:1, b:2, a:3} becomes a:3, b:2.
    for (const Entry& e : entries) Set(e.first, e.second);
}

// Returns false and leaves the stored value alone when the name is taken; use Set to replace it.
bool EventParams::Add(std::string name, ParamValue value) {
    if (Contains(name)) return false;
    entries_.emplace_back(std::move(name), std::move(value));
    return true;
}

void EventParams::Set(std::string name, ParamValue value) {
    for (Entry& e : entries_) {
        if (e.first == name) {
            e.second = std::move(value);
            return;
        }
    }
    entries_.emplace_back(std::move(name), std::move(value));
}

bool EventParams::Remove(std::string_view name) {
    const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == name; });
    if (it == entries_.end()) return false;
    // Erasing shifts later entries down, so the order of the rest is kept.
    entries_.erase(it);
    return true;
}

// The pointer refers into entries_, so adding or removing entries can invalidate it. Null means
// the name is absent, which differs from a present entry holding a null value.
const ParamValue* EventParams::Find(std::string_view name) const {
    for (const Entry& e : entries_)
        if (e.first == name) return &e.second;
    return nullptr;
}

// Null parameters stay in the object as JSON null, while ToTextParams leaves them out.
Sdk::Args EventParams::ToJson() const {
    Sdk::Args out = Sdk::Args::object();
    for (const Entry& e : entries_) out[e.first] = e.second.ToJson();
    return out;
}

Sdk::TextParams EventParams::ToTextParams() const {
    Sdk::TextParams out;
    out.reserve(entries_.size());
    for (const Entry& e : entries_)
        if (!e.second.IsNull()) out.emplace_back(e.first, e.second.ToText());
    return out;
}

std::string ToText(StartType type) {
    switch (type) {
        case StartType::First: return "First";
        case StartType::Retry: return "Retry";
        case StartType::Continue: return "Continue";
    }
    // A value outside the named enumerators is written as its number, so it still shows up in
    // reports.
    return Engine::ToText(static_cast<int>(type));
}

std::string ToText(EndType type) {
    switch (type) {
        case EndType::Success: return "Success";
        case EndType::Fail: return "Fail";
        case EndType::Quit: return "Quit";
        case EndType::Skip: return "Skip";
    }
    return Engine::ToText(static_cast<int>(type));
}

}  // namespace HalvixGames::Framework::Analytics

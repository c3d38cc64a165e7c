#pragma once
// JSON reading and writing with a nesting limit.
//
// The JSON library writes, copies and compares values recursively, so a value nested tens of thousands
// deep overflows the stack. Every text from outside (files, server values, scripts) is read through
// ParseJson, which refuses input nested deeper than kMaxJsonDepth before anything is built; every value
// written goes through DumpJson, which refuses such a value instead of recursing into it. Refused input
// gets an error text for the caller's log line; nothing here throws, logs or keeps state, so it may be
// called from anywhere, callbacks included.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace Engine {

/// Most levels of arrays and objects inside one another that a JSON text or value may have.
inline constexpr std::size_t kMaxJsonDepth = 512;

/// True when no array or object in the text is nested more than maxDepth deep (brackets inside strings
/// do not count). Linear in the text; does not check that the text is valid JSON.
bool JsonTextWithinDepth(std::string_view text, std::size_t maxDepth = kMaxJsonDepth);

/// True when the value has no more than maxDepth levels of arrays and objects (a scalar has none).
/// Walks the value without recursion.
template <class BasicJson>
bool JsonWithinDepth(const BasicJson& value, std::size_t maxDepth = kMaxJsonDepth) {
    struct Entry {
        const BasicJson* value;
        std::size_t depth;
    };
    std::vector<Entry> stack;
    stack.push_back({&value, 0});
    while (!stack.empty()) {
        const Entry e = stack.back();
        stack.pop_back();
        if (!e.value->is_structured()) continue;
        if (e.depth + 1 > maxDepth) return false;
        for (const auto& child : *e.value)
            if (child.is_structured()) stack.push_back({&child, e.depth + 1});
    }
    return true;
}

/// Parses text into out. False (out untouched, *error says why) on invalid JSON or input nested deeper
/// than kMaxJsonDepth. The error never quotes the text, only where it went wrong.
template <class BasicJson>
bool ParseJson(std::string_view text, BasicJson& out, std::string* error = nullptr) {
    if (!JsonTextWithinDepth(text)) {
        if (error) *error = "the JSON is nested more than " + std::to_string(kMaxJsonDepth) + " levels deep";
        return false;
    }
    try {
        out = BasicJson::parse(text.begin(), text.end());
        return true;
    } catch (const typename BasicJson::parse_error& e) {
        if (error) *error = "the text is not valid JSON (at character " + std::to_string(e.byte) + ")";
    } catch (const typename BasicJson::exception&) {
        if (error) *error = "the text is not valid JSON";
    }
    return false;
}

/// As ParseJson for a text that should hold an object, refusing only what is too deep: members nested deeper
/// than kMaxJsonDepth (counting the object itself) are left out of out and their keys listed in tooDeep, so
/// one bad member costs only itself. A text that is no object and too deep is refused as a whole.
bool ParseJsonMembers(std::string_view text, nlohmann::json& out, std::vector<std::string>& tooDeep,
                      std::string* error = nullptr);

/// The text of a value (indent < 0: compact), with bytes that are not UTF-8 replaced by U+FFFD. False
/// (out untouched, *error says why) when the value is nested deeper than kMaxJsonDepth.
template <class BasicJson>
bool DumpJson(const BasicJson& value, std::string& out, int indent = -1, std::string* error = nullptr) {
    if (!JsonWithinDepth(value)) {
        if (error) *error = "the JSON value is nested more than " + std::to_string(kMaxJsonDepth) + " levels deep";
        return false;
    }
    try {
        out = value.dump(indent, ' ', false, BasicJson::error_handler_t::replace);
        return true;
    } catch (const typename BasicJson::exception& e) {
        if (error) *error = e.what();
    }
    return false;
}

/// DumpJson's compact text for log lines and messages: a short description in place of a refused value.
template <class BasicJson>
std::string JsonText(const BasicJson& value) {
    std::string out;
    if (DumpJson(value, out)) return out;
    return "(a JSON value nested more than " + std::to_string(kMaxJsonDepth) + " levels deep)";
}

/// A quoted JSON string of text, for messages (bytes that are not UTF-8 read as U+FFFD).
std::string QuotedJson(std::string_view text);

/// The longest prefix of text of at most maxBytes bytes that does not end inside a UTF-8 character.
std::string_view Utf8Prefix(std::string_view text, std::size_t maxBytes);

}  // namespace Engine

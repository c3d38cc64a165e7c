/*
 * Checks and parses JSON text while limiting how deeply it may nest, and prepares text for output
 * as a quoted JSON string or a shortened UTF-8 prefix. The depth check scans raw characters
 * without building anything, while the member parser builds the document and drops just the
 * top-level members that go too deep. The functions share no state.
 */
#include "engine/json.h"

namespace Engine {

bool JsonTextWithinDepth(std::string_view text, std::size_t maxDepth) {
    std::size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        switch (c) {
            case '"': inString = true; break;
            case '[':
            case '{':
                // With a limit of 1, "[[1]]" is refused at the second bracket. Brackets inside
                // strings are skipped above, and the text is not checked for being valid JSON.
                if (++depth > maxDepth) return false;
                break;
            case ']':
            case '}':
                if (depth > 0) --depth;
                break;
            default: break;
        }
    }
    return true;
}

bool ParseJsonMembers(std::string_view text, nlohmann::json& out, std::vector<std::string>& tooDeep,
                      std::string* error) {
    using Json = nlohmann::json;
    std::vector<std::string> deep;
    std::string member;  // the top-level key being read
    bool inMember = false;
    bool refuseAll = false;
    // The parser itself is iterative; only the built value would make later writes recurse. Containers
    // past the limit are dropped as they start, and their member is removed below.
    auto callback = [&](int depth, Json::parse_event_t event, Json& parsed) {
        // Depth counts the containers already open, so 1 marks a key of the outermost object.
        if (event == Json::parse_event_t::key && depth == 1) {
            member = parsed.get<std::string>();
            inMember = true;
            return true;
        }
        if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
            static_cast<std::size_t>(depth) >= kMaxJsonDepth) {
            // Outside a top-level member, as in a nested array, there is nothing to drop by name,
            // so the whole text is refused.
            if (!inMember) refuseAll = true;
            else if (deep.empty() || deep.back() != member) deep.push_back(member);
            return false;
        }
        return true;
    };
    Json doc;
    try {
        doc = Json::parse(text.begin(), text.end(), callback);
    } catch (const Json::parse_error& e) {
        if (error) *error = "the text is not valid JSON (at character " + std::to_string(e.byte) + ")";
        return false;
    } catch (const Json::exception&) {
        if (error) *error = "the text is not valid JSON";
        return false;
    }
    if (refuseAll || (!deep.empty() && !doc.is_object())) {
        if (error) *error = "the JSON is nested more than " + std::to_string(kMaxJsonDepth) + " levels deep";
        return false;
    }
    for (const std::string& key : deep) doc.erase(key);
    // Both outputs are written only here, so a failed parse leaves the caller's values as they
    // were.
    out = std::move(doc);
    tooDeep = std::move(deep);
    return true;
}

std::string QuotedJson(std::string_view text) {
    // The replace handler puts a substitution character in place of invalid UTF-8, where the
    // default would throw.
    return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string_view Utf8Prefix(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    std::size_t cut = maxBytes;
    // Step back over continuation bytes (10xxxxxx) to the start of the character the cut falls in.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0u) == 0x80u) --cut;
    return text.substr(0, cut);
}

}  // namespace Engine

// The call log and its JSON-lines trace.

#include "sdk/call_log.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <utility>

#include "engine/json.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/text.h"

namespace Sdk {

// Keeps an in-memory list of SDK calls, tells subscribers about each one as it is added, and
// writes the list out as one JSON object per line. Record is the entry point; the queries scan the
// list in call order and match on the full name, SDK and call joined by a dot. The helpers at the
// end prepare argument values, masking secrets and keeping floats readable.
Args CallRecord::ToJson() const {
    Args out = Args::object();
    out["sdk"] = sdk;
    out["call"] = call;
    out["args"] = args;
    out["frame"] = frame;
    return out;
}

void CallLog::Record(std::string_view sdk, std::string_view call, Args args) {
    CallRecord record;
    record.sdk = std::string(sdk);
    record.call = std::string(call);
    // Objects are stored as they are and other values wrapped, so 5 becomes {"value": 5}; null
    // leaves the record's default args.
    if (args.is_object()) {
        record.args = std::move(args);
    } else if (!args.is_null()) {
        record.args["value"] = std::move(args);
    }
    record.frame = Engine::Time::frameCount();
    // Appended before the event is raised, so a handler that queries the log already finds this
    // call.
    records_.push_back(std::move(record));
    if (recorded_.empty()) return;
    // Copy: a handler may clear this log while it runs.
    const CallRecord last = records_.back();
    recorded_.Raise(last);
}

std::vector<std::string> CallLog::Names() const {
    std::vector<std::string> out;
    out.reserve(records_.size());
    for (const auto& r : records_) out.push_back(r.FullName());
    return out;
}

std::vector<std::string> CallLog::Names(std::string_view sdk) const {
    std::vector<std::string> out;
    for (const auto& r : records_) {
        const std::string_view s = r.sdk;
        // The prefix must end at a dot: "cloud" takes in "cloud" and "cloud.analytics" but not
        // "cloudy".
        if (s == sdk || (s.size() > sdk.size() && s.substr(0, sdk.size()) == sdk && s[sdk.size()] == '.'))
            out.push_back(r.FullName());
    }
    return out;
}

namespace {
bool Matches(const CallRecord& r, std::string_view fullName) {
    // Compares in place without building the joined name. For "web" and "get" the length must be 3
    // + 1 + 3 = 7; checking it first keeps the index and substr calls in range.
    return fullName.size() == r.sdk.size() + 1 + r.call.size() && fullName.substr(0, r.sdk.size()) == r.sdk &&
           fullName[r.sdk.size()] == '.' && fullName.substr(r.sdk.size() + 1) == r.call;
}
}  // namespace

std::size_t CallLog::Count(std::string_view fullName) const {
    std::size_t n = 0;
    for (const auto& r : records_)
        if (Matches(r, fullName)) ++n;
    return n;
}

std::vector<CallRecord> CallLog::Find(std::string_view fullName) const {
    std::vector<CallRecord> out;
    for (const auto& r : records_)
        if (Matches(r, fullName)) out.push_back(r);
    return out;
}

// Searches from the newest record back. The pointer refers into the log itself, so use it before
// the log changes again.
const CallRecord* CallLog::Last(std::string_view fullName) const {
    for (auto it = records_.rbegin(); it != records_.rend(); ++it)
        if (Matches(*it, fullName)) return &*it;
    return nullptr;
}

std::string CallLog::ToJsonLines() const {
    std::string out;
    for (const auto& r : records_) {
        // Remote and stored text may hold invalid UTF-8; replace it rather than fail the whole trace.
        out += Engine::JsonText(r.ToJson());
        out += '\n';
    }
    return out;
}

bool CallLog::WriteJsonLines(const std::filesystem::path& path) const {
    // Binary mode keeps line ends as a bare "\n" on Windows too; an existing trace is overwritten.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        Engine::Debug::LogError(std::string(kTypeName) + ": cannot write the trace file '" + path.string() + "'.");
        return false;
    }
    const std::string text = ToJsonLines();
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing flushes the buffer, so the check below also catches write errors that surface only
    // then.
    file.close();
    if (!file) {
        Engine::Debug::LogError(std::string(kTypeName) + ": writing the trace file '" + path.string() + "' failed.");
        return false;
    }
    return true;
}

std::string MaskSecret(std::string_view secret) {
    if (secret.empty()) return {};
    // Up to four characters nothing is revealed, as a two-character tail would be half of it or
    // more; "abcde" gives "***de".
    if (secret.size() <= 4) return "***";
    std::string out = "***";
    out += secret.substr(secret.size() - 2);
    return out;
}

Args JsonNumber(float value) {
    // NaN and infinities have no JSON number (they would dump as null); keep their text.
    if (!std::isfinite(value)) return Engine::ToText(value);
    // Casting 0.1f straight to double gives about 0.10000000149. Parsing its text instead yields
    // the double nearest to what the text says; the cast remains as fallback.
    double d = 0.0;
    if (Engine::TryParseDouble(Engine::ToText(value), d)) return d;
    return static_cast<double>(value);
}

}  // namespace Sdk

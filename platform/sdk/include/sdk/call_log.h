#pragma once
// The ordered record of every call made to an SDK stand-in, and its JSON-lines trace.
//
// Each stand-in call appends one CallRecord {sdk, call, args, frame} before it does anything else, so the
// log shows the calls in the order the system made them. Anything else may add records of its own (the
// analytics events of the framework reach it through the cloud analytics stand-in anyway).
//
// Secrets handed to an SDK (SDK keys, app tokens, game keys, secret keys) are recorded masked (MaskSecret),
// never in the clear. Installation tokens and other results are not recorded at all.
//
// Main thread only. Every member may be called from inside callbacks.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/event.h"

namespace Sdk {

/// Arguments of a call: a JSON object that keeps the order its members were added in.
using Args = nlohmann::ordered_json;

/// One call of one SDK.
struct CallRecord {
    std::string sdk;            ///< "cloud.remote_config", "attribution", ...
    std::string call;           ///< "fetch", "track_event", ...
    Args args = Args::object(); ///< the call's arguments (secrets masked)
    int frame = 0;              ///< engine frame count when the call was made (0 without a frame loop)

    /// "sdk.call", the name faults are keyed by.
    std::string FullName() const { return sdk + "." + call; }
    /// {"sdk":..,"call":..,"args":{..},"frame":n}
    Args ToJson() const;
};

class CallLog {
public:
    static constexpr const char* kTypeName = "Sdk.CallLog";

    CallLog() = default;
    CallLog(const CallLog&) = delete;
    CallLog& operator=(const CallLog&) = delete;

    /// The log of the current Environment (the process-wide one when no test created its own). Never null.
    static CallLog& Current();

    /// Appends a record; args that are not an object are wrapped as {"value": args}. Raises recorded().
    void Record(std::string_view sdk, std::string_view call, Args args = Args::object());

    /// Every record in call order (the reference is invalidated by the next Record or Clear).
    const std::vector<CallRecord>& records() const { return records_; }
    std::size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }
    /// "sdk.call" of every record, in order.
    std::vector<std::string> Names() const;
    /// Same, only the records whose sdk equals `sdk` (or starts with `sdk` + ".").
    std::vector<std::string> Names(std::string_view sdk) const;
    /// Number of records whose full name is `fullName`.
    std::size_t Count(std::string_view fullName) const;
    /// Copies of the records whose full name is `fullName`, in order.
    std::vector<CallRecord> Find(std::string_view fullName) const;
    /// The last record with that full name, or null (invalidated by the next Record or Clear).
    const CallRecord* Last(std::string_view fullName) const;
    /// Forgets every record.
    void Clear() { records_.clear(); }

    /// One JSON object per line, in call order (invalid UTF-8 in texts is replaced, never an error).
    std::string ToJsonLines() const;
    /// Writes ToJsonLines to `path` (replacing it). False, with an error line, when it cannot be written.
    bool WriteJsonLines(const std::filesystem::path& path) const;

    /// Raised after each record is appended (handlers must not record into this log themselves).
    Engine::Event<const CallRecord&>& recorded() { return recorded_; }

private:
    std::vector<CallRecord> records_;
    Engine::Event<const CallRecord&> recorded_;
};

/// The form a secret takes in records: "" stays "", up to 4 characters give "***", longer ones "***" and
/// their last two characters. Pure; callable anywhere.
std::string MaskSecret(std::string_view secret);

/// A float as a JSON number with its shortest text's digits (0.1f records as 0.1, not 0.100000001...).
Args JsonNumber(float value);

}  // namespace Sdk

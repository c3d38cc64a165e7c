/*
 * Turns the arguments of `hairrun play` into a PlayOptions and looks at the files they name before
 * the engine boots. Main calls ParsePlayOptions first, which works on the text alone, and
 * CheckPlayFiles only on options that parsed, since that one asks the file system. Errors travel
 * as plain strings, where an empty one means all is well, and the first problem found ends the
 * work. What only Play can judge, such as the text of an SDK fault, passes through as given.
 */
#include "play_options.h"

#include <charconv>
#include <cmath>
#include <filesystem>

namespace HairRun {
namespace {

// The number has to fill the whole text: "12x" stops at the x and fails, as do "", " 12" and
// "+12", which from_chars does not take. On failure out may already hold the leading digits, so
// use it only after true.
bool ParseInt(const std::string& text, int& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// from_chars also reads "inf" and "nan". The finite test matters for the callers' range checks,
// because every comparison with a NaN is false and `s < 0 || s > max` would let it through.
bool ParseDouble(const std::string& text, double& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

// "WHAT@SECONDS" with a non-empty WHAT and a non-negative number of seconds.
bool ParseTimed(const std::string& text, std::string& what, double& seconds) {
    // The last @ splits, so WHAT may itself contain one: "a@b@3" gives "a@b" and 3.
    const auto at = text.rfind('@');
    if (at == std::string::npos || at == 0 || !ParseDouble(text.substr(at + 1), seconds) || seconds < 0) return false;
    what = text.substr(0, at);
    return true;
}

}  // namespace

// Main prints this on stdout for --help and on stderr after a parse error. The defaults and limits
// in it are typed by hand, so change them together with the code that applies them.
std::string PlayUsage() {
    return "usage: hairrun play [options]\n"
           "  --data-dir DIR   folder for the save file and preferences (default: per-user folder)\n"
           "  --seconds S      simulated seconds to run (default: until the game quits, at most 120)\n"
           "  --fps N          frames per simulated second (default 60)\n"
           "  --seed N         seed of the shared random generator (default 0)\n"
           "  --levels N       play N levels in a row, each through its won or fail menu and the reload;\n"
           "                   one line per level (default: one level, stopping a second after it ends)\n"
           "  --offline        the device reports no network; ads come from the offline ad service (none load)\n"
           "  --scene NAME     open this scene instead of the build list's first\n"
           "  --remote-config FILE  remote-configuration values served by the cloud stand-in (JSON object)\n"
           "  --sdk-fault NAME=fail|hang|delay:S  make an SDK call fail, hang or answer late (repeatable)\n"
           "  --ad-answer interstitial|rewarded|banner=fill|no_fill|display_fail|late_display|close_early\n"
           "                   how the ad-mediation stand-in answers that format (repeatable)\n"
           "  --trace FILE     write every SDK call of the run as JSON lines\n"
           "  --app-version V  the application's version (the forced-update check compares it)\n"
           "  --reachability none|carrier|wifi  the network the device reports (default wifi)\n"
           "  --reachability-at S=none|carrier|wifi  the device reports that network from second S on (repeatable)\n"
           "  --autopilot      a steering program drives the finger along the track\n"
           "  --input FILE     play a finger script (one JSON event per line; {\"frame\":N,\"tap\":\"Name\"} taps a button)\n"
           "  --record FILE    write every finger event of the run as a finger script\n"
           "  --tap NAME@S     tap the active interface object NAME at S simulated seconds (repeatable)\n"
           "  --background AT:BACK  send the game to the background at second AT and back at second BACK\n"
           "  --debug-option NAME[=VALUE]@S  at simulated second S, set a debug console option or run an\n"
           "                   action (repeatable; e.g. TimeScale=2@0, Level=3@20, LoadGameScene@21)\n"
           "  --verbose        print an account of the run (state changes, items touched, track percent, sounds and music)\n"
           "  --help           this text\n";
}

namespace {

namespace fs = std::filesystem;

std::string CheckInputFile(const char* option, const std::string& path) {
    if (path.empty()) return {};
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (status.type() == fs::file_type::not_found) return {};  // reported as unreadable when it is read
    // Links are followed, so a link to a regular file passes. A status that fails for some reason
    // other than a missing file is not `regular` either and ends up here.
    if (status.type() != fs::file_type::regular) return std::string(option) + ": not a regular file: " + path;
    // file_size sets ec afresh, so the test below concerns this call and not the status call. It
    // must come before the size is compared, as a failed call returns the largest possible value.
    const auto size = fs::file_size(path, ec);
    if (ec) return std::string(option) + ": cannot read the size of " + path;
    // A file of exactly the limit still passes. The shift in the message turns bytes into units of
    // 1024 * 1024.
    if (size > kMaxInputFileBytes)
        return std::string(option) + ": " + path + " is larger than " + std::to_string(kMaxInputFileBytes >> 20) + " MB";
    return {};
}

// A missing file is fine here because the run creates it, while a directory or a device is
// refused. Whether the path can be written shows only when Play opens it.
std::string CheckOutputFile(const char* option, const std::string& path) {
    if (path.empty()) return {};
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (status.type() == fs::file_type::not_found || status.type() == fs::file_type::regular) return {};
    return std::string(option) + ": not a regular file: " + path;
}

}  // namespace

// All four checks run before the loop starts, and the first error in the order listed is the one
// returned.
std::string CheckPlayFiles(const PlayOptions& o) {
    for (std::string error : {CheckInputFile("--input", o.input), CheckInputFile("--remote-config", o.remoteConfig),
                              CheckOutputFile("--trace", o.trace), CheckOutputFile("--record", o.record)})
        if (!error.empty()) return error;
    return {};
}

// Reads left to right and returns at the first bad argument, with the options before it already
// set, so test ok() before using them. A repeated single-valued option keeps its last value; the
// repeatable ones append. --help does not end the reading, so a later mistake still counts as an
// error.
ParseResult ParsePlayOptions(const std::vector<std::string>& args) {
    ParseResult result;
    PlayOptions& o = result.options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the next argument whatever it looks like, which lets `--seed -5` work. Moving i
        // makes the loop skip the value, while arg still refers to the option's name for messages.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                result.error = arg + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string text;
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--offline") {
            o.offline = true;
        } else if (arg == "--verbose") {
            o.verbose = true;
        } else if (arg == "--autopilot") {
            o.autopilot = true;
        } else if (arg == "--input") {
            if (!value(o.input)) return result;
        } else if (arg == "--record") {
            if (!value(o.record)) return result;
        } else if (arg == "--data-dir") {
            if (!value(o.dataDir)) return result;
        } else if (arg == "--scene") {
            if (!value(o.scene)) return result;
        } else if (arg == "--remote-config") {
            if (!value(o.remoteConfig)) return result;
        } else if (arg == "--trace") {
            if (!value(o.trace)) return result;
        } else if (arg == "--app-version") {
            if (!value(o.appVersion)) return result;
            // Play takes an empty version as "not given", so without this test the option would be
            // silently ignored.
            if (o.appVersion.empty()) {
                result.error = "--app-version: empty version";
                return result;
            }
        } else if (arg == "--reachability") {
            if (!value(o.reachability)) return result;
            // ReachabilityOf turns any name it does not know into wifi, so a misspelling has to be
            // caught here.
            if (o.reachability != "none" && o.reachability != "carrier" && o.reachability != "wifi") {
                result.error = "--reachability: not none, carrier or wifi: " + o.reachability;
                return result;
            }
        } else if (arg == "--tap") {
            if (!value(text)) return result;
            std::string name;
            double when = 0;
            if (!ParseTimed(text, name, when)) {
                result.error = "--tap: not NAME@SECONDS: " + text;
                return result;
            }
            // Play walks this list with one index, so order counts: with A@5 before B@3, B waits
            // and is tapped at 5, right after A.
            o.taps.emplace_back(name, when);
        } else if (arg == "--reachability-at") {
            if (!value(text)) return result;
            const std::size_t eq = text.find('=');
            PlayOptions::ReachabilityChange change;
            // Without the npos test, npos + 1 would wrap to 0 and take the whole text as the
            // network name.
            change.reachability = eq == std::string::npos ? std::string() : text.substr(eq + 1);
            if (eq == std::string::npos || !ParseDouble(text.substr(0, eq), change.second) || change.second < 0 ||
                (change.reachability != "none" && change.reachability != "carrier" && change.reachability != "wifi")) {
                result.error = "--reachability-at: not SECONDS=none|carrier|wifi: " + text;
                return result;
            }
            // Any order of seconds works, as Play scans the whole list each frame. Of several
            // changes due in the same frame, the one given last stays.
            o.reachabilityChanges.push_back(change);
        } else if (arg == "--sdk-fault") {
            if (!value(text)) return result;
            o.sdkFaults.push_back(text);
        } else if (arg == "--ad-answer") {
            if (!value(text)) return result;
            o.adAnswers.push_back(text);
        } else if (arg == "--background") {
            if (!value(text)) return result;
            const std::size_t colon = text.find(':');
            double at = 0;
            double back = 0;
            // The first colon splits, so "1:2:3" fails on the leftover "2:3".
            if (colon == std::string::npos || !ParseDouble(text.substr(0, colon), at) ||
                !ParseDouble(text.substr(colon + 1), back) || at < 0 || back <= at) {
                result.error = "--background: not AT:BACK with 0 <= AT < BACK seconds: " + text;
                return result;
            }
            o.backgroundAt = at;
            o.backgroundUntil = back;
        } else if (arg == "--debug-option") {
            if (!value(text)) return result;
            TimedDebugOption option;
            // "TimeScale=2@0" becomes the assignment "TimeScale=2" at second 0. The debug console
            // judges the name and value when that second comes, and a failure there prints a line
            // without ending the run.
            if (!ParseTimed(text, option.assignment, option.atSecond)) {
                result.error = "--debug-option: not NAME[=VALUE]@SECONDS: " + text;
                return result;
            }
            o.debugOptions.push_back(option);
        } else if (arg == "--seconds") {
            if (!value(text)) return result;
            double s = 0;
            if (!ParseDouble(text, s) || s < 0 || s > kMaxPlaySeconds) {
                result.error = "--seconds: not a number from 0 to 86400 (a day): " + text;
                return result;
            }
            // Zero is allowed and runs no frames. Giving any value also turns off Play's early
            // stop a second after the level ends.
            o.seconds = s;
        } else if (arg == "--fps") {
            if (!value(text)) return result;
            // The lower bound keeps Play's frame time of 1 / fps finite; 1000 gives steps of 1 ms.
            if (!ParseInt(text, o.fps) || o.fps < 1 || o.fps > 1000) {
                result.error = "--fps: not a whole number from 1 to 1000: " + text;
                return result;
            }
        } else if (arg == "--levels") {
            if (!value(text)) return result;
            if (!ParseInt(text, o.levels) || o.levels < 1 || o.levels > 100000) {
                result.error = "--levels: not a whole number from 1 to 100000: " + text;
                return result;
            }
            // Kept apart from the count because `--levels 1` differs from the default of one
            // level: Play then follows the level loop, prints the long-run report and scales its
            // time limit, so 3 levels get 360 seconds.
            o.levelsGiven = true;
        } else if (arg == "--seed") {
            if (!value(text)) return result;
            if (!ParseInt(text, o.seed)) {
                result.error = "--seed: not a whole number: " + text;
                return result;
            }
        } else {
            result.error = "unknown option: " + arg;
            return result;
        }
    }
    // Tested after the loop so that the order of the two options does not matter. Play adds a
    // single finger source and prefers the script, which would leave the steering program out.
    if (o.autopilot && !o.input.empty()) result.error = "--autopilot and --input both drive the finger; choose one";
    return result;
}

}  // namespace HairRun

#pragma once
// Options of `hairrun play`, parsed without side effects so tests can check them.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace HairRun {

/// A debug console option to run at a simulated second: "Name=value" sets a value, "Name" runs an action.
struct TimedDebugOption {
    std::string assignment;
    double atSecond = 0.0;
};

struct PlayOptions {
    std::string dataDir;          ///< empty: the per-user default folder
    std::optional<double> seconds;///< simulated seconds to run; unset: until the game quits, at most 120 s
    int fps = 60;                 ///< frames per simulated second
    int seed = 0;                 ///< shared random generator seed
    int levels = 1;               ///< levels to play in a row (--levels): each to its menu's choice and the reload
    bool levelsGiven = false;     ///< --levels was given (without it a run stops a second after its level ends)
    bool offline = false;         ///< device reports no network; the offline ad service replaces the mediation SDK
    std::string scene;            ///< scene to open instead of the build list's first
    std::string remoteConfig;     ///< JSON file of remote-configuration values the cloud stand-in serves
    std::vector<std::string> sdkFaults;  ///< "NAME=fail|hang|delay:S", one per --sdk-fault
    std::vector<std::string> adAnswers;  ///< "FORMAT=ANSWER" for the mediation stand-in, one per --ad-answer
    std::string trace;            ///< JSON-lines file that receives every SDK call at the end of the run
    std::string appVersion;       ///< the application's version string; empty: the engine's default
    std::string reachability;     ///< "none", "carrier" or "wifi"; empty: the default (wifi, none with --offline)
    /// A change of the reported network at a simulated second (--reachability-at S=none|carrier|wifi).
    struct ReachabilityChange {
        double second = 0;
        std::string reachability;
    };
    std::vector<ReachabilityChange> reachabilityChanges;  ///< in the order given
    bool autopilot = false;       ///< a steering program drives the finger
    std::string input;            ///< finger script to play (touch script format); empty: none
    std::string record;           ///< file that receives every finger event fed in the run; empty: none
    /// Interface objects to tap by name at a simulated time ("--tap NAME@S"), in the order given.
    std::vector<std::pair<std::string, double>> taps;
    std::optional<double> backgroundAt;  ///< simulated second the game goes to the background
    double backgroundUntil = 0.0;        ///< simulated second it comes back to the foreground
    std::vector<TimedDebugOption> debugOptions;  ///< one per --debug-option, in the order given
    bool verbose = false;
    bool help = false;
};

/// Longest run a command line may ask for: a day of simulated time.
inline constexpr double kMaxPlaySeconds = 86400.0;
/// Largest input file (--input, --remote-config) a run reads.
inline constexpr unsigned long long kMaxInputFileBytes = 64ull * 1024 * 1024;

struct ParseResult {
    PlayOptions options;
    std::string error;  ///< empty on success
    bool ok() const { return error.empty(); }
};

/// Parses the arguments after "play". Unknown options and bad values give an error naming them.
ParseResult ParsePlayOptions(const std::vector<std::string>& args);

/// Checks the files the options name before anything runs: --input and --remote-config must be regular
/// files of at most kMaxInputFileBytes; --trace and --record must not name a folder, a device or any other
/// non-regular file. Empty when all is well, else the message (the command line exits with status 2).
/// Reads file facts only; writes nothing.
std::string CheckPlayFiles(const PlayOptions& options);

/// The usage text of `hairrun play`.
std::string PlayUsage();

}  // namespace HairRun

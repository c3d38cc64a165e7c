#pragma once
// Running the built command line from an end-to-end test: no shell in between, stdout and stderr together.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace e2e {

namespace fs = std::filesystem;

inline std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct RunResult {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

// The output without its wall-clock lines: every line that names wall time changes from run to run.
inline std::string WithoutWallClock(const std::string& output) {
    std::string out;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.find("wall") == std::string::npos) out += line + "\n";
    return out;
}

// Runs hairrun with these arguments (no shell in between) and collects what it printed.
inline RunResult RunHairrun(const std::vector<std::string>& args, const fs::path& outputFile) {
    std::vector<std::string> argvText = {HX_HAIRRUN_PATH};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argvText) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    RunResult result;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        result.output = "cannot start " + argvText[0];
        return result;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    result.output = ReadText(outputFile);
    return result;
}

// The account lines ("t=1.25s text") that contain the text, without their times, in order.
inline std::vector<std::string> AccountLines(const std::string& output, const std::string& text) {
    std::vector<std::string> out;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t space = line.find(' ');
        if (line.rfind("t=", 0) == 0 && space != std::string::npos && line.find(text, space) != std::string::npos)
            out.push_back(line.substr(space + 1));
    }
    return out;
}

}  // namespace e2e

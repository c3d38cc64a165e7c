// hairrun: the game on the command line. `hairrun play` boots the engine, opens the first scene of the build
// list and runs frames of simulated time.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "effects/debug_console.h"
#include "engine/application.h"
#include "engine/content.h"
#include "engine/event_system.h"
#include "engine/gameobject.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "framework/FrameworkTypes.h"
#include "foundation/DemoScripts.h"
#include "foundation/GameService.h"
#include "foundation/GameStartup.h"
#include "foundation/LevelService.h"
#include "foundation/Levels.h"
#include "interface_reporter.h"
#include "level_loop.h"
#include "level_reporter.h"
#include "long_run_report.h"
#include "minigames/MiniGameParts.h"  // the mini-game demo scenes author these types
#include "minigames/PersonControllers.h"  // and the track sections demo these
#include "menu_driver.h"
#include "play_options.h"
#include "run_driver.h"
#include "cosmetics_reporter.h"
#include "section_reporter.h"
#include "scene_reporter.h"
#include "tools.h"
#include "sdk/sdk.h"
#include "services/ads/AdServiceInstaller.h"
#include "touch/input.h"
#include "touch/sources.h"

namespace {

constexpr double kDefaultMaxSeconds = 120.0;

// Prints the engine log as the game writes it, every line on stdout in write order (the console would put
// warnings and errors on stderr, which reorders them against the rest when both go to one place). Lines
// the engine's filter drops are not printed: the game sets that filter.
class GameLogPrinter final : public Engine::LogSink {
public:
    GameLogPrinter() : consoleWas_(Engine::Debug::consoleEnabled()) {
        Engine::Debug::SetConsoleEnabled(false);
        Engine::Debug::AddSink(this);
    }
    ~GameLogPrinter() override {
        Engine::Debug::RemoveSink(this);
        Engine::Debug::SetConsoleEnabled(consoleWas_);
    }
    GameLogPrinter(const GameLogPrinter&) = delete;
    GameLogPrinter& operator=(const GameLogPrinter&) = delete;

    void Write(const Engine::LogLine& line) override {
        if (line.type == Engine::LogType::Log) {
            std::fprintf(stdout, "%s\n", line.message.c_str());
        } else {
            const std::string_view type = Engine::LogTypeName(line.type);
            std::fprintf(stdout, "[%.*s] %s\n", static_cast<int>(type.size()), type.data(), line.message.c_str());
        }
        std::fflush(stdout);
    }
    bool filtered() const override { return true; }

private:
    bool consoleWas_;
};

// A folder the save file and preferences can be written into (a probe file is made and removed).
bool WritableFolder(const std::filesystem::path& folder) {
    const std::filesystem::path probe = folder / ".hairrun-write-probe";
    {
        std::ofstream out(probe, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << "probe";
        out.close();
        if (!out) return false;
    }
    std::error_code ec;
    std::filesystem::remove(probe, ec);
    return true;
}

// Writes the course of a mini-game level into the account (--verbose): one line per level event.
class MiniGameReporter {
public:
    void AfterFrame() {
        if (hooked_) return;
        auto* handler = Engine::FindAnyObjectOfType<HalvixGames::MiniGameLevelHandler>();
        if (handler == nullptr) return;
        hooked_ = true;
        auto say = [](const std::string& text) {
            std::printf("hairrun: [%.3f s] %s\n", Engine::Time::unscaledTimeAsDouble(), text.c_str());
            std::fflush(stdout);
        };
        auto n = [](int v) { return std::to_string(v); };
        auto outcome = [](bool failed) { return std::string(failed ? "failed" : "done"); };
        connections_.emplace_back(handler->OnLevelStart().Connect([=](int l) { say("mini-game level " + n(l) + " starts"); }));
        connections_.emplace_back(handler->OnMiniGameStart().Connect(
            [=](int id, int i) { say("mini-game " + n(id) + " starts (" + n(i + 1) + " of the level)"); }));
        connections_.emplace_back(handler->OnStepStart().Connect([=](int s) { say("  step " + n(s) + " starts"); }));
        connections_.emplace_back(
            handler->OnStepComplete().Connect([=](int s, bool f) { say("  step " + n(s) + " " + outcome(f)); }));
        connections_.emplace_back(handler->OnMiniGameComplete().Connect(
            [=](int id, int, bool f) { say("mini-game " + n(id) + " " + outcome(f)); }));
        connections_.emplace_back(
            handler->OnLevelComplete().Connect([=](int l, bool f) { say("mini-game level " + n(l) + " " + outcome(f)); }));
    }

private:
    bool hooked_ = false;
    std::vector<Engine::ScopedConnection> connections_;
};

// Runs the --debug-option entries whose second has come, in the order given, each once.
class DebugOptionRunner {
public:
    explicit DebugOptionRunner(const std::vector<HairRun::TimedDebugOption>& options) {
        for (const auto& o : options) pending_.push_back({o, false});
    }
    void AfterFrame(double seconds) {
        for (Entry& e : pending_) {
            if (e.done || seconds + 1e-9 < e.option.atSecond) continue;
            e.done = true;
            std::string error;
            const bool ok = Effects::Debugging::DebugConsole::Instance().Apply(e.option.assignment, &error);
            std::printf("hairrun: debug option %s at %.3f s: %s\n", e.option.assignment.c_str(), seconds,
                        ok ? "done" : ("failed (" + error + ")").c_str());
            std::fflush(stdout);
        }
    }

private:
    struct Entry {
        HairRun::TimedDebugOption option;
        bool done;
    };
    std::vector<Entry> pending_;
};

Engine::NetworkReachability ReachabilityOf(const std::string& name) {
    return name == "none"      ? Engine::NetworkReachability::NotReachable
           : name == "carrier" ? Engine::NetworkReachability::ReachableViaCarrierDataNetwork
                               : Engine::NetworkReachability::ReachableViaLocalAreaNetwork;
}

int Play(const HairRun::PlayOptions& options) {
    Engine::Runtime runtime;
    GameLogPrinter printer;
    Engine::Random::InitState(options.seed);

    if (!options.dataDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(options.dataDir, ec);
        if (ec) {
            std::cerr << "hairrun: cannot create the data folder " << options.dataDir << ": " << ec.message() << "\n";
            return 1;
        }
        if (!WritableFolder(options.dataDir)) {
            std::cerr << "hairrun: cannot write in the data folder " << options.dataDir << "\n";
            return 1;
        }
        Engine::Application::SetPersistentDataPath(options.dataDir);
    }
    if (options.offline) Engine::AppFacts::Current().internetReachability = Engine::NetworkReachability::NotReachable;
    if (!options.reachability.empty()) Engine::AppFacts::Current().internetReachability = ReachabilityOf(options.reachability);
    if (!options.appVersion.empty()) Engine::AppFacts::Current().version = options.appVersion;

    // The SDK stand-ins: what the remote side serves, which calls misbehave.
    if (!options.remoteConfig.empty() && !Sdk::CloudRemoteConfig::LoadRemoteValues(options.remoteConfig)) {
        std::cerr << "hairrun: cannot read the remote configuration " << options.remoteConfig << "\n";
        return 1;
    }
    for (const std::string& answer : options.adAnswers) {
        if (!Sdk::Mediation::ParseScript(answer)) {
            std::cerr << "hairrun: bad --ad-answer: " << answer << "\n";
            return 2;
        }
    }
    // Without a network the game runs on the offline ad service; otherwise on the mediation SDK.
    HalvixGames::Framework::Ads::AdServiceInstaller::UseMediation(
        options.offline ? HalvixGames::Framework::Ads::AdServiceInstaller::kOfflineFilter
                        : HalvixGames::Framework::Ads::AdServiceInstaller::kMaxFilter);
    for (const std::string& fault : options.sdkFaults) {
        if (!Sdk::Faults::Current().Parse(fault)) {
            std::cerr << "hairrun: bad --sdk-fault: " << fault << "\n";
            return 2;
        }
    }

    // The boot scene's types must be known before its file is read.
    HalvixGames::Framework::RegisterFrameworkTypes();
    Engine::Content::Install();
    // The game's start-up hooks: the save file is read, the log filter set and the application tracker made
    // before any scene wakes.
    HalvixGames::GameStartup::Run();
    const bool opened = options.scene.empty()
                            ? (Engine::SceneManager::sceneCountInBuildSettings() > 0 &&
                               Engine::SceneManager::LoadScene(0) != nullptr)
                            : Engine::SceneManager::LoadScene(options.scene) != nullptr;
    if (!opened) {
        std::cerr << "hairrun: no scene to open"
                  << (options.scene.empty() ? std::string(" (empty build list)") : ": " + options.scene) << "\n";
        return 1;
    }

    // The finger: a script or the autopilot, recorded from the first frame on when asked.
    Touch::Recorder recorder;
    if (!options.record.empty() && !recorder.Open(options.record)) {
        std::cerr << "hairrun: cannot write the finger recording " << options.record << "\n";
        return 1;
    }
    if (!options.input.empty()) {
        auto script = Touch::ScriptSource::FromFile(options.input);
        if (!script->loaded()) {
            std::cerr << "hairrun: cannot read the finger script " << options.input << "\n";
            return 1;
        }
        Touch::Input::AddSource(std::move(script));
    } else if (options.autopilot) {
        Touch::Input::AddSource(HairRun::Autopilot::MakeSource(std::make_shared<HairRun::Autopilot>(options.tapRate)));
    }
    // In the game scene the home menu starts the level (the autopilot taps play). A scene opened by name has
    // no menus around it, so there the driver starts the game (GameService::StartGame) once the level's game
    // manager is up; the manager starts the runner after the camera blend.
    HairRun::RunDriver driver(!options.scene.empty(), options.verbose, stdout);
    driver.AfterFrame();
    HairRun::LevelReporter levelReporter;
    levelReporter.AfterFrame();
    HairRun::GameSceneReporter sceneReporter(options.verbose, stdout);
    sceneReporter.AfterFrame();
    MiniGameReporter miniGameReporter;
    // The autopilot's finger also taps play on the home menu; --verbose says which menu shows.
    HairRun::MenuDriver menuDriver(options.autopilot, options.verbose, stdout);
    HairRun::SectionReporter sectionReporter(options.verbose, stdout);
    HairRun::InterfaceReporter interfaceReporter(options.verbose, stdout);
    HairRun::CosmeticsReporter cosmeticsReporter(options.verbose, stdout);
    Engine::ScopedConnection demoScriptLines;
    if (options.verbose)
        demoScriptLines = HalvixGames::DemoScriptsDriver::Reported().Connect([](const std::string& line) { HairRun::AccountLine(stdout, line); });
    std::vector<HairRun::PlayOptions::ReachabilityChange> pendingReachability = options.reachabilityChanges;
    DebugOptionRunner debugOptions(options.debugOptions);
    debugOptions.AfterFrame(runtime.frameTime().unscaledTime);
    // --levels N: levels in a row, each through its end menu and the reload of the game scene.
    HairRun::LevelLoop levelLoop(options.levels, options.autopilot, stdout);

    const float dt = 1.0f / static_cast<float>(options.fps);
    const double seconds =
        options.seconds.value_or(kDefaultMaxSeconds * (options.levelsGiven ? static_cast<double>(options.levels) : 1.0));
    const auto frames = static_cast<long long>(std::ceil(seconds * options.fps - 1e-9));
    // Without a time limit a run that reached the end of its track stops a second later (no finish yet).
    long long stopAt = frames;

    const auto wallStart = std::chrono::steady_clock::now();
    // The wall time and resident memory of each level of a --levels run, summed up at the end.
    HairRun::LongRunReport longRun;
    long long ran = 0;
    std::size_t nextTap = 0;
    // --background: the device takes the game away at one second and gives it back at another.
    bool inBackground = false;
    bool wasInBackground = false;
    auto background = [&](bool away) {
        std::printf("hairrun: the game goes to the %s at %.3f s\n", away ? "background" : "foreground",
                    runtime.frameTime().unscaledTime);
        std::fflush(stdout);
        runtime.SendApplicationFocus(!away);
        runtime.SendApplicationPause(away);
        inBackground = away;
        wasInBackground = true;
    };
    for (; ran < frames && ran < stopAt && !runtime.quitRequested(); ++ran) {
        const double now = runtime.frameTime().unscaledTime;
        if (options.backgroundAt && !wasInBackground && now >= *options.backgroundAt) background(true);
        if (inBackground && now >= options.backgroundUntil) background(false);
        // Scripted network changes take effect before the first frame at or after their second.
        for (auto it = pendingReachability.begin(); it != pendingReachability.end();) {
            if (runtime.frameTime().unscaledTime + 1e-9 < it->second) {
                ++it;
                continue;
            }
            Engine::AppFacts::Current().internetReachability = ReachabilityOf(it->reachability);
            if (options.verbose)
                HairRun::AccountLine(stdout, "network " + it->reachability);
            it = pendingReachability.erase(it);
        }
        runtime.Step(dt);
        // Taps on named interface objects, as a finger on the screen would make them.
        for (; nextTap < options.taps.size() && runtime.frameTime().time + 1e-9 >= options.taps[nextTap].second; ++nextTap) {
            const std::string& name = options.taps[nextTap].first;
            Engine::GameObject* target = Engine::Find(name);
            if (Engine::EventSystem::Tap(target))
                std::printf("hairrun: tapped %s\n", name.c_str());
            else
                std::printf("hairrun: no active object %s to tap\n", name.c_str());
        }
        driver.AfterFrame();
        levelReporter.AfterFrame();
        menuDriver.AfterFrame();
        sectionReporter.AfterFrame();
        interfaceReporter.AfterFrame();
        cosmeticsReporter.AfterFrame();
        sceneReporter.AfterFrame();
        debugOptions.AfterFrame(runtime.frameTime().unscaledTime);
        if (options.verbose) miniGameReporter.AfterFrame();
        const bool levelEnded = levelReporter.ended();
        if (options.levelsGiven) {
            levelLoop.AfterFrame();
            if (longRun.levels() < levelLoop.completed()) {
                // The SDK call log only feeds --trace; without one it is emptied after each level, or a
                // long run would hold every call it ever made.
                if (options.trace.empty()) Sdk::CallLog::Current().Clear();
                while (longRun.levels() < levelLoop.completed()) longRun.LevelEnded();
            }
            if (levelLoop.done()) stopAt = ran + 1;
        } else if (!options.seconds && (driver.reachedEnd() || levelEnded) && stopAt == frames) {
            stopAt = ran + 1 + options.fps;
        }
    }
    recorder.Stop();
    if (recorder.failed()) {
        std::cerr << "hairrun: writing the finger recording " << options.record << " failed\n";
        return 1;
    }
    driver.Finish();
    menuDriver.Finish();
    runtime.SendApplicationQuit();
    if (!options.trace.empty() && !Sdk::CallLog::Current().WriteJsonLines(options.trace)) {
        std::cerr << "hairrun: cannot write the trace " << options.trace << "\n";
        return 1;
    }
    const auto wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart);

    std::printf("hairrun: %lld frames, %.3f simulated seconds, %.1f ms wall time\n", ran,
                runtime.frameTime().unscaledTime, wall.count());
    if (options.levelsGiven) longRun.Print(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        std::cout << "usage: hairrun play [options]   (hairrun play --help lists them)\n"
                     "       hairrun keys import FILE [--settings PATH]\n"
                     "       hairrun validate [--settings PATH]\n";
        return args.empty() ? 2 : 0;
    }
    if (args[0] == "keys") {
        if (args.size() < 2 || args[1] != "import") {
            std::cerr << "usage: hairrun keys import FILE [--settings PATH]\n";
            return 2;
        }
        return HairRun::KeysImportCommand({args.begin() + 2, args.end()});
    }
    if (args[0] == "validate") return HairRun::ValidateCommand({args.begin() + 1, args.end()});
    if (args[0] != "play") {
        std::cerr << "hairrun: unknown command: " << args[0] << "\n";
        return 2;
    }
    auto parsed = HairRun::ParsePlayOptions({args.begin() + 1, args.end()});
    if (!parsed.ok()) {
        std::cerr << "hairrun play: " << parsed.error << "\n" << HairRun::PlayUsage();
        return 2;
    }
    if (parsed.options.help) {
        std::cout << HairRun::PlayUsage();
        return 0;
    }
    if (const std::string error = HairRun::CheckPlayFiles(parsed.options); !error.empty()) {
        std::cerr << "hairrun play: " << error << "\n";
        return 2;
    }
    return Play(parsed.options);
}

#include "app/GameApp.h"

#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>

#include "app/GameFacts.h"
#include "app/GameScriptCommands.h"
#include "app/StartupTrace.h"
#include "app/StateDump.h"
#include "board/Grid.h"
#include "board/WeightedRandomizer.h"
#include "content/StartScene.h"
#include "core/GameState.h"
#include "core/Logger.h"
#include "flow/Game.h"
#include "flow/Level.h"
#include "highscore/HighscoreManager.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioDeviceFactory.h"
#include "platform/automation/ScriptRunner.h"
#include "platform/base/Console.h"
#include "platform/base/TextCodec.h"
#include "platform/net/HttpClient.h"
#include "platform/runtime/AssetLocator.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/QuitSignals.h"
#include "platform/runtime/WindowFrontEnd.h"
#include "platform/scene/SceneObject.h"
#include "platform/store/DataDirLock.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/Settings.h"

namespace pz {

namespace {

// Makes sure saves can be written before anything is played.
bool PrepareDataDir(const std::filesystem::path& dir, Console& console) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir)) {
        console.Error("plazora: cannot create the data directory " + dir.string() + ": " +
                      (ec ? ec.message() : "not a directory"));
        return false;
    }
    // A fresh name made with O_EXCL: a link planted at a fixed name would
    // have the probe write wherever it points.
    std::string probe = (dir / ".write-test-XXXXXX").string();
    const int fd = ::mkstemp(probe.data());
    const bool written = fd >= 0 && ::write(fd, "ok", 2) == 2;
    const std::string why = std::strerror(errno);
    if (fd >= 0) {
        ::close(fd);
        ::unlink(probe.c_str());
    }
    if (!written) {
        console.Error("plazora: the data directory " + dir.string() + " is not writable: " + why);
        return false;
    }
    return true;
}

// Why the script file cannot be read, or empty once `in` is open on it. A
// folder opens like a file but reads nothing, which would end the script at
// once as if it had run.
std::string OpenScript(const std::string& file, std::ifstream& in) {
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) {
        return "it is a directory";
    }
    errno = 0;
    in.open(file);
    if (!in) {
        return errno != 0 ? std::strerror(errno) : "cannot open it";
    }
    return {};
}

// Attaches the store to the game's persistent state for as long as it lives.
struct StoreAttachment {
    explicit StoreAttachment(KeyValueStore& store) { GameState::Attach(&store); }
    ~StoreAttachment() { GameState::Attach(nullptr); }
    StoreAttachment(const StoreAttachment&) = delete;
    StoreAttachment& operator=(const StoreAttachment&) = delete;
};

struct LoggerAttachment {
    explicit LoggerAttachment(Console& console) { Logger::SetConsole(&console); }
    ~LoggerAttachment() { Logger::SetConsole(nullptr); }
    LoggerAttachment(const LoggerAttachment&) = delete;
    LoggerAttachment& operator=(const LoggerAttachment&) = delete;
};

// The highscore client reads its service from the settings and sends
// through the runner's HTTP client, for as long as both live.
struct HighscoreAttachment {
    HighscoreAttachment(const Settings& settings, HttpClient& http) : settings_(settings) {
        HighscoreManager::Configure(settings, &http);
    }
    ~HighscoreAttachment() { HighscoreManager::Configure(settings_, nullptr); }
    HighscoreAttachment(const HighscoreAttachment&) = delete;
    HighscoreAttachment& operator=(const HighscoreAttachment&) = delete;

  private:
    const Settings& settings_;
};

std::optional<int> SettingInt(const Settings& settings, const std::string& key) {
    const std::optional<std::string> value = settings.Get(key);
    if (!value) {
        return std::nullopt;
    }
    try {
        return std::stoi(*value);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The command line first, then what the player's last run left, then defaults.
WindowOptions WindowSettings(const CommandLine& cl, const Settings& settings) {
    WindowOptions options;
    options.title = GameFacts::kTitle;
    const int savedWidth = SettingInt(settings, "window.width").value_or(options.width);
    const int savedHeight = SettingInt(settings, "window.height").value_or(options.height);
    options.width = std::max(cl.width.value_or(savedWidth), Window::kMinWidth);
    options.height = std::max(cl.height.value_or(savedHeight), Window::kMinHeight);
    options.fullscreen =
        cl.fullscreen.value_or(settings.Get("window.fullscreen").value_or("false") == "true");
    return options;
}

// The stored size is replaced by the fitting one when the game ends.
void ReportShrunkWindow(const CommandLine& cl, const Settings& settings, const Window& window,
                        Console& console) {
    const std::optional<glm::ivec2> asked = window.ShrunkFrom();
    if (!asked) {
        return;
    }
    const glm::ivec2 size = window.Size();
    const std::string from =
        cl.width ? std::string("--size") : "settings.ini (" + settings.File().string() + ")";
    console.Warning("plazora: the window size " + std::to_string(asked->x) + "x" +
                    std::to_string(asked->y) + " from " + from +
                    " is larger than the display's usable area; using " + std::to_string(size.x) +
                    "x" + std::to_string(size.y) +
                    (cl.width ? "" : ", which settings.ini keeps from now on"));
}

void RememberWindow(const Window& window, Settings& settings) {
    const glm::ivec2 size = window.Size();
    settings.Set("window.width", std::to_string(size.x));
    settings.Set("window.height", std::to_string(size.y));
    settings.Set("window.fullscreen", window.IsFullscreen() ? "true" : "false");
    settings.Save();
}

// The script's dumps have nowhere to go: whoever read them has gone.
bool ScriptOutputClosed(const ScriptRunner* runner) {
    return runner != nullptr && std::cout.fail();
}

// Frames until the script ends, the game quits, the window closes, a quit
// signal comes or the script's reader goes. The windowed game runs on the
// wall clock (vsync paces it); headless runs use the fixed frame time, as
// fast as the machine goes.
void RunLoop(Engine& engine, const CommandLine& cl, ScriptRunner* runner, WindowFrontEnd* window,
             const QuitSignals& signals) {
    using Clock = std::chrono::steady_clock;
    constexpr double kLongestFrame = 0.1;  // a stall must not teleport the game
    const auto quit = [&] {
        return engine.QuitRequested() || signals.Received() != 0 || ScriptOutputClosed(runner);
    };
    auto last = Clock::now();
    while (!quit()) {
        const auto polling = Clock::now();
        if (window != nullptr && !window->BeforeFrame()) {
            break;
        }
        const auto polled = Clock::now() - polling;
        if (runner != nullptr && !runner->BeforeFrame()) {
            if (window == nullptr || runner->Failed() || quit()) {
                break;
            }
            runner = nullptr;  // a finished script leaves the window to the player
        }
        double frameTime = cl.frameTime;
        if (window != nullptr && runner == nullptr) {
            const auto now = Clock::now();
            frameTime =
                std::clamp(std::chrono::duration<double>(now - last).count(), 0.0, kLongestFrame);
            last = now;
        }
        const auto running = Clock::now();
        engine.RunFrame(frameTime);
        if (window != nullptr) {
            // The script's reading is left out: a player's frame has none.
            window->CountFrameSeconds(
                std::chrono::duration<double>(polled + (Clock::now() - running)).count());
        }
    }
}

Grid* RunningBoard(Scene& scene) {
    for (const auto& root : scene.Roots()) {
        if (const Game* game = root->GetComponentInChildren<Game>()) {
            const Level* level = game->level.Get();
            return level != nullptr ? level->grid.Get() : nullptr;
        }
    }
    return nullptr;
}

// A quit while a turn runs keeps the turn, as if the player had watched it
// to its end: its remaining frames run at once, neither drawn nor heard,
// until the turn is saved.
void FinishRunningTurn(Engine& engine) {
    constexpr double kCatchUpFrame = 0.5;  // longer than any wait or animation step of a turn
    constexpr int kMostFrames = 1000;      // far more than the longest chain needs
    const Ref<Grid> board(RunningBoard(engine.GetScene()));
    if (board.Get() == nullptr || !board.Get()->IsTurnRunning()) {
        return;
    }
    engine.SetRenderCallback(nullptr);
    engine.GetAudio().SetListenerGain(0.0f);
    for (int i = 0; i < kMostFrames && board.Get() != nullptr && board.Get()->IsTurnRunning();
         ++i) {
        engine.RunFrame(kCatchUpFrame);
    }
}

}  // namespace

int GameApp::Run(const CommandLine& cl, const char* argv0) {
    StartupTrace startupTrace(std::cerr);
    Console console;
    if (!cl.error.empty()) {
        std::cerr << "plazora: " << cl.error << "\n\n" << CommandLine::Usage();
        return 2;
    }
    if (cl.help) {
        std::cout << CommandLine::Usage();
        return 0;
    }
    if (cl.version) {
        std::cout << "plazora " << PLAZORA_VERSION << '\n';
        return 0;
    }
    const AssetLocator::Result assets = AssetLocator::Locate(
        AssetLocator::ExecutablePath(argv0, GameFacts::kName), GameFacts::AssetSearch());
    if (!assets.found) {
        std::string places;
        for (const auto& place : assets.searched) {
            places += "\n  " + place.string();
        }
        std::cerr << "plazora: cannot find the game's assets; looked in:" << places << '\n';
        return 2;
    }
    std::ifstream scriptFile;
    std::istream* script = nullptr;
    if (cl.script) {
        if (*cl.script == "-") {
            script = &std::cin;
        } else {
            if (const std::string problem = OpenScript(*cl.script, scriptFile); !problem.empty()) {
                std::cerr << "plazora: script: cannot read "
                          << TextCodec::EscapeControls(*cl.script) << ": " << problem << '\n';
                return 2;
            }
            script = &scriptFile;
        }
    }
    // Before the window: its library then leaves these signals to the game.
    const QuitSignals quitSignals;
    const std::filesystem::path dataDir = cl.dataDir.value_or(CommandLine::DefaultDataDir());
    if (!PrepareDataDir(dataDir, console)) {
        return 1;
    }
    // Held until the end of the run, before anything reads or writes the saves.
    const DataDirLock dataDirLock(dataDir, std::string(GameFacts::kName) + ".lock");
    if (dataDirLock.GetOutcome() != DataDirLock::Outcome::Held) {
        const std::string message =
            dataDirLock.GetOutcome() == DataDirLock::Outcome::AlreadyRunning
                ? "plazora: the game is already running: " + dataDirLock.Message() +
                      "; close that copy first (or start this one with another --data-dir)"
                : "plazora: " + dataDirLock.Message();
        console.Error(message);
        if (!cl.headless) {
            Window::ShowError(GameFacts::kTitle, message);
        }
        return 1;
    }
    std::unique_ptr<KeyValueStore> store;
    try {
        store = std::make_unique<KeyValueStore>(dataDir / "plazora.db", console,
                                                &GameState::SavedGameProblem);
    } catch (const std::exception& e) {
        console.Error(std::string("plazora: cannot open the save file: ") + e.what());
        return 1;
    }
    StoreAttachment storeAttachment(*store);
    LoggerAttachment loggerAttachment(console);

    Settings settings(CommandLine::DefaultSettingsFile(), console,
                      HighscoreManager::EnvOverrides());
    HttpClient::Options httpOptions;
    if (auto caFile = settings.Get("highscore.ca-file")) {
        httpOptions.caFile = *caFile;
    }
    HttpClient http(httpOptions);
    HighscoreAttachment highscoreAttachment(settings, http);

    EngineOptions options;
    options.assetsDir = *assets.found;
    const std::uint64_t seed = cl.seed.value_or(std::random_device{}());
    options.seed = seed;
    options.viewportWidth = cl.width.value_or(1280);
    options.viewportHeight = cl.height.value_or(720);
    Engine engine(console, options);
    engine.AddFrameService([&http] { http.Poll(); });
    engine.AddFrameService([&store, &engine] { store->RetryFailedFlush(engine.Time()); });
    if (cl.seed) {
        // The building draws have their own generator; one seed covers both.
        WeightedRandomizer<int>::Seed(seed);
    }
    StartScene::RegisterContent(engine, cl.lang);

    std::unique_ptr<WindowFrontEnd> window;
    if (!cl.headless) {
        try {
            window = std::make_unique<WindowFrontEnd>(engine, console, WindowSettings(cl, settings),
                                                      GameFacts::Fonts());
        } catch (const std::exception& e) {
            console.Error(std::string("plazora: cannot open the game window: ") + e.what() +
                          "\n(use --headless to run without a display)");
            return 1;
        }
        ReportShrunkWindow(cl, settings, window->GetWindow(), console);
        engine.SetAudioDevice(CreateAudioDevice(false, console));
        engine.SetRenderCallback([&window, &startupTrace] {
            window->Render();
            startupTrace.FramePresented();
        });
    }
    StartScene::Build(engine, StartOptions{cl.quickstart, cl.showFps});

    std::unique_ptr<ScriptRunner> runner;
    if (script != nullptr) {
        runner = std::make_unique<ScriptRunner>(engine, *script, std::cout);
        runner->SetDump([&engine, &window] {
            nlohmann::json dump = StateDump::Build(engine);
            if (window) {
                dump["render"] = StateDump::Render(window->Stats());
            }
            return dump;
        });
        GameScriptCommands::Install(*runner, [&window](const std::filesystem::path& file) {
            if (!window) {
                return false;
            }
            window->RequestScreenshot(file);
            return true;
        });
    }
    RunLoop(engine, cl, runner.get(), window.get(), quitSignals);
    FinishRunningTurn(engine);
    if (ScriptOutputClosed(runner.get())) {
        console.Error("plazora: standard output was closed; the game is saved and ends");
    }
    if (window) {
        RememberWindow(window->GetWindow(), settings);
    }
    const bool saved = store->FlushBeforeExit();
    if (!saved) {
        console.Error(
            "plazora: the last turns could not be saved; the save file keeps the game "
            "as it was last saved");
    }
    if (runner && runner->Failed()) {
        std::cerr << "plazora: " << runner->Error() << '\n';
        return 2;
    }
    return saved ? 0 : 1;
}

}  // namespace pz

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
#include "content/ScreenTemplates.h"
#include "content/StartScene.h"
#include "core/GameOptions.h"
#include "core/GameState.h"
#include "core/Logger.h"
#include "core/RunInfo.h"
#include "flow/Game.h"
#include "flow/Level.h"
#include "highscore/HighscoreManager.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioDeviceFactory.h"
#include "platform/automation/ScriptRunner.h"
#include "platform/base/Console.h"
#include "platform/base/LogFile.h"
#include "platform/base/TextCodec.h"
#include "platform/net/HttpClient.h"
#include "platform/runtime/AssetLocator.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/FrameLoop.h"
#include "platform/runtime/QuitSignals.h"
#include "platform/runtime/WindowFrontEnd.h"
#include "platform/scene/SceneObject.h"
#include "platform/store/DataDirLock.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/Settings.h"
#include "platform/ui/Localization.h"
#include "platform/ui/UiSystem.h"

namespace pz {

namespace {

// The runs whose logs are kept, this one included.
constexpr int kLogRuns = 5;

// A start-up error that ends the run: on standard error and in the log, and
// in a message box when the game was started for a window, since a player
// who started it from the launcher sees no terminal. Returns `status`.
int Fatal(Console& console, const CommandLine& cl, const std::string& message, int status) {
    console.Error(message);
    if (!cl.headless) {
        Window::ShowError(GameFacts::kTitle, message);
    }
    return status;
}

// This run's log file, the earlier runs' moved down. Without one the game
// still runs and says so.
void OpenLog(Console& console, const CommandLine& cl) {
    console.SetVerbose(cl.verbose);
    LogFile::Opened log = LogFile::Open(CommandLine::DefaultLogDir(), GameFacts::kName, kLogRuns);
    if (!log.file) {
        console.Warning("plazora: no log file this run: " + log.error);
        return;
    }
    log.file->Write("INFO", std::string("plazora ") + PLAZORA_VERSION +
                                (cl.headless ? ", headless" : "") +
                                (cl.verbose ? ", verbose" : ""));
    console.AttachLog(std::move(log.file));
}

// Makes sure saves can be written before anything is played; why not, or
// empty when they can.
std::string PrepareDataDir(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir)) {
        return "plazora: cannot create the data directory " + dir.string() + ": " +
               (ec ? ec.message() : "not a directory");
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
        return "plazora: the data directory " + dir.string() + " is not writable: " + why;
    }
    return {};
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
    LoggerAttachment(Console& console, bool verbose) {
        Logger::SetConsole(&console);
        Logger::SetVerbose(verbose);
    }
    ~LoggerAttachment() {
        Logger::SetConsole(nullptr);
        Logger::SetVerbose(false);
    }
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

// The command line first, then what the player's last run left, then the
// display (a first window is sized from it).
WindowOptions WindowSettings(const CommandLine& cl, const Settings& settings,
                             const GameOptions& gameOptions) {
    WindowOptions options;
    options.title = GameFacts::kTitle;
    options.appId = GameFacts::kAppId;
    const std::optional<int> savedWidth = SettingInt(settings, "window.width");
    const std::optional<int> savedHeight = SettingInt(settings, "window.height");
    if (cl.width && cl.height) {
        options.width = *cl.width;
        options.height = *cl.height;
    } else if (savedWidth && savedHeight) {
        options.width = *savedWidth;
        options.height = *savedHeight;
    }
    const std::optional<int> savedX = SettingInt(settings, "window.x");
    const std::optional<int> savedY = SettingInt(settings, "window.y");
    if (savedX && savedY) {
        options.position = glm::ivec2(*savedX, *savedY);
    }
    options.maximized = settings.Get("window.maximized").value_or("false") == "true";
    options.fullscreen = cl.fullscreen.value_or(gameOptions.Flag(GameOptions::FULLSCREEN));
    return options;
}

// A window without its icon still works: the launcher entry has one.
void SetWindowIcon(WindowFrontEnd& window, const std::filesystem::path& assetsDir,
                   Console& console) {
    std::string problems;
    for (const std::filesystem::path& file : GameFacts::IconFiles(assetsDir)) {
        std::string error;
        if (window.SetIcon(file, error)) {
            return;
        }
        problems += "\n  " + file.string() + ": " + error;
    }
    console.Warning("plazora: the window has no icon; none of these could be used:" + problems);
}

// The command line first, then the player's option (GameOptions has
// already warned about a word there that names no level).
QualityPreference QualitySetting(const CommandLine& cl, const GameOptions& gameOptions) {
    if (cl.quality) {
        return *cl.quality;
    }
    return ParseQualityPreference(gameOptions.Get(GameOptions::GRAPHICS_QUALITY))
        .value_or(QualityPreference::Auto);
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
    const glm::ivec2 position = window.Position();
    settings.Set("window.width", std::to_string(size.x));
    settings.Set("window.height", std::to_string(size.y));
    settings.Set("window.x", std::to_string(position.x));
    settings.Set("window.y", std::to_string(position.y));
    settings.Set("window.maximized", window.IsMaximized() ? "true" : "false");
    settings.Set("window.fullscreen", window.IsFullscreen() ? "true" : "false");
    settings.Save();
}

// The script's dumps have nowhere to go: whoever read them has gone.
bool ScriptOutputClosed(const ScriptRunner* runner) {
    return runner != nullptr && std::cout.fail();
}

// Frames until the script ends, the game quits, the window closes, a quit
// signal comes or the script's reader goes. The windowed game runs on the
// wall clock, paced by the display; headless runs and scripts use the fixed
// frame time, as fast as the machine goes.
void RunLoop(Engine& engine, const CommandLine& cl, ScriptRunner* runner, WindowFrontEnd* window,
             const QuitSignals& signals) {
    FrameLoop loop(engine, window);
    loop.SetQuitCheck([&] {
        return engine.QuitRequested() || signals.Received() != 0 || ScriptOutputClosed(runner);
    });
    if (runner != nullptr) {
        loop.SetDriver(
            [runner] {
                if (runner->BeforeFrame()) {
                    return FrameLoop::Step::Frame;
                }
                return runner->Failed() ? FrameLoop::Step::Stop : FrameLoop::Step::Finished;
            },
            cl.frameTime);
    } else if (window == nullptr) {
        loop.SetDriver([] { return FrameLoop::Step::Frame; }, cl.frameTime);
    }
    loop.Run();
}

// The language the options ask for; nullopt leaves it to the system.
std::optional<std::string> OptionLanguage(const GameOptions& gameOptions) {
    const std::string& language = gameOptions.Get(GameOptions::LANGUAGE);
    if (language.empty() || language == GameOptions::SYSTEM_LANGUAGE) {
        return std::nullopt;
    }
    return language;
}

// The Options screen's quality row: the renderer draws the next frame at
// the level it names (auto, low, medium or high).
void ApplyGraphicsQuality(Engine& engine, const std::string& quality) {
    engine.SetQualityPreference(ParseQualityPreference(quality).value_or(QualityPreference::Auto));
}

// A changed option takes effect at once.
void ApplyOption(const std::string& key, const GameOptions& gameOptions, Engine& engine,
                 WindowFrontEnd* window) {
    if (key == GameOptions::VOLUME) {
        engine.GetAudio().SetListenerGain(gameOptions.Volume());
    } else if (key == GameOptions::AMBIENCE_VOLUME) {
        engine.GetAudio().SetBusGain(AudioBus::Ambience, gameOptions.AmbienceVolume());
    } else if (key == GameOptions::INTERFACE_SCALE) {
        engine.GetUi().SetInterfaceScale(gameOptions.InterfaceScale());
    } else if (key == GameOptions::FULLSCREEN && window != nullptr) {
        window->GetWindow().SetFullscreen(gameOptions.Flag(GameOptions::FULLSCREEN));
    } else if (key == GameOptions::GRAPHICS_QUALITY) {
        ApplyGraphicsQuality(engine, gameOptions.Get(GameOptions::GRAPHICS_QUALITY));
    } else if (key == GameOptions::LANGUAGE) {
        auto* table = engine.GetAssets().Load<Localization>(Localization::kAssetPath);
        if (table == nullptr) {
            return;
        }
        const std::string language = OptionLanguage(gameOptions)
                                         .value_or(Localization::SystemLanguage(
                                             Localization::LocaleVariables::FromEnvironment()));
        if (!table->SetLanguage(language)) {
            table->SetLanguage(Localization::kFallbackLanguage);
        }
        ScreenTemplates::ForgetBuiltScreens(engine);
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
    OpenLog(console, cl);
    const AssetLocator::Result assets = AssetLocator::Locate(
        AssetLocator::ExecutablePath(argv0, GameFacts::kName), GameFacts::AssetSearch());
    if (!assets.found) {
        std::string places;
        for (const auto& place : assets.searched) {
            places += "\n  " + place.string();
        }
        return Fatal(console, cl, "plazora: cannot find the game's assets; looked in:" + places, 2);
    }
    std::ifstream scriptFile;
    std::istream* script = nullptr;
    if (cl.script) {
        if (*cl.script == "-") {
            script = &std::cin;
        } else {
            if (const std::string problem = OpenScript(*cl.script, scriptFile); !problem.empty()) {
                console.Error("plazora: script: cannot read " +
                              TextCodec::EscapeControls(*cl.script) + ": " + problem);
                return 2;
            }
            script = &scriptFile;
        }
    }
    // Before the window: its library then leaves these signals to the game.
    const QuitSignals quitSignals;
    const std::filesystem::path dataDir = cl.dataDir.value_or(CommandLine::DefaultDataDir());
    if (const std::string problem = PrepareDataDir(dataDir); !problem.empty()) {
        return Fatal(console, cl, problem, 1);
    }
    // Held until the end of the run, before anything reads or writes the saves.
    const DataDirLock dataDirLock(dataDir, std::string(GameFacts::kName) + ".lock");
    if (dataDirLock.GetOutcome() != DataDirLock::Outcome::Held) {
        const std::string message =
            dataDirLock.GetOutcome() == DataDirLock::Outcome::HeldElsewhere
                ? "plazora: the game is already running: " + dataDirLock.Message() +
                      "; close that copy first (or start this one with another --data-dir)"
                : "plazora: " + dataDirLock.Message();
        return Fatal(console, cl, message, 1);
    }
    std::unique_ptr<KeyValueStore> store;
    try {
        store = std::make_unique<KeyValueStore>(dataDir / "plazora.db", console,
                                                &GameState::SavedGameProblem, GameState::Tables());
    } catch (const std::exception& e) {
        return Fatal(console, cl, std::string("plazora: cannot open the save file: ") + e.what(),
                     1);
    }
    StoreAttachment storeAttachment(*store);
    LoggerAttachment loggerAttachment(console, cl.verbose);

    Settings settings(CommandLine::DefaultSettingsFile(), console,
                      HighscoreManager::EnvOverrides());
    // The highscore credential, and its password alone, are never written.
    if (const auto credential = settings.Get(HighscoreManager::CREDENTIAL_SETTING)) {
        console.AddSecret(*credential);
        if (const std::size_t colon = credential->find(':'); colon != std::string::npos) {
            console.AddSecret(credential->substr(colon + 1));
        }
    }
    GameOptions gameOptions(&settings, console, Localization::AvailableLanguages(*assets.found));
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
    // The game reads the player's choices (pausing on focus loss) as it goes.
    engine.Context().Provide<Settings>(settings);
    engine.AddFrameService([&http] { http.Poll(); });
    engine.AddFrameService([&store, &engine] { store->RetryFailedFlush(engine.Time()); });
    if (cl.seed) {
        // The building draws have their own generator; one seed covers both.
        WeightedRandomizer<int>::Seed(seed);
    }
    engine.Context().Provide<GameOptions>(gameOptions);
    // --lang is for this run; the option is what the player chose in the game.
    StartScene::RegisterContent(engine, cl.lang, OptionLanguage(gameOptions));
    engine.GetUi().SetInterfaceScale(gameOptions.InterfaceScale());
    if (auto* info = engine.GetAssets().Load<RunInfo>(RunInfo::kAssetPath)) {
        info->version = PLAZORA_VERSION;
        info->saveFile = (dataDir / "plazora.db").string();
        info->settingsFile = settings.File().string();
    }
    engine.SetQualityPreference(QualitySetting(cl, gameOptions));

    std::unique_ptr<WindowFrontEnd> window;
    gameOptions.AddListener([&gameOptions, &engine, &window](const std::string& key) {
        ApplyOption(key, gameOptions, engine, window.get());
    });
    if (!cl.headless) {
        try {
            window = std::make_unique<WindowFrontEnd>(
                engine, console, WindowSettings(cl, settings, gameOptions), GameFacts::Fonts());
        } catch (const std::exception& e) {
            return Fatal(console, cl,
                         std::string("plazora: cannot open the game window: ") + e.what() +
                             "\n(use --headless to run without a display)",
                         1);
        }
        ReportShrunkWindow(cl, settings, window->GetWindow(), console);
        SetWindowIcon(*window, *assets.found, console);
        engine.SetAudioDevice(CreateAudioDevice(false, console));
        // F11 changes fullscreen behind the options' back.
        engine.AddFrameService([&gameOptions, &window] {
            gameOptions.Mirror(GameOptions::FULLSCREEN,
                               window->GetWindow().IsFullscreen() ? "true" : "false");
        });
        engine.SetRenderCallback([&window, &startupTrace] {
            window->Render();
            startupTrace.FramePresented();
        });
    }
    engine.GetAudio().SetListenerGain(gameOptions.Volume());
    engine.GetAudio().SetBusGain(AudioBus::Ambience, gameOptions.AmbienceVolume());
    StartScene::Build(engine, StartOptions{cl.quickstart, cl.showFps});

    std::unique_ptr<ScriptRunner> runner;
    if (script != nullptr) {
        runner = std::make_unique<ScriptRunner>(engine, *script, std::cout);
        runner->SetDump([&engine, &window] {
            nlohmann::json dump = StateDump::Build(engine, window.get());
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
        console.Error("plazora: " + runner->Error());
        return 2;
    }
    return saved ? 0 : 1;
}

}  // namespace pz

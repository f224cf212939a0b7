/*
 * Takes a parsed command line through to the process exit code. Requests that need no game (a bad
 * command line, help, version) are answered first; then the assets, script, data directory and
 * store are made ready, and the engine and scene are built last. The main loop alternates the
 * script's turn, if there is a script, with one engine frame. Exit code 0 is a normal end, 1 means
 * the data directory or save file could not be used, and 2 covers bad arguments, assets that were
 * not found and script problems.
 */
#include "flow/GameApp.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>

#include "content/StartScene.h"
#include "core/GameState.h"
#include "core/Logger.h"
#include "flow/StateDump.h"
#include "platform/AssetLocator.h"
#include "platform/Console.h"
#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/ScriptRunner.h"

namespace pz {

namespace {

// Makes sure saves can be written before anything is played.
bool PrepareDataDir(const std::filesystem::path& dir, Console& console) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // A directory that already exists is no error here, so later runs pass. The fallback text
    // below serves the case where ec is clear but the path is still not a directory.
    if (ec || !std::filesystem::is_directory(dir)) {
        console.Error("plazora: cannot create the data directory " + dir.string() + ": " +
                      (ec ? ec.message() : "not a directory"));
        return false;
    }
    const std::filesystem::path probe = dir / ".write-test";
    {
        std::ofstream out(probe);
        // A failed open sets the stream's failbit, so this one test also catches a directory in
        // which no file can be created.
        if (!(out << "ok")) {
            console.Error("plazora: the data directory " + dir.string() + " is not writable");
            return false;
        }
    }
    // The block above has already closed the stream, since some platforms refuse to delete an open
    // file. A probe that cannot be removed does not stop the start.
    std::filesystem::remove(probe, ec);
    return true;
}

// Attaches the store to the game's persistent state for as long as it lives.
struct StoreAttachment {
    explicit StoreAttachment(KeyValueStore& store) { GameState::Attach(&store); }
    ~StoreAttachment() { GameState::Attach(nullptr); }
    // A copy's destructor would detach the store while the first attachment still needs it.
    StoreAttachment(const StoreAttachment&) = delete;
    StoreAttachment& operator=(const StoreAttachment&) = delete;
};

struct LoggerAttachment {
    explicit LoggerAttachment(Console& console) { Logger::SetConsole(&console); }
    ~LoggerAttachment() { Logger::SetConsole(nullptr); }
    LoggerAttachment(const LoggerAttachment&) = delete;
    LoggerAttachment& operator=(const LoggerAttachment&) = delete;
};

}  // namespace

int GameApp::Run(const CommandLine& cl, const char* argv0) {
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
    const AssetLocator::Result assets = AssetLocator::Locate(AssetLocator::ExecutablePath(argv0));
    if (!assets.found) {
        std::string places;
        for (const auto& place : assets.searched) {
            places += "\n  " + place.string();
        }
        std::cerr << "plazora: cannot find the game's assets; looked in:" << places << '\n';
        return 2;
    }
    // Declared at function scope because script may point to it for the whole main loop.
    std::ifstream scriptFile;
    std::istream* script = nullptr;
    if (cl.script) {
        if (*cl.script == "-") {
            script = &std::cin;
        } else {
            scriptFile.open(*cl.script);
            if (!scriptFile) {
                std::cerr << "plazora: cannot read the script " << *cl.script << '\n';
                return 2;
            }
            script = &scriptFile;
        }
    }
    const std::filesystem::path dataDir = cl.dataDir.value_or(CommandLine::DefaultDataDir());
    if (!PrepareDataDir(dataDir, console)) {
        return 1;
    }
    std::unique_ptr<KeyValueStore> store;
    try {
        store = std::make_unique<KeyValueStore>(dataDir / "plazora.db", console);
    } catch (const std::exception& e) {
        console.Error(std::string("plazora: cannot open the save file: ") + e.what());
        return 1;
    }
    // Locals are destroyed in reverse order, so the engine goes first, then both attachments clear
    // their pointers, and only then does the store itself go.
    StoreAttachment storeAttachment(*store);
    LoggerAttachment loggerAttachment(console);

    EngineOptions options;
    options.assetsDir = *assets.found;
    options.seed = cl.seed.value_or(std::random_device{}());
    options.viewportWidth = cl.width.value_or(1280);
    options.viewportHeight = cl.height.value_or(720);
    Engine engine(console, options);
    StartScene::RegisterContent(engine);
    StartScene::Build(engine);

    std::unique_ptr<ScriptRunner> runner;
    if (script != nullptr) {
        runner = std::make_unique<ScriptRunner>(engine, *script, std::cout);
        // The lambda holds the engine by reference; the runner is declared after the engine and so
        // is destroyed before it.
        runner->SetDump([&engine] { return StateDump::Build(engine); });
    }
    if (!cl.headless) {
        console.Warning("plazora: the window is not available yet; running headless");
    }
    while (!engine.QuitRequested()) {
        // A false return ends the loop before another frame runs, whether the script finished or
        // failed; Failed() tells the two apart afterwards.
        if (runner && !runner->BeforeFrame()) {
            break;
        }
        engine.RunFrame(cl.frameTime);
    }
    if (runner && runner->Failed()) {
        std::cerr << "plazora: " << runner->Error() << '\n';
        return 2;
    }
    store->Flush();
    return 0;
}

}  // namespace pz

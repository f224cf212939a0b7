/*
 * Builds and tears down a whole game inside the test process. The console captures from the start,
 * so what the store reports while opening reaches TakeErrors. GameState and Logger hold
 * process-wide pointers into this object, which is why the destructor clears both.
 */
#include "support/GameRun.h"

#include "board/WeightedRandomizer.h"
#include "content/StartScene.h"
#include "core/GameState.h"
#include "platform/runtime/Engine.h"
#include "platform/store/KeyValueStore.h"

namespace pz::test {

// The log level is saved before anything here can change it, and the destructor puts it back for
// the next run.
GameRun::GameRun(const Options& options) : logLevel_(Logger::GetLogLevel()) {
    console_.SetEcho(false);
    console_.StartCapture();
    store_ = std::make_unique<KeyValueStore>(options.storeFile, console_);
    GameState::Attach(store_.get());
    Logger::SetConsole(&console_);
    EngineOptions engineOptions;
    engineOptions.assetsDir = PLAZORA_SOURCE_ASSETS;
    engineOptions.seed = options.seed;
    engineOptions.viewportWidth = options.viewportWidth;
    engineOptions.viewportHeight = options.viewportHeight;
    engine_ = std::make_unique<Engine>(console_, engineOptions);
    // This randomizer has a static seed of its own besides the engine's. Both get the same value.
    WeightedRandomizer<int>::Seed(options.seed);
    StartScene::RegisterContent(*engine_, std::string("en"));
    StartScene::Build(*engine_);
}

// The binary's order: the engine goes first, then the store is detached and
// closed (its last flush included).
GameRun::~GameRun() {
    engine_.reset();
    Logger::SetConsole(nullptr);
    Logger::SetLogLevel(logLevel_);
    GameState::Attach(nullptr);
    store_.reset();
}

std::vector<std::string> GameRun::TakeErrors() {
    std::vector<std::string> errors;
    for (const Console::Line& line : console_.Captured()) {
        if (line.channel == ConsoleChannel::Error) {
            errors.push_back(line.text);
        }
    }
    // Drops the other captured lines too, not just the errors returned.
    console_.ClearCaptured();
    return errors;
}

}  // namespace pz::test

#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/Logger.h"
#include "platform/base/Console.h"

namespace pz {
class Engine;
class KeyValueStore;
}  // namespace pz

namespace pz::test {

// One run of the game in this process, put together the way the binary
// does it (headless): the store on its file attached to the game state, the
// engine, the content and the start scene. Ending the run is quitting the
// binary; a new one on the same file is the next start.
class GameRun {
  public:
    struct Options {
        std::filesystem::path storeFile;
        std::uint64_t seed = 1;
        int viewportWidth = 1280;
        int viewportHeight = 720;
    };

    explicit GameRun(const Options& options);
    ~GameRun();
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    Engine& GetEngine() { return *engine_; }
    KeyValueStore& Store() { return *store_; }
    // The error lines written since the last call (the store's own
    // complaints at opening included).
    std::vector<std::string> TakeErrors();

  private:
    std::ostringstream out_;
    std::ostringstream err_;
    Console console_{out_, err_};
    std::unique_ptr<KeyValueStore> store_;
    std::unique_ptr<Engine> engine_;
    LogLevel logLevel_ = LogLevel::FINEST;  // the threshold before the game set its own
};

}  // namespace pz::test

#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/RenderQuality.h"

namespace pz {

// The options of the binary. Parse() never exits: a wrong use comes back as
// an error message, and main prints it with the usage (exit code 2).
struct CommandLine {
    bool help = false;
    bool version = false;
    bool headless = false;
    bool quickstart = false;
    bool showFps = false;
    bool verbose = false;               // debug lines in the log and on standard error
    std::optional<bool> fullscreen;     // --fullscreen / --windowed; unset: the saved setting
    std::optional<std::string> script;  // a file, or "-" for standard input
    std::optional<std::uint64_t> seed;
    double frameTime = 1.0 / 60.0;
    std::optional<std::filesystem::path> dataDir;
    std::optional<std::string> lang;
    std::optional<int> width;
    std::optional<int> height;
    std::optional<QualityPreference> quality;  // unset: settings.ini's graphics.quality
    std::string error;                         // empty when the arguments were fine

    static CommandLine Parse(const std::vector<std::string>& args);
    static std::string Usage();
    // $XDG_DATA_HOME/plazora, else ~/.local/share/plazora (XdgPaths).
    static std::filesystem::path DefaultDataDir();
    // $XDG_CONFIG_HOME/plazora/settings.ini, else ~/.config/plazora/settings.ini.
    static std::filesystem::path DefaultSettingsFile();
    // $XDG_STATE_HOME/plazora, else ~/.local/state/plazora: the log files.
    static std::filesystem::path DefaultLogDir();
};

}  // namespace pz

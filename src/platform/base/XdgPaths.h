#pragma once

#include <filesystem>

namespace pz {

// Where the game keeps its files by the XDG base directory rules, one answer
// for the saves and the settings alike.
class XdgPaths {
public:
    XdgPaths() = delete;

    // $HOME when set and not empty, else the home folder of the user's passwd
    // entry; empty when neither names one.
    static std::filesystem::path Home();

    // `variable` (XDG_DATA_HOME, XDG_CONFIG_HOME...) when it holds an absolute
    // path (a relative one is invalid by the rules and ignored), else
    // `inHome` under Home(). With no home at all, `inHome` relative to the
    // current folder.
    static std::filesystem::path BaseDirectory(const char* variable,
                                               const std::filesystem::path& inHome);

    // BaseDirectory of XDG_DATA_HOME (.local/share) and XDG_CONFIG_HOME
    // (.config), each with "plazora" below it.
    static std::filesystem::path DataDirectory();
    static std::filesystem::path ConfigDirectory();
};

}  // namespace pz

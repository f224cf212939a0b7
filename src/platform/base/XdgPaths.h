#pragma once

#include <filesystem>

namespace pz {

// Where an application keeps its files by the XDG base directory rules, one
// answer for the saves and the settings alike. The application names its own
// folder; the engine has none of its own.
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
    // (.config), each with `appFolder` below it.
    static std::filesystem::path DataDirectory(const std::filesystem::path& appFolder);
    static std::filesystem::path ConfigDirectory(const std::filesystem::path& appFolder);
    // BaseDirectory of XDG_STATE_HOME (.local/state): logs and the like.
    static std::filesystem::path StateDirectory(const std::filesystem::path& appFolder);
};

}  // namespace pz

/*
 * Builds each application folder from an environment variable or a fallback below the home folder,
 * with the application's own folder appended. The environment is read again on every call, and
 * nothing is created on disk.
 */
#include "platform/base/XdgPaths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace pz {

std::filesystem::path XdgPaths::Home() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return home;
    }
    // getpwuid returns storage that a later call may overwrite; the returned path holds its own
    // copy.
    if (const passwd* user = getpwuid(getuid());
        user != nullptr && user->pw_dir != nullptr && *user->pw_dir != '\0') {
        return user->pw_dir;
    }
    return {};
}

std::filesystem::path XdgPaths::BaseDirectory(const char* variable,
                                              const std::filesystem::path& inHome) {
    // An empty value is not an absolute path, so it takes the fallback just as an unset one does.
    if (const char* value = std::getenv(variable);
        value != nullptr && std::filesystem::path(value).is_absolute()) {
        return value;
    }
    return Home() / inHome;
}

std::filesystem::path XdgPaths::DataDirectory(const std::filesystem::path& appFolder) {
    return BaseDirectory("XDG_DATA_HOME", std::filesystem::path(".local") / "share") / appFolder;
}

std::filesystem::path XdgPaths::StateDirectory(const std::filesystem::path& appFolder) {
    return BaseDirectory("XDG_STATE_HOME", std::filesystem::path(".local") / "state") / appFolder;
}

std::filesystem::path XdgPaths::ConfigDirectory(const std::filesystem::path& appFolder) {
    return BaseDirectory("XDG_CONFIG_HOME", ".config") / appFolder;
}

}  // namespace pz

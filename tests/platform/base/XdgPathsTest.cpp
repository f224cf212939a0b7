/*
 * Checks where saves and settings are placed, by overriding HOME and the two XDG variables and
 * comparing the resulting paths. One test goes through the game's own defaults in CommandLine, the
 * other passes a different application name to XdgPaths and Settings. The overrides are scoped
 * objects, so they have to stay alive while the paths are computed.
 */
#include <pwd.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/CommandLine.h"
#include "platform/base/XdgPaths.h"
#include "platform/store/Settings.h"
#include "support/ScopedEnv.h"

namespace pz {
namespace {

using test::ScopedEnv;
namespace fs = std::filesystem;

// The saves and the settings find the same home, whichever way it is known.
TEST(XdgPathsTest, SavesAndSettingsShareOneHome) {
    // getpwuid may hand out storage that a later call overwrites, so the home folder is copied
    // into a path before any code under test runs.
    const passwd* user = getpwuid(getuid());
    ASSERT_NE(user, nullptr);
    const fs::path passwdHome = user->pw_dir;
    struct Case {
        const char* name;
        // A null pointer stands for an unset variable and "" for one that is set but empty; both
        // must lead to the passwd entry.
        const char* home;
        const char* dataHome;
        const char* configHome;
        fs::path data;
        fs::path settings;
    };
    const Case cases[] = {
        {"HOME set", "/home/mayor", nullptr, nullptr, "/home/mayor/.local/share/plazora",
         "/home/mayor/.config/plazora/settings.ini"},
        {"HOME unset: the passwd entry", nullptr, nullptr, nullptr,
         passwdHome / ".local/share/plazora", passwdHome / ".config/plazora/settings.ini"},
        {"HOME empty: the passwd entry", "", nullptr, nullptr, passwdHome / ".local/share/plazora",
         passwdHome / ".config/plazora/settings.ini"},
        {"XDG folders win", nullptr, "/xdg/data", "/xdg/config", "/xdg/data/plazora",
         "/xdg/config/plazora/settings.ini"},
        {"relative XDG folders are ignored", "/home/mayor", "data", "config",
         "/home/mayor/.local/share/plazora", "/home/mayor/.config/plazora/settings.ini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // These need names: an unnamed temporary would be destroyed at the end of its own
        // statement, before the paths are read.
        const ScopedEnv home("HOME", c.home);
        const ScopedEnv data("XDG_DATA_HOME", c.dataHome);
        const ScopedEnv config("XDG_CONFIG_HOME", c.configHome);
        EXPECT_EQ(CommandLine::DefaultDataDir(), c.data);
        EXPECT_EQ(CommandLine::DefaultSettingsFile(), c.settings);
    }
}

// The engine keeps no folder of its own: another application gets its own.
TEST(XdgPathsTest, AnotherApplicationGetsItsOwnFolders) {
    const ScopedEnv home("HOME", "/home/mayor");
    {
        // The inner block ends these two overrides before the same variables are set again below,
        // while HOME stays overridden for both halves.
        const ScopedEnv data("XDG_DATA_HOME", nullptr);
        const ScopedEnv config("XDG_CONFIG_HOME", nullptr);
        EXPECT_EQ(XdgPaths::DataDirectory("othergame"), "/home/mayor/.local/share/othergame");
        EXPECT_EQ(XdgPaths::ConfigDirectory("othergame"), "/home/mayor/.config/othergame");
        EXPECT_EQ(Settings::DefaultFile("othergame"), "/home/mayor/.config/othergame/settings.ini");
    }
    const ScopedEnv data("XDG_DATA_HOME", "/xdg/data");
    const ScopedEnv config("XDG_CONFIG_HOME", "/xdg/config");
    EXPECT_EQ(XdgPaths::DataDirectory("othergame"), "/xdg/data/othergame");
    EXPECT_EQ(Settings::DefaultFile("othergame"), "/xdg/config/othergame/settings.ini");
}

}  // namespace
}  // namespace pz

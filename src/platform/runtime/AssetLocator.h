#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pz {

// Finds the asset folder: where the application's environment variable says,
// next to the binary (the build tree), or where the install put them,
// relative to the binary. The application names the variable and its share folder.
class AssetLocator {
  public:
    struct Search {
        std::string environmentVariable;  // when set and not empty, the only place looked at
        std::string shareFolder;          // <prefix>/share/<shareFolder>
        // The installed assets as a path from the binary's folder (set at
        // build time: ../share/plazora, ../share/games/plazora...); empty
        // for <prefix>/share/<shareFolder>.
        std::filesystem::path fromBinary;
    };
    struct Result {
        std::optional<std::filesystem::path> found;
        std::vector<std::filesystem::path> searched;
    };
    static Result Locate(const std::filesystem::path& executable, const Search& search);
    // The running binary; without /proc, `argv0` (else `fallbackName`) from
    // the current folder.
    static std::filesystem::path ExecutablePath(const char* argv0,
                                                const std::filesystem::path& fallbackName);
};

}  // namespace pz

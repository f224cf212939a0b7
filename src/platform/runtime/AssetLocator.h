#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pz {

// Finds the asset folder: where PLAZORA_ASSETS says, next to the binary
// (the build tree), or in the installed prefix relative to the binary.
class AssetLocator {
public:
    struct Result {
        std::optional<std::filesystem::path> found;
        std::vector<std::filesystem::path> searched;
    };
    static Result Locate(const std::filesystem::path& executable);
    static std::filesystem::path ExecutablePath(const char* argv0);
};

}  // namespace pz

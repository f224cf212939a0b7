#include "platform/runtime/AssetLocator.h"

#include <cstdlib>
#include <system_error>

namespace pz {

namespace {
// An asset folder is recognised by the shared game data it must hold.
bool LooksLikeAssets(const std::filesystem::path& dir) {
    std::error_code ec;
    return std::filesystem::is_regular_file(dir / "SharedData" / "SharedGameData.json", ec);
}
}  // namespace

AssetLocator::Result AssetLocator::Locate(const std::filesystem::path& executable,
                                          const Search& search) {
    Result result;
    if (const char* env = search.environmentVariable.empty()
                              ? nullptr
                              : std::getenv(search.environmentVariable.c_str());
        env != nullptr && *env != '\0') {
        // An explicit choice is the only place looked at: a wrong setting
        // should be reported, not silently replaced by another copy.
        result.searched.emplace_back(env);
        if (LooksLikeAssets(env)) {
            result.found = std::filesystem::path(env);
        }
        return result;
    }
    const std::filesystem::path bin = executable.parent_path();
    const std::filesystem::path installed = search.fromBinary.empty()
                                                ? bin.parent_path() / "share" / search.shareFolder
                                                : (bin / search.fromBinary).lexically_normal();
    std::vector<std::filesystem::path> candidates = {
        bin / "assets",
        installed,
        installed / "assets",
    };
#ifdef PLAZORA_SOURCE_ASSETS
    // Only a binary in its build tree may use the source checkout's assets,
    // so an installed copy never leans on them by accident.
    std::error_code ec;
    if (std::filesystem::exists(bin / "CMakeCache.txt", ec)) {
        candidates.emplace_back(PLAZORA_SOURCE_ASSETS);
    }
#endif
    for (const auto& candidate : candidates) {
        result.searched.push_back(candidate);
        if (LooksLikeAssets(candidate)) {
            result.found = candidate;
            return result;
        }
    }
    return result;
}

std::filesystem::path AssetLocator::ExecutablePath(const char* argv0,
                                                   const std::filesystem::path& fallbackName) {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        return self;
    }
    return std::filesystem::absolute(argv0 != nullptr ? std::filesystem::path(argv0) : fallbackName,
                                     ec);
}

}  // namespace pz

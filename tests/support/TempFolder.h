#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace pz::test {

// A new, empty folder "plazora-NAME-XXXXXX" under the system's temporary
// one, made with mkdtemp so no two tests share it; empty when none could be
// made (errno says why).
inline std::filesystem::path MakeTempFolder(const std::string& name) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / ("plazora-" + name + "-XXXXXX")).string();
    return ::mkdtemp(pattern.data()) != nullptr ? std::filesystem::path(pattern)
                                                : std::filesystem::path();
}

}  // namespace pz::test

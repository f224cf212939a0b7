#pragma once

#include <filesystem>
#include <vector>

#include "platform/render/Font.h"
#include "platform/runtime/AssetLocator.h"

namespace pz::GameFacts {

// The engine knows nothing of the game it runs; start-up tells it these.
// The name of the binary, of the save and settings folders and of the
// installed share folder.
inline constexpr const char* kName = "plazora";
// What the window and message boxes are called.
inline constexpr const char* kTitle = "Plazora";
// The window class and application id: the desktop entry's name, so that
// launchers and docks put the window under the game's own entry and icon.
inline constexpr const char* kAppId = "io.github.plazora.Plazora";
// Names the asset folder outright (README.md).
inline constexpr const char* kAssetsVariable = "PLAZORA_ASSETS";

AssetLocator::Search AssetSearch();
// Where the window's icon may be, best first: in the source tree beside the
// assets, or installed among the desktop's icons (share/icons, which the
// games layout's share/games/plazora reaches by another path than
// share/plazora does).
std::vector<std::filesystem::path> IconFiles(const std::filesystem::path& assetsDir);
// The interface typeface: DejaVu Sans, which the game's layout is measured
// in, else the system's sans-serif, else the files the Debian package
// fonts-dejavu-core puts in place.
FontRequest Fonts();

}  // namespace pz::GameFacts

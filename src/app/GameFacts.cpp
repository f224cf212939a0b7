/*
 * Answers the start-up's questions about where to look for assets, icons and fonts; two build-time
 * macros replace the default asset and icon locations.
 */
#include "app/GameFacts.h"

namespace pz::GameFacts {

AssetLocator::Search AssetSearch() {
#ifdef PLAZORA_ASSETS_FROM_BINARY
    return {kAssetsVariable, kName, PLAZORA_ASSETS_FROM_BINARY};
#else
    return {kAssetsVariable, kName, {}};
#endif
}

std::vector<std::filesystem::path> IconFiles(const std::filesystem::path& assetsDir) {
#ifdef PLAZORA_ICONS_FROM_ASSETS
    const std::filesystem::path installedIcons = assetsDir / PLAZORA_ICONS_FROM_ASSETS;
#else
    const std::filesystem::path installedIcons = assetsDir / ".." / "icons";
#endif
    // Without the macro, an assetsDir of /usr/share/plazora gives /usr/share/plazora/../icons for
    // the second path, which normalises to
    // /usr/share/icons/hicolor/128x128/apps/io.github.plazora.Plazora.png. Neither file is checked
    // for existence here.
    return {assetsDir.parent_path() / "data" / "icons" / "128x128.png",
            (installedIcons / "hicolor" / "128x128" / "apps" / (std::string(kAppId) + ".png"))
                .lexically_normal()};
}

FontRequest Fonts() {
    FontRequest request;
    request.families = {"DejaVu Sans"};
    request.fallbackFamily = "sans-serif";
    request.regularFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    request.boldFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    return request;
}

}  // namespace pz::GameFacts

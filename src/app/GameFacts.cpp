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
    const std::filesystem::path parent = assetsDir.parent_path();
    return {parent / "data" / "icons" / "128x128.png",
            parent / "icons" / "hicolor" / "128x128" / "apps" / (std::string(kAppId) + ".png")};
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

#include "app/GameFacts.h"

namespace pz::GameFacts {

AssetLocator::Search AssetSearch() {
#ifdef PLAZORA_ASSETS_FROM_BINARY
    return {kAssetsVariable, kName, PLAZORA_ASSETS_FROM_BINARY};
#else
    return {kAssetsVariable, kName, {}};
#endif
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

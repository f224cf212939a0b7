#pragma once

#include <string>

#include "platform/base/Assets.h"

namespace pz {

// Facts of this run the start-up knows and the About screen shows: the
// game's version and where its saves and settings live. Added to the assets
// by the start-up; a run without it (a test) shows the fields empty.
struct RunInfo : public DataAsset {
    static constexpr const char* kAssetPath = "Game/RunInfo";

    std::string version;
    std::string saveFile;
    std::string settingsFile;
};

}  // namespace pz

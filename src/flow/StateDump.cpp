#include "flow/StateDump.h"

#include <cmath>

#include "core/SharedGameData.h"
#include "platform/Engine.h"

namespace pz {

nlohmann::json StateDump::Build(Engine& engine) {
    nlohmann::json dump;
    dump["frame"] = engine.FrameCount();
    dump["time"] = std::round(engine.Time() * 1e9) / 1e9;  // no float noise in the output
    dump["objects"] = engine.GetScene().LiveObjectCount();
    dump["processes"] = engine.GetScheduler().Count();
    if (auto* data = engine.GetAssets().Load<SharedGameData>(SharedGameData::kAssetPath)) {
        dump["sharedGameData"] = data->ToJson();
    }
    return dump;
}

}  // namespace pz

/*
 * Builds a JSON snapshot of the running engine: general counters, the shared game data and the
 * state of the board. Build gathers the general values and passes the first grid it finds in the
 * scene to BoardJson. A section whose source is absent is left out rather than written as null, so
 * a reader must test for its key.
 */
#include "flow/StateDump.h"

#include <cmath>

#include "board/Grid.h"
#include "board/Tile.h"
#include "core/SharedGameData.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/SceneObject.h"

namespace pz {

namespace {

Grid* FindGrid(const Scene& scene) {
    for (const auto& root : scene.Roots()) {
        if (Grid* grid = root->GetComponentInChildren<Grid>()) {
            return grid;
        }
    }
    return nullptr;
}

nlohmann::json BoardJson(Engine& engine, const Grid& grid) {
    nlohmann::json board;
    nlohmann::json types = nlohmann::json::array();
    nlohmann::json points = nlohmann::json::array();
    const Camera* camera = Camera::Main(engine.GetScene());
    for (const Ref<Tile>& ref : grid.Tiles()) {
        const Tile* tile = ref.Get();
        // A reference without a tile is recorded as -1, so every entry keeps its position in
        // grid.Tiles().
        types.push_back(tile ? tile->GetBlockType() : -1);
        if (camera != nullptr && tile != nullptr) {
            // The centre of the tile's top face, where a click places.
            glm::vec3 top = tile->GetTransform().WorldPosition();
            top.y = 0.0f;
            const glm::vec3 screen = camera->WorldToScreenPoint(top);
            // Keeps one decimal: 123.456 is scaled to 1234.56, rounded to 1235 and stored as
            // 123.5.
            points.push_back({std::round(screen.x * 10.0) / 10.0, std::round(screen.y * 10.0) / 10.0});
        }
    }
    board["tiles"] = types;
    board["nextBlocks"] = grid.NextBlockTypes();
    board["isInitialized"] = grid.IsInitialized();
    board["isNextTileReady"] = grid.IsNextTileReady();
    board["isMergeProcessComplete"] = grid.IsMergeProcessComplete();
    board["mergeIterations"] = grid.MergeIterations();
    // Without a main camera nothing was projected, so the key is omitted instead of holding an
    // empty list.
    if (camera != nullptr) {
        board["tileScreenPoints"] = points;
    }
    return board;
}

}  // namespace

nlohmann::json StateDump::Build(Engine& engine) {
    nlohmann::json dump;
    dump["frame"] = engine.FrameCount();
    // Keeps nine decimals: 0.30000000000000004 is stored as 0.3.
    dump["time"] = std::round(engine.Time() * 1e9) / 1e9;  // no float noise in the output
    dump["objects"] = engine.GetScene().LiveObjectCount();
    dump["processes"] = engine.GetScheduler().Count();
    if (auto* data = engine.GetAssets().Load<SharedGameData>(SharedGameData::kAssetPath)) {
        dump["sharedGameData"] = data->ToJson();
    }
    if (const Grid* grid = FindGrid(engine.GetScene())) {
        dump["grid"] = BoardJson(engine, *grid);
    }
    return dump;
}

}  // namespace pz

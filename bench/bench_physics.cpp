// What the physics world costs per frame on a full board: 25 static tiles,
// 25 landed buildings resting on them as static colliders, 3 kinematic queue
// buildings growing in, and one building falling; plus the pointer ray the
// board casts every frame against the tiles.

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "platform/base/Console.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"

namespace {

// The two layers differ so that the pointer ray can ask for tiles alone, though buildings stand on
// them.
constexpr int kTileLayer = 8;
constexpr int kBuildingLayer = 9;

// Member order matters: the console holds on to both streams and the engine is given the console,
// so each is built before its user and destroyed after it.
struct Board {
    std::ostringstream out;
    std::ostringstream err;
    pz::Console console{out, err};
    pz::Engine engine{console, pz::EngineOptions{}};
    pz::SceneObject* faller = nullptr;

    Board() {
        pz::Scene& scene = engine.GetScene();
        for (int x = 0; x < 5; ++x) {
            for (int z = 0; z < 5; ++z) {
                const glm::vec3 at{static_cast<float>(x), 0.0f, static_cast<float>(z)};
                pz::SceneObject& tile = scene.CreateObject("tile");
                tile.SetLayer(kTileLayer);
                tile.GetTransform().SetLocalPosition(at);
                tile.AddComponent<pz::BoxCollider>().size = {0.96f, 0.2f, 0.96f};
                pz::SceneObject& building = scene.CreateObject("building");
                building.SetLayer(kBuildingLayer);
                // With boxes centred on their objects, a building spans y 0.1 to 0.9 (0.5 ± 0.4),
                // so its base just touches the tile's top at 0.1 (half of 0.2).
                building.GetTransform().SetLocalPosition(at + glm::vec3(0, 0.5f, 0));
                building.AddComponent<pz::BoxCollider>().size = {0.8f, 0.8f, 0.8f};
            }
        }
        for (int i = 0; i < 3; ++i) {
            pz::SceneObject& queued = scene.CreateObject("queued");
            queued.SetLayer(kBuildingLayer);
            queued.GetTransform().SetLocalPosition({6.0f, 0.5f, static_cast<float>(i)});
            queued.AddComponent<pz::BoxCollider>();
            // Kinematic bodies ignore gravity, so the queue stays in place with nothing under it.
            queued.AddComponent<pz::RigidBody>().SetKinematic(true);
        }
        faller = &scene.CreateObject("faller");
        faller->GetTransform().SetLocalPosition({2.0f, 50.0f, 2.0f});
        faller->AddComponent<pz::BoxCollider>();
        faller->AddComponent<pz::RigidBody>();
        // One frame runs here, before either benchmark starts timing, so first-frame work stays
        // out of the figures.
        engine.RunFrame(1.0 / 60.0);
    }
};

void BM_PhysicsStepFullBoard(benchmark::State& state) {
    Board board;
    pz::Physics& physics = board.engine.GetPhysics();
    float grow = 0.0f;
    for (auto _ : state) {
        // The scale climbs by 0.02 a step to about 1, then drops to 0 and starts over.
        grow = grow >= 1.0f ? 0.0f : grow + 0.02f;  // queue buildings rescale every frame
        for (const auto& root : board.engine.GetScene().Roots()) {
            if (root->Name() == "queued") {
                root->GetTransform().SetLocalScale(glm::vec3(grow));
            }
        }
        if (board.faller->GetTransform().WorldPosition().y < 1.0f) {
            board.faller->GetTransform().SetLocalPosition({2.0f, 50.0f, 2.0f});
        }
        // The physics is stepped directly, not through RunFrame, so the rest of an engine frame is
        // not measured.
        physics.Step(pz::Physics::kFixedStep);
    }
}
BENCHMARK(BM_PhysicsStepFullBoard);

void BM_PointerRayFullBoard(benchmark::State& state) {
    Board board;
    pz::Physics& physics = board.engine.GetPhysics();
    const glm::vec3 origin{12.0f, 10.0f, 12.0f};
    // Not normalised: the vector runs from the origin to a point inside the tile at (2, 2). On its
    // way down it meets y = 0.9 near x 3.17, z 2.63, the top of the building at (3, 3), so the
    // layer argument decides what is hit.
    const glm::vec3 direction = glm::vec3(2.3f, 0.0f, 1.7f) - origin;
    for (auto _ : state) {
        benchmark::DoNotOptimize(physics.Raycast(origin, direction, kTileLayer));
    }
}
BENCHMARK(BM_PointerRayFullBoard);

}  // namespace

BENCHMARK_MAIN();

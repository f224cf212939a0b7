/*
 * Gives board tests a grid and the means to play on it. SetUp attaches the store, seeds the
 * weighted randomizer, registers the content and starts a recorder for the board's events; a test
 * then makes its grid with RestoredGrid, or with CreateGrid and its own Load call. The other grid
 * helpers need that first, as grid starts out null. ClickTile and PlayTurn go through the input
 * and the camera, and the waiting helpers run frames up to a limit.
 */
#pragma once

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "board/Building.h"
#include "board/Grid.h"
#include "board/PlacementParticle.h"
#include "board/Tile.h"
#include "board/WeightedRandomizer.h"
#include "content/BoardTemplates.h"
#include "content/GameEvents.h"
#include "content/StartScene.h"
#include "core/GameEvent.h"
#include "core/GameState.h"
#include "core/Logger.h"
#include "core/SharedGameData.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/store/KeyValueStore.h"
#include "support/TestEngine.h"

namespace pz::test {

// Records what the board announces, with the score popups' arguments.
class EventRecorder : public Entity {
    PZ_ENTITY(EventRecorder)

  public:
    struct Popup {
        int tileX;
        int tileY;
        int score;
        int iterations;
    };
    std::map<std::string, int> counts;
    std::vector<Popup> popups;
    std::vector<std::string> order;

  protected:
    // An event is counted only if it has an entry here and its name is in the list SetUp gives the
    // recorder.
    const HandlerTable& Handlers() const override {
        static const HandlerTable table = HandlerTable::Of<EventRecorder>({
            {"OnBuildingPlaced", &EventRecorder::OnBuildingPlaced},
            {"OnBuildingCreated", &EventRecorder::OnBuildingCreated},
            {"OnBuildingMerged", &EventRecorder::OnBuildingMerged},
            {"OnScoreChanged", &EventRecorder::OnScoreChanged},
            {"OnGetNewJoker", &EventRecorder::OnGetNewJoker},
            {"OnGameOver", &EventRecorder::OnGameOver},
            {"OnShowAdditionalScore", &EventRecorder::OnShowAdditionalScore},
        });
        return table;
    }

  private:
    void Count(const std::string& name) {
        ++counts[name];
        order.push_back(name);
    }
    void OnBuildingPlaced() { Count("OnBuildingPlaced"); }
    void OnBuildingCreated() { Count("OnBuildingCreated"); }
    void OnBuildingMerged() { Count("OnBuildingMerged"); }
    void OnScoreChanged() { Count("OnScoreChanged"); }
    void OnGetNewJoker() { Count("OnGetNewJoker"); }
    void OnGameOver() { Count("OnGameOver"); }
    void OnShowAdditionalScore() {
        Count("OnShowAdditionalScore");
        const Tile* tile = EventManager()->ComponentArg<Tile>(0);
        popups.push_back({tile ? tile->x : -1, tile ? tile->y : -1, EventManager()->IntArg(1),
                          EventManager()->IntArg(2)});
    }
};

// A headless board with the game's real templates, physics and ray cast,
// seen by an isometric camera of the test's own, on an in-memory store.
class BoardFixture : public ::testing::Test {
  protected:
    static constexpr int kBoard = 25;
    static constexpr int kEmpty = -1;

    TestEngine t;
    KeyValueStore store;
    Grid* grid = nullptr;
    EventRecorder* recorder = nullptr;
    SharedGameData* data = nullptr;

    void SetUp() override {
        GameState::Attach(&store);
        Logger::SetConsole(&t.console);
        // A fixed seed makes the weighted draws repeat from run to run. The engine's own random
        // source is seeded separately, in the tests that need a certain draw.
        WeightedRandomizer<int>::Seed(2024);
        StartScene::RegisterContent(t.engine);
        StartScene::BuildEventManager(t.engine);
        data = t.engine.GetAssets().Load<SharedGameData>(SharedGameData::kAssetPath);
        ResetSharedData();
        BuildCamera();
        SceneObject& recorderObject = t.GetScene().CreateObject("Recorder");
        recorder = &recorderObject.AddComponent<EventRecorder>();
        recorder->listeningEvents = GameEvents::List(
            t.engine.GetAssets(),
            {"OnBuildingPlaced", "OnBuildingCreated", "OnBuildingMerged", "OnScoreChanged",
             "OnGetNewJoker", "OnGameOver", "OnShowAdditionalScore"});
        recorder->Init();
    }

    // The static pointers would otherwise outlive the store and the console, which go with the
    // fixture.
    void TearDown() override {
        GameState::Attach(nullptr);
        Logger::SetConsole(nullptr);
    }

    // Starts from a high-score game with no points or cards. mergeScore is left alone, so Score
    // reads the asset's values unless a test overwrites them.
    void ResetSharedData() {
        data->gameAction = GameAction::HighscoreGame;
        data->isRunning = true;
        data->populationScore = 0;
        data->highestBuilding = 0;
        data->currentJokerPoints = 0;
        data->jokerPointLimit = 250;
        data->currentJokerCards = 0;
    }

    void BuildCamera() {
        SceneObject& rig = t.GetScene().CreateObject("TestCamera");
        Camera& camera = rig.AddComponent<Camera>();
        camera.isMain = true;
        camera.orthographic = true;
        camera.orthographicSize = 4.0f;
        const glm::vec3 target{1.5f, 0.0f, 2.0f};
        const glm::vec3 direction = glm::normalize(glm::vec3(1.0f, -0.8f, 1.0f));
        // With an orthographic view the 30 units back do not change the size of anything; they
        // only put the camera well behind the point it looks at.
        rig.GetTransform().SetLocalPosition(target - direction * 30.0f);
        rig.GetTransform().SetLocalRotation(
            glm::quatLookAt(direction, glm::vec3(0.0f, 1.0f, 0.0f)));
    }

    // A grid from its template, created the way the level creates it.
    Grid& CreateGrid() {
        SceneObject& object =
            t.GetScene().Instantiate(t.engine.GetTemplates().Get("Grid"), nullptr, true);
        grid = object.GetComponent<Grid>();
        grid->Init();
        return *grid;
    }

    // Writes a saved board: `tiles` in tile order (x outer, y inner).
    void StoreBoard(const std::vector<int>& tiles, const std::vector<int>& queue) {
        // The index splits into x and y: 7 gives "Tile_1_2". A list with fewer than 25 entries
        // throws at the first missing one.
        for (int i = 0; i < kBoard; ++i) {
            GameState::SaveBlockType("Tile_" + std::to_string(i / 5) + "_" + std::to_string(i % 5),
                                     tiles.at(i));
        }
        GameState::SaveNextBlocks(queue);
    }

    // Restores `tiles` and `queue` and waits until the board takes clicks.
    Grid& RestoredGrid(const std::vector<int>& tiles, const std::vector<int>& queue) {
        StoreBoard(tiles, queue);
        CreateGrid().Load(false);
        // EXPECT rather than ASSERT, since ASSERT returns without a value and this method has to
        // return the grid.
        EXPECT_TRUE(RunUntilReady()) << "restored board never became ready";
        return *grid;
    }

    // Looks before it steps, so a board that is ready already costs no frame. Gives false after
    // maxFrames frames without success.
    bool RunUntilReady(int maxFrames = 2000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (grid->IsGridReady() && QueueAtRest()) {
                return true;
            }
            t.Frames(1);
        }
        return false;
    }

    // Every building has landed and the turn's save has run.
    bool QueueAtRest() {
        for (const Ref<Tile>& tile : grid->Tiles()) {
            const Building* b = tile.Get() ? tile.Get()->GetBuilding() : nullptr;
            if (b != nullptr && !b->isPlaced) {
                return false;
            }
        }
        return t.engine.GetScheduler().Count() == 0 || grid->IsGridReady();
    }

    glm::vec2 TileScreenPoint(int x, int y) {
        const Tile* tile = grid->TileAt(x, y);
        glm::vec3 top = tile->GetTransform().WorldPosition();
        top.y = 0.0f;
        const glm::vec3 screen = Camera::Main(t.GetScene())->WorldToScreenPoint(top);
        return {screen.x, screen.y};
    }

    // A real click: pointer moved there, pressed for a frame, released.
    void ClickTile(int x, int y) {
        Input& input = t.engine.GetInput();
        input.MovePointer(TileScreenPoint(x, y));
        input.PressPointer();
        // Press and release each get a frame of their own; without the frame between, both would
        // fall into the same one.
        t.Frames(1);
        input.ReleasePointer();
        t.Frames(1);
    }

    // Clicks and waits for the whole turn, save included.
    void PlayTurn(int x, int y) {
        ClickTile(x, y);
        // Stops as soon as the turn is over; the limit turns a stuck turn into a failure instead
        // of an endless loop. The ASSERT below leaves only this method, so the calling test still
        // goes on.
        for (int i = 0; i < 3000 && !TurnFinished(); ++i) {
            t.Frames(1);
        }
        ASSERT_TRUE(TurnFinished()) << "turn at " << x << "," << y << " never finished";
    }

    // Needs the grid's two flags and an empty scheduler together, so a process that a test starts
    // besides the grid's own keeps a turn from counting as finished.
    bool TurnFinished() {
        return grid->IsNextTileReady() && grid->IsMergeProcessComplete() && !TurnProcessesRunning();
    }
    // The grid's own processes (turn, merge, queue) are all that run here.
    bool TurnProcessesRunning() { return t.engine.GetScheduler().Count() > 0; }

    std::vector<int> BoardTypes() const {
        std::vector<int> types;
        for (const Ref<Tile>& tile : grid->Tiles()) {
            // -2 sets a removed tile apart from an empty one, which is -1.
            types.push_back(tile.Get() ? tile.Get()->GetBlockType() : -2);
        }
        return types;
    }

    // Reads the keys StoreBoard writes, in the same order, so a test can compare the result with
    // BoardTypes directly.
    std::vector<int> StoredBoard() const {
        std::vector<int> types;
        for (int i = 0; i < kBoard; ++i) {
            types.push_back(GameState::LoadBlockType("Tile_" + std::to_string(i / 5) + "_" +
                                                     std::to_string(i % 5)));
        }
        return types;
    }

    // The inverse of the / 5 and % 5 split: (2, 3) gives 13, and 13 / 5 = 2, 13 % 5 = 3.
    // Coordinates outside 0 to 4 aren't checked.
    static int Index(int x, int y) { return x * 5 + y; }

    static std::vector<int> EmptyBoard() { return std::vector<int>(kBoard, kEmpty); }

    // A type without a score throws here, so callers skip empty tiles first.
    int Score(int type) const { return data->mergeScore.at(type); }
};

}  // namespace pz::test

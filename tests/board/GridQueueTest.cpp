#include "board/BoardFixture.h"

namespace pz::test {
namespace {

using GridQueueTest = BoardFixture;

float ScaleOf(const SceneObject* object) {
    return object->GetTransform().LocalScale().x;
}

TEST_F(GridQueueTest, GrowInShowsItsTenFrameSequence) {
    // The restore grows the saved head first; watch it frame by frame.
    StoreBoard(EmptyBoard(), {1, 2, 3});
    CreateGrid().Load(false);
    // The border fade takes half a second before anything grows.
    t.Seconds(0.5);
    for (int i = 0; i < 5 && grid->NextBlockTypes().empty(); ++i) {
        t.Frames(1);
    }
    ASSERT_EQ(grid->NextBlockTypes().size(), 1u);
    const SceneObject* head = t.GetScene().Find(grid->blocks[1].Get()->Name());
    ASSERT_NE(head, nullptr);
    // The head's first frame shows it at scale zero; then t = 0.25, 0.5, 0.75.
    std::vector<float> scales{ScaleOf(head)};
    for (int i = 0; i < 9; ++i) {
        t.Frames(1);
        scales.push_back(ScaleOf(head));
    }
    const std::vector<float> expected{0.0f,  0.3125f, 0.625f, 0.9375f, 1.25f,
                                      1.25f, 1.1875f, 1.125f, 1.0625f, 1.0f};
    ASSERT_EQ(scales.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(scales[i], expected[i], 1e-4f) << "frame " << i;
    }
}

TEST_F(GridQueueTest, RestoredQueueIsCreatedFrontToBackAndRests) {
    RestoredGrid(EmptyBoard(), {3, 1, 2});
    EXPECT_EQ(grid->NextBlockTypes(), (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(recorder->counts["OnBuildingCreated"], 3);
    t.Seconds(1.0);
    // Each entry sits on the queue surface beside the board at its depth.
    const std::vector<int> types = grid->NextBlockTypes();
    for (int i = 0; i < 3; ++i) {
        const SceneObject* entry = nullptr;
        for (const auto& child : grid->GetSceneObject().Children()) {
            if (const Building* b = child->GetComponent<Building>();
                b && std::abs(child->GetTransform().WorldPosition().z - (i + 1)) < 0.05f) {
                entry = child.get();
                EXPECT_EQ(b->type, types[i]);
            }
        }
        ASSERT_NE(entry, nullptr) << "no entry at depth " << i + 1;
        const glm::vec3 p = entry->GetTransform().WorldPosition();
        EXPECT_NEAR(p.x, -1.0f, 0.05f);
        EXPECT_NEAR(p.y, -0.5f, 0.03f) << "entry " << i << " did not settle on the surface";
    }
    // Landing beside the board is no placement.
    EXPECT_EQ(recorder->counts["OnBuildingPlaced"], 0);
}

TEST_F(GridQueueTest, AdvanceDropsTheHeadSlidesAndThenGrowsTheNewLast) {
    RestoredGrid(EmptyBoard(), {0, 1, 2});
    t.Seconds(1.0);
    recorder->counts.clear();
    ClickTile(2, 2);
    // The click frame started the queue process: the old head is gone at
    // the end of that frame, the two others have not moved yet.
    EXPECT_EQ(grid->NextBlockTypes().size(), 2u);
    EXPECT_EQ(grid->NextBlockTypes(), (std::vector<int>{1, 2}));
    t.Seconds(0.15);
    EXPECT_EQ(grid->NextBlockTypes().size(), 2u);
    EXPECT_EQ(recorder->counts["OnBuildingCreated"], 0);
    // 0.2 s wait plus a third of a second of slide, then the new entry.
    t.Seconds(0.4);
    ASSERT_EQ(grid->NextBlockTypes().size(), 3u);
    RunUntilReady();
    EXPECT_EQ(recorder->counts["OnBuildingCreated"], 1);
    const std::vector<int> queue = grid->NextBlockTypes();
    EXPECT_EQ(queue[0], 1);
    EXPECT_EQ(queue[1], 2);
}

TEST_F(GridQueueTest, JokerReplacesTheHeadAndTheNextClickPlacesIt) {
    RestoredGrid(EmptyBoard(), {0, 1, 2});
    GameEventManager* manager =
        t.GetScene().Find("GameEventManager")->GetComponent<GameEventManager>();
    manager->eventArgs = std::vector<EventArg>{std::int32_t{5}};
    GameEventManager::Raise(GameEvents::Get(t.engine.GetAssets(), "OnPlaceJokerBuilding"));
    EXPECT_FALSE(grid->IsNextTileReady());
    // A second joker while the first is on its way is refused quietly.
    manager->eventArgs = std::vector<EventArg>{std::int32_t{6}};
    GameEventManager::Raise(GameEvents::Get(t.engine.GetAssets(), "OnPlaceJokerBuilding"));
    EXPECT_EQ(t.err.str().find("ERROR"), std::string::npos);
    RunUntilReady();
    EXPECT_EQ(grid->NextBlockTypes(), (std::vector<int>{5, 1, 2}));
    // Entries outside the queue would show up as extra buildings.
    int queueObjects = 0;
    for (const auto& child : grid->GetSceneObject().Children()) {
        queueObjects += child->GetComponent<Building>() != nullptr ? 1 : 0;
    }
    EXPECT_EQ(queueObjects, 3);
    // Nothing is saved by the joker itself.
    EXPECT_EQ(GameState::LoadNextBlock(0), 0);
    PlayTurn(3, 3);
    EXPECT_EQ(grid->TileAt(3, 3)->GetBlockType(), 5);
}

}  // namespace
}  // namespace pz::test

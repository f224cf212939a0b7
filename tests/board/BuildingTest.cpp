/*
 * Checks one building at a time through its fall, landing and end: the shadow under it, what
 * counts as a placement, the dust of the landing and the drop when the board falls apart. Each
 * test restores a board first and then steps the engine for a chosen time, so the expected values
 * belong to exactly those waits.
 */
#include "board/BoardFixture.h"

namespace pz::test {
namespace {

using BuildingTest = BoardFixture;

TEST_F(BuildingTest, ShadowGrowsAsTheBuildingComesDown) {
    RestoredGrid(EmptyBoard(), {0, 0, 0});
    Tile& tile = *grid->TileAt(2, 2);
    ASSERT_TRUE(tile.AddBlock(*grid->blocks[4].Get()));
    Building& building = *tile.GetBuilding();
    SceneObject& shadow = *building.shadowObject.Get();
    EXPECT_EQ(shadow.Parent(), nullptr);  // detached while falling
    EXPECT_EQ(shadow.GetTransform().LocalScale(), glm::vec3(0.0f));
    EXPECT_NEAR(shadow.GetTransform().WorldPosition().y, 0.001f, 1e-6f);
    t.Frames(1);
    // The shadow's scale is (1 - d) * 0.2 with d cut to 0..1: nothing from one unit up, 0.15 at a
    // distance of 0.25, the full 0.2 on the ground.
    const float d = std::clamp(glm::distance(building.GetTransform().WorldPosition(),
                                             shadow.GetTransform().WorldPosition()),
                               0.0f, 1.0f);
    EXPECT_NEAR(shadow.GetTransform().LocalScale().x, (1.0f - d) * 0.2f, 1e-4f);
    EXPECT_GT(shadow.GetTransform().LocalScale().x, 0.0f);
    for (int i = 0; i < 120 && !building.isPlaced; ++i) {
        t.Frames(1);
    }
    ASSERT_TRUE(building.isPlaced);
    EXPECT_EQ(shadow.Parent(), &building.GetSceneObject());
    EXPECT_NEAR(shadow.GetTransform().LossyScale().x, 0.2f, 0.02f);
}

TEST_F(BuildingTest, FirstContactOffTheBoardIsNoPlacementEvenOnATileLater) {
    RestoredGrid(EmptyBoard(), {2, 0, 0});
    t.Seconds(1.0);  // the queue has landed on its deck
    recorder->counts.clear();
    // Lift the third queue building over a tile and let it drop there.
    SceneObject* entry = nullptr;
    // The queue's buildings are told apart by position; the third stands at z = 3.
    for (const auto& child : grid->GetSceneObject().Children()) {
        if (child->GetComponent<Building>() &&
            std::abs(child->GetTransform().WorldPosition().z - 3.0f) < 0.05f) {
            entry = child.get();
        }
    }
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->GetComponent<Building>()->isPlaced);
    // Kinematic while it is moved, so that physics does not pull it down; the frames around the
    // move let the engine take in each state before the next.
    entry->GetComponent<RigidBody>()->SetKinematic(true);
    t.Frames(1);
    entry->GetTransform().SetWorldPosition({3.0f, 0.3f, 3.0f});
    t.Frames(1);
    entry->GetComponent<RigidBody>()->SetKinematic(false);
    t.Seconds(1.0);
    EXPECT_NEAR(entry->GetTransform().WorldPosition().y, 0.0f, 0.03f);
    EXPECT_EQ(recorder->counts["OnBuildingPlaced"], 0);
    EXPECT_NE(entry->GetComponent<RigidBody>(), nullptr);
}

TEST_F(BuildingTest, PlacementParticleBurstsAndGoesAfterOneAndAHalfSeconds) {
    RestoredGrid(EmptyBoard(), {0, 0, 0});
    PlayTurn(1, 1);
    Building& building = *grid->TileAt(1, 1)->GetBuilding();
    PlacementParticle* dust = building.GetSceneObject().GetComponentInChildren<PlacementParticle>();
    ASSERT_NE(dust, nullptr);
    EXPECT_EQ(dust->GetSceneObject().Name(), "PlacementParticle");
    EXPECT_EQ(dust->particles.Get()->PlayCount(), 1);
    t.Seconds(1.6);
    EXPECT_EQ(building.GetSceneObject().GetComponentInChildren<PlacementParticle>(), nullptr);
}

TEST_F(BuildingTest, FallAwayDropsBuildingsAndRemovesTilesAfterThreeSeconds) {
    std::vector<int> board = EmptyBoard();
    board[Index(0, 0)] = 1;
    RestoredGrid(board, {0, 0, 0});
    Building& building = *grid->TileAt(0, 0)->GetBuilding();
    const float startY = building.GetTransform().WorldPosition().y;
    grid->LetBlocksFallDown();
    EXPECT_FALSE(grid->nextBuildingHighlight.Get()->GetSceneObject().ActiveSelf());
    t.Seconds(0.9);
    EXPECT_NEAR(building.GetTransform().WorldPosition().y, startY, 1e-4f);
    t.Seconds(1.0);
    // This is 1.9 s after the call. The building hung still until at least 0.9 s, so it covered
    // the 4.5 units in a second at most.
    EXPECT_NEAR(building.GetTransform().WorldPosition().y, startY - 4.5f, 0.2f);
    t.Seconds(1.2);
    // After 3.1 s the reference is still set but leads nowhere, which shows that the tile was
    // removed, not that it was never assigned.
    EXPECT_TRUE(grid->Tiles()[0].IsSet());
    EXPECT_EQ(grid->Tiles()[0].Get(), nullptr);
    EXPECT_EQ(grid->Tiles()[24].Get(), nullptr);  // empty tiles go too
}

}  // namespace
}  // namespace pz::test

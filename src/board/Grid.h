#pragma once

#include <span>
#include <vector>

#include "board/RuleBook.h"
#include "core/Entity.h"
#include "core/GameState.h"
#include "platform/scene/Process.h"
#include "platform/scene/Ref.h"

namespace pz {

class AudioSource;
class Building;
class ParticleSystem;
class PlacementPreview;
class SpriteRenderer;
class Tile;

// The board: 5 x 5 tiles, the queue of the next three buildings beside it,
// placement, merging, scores, jokers, and the board's build-up, restore and
// save. It animates what the rule book (board/RuleBook.h) decides.
class Grid : public Entity {
    PZ_ENTITY(Grid)

  public:
    static constexpr int TILE_LAYER = 9;
    static constexpr float QUEUE_X = -1.0f;
    static constexpr float QUEUE_Y = 0.1f;
    static constexpr int QUEUE_LENGTH = 3;
    static constexpr int STARTING_BLOCKS = 8;
    static constexpr int MAX_MERGE_TYPE = RuleBook::kTopType;

    // Set on the template.
    std::vector<Ref<SceneObject>> blocks;  // building templates by type
    Ref<SceneObject> tileTemplate;
    Ref<SpriteRenderer> nextBuildingHighlight;
    std::vector<Ref<ParticleSystem>> nextBuildingParticles;
    Ref<SpriteRenderer> border;
    Ref<PlacementPreview> preview;
    Ref<AudioSource> refusalSound;  // a click on a taken tile

    // Builds a new board or restores the saved one; returns at once.
    void Load(bool isNewGame);
    void CreateTiles();
    void SetupNeighbors();
    bool IsGridReady();
    // The end of a level: every building falls away, the tiles go after 3 s.
    void LetBlocksFallDown();

    Process OnCreateNextBlock();
    Process OnCreateStartingBlocks();
    Process MergeBlocks(Ref<Tile> tile);

    const std::vector<Ref<Tile>>& Tiles() const { return tiles; }
    Tile* TileAt(int x, int y) const;
    // The building types of the queue, head first (-1 for a missing entry).
    std::vector<int> NextBlockTypes() const;
    // The building type on each tile, as the rule book reads the board.
    RuleBook::Board BoardTypes() const;
    PlacementPreview* Preview() const;
    bool IsInitialized() const { return isInitialized; }
    // The player does not want to watch the build-up or the restore: its
    // pauses and the border's fade end at once. The same buildings come, in
    // the same order, drawn from the same random numbers.
    void SkipBuildUp() { skipBuildUp_ = true; }
    bool IsNextTileReady() const { return isNextTileReady; }
    bool IsMergeProcessComplete() const { return isMergeProcessComplete; }
    int MergeIterations() const { return mergeIterations; }
    bool IsJokerReplacementRunning() const { return isJokerReplacementRunning; }
    // From a placement until its turn is saved, once both the chain and the
    // queue's advance have ended.
    bool IsTurnRunning() const { return isTurnRunning; }

    void VisitReferences(ReferenceVisitor& visitor) override;

  protected:
    const HandlerTable& Handlers() const override;
    void Update() override;

    void OnLeftMouseClick();
    void OnPlaceJokerBuilding();

  private:
    void SetupNextBlockWeights();
    std::vector<Ref<Tile>> PickStartTiles() const;
    // Builds a drawn building on `tile` and scores it; false without a tile.
    bool PlaceStartingBlock(Tile* tile);
    std::vector<Ref<Tile>> GroupAt(const Tile& tile) const;
    // A click on a taken tile: a soft sound and a shake, nothing more.
    void RefusePlacement(Tile& tile);
    // Builds the queue's head on `tile` and scores it; false if it cannot.
    bool PlaceBuilding(Tile* tile);
    Process PlaceBuildingProcess(Ref<Tile> tile);
    Process OnCreateJokerBuildingProcess(int blockType);
    Process Load();
    Process createBlock(Ref<SceneObject> nextBlock);
    Process FadeInBorder();

    Ref<SceneObject> CreateQueueEntry(int type, int depth);
    int DrawBlockType() const;
    SceneObject* BlockTemplate(int type) const;
    bool IsFreeTileAvailable() const;
    void SetHighestBuilding();
    void SetScores(int scoreToAdd);
    void SetJoker(int scoreToAdd);
    void SetNewPointLimit();
    void ShowAdditionalScore(Tile& tile, int score, int iterations);
    void EndGameIfFull();
    void SaveGameState();
    // Builds the saved building on `tile`; false if it had none.
    bool RestoreBlock(Tile* tile);
    int RestoredBlockType(const Tile& tile) const;
    int RestoredNextBlock(int nr) const;
    float RandomPause();
    // A pause of the build-up: its end in game time, and whether it is
    // over (at once when the build-up is skipped).
    double PauseEnd();
    bool BuildUpPauseOver(double end) const;
    std::span<const int> ScoreTable() const;
    int MergeScore(int type) const;

    std::vector<Ref<Tile>> tiles;
    std::vector<int> nextBlockWeights;
    std::vector<Ref<SceneObject>> nextBlocks;
    bool isInitialized = false;
    bool skipBuildUp_ = false;
    bool isNextTileReady = false;
    bool isMergeProcessComplete = true;
    int mergeIterations = 0;
    bool isJokerReplacementRunning = false;
    bool isTurnRunning = false;
    // This game's counts for the best games, restored with a continued game.
    GameState::GameCounts gameCounts;
    double playSeconds = 0.0;  // of this game, the part before this run included
    bool isGameRecorded = false;
};

}  // namespace pz

/*
 * Runs the puzzle board: it builds the tiles, fills them for a new or saved game, turns clicks
 * into placements, resolves merges and writes the save. Work that spans frames lives in processes,
 * and flags such as isInitialized, isTurnRunning and isMergeProcessComplete tell the rest of the
 * code when the board may be touched. A click goes from Update through an event to
 * OnLeftMouseClick, then PlaceBuildingProcess, which places, merges, waits for the queue and
 * saves, in that order. RuleBook decides what merges and what it scores, while the grid applies
 * the result to tiles and shared data.
 */
#include "board/Grid.h"

#include <algorithm>
#include <ctime>

#include "board/Building.h"
#include "board/MathParabola.h"
#include "board/PlacementPreview.h"
#include "board/Tile.h"
#include "core/AnimationSettings.h"
#include "core/GameState.h"
#include "core/SharedGameData.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/store/KeyValueStore.h"

namespace pz {

namespace {
// Distance in the tile list between two tiles whose x differs by one. It matches the list only
// while CreateTiles makes five tiles for each x, so it is tied to gridSizeZ.
constexpr int kRowLength = 5;
// As the scheduler's: a float duration would otherwise end a frame late.
constexpr double kPauseSlack = 1e-6;
constexpr int kJokerLimitStep = 250;
constexpr int kJokerLimitMax = 1000;
// With kMergeLift, shapes the flight of merging buildings: they arc towards a point 0.2 above the
// played tile.
constexpr float kMergeArcHeight = 0.2f;
const glm::vec3 kMergeLift{0.0f, 0.2f, 0.0f};

glm::vec4 WithAlpha(glm::vec4 color, float alpha) {
    color.a = alpha;
    return color;
}
}  // namespace

const HandlerTable& Grid::Handlers() const {
    // Built on the first call and shared by every Grid, so it holds member functions and no state
    // of one board.
    static const HandlerTable table = HandlerTable::Of<Grid>({
        {"OnLeftMouseClick", &Grid::OnLeftMouseClick},
        {"OnPlaceJokerBuilding", &Grid::OnPlaceJokerBuilding},
    });
    return table;
}

PZ_REFERENCES(Grid, Entity, blocks, tileTemplate, nextBuildingHighlight, nextBuildingParticles,
              border, preview, refusalSound, tiles, nextBlocks)

// ---- Build-up and restore -------------------------------------------------

void Grid::Load(bool isNewGame) {
    // These flags keep IsGridReady false until the process started below has finished its
    // build-up. isMergeProcessComplete starts true because no merge is under way.
    isInitialized = false;
    isNextTileReady = false;
    isMergeProcessComplete = true;
    isTurnRunning = false;
    if (SpriteRenderer* highlight = nextBuildingHighlight.Get()) {
        highlight->SetColor({1.0f, 1.0f, 1.0f, 0.0f});
    }
    for (const Ref<ParticleSystem>& particles : nextBuildingParticles) {
        if (ParticleSystem* system = particles.Get()) {
            system->GetSceneObject().SetActive(false);
        }
    }
    nextBlocks.clear();
    if (SpriteRenderer* outline = border.Get()) {
        outline->SetColor({1.0f, 1.0f, 1.0f, 0.0f});
    }
    // The order matters from here: SetupNeighbors works on the list CreateTiles fills, and the
    // process for a new game spreads its starting tiles by those neighbors.
    SetupNextBlockWeights();
    CreateTiles();
    SetupNeighbors();
    if (isNewGame) {
        StartProcess(OnCreateStartingBlocks());
    } else {
        // The overload without arguments is the process that restores a save, so this is no
        // recursion.
        StartProcess(Load());
    }
}

void Grid::CreateTiles() {
    tiles.clear();
    SceneObject* source = tileTemplate.Get();
    if (source == nullptr || sharedGameData == nullptr) {
        return;
    }
    // x is the outer loop, so tile (x, y) lands at index x * gridSizeZ + y. SetupNeighbors depends
    // on this order. A tile's y is the world's z.
    for (int x = 0; x < sharedGameData->gridSizeX; ++x) {
        for (int y = 0; y < sharedGameData->gridSizeZ; ++y) {
            SceneObject& clone = GetEngine().GetScene().Instantiate(*source, nullptr, true);
            clone.GetTransform().SetWorldPosition(
                {static_cast<float>(x), 0.0f, static_cast<float>(y)});
            // The identity rotation: glm takes w first.
            clone.GetTransform().SetWorldRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
            clone.SetParent(&GetSceneObject(), true);
            Tile* tile = clone.GetComponent<Tile>();
            if (tile == nullptr) {
                continue;
            }
            tile->Init(x, y);
            tiles.emplace_back(tile);
        }
    }
}

// Finds neighbors by index arithmetic on a 5 by 5 board. Tile (1, 2) is at index 7 and gets 12, 6,
// 2 and 8. The tests on x and y stop a step from wrapping into the next row: index 4 is (0, 4),
// and 5 is (1, 0), which is not beside it.
void Grid::SetupNeighbors() {
    const int count = static_cast<int>(tiles.size());
    for (int i = 0; i < count; ++i) {
        Tile* tile = tiles[i].Get();
        if (tile == nullptr) {
            continue;
        }
        std::vector<Ref<Tile>> neighbors;
        // The range check covers a list shorter than the full board, where a computed index can
        // lie past the end.
        const auto add = [&](int index) {
            if (index >= 0 && index < count) {
                neighbors.push_back(tiles[index]);
            }
        };
        if (tile->x <= 3)
            add(i + kRowLength);
        if (tile->y >= 1)
            add(i - 1);
        if (tile->x >= 1)
            add(i - kRowLength);
        if (tile->y <= 3)
            add(i + 1);
        tile->SetNeighbors(std::move(neighbors));
    }
}

// Picks random tiles of which no two are neighbors, by striking each pick and its neighbors from
// the candidates. Raw pointers are fine inside, as nothing waits here, but the result is refs
// because the caller keeps it across waits.
std::vector<Ref<Tile>> Grid::PickStartTiles() const {
    std::vector<Tile*> candidates;
    for (const Ref<Tile>& tile : tiles) {
        if (tile.Get() != nullptr) {
            candidates.push_back(tile.Get());
        }
    }
    std::vector<Ref<Tile>> startTiles;
    // Seven well-spread picks can use up every candidate; the board then
    // starts with the tiles picked so far.
    while (startTiles.size() < STARTING_BLOCKS && !candidates.empty()) {
        // The result is used directly as an index, so this relies on the upper end being excluded.
        const int i = GetEngine().GetRandom().Range(0, static_cast<int>(candidates.size()));
        Tile* pick = candidates[i];
        startTiles.emplace_back(pick);
        candidates.erase(candidates.begin() + i);
        // A pick at (2, 2) also strikes (3, 2), (2, 1), (1, 2) and (2, 3). Neighbors struck by an
        // earlier pick are simply not found.
        for (const Ref<Tile>& neighbor : pick->GetNeighbors()) {
            auto it = std::find(candidates.begin(), candidates.end(), neighbor.Get());
            if (it != candidates.end()) {
                candidates.erase(it);
            }
        }
    }
    return startTiles;
}

// Raw pointers in a process live only between two waits: what they point
// at may be gone when it resumes.
Process Grid::OnCreateStartingBlocks() {
    gameCounts = {};
    playSeconds = 0.0;
    isGameRecorded = false;
    const std::vector<Ref<Tile>> startTiles = PickStartTiles();
    co_await FadeInBorder();
    // PauseEnd runs once, as the loop's initializer, so each pause costs one random draw however
    // many frames it lasts, and also when a skip ends it at once.
    for (const double end = PauseEnd(); !BuildUpPauseOver(end);) {
        co_await NextFrame{};
    }
    for (const Ref<Tile>& tile : startTiles) {
        if (PlaceStartingBlock(tile.Get())) {
            for (const double end = PauseEnd(); !BuildUpPauseOver(end);) {
                co_await NextFrame{};
            }
        }
    }
    co_await OnCreateNextBlock();
    // Saved before isInitialized opens the board to clicks, so the stored starting position has no
    // turn mixed into it.
    SaveGameState();
    isInitialized = true;
}

bool Grid::PlaceStartingBlock(Tile* tile) {
    if (tile == nullptr) {
        return false;
    }
    // Starting buildings score like placed ones and can earn jokers, but they never merge here.
    // The event follows SetScores so that its listeners find the new total.
    const int type = DrawBlockType();
    if (SceneObject* source = BlockTemplate(type)) {
        tile->AddBlock(*source);
    }
    ShowAdditionalScore(*tile, MergeScore(type), 1);
    SetScores(MergeScore(type));
    RaiseEvent(EventManager() ? EventManager()->OnScoreChanged : nullptr);
    return true;
}

// Rebuilds the board and the queue from the save. Unlike a new game's buildings, restored ones add
// no score. Only tiles that held something cause a pause, so an empty tile takes no time and no
// random draw.
Process Grid::Load() {
    gameCounts = GameState::LoadGameCounts();
    playSeconds = gameCounts.seconds;
    isGameRecorded = false;
    co_await FadeInBorder();
    for (const Ref<Tile>& tile : tiles) {
        if (RestoreBlock(tile.Get())) {
            for (const double end = PauseEnd(); !BuildUpPauseOver(end);) {
                co_await NextFrame{};
            }
        }
    }
    // Waiting for each entry before creating the next fills the queue in its saved order. Saved
    // entries count from 0, positions in the queue from 1.
    for (int nr = 0; nr < QUEUE_LENGTH; ++nr) {
        if (const Ref<SceneObject> entry = CreateQueueEntry(RestoredNextBlock(nr), nr + 1)) {
            nextBlocks.push_back(entry);
            co_await createBlock(entry);
        }
    }
    isInitialized = true;
    isNextTileReady = true;
    isMergeProcessComplete = true;
}

bool Grid::RestoreBlock(Tile* tile) {
    // -1 stands for a missing tile, an empty one, or one whose saved type was rejected. The caller
    // pauses only on true.
    const int type = tile ? RestoredBlockType(*tile) : -1;
    if (type == -1) {
        return false;
    }
    if (SceneObject* source = BlockTemplate(type)) {
        tile->AddBlock(*source);
    }
    return true;
}

int Grid::RestoredBlockType(const Tile& tile) const {
    // The tile object's name is the key of the lookup. An empty tile passes through as -1 without
    // a log line; only a type that has no template is reported.
    const int type = GameState::LoadBlockType(tile.GetSceneObject().Name());
    if (type == -1 || BlockTemplate(type) != nullptr) {
        return type;
    }
    Logger::Log("Damaged save: " + GameState::BlockTypeKey(tile.GetSceneObject().Name()) +
                    " holds building type " + std::to_string(type) +
                    ", which does not exist; the tile stays empty",
                LogLevel::ERROR);
    return -1;
}

int Grid::RestoredNextBlock(int nr) const {
    const int type = GameState::LoadNextBlock(nr);
    if (BlockTemplate(type) != nullptr) {
        return type;
    }
    Logger::Log("Damaged save: " + GameState::NextBlockKey(nr) + " holds building type " +
                    std::to_string(type) + ", which does not exist; using type 0",
                LogLevel::ERROR);
    return 0;
}

float Grid::RandomPause() {
    // Drawn at every speed, so that the draws after it stay the same.
    const float pause =
        GetEngine().GetRandom().Range(AnimationSettings::STARTING_BLOCK_CREATION_TIMEOUT_MIN,
                                      AnimationSettings::STARTING_BLOCK_CREATION_TIMEOUT_MAX);
    // At speed 2 a drawn pause of 0.4 seconds becomes 0.2. The draw itself is the same at both
    // speeds.
    return pause / AnimationSettings::Speed(Context());
}

// The build-up's pauses are waited frame by frame, so that a skip can end
// one; they end on the frame WaitSeconds would end them. The pause is drawn
// either way: a skip changes how long the build-up takes, never what it
// draws.
double Grid::PauseEnd() {
    return GetEngine().Time() + RandomPause();
}

bool Grid::BuildUpPauseOver(double end) const {
    // The slack forgives rounding: an end at 2.0000005 counts as reached on a frame at 2.0, rather
    // than one frame later.
    return skipBuildUp_ || GetEngine().Time() + kPauseSlack >= end;
}

// ---- Animations -----------------------------------------------------------

Process Grid::FadeInBorder() {
    // Opacity grows by 2 per second, so the fade takes about half a second.
    float t = 0.0f;
    while (t < 1.0f && !skipBuildUp_) {
        if (SpriteRenderer* outline = border.Get()) {
            outline->SetColor({1.0f, 1.0f, 1.0f, t});
        }
        t += 2.0f * GetEngine().DeltaTime();
        co_await NextFrame{};
    }
    // The loop stops on overshoot or on a skip, so full opacity is set explicitly. The wait after
    // it makes even a skipped fade last one frame.
    if (SpriteRenderer* outline = border.Get()) {
        outline->SetColor({1.0f, 1.0f, 1.0f, 1.0f});
    }
    co_await NextFrame{};
}

void Grid::LetBlocksFallDown() {
    if (SpriteRenderer* highlight = nextBuildingHighlight.Get()) {
        highlight->GetSceneObject().SetActive(false);
    }
    for (const Ref<Tile>& tile : tiles) {
        if (Tile* t = tile.Get()) {
            t->FallingAnimation(1.0f);
        }
    }
}

// ---- Turns ----------------------------------------------------------------

bool Grid::IsGridReady() {
    // A turn needs both flags: merging can be complete while the turn still waits for the queue
    // and its save.
    const bool ready = isInitialized && isNextTileReady && isMergeProcessComplete &&
                       !isTurnRunning && sharedGameData != nullptr &&
                       sharedGameData->gameAction == GameAction::HighscoreGame;
    // Asking also publishes the answer in the shared data, so this is more than a plain query.
    if (sharedGameData != nullptr) {
        sharedGameData->isGridReady = ready;
    }
    return ready;
}

Tile* Grid::TileAt(int x, int y) const {
    // Searches by coordinates instead of computing an index, so it stays right when a tile is
    // missing. Coordinates off the board give null.
    for (const Ref<Tile>& ref : tiles) {
        if (Tile* tile = ref.Get(); tile && tile->x == x && tile->y == y) {
            return tile;
        }
    }
    return nullptr;
}

PlacementPreview* Grid::Preview() const {
    return preview.Get();
}

void Grid::Update() {
    if (sharedGameData == nullptr || !sharedGameData->isRunning) {
        if (PlacementPreview* ghost = preview.Get()) {
            ghost->Hide();
        }
        return;
    }
    // Play time grows only while the game is running, as the early return above skips it.
    playSeconds += GetEngine().DeltaTime();
    SpriteRenderer* highlight = nextBuildingHighlight.Get();
    const bool ready = IsGridReady();
    if (ready) {
        if (GetEngine().GetInput().PointerWentDown()) {
            RaiseEvent(EventManager() ? EventManager()->OnLeftMouseClick : nullptr);
        }
        for (const Ref<ParticleSystem>& particles : nextBuildingParticles) {
            if (ParticleSystem* system = particles.Get();
                system && !system->GetSceneObject().ActiveSelf()) {
                system->GetSceneObject().SetActive(true);
            }
        }
        // The highlight fades in over about a second once the board is ready, and the other branch
        // hides it in a single frame.
        if (highlight != nullptr && highlight->GetColor().a < 1.0f) {
            const glm::vec4 color = highlight->GetColor();
            highlight->SetColor(
                WithAlpha(color, std::min(1.0f, color.a + GetEngine().DeltaTime())));
        }
    } else {
        if (highlight != nullptr) {
            highlight->SetColor(WithAlpha(highlight->GetColor(), 0.0f));
        }
        for (const Ref<ParticleSystem>& particles : nextBuildingParticles) {
            if (ParticleSystem* system = particles.Get()) {
                system->GetSceneObject().SetActive(false);
            }
        }
    }
    // After the click above: a building just placed takes its ghost away.
    if (PlacementPreview* ghost = preview.Get()) {
        // Readiness is asked again because the click may have started a turn after `ready` was
        // read.
        ghost->Refresh(*this, ready && IsGridReady());
    }
}

void Grid::OnLeftMouseClick() {
    // Checked here too, so that the event cannot start a second turn during a running one, whoever
    // raises it.
    if (!IsGridReady()) {
        return;
    }
    Camera* camera = Camera::Main(GetEngine().GetScene());
    if (camera == nullptr) {
        return;
    }
    const Ray ray = camera->ScreenPointToRay(GetEngine().GetInput().PointerPosition());
    const auto hit = GetEngine().GetPhysics().Raycast(ray.origin, ray.direction, TILE_LAYER);
    if (!hit) {
        return;
    }
    SceneObject* object = hit->object.Get();
    Tile* tile = object ? object->GetComponent<Tile>() : nullptr;
    if (tile == nullptr) {
        return;
    }
    // An occupied tile refuses the click without starting a turn: the queue, the counts and the
    // save stay untouched.
    if (tile->GetBuilding() != nullptr) {
        RefusePlacement(*tile);
        return;
    }
    StartProcess(PlaceBuildingProcess(tile));
}

void Grid::RefusePlacement(Tile& tile) {
    if (AudioSource* sound = refusalSound.Get(); sound && GameState::IsSoundEnabled()) {
        sound->Play();
    }
    if (Building* building = tile.GetBuilding()) {
        // Building ignores this while it is still falling or already shaking, so repeated clicks
        // do not pile up.
        building->Shake();
    }
}

bool Grid::PlaceBuilding(Tile* tile) {
    // AddBlock comes last in the test below because it changes the board: it is reached only with
    // a tile and a queue head at hand. On false no turn has begun and no score has changed.
    SceneObject* head = nextBlocks.empty() ? nullptr : nextBlocks.front().Get();
    if (tile == nullptr || head == nullptr || !tile->AddBlock(*head)) {
        return false;
    }
    // The chain's end comes a few frames before its save: no placement in
    // between, or this turn would save the next one half done.
    isTurnRunning = true;
    const int type = tile->GetBlockType();
    ShowAdditionalScore(*tile, MergeScore(type), 1);
    SetScores(MergeScore(type));
    RaiseEvent(EventManager() ? EventManager()->OnScoreChanged : nullptr);
    return true;
}

// One whole turn. It takes a Ref by value because the tile can disappear during the waits.
Process Grid::PlaceBuildingProcess(Ref<Tile> tileRef) {
    if (!PlaceBuilding(tileRef.Get())) {
        co_return;
    }
    // The queue advances alongside the merges; the process is kept so that the turn can wait for
    // it before saving.
    const ProcessRef queueAdvance = StartProcess(OnCreateNextBlock());
    mergeIterations = 0;
    ++gameCounts.turns;
    const int mergesBefore = gameCounts.merges;
    co_await MergeBlocks(tileRef);
    // The chain is this turn's share of the game's merges: 12 before and 15 after make a chain of
    // 3.
    gameCounts.longestChain = std::max(gameCounts.longestChain, gameCounts.merges - mergesBefore);
    // The save holds the queue the player will see: a turn without merges
    // ends while the queue is still sliding and its new entry is not drawn.
    co_await queueAdvance;
    SaveGameState();
    // Released only after the save, so the next placement cannot change the board while this turn
    // is still unsaved.
    isTurnRunning = false;
}

RuleBook::Board Grid::BoardTypes() const {
    // A snapshot of types for RuleBook, indexed [x][y]. Cells without a tile keep the value
    // EmptyBoard gave them.
    RuleBook::Board board = RuleBook::EmptyBoard();
    for (const Ref<Tile>& ref : tiles) {
        if (const Tile* tile = ref.Get(); tile && RuleBook::OnBoard({tile->x, tile->y})) {
            board[tile->x][tile->y] = tile->GetBlockType();
        }
    }
    return board;
}

std::vector<Ref<Tile>> Grid::GroupAt(const Tile& tile) const {
    std::vector<Ref<Tile>> group;
    for (const RuleBook::Cell cell : RuleBook::Group(BoardTypes(), {tile.x, tile.y})) {
        group.emplace_back(TileAt(cell.x, cell.y));
    }
    return group;
}

Process Grid::MergeBlocks(Ref<Tile> tileRef) {
    // One step of a chain. Each merge calls this again on the same tile, and only the last call,
    // which finds nothing to merge, sets isMergeProcessComplete back to true. Two merges take
    // three calls and leave mergeIterations at 3, so the chain's length is counted from
    // gameCounts.merges instead.
    ++mergeIterations;
    isMergeProcessComplete = false;
    const int blockType = tileRef ? tileRef->GetBlockType() : RuleBook::kEmpty;
    if (!RuleBook::CanMerge(blockType)) {
        // A top building placed directly on the last free tile must still
        // end the game: a full board can never change again.
        EndGameIfFull();
        isMergeProcessComplete = true;
        co_return;
    }
    // Taken before the pause and used after it. That holds because no placement can happen during
    // a turn, and the refs turn null if tiles go away.
    const std::vector<Ref<Tile>> group = GroupAt(*tileRef);
    if (!RuleBook::Merges(blockType, group.size())) {
        EndGameIfFull();
        isMergeProcessComplete = true;
        co_await NextFrame{};
        co_return;
    }
    // Building's shake lasts 0.26 seconds and writes the same world position as the flight below.
    // A pause shorter than that would let both move one building.
    co_await WaitSeconds{AnimationSettings::BLOCK_MERGE_TIMEOUT /
                         AnimationSettings::Speed(Context())};
    if (!tileRef) {
        // The board went away during the pause (the level ended).
        isMergeProcessComplete = true;
        co_return;
    }
    // Counted after the pause, so a merge cut off by the end of the level does not count.
    ++gameCounts.merges;
    RaiseEvent(EventManager() ? EventManager()->OnBuildingMerged : nullptr);
    const glm::vec3 target = tileRef->GetTransform().WorldPosition() + kMergeLift;
    float t = 0.0f;
    // Every member flies, the played building included. Start points are read from the tiles,
    // which stay put, not from the moving buildings.
    while (t < 1.0f) {
        for (const Ref<Tile>& m : group) {
            Tile* member = m.Get();
            Building* building = member ? member->GetBuilding() : nullptr;
            if (building != nullptr) {
                building->GetTransform().SetWorldPosition(MathParabola::Parabola(
                    member->GetTransform().WorldPosition(), target, kMergeArcHeight, t));
            }
        }
        t += GetEngine().DeltaTime() * AnimationSettings::BLOCK_MERGE_SPEED *
             AnimationSettings::Speed(Context());
        co_await NextFrame{};
    }
    for (const Ref<Tile>& m : group) {
        Tile* member = m.Get();
        if (member == nullptr) {
            continue;
        }
        // The whole group is cleared, and the played tile alone gets the next type: a group of
        // type 2 leaves one type 3. This relies on the group containing the played tile.
        member->RemoveBlock();
        if (member == tileRef.Get()) {
            if (SceneObject* source = BlockTemplate(blockType + 1)) {
                member->AddBlock(*source);
            }
        }
    }
    // The score shown over the tile and the score added to the total are separate values.
    // mergeIterations tells RuleBook how deep in the chain this merge is.
    const RuleBook::MergeScore score = RuleBook::ScoreMerge(
        ScoreTable(), blockType, static_cast<int>(group.size()), mergeIterations);
    if (Tile* played = tileRef.Get()) {
        ShowAdditionalScore(*played, score.shown, mergeIterations);
    }
    SetScores(score.added);
    RaiseEvent(EventManager() ? EventManager()->OnScoreChanged : nullptr);
    // The new building may complete another group, so the same tile is tried again.
    co_await MergeBlocks(tileRef);
    co_await NextFrame{};
}

void Grid::EndGameIfFull() {
    // The isRunning test makes OnGameOver fire once per game. Callers come here only when the
    // played tile has nothing left to merge.
    if (IsFreeTileAvailable() || sharedGameData == nullptr || !sharedGameData->isRunning) {
        return;
    }
    sharedGameData->isRunning = false;
    // Set before the event so that its listeners, and the record written by the turn's save, see
    // the final value.
    SetHighestBuilding();
    RaiseEvent(EventManager() ? EventManager()->OnGameOver : nullptr);
}

bool Grid::IsFreeTileAvailable() const {
    // A missing tile does not count as free, so a board without tiles counts as full.
    return std::any_of(tiles.begin(), tiles.end(), [](const Ref<Tile>& tile) {
        return tile.Get() != nullptr && tile.Get()->GetBlockType() == -1;
    });
}

void Grid::SetHighestBuilding() {
    // Recomputed from zero, so an empty tile's -1 never wins. The caller must have checked
    // sharedGameData.
    sharedGameData->highestBuilding = 0;
    for (const Ref<Tile>& tile : tiles) {
        if (const Tile* t = tile.Get(); t && sharedGameData->highestBuilding < t->GetBlockType()) {
            sharedGameData->highestBuilding = t->GetBlockType();
        }
    }
}

// ---- Scores and jokers ----------------------------------------------------

std::span<const int> Grid::ScoreTable() const {
    if (sharedGameData == nullptr) {
        return {};
    }
    // A view into the shared data, not a copy: it must not outlive that data.
    return sharedGameData->mergeScore;
}

int Grid::MergeScore(int type) const {
    return RuleBook::BuildingScore(ScoreTable(), type);
}

void Grid::SetScores(int scoreToAdd) {
    if (sharedGameData == nullptr) {
        return;
    }
    sharedGameData->populationScore += scoreToAdd;
    // SetJoker and SetNewPointLimit use sharedGameData unchecked and rely on the test above.
    SetJoker(scoreToAdd);
}

void Grid::SetJoker(int scoreToAdd) {
    SharedGameData& data = *sharedGameData;
    data.currentJokerPoints += scoreToAdd;
    // Reaching the limit exactly earns nothing; it has to be passed.
    if (data.currentJokerPoints <= data.jokerPointLimit) {
        return;
    }
    // The old limit is paid before it rises. With 790 points and a limit of 500, 290 remain, the
    // limit becomes 750 and one card is earned. Points left above the new limit earn another card,
    // but the event is raised only once.
    do {
        data.currentJokerPoints -= data.jokerPointLimit;
        SetNewPointLimit();
        ++data.currentJokerCards;
    } while (data.currentJokerPoints > data.jokerPointLimit);
    RaiseEvent(EventManager() ? EventManager()->OnGetNewJoker : nullptr);
}

void Grid::SetNewPointLimit() {
    // From 900 the limit goes to 1000, not 1150, and stays there.
    sharedGameData->jokerPointLimit =
        std::min(sharedGameData->jokerPointLimit + kJokerLimitStep, kJokerLimitMax);
}

void Grid::ShowAdditionalScore(Tile& tile, int score, int iterations) {
    GameEventManager* manager = EventManager();
    if (manager == nullptr) {
        return;
    }
    // The arguments travel in a field of the manager, so they are filled in right before the event
    // is raised.
    manager->eventArgs = std::vector<EventArg>{Ref<Component>(&tile), score, iterations};
    RaiseEvent(manager->OnShowAdditionalScore);
}

// ---- Save -----------------------------------------------------------------

void Grid::SaveGameState() {
    if (sharedGameData == nullptr) {
        return;
    }
    // One commit for the whole board: a crash leaves the previous turn or
    // this one, never a mix.
    std::optional<KeyValueStore::WriteGroup> group;
    // The group is declared outside this test so that it lives to the end of the function and
    // spans every write below.
    if (KeyValueStore* store = GameState::Store()) {
        group.emplace(*store);
    }
    GameState::SavePopulationScore(sharedGameData->populationScore);
    GameState::SaveJokerCards(sharedGameData->currentJokerCards);
    GameState::SaveJokerPoints(sharedGameData->currentJokerPoints);
    GameState::SaveJokerPointLimit(sharedGameData->jokerPointLimit);
    for (const Ref<Tile>& tile : tiles) {
        if (const Tile* t = tile.Get()) {
            t->Save();
        }
    }
    GameState::SaveNextBlocks(NextBlockTypes());
    // The fraction is cut off in the save only: 59.9 is stored as 59, while playSeconds keeps
    // counting from 59.9.
    gameCounts.seconds = static_cast<int>(playSeconds);
    GameState::SaveGameCounts(gameCounts);
    // The game's line in the best games lands in the very commit that ends
    // it: a game is counted once, however a crash falls.
    if (!sharedGameData->isRunning && !isGameRecorded) {
        // Later saves of the same finished game add no second record. Both ways of starting a game
        // clear this flag.
        isGameRecorded = true;
        GameState::RecordFinishedGame(
            ScoreEntry{sharedGameData->populationScore, sharedGameData->highestBuilding,
                       gameCounts.turns, gameCounts.merges, gameCounts.longestChain,
                       static_cast<std::int64_t>(std::time(nullptr))},
            gameCounts.seconds);
    }
    // A board saved after the game has ended is kept for the record but is
    // never offered to continue.
    GameState::SetIsGameSaved(sharedGameData->isRunning ? 1 : 0);
}

}  // namespace pz

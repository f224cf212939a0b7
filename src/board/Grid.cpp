#include "board/Grid.h"

#include <algorithm>

#include "board/Building.h"
#include "board/MathParabola.h"
#include "board/Tile.h"
#include "board/WeightedRandomizer.h"
#include "core/AnimationSettings.h"
#include "core/GameState.h"
#include "core/SharedGameData.h"
#include "platform/render/Camera.h"
#include "platform/store/KeyValueStore.h"
#include "platform/render/ParticleSystem.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/SpriteRenderer.h"

namespace pz {

namespace {
constexpr int kRowLength = 5;
constexpr int kJokerLimitStep = 250;
constexpr int kJokerLimitMax = 1000;
constexpr float kQueueShadowHeight = -0.499f;
constexpr float kMergeArcHeight = 0.2f;
const glm::vec3 kMergeLift{0.0f, 0.2f, 0.0f};

glm::vec4 WithAlpha(glm::vec4 color, float alpha) {
    color.a = alpha;
    return color;
}

bool Contains(const std::vector<Tile*>& list, const Tile* tile) {
    return std::find(list.begin(), list.end(), tile) != list.end();
}
}  // namespace

const HandlerTable& Grid::Handlers() const {
    static const HandlerTable table = HandlerTable::Of<Grid>({
        {"OnLeftMouseClick", &Grid::OnLeftMouseClick},
        {"OnPlaceJokerBuilding", &Grid::OnPlaceJokerBuilding},
    });
    return table;
}

PZ_REFERENCES(Grid, Entity, blocks, tileTemplate, nextBuildingHighlight, nextBuildingParticles,
              border, tiles, nextBlocks)

// ---- Build-up and restore -------------------------------------------------

void Grid::Load(bool isNewGame) {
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
    SetupNextBlockWeights();
    CreateTiles();
    SetupNeighbors();
    if (isNewGame) {
        StartProcess(OnCreateStartingBlocks());
    } else {
        StartProcess(Load());
    }
}

void Grid::CreateTiles() {
    tiles.clear();
    SceneObject* source = tileTemplate.Get();
    if (source == nullptr || sharedGameData == nullptr) {
        return;
    }
    for (int x = 0; x < sharedGameData->gridSizeX; ++x) {
        for (int y = 0; y < sharedGameData->gridSizeZ; ++y) {
            SceneObject& clone = GetEngine().GetScene().Instantiate(*source, nullptr, true);
            clone.GetTransform().SetWorldPosition({static_cast<float>(x), 0.0f, static_cast<float>(y)});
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

void Grid::SetupNeighbors() {
    const int count = static_cast<int>(tiles.size());
    for (int i = 0; i < count; ++i) {
        Tile* tile = tiles[i].Get();
        if (tile == nullptr) {
            continue;
        }
        std::vector<Ref<Tile>> neighbors;
        const auto add = [&](int index) {
            if (index >= 0 && index < count) {
                neighbors.push_back(tiles[index]);
            }
        };
        if (tile->x <= 3) add(i + kRowLength);
        if (tile->y >= 1) add(i - 1);
        if (tile->x >= 1) add(i - kRowLength);
        if (tile->y <= 3) add(i + 1);
        tile->SetNeighbors(std::move(neighbors));
    }
}

Process Grid::OnCreateStartingBlocks() {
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
        const int i = GetEngine().GetRandom().Range(0, static_cast<int>(candidates.size()));
        Tile* pick = candidates[i];
        startTiles.emplace_back(pick);
        candidates.erase(candidates.begin() + i);
        for (const Ref<Tile>& neighbor : pick->GetNeighbors()) {
            auto it = std::find(candidates.begin(), candidates.end(), neighbor.Get());
            if (it != candidates.end()) {
                candidates.erase(it);
            }
        }
    }
    co_await FadeInBorder();
    co_await WaitSeconds{RandomPause()};
    for (const Ref<Tile>& startTile : startTiles) {
        Tile* tile = startTile.Get();
        if (tile == nullptr) {
            continue;
        }
        const int type = DrawBlockType();
        if (SceneObject* source = BlockTemplate(type)) {
            tile->AddBlock(*source);
        }
        ShowAdditionalScore(*tile, MergeScore(type), 1);
        SetScores(MergeScore(type));
        RaiseEvent(EventManager() ? EventManager()->OnScoreChanged : nullptr);
        co_await WaitSeconds{RandomPause()};
    }
    co_await OnCreateNextBlock();
    SaveGameState();
    isInitialized = true;
}

Process Grid::Load() {
    co_await FadeInBorder();
    for (const Ref<Tile>& ref : tiles) {
        Tile* tile = ref.Get();
        if (tile == nullptr) {
            continue;
        }
        const int type = RestoredBlockType(*tile);
        if (type == -1) {
            continue;
        }
        if (SceneObject* source = BlockTemplate(type)) {
            tile->AddBlock(*source);
        }
        co_await WaitSeconds{RandomPause()};
    }
    for (int nr = 0; nr < QUEUE_LENGTH; ++nr) {
        SceneObject* entry = CreateQueueEntry(RestoredNextBlock(nr), nr + 1);
        if (entry != nullptr) {
            nextBlocks.emplace_back(entry);
            co_await createBlock(entry);
        }
    }
    isInitialized = true;
    isNextTileReady = true;
    isMergeProcessComplete = true;
}

int Grid::RestoredBlockType(const Tile& tile) const {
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
    return GetEngine().GetRandom().Range(AnimationSettings::STARTING_BLOCK_CREATION_TIMEOUT_MIN,
                                         AnimationSettings::STARTING_BLOCK_CREATION_TIMEOUT_MAX);
}

// ---- Queue ----------------------------------------------------------------

void Grid::SetupNextBlockWeights() {
    nextBlockWeights.clear();
    if (sharedGameData == nullptr) {
        return;
    }
    for (std::size_t i = 0; i < sharedGameData->nextBlockWeights.size(); ++i) {
        nextBlockWeights[static_cast<int>(i)] = sharedGameData->nextBlockWeights[i];
    }
}

int Grid::DrawBlockType() const {
    if (nextBlockWeights.empty()) {
        return 0;
    }
    return WeightedRandomizer<int>::From(nextBlockWeights).TakeOne();
}

SceneObject* Grid::BlockTemplate(int type) const {
    if (type < 0 || type >= static_cast<int>(blocks.size())) {
        return nullptr;
    }
    return blocks[type].Get();
}

int Grid::MergeScore(int type) const {
    if (sharedGameData == nullptr || type < 0 ||
        type >= static_cast<int>(sharedGameData->mergeScore.size())) {
        return 0;
    }
    return sharedGameData->mergeScore[type];
}

SceneObject* Grid::CreateQueueEntry(int type, int depth) {
    SceneObject* source = BlockTemplate(type);
    if (source == nullptr) {
        return nullptr;
    }
    SceneObject& entry = InstantiateEntity(*source);
    entry.GetTransform().SetWorldPosition({QUEUE_X, QUEUE_Y, static_cast<float>(depth)});
    entry.GetTransform().SetLocalScale(glm::vec3(0.0f));
    if (auto* body = entry.GetComponent<RigidBody>()) {
        body->SetKinematic(true);
    }
    return &entry;
}

std::vector<int> Grid::NextBlockTypes() const {
    std::vector<int> types;
    for (const Ref<SceneObject>& entry : nextBlocks) {
        const Building* building = entry.Get() ? entry.Get()->GetComponent<Building>() : nullptr;
        types.push_back(building ? building->type : -1);
    }
    return types;
}

Process Grid::OnCreateNextBlock() {
    isNextTileReady = false;
    if (nextBlocks.size() >= QUEUE_LENGTH) {
        if (SceneObject* head = nextBlocks.front().Get()) {
            GetEngine().GetScene().Destroy(*head);
        }
        nextBlocks.erase(nextBlocks.begin());
        co_await WaitSeconds{AnimationSettings::NEXT_BLOCK_CREATION_TIMEOUT};
    }
    if (nextBlocks.empty()) {
        for (int z = 1; z <= QUEUE_LENGTH; ++z) {
            if (SceneObject* entry = CreateQueueEntry(DrawBlockType(), z)) {
                nextBlocks.emplace_back(entry);
                co_await createBlock(entry);
            }
        }
    } else {
        Ref<SceneObject> first = nextBlocks[0];
        Ref<SceneObject> second = nextBlocks.size() > 1 ? nextBlocks[1] : Ref<SceneObject>{};
        const glm::vec3 start1 = first.Get() ? first.Get()->GetTransform().WorldPosition() : glm::vec3(0.0f);
        const glm::vec3 start2 = second.Get() ? second.Get()->GetTransform().WorldPosition() : glm::vec3(0.0f);
        const auto slide = [&](float offset) {
            if (SceneObject* entry = first.Get()) {
                entry->GetTransform().SetWorldPosition(start1 - glm::vec3(0.0f, 0.0f, offset));
            }
            if (SceneObject* entry = second.Get()) {
                entry->GetTransform().SetWorldPosition(start2 - glm::vec3(0.0f, 0.0f, offset));
            }
        };
        float t = 0.0f;
        while (t < 1.0f) {
            slide(std::clamp(t, 0.0f, 1.0f));
            t += GetEngine().DeltaTime() * AnimationSettings::NEXT_BLOCK_SHIFT_SPEED;
            co_await NextFrame{};
        }
        slide(1.0f);
        if (SceneObject* entry = CreateQueueEntry(DrawBlockType(), QUEUE_LENGTH)) {
            nextBlocks.emplace_back(entry);
            co_await createBlock(entry);
        }
    }
    co_await WaitSeconds{AnimationSettings::NEXT_BLOCK_CREATED_TIMEOUT};
    isNextTileReady = true;
}

// ---- Animations -----------------------------------------------------------

Process Grid::createBlock(Ref<SceneObject> nextBlock) {
    const auto setScale = [&](const glm::vec3& scale) {
        if (SceneObject* entry = nextBlock.Get()) {
            entry->GetTransform().SetLocalScale(scale);
        }
    };
    float t = 0.0f;
    if (SceneObject* entry = nextBlock.Get()) {
        if (auto* building = entry->GetComponent<Building>()) {
            building->SetShadow(kQueueShadowHeight);
        }
    }
    const float speed = AnimationSettings::BLOCK_SCALE_ANIMATION_SPEED;
    const glm::vec3 peak = AnimationSettings::BLOCK_MAX_SCALE;
    while (t < 1.0f) {
        setScale(peak * std::clamp(t, 0.0f, 1.0f));
        t += GetEngine().DeltaTime() * speed;
        co_await NextFrame{};
    }
    setScale(peak);
    t = 0.0f;
    RaiseEvent(EventManager() ? EventManager()->OnBuildingCreated : nullptr);
    co_await NextFrame{};
    while (t < 1.0f) {
        setScale(peak + (glm::vec3(1.0f) - peak) * std::clamp(t, 0.0f, 1.0f));
        t += GetEngine().DeltaTime() * speed;
        co_await NextFrame{};
    }
    setScale(glm::vec3(1.0f));
    if (SceneObject* entry = nextBlock.Get()) {
        if (auto* body = entry->GetComponent<RigidBody>()) {
            body->SetKinematic(false);
        }
    }
    co_await NextFrame{};
}

Process Grid::FadeInBorder() {
    float t = 0.0f;
    while (t < 1.0f) {
        if (SpriteRenderer* outline = border.Get()) {
            outline->SetColor({1.0f, 1.0f, 1.0f, t});
        }
        t += 2.0f * GetEngine().DeltaTime();
        co_await NextFrame{};
    }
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
    const bool ready = isInitialized && isNextTileReady && isMergeProcessComplete &&
                       !isTurnRunning && sharedGameData != nullptr &&
                       sharedGameData->gameAction == GameAction::HighscoreGame;
    if (sharedGameData != nullptr) {
        sharedGameData->isGridReady = ready;
    }
    return ready;
}

Tile* Grid::TileAt(int x, int y) const {
    for (const Ref<Tile>& ref : tiles) {
        if (Tile* tile = ref.Get(); tile && tile->x == x && tile->y == y) {
            return tile;
        }
    }
    return nullptr;
}

void Grid::Update() {
    if (sharedGameData == nullptr || !sharedGameData->isRunning) {
        return;
    }
    for (const Ref<Tile>& tile : tiles) {
        if (Tile* t = tile.Get()) {
            t->ShowBorder(false);
        }
    }
    SpriteRenderer* highlight = nextBuildingHighlight.Get();
    if (IsGridReady()) {
        if (GetEngine().GetInput().PointerWentDown()) {
            RaiseEvent(EventManager() ? EventManager()->OnLeftMouseClick : nullptr);
        }
        for (const Ref<ParticleSystem>& particles : nextBuildingParticles) {
            if (ParticleSystem* system = particles.Get(); system && !system->GetSceneObject().ActiveSelf()) {
                system->GetSceneObject().SetActive(true);
            }
        }
        if (highlight != nullptr && highlight->GetColor().a < 1.0f) {
            const glm::vec4 color = highlight->GetColor();
            highlight->SetColor(WithAlpha(color, std::min(1.0f, color.a + GetEngine().DeltaTime())));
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
}

void Grid::OnLeftMouseClick() {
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
    if (tile != nullptr) {
        StartProcess(PlaceBuildingProcess(tile));
    }
}

Process Grid::PlaceBuildingProcess(Ref<Tile> tileRef) {
    Tile* tile = tileRef.Get();
    SceneObject* head = nextBlocks.empty() ? nullptr : nextBlocks.front().Get();
    if (tile == nullptr || head == nullptr || !tile->AddBlock(*head)) {
        co_return;
    }
    // The chain's end comes a few frames before its save: no placement in
    // between, or this turn would save the next one half done.
    isTurnRunning = true;
    const int type = tile->GetBlockType();
    ShowAdditionalScore(*tile, MergeScore(type), 1);
    SetScores(MergeScore(type));
    RaiseEvent(EventManager() ? EventManager()->OnScoreChanged : nullptr);
    const ProcessRef queueAdvance = StartProcess(OnCreateNextBlock());
    mergeIterations = 0;
    co_await MergeBlocks(tileRef);
    // The save holds the queue the player will see: a turn without merges
    // ends while the queue is still sliding and its new entry is not drawn.
    co_await queueAdvance;
    SaveGameState();
    isTurnRunning = false;
}

Process Grid::MergeBlocks(Ref<Tile> tileRef) {
    ++mergeIterations;
    isMergeProcessComplete = false;
    Tile* tile = tileRef.Get();
    if (tile == nullptr || tile->GetBlockType() == -1 || tile->GetBlockType() >= MAX_MERGE_TYPE) {
        // A top building placed directly on the last free tile must still
        // end the game: a full board can never change again.
        EndGameIfFull();
        isMergeProcessComplete = true;
        co_return;
    }
    const int blockType = tile->GetBlockType();
    std::vector<Tile*> visited{tile};
    std::vector<Tile*> blocksToMerge{tile};
    std::vector<Tile*> toCheck;
    for (const Ref<Tile>& neighbor : tile->GetNeighbors()) {
        if (neighbor.Get()) toCheck.push_back(neighbor.Get());
    }
    while (!toCheck.empty()) {
        Tile* item = toCheck.front();
        if (item->GetBlockType() == blockType) {
            blocksToMerge.push_back(item);
            for (const Ref<Tile>& next : item->GetNeighbors()) {
                Tile* n = next.Get();
                if (n && !Contains(toCheck, n) && !Contains(visited, n)) {
                    toCheck.push_back(n);
                }
            }
        }
        visited.push_back(item);
        toCheck.erase(toCheck.begin());
    }
    if (blocksToMerge.size() >= 3) {
        std::vector<Ref<Tile>> group(blocksToMerge.begin(), blocksToMerge.end());
        co_await WaitSeconds{AnimationSettings::BLOCK_MERGE_TIMEOUT};

        RaiseEvent(EventManager() ? EventManager()->OnBuildingMerged : nullptr);
        const glm::vec3 target = tile->GetTransform().WorldPosition() + kMergeLift;
        float t = 0.0f;
        while (t < 1.0f) {
            for (const Ref<Tile>& m : group) {
                Tile* member = m.Get();
                Building* building = member ? member->GetBuilding() : nullptr;
                if (building != nullptr) {
                    building->GetTransform().SetWorldPosition(MathParabola::Parabola(
                        member->GetTransform().WorldPosition(), target, kMergeArcHeight, t));
                }
            }
            t += GetEngine().DeltaTime() * AnimationSettings::BLOCK_MERGE_SPEED;
            co_await NextFrame{};
        }
        for (const Ref<Tile>& m : group) {
            Tile* member = m.Get();
            if (member == nullptr) {
                continue;
            }
            member->RemoveBlock();
            if (member == tileRef.Get()) {
                if (SceneObject* source = BlockTemplate(blockType + 1)) {
                    member->AddBlock(*source);
                }
            }
        }
        const int n = static_cast<int>(group.size());
        const int score = MergeScore(blockType + 1) + (n - 3) * MergeScore(blockType);
        if (Tile* played = tileRef.Get()) {
            ShowAdditionalScore(*played, score, mergeIterations);
        }
        SetScores(score * mergeIterations);
        RaiseEvent(EventManager() ? EventManager()->OnScoreChanged : nullptr);
        co_await MergeBlocks(tileRef);
        co_await NextFrame{};
        co_return;
    }
    EndGameIfFull();
    isMergeProcessComplete = true;
    co_await NextFrame{};
}

void Grid::EndGameIfFull() {
    if (IsFreeTileAvailable() || sharedGameData == nullptr || !sharedGameData->isRunning) {
        return;
    }
    sharedGameData->isRunning = false;
    SetHighestBuilding();
    RaiseEvent(EventManager() ? EventManager()->OnGameOver : nullptr);
}

bool Grid::IsFreeTileAvailable() const {
    return std::any_of(tiles.begin(), tiles.end(), [](const Ref<Tile>& tile) {
        return tile.Get() != nullptr && tile.Get()->GetBlockType() == -1;
    });
}

void Grid::SetHighestBuilding() {
    sharedGameData->highestBuilding = 0;
    for (const Ref<Tile>& tile : tiles) {
        if (const Tile* t = tile.Get(); t && sharedGameData->highestBuilding < t->GetBlockType()) {
            sharedGameData->highestBuilding = t->GetBlockType();
        }
    }
}

// ---- Scores and jokers ----------------------------------------------------

void Grid::SetScores(int scoreToAdd) {
    if (sharedGameData == nullptr) {
        return;
    }
    sharedGameData->populationScore += scoreToAdd;
    SetJoker(scoreToAdd);
}

void Grid::SetJoker(int scoreToAdd) {
    SharedGameData& data = *sharedGameData;
    data.currentJokerPoints += scoreToAdd;
    if (data.currentJokerPoints <= data.jokerPointLimit) {
        return;
    }
    do {
        data.currentJokerPoints -= data.jokerPointLimit;
        SetNewPointLimit();
        ++data.currentJokerCards;
    } while (data.currentJokerPoints > data.jokerPointLimit);
    RaiseEvent(EventManager() ? EventManager()->OnGetNewJoker : nullptr);
}

void Grid::SetNewPointLimit() {
    sharedGameData->jokerPointLimit =
        std::min(sharedGameData->jokerPointLimit + kJokerLimitStep, kJokerLimitMax);
}

void Grid::ShowAdditionalScore(Tile& tile, int score, int iterations) {
    GameEventManager* manager = EventManager();
    if (manager == nullptr) {
        return;
    }
    manager->eventArgs = std::vector<EventArg>{Ref<Component>(&tile), score, iterations};
    RaiseEvent(manager->OnShowAdditionalScore);
}

void Grid::OnPlaceJokerBuilding() {
    GameEventManager* manager = EventManager();
    if (manager == nullptr) {
        return;
    }
    if (isJokerReplacementRunning) {
        Logger::Log("A joker building is already on its way; the second one is ignored",
                    LogLevel::INFO);
        return;
    }
    StartProcess(OnCreateJokerBuildingProcess(manager->IntArg(0)));
}

Process Grid::OnCreateJokerBuildingProcess(int blockType) {
    isJokerReplacementRunning = true;
    isNextTileReady = false;
    if (!nextBlocks.empty()) {
        if (SceneObject* head = nextBlocks.front().Get()) {
            GetEngine().GetScene().Destroy(*head);
        }
    }
    co_await WaitSeconds{AnimationSettings::NEXT_BLOCK_CREATION_TIMEOUT};
    SceneObject* entry = CreateQueueEntry(blockType, 1);
    if (entry != nullptr) {
        if (nextBlocks.empty()) {
            nextBlocks.emplace_back(entry);
        } else {
            nextBlocks.front() = entry;
        }
        co_await createBlock(entry);
    }
    isNextTileReady = true;
    isJokerReplacementRunning = false;
}

// ---- Save -----------------------------------------------------------------

void Grid::SaveGameState() {
    if (sharedGameData == nullptr) {
        return;
    }
    // One commit for the whole board: a crash leaves the previous turn or
    // this one, never a mix.
    std::optional<KeyValueStore::WriteGroup> group;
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
    // A board saved after the game has ended is kept for the record but is
    // never offered to continue.
    GameState::SetIsGameSaved(sharedGameData->isRunning ? 1 : 0);
}

}  // namespace pz

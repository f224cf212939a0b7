/*
 * Checks what the board shows under the pointer before a click, and how it answers a click on a
 * taken tile. Hovering a free tile should show a ghost of the queue's head, a border, and marks on
 * the buildings that would merge. The match tests read that preview first, then play the same move
 * on the same grid and compare the marks with the tiles the turn emptied. The other tests move the
 * pointer or change the shared game state and expect the preview to follow or vanish. Refusals are
 * observed through the null audio device's play records and the building's position.
 */
#include "board/PlacementPreview.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "board/BoardFixture.h"
#include "platform/audio/null/NullAudioDevice.h"
#include "platform/render/MeshRenderer.h"

namespace pz::test {
namespace {

using Cell = RuleBook::Cell;

// Rows are y, columns x, as in the rule book's tests: '.' empty, a digit a type.
std::vector<int> BoardFromRows(const std::vector<std::string>& rows) {
    // Rows are indexed by y but the flat board runs column by column, so the character at
    // rows[1][3] lands at 3 * 5 + 1 = 16. The text must have five rows of five characters, as no
    // length is checked.
    std::vector<int> tiles(25, -1);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            const char c = rows[y][x];
            tiles[x * 5 + y] = c == '.' ? -1 : c - '0';
        }
    }
    return tiles;
}

// Makes comparisons independent of the order in which the cells were collected.
std::set<std::pair<int, int>> AsSet(const std::vector<Cell>& cells) {
    std::set<std::pair<int, int>> set;
    for (const Cell cell : cells) {
        set.emplace(cell.x, cell.y);
    }
    return set;
}

// Adds pointer moves and readers for the visible preview to the board fixture. The readers inspect
// scene objects, not only Current(), so a preview that is computed but not drawn, or left drawn
// after it ended, is noticed.
class PlacementPreviewFixture : public BoardFixture {
  protected:
    PlacementPreview& Preview() {
        PlacementPreview* preview = grid->Preview();
        EXPECT_NE(preview, nullptr) << "the grid template has no placement preview";
        return *preview;
    }
    const MeshRenderer& Ghost() { return *Preview().ghost.Get(); }
    bool GhostShown() { return Ghost().GetSceneObject().ActiveInHierarchy(); }
    void Hover(int x, int y) {
        t.engine.GetInput().MovePointer(TileScreenPoint(x, y));
        // The preview reacts to the pointer during a frame, so without this step the readers would
        // still see the old state.
        t.Frames(1);
    }
    void HoverSky() {
        t.engine.GetInput().MovePointer({2.0f, 2.0f});  // the top left corner
        t.Frames(1);
    }
    std::set<std::pair<int, int>> MarkedTiles() {
        std::set<std::pair<int, int>> marked;
        for (const Ref<Tile>& ref : grid->Tiles()) {
            if (const Tile* tile = ref.Get(); tile && tile->IsMergeMarkShown()) {
                marked.emplace(tile->x, tile->y);
            }
        }
        return marked;
    }
    // Buildings lit differently from how they stand when nothing is previewed.
    std::set<std::pair<int, int>> LitBuildings() {
        std::set<std::pair<int, int>> lit;
        for (const Ref<Tile>& ref : grid->Tiles()) {
            const Tile* tile = ref.Get();
            const Building* building = tile ? tile->GetBuilding() : nullptr;
            const MeshRenderer* mesh =
                building ? building->GetSceneObject().GetComponent<MeshRenderer>() : nullptr;
            // A white tint is the normal look of a building; any other tint counts as lit.
            if (mesh != nullptr && mesh->tint != glm::vec4(1.0f)) {
                lit.emplace(tile->x, tile->y);
            }
        }
        return lit;
    }
    bool BorderShown(int x, int y) {
        const SpriteRenderer* border =
            grid->TileAt(x, y)->GetSceneObject().GetComponentInChildren<SpriteRenderer>();
        return border != nullptr && border->IsEnabled();
    }
    // No ghost, no mark, no border, nothing in Current().
    void ExpectNothingShown() {
        EXPECT_FALSE(Preview().Current().has_value());
        EXPECT_FALSE(GhostShown());
        EXPECT_TRUE(MarkedTiles().empty());
        EXPECT_TRUE(LitBuildings().empty());
        for (const Ref<Tile>& ref : grid->Tiles()) {
            EXPECT_FALSE(BorderShown(ref->x, ref->y)) << ref->x << "," << ref->y;
        }
    }
    // The cast to a reference throws if the engine runs with another kind of audio device, so a
    // wrong setup cannot pass as silence.
    NullAudioDevice& Audio() { return dynamic_cast<NullAudioDevice&>(t.engine.GetAudio()); }
    int RefusalsPlayed() {
        return static_cast<int>(std::count_if(
            Audio().plays().begin(), Audio().plays().end(),
            [](const NullAudioDevice::PlayRecord& p) { return p.clip == "refuseBuilding"; }));
    }
    glm::vec3 BuildingAt(int x, int y) {
        return grid->TileAt(x, y)->GetBuilding()->GetTransform().WorldPosition();
    }
    // The largest distance the building at `x`, `y` strays from `rest` over
    // `seconds`, and whether it is back there at the end.
    std::pair<float, bool> Wander(int x, int y, glm::vec3 rest, double seconds) {
        const Building* building = grid->TileAt(x, y)->GetBuilding();
        float farthest = 0.0f;
        const double end = t.engine.Time() + seconds;
        // Sampling after each frame catches the peak of the shake, which a single look at the end
        // would miss.
        while (t.engine.Time() < end) {
            t.Frames(1);
            farthest =
                std::max(farthest, glm::distance(building->GetTransform().WorldPosition(), rest));
        }
        return {farthest, glm::distance(building->GetTransform().WorldPosition(), rest) < 1e-5f};
    }
};

// What the preview marks is what the real board then merges: each case is
// built through the real grid, hovered, then played there.
struct MatchCase {
    // The move to try: rows describe the board before it, at is the tile hovered and then clicked.
    const char* name;
    std::vector<std::string> rows;
    Cell at;
    int type;  // the queue's head
};

void PrintTo(const MatchCase& c, std::ostream* os) {
    *os << c.name;
}

// In the chain of three steps, the 0 at (2, 2) joins two 0s into a 1, that joins the two 1s above
// into a 2, and that joins the two 2s below into a 3. Six tiles are marked and emptied. The busy
// board merges twice, 1 to 2 to 3, and leaves its other buildings alone.
const MatchCase kMatches[] = {
    {"nothing beside", {".....", ".....", ".....", ".....", "....."}, {2, 2}, 0},
    {"a lone pair elsewhere", {".....", ".00..", ".....", ".....", "....."}, {3, 3}, 0},
    {"a pair beside makes three", {".....", ".00..", ".....", ".....", "....."}, {0, 1}, 0},
    {"an L of four", {".0...", ".0...", "0....", ".....", "....."}, {0, 1}, 0},
    {"another type beside does not join", {".....", ".11..", ".....", ".....", "....."}, {0, 1}, 0},
    {"two pairs joined through the new tile, then a chain",
     {".....", "00.11", "..0..", "..0..", "....."},
     {2, 1},
     0},
    {"a chain of three steps", {"..1..", "..1..", ".0.0.", "..2..", "..2.."}, {2, 2}, 0},
    {"a chain stops where the next group is too small",
     {"..1..", ".0.0.", ".....", ".....", "....."},
     {2, 1},
     0},
    {"the top type never merges", {".....", ".77..", ".....", ".....", "....."}, {0, 1}, 7},
    {"a chain stops at the top type", {"..7..", "66...", "..7..", ".....", "....."}, {2, 1}, 6},
    {"a busy board", {"01201", "1.2.0", "0.3.1", "23.32", "10.01"}, {1, 1}, 1},
};

class PlacementPreviewMatchTest : public PlacementPreviewFixture,
                                  public ::testing::WithParamInterface<MatchCase> {};

TEST_P(PlacementPreviewMatchTest, MarksExactlyWhatTheBoardThenMerges) {
    const MatchCase& c = GetParam();
    const std::vector<int> before = BoardFromRows(c.rows);
    RestoredGrid(before, {c.type, 0, 0});
    Hover(c.at.x, c.at.y);
    ASSERT_TRUE(Preview().Current().has_value()) << "no preview on a free tile";
    // A copy, because playing the turn below changes what the preview holds.
    const PlacementPreview::Shown shown = *Preview().Current();
    EXPECT_EQ(shown.tile, c.at);
    EXPECT_EQ(shown.type, c.type);
    EXPECT_EQ(MarkedTiles(), AsSet(shown.merges));

    PlayTurn(c.at.x, c.at.y);
    const std::vector<int> after = BoardTypes();
    std::vector<Cell> vacated;
    for (int x = 0; x < 5; ++x) {
        for (int y = 0; y < 5; ++y) {
            const int i = Index(x, y);
            // The clicked tile goes from empty to built and is checked separately below.
            if (Cell{x, y} == c.at) {
                continue;
            }
            // A tile may only keep its building or lose it; any other change fails, so buildings
            // outside the marks are covered too.
            if (before[i] != -1 && after[i] == -1) {
                vacated.push_back({x, y});
            } else {
                EXPECT_EQ(after[i], before[i]) << "tile " << x << "," << y << " changed";
            }
        }
    }
    EXPECT_EQ(AsSet(vacated), AsSet(shown.merges));
    const int built = after[Index(c.at.x, c.at.y)];
    if (shown.merges.empty()) {
        EXPECT_EQ(built, c.type);
        EXPECT_EQ(recorder->counts["OnBuildingMerged"], 0);
    } else {
        EXPECT_GT(built, c.type) << "a merge leaves a higher building where it was built";
        // A merge raises the type by exactly one, so the difference in type is the number of
        // merges. The chain of three steps ends at 3 - 0 = 3 events.
        EXPECT_EQ(recorder->counts["OnBuildingMerged"], built - c.type);
    }
}

INSTANTIATE_TEST_SUITE_P(Boards, PlacementPreviewMatchTest, ::testing::ValuesIn(kMatches),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in such
                             // names, so "a busy board" becomes "a_busy_board". The cast matters
                             // because isalnum is undefined for negative char values.
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             }
                             return name;
                         });

using PlacementPreviewTest = PlacementPreviewFixture;

TEST_F(PlacementPreviewTest, TheGhostIsTheQueuesHeadStandingTranslucentOnTheHoveredTile) {
    RestoredGrid(BoardFromRows({".....", ".....", ".....", ".....", "....."}), {3, 0, 1});
    Hover(3, 1);
    ASSERT_TRUE(GhostShown());
    // Entries of blocks are indexed by type, and the queue's head is 3.
    const MeshRenderer& model = *grid->blocks[3]->GetComponent<MeshRenderer>();
    EXPECT_EQ(Ghost().mesh, model.mesh) << "the model of the queue's head";
    EXPECT_LT(Ghost().tint.a, 1.0f) << "translucent";
    EXPECT_GT(Ghost().tint.a, 0.2f) << "yet plainly there";
    EXPECT_FALSE(Ghost().castsShadow);
    const glm::vec3 at = Ghost().GetSceneObject().GetTransform().WorldPosition();
    const glm::vec3 tile = grid->TileAt(3, 1)->GetTransform().WorldPosition();
    EXPECT_NEAR(at.x, tile.x, 1e-5f);
    EXPECT_NEAR(at.z, tile.z, 1e-5f);
    EXPECT_GE(at.y, 0.0f) << "on the tile, not sunk into it";
    EXPECT_LT(at.y, 0.2f) << "hovering just above it";
    EXPECT_TRUE(BorderShown(3, 1));

    // It follows the pointer, and the border with it.
    Hover(0, 4);
    ASSERT_TRUE(Preview().Current().has_value());
    EXPECT_EQ(Preview().Current()->tile, (Cell{0, 4}));
    EXPECT_TRUE(BorderShown(0, 4));
    EXPECT_FALSE(BorderShown(3, 1));
}

TEST_F(PlacementPreviewTest, MarksComeAndGoWithThePointer) {
    const std::vector<int> board = BoardFromRows({".....", ".00..", ".....", "....1", "....."});
    RestoredGrid(board, {0, 0, 0});
    // Taken before the first hover, so that the comparison at the end covers all the pointer
    // moves.
    const std::vector<int> saved = StoredBoard();
    Hover(0, 1);
    // Both buildings of the row lie to the right of the hovered tile: the second touches it only
    // through the first, yet it belongs to the group.
    EXPECT_EQ(MarkedTiles(), (std::set<std::pair<int, int>>{{1, 1}, {2, 1}}));
    EXPECT_EQ(LitBuildings(), (std::set<std::pair<int, int>>{{1, 1}, {2, 1}}));
    Hover(3, 3);  // free, merging nothing
    EXPECT_TRUE(GhostShown());
    EXPECT_TRUE(MarkedTiles().empty());
    EXPECT_TRUE(LitBuildings().empty()) << "marked buildings are put back as they were";
    Hover(0, 1);
    HoverSky();
    ExpectNothingShown();
    // Out of the window from above a tile: its last position is no aim.
    Hover(0, 1);
    t.engine.GetInput().LeavePointer();
    t.Frames(1);
    ExpectNothingShown();
    Hover(0, 1);
    EXPECT_TRUE(GhostShown()) << "back in the window, back on the tile";
    HoverSky();
    // Looking changes nothing.
    EXPECT_EQ(BoardTypes(), board);
    EXPECT_EQ(StoredBoard(), saved);
    EXPECT_EQ(grid->NextBlockTypes(), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(data->populationScore, 0);
}

// The preview shows only where a click now would build.
TEST_F(PlacementPreviewTest, NothingShowsWhereOrWhenNoBuildingCouldBeBuilt) {
    // setUp brings about the state that must hide the preview. It runs only inside the loop, after
    // a fresh board has been restored.
    struct Case {
        const char* what;
        std::function<void()> setUp;
    };
    const Case cases[] = {
        {"a taken tile", [this] { Hover(1, 1); }},
        {"the pointer off the board", [this] { HoverSky(); }},
        {"a screen in between (Busy)",
         [this] {
             data->gameAction = GameAction::Busy;
             Hover(0, 1);
         }},
        {"the joker menu",
         [this] {
             data->gameAction = GameAction::JokerMenu;
             Hover(0, 1);
         }},
        {"the game is over",
         [this] {
             data->isRunning = false;
             Hover(0, 1);
         }},
        {"during a turn",
         [this] {
             ClickTile(4, 4);
             // An assertion inside a lambda leaves only the lambda; the loop goes on with its own
             // checks.
             ASSERT_TRUE(grid->IsTurnRunning());
             Hover(0, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RestoredGrid(BoardFromRows({".....", ".00..", ".....", ".....", "....."}), {0, 0, 0});
        // Starting from a visible preview shows that the case itself hides it, and not a preview
        // that never appeared. It also means that marks and border have to be taken back.
        Hover(0, 1);
        ASSERT_TRUE(GhostShown()) << "shown before";
        c.setUp();
        ExpectNothingShown();
        // The next case gets a board of its own.
        ResetSharedData();
        t.GetScene().Destroy(grid->GetSceneObject());
        t.Frames(1);
    }
}

// A click on a taken tile is answered with a soft sound and a shake, and
// changes nothing: not the board, not the queue, not the score, not the save.
TEST_F(PlacementPreviewTest, AClickOnATakenTileIsRefusedGently) {
    // Set explicitly, since the refusal sound depends on this setting.
    GameState::SetIsSoundEnabled(1);
    const std::vector<int> board = BoardFromRows({".....", ".2...", ".....", ".....", "....."});
    RestoredGrid(board, {0, 1, 0});
    const std::vector<int> saved = StoredBoard();
    recorder->counts.clear();
    Audio().ClearPlays();

    // The resting position has to be read before the click, as the shake moves the building away
    // from it.
    const glm::vec3 rest = BuildingAt(1, 1);
    ClickTile(1, 1);
    EXPECT_EQ(RefusalsPlayed(), 1);
    // The 0.6 seconds have to outlast the shake, or the building would not be back at rest when
    // the last frame is compared.
    const auto [farthest, settled] = Wander(1, 1, rest, 0.6);
    EXPECT_GT(farthest, 0.01f) << "the building shakes";
    EXPECT_LT(farthest, 0.1f) << "a small shake";
    EXPECT_TRUE(settled) << "and ends where it stood";

    EXPECT_EQ(BoardTypes(), board);
    EXPECT_EQ(StoredBoard(), saved);
    EXPECT_EQ(grid->NextBlockTypes(), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(data->populationScore, 0);
    EXPECT_EQ(recorder->counts["OnBuildingPlaced"], 0);
    EXPECT_TRUE(grid->IsGridReady());

    // Clicking on during the shake restarts nothing and never shifts the building.
    ClickTile(1, 1);
    ClickTile(1, 1);
    // One refusal from the first click and two from these: a click during the shake still plays
    // the sound.
    EXPECT_EQ(RefusalsPlayed(), 3);
    // Compared with the position from before the first click, so shifts left by overlapping shakes
    // would add up and show here.
    EXPECT_TRUE(Wander(1, 1, rest, 0.6).second);
}

TEST_F(PlacementPreviewTest, TheRefusalFollowsTheSoundSettingButAlwaysShakes) {
    // With the sound off, the shake is the only answer left to the player.
    GameState::SetIsSoundEnabled(0);
    RestoredGrid(BoardFromRows({".....", ".2...", ".....", ".....", "....."}), {0, 1, 0});
    Audio().ClearPlays();
    const glm::vec3 rest = BuildingAt(1, 1);
    ClickTile(1, 1);
    EXPECT_EQ(RefusalsPlayed(), 0);
    EXPECT_GT(Wander(1, 1, rest, 0.6).first, 0.01f);
}

TEST_F(PlacementPreviewTest, NoRefusalWhileTheBoardCannotTakeAClick) {
    GameState::SetIsSoundEnabled(1);
    struct Case {
        const char* what;
        std::function<void()> setUp;
    };
    const Case cases[] = {
        {"Busy", [this] { data->gameAction = GameAction::Busy; }},
        {"during a turn", [this] { ClickTile(4, 4); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RestoredGrid(BoardFromRows({".....", ".2...", ".....", ".....", "....."}), {0, 1, 0});
        c.setUp();
        // Cleared after setUp, because the click that starts a turn may play sounds of its own;
        // only the click on the taken tile is to be counted.
        Audio().ClearPlays();
        ClickTile(1, 1);
        EXPECT_EQ(RefusalsPlayed(), 0);
        // Silence alone would not do: the shake must be held back as well while the board is busy.
        EXPECT_FALSE(grid->TileAt(1, 1)->GetBuilding()->IsShaking());
        ResetSharedData();
        t.GetScene().Destroy(grid->GetSceneObject());
        t.Frames(1);
    }
}

}  // namespace
}  // namespace pz::test

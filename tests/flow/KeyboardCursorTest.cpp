#include "flow/KeyboardCursor.h"

#include <sstream>
#include <string>
#include <vector>

#include <SDL.h>
#include <glm/gtc/quaternion.hpp>

#include "board/BoardFixture.h"
#include "board/PlacementPreview.h"
#include "content/EffectTemplates.h"
#include "flow/FlowFixture.h"
#include "platform/audio/null/NullAudioDevice.h"
#include "platform/automation/ScriptRunner.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PointerEventTrigger.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UiSystem.h"
#include "platform/window/Window.h"
#include "support/WindowElement.h"

namespace pz::test {
namespace {

using Log = std::vector<std::string>;

glm::vec2 Arrow(const std::string& key) {
    if (key == "Up" || key == "W") {
        return {0.0f, -1.0f};
    }
    if (key == "Down" || key == "S") {
        return {0.0f, 1.0f};
    }
    if (key == "Left" || key == "A") {
        return {-1.0f, 0.0f};
    }
    return {1.0f, 0.0f};
}

int Distance(glm::ivec2 a, glm::ivec2 b) {
    return glm::abs(a.x - b.x) + glm::abs(a.y - b.y);
}

// Shows the cursor, then takes it to `target` with the arrow keys, each
// pressed where the cursor's own mapping brings it closer.
void DriveTo(TestEngine& t, const KeyboardCursor& cursor, glm::ivec2 target) {
    Input& input = t.engine.GetInput();
    input.PressKey("Up");  // shows it, or steps
    t.Frames(1);
    for (int i = 0; i < 5 && cursor.Cell() != target; ++i) {
        for (const char* key : {"Up", "Down", "Left", "Right"}) {
            const glm::ivec2 step = KeyboardCursor::StepFor(Camera::Main(t.GetScene()), Arrow(key));
            if (Distance(cursor.Cell() + step, target) < Distance(cursor.Cell(), target)) {
                input.PressKey(key);
                t.Frames(1);
            }
        }
    }
    ASSERT_EQ(cursor.Cell(), target);
}

// Records, for every frame whose updates see a press, what the interface said
// was under the pointer.
class PressProbe : public Component {
    PZ_COMPONENT(PressProbe)

  public:
    Log seen;
    void Update() override {
        if (Context().Get<Input>().PointerWentDown()) {
            const SceneObject* over = Context().Get<UiSystem>().PointerOverUi();
            seen.push_back(over != nullptr ? over->Name() : "world");
        }
    }
};

// A restored empty board with the cursor made after it, so the grid's
// update comes first in the scene: the click must still reach it.
class KeyboardCursorTest : public BoardFixture {
  protected:
    KeyboardCursor* cursor = nullptr;
    Log uiLog;

    void SetUp() override {
        BoardFixture::SetUp();
        // The board alone: the game controller of the start scene would
        // start its own flow and board.
        if (SceneObject* controller = t.GetScene().Find("Game")) {
            controller->SetActive(false);
        }
        RestoredGrid(EmptyBoard(), {2, 1, 0});
        cursor = &KeyboardCursor::Create(t.engine);
        t.Frames(1);
    }

    // A key of a US keyboard: its name, in the place of that name.
    void Key(const std::string& name) {
        t.engine.GetInput().PressKey(name);
        t.engine.GetInput().PressKeyAt(name);
        t.Frames(1);
    }
    // A key by its name and its place separately, as other layouts send them.
    void KeyAt(const std::string& name, const std::string& position) {
        if (!name.empty()) {
            t.engine.GetInput().PressKey(name);
        }
        t.engine.GetInput().PressKeyAt(position);
        t.Frames(1);
    }
    void MoveMouse(glm::vec2 to) {
        t.engine.GetInput().MovePointer(to);
        t.Frames(1);
    }
    void CursorTo(glm::ivec2 target) { DriveTo(t, *cursor, target); }
    // The click after the key: pressed on the next frame, released on the one after.
    bool WaitForTurn() {
        t.Frames(2);
        for (int i = 0; i < 3000 && !TurnFinished(); ++i) {
            t.Frames(1);
        }
        return TurnFinished();
    }
    glm::vec3 OutlinePosition() const {
        return cursor->outline->GetSceneObject().GetTransform().WorldPosition();
    }
    // A button of the in-game display in the top left corner, away from the board.
    SceneObject& UiButton(const std::string& name, glm::vec2 topLeft) {
        SceneObject* canvasObject = t.GetScene().Find("canvas");
        if (canvasObject == nullptr) {
            canvasObject = &t.GetScene().CreateObject("canvas");
            canvasObject->AddComponent<Canvas>();
        }
        SceneObject& button =
            WindowElement(t.GetScene(), *canvasObject, name, topLeft, {120.0f, 60.0f});
        button.AddComponent<UIImage>();
        auto& trigger = button.AddComponent<PointerEventTrigger>();
        trigger.onPointerDown = [this, name] { uiLog.push_back(name + ".down"); };
        trigger.onPointerUp = [this, name] { uiLog.push_back(name + ".up"); };
        trigger.onPointerClick = [this, name] { uiLog.push_back(name + ".click"); };
        return button;
    }
};

TEST_F(KeyboardCursorTest, TheFirstKeyShowsTheCursorWhereItIs) {
    EXPECT_FALSE(cursor->IsShown());
    Key("D");
    EXPECT_TRUE(cursor->IsShown());
    EXPECT_EQ(cursor->Cell(), glm::ivec2(2, 2));
    const glm::vec3 top = grid->TileAt(2, 2)->GetTransform().WorldPosition();
    EXPECT_NEAR(OutlinePosition().x, top.x, 1e-5f);
    EXPECT_NEAR(OutlinePosition().z, top.z, 1e-5f);
    EXPECT_NEAR(OutlinePosition().y, 0.01f, 1e-4f) << "just above the tile top";
}

TEST_F(KeyboardCursorTest, EachKeyStepsTheWayItPointsOnScreen) {
    Key("Up");
    const Camera* camera = Camera::Main(t.GetScene());
    for (const char* key : {"Up", "W", "Down", "S", "Left", "A", "Right", "D"}) {
        SCOPED_TRACE(key);
        const glm::ivec2 before = cursor->Cell();
        const glm::vec3 from = camera->WorldToScreenPoint(OutlinePosition());
        Key(key);
        ASSERT_EQ(glm::abs(cursor->Cell().x - before.x) + glm::abs(cursor->Cell().y - before.y), 1);
        const glm::vec3 to = camera->WorldToScreenPoint(OutlinePosition());
        const glm::vec2 moved{to.x - from.x, to.y - from.y};
        // The grid's axes lie on the screen's diagonals, flattened by the
        // camera's pitch: a step is never straight along an arrow.
        EXPECT_GT(glm::dot(glm::normalize(moved), Arrow(key)), 0.3f);
        if (std::string(key) == "Up" || std::string(key) == "W") {
            EXPECT_GT(to.z, from.z) << "Up goes away from the viewer";
        }
    }
}

// The letters are read by place: on AZERTY the key left of E says Z and
// must step Up, while the key that says W sits where Z is and must not.
TEST_F(KeyboardCursorTest, LetterKeysFollowTheirPlaceNotTheirName) {
    Key("Up");
    const Camera* camera = Camera::Main(t.GetScene());
    struct Case {
        const char* what;
        std::string name;
        std::string position;
        const char* arrow;  // where it steps, or "" for nowhere
    };
    const Case cases[] = {
        {"AZERTY Z in the place of W", "Z", "W", "Up"},
        {"AZERTY Q in the place of A", "Q", "A", "Left"},
        {"AZERTY W in the place of Z", "W", "Z", ""},
        {"AZERTY A in the place of Q", "A", "Q", ""},
        {"a place without a name on this layout", "", "D", "Right"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CursorTo({2, 2});
        const glm::ivec2 before = cursor->Cell();
        KeyAt(c.name, c.position);
        const glm::ivec2 expected =
            *c.arrow == '\0' ? before : before + KeyboardCursor::StepFor(camera, Arrow(c.arrow));
        EXPECT_EQ(cursor->Cell(), expected);
    }
}

// `key NAME` is a US keyboard's key, `key scancode:NAME` the place alone.
TEST_F(KeyboardCursorTest, ScriptKeysNameEitherTheKeyOrItsPlace) {
    std::istringstream script("key Up\nkey scancode:D\nkey D\nkey Z\nkey scancode:Nope\n");
    std::ostringstream out;
    ScriptRunner runner(t.engine, script, out);
    const Camera* camera = Camera::Main(t.GetScene());
    const glm::ivec2 right = KeyboardCursor::StepFor(camera, Arrow("Right"));
    ASSERT_TRUE(runner.BeforeFrame());  // Up only shows the cursor
    t.Frames(1);
    const glm::ivec2 start = cursor->Cell();
    ASSERT_TRUE(runner.BeforeFrame());
    t.Frames(1);
    EXPECT_EQ(cursor->Cell(), start + right) << "scancode:D";
    ASSERT_TRUE(runner.BeforeFrame());
    t.Frames(1);
    EXPECT_EQ(cursor->Cell(), start + right + right) << "D";
    ASSERT_TRUE(runner.BeforeFrame());
    t.Frames(1);
    EXPECT_EQ(cursor->Cell(), start + right + right) << "Z is no cursor key on a US keyboard";
    EXPECT_FALSE(runner.BeforeFrame());
    EXPECT_EQ(runner.Error(),
              "script line 5: key: no key place named \"Nope\" (SDL scancode names: W, A, "
              "Space...)");
}

// What the window makes of a key event that carries only a place.
TEST(KeyboardPlaceTest, AScancodeOnlyEventStillReachesTheInputByPlace) {
    WindowInput events;
    Window::AddKeyDown(events, SDLK_UNKNOWN, SDL_SCANCODE_W);
    Window::AddKeyDown(events, SDLK_z, SDL_SCANCODE_W);  // AZERTY
    Window::AddKeyDown(events, SDLK_UP, SDL_SCANCODE_UP);
    EXPECT_EQ(events.keysWentDown, (std::vector<std::string>{"Z", "Up"}));
    EXPECT_EQ(events.positionsWentDown, (std::vector<std::string>{"W", "W", "Up"}));
}

TEST_F(KeyboardCursorTest, TheCursorStopsAtTheEdges) {
    for (const char* key : {"Up", "Down", "Left", "Right"}) {
        SCOPED_TRACE(key);
        Key(key);
        for (int i = 0; i < 7; ++i) {
            Key(key);
        }
        const glm::ivec2 cell = cursor->Cell();
        EXPECT_NE(grid->TileAt(cell.x, cell.y), nullptr);
        const glm::ivec2 step = KeyboardCursor::StepFor(Camera::Main(t.GetScene()), Arrow(key));
        const glm::ivec2 beyond = cell + step;
        EXPECT_EQ(grid->TileAt(beyond.x, beyond.y), nullptr) << "stopped short of the edge";
        EXPECT_TRUE(cursor->IsShown());
    }
}

TEST(KeyboardCursorMapping, InTheGamesViewUpRunsAlongPlusX) {
    TestEngine t;
    SceneObject& lens = t.GetScene().CreateObject("lens");
    const glm::vec3 offset = EffectTemplates::CameraOffset();
    lens.GetTransform().SetLocalPosition(EffectTemplates::kCameraTarget + offset);
    lens.GetTransform().SetLocalRotation(
        glm::quatLookAt(glm::normalize(-offset), glm::vec3(0.0f, 1.0f, 0.0f)));
    Camera& camera = lens.AddComponent<Camera>();
    camera.orthographicSize = EffectTemplates::kOrthographicSize;
    struct Case {
        glm::vec2 arrow;
        glm::ivec2 step;
    };
    const std::vector<Case> cases{
        {{0, -1}, {1, 0}}, {{1, 0}, {0, 1}}, {{0, 1}, {-1, 0}}, {{-1, 0}, {0, -1}}};
    for (const Case& c : cases) {
        EXPECT_EQ(KeyboardCursor::StepFor(&camera, c.arrow), c.step);
        EXPECT_EQ(KeyboardCursor::StepFor(nullptr, c.arrow), c.step) << "the fallback agrees";
    }
}

TEST_F(KeyboardCursorTest, EnterSpaceAndKeypadEnterPlaceThroughTheRayCast) {
    struct Case {
        const char* key;
        glm::ivec2 cell;
        int type;  // the queue's head then
    };
    for (const Case& c :
         {Case{"Return", {0, 4}, 2}, Case{"Space", {4, 0}, 1}, Case{"Keypad Enter", {3, 3}, 0}}) {
        SCOPED_TRACE(c.key);
        CursorTo(c.cell);
        const std::vector<int> before = BoardTypes();
        Key(c.key);
        ASSERT_TRUE(WaitForTurn());
        std::vector<int> expected = before;
        expected[Index(c.cell.x, c.cell.y)] = c.type;
        EXPECT_EQ(BoardTypes(), expected);
        const glm::vec2 pointer = t.engine.GetInput().PointerPosition();
        const glm::vec2 tile = TileScreenPoint(c.cell.x, c.cell.y);
        EXPECT_NEAR(pointer.x, tile.x, 0.5f);
        EXPECT_NEAR(pointer.y, tile.y, 0.5f);
        EXPECT_FALSE(t.engine.GetInput().PointerHeld()) << "the press was released";
        EXPECT_TRUE(cursor->IsShown()) << "our own pointer move keeps keyboard mode";
    }
}

TEST_F(KeyboardCursorTest, TheClickIsPressedOnceOverTheTileNotWhereTheMouseWas) {
    PressProbe& probe = t.GetScene().CreateObject("probe").AddComponent<PressProbe>();
    UiButton("pause", {10, 10});
    MoveMouse({40, 30});  // the mouse rests on a button
    Key("Up");
    Key("Return");
    t.Frames(3);
    EXPECT_EQ(probe.seen, (Log{"world"}));
    EXPECT_TRUE(uiLog.empty()) << "the button under the old pointer got nothing";
    ASSERT_TRUE(WaitForTurn());
    EXPECT_NE(grid->TileAt(cursor->Cell().x, cursor->Cell().y)->GetBlockType(), -1);
}

TEST_F(KeyboardCursorTest, ThePointerTakesOverUntilTheNextCursorKey) {
    CursorTo({1, 1});
    MoveMouse({5, 5});
    EXPECT_FALSE(cursor->IsShown());
    EXPECT_FALSE(cursor->IsKeyboardMode());
    const std::vector<int> before = BoardTypes();
    Key("Return");  // shows the cursor again, places nothing
    t.Frames(30);
    EXPECT_EQ(BoardTypes(), before);
    EXPECT_TRUE(cursor->IsShown());
    EXPECT_EQ(cursor->Cell(), glm::ivec2(1, 1));
}

TEST_F(KeyboardCursorTest, AMouseMoveBetweenKeyAndPressCancelsThePlacement) {
    CursorTo({1, 1});
    const std::vector<int> before = BoardTypes();
    Key("Return");
    MoveMouse({5, 5});
    t.Frames(30);
    EXPECT_EQ(BoardTypes(), before);
    EXPECT_FALSE(t.engine.GetInput().PointerHeld());
}

TEST_F(KeyboardCursorTest, OutsideTheGameTheKeysBelongToTheInterface) {
    UiButton("first", {10, 10});
    UiButton("second", {10, 100});
    t.Frames(1);
    for (const GameAction action :
         {GameAction::MainMenu, GameAction::GameOver, GameAction::JokerMenu, GameAction::Tutorial,
          GameAction::Busy}) {
        SCOPED_TRACE(GameActionName(action));
        data->gameAction = action;
        t.engine.GetUi().ClearFocus();
        t.Frames(1);  // the cursor hands the arrows back
        const std::vector<int> before = BoardTypes();
        for (const char* key : {"W", "D", "Down", "Right"}) {
            Key(key);
        }
        Key("Return");
        t.Frames(30);
        EXPECT_FALSE(cursor->IsShown());
        EXPECT_EQ(cursor->Cell(), glm::ivec2(2, 2));
        EXPECT_EQ(BoardTypes(), before);
        EXPECT_EQ(t.engine.GetUi().FocusedObject()->Name(), "second") << "Down, Right: on, on";
        EXPECT_EQ(uiLog, (Log{"second.down", "second.up", "second.click"}));
        uiLog.clear();
    }
}

TEST_F(KeyboardCursorTest, InTheGameTabFocusesTheDisplayAndArrowsGoBackToTheBoard) {
    UiButton("pause", {10, 10});
    t.Frames(1);
    Key("Down");  // the board has the arrows: the cursor shows, the interface stays put
    EXPECT_FALSE(t.engine.GetUi().HasFocus());
    EXPECT_TRUE(cursor->IsShown());

    Key("Tab");
    ASSERT_TRUE(t.engine.GetUi().HasFocus());
    const std::vector<int> before = BoardTypes();
    Key("Return");
    t.Frames(30);
    EXPECT_EQ(uiLog, (Log{"pause.down", "pause.up", "pause.click"}));
    EXPECT_EQ(BoardTypes(), before) << "the focused button took the key";

    Key("Left");
    EXPECT_FALSE(t.engine.GetUi().HasFocus()) << "moving the cursor clears the focus";
    Key("Space");
    ASSERT_TRUE(WaitForTurn());
    EXPECT_NE(grid->TileAt(cursor->Cell().x, cursor->Cell().y)->GetBlockType(), -1);
    EXPECT_EQ(uiLog.size(), 3u);
}

TEST_F(KeyboardCursorTest, SwitchedOffItHandsTheArrowsBackToTheInterface) {
    UiButton("pause", {10, 10});
    Key("Up");
    ASSERT_TRUE(cursor->IsShown());
    cursor->SetEnabled(false);
    Key("Down");
    EXPECT_FALSE(cursor->IsShown());
    EXPECT_EQ(cursor->Cell(), glm::ivec2(2, 2));
    EXPECT_TRUE(t.engine.GetUi().HasFocus()) << "Down moved the interface's focus";
}

TEST_F(KeyboardCursorTest, WithoutABoardTheCursorStaysHidden) {
    t.GetScene().Destroy(grid->GetSceneObject());
    t.Frames(1);
    Key("Up");
    Key("Return");
    t.Frames(3);
    EXPECT_FALSE(cursor->IsShown());
    EXPECT_FALSE(t.engine.GetInput().PointerHeld());
}

// While the cursor is shown the ghost of the next building stands on its
// tile, wherever the mouse was left; once the mouse moves, under the mouse.
TEST_F(KeyboardCursorTest, TheGhostStandsOnTheCursorsTileWhileItIsShown) {
    MoveMouse(TileScreenPoint(4, 4));
    const PlacementPreview& preview = *grid->Preview();
    ASSERT_TRUE(preview.Current().has_value());
    EXPECT_EQ(preview.Current()->tile, (RuleBook::Cell{4, 4}));
    CursorTo({1, 2});
    ASSERT_TRUE(preview.Current().has_value());
    EXPECT_EQ(preview.Current()->tile, (RuleBook::Cell{1, 2}));
    EXPECT_EQ(preview.Current()->type, 2) << "the queue's head";
    Key("Right");
    ASSERT_TRUE(preview.Current().has_value());
    EXPECT_EQ(preview.Current()->tile, (RuleBook::Cell{cursor->Cell().x, cursor->Cell().y}));
    MoveMouse(TileScreenPoint(0, 0));
    ASSERT_TRUE(preview.Current().has_value());
    EXPECT_EQ(preview.Current()->tile, (RuleBook::Cell{0, 0}));
}

// Building on a taken tile with the keys (or a controller, which presses
// them) is refused as a click there is: the soft sound, nothing built.
TEST_F(KeyboardCursorTest, ReturnOnATakenTileIsRefusedAndBuildsNothing) {
    GameState::SetIsSoundEnabled(1);
    CursorTo({2, 3});
    Key("Return");
    ASSERT_TRUE(WaitForTurn());
    ASSERT_NE(grid->TileAt(2, 3)->GetBlockType(), -1);
    const std::vector<int> board = BoardTypes();
    const std::vector<int> saved = StoredBoard();
    const std::vector<int> queue = grid->NextBlockTypes();
    auto& audio = dynamic_cast<NullAudioDevice&>(t.engine.GetAudio());
    audio.ClearPlays();

    Key("Return");
    t.Frames(2);  // pressed, then released
    ASSERT_EQ(audio.plays().size(), 1u);
    EXPECT_EQ(audio.plays()[0].clip, "refuseBuilding");
    EXPECT_TRUE(grid->TileAt(2, 3)->GetBuilding()->IsShaking());
    t.Frames(60);
    EXPECT_EQ(BoardTypes(), board);
    EXPECT_EQ(StoredBoard(), saved);
    EXPECT_EQ(grid->NextBlockTypes(), queue);
    EXPECT_TRUE(grid->IsGridReady());
}

// The whole start scene: the level's own board and the game's input listener.
class KeyboardCursorInTheGame : public FlowFixture {};

TEST_F(KeyboardCursorInTheGame, ArrowsAndReturnPlaceOnTheLevelsBoard) {
    KeyboardCursor& cursor = KeyboardCursor::Create(t.engine);
    StartNewGame();
    Grid* grid = GetGrid();
    ASSERT_NE(grid, nullptr);
    glm::ivec2 cell{-1, -1};
    for (const Ref<Tile>& tile : grid->Tiles()) {
        if (tile.Get() != nullptr && tile.Get()->GetBlockType() == -1) {
            cell = {tile.Get()->x, tile.Get()->y};  // the last free tile
        }
    }
    DriveTo(t, cursor, cell);
    ASSERT_TRUE(cursor.IsShown());
    t.engine.GetInput().PressKey("Return");
    ASSERT_TRUE(RunUntil([&] { return grid->TileAt(cell.x, cell.y)->GetBlockType() != -1; }, 5.0));
    EXPECT_EQ(Action(), GameAction::HighscoreGame);
}

}  // namespace
}  // namespace pz::test

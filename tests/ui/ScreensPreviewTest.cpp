// Renders the screens the way the game shows them, over the board under the
// game's camera, and keeps the pictures in /tmp for a look by eye.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "UiFixture.h"
#include "board/Tile.h"
#include "content/Models.h"
#include "platform/render/ImageIo.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SceneRenderer.h"
#include "platform/scene/Templates.h"
#include "platform/ui/UiSystem.h"
#include "support/GlStudioSuite.h"
#include "support/SampleBoard.h"
#include "ui/UIGameOver.h"
#include "ui/UIHighscoreGame.h"
#include "ui/UIJokerMenu.h"
#include "ui/UIMainMenu.h"
#include "ui/UITutorial.h"
#include "ui/UITutorialHint.h"

namespace pz::test {
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// The point is cut down to a whole pixel and turned into an index into rows of four bytes per
// pixel. On a picture 1280 wide, (640, 360) gives (360 * 1280 + 640) * 4 = 1845760. Alpha is left
// out. Nothing checks the range, so the point must lie inside the picture.
glm::vec3 PixelAt(const Image& image, glm::vec2 point) {
    const auto x = static_cast<std::size_t>(point.x);
    const auto y = static_cast<std::size_t>(point.y);
    const std::size_t i = (y * static_cast<std::size_t>(image.width) + x) * 4;
    return glm::vec3(image.rgba[i], image.rgba[i + 1], image.rgba[i + 2]) / 255.0f;
}

class GuiScreensPreview : public GlStudioSuite<kWidth, kHeight> {
  protected:
    // Without a studio the assertion fails here, and gtest then skips the test's body, so no test
    // renders without the camera in its scene.
    void SetUp() override {
        ASSERT_TRUE(HasStudio());
        f.t.GetScene().Instantiate(f.t.engine.GetTemplates().Get("IsometricCamera"), nullptr,
                                   false);
    }

    void AddBoard() { test::AddSampleBoard(f.t.GetScene()); }

    // The scene gives the frame and the UI's draw list is added to it, so one picture holds both
    // the board and the screens. A failed save marks the test as failed but still returns the
    // picture for pixel checks.
    Image Render(const std::string& name) {
        RenderFrame frame = SceneRenderer::Build(f.t.engine.Context());
        frame.ui = f.t.engine.GetUi().BuildDrawList(f.t.engine.Context());
        Image image = Studio().Render(frame);
        std::string error;
        EXPECT_TRUE(SavePng("/tmp/plazora-screen-" + name + ".png", image, &error)) << error;
        return image;
    }
    glm::vec2 Middle(const std::string& element) {
        return f.Find(element)->GetComponent<RectTransform>()->ScreenRect().Center();
    }

    UiFixture f;
};

TEST_F(GuiScreensPreview, MainMenuWithARecord) {
    GameState::SaveHighscoreValue(12840);
    f.ShowNow<UIMainMenu>();
    const Image image = Render("mainmenu");
    EXPECT_GT(PixelAt(image, Middle("NewGameButton") + glm::vec2(-150.0f, 0.0f)).r, 0.95f)
        << "a white face";
}

TEST_F(GuiScreensPreview, InGameDisplayLeavesTheBoardInView) {
    AddBoard();
    f.data->populationScore = 2480;
    f.data->currentJokerPoints = 160;
    f.data->currentJokerCards = 2;
    const Image bare = Render("board");
    f.ShowNow<UIHighscoreGame>();
    const Image image = Render("ingame");
    // A length below 0.01 leaves room for rounding only: one channel off by 2 of 255 gives 0.0078
    // and passes, off by 3 gives 0.0118 and fails.
    for (const glm::vec2 spot : {glm::vec2(640, 360), glm::vec2(520, 300), glm::vec2(800, 420)}) {
        EXPECT_LT(glm::length(PixelAt(image, spot) - PixelAt(bare, spot)), 0.01f);
    }
    f.Raise("OnGetNewJoker");
    f.t.Seconds(0.6);
    Render("joker-sequence");

    SceneObject& tileObject = f.t.GetScene().CreateObject("Tile_2_1");
    tileObject.GetTransform().SetLocalPosition({2.0f, -models::kTileTop, 1.0f});
    Tile& tile = tileObject.AddComponent<Tile>();
    // The arguments travel on the manager and not with the event, so they have to be in place
    // before the event is raised.
    f.Manager().eventArgs =
        std::vector<EventArg>{EventArg(Ref<Component>(&tile)), EventArg(150), EventArg(2)};
    f.Raise("OnShowAdditionalScore");
    f.t.Seconds(0.8);
    Render("popup");
}

TEST_F(GuiScreensPreview, JokerMenuWithTwoCards) {
    AddBoard();
    f.data->currentJokerCards = 2;
    f.ShowNow<UIJokerMenu>();
    Render("jokermenu");
}

TEST_F(GuiScreensPreview, GameOver) {
    AddBoard();
    GameState::SaveHighscoreValue(3120);
    f.data->populationScore = 3120;
    f.ShowNow<UIGameOver>();
    Render("gameover");
}

TEST_F(GuiScreensPreview, TutorialAndItsHint) {
    AddBoard();
    f.ShowNow<UITutorialHint>();
    Render("hint");
    // Run only starts the hiding and advances no frames; the frames that ShowNow runs next carry
    // it on.
    f.Run(f.ui->Hide<UITutorialHint>(0.0f));
    f.ShowNow<UITutorial>();
    // One click leads from the first page to the second, which is the page in the picture.
    f.Click("TutorialNextButton");
    f.t.Seconds(0.5);
    Render("tutorial");
}

}  // namespace
}  // namespace pz::test

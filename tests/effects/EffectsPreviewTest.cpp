// Renders the presentation effects the way the game shows them (the camera
// rig, the fog and the vignette over the risen island, then a firework) and
// keeps the pictures in /tmp for a look by eye.

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "content/EffectTemplates.h"
#include "content/IslandLayout.h"
#include "content/Models.h"
#include "core/Entity.h"
#include "effects/EffectsFixture.h"
#include "effects/Environment.h"
#include "effects/Firework.h"
#include "effects/IsometricCamera.h"
#include "effects/PostProcessing.h"
#include "platform/render/Camera.h"
#include "platform/render/ImageIo.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SceneRenderer.h"
#include "support/GlStudioSuite.h"
#include "support/SampleBoard.h"
#include "support/TestEngine.h"

namespace pz {
namespace {

// The engine's viewport, the studio's picture and the projection in Screen share these two sizes,
// so a projected point can index a pixel without scaling.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// Truncates the point to whole pixels and reads a row-major buffer of four bytes per pixel, scaled
// to 0..1 so that it compares with kSkyColor. At a width of 1280, the point (2.7, 1.2) reads pixel
// 2 of row 1, at byte (1 * 1280 + 2) * 4 = 5128. The point must lie inside the picture, as the
// index is used as it comes.
glm::vec3 PixelAt(const Image& image, const glm::vec3& screen) {
    const auto x = static_cast<std::size_t>(screen.x);
    const auto y = static_cast<std::size_t>(screen.y);
    const std::size_t i = (y * static_cast<std::size_t>(image.width) + x) * 4;
    return glm::vec3(image.rgba[i], image.rgba[i + 1], image.rgba[i + 2]) / 255.0f;
}

// The upper bounds are exclusive: x = 1280 would already index the first pixel of the next row.
bool OnScreen(const glm::vec3& screen) {
    return screen.x >= 0.0f && screen.y >= 0.0f && screen.x < kWidth && screen.y < kHeight;
}

class GuiEffectsPreview : public test::GlStudioSuite<kWidth, kHeight> {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, though TearDown still runs.
        ASSERT_TRUE(HasStudio());
        Logger::SetConsole(&t.console);
        test::BuildEffectsScene(t.engine);
        host = &t.GetScene().CreateObject("Game").AddComponent<test::EffectsHost>();
        host->InstantiateEntity<IsometricCamera>();
        host->InstantiateEntity<PostProcessing>();
        host->InstantiateEntity(t.engine.GetTemplates().Get("Fog"));
        AddBoard();
        host->InstantiateEntity<Environment>()->Show();
        // The blocks rise over time after Show. The template test in EnvironmentTest.cpp expects
        // them in place after 2.4 s, so 3 s leaves the island at rest.
        t.Seconds(3.0);
        // The main camera is a child of the IsometricCamera template, so it can be found only once
        // that is instantiated. Screen dereferences this pointer.
        camera = Camera::Main(t.GetScene());
        ASSERT_NE(camera, nullptr);
    }
    void TearDown() override { Logger::SetConsole(nullptr); }

    void AddBoard() { test::AddSampleBoard(t.GetScene()); }

    Image Render() { return Studio().Render(SceneRenderer::Build(t.engine.Context())); }

    // A failed ASSERT returns from this helper alone; the calling test is marked failed but
    // carries on.
    static void Save(const Image& image, const std::string& path) {
        std::string error;
        ASSERT_TRUE(SavePng(path, image, &error)) << path << ": " << error;
    }

    glm::vec3 Screen(const glm::vec3& world) const {
        return camera->WorldToScreenPoint(world, kWidth, kHeight);
    }

    // The viewport size has to be in the options before the engine is built, so the member's
    // initializer calls a lambda that prepares them.
    test::TestEngine t{[] {
        EngineOptions options = test::TestEngine::DefaultOptions();
        options.viewportWidth = kWidth;
        options.viewportHeight = kHeight;
        return options;
    }()};
    test::EffectsHost* host = nullptr;
    Camera* camera = nullptr;
};

TEST_F(GuiEffectsPreview, IslandAroundTheBoard) {
    const Image image = Render();
    Save(image, "/tmp/plazora-island.png");
    const glm::vec3 sky = EffectTemplates::kSkyColor;
    // The first spot is the middle of the board, the second the queue pier to its left.
    for (const glm::vec3& spot : {glm::vec3(2.0f, 0.0f, 2.0f), glm::vec3(-1.0f, -0.5f, 2.0f)}) {
        const glm::vec3 screen = Screen(spot);
        ASSERT_TRUE(OnScreen(screen));
        EXPECT_GT(glm::length(PixelAt(image, screen) - sky), 0.1f) << "nothing drawn there";
    }
    // The fog: the far surroundings at the top of the picture melt into the
    // sky, while the board stays clear. Compared without the vignette, which
    // darkens the edges.
    SceneObject* fog = t.GetScene().Find("Fog");
    SceneObject* vignette = t.GetScene().Find("PostProcessing");
    ASSERT_TRUE(fog != nullptr && vignette != nullptr);
    vignette->SetActive(false);
    // No frame runs between this picture and the next, and the vignette is off in both, so the fog
    // is their one difference.
    const Image fogged = Render();
    fog->SetActive(false);
    const Image clear = Render();
    const glm::vec3 top(kWidth / 2.0f, 4.0f, 0.0f);
    // Fog must bring the colour to under 60 % of its clear distance from the sky: a clear distance
    // of 0.5 has to shrink below 0.3. As the comparison is strict, the clear pixel must itself
    // differ from the sky.
    EXPECT_LT(glm::length(PixelAt(fogged, top) - sky),
              0.6f * glm::length(PixelAt(clear, top) - sky));
    for (const glm::vec3& corner : {glm::vec3(4.5f, 0.0f, -0.5f), glm::vec3(-0.5f, 0.0f, 4.5f)}) {
        const glm::vec3 screen = Screen(corner + glm::vec3(-0.2f, 0.0f, 0.2f));
        EXPECT_LT(glm::length(PixelAt(fogged, screen) - PixelAt(clear, screen)), 0.03f);
    }
}

TEST_F(GuiEffectsPreview, FireworkOverTheBoard) {
    // Taken before the firework exists, as the baseline for counting changed pixels.
    const Image before = Render();
    Firework* firework = host->InstantiateEntity<Firework>();
    ASSERT_NE(firework, nullptr);
    // Left alone, a child waits at least 1 s before it bursts. Playing them by hand skips the
    // wait, and the 0.6 s that follow end before a timed burst could join in.
    for (const Ref<ParticleSystem>& burst : firework->particleSystems) {
        burst->Play();
    }
    t.Seconds(0.6);
    const Image image = Render();
    Save(image, "/tmp/plazora-firework.png");
    for (const Ref<ParticleSystem>& burst : firework->particleSystems) {
        const glm::vec3 screen = Screen(burst->GetTransform().WorldPosition());
        EXPECT_TRUE(OnScreen(screen)) << burst->GetSceneObject().Name() << " bursts off screen";
    }
    std::size_t changed = 0;
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        changed += image.rgba[i] != before.rgba[i] || image.rgba[i + 1] != before.rgba[i + 1];
    }
    // The array size over 4 is the number of pixels, and a fiftieth of that is 2 %: 921600 / 50 =
    // 18432 pixels must change in red or green.
    EXPECT_GT(changed, image.rgba.size() / 4 / 50) << "the sparks cover almost nothing";
}

}  // namespace
}  // namespace pz

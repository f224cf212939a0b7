/*
 * Builds small scenes by hand and checks the flat frame that SceneRenderer::Build makes of them.
 * The fixture holds an engine, whose scene takes the objects, and one mesh that the mesh renderers
 * share. One test mixes components that must be drawn with ones that must be left out and compares
 * what arrives in the frame; the other has nothing to draw and expects default values. Build is
 * called directly on the engine's context.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/render/Camera.h"
#include "platform/render/Fog.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/SceneObject.h"
#include "support/TestEngine.h"

namespace pz {
namespace {

// Matrices worked out along different paths may differ in their last bits, so each element may be
// off by 1e-5. glm indexes the column first, which makes c the column and r the row.
bool SameMatrix(const glm::mat4& a, const glm::mat4& b) {
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            if (std::abs(a[c][r] - b[c][r]) > 1e-5f) {
                return false;
            }
        }
    }
    return true;
}

class SceneRendererTest : public ::testing::Test {
  protected:
    test::TestEngine t;
    // Refers into t, so t has to stay declared above it: members are initialised in the order of
    // their declaration.
    Scene& scene = t.GetScene();
    // Empty, because the tests only check that this same pointer reaches the frame, not what is in
    // it.
    std::shared_ptr<const MeshData> mesh = std::make_shared<MeshData>();

    MeshRenderer& Mesh(const std::string& name, SceneObject* parent = nullptr) {
        SceneObject& object = scene.CreateObject(name, parent);
        MeshRenderer& renderer = object.AddComponent<MeshRenderer>();
        renderer.mesh = mesh;
        return renderer;
    }
};

TEST_F(SceneRendererTest, CollectsWhatIsActiveAndEnabledAndSkipsTheRest) {
    t.engine.SetViewport(1024, 600);
    SceneObject& board = scene.CreateObject("board");
    board.GetTransform().SetLocalPosition({1, 0, 2});
    board.GetTransform().SetLocalScale(glm::vec3(2.0f));
    MeshRenderer& shown = Mesh("shown", &board);
    shown.GetTransform().SetLocalPosition({0, 1, 0});
    shown.tint = {1, 0.5f, 0.5f, 0.8f};
    shown.castsShadow = false;
    Mesh("hidden").GetSceneObject().SetActive(false);
    SceneObject& hiddenParent = scene.CreateObject("hiddenParent");
    hiddenParent.SetActive(false);
    Mesh("underHidden", &hiddenParent);
    Mesh("disabled").SetEnabled(false);
    Mesh("noMesh").mesh = nullptr;

    SceneObject& marker = scene.CreateObject("marker", &board);
    SpriteRenderer& sprite = marker.AddComponent<SpriteRenderer>();
    sprite.sprite.shape = SpriteShape::Ring;
    sprite.SetColor({0, 1, 0, 0.5f});
    sprite.depthTest = false;
    scene.CreateObject("offSprite").AddComponent<SpriteRenderer>().SetEnabled(false);

    SceneObject& puff = scene.CreateObject("puff");
    // Switched off while burstCount is set, so that the burst is already 5 when the object goes
    // active. No frame is run before Build, and all 5 particles are expected by then.
    puff.SetActive(false);
    puff.AddComponent<ParticleSystem>().burstCount = 5;
    puff.SetActive(true);
    // Active when its particle system is added and hidden only afterwards; anything it has put out
    // must not add to the 5 of the other one.
    SceneObject& hiddenPuff = scene.CreateObject("hiddenPuff");
    hiddenPuff.AddComponent<ParticleSystem>();
    hiddenPuff.SetActive(false);

    scene.CreateObject("offFog").AddComponent<Fog>().SetEnabled(false);
    Fog& fog = scene.CreateObject("fog").AddComponent<Fog>();
    fog.color = {0.1f, 0.2f, 0.3f};
    fog.start = 4.0f;
    fog.end = 12.0f;
    // A second enabled fog: the first one created wins, so the frame's start is 4 and not 99. The
    // disabled fog made before both does not take the place.
    scene.CreateObject("laterFog").AddComponent<Fog>().start = 99.0f;
    PostProcessVolume& volume = scene.CreateObject("volume").AddComponent<PostProcessVolume>();
    // Above the range on purpose: the frame is expected to carry 1, not 1.5.
    volume.vignetteIntensity = 1.5f;
    volume.vignetteColor = {0.2f, 0, 0};

    SceneObject& eye = scene.CreateObject("eye");
    eye.GetTransform().SetLocalPosition({5, 5, 5});
    Camera& camera = eye.AddComponent<Camera>();
    camera.isMain = true;

    const RenderFrame frame = SceneRenderer::Build(t.engine.Context());
    EXPECT_EQ(frame.width, 1024);
    EXPECT_EQ(frame.height, 600);
    EXPECT_TRUE(SameMatrix(frame.view, camera.ViewMatrix()));
    EXPECT_TRUE(SameMatrix(frame.projection, camera.ProjectionMatrix(1024, 600)));
    EXPECT_EQ(frame.cameraPosition, glm::vec3(5, 5, 5));

    // Five mesh renderers were made and one remains. The others drop out for an inactive object,
    // an inactive parent, a disabled component and a null mesh.
    ASSERT_EQ(frame.meshes.size(), 1u);
    EXPECT_EQ(frame.meshes[0].mesh, mesh);
    EXPECT_TRUE(SameMatrix(frame.meshes[0].model, shown.GetTransform().WorldMatrix()));
    // The board's scale applies to the child's offset before the board's position is added: (1, 0,
    // 2) + 2 * (0, 1, 0) = (1, 2, 2).
    EXPECT_EQ(glm::vec3(frame.meshes[0].model[3]), glm::vec3(1, 2, 2));
    EXPECT_EQ(frame.meshes[0].tint, shown.tint);
    EXPECT_FALSE(frame.meshes[0].castsShadow);

    ASSERT_EQ(frame.worldSprites.size(), 1u);
    EXPECT_EQ(frame.worldSprites[0].sprite.shape, SpriteShape::Ring);
    EXPECT_EQ(frame.worldSprites[0].color, glm::vec4(0, 1, 0, 0.5f));
    EXPECT_FALSE(frame.worldSprites[0].depthTest);
    EXPECT_TRUE(SameMatrix(frame.worldSprites[0].model, marker.GetTransform().WorldMatrix()));

    EXPECT_EQ(frame.particles.size(), 5u);
    EXPECT_TRUE(frame.fogEnabled);
    EXPECT_EQ(frame.fogColor, fog.color);
    EXPECT_EQ(frame.fogStart, 4.0f);
    EXPECT_EQ(frame.fogEnd, 12.0f);
    EXPECT_EQ(frame.vignetteIntensity, 1.0f);
    EXPECT_EQ(frame.vignetteColor, glm::vec3(0.2f, 0, 0));
    EXPECT_TRUE(frame.ui.empty());
}

// A disabled camera counts as none, so view and projection stay the identity, while the width
// still comes from the engine's viewport.
TEST_F(SceneRendererTest, EmptySceneGivesADefaultFrame) {
    Camera& offCamera = scene.CreateObject("eye").AddComponent<Camera>();
    offCamera.SetEnabled(false);
    const RenderFrame frame = SceneRenderer::Build(t.engine.Context());
    const RenderFrame defaults;
    EXPECT_EQ(frame.view, glm::mat4(1.0f));
    EXPECT_EQ(frame.projection, glm::mat4(1.0f));
    EXPECT_EQ(frame.fogEnabled, defaults.fogEnabled);
    EXPECT_EQ(frame.vignetteIntensity, 0.0f);
    EXPECT_TRUE(frame.meshes.empty());
    EXPECT_EQ(frame.width, t.engine.ViewportWidth());
}

}  // namespace
}  // namespace pz

/*
 * Checks the camera's two mappings against each other and against hand-worked pixels:
 * WorldToScreenPoint from the world to the screen, ScreenPointToRay back into it. The fixture owns
 * a test engine, and MakeCamera adds posed cameras to its scene. The viewport belongs to the
 * engine rather than the camera, so tests set it before they project. The later tests take the
 * rays into physics, check which camera Main picks, and feed the lens unusable values.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Templates.h"
#include "support/TestEngine.h"

namespace pz {
namespace {

struct Viewport {
    int width;
    int height;
};
// Landscape, portrait, square and an odd-sized window, so a swapped width and height or a wrong
// aspect ratio shows up.
const std::vector<Viewport> kViewports{{1280, 720}, {720, 1280}, {800, 800}, {333, 177}};

// Pitch is applied first, about the camera's own X axis, then yaw about the world's Y, so the
// horizon stays level. The pitch is negated because a positive turn about X would raise the -Z
// view direction. YawPitch(45, 30) looks along about (-0.61, -0.5, -0.61).
glm::quat YawPitch(float yawDegrees, float pitchDownDegrees) {
    return glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0, 1, 0)) *
           glm::angleAxis(glm::radians(-pitchDownDegrees), glm::vec3(1, 0, 0));
}

class CameraTest : public ::testing::Test {
  protected:
    // Must stay declared before scene, whose initialiser calls into it.
    test::TestEngine t;
    Scene& scene = t.GetScene();

    // The new object has no parent, so the local pose given here is also its world pose.
    Camera& MakeCamera(const std::string& name, bool orthographic, const glm::vec3& position,
                       const glm::quat& rotation) {
        SceneObject& object = scene.CreateObject(name);
        object.GetTransform().SetLocalPosition(position);
        object.GetTransform().SetLocalRotation(rotation);
        Camera& camera = object.AddComponent<Camera>();
        camera.orthographic = orthographic;
        return camera;
    }
    static std::string Describe(bool orthographic, const Viewport& v) {
        return std::string(orthographic ? "orthographic " : "perspective ") +
               std::to_string(v.width) + "x" + std::to_string(v.height);
    }
};

TEST_F(CameraTest, ScreenPointsAndRaysAreInversesForEveryViewportAndProjection) {
    const std::vector<glm::vec2> screenFractions{
        {0.5f, 0.5f}, {0, 0}, {1, 1}, {0.13f, 0.87f}, {0.9f, 0.2f}};
    // All four lie in front of the camera below, about 11 to 13 units deep; a point behind it
    // would have no ray leading to it.
    const std::vector<glm::vec3> worldPoints{{0, 0, 0}, {2, 0, 2}, {-3, 1.5f, 4}, {5, -2, -1}};
    for (bool orthographic : {true, false}) {
        Camera& camera = MakeCamera("camera", orthographic, {8, 6, 9}, YawPitch(40, 25));
        const glm::vec3 position = camera.GetTransform().WorldPosition();
        const glm::vec3 forward = camera.GetTransform().WorldRotation() * glm::vec3(0, 0, -1);
        for (const Viewport& v : kViewports) {
            t.engine.SetViewport(v.width, v.height);
            const std::string where = Describe(orthographic, v);
            for (const glm::vec2& f : screenFractions) {
                const glm::vec2 screen{f.x * v.width, f.y * v.height};
                const Ray ray = camera.ScreenPointToRay(screen);
                EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f) << where;
                // Depth is measured along the view direction, not along the ray, so in perspective
                // a corner ray passes this as well as the central one.
                EXPECT_NEAR(glm::dot(ray.origin - position, forward), camera.nearClip, 1e-4f)
                    << where << ": ray starts on the near plane";
                // Each point along the ray has to land on the same pixel, whatever its distance; 0
                // is the ray's start on the near plane.
                for (float along : {0.0f, 3.0f, 25.0f}) {
                    const glm::vec3 back =
                        camera.WorldToScreenPoint(ray.origin + ray.direction * along);
                    EXPECT_NEAR(back.x, screen.x, 0.05f) << where << " along " << along;
                    EXPECT_NEAR(back.y, screen.y, 0.05f) << where << " along " << along;
                }
            }
            for (const glm::vec3& world : worldPoints) {
                const glm::vec3 screen = camera.WorldToScreenPoint(world);
                // The z of a screen point is the distance in front of the camera in world units,
                // not a normalised depth.
                EXPECT_NEAR(screen.z, glm::dot(world - position, forward), 1e-4f) << where;
                const Ray ray = camera.ScreenPointToRay(glm::vec2(screen));
                const glm::vec3 offset = world - ray.origin;
                // Taking away the part of the offset that runs along the ray leaves the
                // perpendicular distance to it. This relies on the direction having unit length.
                const glm::vec3 offRay = offset - ray.direction * glm::dot(offset, ray.direction);
                EXPECT_LT(glm::length(offRay), 1e-3f) << where << ": point off its ray";
            }
        }
        // Each projection gets its own camera, so this one is gone before the next is made under
        // the same name.
        scene.Destroy(camera.GetSceneObject());
        t.Frames(1);
    }
}

TEST_F(CameraTest, ScreenOriginIsTopLeftAndTheCameraLooksDownMinusZ) {
    t.engine.SetViewport(1280, 720);
    Camera& ortho = MakeCamera("ortho", true, {0, 0, 0}, glm::quat(1, 0, 0, 0));
    // orthographicSize is half the height of the view; the aspect ratio turns it into half the
    // width.
    const float halfWidth = ortho.orthographicSize * 1280.0f / 720.0f;
    struct Case {
        glm::vec3 world;
        glm::vec3 screen;
    };
    // With no rotation, a point orthographicSize above the axis lands on y = 0, the top row, and
    // one as far below on y = 720. The depth only comes back as z: moving a point away does not
    // shift its pixel.
    const std::vector<Case> orthoCases{
        {{0, 0, -5}, {640, 360, 5}},
        {{0, ortho.orthographicSize, -5}, {640, 0, 5}},
        {{halfWidth, -ortho.orthographicSize, -9}, {1280, 720, 9}},
        {{-halfWidth, 0, -1}, {0, 360, 1}},
    };
    for (const Case& c : orthoCases) {
        const glm::vec3 screen = ortho.WorldToScreenPoint(c.world);
        EXPECT_LT(glm::distance(screen, c.screen), 1e-3f) << c.world.x << "," << c.world.y;
    }
    Camera& wide = MakeCamera("wide", false, {0, 0, 0}, glm::quat(1, 0, 0, 0));
    // The field of view is vertical: half of 90 degrees has a tangent of 1, so a point 5 up and 5
    // away sits exactly on the top edge. Were it horizontal, the point would land far above the
    // screen.
    wide.fieldOfView = 90.0f;
    const glm::vec3 topEdge = wide.WorldToScreenPoint({0, 5, -5});
    EXPECT_NEAR(topEdge.y, 0.0f, 1e-3f);
    EXPECT_NEAR(topEdge.x, 640.0f, 1e-3f);
}

TEST_F(CameraTest, IsometricRayThroughATileCentreHitsThatTile) {
    constexpr int kTileLayer = 8;
    constexpr int kBoardSize = 5;
    std::vector<SceneObject*> tiles;
    for (int x = 0; x < kBoardSize; ++x) {
        for (int z = 0; z < kBoardSize; ++z) {
            SceneObject& tile = scene.CreateObject("tile" + std::to_string(x) + std::to_string(z));
            tile.SetLayer(kTileLayer);
            tile.GetTransform().SetLocalPosition(
                {static_cast<float>(x), 0.0f, static_cast<float>(z)});
            BoxCollider& box = tile.AddComponent<BoxCollider>();
            box.center = {0.0f, -0.1f, 0.0f};  // top face at y = 0
            // Neighbouring tiles are 1 apart, which leaves a gap of 0.04 between them; a tile
            // reaches 0.48 from its middle.
            box.size = {0.96f, 0.2f, 0.96f};
            tiles.push_back(&tile);
        }
    }
    const glm::vec3 target{2, 0, 2};
    const glm::quat rotation = YawPitch(45, 30);
    const glm::vec3 forward = rotation * glm::vec3(0, 0, -1);
    for (bool orthographic : {true, false}) {
        // Backing off 15 units along the view direction keeps the target in the centre of the
        // screen, which the first checks for each viewport confirm.
        Camera& camera = MakeCamera("camera", orthographic, target - forward * 15.0f, rotation);
        for (const Viewport& v : {kViewports[0], kViewports[1]}) {
            t.engine.SetViewport(v.width, v.height);
            const std::string where = Describe(orthographic, v);
            const glm::vec3 centre = camera.WorldToScreenPoint(target);
            EXPECT_NEAR(centre.x, v.width * 0.5f, 1e-2f) << where;
            EXPECT_NEAR(centre.y, v.height * 0.5f, 1e-2f) << where;
            for (SceneObject* tile : tiles) {
                const glm::vec3 middle = tile->GetTransform().WorldPosition();
                // The nudge runs along the camera's right, towards a corner of the tile. At 0.4 it
                // is still inside the 0.48 half-width, so the same tile must be hit.
                for (const glm::vec3& nudge : {glm::vec3(0), glm::vec3(0.4f, 0, -0.4f)}) {
                    const glm::vec3 screen = camera.WorldToScreenPoint(middle + nudge);
                    const Ray ray = camera.ScreenPointToRay(glm::vec2(screen));
                    const auto hit =
                        t.engine.GetPhysics().Raycast(ray.origin, ray.direction, kTileLayer);
                    // Has to stop the test, since the next lines dereference the hit.
                    ASSERT_TRUE(hit) << where << " " << tile->Name();
                    EXPECT_EQ(hit->object.Get(), tile) << where << " " << tile->Name();
                    // The tile's origin lies on its top face, so the ray must meet the box at the
                    // very point that was projected.
                    EXPECT_LT(glm::distance(hit->point, middle + nudge), 1e-3f) << where;
                }
            }
        }
        scene.Destroy(camera.GetSceneObject());
        t.Frames(1);
    }
}

TEST_F(CameraTest, MainPrefersTheMarkedLiveActiveEnabledCamera) {
    EXPECT_EQ(Camera::Main(scene), nullptr);
    t.engine.GetTemplates().Register(
        "Cameras/Marked", [](SceneObject& root) { root.AddComponent<Camera>().isMain = true; });
    // Makes sure the marked template exists; otherwise the null below would prove nothing.
    ASSERT_NE(t.engine.GetTemplates().Find("Cameras/Marked"), nullptr);
    EXPECT_EQ(Camera::Main(scene), nullptr) << "a template is not in the scene";

    // An unmarked camera will do as long as no marked one is usable.
    Camera& plain = MakeCamera("plain", true, {}, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(Camera::Main(scene), &plain);
    SceneObject& rig = scene.CreateObject("rig");
    Camera& marked = MakeCamera("marked", true, {}, glm::quat(1, 0, 0, 0));
    // The parent lets the test switch the marked camera off from above, without touching its own
    // object.
    marked.GetSceneObject().SetParent(&rig);
    marked.isMain = true;
    EXPECT_EQ(Camera::Main(scene), &marked);
    marked.SetEnabled(false);
    EXPECT_EQ(Camera::Main(scene), &plain);
    marked.SetEnabled(true);
    // The marked camera is enabled again and its own object was never deactivated, so only the
    // inactive parent rules it out.
    rig.SetActive(false);
    EXPECT_EQ(Camera::Main(scene), &plain);
    plain.GetSceneObject().SetActive(false);
    EXPECT_EQ(Camera::Main(scene), nullptr);
}

TEST_F(CameraTest, UnusableLensValuesStillGiveFiniteProjections) {
    Camera& camera = MakeCamera("camera", false, {0, 0, 0}, glm::quat(1, 0, 0, 0));
    // Each value would break a plain projection formula: a zero angle or size divides by zero, and
    // the clip planes are negative and in the wrong order. The 0 by 0 viewport below adds an
    // undefined aspect ratio.
    camera.fieldOfView = 0.0f;
    camera.nearClip = -1.0f;
    camera.farClip = -5.0f;
    camera.orthographicSize = 0.0f;
    for (bool orthographic : {true, false}) {
        camera.orthographic = orthographic;
        const glm::mat4 projection = camera.ProjectionMatrix(0, 0);
        for (int c = 0; c < 4; ++c) {
            for (int r = 0; r < 4; ++r) {
                EXPECT_TRUE(std::isfinite(projection[c][r])) << orthographic;
            }
        }
        const Ray ray = camera.ScreenPointToRay({10, 10});
        // A NaN fails this comparison too, so it also shows that the direction is finite.
        EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
    }
}

}  // namespace
}  // namespace pz

/*
 * Checks when a picture of the world kept from an earlier frame may be shown again for a new one.
 * One frame is remembered, a second built alike is altered in one respect, and Matches must answer
 * as the table says. What is part of the kept picture, such as meshes, fog, light and camera, has
 * to break the match, while particles, interface and overWorld sprites must not. Two further tests
 * cover the key while it is empty and its hold on the meshes between Remember and Forget.
 */
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/gl/WorldLayerKey.h"

namespace pz::test {
namespace {

// Holds something of each kind the table edits: rows index meshes[1], worldSprites[1] and
// particles[0] directly, so dropping an element here would send them out of bounds. Each call
// makes a new MeshData, so two of these frames do not share a mesh.
RenderFrame WorldFrame() {
    RenderFrame frame;
    frame.view = glm::lookAt(glm::vec3(8, 8, 8), glm::vec3(0), glm::vec3(0, 1, 0));
    frame.projection = glm::perspective(0.8f, 16.0f / 9.0f, 0.1f, 100.0f);
    frame.cameraPosition = {8, 8, 8};
    frame.fogEnabled = true;
    auto mesh = std::make_shared<MeshData>();
    mesh->vertices.resize(3);
    frame.meshes.push_back(MeshDraw{mesh, glm::mat4(1.0f), glm::vec4(1.0f), true});
    frame.meshes.push_back(
        MeshDraw{mesh, glm::translate(glm::mat4(1.0f), {2, 0, 0}), glm::vec4(1.0f), true});
    // overWorld stays at its default, which SpriteTakenOutOfTheWorld relies on to mean a sprite
    // inside the world.
    WorldSpriteDraw sprite;
    sprite.sprite.shape = SpriteShape::Frame;
    frame.worldSprites.push_back(sprite);
    WorldSpriteDraw glow;  // drawn over the world, as the particles are
    glow.sprite.shape = SpriteShape::SoftDisc;
    glow.color.a = 0.4f;
    glow.overWorld = true;
    frame.worldSprites.push_back(glow);
    frame.particles.push_back(ParticleDraw{{0, 1, 0}, 0.2f, glm::vec4(1.0f)});
    return frame;
}

// One row of the table. The name becomes part of the test's name, so it has to be unique and free
// of spaces and punctuation.
struct Change {
    const char* name;
    std::function<void(RenderFrame&)> apply;
    bool sameWorld;  // whether the kept world still shows the changed frame
};

// GoogleTest finds this through the namespace of Change when it prints a parameter; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const Change& change, std::ostream* out) {
    *out << change.name;
}

class WorldLayerKeyChange : public ::testing::TestWithParam<Change> {};

TEST_P(WorldLayerKeyChange, MatchesOnlyAFrameThatDrawsTheSameWorld) {
    WorldLayerKey key;
    const RenderFrame remembered = WorldFrame();
    key.Remember(remembered);
    RenderFrame frame = WorldFrame();
    frame.meshes = remembered.meshes;  // the same meshes, not equal copies
    // The edit comes after the meshes are shared; the other way round, the assignment would undo
    // what a row did to them.
    GetParam().apply(frame);
    EXPECT_EQ(key.Matches(frame), GetParam().sameWorld);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, WorldLayerKeyChange,
    ::testing::Values(
        Change{"Nothing", [](RenderFrame&) {}, true},
        // Drawn over the kept world every frame anyway.
        Change{"ParticlesMove", [](RenderFrame& f) { f.particles[0].position.x += 1; }, true},
        Change{"InterfaceChanges", [](RenderFrame& f) { f.ui.emplace_back(); }, true},
        Change{"FogSwitchedOff", [](RenderFrame& f) { f.fogEnabled = false; }, false},
        Change{"FogColour",
               [](RenderFrame& f) {
                   f.fogColor = {1, 0, 0};
               },
               false},
        Change{"CameraMovesAHair", [](RenderFrame& f) { f.view[3].x += 1e-5f; }, false},
        Change{"ProjectionChanges", [](RenderFrame& f) { f.projection[0].x *= 1.01f; }, false},
        Change{"WindowResized", [](RenderFrame& f) { f.width = 1024; }, false},
        Change{"MeshMoves", [](RenderFrame& f) { f.meshes[1].model[3].y += 0.01f; }, false},
        Change{"MeshFades", [](RenderFrame& f) { f.meshes[0].tint.a = 0.9f; }, false},
        Change{"MeshStopsCastingShadow", [](RenderFrame& f) { f.meshes[0].castsShadow = false; },
               false},
        Change{"EqualButOtherMesh",
               [](RenderFrame& f) {
                   // The copy has equal vertices at another address, so a match needs the same
                   // mesh object, not just the same content.
                   f.meshes[0].mesh = std::make_shared<MeshData>(*f.meshes[0].mesh);
               },
               false},
        Change{"MeshAdded", [](RenderFrame& f) { f.meshes.push_back(f.meshes[0]); }, false},
        Change{"MeshRemoved", [](RenderFrame& f) { f.meshes.pop_back(); }, false},
        Change{"SpriteRecoloured", [](RenderFrame& f) { f.worldSprites[0].color.g = 0.5f; }, false},
        Change{"SpriteLineWidth", [](RenderFrame& f) { f.worldSprites[0].sprite.lineWidth = 0.2f; },
               false},
        Change{"SpriteRemoved", [](RenderFrame& f) { f.worldSprites.clear(); }, false},
        Change{"GlowOverTheWorldFades", [](RenderFrame& f) { f.worldSprites[1].color.a = 0.9f; },
               true},
        Change{"GlowOverTheWorldRemoved", [](RenderFrame& f) { f.worldSprites.pop_back(); }, true},
        Change{"GlowAddedInFrontOfTheWorldsSprite",
               [](RenderFrame& f) {
                   // The glow lands at index 0 and pushes the world's sprite to index 1. The key
                   // must still match, so a sprite's plain position in worldSprites cannot be what
                   // it compares.
                   f.worldSprites.insert(f.worldSprites.begin(), f.worldSprites[1]);
               },
               true},
        Change{"SpriteTakenOutOfTheWorld",
               [](RenderFrame& f) { f.worldSprites[0].overWorld = true; }, false},
        Change{"GlowTakenIntoTheWorld", [](RenderFrame& f) { f.worldSprites[1].overWorld = false; },
               false},
        Change{"LightTurns", [](RenderFrame& f) { f.lightDirection.x += 0.1f; }, false},
        Change{"AmbientChanges", [](RenderFrame& f) { f.ambientColor.b = 1.0f; }, false},
        Change{"ShadowsOff", [](RenderFrame& f) { f.shadowsEnabled = false; }, false},
        Change{"SkyColour", [](RenderFrame& f) { f.clearColor.r = 0.1f; }, false},
        Change{"FogRange", [](RenderFrame& f) { f.fogEnd = 40.0f; }, false},
        // The vignette is kept with the world, under the particles.
        Change{"VignetteFades", [](RenderFrame& f) { f.vignetteIntensity = 0.5f; }, false}),
    [](const ::testing::TestParamInfo<Change>& info) { return std::string(info.param.name); });

TEST(WorldLayerKey, MatchesNothingUntilItRemembersAndAfterItForgets) {
    WorldLayerKey key;
    const RenderFrame frame = WorldFrame();
    EXPECT_TRUE(key.Empty());
    EXPECT_FALSE(key.Matches(frame));
    // A default frame must not match either: an empty key is not the memory of a blank frame.
    EXPECT_FALSE(key.Matches(RenderFrame{}));
    key.Remember(frame);
    EXPECT_TRUE(key.Matches(frame));
    key.Forget();
    EXPECT_TRUE(key.Empty());
    EXPECT_FALSE(key.Matches(frame));
}

// The key keeps its meshes alive: a mesh that went away cannot come back
// at the same address and pass for the one the kept pixels show.
TEST(WorldLayerKey, HoldsTheMeshesItRemembers) {
    WorldLayerKey key;
    RenderFrame frame = WorldFrame();
    // A weak pointer watches the mesh without owning it; a shared one would keep the last check
    // from passing.
    std::weak_ptr<const MeshData> watched = frame.meshes[0].mesh;
    key.Remember(frame);
    // Drops the references of both draws, so from here on only the key can keep the mesh alive.
    frame = RenderFrame{};
    EXPECT_FALSE(watched.expired());
    key.Forget();
    EXPECT_TRUE(watched.expired());
}

}  // namespace
}  // namespace pz::test

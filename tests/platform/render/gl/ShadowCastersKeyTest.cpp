#include "platform/render/gl/ShadowCastersKey.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "app/GameFacts.h"
#include "platform/render/Font.h"
#include "platform/render/gl/GlRenderer.h"
#include "support/GlStudioSuite.h"
#include "support/SampleFrame.h"

namespace pz {
namespace {

const glm::mat4 kLight = glm::ortho(-4.0f, 4.0f, -4.0f, 4.0f, 0.0f, 20.0f);

MeshDraw Caster(std::shared_ptr<const MeshData> mesh, glm::vec3 at) {
    return {std::move(mesh), glm::translate(glm::mat4(1.0f), at), glm::vec4(1.0f), true};
}

// Each case changes the frame after the one the map was drawn for.
struct KeyCase {
    const char* name;
    std::function<void(glm::mat4& light, std::vector<MeshDraw>& casters)> change;
    bool holds;
};

class ShadowCastersKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ShadowCastersKeyTest, MapHoldsOnlyWhileLightAndCastersStay) {
    std::vector<MeshDraw> casters{
        Caster(test::MakeBox(glm::vec4(1.0f)), {0.0f, 0.5f, 0.0f}),
        Caster(test::MakeBox(glm::vec4(0.5f)), {2.0f, 0.5f, 1.0f}),
    };
    glm::mat4 light = kLight;
    ShadowCastersKey key;
    auto frame = [&] {
        key.Begin(light);
        for (const MeshDraw& caster : casters) {
            key.Add(caster);
        }
        return key.SameAsDrawn();
    };
    EXPECT_FALSE(frame()) << "the first frame draws its map";
    EXPECT_TRUE(frame()) << "the same frame again";
    GetParam().change(light, casters);
    EXPECT_EQ(frame(), GetParam().holds);
    EXPECT_TRUE(frame()) << "the changed frame once more: its map was drawn";
    key.Forget();
    EXPECT_FALSE(frame()) << "after the map was not drawn";
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ShadowCastersKeyTest,
    ::testing::Values(
        KeyCase{"Nothing", [](glm::mat4&, std::vector<MeshDraw>&) {}, true},
        KeyCase{"CasterMovedAHair",
                [](glm::mat4&, std::vector<MeshDraw>& c) { c[1].model[3].x += 1e-4f; }, false},
        KeyCase{"CasterTurned",
                [](glm::mat4&, std::vector<MeshDraw>& c) {
                    c[0].model = glm::rotate(c[0].model, 0.1f, glm::vec3(0, 1, 0));
                },
                false},
        KeyCase{"LightRefitted",
                [](glm::mat4& light, std::vector<MeshDraw>&) {
                    light = glm::ortho(-5.0f, 5.0f, -4.0f, 4.0f, 0.0f, 20.0f);
                },
                false},
        KeyCase{"CasterGone", [](glm::mat4&, std::vector<MeshDraw>& c) { c.pop_back(); }, false},
        KeyCase{"CasterAdded", [](glm::mat4&, std::vector<MeshDraw>& c) { c.push_back(c.front()); },
                false},
        KeyCase{"AnotherMeshInThePlace",
                [](glm::mat4&, std::vector<MeshDraw>& c) {
                    c[0].mesh = test::MakeBox(glm::vec4(1.0f));
                },
                false},
        KeyCase{"MeshDiedAndAnotherTookItsPlace",
                [](glm::mat4&, std::vector<MeshDraw>& c) {
                    // Whatever address the new mesh gets, a dead one never matches.
                    c[0].mesh.reset();
                    c[0].mesh = test::MakeBox(glm::vec4(1.0f));
                },
                false},
        KeyCase{"TintChanged",  // the depth of a caster does not depend on its colour
                [](glm::mat4&, std::vector<MeshDraw>& c) { c[0].tint = glm::vec4(0.2f); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The renderer with the map it drew for an earlier frame: a frame whose
// camera alone moved shows the same shadows as one drawn by a renderer that
// never saw the earlier frame, and a moved caster moves its shadow at once.
class ShadowMapReuse : public test::GlStudioSuite<320, 180> {};

TEST_F(ShadowMapReuse, FramesLookAsIfTheirMapWereDrawnAnew) {
    const test::SampleMeshes meshes;
    RenderFrame first = test::MakeSampleFrame(meshes, 320, 180);
    first.ui.clear();
    first.particles.clear();
    first.shadowsEnabled = true;
    RenderFrame turned = first;  // the camera alone moves: the map holds
    turned.view = glm::rotate(turned.view, 0.04f, glm::vec3(0, 1, 0));
    RenderFrame moved = turned;  // a caster moves: the map must follow
    moved.meshes[1].model = test::Placed({1.6f, 0.45f, 0.4f}, test::kRedBoxSize);

    Font font(Studio().GetConsole(), GameFacts::Fonts());
    auto drawnAnew = [&](const RenderFrame& frame) {
        GlRenderer fresh(font, Studio().GetConsole());
        fresh.Draw(frame);
        return fresh.ReadPixels();
    };
    auto worst = [](const Image& a, const Image& b) {
        int d = a.rgba.size() == b.rgba.size() ? 0 : 256;
        for (std::size_t i = 0; d < 256 && i < a.rgba.size(); ++i) {
            d = std::max(d, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
        }
        return d;
    };
    Render(first);
    EXPECT_EQ(worst(Render(turned), drawnAnew(turned)), 0) << "the camera turned";
    EXPECT_EQ(worst(Render(moved), drawnAnew(moved)), 0) << "a caster moved";
    EXPECT_GT(worst(drawnAnew(moved), drawnAnew(turned)), 0) << "the move shows";
}

}  // namespace
}  // namespace pz

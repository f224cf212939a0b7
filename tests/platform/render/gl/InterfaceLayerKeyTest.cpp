/*
 * Checks that a key taken from one frame matches a second frame exactly when both draw the same
 * interface. The parameterised suite builds two equal frames, remembers the first, applies one
 * change to the second and compares the answer with the one the case expects. Changes to the
 * camera, the particles or the vignette must keep the match, while a change to the frame's width
 * or to an interface item must break it. A separate test follows one key from its empty state
 * through remembering to forgetting.
 */
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "platform/render/gl/InterfaceLayerKey.h"

namespace pz::test {
namespace {

// Puts the panel at ui[0], the icon at ui[1] and the label at ui[2], with one particle beside
// them. The cases reach the items by these indices, so a change of order here would aim them at
// the wrong item. Each call makes a new Image for the icon.
RenderFrame InterfaceFrame() {
    RenderFrame frame;
    UiDraw panel;
    panel.image.topLeft = {24, 24};
    panel.image.size = {280, 90};
    panel.image.sprite.shape = SpriteShape::RoundedRect;
    panel.image.color = {1.0f, 0.97f, 0.9f, 1.0f};
    frame.ui.push_back(panel);
    UiDraw icon;
    icon.image.sprite.shape = SpriteShape::Image;
    icon.image.sprite.image = std::make_shared<Image>();
    icon.image.size = {36, 48};
    frame.ui.push_back(icon);
    UiDraw label;
    label.kind = UiDraw::Kind::Text;
    label.text.utf8 = "Population";
    label.text.topLeft = {44, 36};
    label.text.size = {236, 22};
    frame.ui.push_back(label);
    frame.particles.push_back(ParticleDraw{{0, 1, 0}, 0.2f, glm::vec4(1.0f)});
    return frame;
}

struct Change {
    const char* name;
    std::function<void(RenderFrame&)> apply;
    // The answer Matches must give once the change is applied.
    bool sameInterface;
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const Change& change, std::ostream* out) {
    *out << change.name;
}

class InterfaceLayerKeyChange : public ::testing::TestWithParam<Change> {};

TEST_P(InterfaceLayerKeyChange, MatchesOnlyAFrameThatDrawsTheSameInterface) {
    InterfaceLayerKey key;
    const RenderFrame remembered = InterfaceFrame();
    key.Remember(remembered);
    RenderFrame frame = InterfaceFrame();
    // InterfaceFrame made a second Image, and a different Image object breaks the match, as the
    // OtherImage case shows. Without this line even the Nothing case would fail.
    frame.ui[1].image.sprite.image = remembered.ui[1].image.sprite.image;  // the same image
    GetParam().apply(frame);
    EXPECT_EQ(key.Matches(frame), GetParam().sameInterface);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, InterfaceLayerKeyChange,
    ::testing::Values(
        Change{"Nothing", [](RenderFrame&) {}, true},
        // The world under the interface is not the interface's concern.
        Change{"CameraMoves", [](RenderFrame& f) { f.view[3].x += 1.0f; }, true},
        Change{"ParticlesMove", [](RenderFrame& f) { f.particles[0].position.x += 1; }, true},
        Change{"VignetteFades", [](RenderFrame& f) { f.vignetteIntensity = 0.5f; }, true},
        Change{"WindowResized", [](RenderFrame& f) { f.width = 1024; }, false},
        Change{"TextChanges", [](RenderFrame& f) { f.ui[2].text.utf8 = "Populatio"; }, false},
        Change{"TextFades", [](RenderFrame& f) { f.ui[2].text.color.a = 0.9f; }, false},
        Change{"TextPops", [](RenderFrame& f) { f.ui[2].text.scale = 1.1f; }, false},
        Change{"TextBold", [](RenderFrame& f) { f.ui[2].text.bold = true; }, false},
        Change{"PanelSlides", [](RenderFrame& f) { f.ui[0].image.topLeft.x += 0.5f; }, false},
        Change{"PanelTurns", [](RenderFrame& f) { f.ui[0].image.rotation = 0.01f; }, false},
        Change{"PanelRecoloured", [](RenderFrame& f) { f.ui[0].image.color.r = 0.5f; }, false},
        Change{"GaugeFills",
               [](RenderFrame& f) {
                   f.ui[0].image.fill = FillMethod::Horizontal;
                   f.ui[0].image.fillAmount = 0.4f;
               },
               false},
        Change{"CornersRounder", [](RenderFrame& f) { f.ui[0].image.cornerRadius = 9.0f; }, false},
        Change{"OtherImage",
               [](RenderFrame& f) { f.ui[1].image.sprite.image = std::make_shared<Image>(); },
               false},
        Change{"ItemAdded", [](RenderFrame& f) { f.ui.push_back(f.ui[0]); }, false},
        Change{"ItemRemoved", [](RenderFrame& f) { f.ui.pop_back(); }, false},
        Change{"TextBecomesImage", [](RenderFrame& f) { f.ui[2].kind = UiDraw::Kind::Image; },
               false}),
    [](const ::testing::TestParamInfo<Change>& info) { return std::string(info.param.name); });

// The frame stays the same object throughout, so the key's own state alone decides each answer.
TEST(InterfaceLayerKey, MatchesNothingUntilItRemembersAndAfterItForgets) {
    InterfaceLayerKey key;
    const RenderFrame frame = InterfaceFrame();
    EXPECT_FALSE(key.Matches(frame));
    key.Remember(frame);
    EXPECT_TRUE(key.Matches(frame));
    key.Forget();
    EXPECT_FALSE(key.Matches(frame));
}

}  // namespace
}  // namespace pz::test

/*
 * Draws frames through a real GL renderer, reads the pixels back and checks them by position,
 * colour and brightness. A test fills a RenderFrame, passes it to Render and then reads single
 * pixels, found through Project for world points or by plain coordinates for interface items. The
 * suite's renderer, font and console live on from test to test, so SetUp clears the captured
 * warnings, and the tests of kept pictures depend on the exact order of their Render calls. Those
 * tests compare the suite's picture with one that FreshRenderer draws from the same frame.
 */
#include "platform/render/gl/GlRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "app/GameFacts.h"
#include "platform/base/Console.h"
#include "platform/render/Font.h"
#include "platform/render/ImageIo.h"
#include "support/GlStudioSuite.h"
#include "support/SampleFrame.h"

namespace pz {
namespace {

// The suite is instantiated with this size and BlackFrame repeats it, so the pixel coordinates
// written into the tests hold only while both use the same two constants.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr const char* kScreenshot = "/tmp/plazora-render-test.png";

// Reads one pixel as colour in 0 to 1 and drops the alpha. Pixels are four bytes each, stored row
// by row: (2, 1) in a picture 1280 wide starts at byte (1280 + 2) * 4 = 5128. Nothing checks the
// range, so the caller must stay inside the picture.
glm::vec3 At(const Image& image, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                           static_cast<std::size_t>(x)) *
                          4;
    return glm::vec3(image.rgba[i], image.rgba[i + 1], image.rgba[i + 2]) / 255.0f;
}

// Truncates to the pixel that contains the point, so 640.9 reads column 640. It takes the results
// of Project as they are, which must therefore lie on screen.
glm::vec3 At(const Image& image, glm::vec2 p) {
    return At(image, static_cast<int>(p.x), static_cast<int>(p.y));
}

// The weights add up to 1, so white gives 1. Pure blue gives only 0.07 and would pass for dark,
// which is why tests of coloured surfaces compare channels instead.
float Luminance(const glm::vec3& c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

// Pixel position of a world point in the frame's projection.
glm::vec2 Project(const RenderFrame& frame, const glm::vec3& world) {
    // The division by w gives the perspective, so the point must lie in front of the camera. The
    // vertical axis is flipped, since clip space points up and picture rows count down: the middle
    // of the view lands on (640, 360), a point at the top edge on row 0.
    const glm::vec4 clip = frame.projection * frame.view * glm::vec4(world, 1.0f);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return {(ndc.x * 0.5f + 0.5f) * static_cast<float>(frame.width),
            (0.5f - ndc.y * 0.5f) * static_cast<float>(frame.height)};
}

// A frame with no meshes, particles or interface items added, on opaque black. Whatever brightness
// a test then finds comes from what it put in itself.
RenderFrame BlackFrame() {
    RenderFrame frame;
    frame.width = kWidth;
    frame.height = kHeight;
    frame.clearColor = {0.0f, 0.0f, 0.0f, 1.0f};
    return frame;
}

// Sets the shape and the rectangle and leaves the rest at the defaults of UiDraw, including the
// kind, which only UiText changes. Tests that expect a brightness above 0.9 rely on the default
// colour being white.
UiDraw UiShape(SpriteShape shape, glm::vec2 topLeft, glm::vec2 size) {
    UiDraw item;
    item.image.topLeft = topLeft;
    item.image.size = size;
    item.image.sprite.shape = shape;
    return item;
}

UiDraw UiText(std::string text, glm::vec2 topLeft, glm::vec2 size, float pixelHeight,
              TextAlign align) {
    UiDraw item;
    item.kind = UiDraw::Kind::Text;
    item.text.utf8 = std::move(text);
    item.text.topLeft = topLeft;
    item.text.size = size;
    item.text.pixelHeight = pixelHeight;
    item.text.align = align;
    return item;
}

// A second renderer, beside the suite's, whose every picture is drawn anew
// from its items: it forgets what it kept before each frame. It has a font
// of its own, since a font's newly written glyphs reach one renderer.
class FreshRenderer {
  public:
    explicit FreshRenderer(Console& console)
        : font_(console, GameFacts::Fonts()), renderer_(font_, console) {}

    // The black frame in between makes two calls with the same frame independent of each other;
    // without it the second could be put back from what the first left. The checks are EXPECT and
    // not ASSERT because an ASSERT returns without a value, which a function that returns an Image
    // cannot do.
    Image Draw(const RenderFrame& frame) {
        renderer_.Draw(BlackFrame());  // no world and no interface to keep
        renderer_.Draw(frame);
        EXPECT_FALSE(renderer_.ReusedWorld());
        EXPECT_FALSE(renderer_.ReusedInterface());
        return renderer_.ReadPixels();
    }

  private:
    // The font must stay declared before the renderer: members are built in this order and the
    // renderer's constructor is given the font. They are destroyed in reverse, so the font also
    // outlives the renderer.
    Font font_;
    GlRenderer renderer_;
};

// Two measures of how far two pictures are apart: the largest step in any one channel, on the
// scale of 0 to 255, and how many channels are off by more than rounding explains.
struct PixelDifference {
    int worst = 0;
    std::size_t beyondRounding = 0;  // channels that differ by more than 3
};

PixelDifference Difference(const Image& a, const Image& b) {
    PixelDifference difference;
    if (a.rgba.size() != b.rgba.size()) {
        // Pictures of different size cannot be compared channel by channel. 256 is more than two
        // bytes can ever differ by, so every upper bound the tests set on the worst difference
        // fails.
        return {256, std::max(a.rgba.size(), b.rgba.size())};
    }
    for (std::size_t i = 0; i < a.rgba.size(); ++i) {
        // Counts channels and not pixels, so one pixel that differs in red, green and blue adds
        // three. Bytes 10 and 12 give 2, which raises the worst difference but is not counted as
        // beyond rounding.
        const int d = std::abs(int(a.rgba[i]) - int(b.rgba[i]));
        difference.beyondRounding += d > 3 ? 1 : 0;
        difference.worst = std::max(difference.worst, d);
    }
    return difference;
}

// One window, font and renderer for every test of the suite.
class GuiRenderer : public test::GlStudioSuite<kWidth, kHeight> {
  protected:
    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test's body, so the tests may use
        // Studio() without checking for it again.
        ASSERT_TRUE(HasStudio());
        Studio().GetConsole().ClearCaptured();
    }

    // Counts the warnings captured since SetUp cleared the console, so a test sees its own and not
    // those of the tests before it.
    static std::size_t WarningCount() {
        const std::vector<Console::Line>& lines = Studio().GetConsole().Captured();
        return static_cast<std::size_t>(std::count_if(
            lines.begin(), lines.end(),
            [](const Console::Line& line) { return line.channel == ConsoleChannel::Warning; }));
    }
};

TEST_F(GuiRenderer, SampleFrameShowsLitBoxesTextAndVignette) {
    // The meshes are owned by this object, declared ahead of the frame and so destroyed after it.
    const test::SampleMeshes meshes;
    RenderFrame frame = test::MakeSampleFrame(meshes);
    const Image image = Render(frame);
    ASSERT_EQ(image.width, kWidth);
    ASSERT_EQ(image.height, kHeight);
    std::string error;
    EXPECT_TRUE(SavePng(kScreenshot, image, &error)) << error;

    std::set<int> colours;
    for (int y = 0; y < kHeight; y += 4) {
        for (int x = 0; x < kWidth; x += 4) {
            // Rounds each channel down to 16 steps and packs the three into one number, white
            // becoming 15 * 256 + 15 * 16 + 15 = 4095. Slight noise in a flat area thus adds few
            // entries, while a lit scene with shading and text gives many.
            const glm::ivec3 c(At(image, x, y) * 15.0f);
            colours.insert(c.r * 256 + c.g * 16 + c.b);
        }
    }
    EXPECT_GT(colours.size(), 40u) << "the frame looks blank";

    // The lit top of the red box.
    const glm::vec3 top = test::kRedBoxCenter + glm::vec3(0.0f, test::kRedBoxSize.y * 0.5f, 0.0f);
    // The point is the middle of the box's upper face, half its height above its centre. Red is
    // compared with the other channels as a ratio, so the exact strength of the light does not
    // matter.
    const glm::vec3 red = At(image, Project(frame, top));
    EXPECT_GT(red.r, 0.55f);
    EXPECT_GT(red.r, 1.8f * red.g);
    EXPECT_GT(red.r, 1.8f * red.b);

    // White glyphs on the dark panel: some bright, some dark pixels.
    int bright = 0;
    int dark = 0;
    for (int y = static_cast<int>(test::kPanelTextTopLeft.y);
         y < static_cast<int>(test::kPanelTextTopLeft.y + test::kPanelTextSize.y); ++y) {
        for (int x = static_cast<int>(test::kPanelTextTopLeft.x);
             x < static_cast<int>(test::kPanelTextTopLeft.x + test::kPanelTextSize.x); ++x) {
            const float l = Luminance(At(image, x, y));
            // Smoothed glyph edges fall between the two limits and count as neither. Needing both
            // bright and dark pixels rules out a panel without text as well as a rectangle filled
            // solid.
            bright += l > 0.85f ? 1 : 0;
            dark += l < 0.3f ? 1 : 0;
        }
    }
    EXPECT_GT(bright, 300) << "no text on the panel";
    EXPECT_GT(dark, 3000);
    EXPECT_EQ(WarningCount(), 0u);
}

TEST_F(GuiRenderer, VignetteDarkensTheCornersOnly) {
    const test::SampleMeshes meshes;
    RenderFrame frame = test::MakeSampleWorldFrame(meshes);
    // The same world is drawn twice with only the intensity changed, so the ratio at a pixel is
    // the vignette's effect alone, whatever the scene shows there.
    frame.vignetteIntensity = 0.0f;
    const Image plain = Render(frame);
    frame.vignetteIntensity = 1.0f;
    const Image strong = Render(frame);
    // The four points lie two pixels inside the edges: the last column is 1279, and kWidth - 3 is
    // 1277.
    for (const glm::ivec2 corner :
         {glm::ivec2(2, 2), glm::ivec2(kWidth - 3, 2), glm::ivec2(2, kHeight - 3),
          glm::ivec2(kWidth - 3, kHeight - 3)}) {
        EXPECT_LT(Luminance(At(strong, corner.x, corner.y)),
                  0.35f * Luminance(At(plain, corner.x, corner.y)))
            << "corner " << corner.x << "," << corner.y;
    }
    // The middle must stay as it was, or the effect would be a dimming of the whole picture and
    // the corner checks alone would not notice.
    EXPECT_NEAR(Luminance(At(strong, kWidth / 2, kHeight / 2)),
                Luminance(At(plain, kWidth / 2, kHeight / 2)), 0.02f);
}

TEST_F(GuiRenderer, DirectionalLightCastsShadowsOnTheGround) {
    const test::SampleMeshes meshes;
    RenderFrame frame = BlackFrame();
    test::SetSampleCamera(frame);
    frame.lightDirection = {0.5f, -1.0f, 0.4f};
    // The ground is 0.2 thick around y = -0.15, so its upper face is at -0.05, the height used for
    // both sample points below. The white box, 2 high around 0.95, stands exactly on it.
    frame.meshes.push_back(
        {meshes.ground, test::Placed({2.0f, -0.15f, 2.0f}, {8.0f, 0.2f, 8.0f}), glm::vec4(1.0f)});
    frame.meshes.push_back(
        {meshes.white, test::Placed({2.0f, 0.95f, 2.0f}, {0.6f, 2.0f, 0.6f}), glm::vec4(1.0f)});
    // Follow the light from near the box's top down to the ground.
    const glm::vec3 from{2.0f, 1.8f, 2.0f};
    const glm::vec3 direction = glm::normalize(frame.lightDirection);
    // Scales the step so that it ends on the ground: the fall is 1.8 + 0.05 = 1.85, and with the
    // light's slopes of 0.5 and 0.4 the point is (2.925, -0.05, 2.74). That is clear of the box's
    // own footprint, which reaches only 0.3 from its middle.
    const glm::vec3 shadowed = from + direction * ((from.y + 0.05f) / -direction.y);
    // Still on the ground, which spans -2 to 6 in x and z, but on the side of the box away from
    // where its shadow falls.
    const glm::vec3 open{0.0f, -0.05f, 4.5f};

    // Both pictures share the light and the camera, so the ratio at a point isolates the shadow
    // from ordinary shading.
    frame.shadowsEnabled = true;
    const Image withShadows = Render(frame);
    frame.shadowsEnabled = false;
    const Image without = Render(frame);

    EXPECT_LT(Luminance(At(withShadows, Project(frame, shadowed))),
              0.8f * Luminance(At(without, Project(frame, shadowed))));
    EXPECT_NEAR(Luminance(At(withShadows, Project(frame, open))),
                Luminance(At(without, Project(frame, open))), 0.02f)
        << "lit ground must not get darker (shadow acne)";
}

TEST_F(GuiRenderer, FogFadesDistantGeometryToTheFogColour) {
    const test::SampleMeshes meshes;
    RenderFrame frame = BlackFrame();
    frame.cameraPosition = {0.0f, 0.0f, 0.0f};
    frame.view = glm::lookAt(frame.cameraPosition, glm::vec3(0, 0, -1), glm::vec3(0, 1, 0));
    frame.projection = glm::perspective(glm::radians(40.0f), 16.0f / 9.0f, 0.1f, 200.0f);
    frame.fogEnabled = true;
    frame.fogColor = {0.2f, 0.9f, 0.3f};
    frame.fogStart = 5.0f;
    frame.fogEnd = 20.0f;
    // The boxes sit on either side of the fog's range: the front of the near one is 3.5 ahead of
    // the camera, before the fog starts at 5, and the front of the far one is 38 ahead, past its
    // end at 20. They are set apart sideways so that neither hides the other.
    const glm::vec3 nearBox{-1.0f, 0.0f, -4.0f};
    const glm::vec3 farBox{8.0f, 0.0f, -40.0f};
    frame.meshes.push_back({meshes.blue, test::Placed(nearBox, glm::vec3(1.0f)), glm::vec4(1.0f)});
    frame.meshes.push_back({meshes.red, test::Placed(farBox, glm::vec3(4.0f)), glm::vec4(1.0f)});
    const Image image = Render(frame);

    // The sample is the middle of the side facing the camera, half the box's size nearer than its
    // centre. The fog is mostly green, so blue leading there shows that fog has not reached it.
    const glm::vec3 nearColour = At(image, Project(frame, nearBox + glm::vec3(0, 0, 0.5f)));
    EXPECT_GT(nearColour.b, nearColour.g + 0.1f);
    // Past the end nothing of the mesh's own red may remain, so the pixel must match the fog
    // colour in all three channels, without any lighting applied to it.
    const glm::vec3 farColour = At(image, Project(frame, farBox + glm::vec3(0, 0, 2.0f)));
    EXPECT_NEAR(farColour.r, frame.fogColor.r, 0.02f);
    EXPECT_NEAR(farColour.g, frame.fogColor.g, 0.02f);
    EXPECT_NEAR(farColour.b, frame.fogColor.b, 0.02f);
}

TEST_F(GuiRenderer, SeeThroughMeshesBlendOverWhatIsBehind) {
    const test::SampleMeshes meshes;
    RenderFrame frame = BlackFrame();
    frame.cameraPosition = {0.0f, 0.0f, 5.0f};
    frame.view = glm::lookAt(frame.cameraPosition, glm::vec3(0.0f), glm::vec3(0, 1, 0));
    frame.projection = glm::perspective(glm::radians(40.0f), 16.0f / 9.0f, 0.1f, 50.0f);
    frame.lightDirection = {0.0f, 0.0f, -1.0f};  // straight at the camera-facing sides
    // The opaque blue slab lies behind the red box, which is see-through by the alpha of its draw
    // colour and not by its mesh.
    frame.meshes.push_back(
        {meshes.blue, test::Placed({0.0f, 0.0f, -2.0f}, {3.0f, 3.0f, 0.2f}), glm::vec4(1.0f)});
    frame.meshes.push_back(
        {meshes.red, test::Placed({0.0f, 0.0f, 0.0f}, glm::vec3(1.0f)), glm::vec4(1, 1, 1, 0.5f)});
    const Image image = Render(frame);
    // Both boxes are centred on the view axis, so the middle pixel looks through the red one at
    // the blue. If the red were drawn opaque the blue would be missing, and if it failed the depth
    // test the red would be.
    const glm::vec3 mixed = At(image, kWidth / 2, kHeight / 2);
    EXPECT_GT(mixed.r, 0.2f);
    EXPECT_GT(mixed.b, 0.2f);
}

TEST_F(GuiRenderer, ParticlesAreSoftDiscsFacingTheCamera) {
    RenderFrame frame = BlackFrame();
    frame.cameraPosition = {3.0f, 4.0f, 5.0f};
    frame.view = glm::lookAt(frame.cameraPosition, glm::vec3(0.0f), glm::vec3(0, 1, 0));
    frame.projection = glm::perspective(glm::radians(40.0f), 16.0f / 9.0f, 0.1f, 50.0f);
    // The position is left at its default, which the checks below take to be the origin. The
    // camera looks from an oblique angle, so a disc lying flat in a world plane would appear
    // squashed and fail them.
    ParticleDraw particle;
    particle.size = 1.0f;
    particle.color = {1.0f, 0.5f, 0.0f, 1.0f};
    frame.particles.push_back(particle);
    const Image image = Render(frame);

    const glm::vec2 center = Project(frame, glm::vec3(0.0f));
    const glm::vec3 middle = At(image, center);
    EXPECT_GT(middle.r, 0.9f);
    EXPECT_NEAR(middle.g, 0.5f, 0.08f);
    // Seen face on, the disc's rim is the same distance away in every direction.
    const float radius = glm::distance(
        center,
        Project(frame, glm::vec3(0.0f) +
                           0.5f * glm::vec3(frame.view[0][0], frame.view[1][0], frame.view[2][0])));
    // The radius comes from projecting a point half the particle's size along the camera's right
    // axis, which is the first row of the view matrix; glm indexes by column, hence [0][0],
    // [1][0], [2][0]. The diagonal has length 0.99, near enough to the others. At 0.3 of the
    // radius the disc is still strong, at 1.1 nothing is left.
    for (const glm::vec2 direction : {glm::vec2(1, 0), glm::vec2(0, 1), glm::vec2(-0.7f, 0.7f)}) {
        EXPECT_GT(At(image, center + direction * radius * 0.3f).r, 0.4f);
        EXPECT_LT(At(image, center + direction * radius * 1.1f).r, 0.02f);
    }
}

// A world that repeats is kept: later frames put it back and draw only the
// particles over it, and look as if drawn anew (exactly, but for the
// particles, which the kept world gets without the multisampling, a level
// or two apart at their rims), until the world itself changes.
TEST_F(GuiRenderer, AKeptWorldLooksLikeOneDrawnAnew) {
    const test::SampleMeshes meshes;
    RenderFrame still = test::MakeSampleFrame(meshes);
    still.meshes.push_back({meshes.red, test::Placed({-1.0f, 0.6f, 0.5f}, glm::vec3(0.5f)),
                            glm::vec4(1, 1, 1, 0.5f)});  // see-through: part of the world
    still.vignetteIntensity = 0.4f;                      // kept with the world
    still.ui.clear();                                    // kept on its own: see the next test
    // A large puff half behind the red box: over a kept world, the kept
    // depth must hide its far half as the target's own depth does.
    const glm::vec3 awayFromCamera = glm::normalize(test::kRedBoxCenter - still.cameraPosition);
    still.particles.push_back(
        ParticleDraw{test::kRedBoxCenter + awayFromCamera * 0.9f, 1.4f, glm::vec4(1.0f)});
    // Shifts the particles and leaves the rest of the frame equal, so the world still counts as
    // repeated. For 0.8 the move is (0.8, 0.08, 0.24), which has depth in it too.
    auto withParticlesMoved = [&](float shift) {
        RenderFrame frame = still;
        for (ParticleDraw& particle : frame.particles) {
            particle.position += glm::vec3(shift, 0.1f * shift, 0.3f * shift);
        }
        return frame;
    };
    // Lives through the whole test beside the suite's renderer, so drawing the comparison pictures
    // does not change what the suite's renderer has kept.
    FreshRenderer fresh(Studio().GetConsole());
    auto drawnAnew = [&](const RenderFrame& frame) { return fresh.Draw(frame); };
    // Particles over a kept world are drawn single-sampled, so the outline
    // where a box hides the large puff is not smoothed as it is in a frame
    // drawn anew: a few hundred channels along it. Were the puff's far half
    // not hidden at all, some twenty thousand would differ.
    constexpr std::size_t kParticleEdgeChannels = 1500;
    // With a bound of zero the pictures must be equal byte for byte, since differences of up to 3
    // would otherwise go uncounted. ASSERT is allowed here because the lambda returns nothing; it
    // leaves the lambda, not the test.
    auto expectLike = [](const Image& kept, const Image& anew, std::size_t outliers,
                         const char* step) {
        ASSERT_EQ(kept.rgba.size(), anew.rgba.size());
        const PixelDifference difference = Difference(kept, anew);
        EXPECT_LE(difference.beyondRounding, outliers)
            << step << ": " << difference.beyondRounding
            << " channels differ by more than 3, at most by " << difference.worst;
        if (outliers == 0) {
            EXPECT_EQ(difference.worst, 0) << step;
        }
    };
    GlRenderer& renderer = Studio().GetRenderer();
    // The first frame of a world draws it; the second, the same, keeps it.
    Render(still);
    EXPECT_FALSE(renderer.ReusedWorld());
    // This frame repeats the one before and is drawn in full once more while being kept, so
    // ReusedWorld is still false. The earliest frame that can be put back is the third.
    Render(still);
    EXPECT_FALSE(renderer.ReusedWorld());
    for (const float shift : {0.8f, -0.6f}) {
        RenderFrame frame = withParticlesMoved(shift);
        const Image kept = Render(frame);
        EXPECT_TRUE(renderer.ReusedWorld());
        expectLike(kept, drawnAnew(frame), kParticleEdgeChannels,
                   "particles moved over a kept world");
    }
    // Without particles nothing is drawn over the kept world, so the multisampled edges must come
    // back unchanged and the bound drops to zero.
    RenderFrame noParticles = still;
    noParticles.particles.clear();
    const Image keptAlone = Render(noParticles);
    EXPECT_TRUE(renderer.ReusedWorld());
    expectLike(keptAlone, drawnAnew(noParticles), 0, "the kept world alone");
    // The vignette deepens: the world is drawn anew under it.
    RenderFrame darker = still;
    darker.vignetteIntensity = 0.7f;
    expectLike(Render(darker), drawnAnew(darker), 0, "the vignette deepened");
    EXPECT_FALSE(renderer.ReusedWorld());
    // The world moves: drawn anew, then kept again once it repeats.
    RenderFrame turned = still;
    // glm::rotate multiplies on the right, so the world turns by 0.05 radians, about 3 degrees,
    // before the old view applies. Only the view matrix changes, which must be enough for the kept
    // world to be dropped.
    turned.view = glm::rotate(turned.view, 0.05f, glm::vec3(0, 1, 0));
    expectLike(Render(turned), drawnAnew(turned), 0, "the camera turned");
    EXPECT_FALSE(renderer.ReusedWorld());
    // The second frame of the turned world is the repeat that gets it kept, so the reuse is
    // checked on the third.
    Render(turned);
    const Image again = Render(turned);
    EXPECT_TRUE(renderer.ReusedWorld());
    expectLike(again, drawnAnew(turned), kParticleEdgeChannels, "the turned world kept");
    // An empty world is never kept: a clear costs less than putting it back.
    for (int i = 0; i < 3; ++i) {
        Render(BlackFrame());
    }
    EXPECT_FALSE(renderer.ReusedWorld());
}

// A world at rest that changes by one step (a body's last creep, a fade's
// last frame) is kept at once, so that the frame after it puts it back; a
// world in motion is kept only once a frame repeats the one before, so that
// its frames pay for no copies.
TEST_F(GuiRenderer, AStepOfAWorldAtRestIsKeptAtOnceAWorldInMotionOnceItRepeats) {
    const test::SampleMeshes meshes;
    RenderFrame still = test::MakeSampleWorldFrame(meshes);
    // The translation stands on the left, so the mesh moves by y in world units whatever its own
    // scale or rotation. The copy starts from the unmoved frame, so the offsets do not add up from
    // call to call.
    auto moved = [&](float y) {
        RenderFrame frame = still;
        frame.meshes[1].model = glm::translate(glm::mat4(1.0f), {0, y, 0}) * frame.meshes[1].model;
        return frame;
    };
    GlRenderer& renderer = Studio().GetRenderer();
    // Draws the frames in order and notes for each whether the world was put back. The renderer's
    // memory carries over from one call to the next, so the three expectations below form one
    // sequence and cannot be reordered.
    const auto reuses = [&](const std::vector<RenderFrame>& frames) {
        std::vector<bool> reused;
        for (const RenderFrame& frame : frames) {
            Render(frame);
            reused.push_back(renderer.ReusedWorld());
        }
        return reused;
    };
    Render(BlackFrame());  // nothing kept from the tests before
    EXPECT_EQ(reuses({still, still, still}), (std::vector<bool>{false, false, true}));
    // The world was at rest when it moved by 0.01, so that frame is kept while it is drawn and its
    // first repeat is already put back. A new world, as above, needs one frame more.
    EXPECT_EQ(reuses({moved(0.01f), moved(0.01f)}), (std::vector<bool>{false, true}))
        << "one step of a world at rest";
    // 0.1 is again a step from rest, but 0.2 and 0.3 follow changed frames and are not kept. The
    // second 0.3 is the repeat that gets kept, and so only the third reports reuse.
    EXPECT_EQ(reuses({moved(0.1f), moved(0.2f), moved(0.3f), moved(0.3f), moved(0.3f)}),
              (std::vector<bool>{false, false, false, false, true}))
        << "a world in motion that comes to rest";
}

// The interface is kept as the world is, premultiplied in a layer of its own
// and put back through rectangles around what it drew: the picture is the
// one its items would draw, up to the rounding of the premultiplication.
TEST_F(GuiRenderer, AKeptInterfaceLooksLikeOneDrawnAnew) {
    const test::SampleMeshes meshes;
    RenderFrame frame = test::MakeSampleFrame(meshes);
    frame.particles.clear();  // drawn single-sampled over a kept world: see above
    // One item turned (its cover is the turned quad's bounds), one that
    // overlaps others and one partly off screen.
    UiDraw tilted = UiShape(SpriteShape::RoundedRect, {480, 300}, {220, 60});
    tilted.image.rotation = 0.4f;
    tilted.image.color = {0.2f, 0.6f, 0.3f, 0.7f};
    frame.ui.push_back(tilted);
    UiDraw over = UiShape(SpriteShape::Disc, {560, 280}, {90, 90});
    over.image.color = {0.9f, 0.3f, 0.8f, 0.5f};
    frame.ui.push_back(over);
    // Reaches from 1230 to 1320 and from -30 to 60, past the right edge at 1280 and above the top,
    // so the rectangle put back for it has to be cut to the window.
    UiDraw edge = UiShape(SpriteShape::Disc, {1230, -30}, {90, 90});
    frame.ui.push_back(edge);
    FreshRenderer fresh(Studio().GetConsole());
    auto drawnAnew = [&](const RenderFrame& f) { return fresh.Draw(f); };
    auto worstDifference = [](const Image& a, const Image& b) { return Difference(a, b).worst; };
    GlRenderer& renderer = Studio().GetRenderer();
    Render(frame);
    EXPECT_FALSE(renderer.ReusedInterface());
    // The second equal frame draws the items into their layer and shows them from there. Reuse is
    // still false, but the rounding of the premultiplied layer already applies, hence a bound of 2
    // and not 0.
    const Image intoItsLayer = Render(frame);
    EXPECT_FALSE(renderer.ReusedInterface());
    EXPECT_LE(worstDifference(intoItsLayer, drawnAnew(frame)), 2) << "drawn into its layer";
    // The camera turns under a kept interface, and stays, so that the world
    // is kept too.
    RenderFrame turned = frame;
    turned.view = glm::rotate(turned.view, 0.05f, glm::vec3(0, 1, 0));
    // World and interface are kept apart: the turned camera invalidates only the first, so the
    // interface must be put back over a world drawn in the same frame.
    const Image overTurned = Render(turned);
    EXPECT_TRUE(renderer.ReusedInterface());
    EXPECT_LE(worstDifference(overTurned, drawnAnew(turned)), 2) << "over a world drawn anew";
    Render(turned);
    const Image overKept = Render(turned);
    EXPECT_TRUE(renderer.ReusedInterface());
    EXPECT_TRUE(renderer.ReusedWorld());
    EXPECT_LE(worstDifference(overKept, drawnAnew(turned)), 2) << "over a kept world";
    // The score changes: the items are drawn again, straight into the window.
    RenderFrame scored = turned;
    // If the sample frame held no such text, nothing would change and the interface would be
    // reused, so the check below would fail instead of passing unnoticed.
    for (UiDraw& item : scored.ui) {
        if (item.kind == UiDraw::Kind::Text && item.text.utf8 == "12 345") {
            item.text.utf8 = "12 346";
        }
    }
    const Image rescored = Render(scored);
    EXPECT_FALSE(renderer.ReusedInterface());
    // Exact equality is possible since the changed items do not pass through the layer, and the
    // world below them has no particles.
    EXPECT_EQ(worstDifference(rescored, drawnAnew(scored)), 0) << "the score changed";
    // No interface: nothing is put back.
    RenderFrame bare = scored;
    bare.ui.clear();
    Render(bare);
    EXPECT_FALSE(renderer.ReusedInterface());
}

// Positions run from (0, 0) at the top left to (1, 1) at the bottom right of the sprite. Those in
// the first list must be nearly white, those in the second nearly black.
struct ShapeCase {
    const char* name;
    SpriteShape shape;
    std::vector<glm::vec2> inside;  // unit positions in the sprite
    std::vector<glm::vec2> outside;
};

TEST_F(GuiRenderer, DrawsEachProceduralShape) {
    // The points lie close to the borders that tell the shapes apart. (0.03, 0.03) is covered in
    // Frame but empty in RoundedFrame, and (0.9, 0.9) lies 0.57 from the middle of the Disc, just
    // past its radius of 0.5.
    const std::vector<ShapeCase> cases{
        {"Rectangle", SpriteShape::Rectangle, {{0.03f, 0.03f}, {0.5f, 0.5f}, {0.97f, 0.97f}}, {}},
        {"Disc", SpriteShape::Disc, {{0.5f, 0.5f}, {0.5f, 0.05f}}, {{0.05f, 0.05f}, {0.9f, 0.9f}}},
        {"Ring",
         SpriteShape::Ring,
         {{0.5f, 0.04f}, {0.96f, 0.5f}},
         {{0.5f, 0.5f}, {0.5f, 0.2f}, {0.05f, 0.05f}}},
        {"RoundedRect",
         SpriteShape::RoundedRect,
         {{0.5f, 0.5f}, {0.5f, 0.03f}, {0.03f, 0.5f}},
         {{0.02f, 0.02f}, {0.98f, 0.98f}}},
        {"Frame",
         SpriteShape::Frame,
         {{0.04f, 0.5f}, {0.5f, 0.96f}, {0.03f, 0.03f}},
         {{0.5f, 0.5f}, {0.3f, 0.3f}}},
        {"RoundedFrame",
         SpriteShape::RoundedFrame,
         {{0.04f, 0.5f}, {0.5f, 0.96f}, {0.12f, 0.12f}},
         {{0.5f, 0.5f}, {0.3f, 0.3f}, {0.03f, 0.03f}}},
    };
    const glm::vec2 size{160.0f, 160.0f};
    RenderFrame frame = BlackFrame();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        UiDraw item =
            UiShape(cases[i].shape, {40.0f + 200.0f * static_cast<float>(i), 100.0f}, size);
        // Set for every shape, so those with square corners must ignore it. With 160 pixels a
        // side, (0.12, 0.12) is 29 pixels from the centre of the corner's arc and inside the
        // radius of 40, while (0.03, 0.03) is 50 away and outside.
        item.image.cornerRadius = 40.0f;
        frame.ui.push_back(item);
    }
    UiDraw soft = UiShape(SpriteShape::SoftDisc, {40.0f, 400.0f}, size);
    frame.ui.push_back(soft);
    const Image image = Render(frame);

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const glm::vec2 origin{40.0f + 200.0f * static_cast<float>(i), 100.0f};
        for (const glm::vec2 p : cases[i].inside) {
            EXPECT_GT(Luminance(At(image, origin + p * size)), 0.9f)
                << cases[i].name << " should cover " << p.x << "," << p.y;
        }
        for (const glm::vec2 p : cases[i].outside) {
            EXPECT_LT(Luminance(At(image, origin + p * size)), 0.05f)
                << cases[i].name << " should leave " << p.x << "," << p.y << " empty";
        }
    }

    // Edges are smoothed: the disc's rim has partly covered pixels.
    int partial = 0;
    // The disc is the second case, at x = 40 + 200 = 240, and these loops cover its 160 by 160
    // square. Its outline is about 500 pixels long, so a hundred partly covered ones is a loose
    // demand, yet a hard edge would give none.
    for (int y = 100; y < 260; ++y) {
        for (int x = 240; x < 400; ++x) {
            const float l = Luminance(At(image, x, y));
            partial += (l > 0.15f && l < 0.85f) ? 1 : 0;
        }
    }
    EXPECT_GT(partial, 100);

    // The soft disc fades from a bright middle to nothing at its rim.
    const glm::vec2 softOrigin{40.0f, 400.0f};
    const float middle = Luminance(At(image, softOrigin + glm::vec2(0.5f) * size));
    // A quarter down from the top is half the radius from the middle. A value between the limits
    // there tells a gradual fade from a solid disc and from a small bright spot.
    const float halfway = Luminance(At(image, softOrigin + glm::vec2(0.5f, 0.25f) * size));
    const float rim = Luminance(At(image, softOrigin + glm::vec2(0.5f, 0.02f) * size));
    EXPECT_GT(middle, 0.9f);
    EXPECT_GT(halfway, 0.2f);
    EXPECT_LT(halfway, 0.8f);
    EXPECT_LT(rim, 0.05f);
}

// One cut of a square: which method, from which side, how much, and unit positions that must stay
// or vanish. The meaning of the origin depends on the method, as the table shows.
struct FillCase {
    const char* name;
    FillMethod fill;
    int origin;
    float amount;
    std::vector<glm::vec2> inside;
    std::vector<glm::vec2> outside;
};

TEST_F(GuiRenderer, FillCutsImagesByMethodAndOrigin) {
    // Origin 0 is left for Horizontal, bottom for Vertical and top for Radial360; origin 1 is the
    // opposite side for the first two but the right for the radial one. Radial fills run
    // clockwise: a quarter from the top covers the upper right, from the right the lower right.
    const std::vector<FillCase> cases{
        {"left half", FillMethod::Horizontal, 0, 0.5f, {{0.25f, 0.5f}}, {{0.75f, 0.5f}}},
        {"right half", FillMethod::Horizontal, 1, 0.5f, {{0.75f, 0.5f}}, {{0.25f, 0.5f}}},
        {"bottom quarter", FillMethod::Vertical, 0, 0.25f, {{0.5f, 0.9f}}, {{0.5f, 0.6f}}},
        {"top quarter", FillMethod::Vertical, 1, 0.25f, {{0.5f, 0.1f}}, {{0.5f, 0.4f}}},
        {"radial from top",
         FillMethod::Radial360,
         0,
         0.25f,
         {{0.75f, 0.25f}},
         {{0.25f, 0.25f}, {0.75f, 0.75f}}},
        {"radial from right",
         FillMethod::Radial360,
         1,
         0.25f,
         {{0.75f, 0.75f}},
         {{0.75f, 0.25f}, {0.25f, 0.75f}}},
        {"radial three quarters",
         FillMethod::Radial360,
         0,
         0.75f,
         {{0.75f, 0.25f}, {0.75f, 0.75f}, {0.25f, 0.75f}},
         {{0.25f, 0.25f}}},
        {"empty", FillMethod::Radial360, 0, 0.0f, {}, {{0.75f, 0.25f}, {0.5f, 0.5f}}},
        {"full", FillMethod::Horizontal, 0, 1.0f, {{0.02f, 0.5f}, {0.98f, 0.5f}}, {}},
    };
    const glm::vec2 size{100.0f, 100.0f};
    RenderFrame frame = BlackFrame();
    // Places the cases in rows of ten, 120 pixels apart for squares of 100, so neighbours do not
    // touch. Case 8 starts at x = 30 + 960 = 990. Drawing and checking share it and so cannot
    // drift apart.
    const auto origin = [](std::size_t i) {
        return glm::vec2(30.0f + 120.0f * static_cast<float>(i % 10),
                         60.0f + 140.0f * static_cast<float>(i / 10));
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        UiDraw item = UiShape(SpriteShape::Rectangle, origin(i), size);
        item.image.fill = cases[i].fill;
        item.image.fillOrigin = cases[i].origin;
        item.image.fillAmount = cases[i].amount;
        frame.ui.push_back(item);
    }
    const Image image = Render(frame);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        for (const glm::vec2 p : cases[i].inside) {
            EXPECT_GT(Luminance(At(image, origin(i) + p * size)), 0.9f)
                << cases[i].name << " should cover " << p.x << "," << p.y;
        }
        for (const glm::vec2 p : cases[i].outside) {
            EXPECT_LT(Luminance(At(image, origin(i) + p * size)), 0.05f)
                << cases[i].name << " should leave " << p.x << "," << p.y << " empty";
        }
    }
}

TEST_F(GuiRenderer, RotationTurnsCounterClockwiseOnScreen) {
    RenderFrame frame = BlackFrame();
    UiDraw item = UiShape(SpriteShape::Rectangle, {400.0f, 200.0f}, {200.0f, 200.0f});
    item.image.fill = FillMethod::Horizontal;  // the left half...
    item.image.fillAmount = 0.5f;
    // The fill is cut first and then turned with the image about its centre at (500, 300). The
    // filled part, x 400 to 500, ends up at y 300 to 400; a clockwise turn would put it at the top
    // and swap the two results below.
    item.image.rotation = std::numbers::pi_v<float> / 2.0f;  // ...turned a quarter to the bottom
    frame.ui.push_back(item);
    const Image image = Render(frame);
    EXPECT_GT(Luminance(At(image, 500, 350)), 0.9f);
    EXPECT_LT(Luminance(At(image, 500, 250)), 0.05f);
}

TEST_F(GuiRenderer, ImagesShowUprightAndADeadImageIsNeverReused) {
    auto image = std::make_shared<Image>();
    image->width = 2;
    image->height = 2;
    // Rows are given from the top down. A different colour in each corner shows a flip along
    // either axis, which a symmetric picture would hide.
    image->rgba = {255, 0, 0,   255, 0,   255, 0,   255,   // top: red, green
                   0,   0, 255, 255, 255, 255, 255, 255};  // bottom: blue, white
    RenderFrame frame = BlackFrame();
    frame.ui.push_back(UiShape(SpriteShape::Image, {100.0f, 100.0f}, {200.0f, 200.0f}));
    frame.ui[0].image.sprite.image = image;
    Image shot = Render(frame);
    // The sample points are 30 pixels in from the corners of the 200 pixel square, well away from
    // the seams in the middle where filtering may mix the four colours.
    EXPECT_GT(At(shot, 130, 130).r, 0.9f);
    EXPECT_GT(At(shot, 270, 130).g, 0.9f);
    EXPECT_GT(At(shot, 130, 270).b, 0.9f);
    EXPECT_GT(Luminance(At(shot, 270, 270)), 0.9f);
    EXPECT_EQ(Studio().GetRenderer().CachedImageCount(), 1u);

    // A replacement picture, possibly at the same address, must be uploaded anew.
    image.reset();
    // Both references held by the test must go before the new image is made. While one is left,
    // the old picture stays alive and its address cannot be handed out again.
    frame.ui[0].image.sprite.image.reset();
    auto yellow = std::make_shared<Image>();
    yellow->width = 1;
    yellow->height = 1;
    yellow->rgba = {255, 255, 0, 255};
    frame.ui[0].image.sprite.image = yellow;
    shot = Render(frame);
    // This pixel was blue in the first picture, so a leftover upload would give the opposite of
    // yellow here in all three channels.
    const glm::vec3 c = At(shot, 130, 270);
    EXPECT_GT(c.r, 0.9f);
    EXPECT_GT(c.g, 0.9f);
    EXPECT_LT(c.b, 0.1f);

    frame.ui.clear();
    yellow.reset();
    // The count is checked after another frame: the upload is expected to be gone once a frame has
    // been drawn without the image, not at the moment its last owner lets go.
    Render(frame);
    EXPECT_EQ(Studio().GetRenderer().CachedImageCount(), 0u);
}

TEST_F(GuiRenderer, MeshUploadsFollowTheirMeshes) {
    RenderFrame frame = BlackFrame();
    frame.cameraPosition = {0.0f, 0.0f, 4.0f};
    frame.view = glm::lookAt(frame.cameraPosition, glm::vec3(0.0f), glm::vec3(0, 1, 0));
    frame.projection = glm::perspective(glm::radians(40.0f), 16.0f / 9.0f, 0.1f, 50.0f);
    frame.lightDirection = {0.0f, 0.0f, -1.0f};
    auto mesh = test::MakeBox({1.0f, 0.0f, 0.0f, 1.0f});
    // The list holds a second reference to the box, so clearing it below is as necessary for the
    // mesh to die as replacing the local pointer.
    frame.meshes.push_back({mesh, glm::mat4(1.0f), glm::vec4(1.0f)});
    Image shot = Render(frame);
    EXPECT_GT(At(shot, kWidth / 2, kHeight / 2).r, 0.5f);
    EXPECT_EQ(Studio().GetRenderer().CachedMeshCount(), 1u);

    frame.meshes.clear();
    mesh = test::MakeBox({0.0f, 1.0f, 0.0f, 1.0f});
    frame.meshes.push_back({mesh, glm::mat4(1.0f), glm::vec4(1.0f)});
    shot = Render(frame);
    // Red below 0.1 shows that the new box is drawn from its own data; the count of 1 after it
    // shows that the first box's upload was removed and not merely left unused.
    const glm::vec3 c = At(shot, kWidth / 2, kHeight / 2);
    EXPECT_GT(c.g, 0.5f);
    EXPECT_LT(c.r, 0.1f);
    EXPECT_EQ(Studio().GetRenderer().CachedMeshCount(), 1u) << "the dead mesh's upload was kept";

    frame.meshes.clear();
    mesh.reset();
    Render(frame);
    EXPECT_EQ(Studio().GetRenderer().CachedMeshCount(), 0u);
}

TEST_F(GuiRenderer, BrokenMeshesAndImagesAreSkippedWithAWarning) {
    RenderFrame frame = BlackFrame();
    frame.cameraPosition = {0.0f, 0.0f, 4.0f};
    frame.view = glm::lookAt(frame.cameraPosition, glm::vec3(0.0f), glm::vec3(0, 1, 0));
    frame.projection = glm::perspective(glm::radians(40.0f), 16.0f / 9.0f, 0.1f, 50.0f);
    auto mesh = test::MakeBox({1.0f, 1.0f, 1.0f, 1.0f});
    // Three indices are added, so the list still divides into triangles and the fault stays within
    // the last one. The triangles before it must be drawn as usual.
    mesh->indices.push_back(9999);  // one triangle pointing far past the vertices
    mesh->indices.push_back(0);
    mesh->indices.push_back(1);
    frame.meshes.push_back({mesh, glm::mat4(1.0f), glm::vec4(1.0f)});
    auto broken = std::make_shared<Image>();
    broken->width = 64;
    broken->height = 64;
    // A picture of 64 by 64 needs 64 * 64 * 4 = 16384 bytes, so its stated size and its data
    // disagree.
    broken->rgba.resize(10);
    UiDraw item = UiShape(SpriteShape::Image, {10.0f, 10.0f}, {100.0f, 100.0f});
    item.image.sprite.image = broken;
    frame.ui.push_back(item);

    Image shot = Render(frame);
    shot = Render(frame);  // a second frame must not warn again
    // One warning for the mesh and one for the image. Warning again on every frame would make it
    // four here, and would flood the console in a running program.
    EXPECT_EQ(WarningCount(), 2u);
    EXPECT_GT(Luminance(At(shot, kWidth / 2, kHeight / 2)), 0.1f) << "the good triangles are drawn";
    // This point lies inside the broken image's square, 10 to 110, and far from the box in the
    // middle, so black means that nothing was drawn in its place.
    EXPECT_LT(Luminance(At(shot, 50, 50)), 0.02f);
}

// Scripts the interface typeface lacks are drawn from fallback faces, and a
// line too long for its box is broken into it. The picture is kept as
// /tmp/plazora-fallback-text.png.
TEST_F(GuiRenderer, FallbackFacesAndFittedLinesAreDrawn) {
    struct Line {
        const char* text;
        glm::vec2 size;
    };
    // The first two lines have room to spare in their boxes. The last two are too long for 420
    // pixels, and the third has no spaces to break at, so breaking at spaces alone would not fit
    // it.
    const Line lines[] = {
        {"\u65B0\u3057\u3044\u30B2\u30FC\u30E0 \u2014 Japanese", {900.0f, 70.0f}},
        {"\u0928\u092F\u093E \u0916\u0947\u0932 \u2014 Hindi (no shaping)", {900.0f, 70.0f}},
        {"\u4E09\u3064\u4EE5\u4E0A\u306E\u540C\u3058\u5EFA\u7269\u304C\u3064\u306A"
         "\u304C\u308B\u3068\u6B21\u306E\u5EFA\u7269\u306B\u306A\u308A\u307E\u3059",
         {420.0f, 110.0f}},
        {"Ein langer deutscher Satz, der in seinen Kasten umbrochen wird", {420.0f, 110.0f}},
    };
    RenderFrame frame = BlackFrame();
    float y = 40.0f;
    for (const Line& line : lines) {
        frame.ui.push_back(UiShape(SpriteShape::Rectangle, {180.0f, y}, line.size));
        frame.ui.back().image.color = {0.15f, 0.15f, 0.2f, 1.0f};
        frame.ui.push_back(UiText(line.text, {180.0f, y}, line.size, 40.0f, TextAlign::Center));
        // The gap of 30 pixels keeps each line's scan, which reaches 20 above and below its box,
        // clear of its neighbours. The checking loop must advance y by the same amount to find the
        // boxes again.
        y += line.size.y + 30.0f;
    }
    const Image image = Render(frame);
    std::string error;
    EXPECT_TRUE(SavePng("/tmp/plazora-fallback-text.png", image, &error)) << error;
    y = 40.0f;
    for (const Line& line : lines) {
        SCOPED_TRACE(line.text);
        int ink = 0;
        int outside = 0;
        for (int py = static_cast<int>(y) - 20; py < static_cast<int>(y + line.size.y) + 20; ++py) {
            for (int px = 100; px < 1180; ++px) {
                // The box's dark fill has a luminance of about 0.15, so only the glyphs pass this
                // limit and the background needs no separate handling.
                if (Luminance(At(image, px, py)) > 0.5f) {
                    // Allows two pixels of smoothing around the box. For a width of 420 the
                    // columns 178 to 602 count as inside, and a bright pixel beyond them is text
                    // that ran over.
                    const bool in = px >= 178 && px <= 182 + static_cast<int>(line.size.x) &&
                                    py >= static_cast<int>(y) - 2 &&
                                    py <= static_cast<int>(y + line.size.y) + 2;
                    (in ? ink : outside) += 1;
                }
            }
        }
        EXPECT_GT(ink, 200) << "the line is drawn";
        EXPECT_EQ(outside, 0) << "the line stays in its box";
        y += line.size.y + 30.0f;
    }
    EXPECT_EQ(WarningCount(), 0u);
}

TEST_F(GuiRenderer, TextAlignsInsideItsRectangleAsMeasured) {
    const glm::vec2 topLeft{200.0f, 300.0f};
    const glm::vec2 size{600.0f, 80.0f};
    const float pixelHeight = 36.0f;
    // Measured with the same font object that the suite's renderer draws with, so the test checks
    // that layout and drawing agree and needs no fixed width for the word.
    const glm::vec2 measured = Studio().GetFont().Measure("Merge", pixelHeight, false);
    for (TextAlign align : {TextAlign::Left, TextAlign::Center, TextAlign::Right}) {
        SCOPED_TRACE(static_cast<int>(align));
        RenderFrame frame = BlackFrame();
        frame.ui.push_back(UiText("Merge", topLeft, size, pixelHeight, align));
        const Image image = Render(frame);
        // Starting values that the first bright pixel replaces. If none is found maxX stays at -1,
        // and the ASSERT below stops the test before the other bounds are compared.
        int minX = kWidth;
        int maxX = -1;
        int minY = kHeight;
        int maxY = -1;
        for (int y = 250; y < 430; ++y) {
            for (int x = 100; x < 900; ++x) {
                if (Luminance(At(image, x, y)) > 0.5f) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
            }
        }
        ASSERT_GE(maxX, 0) << "no text drawn";
        // The ink is the advance width less the outer side bearings.
        EXPECT_LE(static_cast<float>(maxX - minX), measured.x + 1.0f);
        EXPECT_GT(static_cast<float>(maxX - minX), measured.x - 10.0f);
        // Vertical centring is expected for all three alignments: the box runs from 300 to 380, so
        // the ink's middle must be near 340. The tolerance allows for a word whose ink is not
        // centred within its line.
        EXPECT_NEAR(0.5f * static_cast<float>(minY + maxY), topLeft.y + 0.5f * size.y, 6.0f);
        if (align == TextAlign::Left) {
            // The box runs from 200 to 800, so the ink should begin near 200, end near 800, or be
            // centred on 500. The few pixels allowed cover the bearings at the outer letters.
            EXPECT_NEAR(static_cast<float>(minX), topLeft.x, 6.0f);
        } else if (align == TextAlign::Right) {
            EXPECT_NEAR(static_cast<float>(maxX), topLeft.x + size.x, 6.0f);
        } else {
            EXPECT_NEAR(0.5f * static_cast<float>(minX + maxX), topLeft.x + 0.5f * size.x, 4.0f);
        }
    }
}

TEST_F(GuiRenderer, TextBreaksLinesAndScalesAroundItsCentre) {
    // Finds the first and last rows that hold bright pixels, returned as x and y, or -1 for both
    // if there are none. One bright pixel settles a row, and trying every second column is enough
    // for letters of this size.
    const auto inkRows = [](const Image& image) {
        int first = -1;
        int last = -1;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; x += 2) {
                if (Luminance(At(image, x, y)) > 0.5f) {
                    first = first < 0 ? y : first;
                    last = y;
                    break;
                }
            }
        }
        return glm::ivec2(first, last);
    };
    RenderFrame frame = BlackFrame();
    frame.ui.push_back(
        UiText("Tile", {400.0f, 200.0f}, {400.0f, 300.0f}, 40.0f, TextAlign::Center));
    const glm::ivec2 one = inkRows(Render(frame));
    frame.ui[0].text.utf8 = "Tile\nTile";
    const glm::ivec2 two = inkRows(Render(frame));
    // The text goes back to one line before it is scaled, so that the scaled height can be
    // compared with the single line's.
    frame.ui[0].text.utf8 = "Tile";
    frame.ui[0].text.scale = 2.0f;
    const glm::ivec2 scaled = inkRows(Render(frame));
    ASSERT_GE(one.x, 0);
    const float height = static_cast<float>(one.y - one.x);
    // One line's ink is less high than the distance between lines, so two lines span more than
    // twice it. If the break were ignored and the words set side by side, the height would not
    // grow.
    EXPECT_GT(static_cast<float>(two.y - two.x), 2.0f * height);
    // Twice the height with the same middle row means the text grew evenly up and down. Scaling
    // from its top left corner would pass the first check but move the middle.
    EXPECT_NEAR(static_cast<float>(scaled.y - scaled.x), 2.0f * height, 4.0f);
    EXPECT_NEAR(0.5f * static_cast<float>(scaled.x + scaled.y),
                0.5f * static_cast<float>(one.x + one.y), 3.0f);
}

}  // namespace
}  // namespace pz

/*
 * Renders frames to pictures and recovers transparency from an opaque renderer. A caller frames
 * its boxes with FitOrthographic, then passes the frame to Render, or to RenderMatted, which
 * renders it twice and has Matte derive coverage and linear colour. Callers may average those
 * premultiplied pixels before StoreStraight turns each into bytes.
 */
#include "RenderStudio.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>

#include "app/GameFacts.h"

namespace pz {

namespace {

// Under an orthographic projection this doesn't affect size, only which depths fall between the
// clip planes.
constexpr float kCameraDistance = 40.0f;

WindowOptions WithoutVsync(const std::string& title, int width, int height) {
    WindowOptions options;
    options.title = title;
    options.width = width;
    options.height = height;
    options.vsync = false;
    return options;
}

float ToLinear(float c) {
    return std::pow(c, 2.2f);
}
// Inverse of ToLinear, clamped so that the result scales to a byte.
float ToGamma(float c) {
    return std::pow(std::clamp(c, 0.0f, 1.0f), 1.0f / 2.2f);
}

glm::vec3 Rgb(const Image& image, std::size_t pixel) {
    const std::uint8_t* p = &image.rgba[pixel * 4];
    return glm::vec3(p[0], p[1], p[2]) / 255.0f;
}

// What shows of the background is one minus the coverage, and the picture on
// black is the colour already multiplied by the coverage.
RenderStudio::Matted Matte(const Image& onBlack, const Image& onWhite, float minCoverage) {
    RenderStudio::Matted out{onBlack.width, onBlack.height, {}};
    const std::size_t count = static_cast<std::size_t>(out.width) * out.height;
    out.premultiplied.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const glm::vec3 black = Rgb(onBlack, i);
        // A pixel of colour 0.8 at half coverage reads 0.4 on black and 0.9 on white: 0.5 shows
        // through, so alpha is 0.5.
        const glm::vec3 through = Rgb(onWhite, i) - black;
        const float alpha =
            std::clamp(1.0f - (through.r + through.g + through.b) / 3.0f, 0.0f, 1.0f);
        // Skipped pixels keep the zeros from resize. For a minCoverage of 0 or more this also
        // keeps zero out of the division below.
        if (alpha <= minCoverage) {
            continue;
        }
        // The coverage is divided out before ToLinear and multiplied back after, because the power
        // curve isn't linear: 0.4 / 0.5 = 0.8, which becomes 0.612, stored as 0.306.
        const glm::vec3 colour = glm::min(black / alpha, glm::vec3(1.0f));
        out.premultiplied[i] =
            glm::vec4(ToLinear(colour.r), ToLinear(colour.g), ToLinear(colour.b), 1.0f) * alpha;
    }
    return out;
}

// The smallest rectangle in view space that holds every corner of every box.
std::pair<glm::vec2, glm::vec2> ViewExtent(const glm::mat4& view,
                                           std::span<const RenderStudio::Box> boxes) {
    // Inverted limits let the first corner replace both.
    glm::vec2 low(std::numeric_limits<float>::max());
    glm::vec2 high(std::numeric_limits<float>::lowest());
    for (const RenderStudio::Box& box : boxes) {
        for (int corner = 0; corner < 8; ++corner) {
            // Each bit picks min or max on one axis: corner 5 (binary 101) takes max x, min y, max
            // z.
            const glm::vec3 p((corner & 1) != 0 ? box.max.x : box.min.x,
                              (corner & 2) != 0 ? box.max.y : box.min.y,
                              (corner & 4) != 0 ? box.max.z : box.min.z);
            const glm::vec2 seen(view * glm::vec4(p, 1.0f));
            low = glm::min(low, seen);
            high = glm::max(high, seen);
        }
    }
    return {low, high};
}

}  // namespace

// Members initialise in the header's order, not this list's: console_ before font_, which receives
// it, and window_ with its GL context before renderer_. Reordering the fields would break that.
RenderStudio::RenderStudio(const std::string& title, int width, int height)
    : font_(console_, GameFacts::Fonts()),
      window_(WithoutVsync(title, width, height)),
      renderer_(font_, console_) {}

// The frame is a copy, so the caller's clear colour stays. Pixels are read before the swap, as GL
// leaves the back buffer undefined after it.
Image RenderStudio::Render(RenderFrame frame, const glm::vec4& background) {
    frame.clearColor = background;
    renderer_.Draw(frame);
    Image image = renderer_.ReadPixels();
    window_.SwapBuffers();
    return image;
}

RenderStudio::Matted RenderStudio::RenderMatted(RenderFrame frame, float minCoverage) {
    const Image black = Render(frame, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    // Only the second render may move the frame; the first still needs it intact.
    const Image white = Render(std::move(frame), glm::vec4(1.0f));
    return Matte(black, white, minCoverage);
}

// Expects a unit `direction` that isn't vertical, since lookAt needs it to differ from the up
// vector, at least one box, and a margin below 0.5.
void RenderStudio::FitOrthographic(RenderFrame& frame, const glm::vec3& target,
                                   const glm::vec3& direction, std::span<const Box> boxes,
                                   float margin) {
    frame.cameraPosition = target + direction * kCameraDistance;
    frame.view = glm::lookAt(frame.cameraPosition, target, glm::vec3(0.0f, 1.0f, 0.0f));
    const auto [low, high] = ViewExtent(frame.view, boxes);
    const float aspect = static_cast<float>(frame.width) / static_cast<float>(frame.height);
    const glm::vec2 centre = 0.5f * (low + high);
    // The tighter axis decides. At 1280x720, an extent 8 wide and 3 high needs height 8 / 1.778 =
    // 4.5, so half is 2.25; a margin of 0.1 makes it 2.25 / 0.8 = 2.8125.
    const float halfHeight =
        0.5f * std::max(high.y - low.y, (high.x - low.x) / aspect) / (1.0f - 2.0f * margin);
    const float halfWidth = halfHeight * aspect;
    // Shifting the bounds to the centre of the extent centres the boxes without moving the camera.
    // Depths 1 to 100 reach from 39 in front of the target to 60 behind it.
    frame.projection = glm::ortho(centre.x - halfWidth, centre.x + halfWidth, centre.y - halfHeight,
                                  centre.y + halfHeight, 1.0f, 100.0f);
}

void RenderStudio::StoreStraight(const glm::vec4& premultiplied, float minAlpha,
                                 std::uint8_t* rgba) {
    const float alpha = std::clamp(premultiplied.a, 0.0f, 1.0f);
    // The test against zero guards the division even when minAlpha is 0.
    const bool visible = alpha > 0.0f && alpha >= minAlpha;
    // Division happens in linear light, before gamma: 0.306 at alpha 0.5 gives 0.612, then 0.8,
    // stored as 204 with alpha 128.
    const glm::vec3 linear = visible ? glm::vec3(premultiplied) / alpha : glm::vec3(0.0f);
    rgba[0] = static_cast<std::uint8_t>(std::lround(ToGamma(linear.r) * 255.0f));
    rgba[1] = static_cast<std::uint8_t>(std::lround(ToGamma(linear.g) * 255.0f));
    rgba[2] = static_cast<std::uint8_t>(std::lround(ToGamma(linear.b) * 255.0f));
    rgba[3] = visible ? static_cast<std::uint8_t>(std::lround(alpha * 255.0f)) : 0;
}

}  // namespace pz

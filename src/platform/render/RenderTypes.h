#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace pz {

// CPU-side geometry of a low-poly mesh: flat-shaded triangles with a colour
// per vertex. The renderer uploads it once, keyed by the MeshData's address,
// and keeps the upload as long as the shared_ptr lives.
struct Vertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec4 color;
};

struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
};

// Decoded RGBA8 picture, top row first.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// A picture kept as its PNG file: a few kilobytes where its pixels take
// hundreds. Long frame sequences hold their frames like this and decode only
// the one they show (UnpackPng).
struct PackedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> png;
};

// A sprite is a picture or a plain procedural shape.
enum class SpriteShape : std::uint8_t {
    Rectangle,     // plain filled square
    Disc,          // filled circle
    SoftDisc,      // circle fading to its rim (shadows, glows, particles)
    Ring,          // circle outline
    RoundedRect,   // rounded rectangle (buttons, panels)
    Frame,         // square outline (tile borders, board border)
    RoundedFrame,  // rounded rectangle outline, corners as RoundedRect (keyboard focus)
    Image,         // `image` holds the picture
};

struct Sprite {
    SpriteShape shape = SpriteShape::Rectangle;
    std::shared_ptr<const Image> image;  // for SpriteShape::Image
    // A picture not yet decoded; whoever shows the sprite puts its pixels
    // into `image` first (only `image` is drawn).
    std::shared_ptr<const PackedImage> packed;
    std::string path;        // asset path it came from, if any
    float lineWidth = 0.1f;  // Ring and the frames: line width as a fraction of the shorter side
};

// One lit mesh in the world.
struct MeshDraw {
    std::shared_ptr<const MeshData> mesh;
    glm::mat4 model{1.0f};
    glm::vec4 tint{1.0f};     // multiplies the vertex colours; alpha < 1 blends
    bool castsShadow = true;  // off for large ground planes: keeps the shadow map sharp
};

// A flat sprite in the world: a unit quad in its local x-z plane (centred,
// side 1) transformed by `model`, unlit, alpha-blended, drawn after the
// opaque meshes and before the see-through ones. An image's top row lies at
// local -z.
struct WorldSpriteDraw {
    Sprite sprite;
    glm::mat4 model{1.0f};
    glm::vec4 color{1.0f};
    bool depthTest = true;
    // Drawn after the world and its vignette, with the particles, so that a
    // renderer may keep the world's picture while this sprite changes (a
    // glow fading in over a board at rest). It must lie on an opaque
    // surface with nothing blended over it: it is drawn over all of it.
    bool overWorld = false;
};

// One live particle: a camera-facing soft disc.
struct ParticleDraw {
    glm::vec3 position{0.0f};
    float size = 0.1f;
    glm::vec4 color{1.0f};
};

enum class FillMethod : std::uint8_t { None, Horizontal, Vertical, Radial360 };
enum class TextAlign : std::uint8_t { Left, Center, Right };

// Screen-space interface items, in drawable pixels (the space Window reports
// the pointer in) with the origin at the top left; drawn in list order after
// the world and the vignette.
struct UiImageDraw {
    glm::vec2 topLeft{0.0f};
    glm::vec2 size{0.0f};
    float rotation = 0.0f;  // radians, counter-clockwise on screen, around the rectangle's centre
    Sprite sprite;
    glm::vec4 color{1.0f};
    FillMethod fill = FillMethod::None;
    float fillAmount = 1.0f;
    // Horizontal: 0 left, 1 right; Vertical: 0 bottom, 1 top; Radial360 (clockwise):
    // 0 top, 1 right, 2 bottom, 3 left
    int fillOrigin = 0;
    // Pixels, for RoundedRect and RoundedFrame; 0 means a fifth of the shorter side.
    float cornerRadius = 0.0f;
};

struct UiTextDraw {
    std::string utf8;
    glm::vec2 topLeft{0.0f};  // the text's layout rectangle
    glm::vec2 size{0.0f};
    float pixelHeight = 24.0f;
    // Text is fitted into its rectangle (broken into lines, shrunk) but
    // never drawn with an em under this many pixels at its resting scale.
    float minEmPixels = 0.0f;
    glm::vec4 color{1.0f};
    TextAlign align = TextAlign::Center;
    bool bold = false;
    float scale = 1.0f;  // extra scale around the rectangle's centre
};

struct UiDraw {
    enum class Kind : std::uint8_t { Image, Text } kind = Kind::Image;
    UiImageDraw image;
    UiTextDraw text;
};

// Everything one frame shows. The scene is turned into this each frame; the
// renderer draws it and knows nothing about scene objects.
struct RenderFrame {
    int width = 1280;  // drawable size in pixels
    int height = 720;
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::vec3 cameraPosition{0.0f};
    glm::vec3 lightDirection{-0.4f, -1.0f, -0.3f};  // direction the light travels
    glm::vec3 lightColor{1.0f, 0.96f, 0.9f};
    glm::vec3 ambientColor{0.45f, 0.5f, 0.6f};
    glm::vec4 clearColor{0.55f, 0.75f, 0.9f, 1.0f};
    bool fogEnabled = false;
    glm::vec3 fogColor{0.75f, 0.85f, 0.95f};
    float fogStart = 10.0f;  // distance from the camera
    float fogEnd = 30.0f;
    float vignetteIntensity = 0.0f;  // 0..1
    glm::vec3 vignetteColor{0.0f};
    bool shadowsEnabled = true;
    std::vector<MeshDraw> meshes;
    std::vector<WorldSpriteDraw> worldSprites;
    std::vector<ParticleDraw> particles;
    std::vector<UiDraw> ui;
};

}  // namespace pz

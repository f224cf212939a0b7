/*
 * Builds RenderFrame values whose geometry, camera, fog, particles and interface are written out
 * as constants, so equal inputs give equal frames. MakeSampleFrame starts from
 * MakeSampleWorldFrame and then appends the interface. The world frame stores its size first,
 * because the camera and later the button are worked out from it. One SampleMeshes can be passed
 * to many frames, and nothing here keeps state between calls.
 */
#pragma once

// A small lit test scene for the renderer's tests and its benchmark: a ground
// slab with a few coloured boxes, decals, particles, a vignette and an
// interface panel with text. Header-only so the benchmark can share it.

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/RenderTypes.h"

namespace pz::test {

// A unit cube centred on the origin with one flat normal per face.
inline std::shared_ptr<MeshData> MakeBox(const glm::vec4& color) {
    // Every face gets four vertices of its own, 24 in all with 36 indices, because a corner shared
    // between faces could hold only one normal.
    auto mesh = std::make_shared<MeshData>();
    const std::array<glm::vec3, 6> normals{glm::vec3(1, 0, 0), glm::vec3(-1, 0, 0),
                                           glm::vec3(0, 1, 0), glm::vec3(0, -1, 0),
                                           glm::vec3(0, 0, 1), glm::vec3(0, 0, -1)};
    for (const glm::vec3& n : normals) {
        // Two axes spanning the face, chosen so the corners wind counter-clockwise.
        const glm::vec3 u = std::abs(n.y) > 0.5f ? glm::vec3(0, 0, n.y) : glm::vec3(-n.z, 0, n.x);
        // Since u is a unit vector at right angles to n, cross(u, v) gives n again, which makes
        // the corner order below counter-clockwise seen from outside. For n = (1, 0, 0), u is (0,
        // 0, 1) and v is (0, -1, 0).
        const glm::vec3 v = glm::cross(n, u);
        // Read before the four corners are added, so it is the index of the face's first vertex:
        // the second face has base 4 and indices 4, 5, 6, 4, 6, 7.
        const auto base = static_cast<std::uint32_t>(mesh->vertices.size());
        for (const glm::vec2& c :
             {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)}) {
            mesh->vertices.push_back({0.5f * (n + c.x * u + c.y * v), n, color});
        }
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) {
            mesh->indices.push_back(base + i);
        }
    }
    return mesh;
}

// The matrix scales first and translates second, so a cube point p lands at center + size * p and
// size is the full edge length. The ground slab, centred at y -0.15 with height 0.2, therefore has
// its top at -0.05.
inline glm::mat4 Placed(const glm::vec3& center, const glm::vec3& size) {
    return glm::scale(glm::translate(glm::mat4(1.0f), center), size);
}

struct SampleMeshes {
    std::shared_ptr<MeshData> ground = MakeBox({0.55f, 0.78f, 0.45f, 1.0f});
    std::shared_ptr<MeshData> red = MakeBox({0.9f, 0.25f, 0.2f, 1.0f});
    std::shared_ptr<MeshData> blue = MakeBox({0.25f, 0.45f, 0.95f, 1.0f});
    std::shared_ptr<MeshData> yellow = MakeBox({0.98f, 0.82f, 0.3f, 1.0f});
    std::shared_ptr<MeshData> white = MakeBox({0.95f, 0.95f, 0.95f, 1.0f});
};

// Where the sample's red box stands and how tall it is.
inline constexpr glm::vec3 kRedBoxCenter{1.0f, 0.45f, 1.0f};
inline constexpr glm::vec3 kRedBoxSize{0.8f, 1.0f, 0.8f};

// Needs frame.width and frame.height set beforehand, with a height above zero. They are divided as
// floats to keep the fraction: 1280 by 720 gives about 1.78, where integers would give 1.
inline void SetSampleCamera(RenderFrame& frame) {
    frame.cameraPosition = {9.5f, 7.5f, 8.5f};
    frame.view = glm::lookAt(frame.cameraPosition, glm::vec3(2.0f, 0.2f, 2.0f), glm::vec3(0, 1, 0));
    frame.projection = glm::perspective(
        glm::radians(38.0f), static_cast<float>(frame.width) / static_cast<float>(frame.height),
        0.1f, 100.0f);
}

// The world part: ground, boxes, decals and particles.
inline void AddSampleWorld(RenderFrame& frame, const SampleMeshes& meshes) {
    frame.meshes.push_back(
        {meshes.ground, Placed({2.0f, -0.15f, 2.0f}, {6.5f, 0.2f, 6.5f}), glm::vec4(1.0f)});
    // Each box's centre is half its height above the slab's top at -0.05. Here 0.45 - 0.5 = -0.05,
    // so changing a height means moving the centre too.
    frame.meshes.push_back({meshes.red, Placed(kRedBoxCenter, kRedBoxSize), glm::vec4(1.0f)});
    frame.meshes.push_back(
        {meshes.blue, Placed({3.0f, 0.85f, 1.0f}, {0.6f, 1.8f, 0.6f}), glm::vec4(1.0f)});
    frame.meshes.push_back(
        {meshes.yellow, Placed({1.0f, 0.3f, 3.0f}, {0.8f, 0.7f, 0.8f}), glm::vec4(1.0f)});
    frame.meshes.push_back(
        {meshes.white, Placed({3.0f, 0.25f, 3.0f}, {0.8f, 0.6f, 0.8f}), glm::vec4(1, 1, 1, 0.55f)});

    WorldSpriteDraw ring;
    ring.sprite.shape = SpriteShape::Ring;
    ring.sprite.lineWidth = 0.08f;
    // The flat sprites lie at y -0.045, which is 0.005 above the slab, so that they do not share a
    // depth with its top face.
    ring.model = Placed({2.0f, -0.045f, 2.0f}, {0.9f, 1.0f, 0.9f});
    ring.color = {1.0f, 1.0f, 1.0f, 0.9f};
    frame.worldSprites.push_back(ring);
    WorldSpriteDraw frameSprite;
    frameSprite.sprite.shape = SpriteShape::Frame;
    frameSprite.sprite.lineWidth = 0.015f;
    frameSprite.model = Placed({2.0f, -0.045f, 2.0f}, {5.2f, 1.0f, 5.2f});
    frameSprite.color = {1.0f, 1.0f, 1.0f, 0.6f};
    frame.worldSprites.push_back(frameSprite);
    WorldSpriteDraw glow;
    glow.sprite.shape = SpriteShape::SoftDisc;
    glow.model = Placed({1.0f, -0.045f, 2.0f}, {0.9f, 1.0f, 0.9f});
    glow.color = {1.0f, 0.95f, 0.5f, 0.8f};
    frame.worldSprites.push_back(glow);

    // The 24 particles climb in a widening spiral round the blue box's axis at x 3, z 1. The first
    // is at height 1.95, 0.2 above the box's top at 1.75; the last reaches 2.87 at radius 0.71.
    for (int i = 0; i < 24; ++i) {
        const float a = static_cast<float>(i) * 0.9f;
        const float r = 0.25f + 0.02f * static_cast<float>(i);
        ParticleDraw p;
        p.position = {3.0f + r * std::cos(a), 1.95f + 0.04f * static_cast<float>(i),
                      1.0f + r * std::sin(a)};
        p.size = 0.22f;
        p.color = {1.0f, 0.6f + 0.015f * static_cast<float>(i), 0.2f, 0.85f};
        frame.particles.push_back(p);
    }
}

// Where the sample's panel text lies on screen.
inline constexpr glm::vec2 kPanelTextTopLeft{44.0f, 36.0f};
inline constexpr glm::vec2 kPanelTextSize{260.0f, 44.0f};

inline void AddSampleUi(RenderFrame& frame) {
    UiDraw panel;
    panel.image.topLeft = {24.0f, 24.0f};
    panel.image.size = {360.0f, 120.0f};
    panel.image.sprite.shape = SpriteShape::RoundedRect;
    panel.image.cornerRadius = 18.0f;
    panel.image.color = {0.08f, 0.1f, 0.18f, 0.78f};
    frame.ui.push_back(panel);

    UiDraw label;
    label.kind = UiDraw::Kind::Text;
    label.text.utf8 = "Population";
    label.text.topLeft = kPanelTextTopLeft;
    label.text.size = kPanelTextSize;
    label.text.pixelHeight = 30.0f;
    label.text.align = TextAlign::Left;
    label.text.color = {1.0f, 1.0f, 1.0f, 1.0f};
    frame.ui.push_back(label);

    UiDraw score = label;
    score.text.utf8 = "12 345";
    score.text.topLeft = {44.0f, 84.0f};
    score.text.pixelHeight = 40.0f;
    score.text.bold = true;
    score.text.color = {1.0f, 0.85f, 0.35f, 1.0f};
    frame.ui.push_back(score);

    UiDraw gaugeBack;
    gaugeBack.image.topLeft = {288.0f, 44.0f};
    gaugeBack.image.size = {80.0f, 80.0f};
    gaugeBack.image.sprite.shape = SpriteShape::Ring;
    gaugeBack.image.sprite.lineWidth = 0.14f;
    gaugeBack.image.color = {1.0f, 1.0f, 1.0f, 0.2f};
    frame.ui.push_back(gaugeBack);
    // The gauge copies the ring behind it, so position, size and line width match, and it follows
    // that ring in the list.
    UiDraw gauge = gaugeBack;
    gauge.image.color = {0.4f, 0.9f, 1.0f, 1.0f};
    gauge.image.fill = FillMethod::Radial360;
    gauge.image.fillAmount = 0.68f;
    frame.ui.push_back(gauge);

    UiDraw button;
    // Placed from the frame's size, 40 units in from the right and bottom edges: at 1280 by 720 it
    // starts at (1030, 610) and ends at (1240, 680).
    button.image.topLeft = {static_cast<float>(frame.width) - 250.0f,
                            static_cast<float>(frame.height) - 110.0f};
    button.image.size = {210.0f, 70.0f};
    button.image.sprite.shape = SpriteShape::RoundedRect;
    button.image.cornerRadius = 35.0f;
    button.image.color = {0.98f, 0.55f, 0.2f, 1.0f};
    frame.ui.push_back(button);
    UiDraw buttonText;
    buttonText.kind = UiDraw::Kind::Text;
    buttonText.text.utf8 = "Play";
    buttonText.text.topLeft = button.image.topLeft;
    buttonText.text.size = button.image.size;
    buttonText.text.pixelHeight = 34.0f;
    buttonText.text.bold = true;
    buttonText.text.color = {1.0f, 1.0f, 1.0f, 1.0f};
    frame.ui.push_back(buttonText);
}

// The sample's world alone, without its interface.
inline RenderFrame MakeSampleWorldFrame(const SampleMeshes& meshes, int width = 1280,
                                        int height = 720) {
    RenderFrame frame;
    frame.width = width;
    frame.height = height;
    SetSampleCamera(frame);
    frame.lightDirection = {-0.5f, -1.0f, 0.55f};
    frame.fogEnabled = true;
    // The camera is about 12.3 units from the point it looks at, so fog starting at 14 begins
    // behind the middle of the scene.
    frame.fogStart = 14.0f;
    frame.fogEnd = 40.0f;
    frame.fogColor = {0.55f, 0.75f, 0.9f};
    frame.vignetteIntensity = 0.45f;
    AddSampleWorld(frame, meshes);
    return frame;
}

inline RenderFrame MakeSampleFrame(const SampleMeshes& meshes, int width = 1280, int height = 720) {
    RenderFrame frame = MakeSampleWorldFrame(meshes, width, height);
    AddSampleUi(frame);
    return frame;
}

}  // namespace pz::test

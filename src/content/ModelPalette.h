/*
 * Turns 24-bit hex values into opaque float colours and gives names to those the model recipes
 * paint with. The colours are inline variables, so all files that include the header share one
 * object for each.
 */
#pragma once

#include <cstdint>
#include <numbers>

#include <glm/glm.hpp>

// The colours and constants the model recipes share, private to content.
namespace pz::models {

inline constexpr float kPi = std::numbers::pi_v<float>;

// Takes red from bits 16-23, green from 8-15 and blue from 0-7; anything above bit 23 is ignored
// and alpha is 1. Rgb(0xF4EAD5) splits into 244, 234 and 213, which gives about (0.957, 0.918,
// 0.835, 1). The division by 255 is the only step: no gamma conversion takes place.
inline glm::vec4 Rgb(std::uint32_t hex) {
    return {static_cast<float>((hex >> 16) & 0xFF) / 255.0f,
            static_cast<float>((hex >> 8) & 0xFF) / 255.0f, static_cast<float>(hex & 0xFF) / 255.0f,
            1.0f};
}

// One palette for the whole town: light walls, warm roofs, muted greens and
// blues, so the board stays calm however many types stand on it.
namespace palette {
// Rgb is not constexpr, so these cannot stand in constant expressions, and a static object that
// reads them needs this header included before its definition. A new colour is written as
// 0xRRGGBB.
inline const glm::vec4 kCream = Rgb(0xF4EAD5);
inline const glm::vec4 kWarmWhite = Rgb(0xFBF5EA);
inline const glm::vec4 kPeach = Rgb(0xF2CDA6);
inline const glm::vec4 kButter = Rgb(0xF3DE9C);
inline const glm::vec4 kSky = Rgb(0xCFE0E8);
inline const glm::vec4 kSand = Rgb(0xE9D4B4);
inline const glm::vec4 kMud = Rgb(0xE3C99A);
inline const glm::vec4 kTerracotta = Rgb(0xD8683F);
inline const glm::vec4 kBrick = Rgb(0xB65A3F);
inline const glm::vec4 kRoofRed = Rgb(0xC94F3D);
inline const glm::vec4 kRoofOrange = Rgb(0xE38A45);
inline const glm::vec4 kRoofTeal = Rgb(0x4F9A94);
inline const glm::vec4 kThatch = Rgb(0xD9AE5C);
inline const glm::vec4 kThatchDark = Rgb(0xBF9048);
inline const glm::vec4 kPane = Rgb(0x4E7391);
inline const glm::vec4 kPaneLight = Rgb(0xA9D6E8);
inline const glm::vec4 kFrame = Rgb(0xFFFDF7);
inline const glm::vec4 kDoor = Rgb(0x8E5A3A);
inline const glm::vec4 kStone = Rgb(0xB9B2A5);
inline const glm::vec4 kStoneDark = Rgb(0x948D82);
inline const glm::vec4 kConcrete = Rgb(0xE6E1D8);
inline const glm::vec4 kGlass = Rgb(0x7FB2D4);
inline const glm::vec4 kGlassDark = Rgb(0x5A8DB3);
inline const glm::vec4 kGlassTeal = Rgb(0x6BB3BE);
inline const glm::vec4 kGold = Rgb(0xEBB94A);
inline const glm::vec4 kSignalRed = Rgb(0xE2523F);
inline const glm::vec4 kGrass = Rgb(0x8CCB5E);
inline const glm::vec4 kGrassAlt = Rgb(0x7DBE55);
inline const glm::vec4 kGrassEdge = Rgb(0x73AE4C);
inline const glm::vec4 kEarth = Rgb(0x9C7452);
inline const glm::vec4 kEarthDark = Rgb(0x80603F);
inline const glm::vec4 kWood = Rgb(0xB07E52);
inline const glm::vec4 kWoodLight = Rgb(0xC4925F);
inline const glm::vec4 kWoodDark = Rgb(0x86603F);
inline const glm::vec4 kWater = Rgb(0x6CC3E6);
inline const glm::vec4 kWaterDeep = Rgb(0x4A97C8);
inline const glm::vec4 kRock = Rgb(0xA9A69E);
inline const glm::vec4 kRockDark = Rgb(0x8B8881);
inline const glm::vec4 kPine = Rgb(0x3F8F5A);
inline const glm::vec4 kPineDark = Rgb(0x2F7A4C);
inline const glm::vec4 kLeaf = Rgb(0x72B556);
inline const glm::vec4 kLeafLight = Rgb(0x93C84A);
inline const glm::vec4 kBark = Rgb(0x8B5E3C);
inline const glm::vec4 kBush = Rgb(0x5FA84A);
}  // namespace palette

}  // namespace pz::models

#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/render/RenderTypes.h"

namespace pz {

// PNG files in and out, always as RGBA8 with the top row first. On failure
// the functions return nothing/false and, when `error` is given, say why.
std::optional<Image> LoadPng(const std::filesystem::path& path, std::string* error = nullptr);
std::optional<Image> DecodePng(std::span<const std::uint8_t> bytes, std::string* error = nullptr);
// Reads a PNG file as it is, checking only its header: what a PackedImage
// holds. UnpackPng decodes it, and fails on data that the header hid.
std::optional<PackedImage> ReadPackedPng(const std::filesystem::path& path,
                                         std::string* error = nullptr);
std::shared_ptr<const Image> UnpackPng(const PackedImage& packed, std::string* error = nullptr);
bool SavePng(const std::filesystem::path& path, const Image& image, std::string* error = nullptr);

}  // namespace pz

/*
 * Moves RGBA8 pictures between memory and files through the stb libraries. DecodePng does the
 * pixel work for two paths: LoadPng reads and decodes in one go, while ReadPackedPng keeps the
 * compressed bytes and UnpackPng decodes them later. SavePng goes the other way and checks the
 * buffer before handing it over.
 */
#include "platform/render/ImageIo.h"

#include <algorithm>
#include <climits>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include <stb_image.h>
#include <stb_image_write.h>

#include "platform/base/FileBytes.h"

namespace pz {

namespace {

void SetError(std::string* error, std::string text) {
    if (error != nullptr) {
        *error = std::move(text);
    }
}

// The pixels come from stb's allocator and must go back through its own free function, on early
// returns too.
struct StbiFree {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

}  // namespace

std::optional<Image> DecodePng(std::span<const std::uint8_t> bytes, std::string* error) {
    if (bytes.empty()) {
        SetError(error, "the file is empty");
        return std::nullopt;
    }
    // stb takes the length as an int, so a larger size would not survive the cast below.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        SetError(error, "the file is too large");
        return std::nullopt;
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    // Asking for four channels makes stb expand grey or RGB pictures to RGBA; `channels` receives
    // the file's own count, which is why the size below uses 4 instead.
    std::unique_ptr<stbi_uc, StbiFree> pixels(stbi_load_from_memory(
        bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, STBI_rgb_alpha));
    if (!pixels) {
        const char* reason = stbi_failure_reason();
        SetError(error, std::string("not a readable image (") +
                            (reason != nullptr ? reason : "unknown reason") + ")");
        return std::nullopt;
    }
    Image image;
    image.width = width;
    image.height = height;
    // Widened before multiplying, so the product is not computed in int. A 2x3 picture gives 24
    // bytes.
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    image.rgba.assign(pixels.get(), pixels.get() + size);
    return image;
}

std::optional<Image> LoadPng(const std::filesystem::path& path, std::string* error) {
    const std::optional<std::vector<std::uint8_t>> bytes = ReadFileBytes(path);
    if (!bytes) {
        SetError(error, "cannot open " + path.string());
        return std::nullopt;
    }
    // Collected locally so that the path can be put in front of the decoder's reason.
    std::string reason;
    std::optional<Image> image = DecodePng(*bytes, &reason);
    if (!image) {
        SetError(error, path.string() + ": " + reason);
    }
    return image;
}

std::optional<PackedImage> ReadPackedPng(const std::filesystem::path& path, std::string* error) {
    std::optional<std::vector<std::uint8_t>> bytes = ReadFileBytes(path);
    if (!bytes) {
        SetError(error, "cannot open " + path.string());
        return std::nullopt;
    }
    // Compared separately because stb's header check can also recognise other picture formats.
    static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    int width = 0;
    int height = 0;
    int channels = 0;
    const bool png = bytes->size() >= sizeof kSignature &&
                     std::equal(std::begin(kSignature), std::end(kSignature), bytes->begin());
    // The order matters: the size is tested before it is cast to int, and width and height are
    // filled in only once stb has read the header.
    if (!png || bytes->size() > static_cast<std::size_t>(INT_MAX) ||
        stbi_info_from_memory(bytes->data(), static_cast<int>(bytes->size()), &width, &height,
                              &channels) == 0 ||
        width <= 0 || height <= 0) {
        SetError(error, path.string() + ": not a PNG picture");
        return std::nullopt;
    }
    return PackedImage{width, height, std::move(*bytes)};
}

std::shared_ptr<const Image> UnpackPng(const PackedImage& packed, std::string* error) {
    std::optional<Image> image = DecodePng(packed.png, error);
    if (!image) {
        return nullptr;
    }
    // Whoever relied on the packed width and height must not receive pixels of another size.
    if (image->width != packed.width || image->height != packed.height) {
        SetError(error, "the picture is " + std::to_string(image->width) + "x" +
                            std::to_string(image->height) + ", its header said " +
                            std::to_string(packed.width) + "x" + std::to_string(packed.height));
        return nullptr;
    }
    return std::make_shared<const Image>(std::move(*image));
}

bool SavePng(const std::filesystem::path& path, const Image& image, std::string* error) {
    // The writer gets a bare pointer and reads width x height x 4 bytes, so a shorter buffer would
    // be read past its end. A 2x2 image needs exactly 16 bytes.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() !=
            static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
        SetError(error, "cannot save " + path.string() + ": the image is " +
                            std::to_string(image.width) + "x" + std::to_string(image.height) +
                            " with " + std::to_string(image.rgba.size()) + " bytes");
        return false;
    }
    // The last argument is the distance between rows in bytes: the rows are tightly packed.
    if (stbi_write_png(path.string().c_str(), image.width, image.height, 4, image.rgba.data(),
                       image.width * 4) == 0) {
        SetError(error, "cannot write " + path.string());
        return false;
    }
    return true;
}

}  // namespace pz

// Compares pictures with a reference of the same size: per picture, the
// mean absolute difference of red, green and blue (0 to 255) and the SSIM
// of their luma (1: the same picture).
//   plazora-image-compare REFERENCE.png PICTURE.png...
// Exit code 1 when a file cannot be read or the sizes differ, 2 on wrong use.

#include <cstdio>
#include <iostream>
#include <string>

#include "ImageCompare.h"
#include "platform/render/ImageIo.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: plazora-image-compare REFERENCE.png PICTURE.png...\n";
        return 2;
    }
    std::string error;
    const std::optional<pz::Image> reference = pz::LoadPng(argv[1], &error);
    if (!reference) {
        std::cerr << "plazora-image-compare: " << argv[1] << ": " << error << '\n';
        return 1;
    }
    int status = 0;
    for (int i = 2; i < argc; ++i) {
        const std::optional<pz::Image> picture = pz::LoadPng(argv[i], &error);
        const std::optional<pz::ImageComparison> comparison =
            picture ? pz::CompareImages(*reference, *picture, &error) : std::nullopt;
        if (!comparison) {
            std::cerr << "plazora-image-compare: " << argv[i] << ": " << error << '\n';
            status = 1;
            continue;
        }
        std::printf("%s: mean absolute difference R %.2f G %.2f B %.2f, SSIM %.4f\n", argv[i],
                    comparison->meanAbsolute[0], comparison->meanAbsolute[1],
                    comparison->meanAbsolute[2], comparison->ssim);
    }
    return status;
}

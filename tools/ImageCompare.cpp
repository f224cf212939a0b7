/*
 * Scores two RGBA pictures in one pass per measure. CompareImages first turns away an empty
 * picture or unequal sizes, and the later steps lean on that check, since they index both buffers
 * with the same offsets. It then averages byte differences per colour channel, while Ssim works on
 * brightness arrays built by Luma. Alpha enters neither measure.
 */
#include "ImageCompare.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <vector>

namespace pz {

namespace {

constexpr int kWindow = 8;

std::vector<double> Luma(const Image& image) {
    std::vector<double> luma(static_cast<std::size_t>(image.width) *
                             static_cast<std::size_t>(image.height));
    // Expects four bytes per pixel in rgba, for width times height pixels. The weights add up to
    // 1, so luma stays within 0 to 255.
    for (std::size_t i = 0; i < luma.size(); ++i) {
        const std::uint8_t* p = &image.rgba[i * 4];
        luma[i] = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
    }
    return luma;
}

// The mean of SSIM over the non-overlapping windows that fit.
double Ssim(const Image& a, const Image& b) {
    // These keep the quotient defined for flat windows: two black ones give kC1 * kC2 over itself,
    // which is 1.
    constexpr double kC1 = (0.01 * 255.0) * (0.01 * 255.0);
    constexpr double kC2 = (0.03 * 255.0) * (0.03 * 255.0);
    const std::vector<double> la = Luma(a);
    const std::vector<double> lb = Luma(b);
    const auto width = static_cast<std::size_t>(a.width);
    double sum = 0.0;
    int windows = 0;
    // Windows start at multiples of 8 and must fit whole. In a picture 20 wide they start at x = 0
    // and 8, so columns 16 to 19 don't count.
    for (int y = 0; y + kWindow <= a.height; y += kWindow) {
        for (int x = 0; x + kWindow <= a.width; x += kWindow) {
            double ma = 0.0;
            double mb = 0.0;
            for (int dy = 0; dy < kWindow; ++dy) {
                for (int dx = 0; dx < kWindow; ++dx) {
                    const std::size_t i =
                        static_cast<std::size_t>(y + dy) * width + static_cast<std::size_t>(x + dx);
                    ma += la[i];
                    mb += lb[i];
                }
            }
            constexpr double kCount = kWindow * kWindow;
            ma /= kCount;
            mb /= kCount;
            double va = 0.0;
            double vb = 0.0;
            double cov = 0.0;
            for (int dy = 0; dy < kWindow; ++dy) {
                for (int dx = 0; dx < kWindow; ++dx) {
                    const std::size_t i =
                        static_cast<std::size_t>(y + dy) * width + static_cast<std::size_t>(x + dx);
                    va += (la[i] - ma) * (la[i] - ma);
                    vb += (lb[i] - mb) * (lb[i] - mb);
                    cov += (la[i] - ma) * (lb[i] - mb);
                }
            }
            // Divides by 63, not 64, for the sample variance and covariance.
            va /= kCount - 1.0;
            vb /= kCount - 1.0;
            cov /= kCount - 1.0;
            // Flat black against flat white has no variance, so only the means count: 6.5025 /
            // 65031.5, about 0.0001.
            sum += ((2.0 * ma * mb + kC1) * (2.0 * cov + kC2)) /
                   ((ma * ma + mb * mb + kC1) * (va + vb + kC2));
            ++windows;
        }
    }
    // With a side under 8 no window fits, and the result is 1.
    return windows > 0 ? sum / windows : 1.0;
}

}  // namespace

double ImageComparison::WorstMeanAbsolute() const {
    return std::max({meanAbsolute[0], meanAbsolute[1], meanAbsolute[2]});
}

std::optional<ImageComparison> CompareImages(const Image& a, const Image& b, std::string* error) {
    const auto fail = [error](std::string why) -> std::optional<ImageComparison> {
        if (error != nullptr) {
            *error = std::move(why);
        }
        return std::nullopt;
    };
    if (a.width <= 0 || a.height <= 0 || a.rgba.empty()) {
        return fail("the first picture is empty");
    }
    // Matching buffer lengths also rule out an empty second picture.
    if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size()) {
        return fail("the pictures differ in size: " + std::to_string(a.width) + "x" +
                    std::to_string(a.height) + " and " + std::to_string(b.width) + "x" +
                    std::to_string(b.height));
    }
    ImageComparison comparison;
    const std::size_t pixels = a.rgba.size() / 4;
    for (std::size_t c = 0; c < 3; ++c) {
        double sum = 0.0;
        for (std::size_t i = 0; i < pixels; ++i) {
            // Widening to int first keeps the sign of the difference until abs.
            sum += std::abs(int(a.rgba[i * 4 + c]) - int(b.rgba[i * 4 + c]));
        }
        comparison.meanAbsolute[c] = sum / static_cast<double>(pixels);
    }
    comparison.ssim = Ssim(a, b);
    return comparison;
}

}  // namespace pz

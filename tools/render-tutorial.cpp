// Renders the pictures of the game's screens from its own models and
// renderer: the frames of the tutorial's page animations
// (assets/Tutorial/Page_<n>/frame <i>.png), one icon per building type and
// the joker card (assets/Icons/). It needs an X server (scripts/render-tutorial
// starts one with xvfb-run) and is not installed: the pictures are committed.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <zlib.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "RenderStudio.h"
#include "content/Models.h"
#include "content/ScreenTemplates.h"
#include "content/TutorialPages.h"
#include "platform/render/ImageIo.h"
#include "platform/render/RenderTypes.h"

namespace pz {
namespace {

namespace fs = std::filesystem;

// Frames are rendered at twice their stored size and icons at four times, and Downscale averages
// the surplus away: each stored frame pixel is the mean of 4 rendered ones, each icon pixel the
// mean of 16. Box multiplies interface pixels by the frame factor, so both follow a change made
// here.
constexpr int kFrameSupersample = 2;
constexpr int kIconSupersample = 4;
constexpr int kIconSize = 128;
constexpr int kCardWidth = 96;
constexpr int kCardHeight = 128;
// The window holds the largest picture: a supersampled frame or icon.
constexpr int kStudioWidth =
    std::max(TutorialPages::kFrameWidth * kFrameSupersample, kIconSize* kIconSupersample);
// One RenderStudio serves icons and frames alike, so each side takes the larger of the two needs.
// An icon needs 128 * 4 = 512 pixels each way.
constexpr int kStudioHeight =
    std::max(TutorialPages::kFrameHeight * kFrameSupersample, kIconSize* kIconSupersample);
// Coverage this small is noise from rendering on black and on white.
constexpr float kMinCoverage = 1.0f / 512.0f;
// Coverage below this is dropped from the small pictures.
constexpr float kVisibleAlpha = 2.0f / 255.0f;
// The game camera's angles (content/EffectTemplates.h), so the pictures show
// the board as the player sees it.
constexpr float kPitchDegrees = 35.0f;
constexpr float kYawDegrees = 45.0f;

// Turns the two angles into a unit vector; at 35 and 45 degrees it is about (-0.58, 0.57, 0.58).
// Icons and pages both take their direction from here, so they are seen from the same side.
glm::vec3 ViewDirection() {
    const float pitch = glm::radians(kPitchDegrees);
    const float yaw = glm::radians(kYawDegrees);
    return glm::normalize(glm::vec3(-std::cos(pitch) * std::sin(yaw), std::sin(pitch),
                                    std::cos(pitch) * std::cos(yaw)));
}

float Clamp01(float t) {
    return std::clamp(t, 0.0f, 1.0f);
}
// The slope is zero at both ends, so motion starts and stops gently: 0.25 gives 0.156, 0.5 gives
// 0.5.
float Smooth(float t) {
    t = Clamp01(t);
    return t * t * (3.0f - 2.0f * t);
}
float EaseIn(float t) {
    t = Clamp01(t);
    return t * t;
}
// Overshoots a little before it settles at 1.
float EaseOutBack(float t) {
    // Runs from 0 at t = 0 to 1 at t = 1. With c = 1.9 the peak is about 1.12 near t = 0.56; a
    // larger c overshoots further.
    t = Clamp01(t);
    constexpr float c = 1.9f;
    const float u = t - 1.0f;
    return 1.0f + (c + 1.0f) * u * u * u + c * u * u;
}
// Progress of `frame` through [from, to).
float Span(int frame, int from, int to) {
    // Gives 0 up to `from` and 1 from `to` onwards, so callers need no range checks of their own:
    // Span(3, 0, 12) is 0.25. The max keeps an empty range from dividing by zero.
    return Clamp01(static_cast<float>(frame - from) / static_cast<float>(std::max(to - from, 1)));
}

// ---- One picture ----------------------------------------------------------

// What one frame shows, in world units, plus interface items in pixels of
// the final picture (scaled up for the supersampled render).
struct Shot {
    std::vector<MeshDraw> meshes;
    std::vector<WorldSpriteDraw> sprites;
    std::vector<ParticleDraw> particles;
    std::vector<UiDraw> ui;

    void Mesh(std::shared_ptr<const MeshData> mesh, const glm::mat4& model) {
        meshes.push_back({std::move(mesh), model, glm::vec4(1.0f), true});
    }
};

// The scale is applied before the translation, so it works about the model's own origin and leaves
// the position alone. A shrinking or squashed piece therefore stays on its spot.
glm::mat4 At(const glm::vec3& position, const glm::vec3& scale = glm::vec3(1.0f)) {
    return glm::scale(glm::translate(glm::mat4(1.0f), position), scale);
}

using Bounds = RenderStudio::Box;

// An orthographic camera along the game's view direction that keeps `box`
// in the picture with `margin` of its height free above and below.
void Frame(RenderFrame& frame, const Bounds& box, float margin) {
    // The box serves twice: its centre is the point to look at, and the box itself, as a span of
    // one element, is what has to fit.
    RenderStudio::FitOrthographic(frame, 0.5f * (box.min + box.max), ViewDirection(),
                                  std::span(&box, 1), margin);
}

// Box filter by a whole factor, back to gamma-encoded straight alpha.
Image Downscale(const RenderStudio::Matted& source, int factor) {
    // The division is whole, so a size that is no multiple of `factor` would lose its last rows or
    // columns. The callers render at exact multiples of the final size.
    Image out{source.width / factor, source.height / factor, {}};
    out.rgba.resize(static_cast<std::size_t>(out.width) * out.height * 4);
    const float weight = 1.0f / static_cast<float>(factor * factor);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            // The average is taken over premultiplied colours so that clear samples do not darken
            // an edge. One opaque red sample and three clear ones give red 0.25 at alpha 0.25,
            // which is still pure red once converted to straight alpha.
            glm::vec4 sum(0.0f);
            for (int dy = 0; dy < factor; ++dy) {
                for (int dx = 0; dx < factor; ++dx) {
                    const std::size_t i = static_cast<std::size_t>(y * factor + dy) * source.width +
                                          static_cast<std::size_t>(x * factor + dx);
                    sum += source.premultiplied[i];
                }
            }
            sum *= weight;
            // Nearly invisible fringes are dropped: they cost bytes, not looks.
            RenderStudio::StoreStraight(
                sum, kVisibleAlpha, &out.rgba[(static_cast<std::size_t>(y) * out.width + x) * 4]);
        }
    }
    return out;
}

// The frame drawn with a transparent background, `factor` times smaller.
Image RenderTransparent(RenderStudio& studio, RenderFrame frame, int factor) {
    // The frame is taken by value, so switching shadows on here does not touch the caller's copy.
    frame.shadowsEnabled = true;
    return Downscale(studio.RenderMatted(std::move(frame), kMinCoverage), factor);
}

bool Save(const fs::path& path, const Image& image) {
    // The error code keeps create_directories from throwing. It is not looked at, because a
    // missing folder shows up as a failed write just below, with a message.
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::string error;
    if (!SavePng(path, image, &error)) {
        std::cerr << "plazora-render-tutorial: " << error << '\n';
        return false;
    }
    return true;
}

// ---- Small frames -----------------------------------------------------------
//
// The frames are stored as palette pictures: one palette of at most 256
// colours per page, chosen by median cut over all of the page's frames, so
// colours never flicker from frame to frame and each file stays small.

using Rgba = std::array<std::uint8_t, 4>;

// Packs the four channels into one number with red in the top byte, so different colours never
// share a key: (255, 128, 0, 255) becomes 0xFF8000FF.
std::uint32_t Key(const Rgba& c) {
    return static_cast<std::uint32_t>(c[0]) << 24 | static_cast<std::uint32_t>(c[1]) << 16 |
           static_cast<std::uint32_t>(c[2]) << 8 | c[3];
}

// Fully transparent pixels all come back as the same zero colour, whatever colour bytes they hold.
// Otherwise invisible differences would count as separate colours in the histogram and the lookup.
Rgba PixelOf(const Image& image, std::size_t pixel) {
    const std::uint8_t* p = &image.rgba[pixel * 4];
    if (p[3] == 0) {
        return {0, 0, 0, 0};
    }
    return {p[0], p[1], p[2], p[3]};
}

// One distinct colour and the number of pixels that have it, counted over all frames of a page.
struct Colour {
    Rgba value;
    std::uint64_t count;
};

// A box of the colour space during the median cut.
struct ColourBox {
    std::vector<Colour> colours;
    // Must equal the sum of the counts in `colours`: Mean divides by it and ChoosePalette weighs
    // boxes with it. Whoever changes the list has to update it too.
    std::uint64_t pixels = 0;

    // Returns the channel with the largest spread and stores that spread in `range`; alpha
    // competes like the colours, and a tie goes to the lower channel. Starting at -1 lets even a
    // box with a single colour report a proper range of 0.
    int WidestChannel(int* range) const {
        int best = 0;
        *range = -1;
        for (int channel = 0; channel < 4; ++channel) {
            int low = 255;
            int high = 0;
            for (const Colour& c : colours) {
                low = std::min<int>(low, c.value[static_cast<std::size_t>(channel)]);
                high = std::max<int>(high, c.value[static_cast<std::size_t>(channel)]);
            }
            if (high - low > *range) {
                *range = high - low;
                best = channel;
            }
        }
        return best;
    }
    // The average is weighted by pixel count, so common colours pull the entry towards them: a
    // channel value of 10 on three pixels and 50 on one gives 20. The box must not be empty, as
    // `pixels` is the divisor.
    Rgba Mean() const {
        std::array<double, 4> sum{};
        for (const Colour& c : colours) {
            for (std::size_t i = 0; i < 4; ++i) {
                sum[i] += static_cast<double>(c.value[i]) * static_cast<double>(c.count);
            }
        }
        Rgba mean{};
        for (std::size_t i = 0; i < 4; ++i) {
            mean[i] = static_cast<std::uint8_t>(std::lround(sum[i] / static_cast<double>(pixels)));
        }
        return mean;
    }
};

// Entry 0 is the fully transparent colour.
std::vector<Rgba> ChoosePalette(const std::vector<Image>& frames, std::size_t size) {
    // Median cut: count the distinct colours of all frames, start with one box that holds them
    // all, split boxes until the palette is full, then turn each box into its mean colour. `size`
    // has to be at least 2, for the transparent entry and one box.
    std::unordered_map<std::uint32_t, Colour> histogram;
    for (const Image& frame : frames) {
        const std::size_t count = frame.rgba.size() / 4;
        for (std::size_t i = 0; i < count; ++i) {
            const Rgba c = PixelOf(frame, i);
            // Clear pixels stay out of the boxes because entry 0 is reserved for them; counted
            // here, they would drag the mean colours towards black and transparent.
            if (c[3] == 0) {
                continue;
            }
            // A new colour enters with a count of 0, so the increment below is right for first and
            // repeated sightings alike.
            auto [it, fresh] = histogram.try_emplace(Key(c), Colour{c, 0});
            ++it->second.count;
        }
    }
    std::vector<ColourBox> boxes(1);
    for (const auto& [key, colour] : histogram) {
        boxes[0].colours.push_back(colour);
        boxes[0].pixels += colour.count;
    }
    // With no visible pixel in any frame the transparent entry is enough. Going on would make Mean
    // divide zero by zero.
    if (boxes[0].colours.empty()) {
        return {{0, 0, 0, 0}};
    }
    // One place is kept for the transparent entry: a size of 256 allows 255 boxes, so that every
    // index fits into the byte Nearest returns.
    while (boxes.size() < size - 1) {
        // Split the box whose spread costs the most pixels.
        std::size_t pick = boxes.size();
        double worst = 0.0;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            int range = 0;
            boxes[i].WidestChannel(&range);
            // The square root stops large, nearly even areas from taking all the splits. A box
            // with range 40 and 10000 pixels costs 4000, one with range 100 and 400 pixels costs
            // 2000; with plain pixel counts the first would win a hundredfold instead of twofold.
            const double cost =
                static_cast<double>(range) * std::sqrt(static_cast<double>(boxes[i].pixels));
            // A box with one colour cannot be split. If no box qualifies, `pick` keeps its
            // past-the-end value and the loop below ends early, which happens when the page has
            // fewer colours than the palette has room for.
            if (boxes[i].colours.size() > 1 && cost > worst) {
                worst = cost;
                pick = i;
            }
        }
        if (pick == boxes.size()) {
            break;
        }
        // This reference is valid only until push_back at the end of the loop body, which may move
        // the vector's storage. Every use of `box` has to come before that.
        ColourBox& box = boxes[pick];
        int range = 0;
        const auto channel = static_cast<std::size_t>(box.WidestChannel(&range));
        std::sort(box.colours.begin(), box.colours.end(),
                  [channel](const Colour& a, const Colour& b) {
                      return a.value[channel] < b.value[channel];
                  });
        // The cut where half of the box's pixels lie on each side.
        std::uint64_t seen = 0;
        std::size_t cut = 1;
        // `cut` stays between 1 and the last index, so both halves get at least one colour and the
        // splitting always makes progress. Counts of 5, 1, 1, 1 cut after the first colour, as 5
        // of 8 pixels is already half; counts of 1, 1, 1, 5 run on to the limit and cut before the
        // last.
        for (; cut < box.colours.size() - 1; ++cut) {
            seen += box.colours[cut - 1].count;
            if (seen * 2 >= box.pixels) {
                break;
            }
        }
        // The upper colours are copied out first, because the resize below discards them from the
        // old box. Both pixel totals are then counted afresh.
        ColourBox upper;
        upper.colours.assign(box.colours.begin() + static_cast<std::ptrdiff_t>(cut),
                             box.colours.end());
        box.colours.resize(cut);
        box.pixels = 0;
        for (const Colour& c : box.colours) {
            box.pixels += c.count;
        }
        for (const Colour& c : upper.colours) {
            upper.pixels += c.count;
        }
        boxes.push_back(std::move(upper));
    }
    std::vector<Rgba> palette{{0, 0, 0, 0}};
    for (const ColourBox& box : boxes) {
        palette.push_back(box.Mean());
    }
    return palette;
}

// Returns the entry with the smallest squared distance, where a difference in alpha weighs double.
// The search starts at 1, so a visible pixel is never mapped to the transparent entry, however
// faint it is. The palette therefore needs a second entry whenever a visible colour is asked for;
// ChoosePalette provides one if the colour comes from its own frames.
std::uint8_t Nearest(const std::vector<Rgba>& palette, const Rgba& c) {
    if (c[3] == 0) {
        return 0;
    }
    std::size_t best = 1;
    int bestDistance = std::numeric_limits<int>::max();
    for (std::size_t i = 1; i < palette.size(); ++i) {
        int distance = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const int d = static_cast<int>(palette[i][k]) - static_cast<int>(c[k]);
            distance += d * d * (k == 3 ? 2 : 1);
        }
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return static_cast<std::uint8_t>(best);
}

// PNG stores its numbers with the highest byte first, whatever the machine's own order: 256
// becomes the bytes 0, 0, 1, 0.
std::string BigEndian(std::uint32_t value) {
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xff));
    }
    return out;
}

// Appends one PNG chunk: length, type, data, checksum. The length counts the data alone, while the
// checksum covers type and data, which is why those two are joined first. `type` must have four
// characters, as exactly four are read.
void Chunk(std::string& png, const char* type, const std::string& data) {
    const std::string body = std::string(type, 4) + data;
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    png += BigEndian(static_cast<std::uint32_t>(data.size())) + body + BigEndian(crc);
}

// Builds the whole file in memory and writes it in one go. `lookup` remembers the palette index of
// each colour already met, so the slow search in Nearest runs once per colour and not once per
// pixel. Its entries are valid for one palette only: pass the same map with the same palette, and
// a new map with a new one.
bool SavePalettePng(const fs::path& path, const Image& image, const std::vector<Rgba>& palette,
                    std::unordered_map<std::uint32_t, std::uint8_t>& lookup) {
    std::string raw;
    // Each row takes one byte more than its width, for the filter type that PNG puts in front of
    // it.
    raw.reserve(static_cast<std::size_t>(image.width + 1) * image.height);
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(0);  // no filter: the best choice for palette pictures
        for (int x = 0; x < image.width; ++x) {
            const Rgba c = PixelOf(image, static_cast<std::size_t>(y) * image.width + x);
            // The 0 is only a placeholder: if the colour is new, its real index is filled in at
            // once, before it is used.
            auto [it, fresh] = lookup.try_emplace(Key(c), 0);
            if (fresh) {
                it->second = Nearest(palette, c);
            }
            raw.push_back(static_cast<char>(it->second));
        }
    }
    // compressBound gives the largest size the result can have. compress2 then overwrites
    // `packedSize` with the real length, and the buffer is cut to it afterwards so that no padding
    // ends up in the file.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
        std::cerr << "plazora-render-tutorial: cannot compress " << path << '\n';
        return false;
    }
    packed.resize(packedSize);
    std::string header = BigEndian(static_cast<std::uint32_t>(image.width)) +
                         BigEndian(static_cast<std::uint32_t>(image.height));
    // The braces make a string of exactly five bytes, zeros included; a plain string literal would
    // end at its first zero byte.
    header += std::string{8, 3, 0, 0, 0};  // 8 bits per index, palette, defaults
    std::string colours;
    std::string alphas;
    // The palette is split in two because PLTE holds only red, green and blue. The alphas go into
    // tRNS in the same order, so entry 0 stays the transparent one in both.
    for (const Rgba& c : palette) {
        colours +=
            std::string{static_cast<char>(c[0]), static_cast<char>(c[1]), static_cast<char>(c[2])};
        alphas.push_back(static_cast<char>(c[3]));
    }
    // The fixed eight-byte signature comes first. The order of the chunks matters as well: IHDR
    // leads, PLTE comes before tRNS, both come before IDAT, and IEND closes the file.
    std::string png = "\x89PNG\r\n\x1a\n";
    Chunk(png, "IHDR", header);
    Chunk(png, "PLTE", colours);
    Chunk(png, "tRNS", alphas);
    Chunk(png, "IDAT", packed);
    Chunk(png, "IEND", "");
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary);
    out.write(png.data(), static_cast<std::streamsize>(png.size()));
    // A file that could not be opened leaves the stream in a failed state too, so this one test
    // reports both a failed open and a failed write.
    if (!out) {
        std::cerr << "plazora-render-tutorial: cannot write " << path << '\n';
        return false;
    }
    return true;
}

// ---- The joker card, drawn in 2D ------------------------------------------

float RoundedBoxDistance(glm::vec2 p, glm::vec2 half, float r) {
    // Signed distance to the outline: negative inside, 0 on the edge, positive outside. `half` is
    // the half size including the rounded corners. For half (46, 62) and r = 14, the point (46, 0)
    // gives q = (14, -48) and a distance of 14 + 0 - 14 = 0; the centre gives -32 - 14 = -46.
    const glm::vec2 q = glm::abs(p) - half + r;
    return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

// Five-pointed star centred on the origin, `outer` tall: inside or not.
bool InStar(glm::vec2 p, float outer) {
    // The tips lie at distance `outer` from the centre and the notches between them at 45% of
    // that. The ten points alternate between the two, starting with a tip at 90 degrees, so the
    // star points towards positive y.
    const float inner = outer * 0.45f;
    std::array<glm::vec2, 10> points;
    for (int i = 0; i < 10; ++i) {
        const float angle = glm::radians(90.0f + 36.0f * static_cast<float>(i));
        const float r = i % 2 == 0 ? outer : inner;
        points[static_cast<std::size_t>(i)] = {r * std::cos(angle), r * std::sin(angle)};
    }
    bool inside = false;
    // Counts how often a ray from `p` towards positive x crosses the outline; an odd count means
    // inside. `j` trails `i` and starts at the last point, which closes the outline.
    for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        const glm::vec2 a = points[i];
        const glm::vec2 b = points[j];
        // The first comparison passes only if the edge's ends lie on different sides of the ray.
        // That skips horizontal edges, so the division never has a zero divisor, and it keeps a
        // corner shared by two edges from being counted wrongly.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
            inside = !inside;
        }
    }
    return inside;
}

// A golden card with a white rim and a white star, the game's joker.
Image JokerCardPicture() {
    constexpr int kSamples = 4;
    Image out{kCardWidth, kCardHeight, {}};
    out.rgba.resize(static_cast<std::size_t>(kCardWidth) * kCardHeight * 4);
    // Half the card's size, 46 by 62, which leaves two clear pixels on every side for the smoothed
    // edge.
    const glm::vec2 half(kCardWidth * 0.5f - 2.0f, kCardHeight * 0.5f - 2.0f);
    const glm::vec3 top(1.0f, 0.84f, 0.36f);
    const glm::vec3 bottom(0.96f, 0.56f, 0.16f);
    const glm::vec3 rim(1.0f, 0.98f, 0.92f);
    for (int y = 0; y < kCardHeight; ++y) {
        for (int x = 0; x < kCardWidth; ++x) {
            glm::vec4 sum(0.0f);
            // The 16 samples sit at the centres of a 4 by 4 grid inside the pixel: sample 6 is
            // column 2, row 1, at offset (0.625, 0.375).
            for (int s = 0; s < kSamples * kSamples; ++s) {
                const glm::vec2 p(
                    static_cast<float>(x) + (static_cast<float>(s % kSamples) + 0.5f) / kSamples,
                    static_cast<float>(y) + (static_cast<float>(s / kSamples) + 0.5f) / kSamples);
                const glm::vec2 c = p - glm::vec2(kCardWidth, kCardHeight) * 0.5f;
                const float d = RoundedBoxDistance(c, half, 14.0f);
                // Samples outside the card add neither colour nor coverage, so the share of
                // samples inside becomes the pixel's alpha.
                if (d > 0.0f) {
                    continue;
                }
                glm::vec3 colour = glm::mix(top, bottom, p.y / kCardHeight);
                // The order of the tests sets what covers what: the outer 6 pixels are rim, then
                // comes the star, then a 3 pixel line that is slightly darker, and the rest keeps
                // the gradient. Picture rows count downwards, so y is negated to stand the star
                // upright; the added 2 places it two pixels below the card's centre.
                if (d > -6.0f) {
                    colour = rim;
                } else if (InStar({c.x, -c.y + 2.0f}, 30.0f)) {
                    colour = rim;
                } else if (d > -9.0f) {
                    colour *= 0.9f;  // a soft line inside the rim
                }
                sum += glm::vec4(colour, 1.0f);
            }
            sum /= static_cast<float>(kSamples * kSamples);
            std::uint8_t* px = &out.rgba[(static_cast<std::size_t>(y) * kCardWidth + x) * 4];
            // Dividing by the coverage undoes the weighting by alpha: a rim pixel that is half
            // covered keeps the full rim colour at alpha 0.5. Pixels with no coverage are set to
            // zero to avoid dividing by it.
            const glm::vec3 straight = sum.a > 0.0f ? glm::vec3(sum) / sum.a : glm::vec3(0.0f);
            px[0] = static_cast<std::uint8_t>(std::lround(straight.r * 255.0f));
            px[1] = static_cast<std::uint8_t>(std::lround(straight.g * 255.0f));
            px[2] = static_cast<std::uint8_t>(std::lround(straight.b * 255.0f));
            px[3] = static_cast<std::uint8_t>(std::lround(sum.a * 255.0f));
        }
    }
    return out;
}

// ---- The tutorial's scenes ------------------------------------------------

// A building at a board position, possibly on its way somewhere.
struct Piece {
    // The building type as models::Building takes it; the pages use 0 for the hut, 1 for the
    // cottage and 2 for the house.
    int type = 0;
    glm::vec3 position{0.0f};
    glm::vec3 scale{1.0f};
};

// The three-by-three corner of a board that every page plays on.
void AddPatch(Shot& shot) {
    // Tiles are lowered by their own height, so their tops lie at y = 0, the height at which
    // TileAt places buildings. The parity of x + z gives the chequered pattern.
    for (int x = 0; x < 3; ++x) {
        for (int z = 0; z < 3; ++z) {
            const glm::vec3 p(static_cast<float>(x), -models::kTileTop, static_cast<float>(z));
            shot.Mesh((x + z) % 2 == 0 ? models::Tile() : models::TileAlternate(), At(p));
        }
    }
}

void AddPieces(Shot& shot, const std::vector<Piece>& pieces) {
    for (const Piece& piece : pieces) {
        // A scale near zero is how Dropping, Merging and Growing say that a piece is not visible,
        // so such pieces are left out instead of being drawn with a collapsed matrix.
        if (piece.scale.x > 0.01f && piece.scale.y > 0.01f) {
            shot.Mesh(models::Building(piece.type), At(piece.position, piece.scale));
        }
    }
}

glm::vec3 TileAt(int x, int z) {
    return {static_cast<float>(x), 0.0f, static_cast<float>(z)};
}

// Falls from above onto `tile` during [from, from + 6) and lands with a squash.
Piece Dropping(int type, const glm::vec3& tile, int frame, int from) {
    // Before `from` the piece is hidden by a zero scale. It then starts 2.2 units up and speeds up
    // as it falls: with from = 6 it is at 2.2 in frame 6, at 1.65 in frame 9 and on the tile in
    // frame 12.
    Piece piece{type, tile, glm::vec3(1.0f)};
    if (frame < from) {
        piece.scale = glm::vec3(0.0f);
        return piece;
    }
    const float fall = EaseIn(Span(frame, from, from + 6));
    piece.position.y = 2.2f * (1.0f - fall);
    const int landed = frame - (from + 6);
    // For the first four frames after landing the table gives the squash: 0.16 makes the piece
    // 0.84 high and 1.08 wide, and the negative value in the third frame stretches it a little
    // before it rests. The bounds on `landed` are also the bounds of the table.
    if (landed >= 0 && landed < 4) {
        constexpr std::array<float, 4> squash{0.16f, 0.05f, -0.05f, 0.0f};
        const float s = squash[static_cast<std::size_t>(landed)];
        piece.scale = {1.0f + s * 0.5f, 1.0f - s, 1.0f + s * 0.5f};
    }
    return piece;
}

// Slides from `from` into `to` and shrinks away during [start, start + 6).
Piece Merging(int type, const glm::vec3& from, const glm::vec3& to, int frame, int start) {
    // Position and size share one eased progress. If `from` equals `to`, the piece just shrinks in
    // place, which the pages use for the building already on the target tile.
    const float t = Smooth(Span(frame, start, start + 6));
    return {type, glm::mix(from, to, t), glm::vec3(1.0f - t)};
}

// Grows out of nothing during [start, start + 6), a little past its size first.
Piece Growing(int type, const glm::vec3& at, int frame, int start) {
    // In the frame `start` itself the size is still 0. It is largest at start + 3, about 1.11, and
    // settles at 1 from start + 6.
    if (frame < start) {
        return {type, at, glm::vec3(0.0f)};
    }
    return {type, at, glm::vec3(EaseOutBack(Span(frame, start, start + 6)))};
}

// The tile the player aims at, marked as in the game.
void Highlight(Shot& shot, const glm::vec3& tile, float alpha) {
    // An alpha of 0 means no marker, so pages can call this in every frame and switch it off by
    // value.
    if (alpha <= 0.0f) {
        return;
    }
    WorldSpriteDraw border;
    border.sprite.shape = SpriteShape::Frame;
    border.sprite.lineWidth = 0.08f;
    // Lifted slightly above the tile's top at y = 0 so that the two surfaces do not fight for the
    // same depth, and made a little smaller than the tile so that the border stays inside its
    // edges.
    border.model = At(tile + glm::vec3(0.0f, 0.004f, 0.0f), {0.94f, 1.0f, 0.94f});
    border.color = {1.0f, 0.97f, 0.8f, alpha};
    shot.sprites.push_back(border);
}

// Page 1: a building is placed on a free tile.
void PlacePage(Shot& shot, int frame) {
    AddPatch(shot);
    // The marker pulses between 0.1 and 0.9 and goes out at frame 12, just when the building
    // dropped from frame 6 reaches the tile.
    Highlight(shot, TileAt(1, 1), frame < 12 ? 0.5f + 0.4f * std::sin(0.8f * frame) : 0.0f);
    AddPieces(shot, {{1, TileAt(0, 2)},
                     {0, TileAt(2, 0)},
                     {2, TileAt(0, 0)},
                     Dropping(0, TileAt(1, 1), frame, 6)});
}

// Page 2: three huts in a row become a cottage.
void MergePage(Shot& shot, int frame) {
    AddPatch(shot);
    const glm::vec3 target = TileAt(1, 1);
    std::vector<Piece> pieces{{1, TileAt(2, 2)}, {2, TileAt(0, 0)}};
    // The phases join without gaps: the third hut falls from frame 2 and lands in 8, all three
    // shrink into the target from 16, and the cottage grows from 22. Each phase is drawn by its
    // own branch, so moving one start means changing the branch limits with it.
    if (frame < 16) {
        Highlight(shot, target, frame < 4 ? 0.8f : 0.0f);
        pieces.push_back({0, TileAt(0, 1)});
        pieces.push_back({0, TileAt(1, 2)});
        pieces.push_back(Dropping(0, target, frame, 2));
    } else if (frame < 22) {
        pieces.push_back(Merging(0, TileAt(0, 1), target, frame, 16));
        pieces.push_back(Merging(0, TileAt(1, 2), target, frame, 16));
        pieces.push_back(Merging(0, target, target, frame, 16));
    } else {
        pieces.push_back(Growing(1, target, frame, 22));
    }
    AddPieces(shot, pieces);
}

// Page 3: a hut starts a chain: three huts make a cottage, which makes a
// house with the two cottages beside it.
void ChainPage(Shot& shot, int frame) {
    AddPatch(shot);
    const glm::vec3 target = TileAt(1, 1);
    std::vector<Piece> pieces{{3, TileAt(2, 0)}};
    // The two cottages stand still until frame 30. From then on the merge below adds them as
    // moving pieces, so they must leave this list or they would be drawn twice.
    const bool cottagesWait = frame < 30;
    if (cottagesWait) {
        pieces.push_back({1, TileAt(0, 1)});
        pieces.push_back({1, TileAt(1, 0)});
    }
    // The same drop, merge and grow as on page 2, run twice: the hut falls from frame 1, the huts
    // merge from 14, the cottage grows from 20, the cottages merge from 30 and the house grows
    // from 36.
    if (frame < 14) {
        Highlight(shot, target, frame < 2 ? 0.8f : 0.0f);
        pieces.push_back({0, TileAt(2, 1)});
        pieces.push_back({0, TileAt(1, 2)});
        pieces.push_back(Dropping(0, target, frame, 1));
    } else if (frame < 20) {
        for (const glm::vec3& from : {TileAt(2, 1), TileAt(1, 2), target}) {
            pieces.push_back(Merging(0, from, target, frame, 14));
        }
    } else if (frame < 30) {
        pieces.push_back(Growing(1, target, frame, 20));
    } else if (frame < 36) {
        for (const glm::vec3& from : {TileAt(0, 1), TileAt(1, 0), target}) {
            pieces.push_back(Merging(1, from, target, frame, 30));
        }
    } else {
        pieces.push_back(Growing(2, target, frame, 36));
    }
    AddPieces(shot, pieces);
}

// Takes position, size and corner radius in pixels of the final picture and scales all three to
// the supersampled one. A length set on the result afterwards has to be scaled by the caller.
UiImageDraw Box(glm::vec2 topLeft, glm::vec2 size, const glm::vec4& color, float radius) {
    UiImageDraw item;
    item.topLeft = topLeft * static_cast<float>(kFrameSupersample);
    item.size = size * static_cast<float>(kFrameSupersample);
    item.sprite.shape = SpriteShape::RoundedRect;
    item.color = color;
    item.cornerRadius = radius * static_cast<float>(kFrameSupersample);
    return item;
}

void AddUi(Shot& shot, const UiImageDraw& item) {
    UiDraw draw;
    draw.kind = UiDraw::Kind::Image;
    draw.image = item;
    shot.ui.push_back(draw);
}

// Page 4: the joker gauge fills, a joker card springs out and flies onto a
// tile, where it becomes a house.
void JokerPage(Shot& shot, int frame, const std::shared_ptr<const Image>& card) {
    AddPatch(shot);
    const glm::vec3 target = TileAt(1, 1);
    std::vector<Piece> pieces{{0, TileAt(0, 2)}, {1, TileAt(2, 0)}, {0, TileAt(2, 2)}};
    // The house starts to grow in the very frame in which the card is no longer drawn, so one
    // seems to turn into the other.
    if (frame >= 24) {
        pieces.push_back(Growing(2, target, frame, 24));
    }
    AddPieces(shot, pieces);
    Highlight(shot, target, frame >= 16 && frame < 24 ? 0.85f : 0.0f);

    const glm::vec2 track{136.0f, 22.0f};
    const glm::vec2 trackSize{240.0f, 22.0f};
    // The gauge climbs from 35% to full by frame 12, stays full while the card begins to leave it,
    // and is empty from frame 14.
    const float fill = frame < 14 ? 0.35f + 0.65f * Smooth(Span(frame, 0, 12)) : 0.0f;
    // The casing extends 4 pixels beyond the track on every side. Both radii are half the height
    // of their box, 15 of 30 and 11 of 22, which makes the ends round.
    AddUi(shot, Box(track - glm::vec2(4.0f), trackSize + glm::vec2(8.0f),
                    {0.36f, 0.23f, 0.15f, 0.85f}, 15.0f));
    AddUi(shot, Box(track, trackSize, {0.86f, 0.79f, 0.67f, 1.0f}, 11.0f));
    UiImageDraw gauge = Box(track, trackSize, {0.98f, 0.68f, 0.16f, 1.0f}, 11.0f);
    gauge.fill = FillMethod::Horizontal;
    gauge.fillAmount = fill;
    AddUi(shot, gauge);
    if (frame < 12 || frame >= 24) {
        return;
    }
    // Out of the gauge, up, then down onto the tile.
    const glm::vec2 gaugeCentre = track + trackSize * 0.5f;
    const glm::vec2 peak = gaugeCentre + glm::vec2(40.0f, 40.0f);
    // The centre tile's place in the picture, given in pixels and not computed from the camera. If
    // PageBounds, the margin or the frame size changes, it has to be adjusted by hand or the card
    // will miss the tile.
    const glm::vec2 tile{256.0f, 214.0f};
    const float rise = Smooth(Span(frame, 12, 16));
    const float fall = Smooth(Span(frame, 16, 24));
    const glm::vec2 centre =
        frame < 16 ? glm::mix(gaugeCentre, peak, rise) : glm::mix(peak, tile, fall);
    // Both halves of the flight meet at frame 16 with the same values: the peak position, scale
    // 1.2 and a tilt of 10 degrees. Changing one half alone would make the card jump there.
    const float scale = frame < 16 ? 0.3f + 0.9f * rise : 1.2f - 0.9f * fall;
    const glm::vec2 size = glm::vec2(48.0f, 64.0f) * scale;
    UiImageDraw item = Box(centre - size * 0.5f, size, glm::vec4(1.0f), 0.0f);
    // Box sets up a plain rounded rectangle; here it is turned into a picture of the card. All
    // frames share the one image.
    item.sprite.shape = SpriteShape::Image;
    item.sprite.image = card;
    item.rotation = glm::radians(frame < 16 ? -20.0f + 30.0f * rise : 10.0f * (1.0f - fall));
    AddUi(shot, item);
}

// A few bursts of sparks over the full board, like the game's fireworks.
void Sparks(Shot& shot, int frame, int start) {
    struct Burst {
        glm::vec3 centre;
        glm::vec4 colour;
        int delay;
    };
    constexpr int kLife = 12;
    const std::array<Burst, 3> bursts{{{{0.6f, 2.3f, 1.8f}, {1.0f, 0.55f, 0.3f, 1.0f}, 0},
                                       {{1.7f, 2.7f, 0.4f}, {0.45f, 0.8f, 1.0f, 1.0f}, 3},
                                       {{1.4f, 2.0f, 1.5f}, {1.0f, 0.9f, 0.4f, 1.0f}, 6}}};
    for (const Burst& burst : bursts) {
        // Each burst counts its own age from its delay. With start = 22 they begin in frames 22,
        // 25 and 28 and last 12 frames each, so the last one is gone by frame 40.
        const int age = frame - start - burst.delay;
        if (age < 0 || age >= kLife) {
            continue;
        }
        const float t = static_cast<float>(age) / static_cast<float>(kLife);
        for (int i = 0; i < 20; ++i) {
            // Twenty directions, 18 degrees apart around the vertical. Multiplying by 67 and
            // wrapping at 180 scatters the heights: -90, -23, 44 and -69 degrees for the first
            // four. Nothing here is random, so every run gives the same sparks.
            const float a = glm::radians(18.0f * static_cast<float>(i));
            const float b = glm::radians(static_cast<float>((i * 67) % 180) - 90.0f);
            const glm::vec3 direction(std::cos(a) * std::cos(b), std::sin(b),
                                      std::sin(a) * std::cos(b));
            ParticleDraw spark;
            // The square root flings the sparks out fast and then slows them, while the t * t term
            // pulls them down more and more: at t = 0.25 they are 0.45 out already but have sunk
            // only 0.03.
            spark.position = burst.centre + direction * (0.9f * std::sqrt(t)) -
                             glm::vec3(0.0f, 0.5f * t * t, 0.0f);
            spark.size = 0.16f * (1.0f - 0.5f * t);
            spark.color = burst.colour;
            spark.color.a = 1.0f - t * t;
            shot.particles.push_back(spark);
        }
    }
}

// Page 5: the last free tiles fill up and the game is over.
void FullBoardPage(Shot& shot, int frame) {
    AddPatch(shot);
    std::vector<Piece> pieces{{1, TileAt(0, 0)},
                              {3, TileAt(2, 0)},
                              {0, TileAt(1, 1)},
                              {2, TileAt(0, 2)},
                              {4, TileAt(2, 2)}};
    const std::array<std::pair<glm::vec3, int>, 4> last{
        {{TileAt(1, 0), 0}, {TileAt(0, 1), 1}, {TileAt(2, 1), 0}, {TileAt(1, 2), 1}}};
    // The drops start in frames 0, 5, 10 and 15, each one frame before the previous building
    // lands. The last lands in frame 21, so the sparks that start in 22 follow the full board.
    int start = 0;
    for (const auto& [tile, type] : last) {
        pieces.push_back(Dropping(type, tile, frame, start));
        start += 5;
    }
    AddPieces(shot, pieces);
    Sparks(shot, frame, 22);
}

// Everything a page may show, so that its camera stands still.
Bounds PageBounds() {
    // The same fixed box is used for every frame of every page. In x and z it reaches half a tile
    // spacing beyond the outer tile centres at 0 and 2.
    return {{-0.5f, -0.2f, -0.5f}, {2.5f, 1.05f, 2.5f}};
}

bool RenderPages(RenderStudio& studio, const fs::path& assets,
                 const std::shared_ptr<const Image>& card) {
    using Painter = std::function<void(Shot&, int)>;
    // The order here decides which scene becomes Page_1, Page_2 and so on. There must be one
    // painter for each page: if kCount grows without a new entry, the last painters are empty and
    // calling one throws.
    const std::array<Painter, TutorialPages::kCount> pages{
        PlacePage, MergePage, ChainPage,
        [&card](Shot& shot, int frame) { JokerPage(shot, frame, card); }, FullBoardPage};
    bool ok = true;
    for (int page = 1; page <= TutorialPages::kCount; ++page) {
        const int count = TutorialPages::kFrames[static_cast<std::size_t>(page - 1)];
        // All frames of a page are held in memory, because the shared palette can only be chosen
        // once the last one is rendered.
        std::vector<Image> frames;
        for (int i = 0; i < count; ++i) {
            Shot shot;
            pages[static_cast<std::size_t>(page - 1)](shot, i);
            RenderFrame frame;
            frame.width = TutorialPages::kFrameWidth * kFrameSupersample;
            frame.height = TutorialPages::kFrameHeight * kFrameSupersample;
            frame.meshes = shot.meshes;
            frame.worldSprites = shot.sprites;
            frame.particles = shot.particles;
            frame.ui = shot.ui;
            Frame(frame, PageBounds(), 0.03f);
            frames.push_back(RenderTransparent(studio, frame, kFrameSupersample));
        }
        const std::vector<Rgba> palette = ChoosePalette(frames, 256);
        // Created anew for each page, since its indices belong to that page's palette, and shared
        // by all its frames.
        std::unordered_map<std::uint32_t, std::uint8_t> lookup;
        const fs::path dir = assets / "Tutorial" / ("Page_" + std::to_string(page));
        for (int i = 0; i < count; ++i) {
            const fs::path file = dir / ("frame " + std::to_string(i) + ".png");
            // The call stands before `&& ok` on purpose: the other way round, one failed file
            // would keep all later ones from being written. The other results in this program are
            // combined in the same order.
            ok = SavePalettePng(file, frames[static_cast<std::size_t>(i)], palette, lookup) && ok;
        }
        std::cout << "wrote " << count << " frames of page " << page << '\n';
    }
    return ok;
}

bool RenderIcons(RenderStudio& studio, const fs::path& assets) {
    bool ok = true;
    for (int type = 0; type < models::kBuildingTypes; ++type) {
        RenderFrame frame;
        frame.width = frame.height = kIconSize * kIconSupersample;
        frame.meshes.push_back({models::Building(type), glm::mat4(1.0f), glm::vec4(1.0f), true});
        // Each building is framed by its own box, centred in x and z and standing on y = 0, so
        // small and tall types alike fill their icon.
        const glm::vec3 box = models::BuildingFootprint(type);
        Frame(frame, {{-0.5f * box.x, 0.0f, -0.5f * box.z}, {0.5f * box.x, box.y, 0.5f * box.z}},
              0.05f);
        const fs::path file = assets / (ScreenTemplates::BuildingIconPath(type) + ".png");
        ok = Save(file, RenderTransparent(studio, frame, kIconSupersample)) && ok;
    }
    std::cout << "wrote " << models::kBuildingTypes << " building icons\n";
    return ok;
}

}  // namespace
}  // namespace pz

// Exit codes: 0 if every picture was written, 1 if one failed or an exception ended the run, 2 for
// wrong arguments.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "Usage: plazora-render-tutorial ASSETS_DIR\n"
                     "Renders the tutorial's frames into ASSETS_DIR/Tutorial and the screens'\n"
                     "icons into ASSETS_DIR/Icons. Needs a display (DISPLAY).\n";
        return 2;
    }
    try {
        const std::filesystem::path assets = argv[1];
        // Drawn once, then used both as an icon and as the flying card on page 4. It is computed
        // without the renderer, so it can be saved before the studio is opened.
        const auto card = std::make_shared<const pz::Image>(pz::JokerCardPicture());
        bool ok = pz::Save(assets / (std::string(pz::ScreenTemplates::kJokerCardIconPath) + ".png"),
                           *card);
        pz::RenderStudio studio("Plazora pictures", pz::kStudioWidth, pz::kStudioHeight);
        ok = pz::RenderIcons(studio, assets) && ok;
        ok = pz::RenderPages(studio, assets, card) && ok;
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        // An exception skips everything still to be rendered; the pictures already written stay on
        // disk.
        std::cerr << "plazora-render-tutorial: " << e.what() << '\n';
        return 1;
    }
}

// Renders the application icon and a preview picture of the board from the
// game's own models. It needs an X server (scripts/render-icons starts one
// with xvfb-run) and is not installed: its pictures are committed, so that
// building and installing the game never needs a display.

#include <algorithm>
#include <array>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "RenderStudio.h"
#include "content/Models.h"
#include "platform/render/ImageIo.h"
#include "platform/render/RenderTypes.h"

namespace pz {
namespace {

// The icon is drawn this many times larger than its biggest size and then
// averaged down, which smooths edges far better than the renderer's MSAA.
constexpr int kSupersample = 4;
constexpr int kLargestIcon = 256;
constexpr std::array kIconSizes{16, 32, 48, 64, 128, 256};
constexpr int kScreenshotWidth = 1280;
constexpr int kScreenshotHeight = 720;
// The window holds the largest picture: the supersampled icon or the screenshot.
constexpr int kStudioWidth = std::max(kLargestIcon * kSupersample, kScreenshotWidth);
constexpr int kStudioHeight = std::max(kLargestIcon * kSupersample, kScreenshotHeight);
// Empty border around the icon's content, as a fraction of its side.
constexpr float kIconMargin = 0.04f;
constexpr glm::vec4 kSky{0.62f, 0.8f, 0.92f, 1.0f};
constexpr int kLandmark = models::kBuildingTypes - 1;

using Bounds = RenderStudio::Box;

// What one picture shows, with the boxes the camera must keep in view.
struct Shot {
    std::vector<MeshDraw> meshes;
    std::vector<Bounds> framed;

    // With `frame` the camera keeps the whole mesh in view. Surroundings that
    // may run off the picture's edges are not framed.
    void Add(std::shared_ptr<const MeshData> mesh, const glm::mat4& model, bool frame = true) {
        if (frame) {
            Bounds box;
            for (const Vertex& v : mesh->vertices) {
                const glm::vec3 p(model * glm::vec4(v.position, 1.0f));
                box.min = glm::min(box.min, p);
                box.max = glm::max(box.max, p);
            }
            framed.push_back(box);
        }
        meshes.push_back({std::move(mesh), model});
    }
};

glm::mat4 At(const glm::vec3& position, float scale = 1.0f) {
    return glm::scale(glm::translate(glm::mat4(1.0f), position), glm::vec3(scale));
}

// A tile whose grass lies at the height of `position`.
void AddTile(Shot& shot, const glm::vec3& position, bool alternate) {
    shot.Add(alternate ? models::TileAlternate() : models::Tile(),
             At(position - glm::vec3(0.0f, models::kTileTop, 0.0f)));
}

// A corner of a city: the landmark tower at the back of four tiles, smaller
// houses beside it and trees in front, so that the icon reads as a growing
// town even at 16 pixels.
Shot IconShot() {
    Shot shot;
    for (int x = 0; x < 2; ++x) {
        for (int z = 0; z < 2; ++z) {
            AddTile(shot, {static_cast<float>(x), 0.0f, static_cast<float>(z)}, (x + z) % 2 == 1);
        }
    }
    shot.Add(models::Building(kLandmark), glm::mat4(1.0f));
    shot.Add(models::Building(2), At({0.0f, 0.0f, 1.0f}));
    shot.Add(models::Building(1), At({1.0f, 0.0f, 0.0f}));
    shot.Add(models::Tree(2), At({0.85f, 0.0f, 1.2f}, 0.8f));
    shot.Add(models::Tree(0), At({1.25f, 0.0f, 0.9f}, 0.7f));
    shot.Add(models::Bush(), At({1.2f, 0.0f, 1.3f}, 0.8f));
    return shot;
}

// Surroundings in a ring around the board, somewhat lower than it.
void AddSurroundings(Shot& shot) {
    int n = 0;
    for (int x = -3; x <= 7; ++x) {
        for (int z = -3; z <= 7; ++z) {
            if (x >= -1 && x <= 5 && z >= -1 && z <= 5) {
                continue;
            }
            ++n;
            const glm::vec3 top(static_cast<float>(x),
                                -0.9f - 0.2f * static_cast<float>((x * 7 + z * 3 + 40) % 4),
                                static_cast<float>(z));
            const int kind = (x * 5 + z * 11 + 40) % 9;
            if (kind == 0) {
                shot.Add(models::WaterBlock(), At(top - glm::vec3(0.0f, 0.1f, 0.0f)), false);
            } else if (kind == 1) {
                shot.Add(models::RockBlock(n), At(top), false);
            } else {
                shot.Add(models::GroundBlock(n), At(top), false);
                if (kind >= 5) {
                    shot.Add(models::Tree(x + z), At(top), false);
                } else if (kind == 4) {
                    shot.Add(models::Bush(), At(top), false);
                }
            }
        }
    }
}

// A game in progress: buildings of several types on the checkered board,
// three more waiting on the pier, and the surroundings.
Shot BoardShot() {
    Shot shot;
    shot.Add(models::BoardBase(), glm::mat4(1.0f));
    shot.Add(models::QueuePlatform(), glm::mat4(1.0f));
    const int placed[5][5] = {{1, -1, 0, 2, -1},
                              {0, 3, -1, 1, 0},
                              {-1, 4, 7, -1, 2},
                              {2, -1, 5, 0, -1},
                              {0, 1, -1, 3, 6}};
    for (int x = 0; x < 5; ++x) {
        for (int z = 0; z < 5; ++z) {
            const glm::vec3 p(static_cast<float>(x), 0.0f, static_cast<float>(z));
            AddTile(shot, p, (x + z) % 2 == 1);
            if (placed[x][z] >= 0) {
                shot.Add(models::Building(placed[x][z]), At(p));
            }
        }
    }
    for (int i = 0; i < 3; ++i) {
        shot.Add(models::Building(2 - i),
                 At({-1.0f, models::kQueuePlatformTop, 1.0f + static_cast<float>(i)}));
    }
    AddSurroundings(shot);
    return shot;
}

RenderFrame FrameOf(const Shot& shot, int width, int height, float margin) {
    RenderFrame frame;
    frame.width = width;
    frame.height = height;
    frame.meshes = shot.meshes;
    // Isometric: the same angle to each axis.
    RenderStudio::FitOrthographic(frame, glm::vec3(0.0f), glm::normalize(glm::vec3(1.0f)),
                                  shot.framed, margin);
    return frame;
}

// Box filter from `from` source pixels onto `to` target pixels: for each
// target pixel, the source pixels it covers and how much of each.
struct Tap {
    int index;
    float weight;
};
std::vector<std::vector<Tap>> AreaTaps(int from, int to) {
    std::vector<std::vector<Tap>> taps(static_cast<std::size_t>(to));
    const float step = static_cast<float>(from) / static_cast<float>(to);
    for (int i = 0; i < to; ++i) {
        const float begin = static_cast<float>(i) * step;
        const float end = begin + step;
        for (int s = static_cast<int>(begin); s < from && static_cast<float>(s) < end; ++s) {
            const float covered =
                std::min(end, static_cast<float>(s + 1)) - std::max(begin, static_cast<float>(s));
            if (covered > 0.0f) {
                taps[static_cast<std::size_t>(i)].push_back({s, covered / step});
            }
        }
    }
    return taps;
}

Image Downscale(const RenderStudio::Matted& source, int size) {
    const auto columns = AreaTaps(source.width, size);
    const auto rows = AreaTaps(source.height, size);
    Image out{size, size, std::vector<std::uint8_t>(static_cast<std::size_t>(size) * size * 4)};
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            glm::vec4 sum(0.0f);
            for (const Tap& row : rows[static_cast<std::size_t>(y)]) {
                for (const Tap& column : columns[static_cast<std::size_t>(x)]) {
                    const std::size_t i =
                        static_cast<std::size_t>(row.index) * source.width + column.index;
                    sum += source.premultiplied[i] * (row.weight * column.weight);
                }
            }
            RenderStudio::StoreStraight(sum, 0.0f,
                                        &out.rgba[(static_cast<std::size_t>(y) * size + x) * 4]);
        }
    }
    return out;
}

bool Save(const std::filesystem::path& path, const Image& image) {
    std::string error;
    if (!SavePng(path, image, &error)) {
        std::cerr << "plazora-render-icon: " << error << '\n';
        return false;
    }
    std::cout << "wrote " << path.string() << " (" << image.width << "x" << image.height << ")\n";
    return true;
}

bool RenderIcons(RenderStudio& studio, const std::filesystem::path& dir) {
    const int side = kLargestIcon * kSupersample;
    const RenderFrame frame = FrameOf(IconShot(), side, side, kIconMargin);
    const RenderStudio::Matted icon = studio.RenderMatted(frame, 0.0f);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    bool ok = true;
    for (const int size : kIconSizes) {
        const std::string name = std::to_string(size) + "x" + std::to_string(size) + ".png";
        ok = Save(dir / name, Downscale(icon, size)) && ok;
    }
    return ok;
}

bool RenderScreenshot(RenderStudio& studio, const std::filesystem::path& file) {
    RenderFrame frame = FrameOf(BoardShot(), kScreenshotWidth, kScreenshotHeight, 0.02f);
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    return Save(file, studio.Render(frame, kSky));
}

}  // namespace
}  // namespace pz

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "Usage: plazora-render-icon ICON_DIR SCREENSHOT_PNG\n"
                     "Renders the icon in every size as ICON_DIR/NxN.png and a picture of the\n"
                     "board as SCREENSHOT_PNG. Needs a display (DISPLAY).\n";
        return 2;
    }
    try {
        pz::RenderStudio studio("Plazora icon", pz::kStudioWidth, pz::kStudioHeight);
        const bool icons = pz::RenderIcons(studio, argv[1]);
        const bool screenshot = pz::RenderScreenshot(studio, argv[2]);
        return icons && screenshot ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "plazora-render-icon: " << e.what() << '\n';
        return 1;
    }
}

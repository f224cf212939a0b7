#include "platform/render/gl/ScreenCover.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>

namespace pz {

namespace {

std::vector<int> SortedEdges(const std::vector<PixelRect>& rects, int axis) {
    std::vector<int> edges;
    edges.reserve(rects.size() * 2);
    for (const PixelRect& r : rects) {
        edges.push_back(r.min[axis]);
        edges.push_back(r.max[axis]);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    return edges;
}

bool AnyCovers(const std::vector<PixelRect>& rects, glm::ivec2 cell) {
    return std::any_of(rects.begin(), rects.end(),
                       [cell](const PixelRect& r) { return r.Contains(cell); });
}

}  // namespace

PixelRect PixelBounds(glm::vec2 from, glm::vec2 to, int margin) {
    const glm::vec2 low = glm::min(from, to);
    const glm::vec2 high = glm::max(from, to);
    return PixelRect{glm::ivec2(static_cast<int>(std::floor(low.x)) - margin,
                                static_cast<int>(std::floor(low.y)) - margin),
                     glm::ivec2(static_cast<int>(std::ceil(high.x)) + margin,
                                static_cast<int>(std::ceil(high.y)) + margin)};
}

// The edges of all rectangles cut the screen into a grid whose cells are
// each wholly inside or outside every rectangle; each row of the grid gives
// runs of covered cells, and a run that continues the one just above it
// with the same ends extends it downwards instead of starting a new one.
std::vector<PixelRect> DisjointCover(const std::vector<PixelRect>& rects, glm::ivec2 size) {
    std::vector<PixelRect> clipped;
    for (const PixelRect& r : rects) {
        const PixelRect c{glm::clamp(r.min, glm::ivec2(0), size),
                          glm::clamp(r.max, glm::ivec2(0), size)};
        if (!c.Empty()) {
            clipped.push_back(c);
        }
    }
    const std::vector<int> xs = SortedEdges(clipped, 0);
    const std::vector<int> ys = SortedEdges(clipped, 1);
    std::vector<PixelRect> cover;
    std::vector<std::size_t> previousRow;  // indices in `cover` of the row above
    for (std::size_t j = 0; j + 1 < ys.size(); ++j) {
        std::vector<std::size_t> row;
        for (std::size_t i = 0; i + 1 < xs.size();) {
            if (!AnyCovers(clipped, {xs[i], ys[j]})) {
                ++i;
                continue;
            }
            std::size_t end = i + 1;
            while (end + 1 < xs.size() && AnyCovers(clipped, {xs[end], ys[j]})) {
                ++end;
            }
            const auto above = std::find_if(previousRow.begin(), previousRow.end(), [&](auto k) {
                return cover[k].min.x == xs[i] && cover[k].max.x == xs[end] &&
                       cover[k].max.y == ys[j];
            });
            if (above != previousRow.end()) {
                cover[*above].max.y = ys[j + 1];
                row.push_back(*above);
            } else {
                cover.push_back(PixelRect{{xs[i], ys[j]}, {xs[end], ys[j + 1]}});
                row.push_back(cover.size() - 1);
            }
            i = end;
        }
        previousRow = std::move(row);
    }
    return cover;
}

}  // namespace pz

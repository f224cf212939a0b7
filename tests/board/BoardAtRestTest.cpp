#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "BoardFixture.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/gl/WorldLayerKey.h"

namespace pz::test {
namespace {

// A renderer keeps the world it drew while two frames in a row draw it
// alike. Bodies settling on the pier by fractions of a pixel once made it
// draw the whole world again for about two seconds after every landing.
// Here each frame after a turn is held against the frame before it: a
// world that changed only by meshes moving invisibly is a redraw wasted.
class BoardAtRestTest : public BoardFixture {
  protected:
    // Far below a pixel: a building is about one unit across, and the
    // board fills a few hundred pixels.
    static constexpr float kInvisible = 1e-5f;

    struct Watched {
        int lastChange = -1;      // the last frame whose world changed
        std::vector<int> wasted;  // frames whose meshes moved, but by nothing visible
    };

    Watched Watch(int frames) {
        Watched watched;
        RenderFrame previous = SceneRenderer::Build(t.engine.Context());
        WorldLayerKey key;
        key.Remember(previous);
        for (int i = 0; i < frames; ++i) {
            t.Frames(1);
            RenderFrame frame = SceneRenderer::Build(t.engine.Context());
            if (!key.Matches(frame)) {
                watched.lastChange = i;
                if (OnlyInvisibleMoves(previous, frame)) {
                    watched.wasted.push_back(i);
                }
            }
            key.Remember(frame);
            previous = std::move(frame);
        }
        return watched;
    }

    static float Largest(const glm::mat4& a, const glm::mat4& b) {
        float largest = 0.0f;
        for (int c = 0; c < 4; ++c) {
            for (int r = 0; r < 4; ++r) {
                largest = std::max(largest, std::abs(a[c][r] - b[c][r]));
            }
        }
        return largest;
    }

    // Whether the two frames differ only in meshes moved by less than a
    // pixel: everything else the same, exactly.
    static bool OnlyInvisibleMoves(const RenderFrame& a, const RenderFrame& b) {
        if (a.meshes.size() != b.meshes.size() || a.worldSprites.size() != b.worldSprites.size() ||
            a.view != b.view) {
            return false;
        }
        for (std::size_t i = 0; i < a.meshes.size(); ++i) {
            const MeshDraw& m = a.meshes[i];
            const MeshDraw& n = b.meshes[i];
            if (m.mesh != n.mesh || m.castsShadow != n.castsShadow || m.tint != n.tint ||
                Largest(m.model, n.model) >= kInvisible) {
                return false;
            }
        }
        for (std::size_t i = 0; i < a.worldSprites.size(); ++i) {
            const WorldSpriteDraw& s = a.worldSprites[i];
            const WorldSpriteDraw& u = b.worldSprites[i];
            if (s.sprite.image != u.sprite.image || s.sprite.shape != u.sprite.shape ||
                s.model != u.model || s.color != u.color) {
                return false;
            }
        }
        return true;
    }
};

struct RestCase {
    const char* name;
    std::vector<std::pair<int, int>> turns;  // tiles played, in order
};

std::ostream& operator<<(std::ostream& out, const RestCase& c) {
    return out << c.name;
}

class BoardAtRestAfterTurnsTest : public BoardAtRestTest,
                                  public ::testing::WithParamInterface<RestCase> {};

TEST_P(BoardAtRestAfterTurnsTest, WorldComesToRestWithoutInvisibleChanges) {
    constexpr int kWatchedFrames = 180;  // 3 s at 60 frames a second
    constexpr int kRestingFrames = 60;   // the last second of them
    RestoredGrid(EmptyBoard(), {0, 1, 0, 2});
    for (const auto& [x, y] : GetParam().turns) {
        PlayTurn(x, y);
        const Watched watched = Watch(kWatchedFrames);
        EXPECT_TRUE(watched.wasted.empty())
            << "after the turn at " << x << "," << y << ", " << watched.wasted.size()
            << " frames moved meshes by nothing visible, the first of them frame "
            << (watched.wasted.empty() ? -1 : watched.wasted.front());
        EXPECT_LT(watched.lastChange, kWatchedFrames - kRestingFrames)
            << "after the turn at " << x << "," << y << " the world still changed in frame "
            << watched.lastChange << " of " << kWatchedFrames;
    }
}

INSTANTIATE_TEST_SUITE_P(Turns, BoardAtRestAfterTurnsTest,
                         ::testing::Values(RestCase{"OneLanding", {{2, 2}}},
                                           RestCase{"LandingsInARow", {{0, 0}, {4, 4}, {1, 3}}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pz::test

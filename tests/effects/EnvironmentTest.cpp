/*
 * Checks how the island's blocks rise on Show and sink on Hide by stepping the engine and sampling
 * world heights. Make builds an environment with known places, Record fills one Track per block,
 * and the Track yields the first move, the peak and the settling time, which are held against
 * windows widened by a few frames. Init must come first, as it stores the places and lowers the
 * blocks; Hide ends by destroying the environment 2 s later. The engine's random generator is
 * shared state, so the tests about draws reseed it just before Show. The last two tests use the
 * real template instead of hand-made blocks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/glm.hpp>

#include "content/EffectTemplates.h"
#include "content/IslandLayout.h"
#include "content/Models.h"
#include "effects/EffectsFixture.h"
#include "effects/Environment.h"
#include "effects/IsometricCamera.h"
#include "platform/base/Random.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneObject.h"

namespace pz {
namespace {

constexpr double kFrame = test::TestEngine::kFrameTime;
// kSlack absorbs rounding in summed frame times, while kExact absorbs float rounding in positions.
constexpr double kSlack = 1e-6;
constexpr float kExact = 1e-5f;

// What one block did, seen frame by frame from a moment on.
struct Track {
    // Both lists grow together, so one index names one sample. Times count from the start of the
    // recording, and sample 0 is taken before a frame has run.
    std::vector<double> times;
    std::vector<float> heights;

    // Compares with the first sample exactly, as a waiting block keeps its height to the bit.
    // Heights of -3.8, -3.8, -3.7 give times[2]. A block that stays put gives -1, which fails the
    // callers' lower bounds.
    double FirstMove() const {
        for (std::size_t i = 1; i < heights.size(); ++i) {
            if (heights[i] != heights[0]) {
                return times[i];
            }
        }
        return -1.0;
    }
    // max_element returns the first of equal maxima, so a peak held for several frames counts from
    // its first one. Peak needs at least one sample, which Record provides.
    std::size_t PeakIndex() const {
        return static_cast<std::size_t>(std::max_element(heights.begin(), heights.end()) -
                                        heights.begin());
    }
    float Peak() const { return heights[PeakIndex()]; }
    // First time, after the peak, the block stood at `height` (within the
    // rounding of a world position under a moved parent).
    double SettledAt(float height) const {
        // The search begins at the peak because a rising block also passes its place on the way
        // up, which would be taken for settling. The result is -1 if it does not come back.
        for (std::size_t i = PeakIndex(); i < heights.size(); ++i) {
            if (std::abs(heights[i] - height) < kExact) {
                return times[i];
            }
        }
        return -1.0;
    }
};

// These raw pointers do not notice destruction. After Hide they may be read only until the
// environment goes at 2 s, which is why the recordings there stop at 1.95 s.
std::vector<SceneObject*> Objects(const Environment& environment) {
    std::vector<SceneObject*> objects;
    for (const Ref<SceneObject>& block : environment.blocks) {
        objects.push_back(block.Get());
    }
    return objects;
}

class EnvironmentTest : public test::EffectsFixture {
  protected:
    // An environment whose blocks stand at the given world positions, under
    // an object that is itself moved, so world and local differ.
    Environment& Make(const std::vector<glm::vec3>& places) {
        SceneObject& object = t.GetScene().CreateObject("Environment", &host->GetSceneObject());
        object.GetTransform().SetLocalPosition({0.5f, -1.0f, 0.25f});
        auto& environment = object.AddComponent<Environment>();
        for (std::size_t i = 0; i < places.size(); ++i) {
            SceneObject& block = t.GetScene().CreateObject("Block" + std::to_string(i), &object);
            // The block is already a child here, so setting its world position makes the transform
            // work out the local one. With the host at the origin, the place (-2, -0.3, 1) becomes
            // the local position (-2.5, 0.7, 0.75).
            block.GetTransform().SetWorldPosition(places[i]);
            environment.blocks.emplace_back(block);
        }
        // Init has to follow the loop, since it stores a base position for the blocks listed by
        // then and lowers them.
        environment.Init();
        return environment;
    }

    // Records the height of each block after every frame, for `seconds`.
    std::vector<Track> Record(const std::vector<SceneObject*>& blocks, double seconds) {
        std::vector<Track> tracks(blocks.size());
        const double start = Now();
        auto sample = [&] {
            for (std::size_t i = 0; i < blocks.size(); ++i) {
                tracks[i].times.push_back(Now() - start);
                tracks[i].heights.push_back(blocks[i]->GetTransform().WorldPosition().y);
            }
        };
        // This sample before the first frame is the resting height that FirstMove compares with.
        sample();
        // The small margin keeps rounding in the summed time from adding one frame too many.
        while (Now() < start + seconds - 1e-9) {
            t.Frames(1);
            sample();
        }
        return tracks;
    }

    const std::vector<glm::vec3> kPlaces{
        {-2.0f, -0.3f, 1.0f}, {6.0f, -0.5f, 2.0f}, {3.0f, -0.4f, 7.0f}};
};

TEST_F(EnvironmentTest, InitKeepsEachPlaceAndLowersTheBlock) {
    const Environment& environment = Make(kPlaces);
    ASSERT_EQ(environment.basePositions.size(), kPlaces.size());
    for (std::size_t i = 0; i < kPlaces.size(); ++i) {
        EXPECT_NEAR(glm::length(environment.basePositions[i] - kPlaces[i]), 0.0f, kExact);
        const glm::vec3 now = environment.blocks[i]->GetTransform().WorldPosition();
        // The stored place stays at the final height while the block itself drops by 3.5: a place
        // at y = -0.3 puts the block at -3.8.
        EXPECT_NEAR(glm::length(now - (kPlaces[i] - glm::vec3(0.0f, 3.5f, 0.0f))), 0.0f, kExact);
    }
}

// Block i leaves 0.1 s after block i - 1 (plus up to 0.05 s), rises for
// 1 / speed seconds to 0.15 above its place, and settles in half that time.
TEST_F(EnvironmentTest, BlocksRiseOneAfterAnotherOvershootAndSettle) {
    Environment& environment = Make(kPlaces);
    t.Frames(1);
    environment.Show();
    const std::vector<Track> tracks = Record(Objects(environment), 2.0);
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        SCOPED_TRACE("block " + std::to_string(i));
        const Track& track = tracks[i];
        const float base = environment.basePositions[i].y;
        // Block 2 may not move before 0.2 s and must have moved by 0.25 s plus four frames. Those
        // frames cover the rounding up of the delay and the steps before a height changes.
        const double leaves = 0.1 * static_cast<double>(i);
        EXPECT_GE(track.FirstMove(), leaves - kSlack);
        EXPECT_LE(track.FirstMove(), leaves + 0.05 + 4.0 * kFrame);
        EXPECT_NEAR(track.Peak(), base + 0.15f, kExact);
        // Equal neighbours count as sorted, so the wait before the rise passes too; a dip on the
        // way up would fail.
        EXPECT_TRUE(std::is_sorted(track.heights.begin(),
                                   track.heights.begin() + static_cast<long>(track.PeakIndex())));
        const double peakAt = track.times[track.PeakIndex()];
        // Speeds lie between 1.5 and 2, so the rise takes from 1 / 2 = 0.5 s to 1 / 1.5 = 0.667 s.
        // Settling takes half of that, 0.25 s to 0.333 s. The extra frames allow for sampling once
        // per frame.
        EXPECT_GE(peakAt - track.FirstMove(), 0.5 - 2.0 * kFrame);
        EXPECT_LE(peakAt - track.FirstMove(), 1.0 / 1.5 + 2.0 * kFrame);
        const double settled = track.SettledAt(base);
        ASSERT_GE(settled, 0.0) << "never back on its place";
        EXPECT_GE(settled - peakAt, 0.25 - 2.0 * kFrame);
        EXPECT_LE(settled - peakAt, 0.5 / 1.5 + 3.0 * kFrame);
        const glm::vec3 end = environment.blocks[i]->GetTransform().WorldPosition();
        EXPECT_NEAR(glm::length(end - environment.basePositions[i]), 0.0f, kExact);
    }
}

// The draws alternate block by block: delay of block 0, speed of block 0,
// delay of block 1, and so on. Without a camera nothing else draws.
TEST_F(EnvironmentTest, EachBlockDrawsItsDelayThenItsSpeed) {
    Environment& environment = Make(kPlaces);
    t.Frames(1);
    constexpr std::uint64_t kSeed = 99;
    t.engine.GetRandom().Seed(kSeed);
    // A twin generator with the same seed foretells the engine's draws, provided the loop below
    // asks for the same ranges in the same order.
    Random expected(kSeed);
    std::vector<double> delays;
    std::vector<double> durations;
    for (std::size_t i = 0; i < kPlaces.size(); ++i) {
        // If block 1 draws 0.03 and then 1.6, it leaves at 0.1 + 0.03 = 0.13 s and rises for 1 /
        // 1.6 = 0.625 s. Swapping these two lines would shift the whole sequence and break the
        // prediction.
        delays.push_back(0.1 * static_cast<double>(i) + expected.Range(0.0f, 0.05f));
        durations.push_back(1.0 / expected.Range(1.5f, 2.0f));
    }
    environment.Show();
    const std::vector<Track> tracks = Record(Objects(environment), 2.0);
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        SCOPED_TRACE("block " + std::to_string(i));
        // After the delay one frame to take the start, one to write it
        // unchanged, and the next one moves.
        EXPECT_NEAR(tracks[i].FirstMove(), delays[i] + 2.5 * kFrame, 1.5 * kFrame);
        // Measured from the first visible move to the peak, so the delay does not enter; each end
        // can be off by about a frame.
        const double rise = tracks[i].times[tracks[i].PeakIndex()] - tracks[i].FirstMove();
        EXPECT_NEAR(rise, durations[i], 2.0 * kFrame);
    }
}

TEST_F(EnvironmentTest, HideSinksTheBlocksLastFirstAndDestroysTheEnvironment) {
    Environment& environment = Make(kPlaces);
    environment.Show();
    // Enough for the slowest of three blocks: 0.25 s of delay, 0.667 s of rise and 0.333 s of
    // settling make 1.25 s. Hide therefore starts from blocks at rest.
    t.Seconds(2.0);
    std::vector<SceneObject*> blocks = Objects(environment);
    std::vector<glm::vec3> before;
    for (const SceneObject* block : blocks) {
        before.push_back(block->GetTransform().WorldPosition());
    }
    // Unlike a raw pointer, a Ref reads as null once its object is destroyed, which the last check
    // depends on.
    Ref<SceneObject> self = &environment.GetSceneObject();
    environment.Hide();
    const std::vector<Track> tracks = Record(blocks, 1.95);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        SCOPED_TRACE("block " + std::to_string(i));
        // The last block moves first.
        const double leaves = 0.1 * static_cast<double>(blocks.size() - 1 - i);
        // With three blocks, block 2 may leave at once and block 0 not before 0.2 s, the reverse
        // of the order in Show.
        EXPECT_GE(tracks[i].FirstMove(), leaves - kSlack);
        EXPECT_LE(tracks[i].FirstMove(), leaves + 0.05 + 4.0 * kFrame);
        // Sorted when read backwards means that the height never goes up, so sinking has no
        // overshoot.
        EXPECT_TRUE(std::is_sorted(tracks[i].heights.rbegin(), tracks[i].heights.rend()));
        const glm::vec3 end = blocks[i]->GetTransform().WorldPosition();
        EXPECT_NEAR(glm::length(end - (before[i] - glm::vec3(0.0f, 3.5f, 0.0f))), 0.0f, kExact);
    }
    EXPECT_NE(self.Get(), nullptr) << "gone before 2 s";
    // Together with the 1.95 s recorded above, this ends one frame past the 2 s mark.
    t.Seconds(0.05 + kFrame);
    EXPECT_EQ(self.Get(), nullptr) << "still there 2 s after Hide";
}

TEST_F(EnvironmentTest, WithoutBlocksNothingMovesOrDrawsYetHideStillDestroys) {
    // The rig is here so that a shake started by mistake would show as a changed position.
    IsometricCamera& rig = Create<IsometricCamera>();
    const glm::vec3 rest = rig.GetTransform().LocalPosition();
    Environment& environment = Make({});
    constexpr std::uint64_t kSeed = 7;
    t.engine.GetRandom().Seed(kSeed);
    const std::size_t processes = t.engine.GetScheduler().Count();
    Ref<SceneObject> self = &environment.GetSceneObject();
    environment.Show();
    environment.Hide();
    // With no blocks, neither call leaves a process in the scheduler; the pending destruction does
    // not show up in this count.
    EXPECT_EQ(t.engine.GetScheduler().Count(), processes);
    Random untouched(kSeed);
    // Both generators began at the same seed, so their next values agree only if Show and Hide
    // drew nothing.
    EXPECT_EQ(t.engine.GetRandom().Range(0, 1 << 30), untouched.Range(0, 1 << 30));
    t.Seconds(1.9);
    EXPECT_EQ(rig.GetTransform().LocalPosition(), rest);
    EXPECT_NE(self.Get(), nullptr);
    t.Seconds(0.1 + kFrame);
    EXPECT_EQ(self.Get(), nullptr);
}

// Every block shakes the rig while it moves; when all are done the rig is
// back exactly where it rests.
TEST_F(EnvironmentTest, MovingBlocksShakeTheCameraRig) {
    IsometricCamera& rig = Create<IsometricCamera>();
    const glm::vec3 rest = rig.GetTransform().LocalPosition();
    Environment& environment = Make(kPlaces);
    environment.Show();
    // Checked before a frame has run, so the first offset must be written by Show itself.
    EXPECT_NE(rig.GetTransform().LocalPosition(), rest) << "Show starts a shake per block";
    int shakenFrames = 0;
    for (int frame = 0; frame < 60; ++frame) {
        t.Frames(1);
        shakenFrames += rig.GetTransform().LocalPosition() != rest;
    }
    // Up to nine of the 60 frames may find the rig at rest.
    EXPECT_GT(shakenFrames, 50);
    t.Seconds(2.0);
    EXPECT_EQ(rig.GetTransform().LocalPosition(), rest);
}

class EnvironmentTemplateTest : public test::EffectsFixture {};

// Each block holds its cells merged into one land mesh (columns, rocks and
// plants, casting shadows) and one water mesh (not casting), in the block's
// own frame so that the block rises as one piece.
TEST_F(EnvironmentTemplateTest, BlocksAreTheIslandsSectorsWithTheirMergedMeshes) {
    Environment& environment = Create<Environment>();
    const auto& layout = IslandLayout::Blocks();
    ASSERT_EQ(environment.blocks.size(), layout.size());
    for (std::size_t i = 0; i < layout.size(); ++i) {
        SceneObject* block = environment.blocks[i].Get();
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->Parent(), &environment.GetSceneObject()) << "not the clone's own block";
        // The expected sizes are summed from the layout with the same models the template uses. A
        // water cell counts one water block; another cell counts its rock or ground block plus a
        // tree or bush if it has one. Merging must keep vertices as they are, or the sums would
        // not match.
        std::size_t landVertices = 0;
        std::size_t waterVertices = 0;
        for (const IslandLayout::Cell& cell : layout[i].cells) {
            if (cell.kind == IslandLayout::Kind::Water) {
                waterVertices += models::WaterBlock()->vertices.size();
                continue;
            }
            landVertices +=
                (cell.kind == IslandLayout::Kind::Rock ? models::RockBlock(cell.variant)
                                                       : models::GroundBlock(cell.variant))
                    ->vertices.size();
            if (cell.plant == IslandLayout::Plant::Tree) {
                landVertices += models::Tree(cell.plantVariant)->vertices.size();
            } else if (cell.plant == IslandLayout::Plant::Bush) {
                landVertices += models::Bush()->vertices.size();
            }
        }
        const struct {
            const char* name;
            std::size_t vertices;
            bool castsShadow;
        } parts[] = {{EffectTemplates::kLandPart, landVertices, true},
                     {EffectTemplates::kWaterPart, waterVertices, false}};
        std::size_t children = 0;
        for (const auto& part : parts) {
            SceneObject* child = block->FindInTree(part.name);
            // A block without water cells must have no water child at all, rather than one with an
            // empty mesh; the same goes for land.
            if (part.vertices == 0) {
                EXPECT_EQ(child, nullptr) << block->Name() << " " << part.name;
                continue;
            }
            ++children;
            ASSERT_NE(child, nullptr) << block->Name() << " " << part.name;
            // The cells' offsets are in the merged vertices, so the part itself sits at the
            // block's origin.
            EXPECT_EQ(child->GetTransform().LocalPosition(), glm::vec3(0.0f));
            const MeshRenderer* renderer = child->GetComponent<MeshRenderer>();
            ASSERT_NE(renderer, nullptr);
            ASSERT_NE(renderer->mesh, nullptr);
            EXPECT_EQ(renderer->mesh->vertices.size(), part.vertices)
                << block->Name() << " " << part.name;
            EXPECT_EQ(renderer->castsShadow, part.castsShadow);
        }
        // Catches leftovers, such as children for single cells that should have been merged.
        EXPECT_EQ(block->ChildCount(), children);
    }
}

// The level waits 1.7 s before the board comes; the island is in place not
// much later, and sinks away within the 2 s before it is destroyed.
TEST_F(EnvironmentTemplateTest, TheWholeIslandRisesAndSinksInTime) {
    Environment& environment = Create<Environment>();
    std::vector<SceneObject*> blocks = Objects(environment);
    environment.Show();
    t.Seconds(2.4);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_NEAR(
            glm::length(blocks[i]->GetTransform().WorldPosition() - environment.basePositions[i]),
            0.0f, 1e-5f)
            << blocks[i]->Name();
    }
    environment.Hide();
    // Stops short of 2 s because the raw block pointers are read next, and the blocks go with the
    // environment.
    t.Seconds(1.95);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_NEAR(blocks[i]->GetTransform().WorldPosition().y,
                    environment.basePositions[i].y - 3.5f, kExact)
            << blocks[i]->Name();
    }
}

}  // namespace
}  // namespace pz

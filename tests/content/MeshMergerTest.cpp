/*
 * Feeds small meshes with a transform through Add, then measures what Build returns with the
 * shared geometry checks. One closed box of known volume goes through a list of placements,
 * mirrored ones included, and the expected volume and centre are worked out from the matrix
 * itself. The remaining tests cover joining several meshes, lists without indices, an index past
 * the vertices and normals of zero length.
 */
#include "content/MeshMerger.h"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "content/MeshBuilder.h"
#include "content/MeshChecks.h"

namespace pz {
namespace {

using meshcheck::BoundsOf;
using meshcheck::IsClosed;
using meshcheck::IsValidFlatShaded;
using meshcheck::SignedVolume;

const glm::vec4 kGreen{0.2f, 0.8f, 0.3f, 1.0f};

// A closed 1 x 2 x 3 box with its base centre at the origin: volume 6.
std::shared_ptr<const MeshData> Box() {
    MeshBuilder builder;
    // The first argument is the centre and the second the full size, so a centre at y = 1 with
    // height 2 puts the base at y = 0.
    builder.AddBox({0.0f, 1.0f, 0.0f}, {1.0f, 2.0f, 3.0f}, kGreen);
    return builder.Build();
}

// The name becomes the suffix of the test's name, so it must be unique in the list and use only
// letters, digits and underscores.
struct PlacementCase {
    std::string name;
    glm::mat4 transform;
};

void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << c.name;
}

class MeshMergerPlacementTest : public ::testing::TestWithParam<PlacementCase> {};

// Whatever the placement, the merged copy is the placed solid: normals agree
// with the winding (the renderer culls faces by it), the surface stays closed
// and outward, and its volume scales with the transform's determinant.
TEST_P(MeshMergerPlacementTest, KeepsTheSolidClosedAndOutward) {
    const glm::mat4 transform = GetParam().transform;
    MeshMerger merger;
    merger.Add(Box(), transform);
    const std::shared_ptr<const MeshData> merged = merger.Build();
    EXPECT_TRUE(IsValidFlatShaded(*merged));
    EXPECT_TRUE(IsClosed(*merged));
    // The determinant of the upper 3 x 3 part is the factor by which volume grows. It is negative
    // for a mirror, yet the merged solid must still face outwards, hence the absolute value. The
    // 1.3 scale gives 2.197, so a volume of about 13.18; the z scale of -2 gives 2, so 12.
    const double scale = std::abs(glm::determinant(glm::mat3(transform)));
    EXPECT_NEAR(SignedVolume(*merged), 6.0 * scale, 1e-3 * scale);
    // The base centre lands where the transform puts the origin.
    const glm::vec3 origin(transform * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    // This is the box's top centre. Halfway between it and the base centre lies the box's middle,
    // and an affine transform keeps the box symmetric about that point, so the bounds must be
    // centred there. For "moved" the y values -0.5 and 1.5 give 0.5.
    const glm::vec3 top(transform * glm::vec4(0.0f, 2.0f, 0.0f, 1.0f));
    const auto bounds = BoundsOf(*merged);
    EXPECT_NEAR(0.5f * (bounds.min.x + bounds.max.x), 0.5f * (origin.x + top.x), 1e-4f);
    EXPECT_NEAR(0.5f * (bounds.min.y + bounds.max.y), 0.5f * (origin.y + top.y), 1e-4f);
    EXPECT_NEAR(0.5f * (bounds.min.z + bounds.max.z), 0.5f * (origin.z + top.z), 1e-4f);
}

// Each glm call multiplies on the right, so the innermost operation reaches the vertices last. In
// the last case the box is tilted first and then stretched along z, which skews its corners. It is
// the one placement here where turning normals with the matrix itself would leave them off their
// faces; they need the inverse transpose.
INSTANTIATE_TEST_SUITE_P(
    Placements, MeshMergerPlacementTest,
    ::testing::Values(
        PlacementCase{"identity", glm::mat4(1.0f)},
        PlacementCase{"moved", glm::translate(glm::mat4(1.0f), {3.0f, -0.5f, 7.0f})},
        PlacementCase{"turned_and_grown",
                      glm::scale(glm::rotate(glm::translate(glm::mat4(1.0f), {-2.0f, 0.0f, 1.0f}),
                                             1.1f, glm::vec3(0.0f, 1.0f, 0.0f)),
                                 glm::vec3(1.3f))},
        PlacementCase{"squashed", glm::scale(glm::mat4(1.0f), {2.0f, 0.5f, 1.0f})},
        PlacementCase{"mirrored", glm::scale(glm::mat4(1.0f), {-1.0f, 1.0f, 1.0f})},
        PlacementCase{"mirrored_and_tilted",
                      glm::rotate(glm::scale(glm::mat4(1.0f), {1.0f, 1.0f, -2.0f}), 0.4f,
                                  glm::normalize(glm::vec3(1.0f, 0.0f, 1.0f)))}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) { return info.param.name; });

TEST(MeshMergerTest, JoinsMeshesWithTheirIndicesShifted) {
    MeshMerger merger;
    EXPECT_TRUE(merger.Empty());
    const std::shared_ptr<const MeshData> box = Box();
    merger.Add(box, glm::mat4(1.0f));
    // The box is 1 wide, so this copy covers x from 4.5 to 5.5 and does not touch the first. The
    // two volumes of 6 therefore add up to 12.
    merger.Add(box, glm::translate(glm::mat4(1.0f), {5.0f, 0.0f, 0.0f}));
    merger.Add(nullptr, glm::mat4(1.0f));  // nothing to add
    const std::shared_ptr<const MeshData> merged = merger.Build();
    EXPECT_EQ(merged->vertices.size(), 2 * box->vertices.size());
    EXPECT_EQ(merged->indices.size(), 2 * box->indices.size());
    EXPECT_TRUE(IsValidFlatShaded(*merged));
    EXPECT_TRUE(IsClosed(*merged));
    EXPECT_NEAR(SignedVolume(*merged), 12.0, 1e-3);
    // The second copy's triangles use the second copy's vertices only.
    for (std::size_t i = box->indices.size(); i < merged->indices.size(); ++i) {
        EXPECT_GE(merged->indices[i], box->vertices.size());
        // The unmoved copy ends at x = 0.5 and the moved one starts at 4.5, so 4 separates them
        // cleanly.
        EXPECT_GT(merged->vertices[merged->indices[i]].position.x, 4.0f);
    }
}

TEST(MeshMergerTest, TakesPlainTriangleListsAndDropsTrianglesPastTheVertices) {
    MeshData list;
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    // Two triangles without indices, counter-clockwise seen from above, and a
    // dangling vertex that makes no triangle.
    for (const glm::vec3& p :
         {glm::vec3(0, 0, 0), glm::vec3(0, 0, 1), glm::vec3(1, 0, 0), glm::vec3(1, 0, 0),
          glm::vec3(0, 0, 1), glm::vec3(1, 0, 1), glm::vec3(2, 0, 2)}) {
        list.vertices.push_back({p, up, kGreen});
    }
    MeshData broken = list;
    // The first triangle is good, while 99 lies past the seven vertices and spoils the second.
    broken.indices = {0, 1, 2, 3, 4, 99};
    MeshMerger merger;
    merger.Add(list, glm::mat4(1.0f));
    merger.Add(broken, glm::mat4(1.0f));
    // Seven vertices without indices give two triangles with one vertex left over, and the broken
    // mesh adds one more.
    EXPECT_EQ(merger.TriangleCount(), 3u);
    const std::shared_ptr<const MeshData> merged = merger.Build();
    EXPECT_TRUE(IsValidFlatShaded(*merged));
}

TEST(MeshMergerTest, KeepsAZeroNormalZeroAndColoursAsTheyAre) {
    MeshData mesh;
    const glm::vec4 red{1.0f, 0.0f, 0.0f, 0.5f};
    mesh.vertices = {{{0, 0, 0}, glm::vec3(0.0f), red},
                     {{0, 0, 1}, glm::vec3(0.0f), red},
                     {{1, 0, 0}, glm::vec3(0.0f), red}};
    mesh.indices = {0, 1, 2};
    MeshMerger merger;
    merger.Add(mesh, glm::scale(glm::mat4(1.0f), glm::vec3(3.0f)));
    const std::shared_ptr<const MeshData> merged = merger.Build();
    for (const Vertex& v : merged->vertices) {
        // Normalizing a zero vector gives NaN, which is unequal to everything, so this exact
        // comparison would fail on it.
        EXPECT_EQ(v.normal, glm::vec3(0.0f));
        EXPECT_EQ(v.color, red);
    }
}

}  // namespace
}  // namespace pz

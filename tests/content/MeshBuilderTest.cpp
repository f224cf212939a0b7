/*
 * Checks the solids that MeshBuilder makes by measuring the finished mesh. Each case adds a part
 * to a fresh builder, calls Build, and compares the enclosed volume and the bounds with values
 * worked out by plain geometry, after checking that the mesh is closed and flat shaded. The
 * remaining tests cover the builder's state: the placement saved by Push and restored by Pop, the
 * refusal of bad input before the mesh changes, the dropping of parts without area, and Build as a
 * snapshot that leaves the builder usable.
 */
#include "content/MeshBuilder.h"

#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <ostream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "content/MeshChecks.h"

namespace pz {
namespace {

using meshcheck::BoundsOf;
using meshcheck::IsClosed;
using meshcheck::IsValidFlatShaded;
using meshcheck::SignedVolume;

constexpr float kPi = std::numbers::pi_v<float>;
const glm::vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};

// Area of a regular N-gon of circumradius r.
double NGonArea(double r, int n) {
    // The polygon is n triangles that meet at the centre, each with two sides r and the angle 2 pi
    // / n between them. For r = 1 and n = 4 this gives 2, the base area in the SquareCone case.
    return 0.5 * n * r * r * std::sin(2.0 * std::numbers::pi / n);
}

struct SolidCase {
    std::string name;
    std::function<void(MeshBuilder&)> add;
    // Computed by formula and not read off a mesh, so that a wrong primitive cannot confirm
    // itself.
    double volume;
    glm::vec3 min;
    glm::vec3 max;
};

// Test names and failure messages show the solid, not the struct's bytes.
void PrintTo(const SolidCase& c, std::ostream* os) {
    *os << c.name;
}

class SolidTest : public ::testing::TestWithParam<SolidCase> {};

// Each primitive is a closed, outward-facing solid: the enclosed volume is
// positive (inward faces would make it negative) and equals the shape's own.
TEST_P(SolidTest, IsClosedOutwardAndOfTheRightSize) {
    const SolidCase& c = GetParam();
    MeshBuilder b;
    c.add(b);
    const auto mesh = b.Build();
    EXPECT_TRUE(IsValidFlatShaded(*mesh));
    EXPECT_TRUE(IsClosed(*mesh));
    // The signed sum is a volume only for a closed mesh, hence the check above. The tolerance is
    // absolute up to volume 1 and relative beyond it, so the small box of 0.048 is still allowed
    // 1e-4.
    EXPECT_NEAR(SignedVolume(*mesh), c.volume, 1e-4 * std::max(1.0, c.volume));
    const auto bounds = BoundsOf(*mesh);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(bounds.min[axis], c.min[axis], 1e-5f) << "axis " << axis;
        EXPECT_NEAR(bounds.max[axis], c.max[axis], 1e-5f) << "axis " << axis;
    }
}

// About 0.6495, so the prism of height 2 encloses about 1.299.
const double kHexArea = NGonArea(0.5, 6);

// AddBox and AddSphere are placed by their centre, while the pyramid, prism, cone and frustum
// stand on the point given: the box at y = 2 with height 0.4 spans 1.8 to 2.2, the pyramid at y =
// 1 with height 0.3 spans 1 to 1.3.
INSTANTIATE_TEST_SUITE_P(
    Primitives, SolidTest,
    ::testing::Values(
        SolidCase{"Box",
                  [](MeshBuilder& b) { b.AddBox({1.0f, 2.0f, 3.0f}, {0.2f, 0.4f, 0.6f}, kRed); },
                  0.2 * 0.4 * 0.6,
                  {0.9f, 1.8f, 2.7f},
                  {1.1f, 2.2f, 3.3f}},
        SolidCase{"BoxMinMax",
                  [](MeshBuilder& b) { b.AddBoxMinMax({-1, 0, -2}, {1, 0.5f, 2}, kRed); },
                  2.0 * 0.5 * 4.0,
                  {-1, 0, -2},
                  {1, 0.5f, 2}},
        // A rectangular frustum: h/3 (A1 + A2 + sqrt(A1 A2)).
        SolidCase{"TaperedBox",
                  [](MeshBuilder& b) { b.AddTaperedBox({0, 0, 0}, {1, 1}, {0.5f, 0.5f}, 1, kRed); },
                  (1.0 + 0.25 + 0.5) / 3.0,
                  {-0.5f, 0, -0.5f},
                  {0.5f, 1, 0.5f}},
        SolidCase{"Pyramid",
                  [](MeshBuilder& b) { b.AddPyramid({0, 1, 0}, {0.6f, 0.4f}, 0.3f, kRed); },
                  0.6 * 0.4 * 0.3 / 3.0,
                  {-0.3f, 1, -0.2f},
                  {0.3f, 1.3f, 0.2f}},
        // A hipped ridge: the two wedge ends plus the prism in the middle.
        SolidCase{"HippedRoof",
                  [](MeshBuilder& b) { b.AddTaperedBox({0, 0, 0}, {1, 0.5f}, {0.4f, 0}, 0.3f, kRed); },
                  0.5 * 0.5 * 0.3 * 0.4 + 2.0 * (0.3 * 0.5 * 0.3 / 3.0),
                  {-0.5f, 0, -0.25f},
                  {0.5f, 0.3f, 0.25f}},
        SolidCase{"GableRoof",
                  [](MeshBuilder& b) {
                      // The ridge runs along x, so the volume is the end triangle, 0.5 * 0.4 * 0.3
                      // = 0.06, times the length 0.8.
                      b.AddGableRoof({0, 0, 0}, {0.8f, 0.4f}, 0.3f, kRed, glm::vec4(1));
                  },
                  0.5 * 0.4 * 0.3 * 0.8,
                  {-0.4f, 0, -0.2f},
                  {0.4f, 0.3f, 0.2f}},
        SolidCase{"HexPrism",
                  [](MeshBuilder& b) { b.AddPrism({0, 0, 0}, 0.5f, 2.0f, 6, kRed); },
                  kHexArea * 2.0,
                  {-0.5f, 0, -0.5f * std::sqrt(3.0f) / 2.0f},
                  {0.5f, 2.0f, 0.5f * std::sqrt(3.0f) / 2.0f}},
        SolidCase{"SquareCone",
                  [](MeshBuilder& b) { b.AddCone({0, 0, 0}, 1.0f, 3.0f, 4, kRed); },
                  2.0 * 3.0 / 3.0,
                  {-1, 0, -1},
                  {1, 3, 1}},
        SolidCase{"OctagonFrustum",
                  [](MeshBuilder& b) {
                      // Corners start on the x axis; the turn by half a step, pi / 8, puts flat
                      // sides there instead. The bounds are therefore cos(pi / 8), about 0.924,
                      // and not the radius 1.
                      b.AddFrustum({0, 0, 0}, 1.0f, 0.5f, 1.0f, 8, kRed, kPi / 8.0f);
                  },
                  (NGonArea(1, 8) + NGonArea(0.5, 8) + std::sqrt(NGonArea(1, 8) * NGonArea(0.5, 8))) /
                      3.0,
                  {-std::cos(kPi / 8.0f), 0, -std::cos(kPi / 8.0f)},
                  {std::cos(kPi / 8.0f), 1, std::cos(kPi / 8.0f)}},
        SolidCase{"Extrusion",
                  [](MeshBuilder& b) {
                      // Counter-clockwise, as AddExtrusion requires. The area is that of a
                      // trapezoid with sides 2 and 1 at distance 1, so 1.5, and the depth 0.5 is
                      // split evenly about z = 0.
                      const std::array<glm::vec2, 4> outline{
                          glm::vec2(0, 0), glm::vec2(1, 0), glm::vec2(1, 1), glm::vec2(0, 2)};
                      b.AddExtrusion(outline, 0.5f, kRed);
                  },
                  1.5 * 0.5,
                  {0, 0, -0.25f},
                  {1, 2, 0.25f}},
        // Octahedron: the coarsest ball.
        SolidCase{"CoarseSphere",
                  [](MeshBuilder& b) { b.AddSphere({0, 0, 0}, 1.0f, 4, 2, kRed); },
                  4.0 / 3.0,
                  {-1, -1, -1},
                  {1, 1, 1}},
        // Moved, turned and mirrored: the mirror must not turn faces inwards.
        SolidCase{"MirroredTurnedBox",
                  [](MeshBuilder& b) {
                      // The call made last acts on the points first. The box spans x 0..1 and y
                      // -0.5..0.5; scaling gives x -1..0 and y -1..1, the quarter turn carries x
                      // into z 0..1, and the translation lifts y to 0..2.
                      b.Translate({0, 1, 0}).RotateY(0.5f * kPi).Scale({-1.0f, 2.0f, 1.0f});
                      b.AddBox({0.5f, 0, 0}, {1, 1, 0.5f}, kRed);
                  },
                  1.0 * 2.0 * 0.5,
                  {-0.25f, 0, 0},
                  {0.25f, 2, 1}}),
    [](const ::testing::TestParamInfo<SolidCase>& info) { return info.param.name; });

TEST(MeshBuilderTest, SphereApproachesTheBallWithMoreFacets) {
    MeshBuilder b;
    b.AddSphere({0, 0, 0}, 1.0f, 24, 12, kRed);
    const auto mesh = b.Build();
    EXPECT_TRUE(IsValidFlatShaded(*mesh));
    EXPECT_TRUE(IsClosed(*mesh));
    const double ball = 4.0 / 3.0 * std::numbers::pi;
    // The corners lie on the sphere and the flat facets cut inside it, so the volume stays below
    // the ball's and nears it as facets are added.
    EXPECT_LT(SignedVolume(*mesh), ball);
    EXPECT_GT(SignedVolume(*mesh), 0.95 * ball);
}

TEST(MeshBuilderTest, FacesKeepTheirColourAndGetOneNormalEach) {
    MeshBuilder b;
    const glm::vec4 slope{0.8f, 0.3f, 0.2f, 1.0f};
    const glm::vec4 gable{0.9f, 0.9f, 0.8f, 1.0f};
    b.AddGableRoof({0, 0, 0}, {1.0f, 1.0f}, 0.5f, slope, gable);
    const auto mesh = b.Build();
    // Sloped faces lean towards +-z; gable ends and the underside do not.
    int slopeVertices = 0;
    for (const Vertex& v : mesh->vertices) {
        // With depth 1 and height 0.5 the slopes stand at 45 degrees, so their normals have y and
        // z of about 0.707, well clear of the 0.1 limits. Gable normals point along x and the
        // underside's points down.
        const bool sloped = std::abs(v.normal.z) > 0.1f && v.normal.y > 0.1f;
        EXPECT_EQ(v.color, sloped ? slope : gable);
        slopeVertices += sloped ? 1 : 0;
    }
    EXPECT_EQ(slopeVertices, 8);  // two quads, each with its own corners
}

TEST(MeshBuilderTest, PopRestoresThePlacementSavedByPush) {
    MeshBuilder b;
    b.Translate({1, 0, 0});
    // Held by value, since the builder's own matrix changes below.
    const glm::mat4 before = b.Transform();
    b.Push();
    b.Translate({0, 5, 0}).Scale(3.0f);
    b.AddBox({0, 0, 0}, {1, 1, 1}, kRed);
    b.Pop();
    EXPECT_EQ(b.Transform(), before);
    b.AddBox({0, 0, 0}, {1, 1, 1}, kRed);
    const auto bounds = BoundsOf(*b.Build());
    // The first box is centred at y = 5 with half height 1.5, so it spans 3.5 to 6.5. A minimum of
    // -0.5 can only come from the second box, placed after Pop.
    EXPECT_NEAR(bounds.min.y, -0.5f, 1e-6f);  // the second box, unscaled
    EXPECT_NEAR(bounds.max.y, 6.5f, 1e-6f);   // the first box, scaled and raised
}

TEST(MeshBuilderTest, PopWithoutPushIsRefused) {
    MeshBuilder b;
    // There is no saved placement to go back to. Wrong call order raises std::logic_error, while
    // bad values raise std::invalid_argument, which derives from it.
    EXPECT_THROW(b.Pop(), std::logic_error);
}

// Invalid parts are refused before anything is added, so a caller that
// catches the error keeps the geometry built so far, unchanged.
TEST(MeshBuilderTest, InvalidPartsAreRefusedWithoutTouchingTheMesh) {
    MeshBuilder b;
    b.AddBox({0, 0, 0}, {1, 1, 1}, kRed);
    const std::size_t before = b.TriangleCount();
    // Wrapped in functions so that each call runs, and throws, inside its own EXPECT_THROW.
    const std::array<std::function<void()>, 9> bad{
        [&] {
            // Two sides enclose no area; a prism needs at least three.
            b.AddPrism({0, 0, 0}, 1.0f, 1.0f, 2, kRed);
        },
        [&] {
            b.AddCone({0, 0, 0}, -1.0f, 1.0f, 6, kRed);
        },
        [&] {
            b.AddBox({0, 0, 0}, {1, -1, 1}, kRed);
        },
        [&] {
            // NaN compares false with every number, so a check such as height < 0 alone would let
            // it through.
            b.AddTaperedBox({0, 0, 0}, {1, 1}, {1, 1}, std::nanf(""), kRed);
        },
        [&] {
            b.AddSphere({0, 0, 0}, 1.0f, 6, 1, kRed);
        },
        [&] {
            b.AddGableRoof({0, 0, 0}, {1, 1}, -0.5f, kRed, kRed);
        },
        [&] {
            const std::array<glm::vec2, 2> line{glm::vec2(0), glm::vec2(1)};
            b.AddExtrusion(line, 1.0f, kRed);
        },
        [&] {
            // The same kind of outline as a valid one but wound the other way: its signed area is
            // -0.5, and extruding it would turn the faces inwards.
            const std::array<glm::vec2, 3> clockwise{glm::vec2(0), glm::vec2(0, 1),
                                                     glm::vec2(1, 0)};
            b.AddExtrusion(clockwise, 1.0f, kRed);
        },
        [&] {
            // A zero axis has no direction, and normalising it would divide by zero.
            b.Rotate(1.0f, {0, 0, 0});
        },
    };
    for (std::size_t i = 0; i < bad.size(); ++i) {
        EXPECT_THROW(bad[i](), std::invalid_argument) << "case " << i;
        EXPECT_EQ(b.TriangleCount(), before) << "case " << i;
    }
}

TEST(MeshBuilderTest, FlatPartsLeaveNoSlivers) {
    MeshBuilder b;
    // Zero sizes are no error, unlike the negative ones above: the calls return normally and add
    // nothing.
    b.AddTriangle({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, kRed);         // on a line
    b.AddQuad({0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 0, 0}, kRed);  // no area
    // The top and bottom would still have area and lie on each other, so dropping single faces
    // without area is not enough; the whole part must go.
    b.AddBox({0, 0, 0}, {1, 0, 1}, kRed);                         // zero height
    b.AddBox({0, 0, 0}, {0, 1, 1}, kRed);                         // zero width
    b.AddFrustum({0, 0, 0}, 0.0f, 0.0f, 1.0f, 6, kRed);           // a line
    EXPECT_TRUE(b.Empty());
    // A polygon with a corner on a straight edge is kept, without the
    // zero-area triangle that corner would make.
    const std::array<glm::vec3, 5> square{glm::vec3(0, 0, 0), glm::vec3(0.5f, 0, 0),
                                          glm::vec3(1, 0, 0), glm::vec3(1, 0, -1),
                                          glm::vec3(0, 0, -1)};
    b.AddPolygon(square, kRed);
    const auto mesh = b.Build();
    // Five corners make three triangles, and the one over (0, 0, 0), (0.5, 0, 0) and (1, 0, 0) has
    // no area, which leaves two. The count is read after Build, which does not empty the builder.
    EXPECT_EQ(b.TriangleCount(), 2u);
    EXPECT_TRUE(IsValidFlatShaded(*mesh));
    EXPECT_GT(mesh->vertices.front().normal.y, 0.999f);  // counter-clockwise from above
}

TEST(MeshBuilderTest, BuildSnapshotsAndTheBuilderGoesOn) {
    MeshBuilder b;
    b.AddBox({0, 0, 0}, {1, 1, 1}, kRed);
    const auto first = b.Build();
    b.AddBox({3, 0, 0}, {1, 1, 1}, kRed);
    const auto second = b.Build();
    // Compared after the second box was added: if the first mesh shared storage with the builder
    // it would have grown too, and the doubling would fail.
    EXPECT_EQ(first->indices.size() * 2, second->indices.size());
    EXPECT_NEAR(SignedVolume(*second), 2.0, 1e-5);
}

}  // namespace
}  // namespace pz

/*
 * Checks the point that MathParabola::Parabola returns for a start, an end, a height of 0.5 and a
 * time t, including times outside 0 to 1.
 */
#include <gtest/gtest.h>

#include "board/MathParabola.h"
#include "support/ParamName.h"

namespace pz {
namespace {

struct ParabolaCase {
    float t;
    glm::vec3 expected;
};

void PrintTo(const ParabolaCase& c, std::ostream* os) {
    *os << "t " << c.t << " -> (" << c.expected.x << ", " << c.expected.y << ", " << c.expected.z
        << ")";
}

class MathParabolaTest : public ::testing::TestWithParam<ParabolaCase> {};

TEST_P(MathParabolaTest, PointOfTheArc) {
    const glm::vec3 start{0.0f, 1.0f, 2.0f};
    const glm::vec3 end{2.0f, 3.0f, 4.0f};
    const glm::vec3 p = MathParabola::Parabola(start, end, 0.5f, GetParam().t);
    EXPECT_NEAR(p.x, GetParam().expected.x, 1e-5f);
    EXPECT_NEAR(p.y, GetParam().expected.y, 1e-5f);
    EXPECT_NEAR(p.z, GetParam().expected.z, 1e-5f);
}

// Halfway, the line is at y = 2 and the arc adds the full 0.5. At t = 1.5 the line stays at the
// end, y = 3, while the arc 4h * t * (1 - t) goes on to -1.5, which gives 1.5.
INSTANTIATE_TEST_SUITE_P(
    Arc, MathParabolaTest,
    ::testing::Values(ParabolaCase{0.0f, {0.0f, 1.0f, 2.0f}},  // the start
                      ParabolaCase{1.0f, {2.0f, 3.0f, 4.0f}},  // the end
                      ParabolaCase{0.5f, {1.0f, 2.5f, 3.0f}},  // halfway, raised by the height
                      ParabolaCase{1.5f, {2.0f, 1.5f, 4.0f}},  // line clamped, arc not: end.y - 3h
                      ParabolaCase{-0.5f, {0.0f, -0.5f, 2.0f}}),
    [](const auto& info) { return "T" + test::NumberName(info.param.t); });

}  // namespace
}  // namespace pz

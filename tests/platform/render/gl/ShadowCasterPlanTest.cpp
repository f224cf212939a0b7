#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/gl/ShadowCasterPlan.h"

namespace pz {
namespace {

using Caster = ShadowCasterPlan::Caster;

// Casters named by letter: the same letter is the same mesh, and its
// height says where it stands.
class ShadowCasterPlanTest : public ::testing::Test {
  protected:
    std::shared_ptr<const MeshData> a = std::make_shared<MeshData>();
    std::shared_ptr<const MeshData> b = std::make_shared<MeshData>();
    std::shared_ptr<const MeshData> c = std::make_shared<MeshData>();
    glm::mat4 light{1.0f};
    ShadowCasterPlan plan;

    static Caster At(const std::shared_ptr<const MeshData>& mesh, float height) {
        return {mesh, glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, height, 0.0f))};
    }
    // "held" when the last map holds, else the marks of the kept casters
    // ("k" kept, "-" drawn) and "+" when the kept map is drawn anew.
    std::string Next(const std::vector<Caster>& casters) {
        const ShadowCasterPlan::Plan next = plan.PlanFor(casters, light);
        if (next.holds) {
            return "held";
        }
        std::string marks;
        for (std::size_t i = 0; i < casters.size(); ++i) {
            marks += i < next.kept.size() && next.kept[i] ? 'k' : '-';
        }
        return marks + (next.redrawKept ? "+" : "");
    }
};

TEST_F(ShadowCasterPlanTest, WhatStoodStillComesFromTheKeptMapUntilPartOfItMoves) {
    EXPECT_EQ(Next({At(a, 0), At(b, 0), At(c, 0)}), "---") << "the first map draws all";
    EXPECT_EQ(Next({At(a, 0), At(b, 0), At(c, 0)}), "held");
    EXPECT_EQ(Next({At(a, 0), At(b, 1), At(c, 0)}), "k-k+") << "b moved: a and c are kept";
    EXPECT_EQ(Next({At(a, 0), At(b, 2), At(c, 0)}), "k-k") << "b still flying: the kept map holds";
    EXPECT_EQ(Next({At(a, 0), At(b, 2), At(c, 0)}), "held");
    EXPECT_EQ(Next({At(a, 1), At(b, 2), At(c, 0)}), "-kk+")
        << "a kept caster moved: the kept map is made again of what held still";
    EXPECT_EQ(Next({At(a, 2), At(b, 2), At(c, 0), At(c, 5)}), "-kk-") << "a new caster is drawn";
    EXPECT_EQ(Next({At(a, 3), At(c, 0), At(c, 5)}), "-kk+")
        << "b went: nothing may show its shadow any more";
    light = glm::rotate(light, 0.1f, glm::vec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(Next({At(a, 3), At(c, 0), At(c, 5)}), "---") << "the light turned: all drawn";
    EXPECT_EQ(Next({At(a, 4), At(c, 0), At(c, 5)}), "-kk+");
}

TEST_F(ShadowCasterPlanTest, EqualMeshesAreToldApartByWhereTheyStandAndByTheirMesh) {
    // Three buildings of one type share a mesh; one of them takes off.
    EXPECT_EQ(Next({At(a, 0), At(a, 3), At(a, 6)}), "---");
    EXPECT_EQ(Next({At(a, 0), At(a, 4), At(a, 6)}), "k-k+");
    EXPECT_EQ(Next({At(a, 0), At(a, 5), At(a, 6)}), "k-k");
    // In its place another mesh: not the caster that was kept there.
    EXPECT_EQ(Next({At(a, 0), At(a, 5), At(b, 6)}), "kk-+")
        << "the flying one is kept once it stood still for a frame";
    // Two casters at one place are two shadows, not one.
    EXPECT_EQ(Next({At(c, 1), At(c, 1)}), "--");
    EXPECT_EQ(Next({At(c, 1), At(c, 1), At(c, 1)}), "kk-+");
}

}  // namespace
}  // namespace pz

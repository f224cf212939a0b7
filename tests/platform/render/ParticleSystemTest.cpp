/*
 * Runs particle systems on a test engine's clock and checks what they hold after a known time.
 * Effect sets a system up while its object is hidden and then shows it, which starts the first
 * play before any frame runs. From there the tests step time with Seconds or Frames and read the
 * live particles, their world positions or the draws made from them. Emission is random within the
 * configured ranges, so the tests check bounds and counts, and a last test checks that two fresh
 * engines give identical results.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/physics/Physics.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/SceneObject.h"
#include "support/TestEngine.h"

namespace pz {
namespace {

class ParticleSystemTest : public ::testing::Test {
  protected:
    test::TestEngine t;
    Scene& scene = t.GetScene();

    // Configured while its object is inactive, then shown: the way the game
    // brings an effect in, so playOnAwake starts it with these settings.
    ParticleSystem& Effect(const std::function<void(ParticleSystem&)>& configure,
                           const glm::vec3& position = {1, 2, 3}) {
        SceneObject& object = scene.CreateObject("effect");
        object.GetTransform().SetLocalPosition(position);
        // Has to come before AddComponent: on an active object the system could start before
        // configure has run.
        object.SetActive(false);
        ParticleSystem& system = object.AddComponent<ParticleSystem>();
        configure(system);
        object.SetActive(true);
        return system;
    }
};

TEST_F(ParticleSystemTest, BurstParticlesLiveTheirLifetimesOnTheGameClock) {
    ParticleSystem& fx = Effect([](ParticleSystem& p) {
        p.burstCount = 12;
        p.startLifetime = {0.5f, 1.0f};
        p.startSpeed = {1.0f, 2.0f};
        p.shapeRadius = 0.5f;
    });
    // No frame has run yet: showing the object has already counted the play and emitted the whole
    // burst.
    EXPECT_EQ(fx.PlayCount(), 1);
    EXPECT_TRUE(fx.IsPlaying());
    ASSERT_EQ(fx.Particles().size(), 12u);
    // Kept aside because the system drops dead particles, and the later counts need the lifetimes
    // of all twelve.
    std::vector<float> lifetimes;
    for (const Particle& p : fx.Particles()) {
        lifetimes.push_back(p.lifetime);
        EXPECT_GE(p.lifetime, 0.5f);
        EXPECT_LE(p.lifetime, 1.0f);
        const glm::vec3 offset = p.position - glm::vec3(1, 2, 3);
        EXPECT_LE(glm::length(offset), 0.5f + 1e-5f);
        EXPECT_GE(glm::length(p.velocity), 1.0f - 1e-5f);
        EXPECT_LE(glm::length(p.velocity), 2.0f + 1e-5f);
        // A positive dot product means the velocity points away from the centre of the shape.
        EXPECT_GT(glm::dot(offset, p.velocity), 0.0f) << "flies outwards";
    }
    // Two different lifetimes show that the values are drawn from the range, not fixed for the
    // whole burst.
    EXPECT_GT(*std::max_element(lifetimes.begin(), lifetimes.end()),
              *std::min_element(lifetimes.begin(), lifetimes.end()));

    for (double elapsed : {0.25, 0.5, 0.75}) {
        t.Seconds(0.25);
        // A particle is gone once its age reaches its lifetime. At 0.25 s all twelve remain, as
        // none lives less than 0.5 s; at 0.75 s only those with a longer lifetime do.
        const auto alive =
            std::count_if(lifetimes.begin(), lifetimes.end(), [&](float l) { return l > elapsed; });
        EXPECT_EQ(static_cast<long>(fx.Particles().size()), alive) << elapsed << " s";
        for (const Particle& p : fx.Particles()) {
            EXPECT_NEAR(p.age, elapsed, 1e-4) << elapsed << " s";
        }
    }
    // Brings the total to one frame past the longest lifetime of 1 s, so rounding in the summed
    // frame times cannot keep a particle alive.
    t.Seconds(0.25 + 1.0 / 60.0);
    EXPECT_TRUE(fx.Particles().empty());
    EXPECT_FALSE(fx.IsPlaying()) << "a burst is over when its last particle is";
}

TEST_F(ParticleSystemTest, LoopingSystemEmitsAtItsRateUntilStopped) {
    ParticleSystem& fx = Effect([](ParticleSystem& p) {
        p.looping = true;
        p.burstCount = 0;
        p.emissionRate = 30.0f;
        // Longer than the two seconds this system runs, so no particle dies and the count equals
        // the number emitted.
        p.startLifetime = {10.0f, 10.0f};
    });
    t.Seconds(1.0);
    EXPECT_NEAR(static_cast<double>(fx.Particles().size()), 30.0, 1.0);
    EXPECT_TRUE(fx.IsPlaying());
    fx.Stop();
    const std::size_t stopped = fx.Particles().size();
    t.Seconds(1.0);
    EXPECT_FALSE(fx.IsPlaying());
    EXPECT_EQ(fx.Particles().size(), stopped) << "live particles finish, none are added";

    ParticleSystem& flood = Effect([](ParticleSystem& p) {
        p.looping = true;
        p.burstCount = 500;
        p.emissionRate = 1e6f;
        // The cap holds against both sources: the burst of 500 and the rate of a million a second
        // end at exactly 50.
        p.maxParticles = 50;
    });
    t.Frames(3);
    EXPECT_EQ(flood.Particles().size(), 50u);
}

TEST_F(ParticleSystemTest, HiddenSystemShowsNothingAndPlaysAgainWhenShown) {
    struct Case {
        bool playOnAwake;
        // Counts the first showing and, with playOnAwake, the second; the Play call made while
        // hidden is added in the check.
        int playsAfterShowing;
        std::size_t particlesAfterShowing;
    };
    for (const Case& c : {Case{true, 2, 8u}, Case{false, 1, 0u}}) {
        ParticleSystem& fx = Effect([](ParticleSystem& p) {
            p.burstCount = 8;
            p.startLifetime = {5.0f, 5.0f};
        });
        // Set only after Effect has shown the object, so the first play happens in both cases and
        // the flag decides the second showing alone.
        fx.playOnAwake = c.playOnAwake;
        SceneObject& object = fx.GetSceneObject();
        t.Frames(2);
        object.SetActive(false);
        // Hiding clears the particles at once, without waiting for a frame.
        EXPECT_TRUE(fx.Particles().empty());
        EXPECT_FALSE(fx.IsPlaying());
        fx.Play();  // while hidden: counted, nothing shows
        EXPECT_TRUE(fx.Particles().empty());
        t.Frames(10);
        object.SetActive(true);
        // With playOnAwake that makes 3: first showing, hidden Play, second showing. Without it
        // the count stays at 2, and the hidden Play does not come to life late.
        EXPECT_EQ(fx.PlayCount(), c.playsAfterShowing + 1) << c.playOnAwake;
        EXPECT_EQ(fx.Particles().size(), c.particlesAfterShowing) << c.playOnAwake;
        for (const Particle& p : fx.Particles()) {
            EXPECT_EQ(p.age, 0.0f) << "did not age while hidden";
        }
    }
}

TEST_F(ParticleSystemTest, GravityPullsAndLocalSpaceParticlesFollowTheirObject) {
    struct Case {
        bool worldSpace;
        glm::vec3 shiftSeen;
    };
    for (const Case& c : {Case{true, {0, 0, 0}}, Case{false, {5, 0, 0}}}) {
        ParticleSystem& fx = Effect(
            [&](ParticleSystem& p) {
                p.burstCount = 1;
                // With no starting speed, gravity alone moves the particle.
                p.startSpeed = {0.0f, 0.0f};
                p.startLifetime = {5.0f, 5.0f};
                p.gravityModifier = 1.0f;
                p.simulateInWorldSpace = c.worldSpace;
            },
            {0, 10, 0});
        t.Seconds(0.5);
        ASSERT_EQ(fx.Particles().size(), 1u);
        const glm::vec3 fallen = fx.WorldPosition(fx.Particles()[0]);
        // Half the acceleration times the time squared, 0.5 s giving 0.25. kGravity carries its
        // own sign, so it is added; the tolerance leaves room for stepping frame by frame.
        EXPECT_NEAR(fallen.y, 10.0f + 0.5f * kGravity * 0.25f, 0.1f) << c.worldSpace;
        // No frame runs between the two readings, so the shift comes from the object's move alone:
        // none in world space, the full 5 units in local space.
        fx.GetTransform().Translate({5, 0, 0});
        const glm::vec3 shift = fx.WorldPosition(fx.Particles()[0]) - fallen;
        EXPECT_LT(glm::distance(shift, c.shiftSeen), 1e-4f) << c.worldSpace;
    }
}

TEST_F(ParticleSystemTest, ColourAndSizeBlendOverALife) {
    ParticleSystem& fx = Effect([](ParticleSystem& p) {
        p.burstCount = 3;
        p.startLifetime = {1.0f, 1.0f};
        p.startSize = {0.2f, 0.2f};
        // A factor on the starting size, not a size: halfway through life the scale is 2, so 0.2
        // is drawn as 0.4. The colour is likewise halfway from red to blue, with alpha at 0.5.
        p.endSizeScale = 3.0f;
        p.startColor = {1, 0, 0, 1};
        p.endColor = {0, 0, 1, 0};
    });
    t.Seconds(0.5);
    std::vector<ParticleDraw> draws;
    fx.AppendDraws(draws);
    ASSERT_EQ(draws.size(), 3u);
    for (const ParticleDraw& d : draws) {
        EXPECT_LT(glm::distance(d.color, glm::vec4(0.5f, 0, 0.5f, 0.5f)), 1e-3f);
        EXPECT_NEAR(d.size, 0.4f, 1e-3f);
    }
}

// Each call builds its own engine, so both runs start from the same state. The positions are
// copied out because the engine and its particles end with the function.
std::vector<glm::vec3> SparklePositions() {
    test::TestEngine run;
    SceneObject& object = run.GetScene().CreateObject("sparkle");
    object.SetActive(false);
    ParticleSystem& fx = object.AddComponent<ParticleSystem>();
    fx.burstCount = 20;
    fx.startSpeed = {0.5f, 3.0f};
    fx.shapeRadius = 1.0f;
    fx.gravityModifier = 0.3f;
    object.SetActive(true);
    run.Frames(20);
    std::vector<glm::vec3> out;
    for (const Particle& p : fx.Particles()) {
        out.push_back(p.position);
    }
    return out;
}

TEST(ParticleDeterminismTest, SameSeedSameParticles) {
    const std::vector<glm::vec3> first = SparklePositions();
    // Keeps the comparison below from passing on two empty lists. That comparison is exact, with
    // no tolerance.
    EXPECT_EQ(first.size(), 20u);
    EXPECT_EQ(first, SparklePositions());
}

}  // namespace
}  // namespace pz

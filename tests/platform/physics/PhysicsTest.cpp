/*
 * Tests the physics through whole engine frames: a test places boxes in a scene, runs frames or
 * seconds, and then reads positions, velocities, contacts and ray hits. Boxes with only a collider
 * stand still, and those that also have a RigidBody fall unless they are kinematic. Contacts are
 * collected by a small component that can also change the scene from inside the handler. Tests
 * that compare separate runs create a new engine for each one, so that no leftover time or bodies
 * carry over.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Templates.h"
#include "support/TestEngine.h"

namespace pz {
namespace {

// Floor and boxes sit on different layers, so a ray can look for a box without the floor getting
// in the way.
constexpr int kTileLayer = 8;
constexpr int kBuildingLayer = 9;

// Records every begun contact; an optional reaction runs inside the handler.
class ContactLog : public Component {
    PZ_COMPONENT(ContactLog)

  public:
    std::vector<Collision> hits;
    std::function<void(ContactLog&, const Collision&)> react;

    void OnCollisionEnter(const Collision& collision) override {
        // The contact is stored before the reaction runs, so it is counted even when the reaction
        // destroys one of the objects.
        hits.push_back(collision);
        if (react) {
            react(*this, collision);
        }
    }
};

class PhysicsTest : public ::testing::Test {
  protected:
    // The engine must be declared first: the two references below are bound to its parts, and
    // members are initialised in the order of declaration.
    test::TestEngine t;
    Scene& scene = t.GetScene();
    Physics& physics = t.engine.GetPhysics();

    // Has no RigidBody, so the box takes part in contacts and ray hits but does not fall.
    SceneObject& StaticBox(const std::string& name, const glm::vec3& position,
                           const glm::vec3& size, int layer) {
        SceneObject& object = scene.CreateObject(name);
        object.SetLayer(layer);
        object.GetTransform().SetLocalPosition(position);
        object.AddComponent<BoxCollider>().size = size;
        return object;
    }
    // The same box at 1 m a side with a body added, which is what makes it fall.
    SceneObject& DynamicBox(const std::string& name, const glm::vec3& position,
                            int layer = kBuildingLayer) {
        SceneObject& object = StaticBox(name, position, glm::vec3(1.0f), layer);
        object.AddComponent<RigidBody>();
        return object;
    }
    // A 4x1x4 floor whose top is at y = 0.5, with a 1 m box 0.2 m above it.
    SceneObject& Floor() { return StaticBox("floor", {0, 0, 0}, {4, 1, 4}, kTileLayer); }
    // Both heights are those of the box's centre. At 1.2 its underside is at 0.7, which is 0.2
    // above the floor's top at 0.5; at rest the centre is half a box above that top, at 1.0.
    static constexpr float kDropHeight = 1.2f;
    static constexpr float kRestHeight = 1.0f;

    float Y(const SceneObject& object) const { return object.GetTransform().WorldPosition().y; }
    // Checks which object was hit, not just that something was. It is false both for a miss and
    // for a hit on another object, so EXPECT_FALSE on it does not prove that the ray met nothing.
    bool Hits(const glm::vec3& origin, const glm::vec3& direction, int layer,
              const SceneObject& expected) const {
        const auto hit = physics.Raycast(origin, direction, layer);
        return hit && hit->object.Get() == &expected;
    }
};

TEST_F(PhysicsTest, DroppedBoxLandsWithoutBouncingAndReportsTheContactOnceToBoth) {
    SceneObject& floor = Floor();
    SceneObject& box = DynamicBox("box", {0, kDropHeight, 0});
    ContactLog& boxLog = box.AddComponent<ContactLog>();
    ContactLog& floorLog = floor.AddComponent<ContactLog>();

    int landingFrame = 0;
    // Runs one frame at a time to learn when the contact begins, and stops there so that the
    // bounce check below starts from the landing.
    for (int frame = 1; frame <= 60 && landingFrame == 0; ++frame) {
        t.Frames(1);
        if (!boxLog.hits.empty()) {
            landingFrame = frame;
        }
    }
    ASSERT_GT(landingFrame, 0) << "no contact within a second";
    EXPECT_LT(landingFrame, 20);  // 0.2 m of free fall take about 12 steps
    ASSERT_EQ(boxLog.hits.size(), 1u);
    EXPECT_EQ(boxLog.hits[0].other.Get(), &floor);
    EXPECT_EQ(boxLog.hits[0].otherLayer, kTileLayer);
    ASSERT_EQ(floorLog.hits.size(), 1u);
    EXPECT_EQ(floorLog.hits[0].other.Get(), &box);
    EXPECT_EQ(floorLog.hits[0].otherLayer, kBuildingLayer);

    // Starts from the height at landing. The drop height of 1.2 would already be over the limit of
    // 1.01.
    float highest = Y(box);
    for (int frame = 0; frame < 30; ++frame) {
        t.Frames(1);
        highest = std::max(highest, Y(box));
    }
    EXPECT_LT(highest, kRestHeight + 0.01f) << "bounced off the floor";
    EXPECT_NEAR(Y(box), kRestHeight, 0.02f);
    EXPECT_LT(glm::length(box.GetComponent<RigidBody>()->Velocity()), 0.05f);

    t.Seconds(3.0);  // resting, falling asleep: still the one contact
    EXPECT_EQ(boxLog.hits.size(), 1u);
    EXPECT_EQ(floorLog.hits.size(), 1u);
    EXPECT_NEAR(Y(box), kRestHeight, 0.02f);
}

TEST_F(PhysicsTest, ABoxLandingOnARestingOneStartsOnlyItsOwnContact) {
    SceneObject& floor = Floor();
    SceneObject& lower = DynamicBox("lower", {0, kDropHeight, 0});
    ContactLog& floorLog = floor.AddComponent<ContactLog>();
    ContactLog& lowerLog = lower.AddComponent<ContactLog>();
    t.Seconds(1.5);
    ASSERT_EQ(lowerLog.hits.size(), 1u);

    // The centre starts at 2.2, so the underside is at 1.7, again 0.2 above what lies below: the
    // top of the lower box at 1.5.
    SceneObject& upper = DynamicBox("upper", {0, kRestHeight + 1.2f, 0});
    ContactLog& upperLog = upper.AddComponent<ContactLog>();
    t.Seconds(1.5);
    ASSERT_EQ(upperLog.hits.size(), 1u);
    EXPECT_EQ(upperLog.hits[0].other.Get(), &lower);
    // The lower box gains a second contact, while the floor stays at one. The knock from above
    // must not make the contact between lower box and floor count as a new one.
    ASSERT_EQ(lowerLog.hits.size(), 2u);
    EXPECT_EQ(lowerLog.hits[1].other.Get(), &upper);
    EXPECT_EQ(floorLog.hits.size(), 1u);
    // The tolerance is twice that of a single box, because the small errors of two stacked
    // contacts add up.
    EXPECT_NEAR(Y(upper), kRestHeight + 1.0f, 0.04f);
}

TEST_F(PhysicsTest, KinematicBodyFollowsItsTransformAndFallsOnceDynamic) {
    SceneObject& floor = Floor();
    SceneObject& box = DynamicBox("box", {0, 3, 0});
    RigidBody& body = *box.GetComponent<RigidBody>();
    body.SetKinematic(true);
    t.Seconds(1.0);
    // A dynamic box would have fallen well below this height in one second.
    EXPECT_FLOAT_EQ(Y(box), 3.0f);
    EXPECT_TRUE(Hits({0.0f, 10.0f, 0.0f}, {0, -1, 0}, kBuildingLayer, box));

    // A script moves it: the collider goes along at the next step.
    box.GetTransform().SetLocalPosition({1.5f, 2.0f, 0.0f});
    t.Frames(1);
    EXPECT_TRUE(Hits({1.5f, 10.0f, 0.0f}, {0, -1, 0}, kBuildingLayer, box));
    // The box now spans x from 1.0 to 2.0, so a hit at x = 0 would mean that the collider had
    // stayed behind.
    EXPECT_FALSE(Hits({0.0f, 10.0f, 0.0f}, {0, -1, 0}, kBuildingLayer, box));

    // Switched to dynamic it starts from there, at rest: one step of gravity.
    body.linearDamping = 0.0f;
    body.SetKinematic(false);
    t.Frames(1);
    EXPECT_NEAR(body.Velocity().y, Physics::kGravity / 60.0f, 1e-4f);
    EXPECT_NEAR(box.GetTransform().WorldPosition().x, 1.5f, 1e-5f);
    EXPECT_LT(Y(box), 2.0f);
    // Added while the box is still in the air, so the landing is the one contact it can record. At
    // x = 1.5 the box is still fully over the floor, which reaches to x = 2.
    ContactLog& log = box.AddComponent<ContactLog>();
    t.Seconds(1.5);
    EXPECT_NEAR(Y(box), kRestHeight, 0.02f);
    ASSERT_EQ(log.hits.size(), 1u);
    EXPECT_EQ(log.hits[0].other.Get(), &floor);
}

TEST_F(PhysicsTest, KinematicBodyGrowingFromNothingEntersTheWorldWhenItHasASize) {
    SceneObject& box = DynamicBox("queued", {0, 2, 0});
    box.GetComponent<RigidBody>()->SetKinematic(true);
    // At scale zero the box has no volume. The body must then stay out of the world altogether, so
    // neither the body count nor a ray may find it.
    box.GetTransform().SetLocalScale(glm::vec3(0.0f));
    t.Frames(3);
    EXPECT_EQ(physics.BodyCount(), 0u);
    EXPECT_FALSE(physics.Raycast({0, 10, 0}, {0, -1, 0}, kBuildingLayer));

    // The centre stays at y = 2 and the top rises with the scale: 2.125, 2.25 and then 2.5.
    // Hitting those heights shows that the shape is rebuilt as the object grows.
    const std::vector<float> growth{0.25f, 0.5f, 1.0f};
    for (float scale : growth) {
        box.GetTransform().SetLocalScale(glm::vec3(scale));
        t.Frames(1);
        const auto hit = physics.Raycast({0, 10, 0}, {0, -1, 0}, kBuildingLayer);
        ASSERT_TRUE(hit) << "scale " << scale;
        EXPECT_NEAR(hit->point.y, 2.0f + 0.5f * scale, 1e-4f) << "scale " << scale;
    }
    // Entering the world with a size must not make a kinematic box start to fall.
    EXPECT_FLOAT_EQ(Y(box), 2.0f);
}

TEST_F(PhysicsTest, LandedBuildingLosesItsBodyAndColliderOnFirstContact) {
    SceneObject& floor = Floor();
    SceneObject& building = DynamicBox("building", {0, kDropHeight, 0});
    ContactLog& log = building.AddComponent<ContactLog>();
    ContactLog& floorLog = floor.AddComponent<ContactLog>();
    // Both parts are destroyed from inside the contact handler. The removal takes effect later, so
    // looking up the body again in the last statement still finds it, and switching it to
    // kinematic must do no harm.
    log.react = [this](ContactLog& self, const Collision&) {
        SceneObject& object = self.GetSceneObject();
        scene.DestroyComponent(*object.GetComponent<RigidBody>());
        scene.DestroyComponent(*object.GetComponent<BoxCollider>());
        object.GetComponent<RigidBody>()->SetKinematic(true);  // still there this frame
    };
    t.Seconds(1.0);
    ASSERT_EQ(log.hits.size(), 1u);
    EXPECT_EQ(building.GetComponent<RigidBody>(), nullptr);
    EXPECT_EQ(building.GetComponent<BoxCollider>(), nullptr);
    EXPECT_EQ(physics.BodyCount(), 1u);  // the floor

    // With body and collider gone nothing moves the building any more, so it has to keep the
    // height it had when it touched down, to within float precision.
    const float landed = Y(building);
    EXPECT_NEAR(landed, kRestHeight, 0.03f);
    t.Seconds(1.0);
    EXPECT_FLOAT_EQ(Y(building), landed);
    EXPECT_FALSE(physics.Raycast({0, 10, 0}, {0, -1, 0}, kBuildingLayer));
    EXPECT_TRUE(Hits({0, 10, 0}, {0, -1, 0}, kTileLayer, floor));

    // Nothing left to touch: a second building falls through where the first stands.
    SceneObject& next = DynamicBox("next", {0, kRestHeight + 1.2f, 0});
    ContactLog& nextLog = next.AddComponent<ContactLog>();
    t.Seconds(1.0);
    // The second box hits only the floor, 1.2 m below its underside, although the first building
    // stands in its path. That makes two contacts for the floor and leaves the building's log at
    // one.
    ASSERT_EQ(nextLog.hits.size(), 1u);
    EXPECT_EQ(nextLog.hits[0].other.Get(), &floor);
    EXPECT_EQ(log.hits.size(), 1u);
    EXPECT_EQ(floorLog.hits.size(), 2u);
}

TEST_F(PhysicsTest, HandlersThatDestroyTheOtherObjectOrSwitchKinematicAreSafe) {
    SceneObject& floor = Floor();
    // The two boxes are 1 m wide and 2 m apart, so they do not touch each other and the floor sees
    // one contact from each.
    SceneObject& a = DynamicBox("a", {0, kDropHeight, 0});
    SceneObject& b = DynamicBox("b", {2, kDropHeight, 0});
    ContactLog& floorLog = floor.AddComponent<ContactLog>();
    // The reaction sits on the floor, so it acts on the other object of the contact: one box is
    // destroyed and the other is frozen where it landed.
    floorLog.react = [this](ContactLog&, const Collision& c) {
        if (c.other->Name() == "a") {
            scene.Destroy(*c.other);
        } else {
            c.other->GetComponent<RigidBody>()->SetKinematic(true);
        }
    };
    // A plain reference would dangle once the object is destroyed. A Ref turns false instead, so
    // it can be tested afterwards.
    Ref<SceneObject> aRef(a);
    t.Seconds(1.0);
    EXPECT_EQ(floorLog.hits.size(), 2u);
    EXPECT_FALSE(aRef);
    const float frozen = Y(b);
    t.Seconds(0.5);
    EXPECT_FLOAT_EQ(Y(b), frozen);
    // The floor and the frozen box remain: a kinematic body still counts.
    EXPECT_EQ(physics.BodyCount(), 2u);
}

TEST_F(PhysicsTest, RestingBoxFallsWhenWhatItRestsOnMovesAwayOrGoes) {
    // Three ways for a box to lose its support. By then it is asleep, so each of them has to wake
    // it; otherwise it would stay hanging in the air.
    const std::vector<std::pair<const char*, std::function<void(SceneObject&)>>> cases{
        {"floor lowered",
         [](SceneObject& f) {
             f.GetTransform().Translate({0, -2, 0});
         }},
        {"collider removed",
         [this](SceneObject& f) { scene.DestroyComponent(*f.GetComponent<BoxCollider>()); }},
        {"floor deactivated", [](SceneObject& f) { f.SetActive(false); }},
    };
    for (const auto& [name, takeAway] : cases) {
        SceneObject& floor = Floor();
        SceneObject& box = DynamicBox("box", {0, kDropHeight, 0});
        t.Seconds(4.0);  // long enough to fall asleep
        ASSERT_NEAR(Y(box), kRestHeight, 0.02f) << name;
        takeAway(floor);
        t.Seconds(1.0);
        // The limit is y = 0. When the floor is lowered by 2 the box comes to rest on it at about
        // -1, and in the other two cases nothing stops its fall.
        EXPECT_LT(Y(box), kRestHeight - 1.0f) << name;
        // Floor and box are built anew for each row. The extra frame lets their removal finish
        // before the next pair is placed in the same spot.
        scene.Destroy(floor);
        scene.Destroy(box);
        t.Frames(1);
    }
}

// Rows without an expected name leave the distance unused.
struct RayCase {
    const char* name;
    glm::vec3 origin;
    glm::vec3 direction;
    int layer;
    const char* expected;  // nullptr: no hit
    float distance;
};

TEST_F(PhysicsTest, RaycastHitsTheNearestColliderOnItsLayer) {
    // Along +x: a (layer 1) at 5, b (layer 2) at 10, c (layer 1) at 15, each 1 m.
    StaticBox("a", {5, 0, 0}, glm::vec3(1.0f), 1);
    StaticBox("b", {10, 0, 0}, glm::vec3(1.0f), 2);
    StaticBox("c", {15, 0, 0}, glm::vec3(1.0f), 1);
    StaticBox("far", {0, 0, 9000}, glm::vec3(2.0f), 4);
    // Distances run to the near face: the box at 5 is 1 m wide, so it is hit at 4.5. They do not
    // depend on the length of the direction, and a vector of length 0.001 still gives 9.5. A ray
    // that starts inside a box ignores that box and goes on to the next, whose face at 14.5 is 9.5
    // away from 5.
    const std::vector<RayCase> cases{
        {"nearest on layer 1", {0, 0, 0}, {1, 0, 0}, 1, "a", 4.5f},
        {"skips other layers", {0, 0, 0}, {1, 0, 0}, 2, "b", 9.5f},
        {"direction need not be unit", {0, 0, 0}, {0.001f, 0, 0}, 2, "b", 9.5f},
        {"from between the boxes", {7, 0, 0}, {1, 0, 0}, 1, "c", 7.5f},
        {"backwards", {20, 0, 0}, {-1, 0, 0}, 1, "c", 4.5f},
        {"starting just short of a face", {4.49f, 0, 0}, {1, 0, 0}, 1, "a", 0.01f},
        {"starting inside a box passes it", {5, 0, 0}, {1, 0, 0}, 1, "c", 9.5f},
        {"no collider on that layer", {0, 0, 0}, {1, 0, 0}, 3, nullptr, 0},
        {"pointing away", {0, 0, 0}, {-1, 0, 0}, 1, nullptr, 0},
        {"passes beside", {0, 2, 0}, {1, 0, 0}, 1, nullptr, 0},
        {"long way off", {0, 0, 0}, {0, 0, 1}, 4, "far", 8999.0f},
        {"zero direction", {0, 0, 0}, {0, 0, 0}, 1, nullptr, 0},
        {"not a number", {0, 0, 0}, {std::nanf(""), 0, 0}, 1, nullptr, 0},
    };
    for (const RayCase& c : cases) {
        const auto hit = physics.Raycast(c.origin, c.direction, c.layer);
        if (c.expected == nullptr) {
            EXPECT_FALSE(hit) << c.name;
            continue;
        }
        ASSERT_TRUE(hit) << c.name;
        EXPECT_EQ(hit->object->Name(), c.expected) << c.name;
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f) << c.name;
        // Only rows that expect a hit get this far, so the zero and not-a-number directions are
        // not normalised here.
        const glm::vec3 along = c.origin + glm::normalize(c.direction) * c.distance;
        EXPECT_LT(glm::distance(hit->point, along), 1e-3f) << c.name;
    }
}

TEST_F(PhysicsTest, RaycastMissesInactiveObjectsAndTemplates) {
    SceneObject& parent = scene.CreateObject("parent");
    SceneObject& tile = StaticBox("tile", {0, 0, 0}, glm::vec3(1.0f), kTileLayer);
    tile.SetParent(&parent);
    // The template's box lies on the same layer and in line with the ray, 3 m behind the tile. If
    // templates had bodies in the world, the ray would hit this one as soon as the tile is gone.
    t.engine.GetTemplates().Register("Things/Crate", [](SceneObject& root) {
        root.SetLayer(kTileLayer);
        root.GetTransform().SetLocalPosition({0, 0, -3});
        root.AddComponent<BoxCollider>();
        root.AddComponent<RigidBody>();
    });
    ASSERT_NE(t.engine.GetTemplates().Find("Things/Crate"), nullptr);
    t.Frames(1);
    EXPECT_EQ(physics.BodyCount(), 1u);
    EXPECT_TRUE(Hits({0, 0, 5}, {0, 0, -1}, kTileLayer, tile));

    // The second step first turns the tile itself back on, so that only the inactive parent can
    // hide it.
    const std::vector<std::pair<const char*, std::function<void()>>> steps{
        {"object inactive", [&] { tile.SetActive(false); }},
        {"parent inactive",
         [&] {
             tile.SetActive(true);
             parent.SetActive(false);
         }},
    };
    for (const auto& [name, deactivate] : steps) {
        deactivate();
        // Checked once before any frame has run and once after, because a ray must not find an
        // object that was switched off earlier in the same frame.
        EXPECT_FALSE(physics.Raycast({0, 0, 5}, {0, 0, -1}, kTileLayer)) << name << ", same frame";
        t.Frames(1);
        EXPECT_FALSE(physics.Raycast({0, 0, 5}, {0, 0, -1}, kTileLayer)) << name;
        EXPECT_EQ(physics.BodyCount(), 0u) << name;
    }
    // Turning the parent back on is enough to bring the tile back, and no frame is needed in
    // between.
    parent.SetActive(true);
    EXPECT_TRUE(Hits({0, 0, 5}, {0, 0, -1}, kTileLayer, tile));
}

TEST_F(PhysicsTest, DisabledColliderLeavesTheWorldUntilEnabledAgain) {
    SceneObject& tile = StaticBox("tile", {0, 0, 0}, glm::vec3(1.0f), kTileLayer);
    BoxCollider& collider = *tile.GetComponent<BoxCollider>();
    // This test runs no frames at all, so every change has to reach the very next ray.
    collider.SetEnabled(false);
    EXPECT_FALSE(physics.Raycast({0, 5, 0}, {0, -1, 0}, kTileLayer));
    collider.SetEnabled(true);
    EXPECT_TRUE(Hits({0, 5, 0}, {0, -1, 0}, kTileLayer, tile));
    // The box is in the object's frame: its centre and size follow scale.
    collider.center = {0.0f, 1.0f, 0.0f};
    tile.GetTransform().SetLocalScale({1.0f, 2.0f, 1.0f});
    const auto hit = physics.Raycast({0, 5, 0}, {0, -1, 0}, kTileLayer);
    ASSERT_TRUE(hit);
    // The scale of 2 in y puts the centre at 2 and makes the half height 1, so the top is at 3.
    EXPECT_NEAR(hit->point.y, 3.0f, 1e-4f);
}

TEST_F(PhysicsTest, StepsWholeFixedStepsAndCarriesTheRest) {
    struct StepCase {
        double frameTime;
        int frames;
        int steps;
    };
    // The expected count is the total time in sixtieths of a second, rounded down. Three frames of
    // 1/120 make one and a half steps, so one runs; two frames of 0.025 make exactly three, which
    // needs the rest of the first frame to be carried over.
    const std::vector<StepCase> cases{
        {1.0 / 60.0, 3, 3}, {1.0 / 120.0, 4, 2}, {1.0 / 120.0, 3, 1},
        {1.0 / 30.0, 2, 4}, {0.025, 2, 3},       {0.0, 5, 0},
    };
    for (const StepCase& c : cases) {
        test::TestEngine fresh;
        SceneObject& box = fresh.GetScene().CreateObject("box");
        box.AddComponent<BoxCollider>();
        RigidBody& body = box.AddComponent<RigidBody>();
        // Without damping the speed grows by the same amount in each step, so it can be used to
        // count the steps.
        body.linearDamping = 0.0f;
        fresh.Frames(c.frames, c.frameTime);
        EXPECT_NEAR(body.Velocity().y, Physics::kGravity * c.steps / 60.0f, 1e-4f)
            << c.frames << " frames of " << c.frameTime;
    }
}

TEST_F(PhysicsTest, BodyWithoutGravityOrWithABadMassStillWorks) {
    SceneObject& floating = DynamicBox("floating", {0, 5, 0});
    RigidBody& still = *floating.GetComponent<RigidBody>();
    still.useGravity = false;
    still.SetVelocity({1, 0, 0});
    // A velocity that has been set can be read back at once, before any frame.
    EXPECT_EQ(still.Velocity(), glm::vec3(1, 0, 0));
    SceneObject& weightless = DynamicBox("weightless", {5, 5, 0});
    // A mass of zero must not stop the body from falling: with no floor here it drops from 5 to
    // below 1 within the second.
    weightless.GetComponent<RigidBody>()->mass = 0.0f;
    t.Seconds(1.0);
    EXPECT_NEAR(Y(floating), 5.0f, 1e-4f);
    EXPECT_NEAR(floating.GetTransform().WorldPosition().x, 1.0f, 0.06f);  // damping
    EXPECT_LT(Y(weightless), 1.0f);
    int warnings = 0;
    for (const auto& line : t.console.Captured()) {
        // Counts only warnings that name this object. There must be exactly one, not one for each
        // step.
        if (line.channel == ConsoleChannel::Warning &&
            line.text.find("weightless") != std::string::npos) {
            ++warnings;
        }
    }
    EXPECT_EQ(warnings, 1);
}

// A few boxes tumbling onto each other; returns every coordinate.
std::vector<float> TumblingBoxes() {
    // Each call builds an engine of its own, so the second run cannot inherit anything from the
    // first.
    test::TestEngine run;
    Scene& scene = run.GetScene();
    SceneObject& floor = scene.CreateObject("floor");
    floor.AddComponent<BoxCollider>().size = {10, 1, 10};
    std::vector<SceneObject*> boxes;
    for (int i = 0; i < 6; ++i) {
        SceneObject& box = scene.CreateObject("box" + std::to_string(i));
        // The offsets in x and z repeat every three and every two boxes, so the boxes land off
        // centre and topple. Box 4, for example, starts at x = 0.3, y = 5.9 and z = 0.
        box.GetTransform().SetLocalPosition(
            {0.3f * static_cast<float>(i % 3), 1.5f + 1.1f * i, 0.2f * static_cast<float>(i % 2)});
        box.GetTransform().SetLocalRotation(
            glm::angleAxis(0.3f * static_cast<float>(i), glm::normalize(glm::vec3(1, 2, 3))));
        box.AddComponent<BoxCollider>().size = {1.0f, 0.6f, 0.8f};
        box.AddComponent<RigidBody>();
        boxes.push_back(&box);
    }
    run.Seconds(3.0);
    std::vector<float> out;
    for (const SceneObject* box : boxes) {
        const glm::vec3 p = box->GetTransform().WorldPosition();
        const glm::quat q = box->GetTransform().WorldRotation();
        // Seven numbers for each box, position first and then rotation, which makes 42 for the six
        // boxes.
        out.insert(out.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
    }
    return out;
}

TEST(PhysicsDeterminismTest, IdenticalRunsGiveBitIdenticalPlacements) {
    const std::vector<float> first = TumblingBoxes();
    const std::vector<float> second = TumblingBoxes();
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        // Compares the floats exactly, with no tolerance, since the smallest difference between
        // the runs counts as a failure.
        EXPECT_EQ(first[i], second[i]) << "coordinate " << i;
    }
    // The boxes did move and tumble: the comparison is not between two still scenes.
    EXPECT_LT(first[1], 1.5f + 1.1f * 0);
}

}  // namespace
}  // namespace pz

/*
 * Exercises the scene's object tree: cloning with handles redirected into the copy, templates
 * built on demand, destruction put off to the end of a frame, reparenting, activity and component
 * search. Linker carries one handle of each sort and counts its OnDestroy calls, while Stubborn
 * leaves its handles as copied to provoke stray references. Tests make objects through the scene,
 * act on them, and step the engine with t.Frames where a result is due only after a frame. Once an
 * object may be gone they ask a Ref or an outside counter, since a plain C++ reference would then
 * dangle.
 */
#include <map>
#include <string>

#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "platform/scene/CloneMap.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Templates.h"
#include "support/TestEngine.h"

namespace pz {
namespace {

// A component with handles inside and outside its own tree.
class Linker : public Component {
    PZ_COMPONENT(Linker)

  public:
    // The tests aim these four at targets inside or outside the cloned tree, so both outcomes are
    // covered for single handles and for a list.
    Ref<SceneObject> child;
    Ref<Linker> sibling;
    Ref<SceneObject> outside;
    std::vector<Ref<SceneObject>> list;
    int destroyed = 0;
    // Points to a counter owned by the test, because the component itself is gone by the time the
    // count is read. Null means nobody is counting.
    int* destroyCounter = nullptr;

    void VisitReferences(ReferenceVisitor& visitor) override;
    void OnDestroy() override {
        if (destroyCounter != nullptr) {
            ++*destroyCounter;
        }
    }
};

// Names the handle fields for VisitReferences. The stray reports use these names, as in
// Stubborn.sibling, so renaming a field changes the texts a test expects.
PZ_REFERENCES(Linker, Component, child, sibling, outside, list)

// Redirects nothing: a hand-written Remap that forgot the list.
class Stubborn : public Linker {
    PZ_COMPONENT(Stubborn)

  public:
    // The fields are still listed through Linker, but a clone's handles stay as they were copied,
    // so those into the source tree go on pointing at the source.
    void Remap(const CloneMap&) override {}
};

// Turns each finding into one line such as "Stubborn.list on Crate/Part". The order is kept, so a
// comparison with a vector checks the order of the findings too.
std::vector<std::string> Described(const std::vector<StrayReference>& strays) {
    std::vector<std::string> lines;
    for (const StrayReference& stray : strays) {
        lines.push_back(stray.component + "." + stray.field + " on " + stray.object);
    }
    return lines;
}

// The three axes are compared separately, each with an absolute tolerance of 1e-5, which leaves
// room for rounding only at small coordinates like those used here.
bool Near(const glm::vec3& a, const glm::vec3& b) {
    return glm::all(glm::epsilonEqual(a, b, 1e-5f));
}

class SceneTest : public ::testing::Test {
  protected:
    test::TestEngine t;
    // Bound to the engine's scene, so t has to be declared above it: members are initialised in
    // order of declaration.
    Scene& scene = t.GetScene();
};

TEST_F(SceneTest, CloneRedirectsHandlesInsideTheTreeAndKeepsOutsideOnes) {
    SceneObject& outside = scene.CreateObject("outside");
    SceneObject& liveParent = scene.CreateObject("parent");
    SceneObject& source = scene.CreateObject("Source");
    SceneObject& sourceChild = scene.CreateObject("Child", &source);
    Linker& a = source.AddComponent<Linker>();
    Linker& b = sourceChild.AddComponent<Linker>();
    a.child = &sourceChild;
    a.sibling = &b;
    a.outside = &outside;
    // One entry inside the tree and one outside, so the list must be redirected entry by entry and
    // not as a whole.
    a.list = {Ref<SceneObject>(&sourceChild), Ref<SceneObject>(&outside)};

    SceneObject& copy = scene.Instantiate(source, &liveParent, false);
    Linker* ca = copy.GetComponent<Linker>();
    ASSERT_NE(ca, nullptr);
    EXPECT_EQ(copy.Name(), "Source(Clone)");
    EXPECT_EQ(copy.Parent(), &liveParent);
    ASSERT_EQ(copy.ChildCount(), 1u);
    EXPECT_EQ(ca->child.Get(), &copy.Child(0));
    EXPECT_EQ(ca->sibling.Get(), copy.Child(0).GetComponent<Linker>());
    EXPECT_EQ(ca->outside.Get(), &outside);
    EXPECT_EQ(ca->list[0].Get(), &copy.Child(0));
    EXPECT_EQ(ca->list[1].Get(), &outside);
    EXPECT_EQ(copy.Child(0).Name(), "Child");  // only the root is renamed
}

TEST_F(SceneTest, StrayReferencesAreTheListedHandlesACloneKeepsInItsTemplate) {
    SceneObject& outside = scene.CreateObject("outside");
    t.engine.GetTemplates().Register("Things/Crate", [&](SceneObject& root) {
        SceneObject& part = scene.CreateObject("Part", &root);
        Linker& sound = root.AddComponent<Linker>();
        // Points inside the tree too, but Linker redirects it when cloned, so it must not show up
        // in the report.
        sound.child = &part;
        sound.outside = &outside;
        Stubborn& stubborn = part.AddComponent<Stubborn>();
        stubborn.sibling = &sound;
        stubborn.outside = &outside;  // outside the tree: never a stray
        // Only the second entry leads back into the template, yet it is enough to have the field
        // reported, and once.
        stubborn.list = {Ref<SceneObject>(&outside), Ref<SceneObject>(&root)};
    });
    // Get builds the template on this first request. The counts are taken afterwards, so that they
    // measure only what FindStrayReferences leaves behind.
    SceneObject& crate = t.engine.GetTemplates().Get("Things/Crate");
    const std::size_t live = scene.LiveObjectCount();
    const std::size_t registered = scene.Registry().LiveCount();

    EXPECT_EQ(Described(scene.FindStrayReferences(crate)),
              (std::vector<std::string>{"Stubborn.sibling on Crate/Part",
                                        "Stubborn.list on Crate/Part"}));
    // The copy it looked at is gone again and never was part of the scene.
    EXPECT_EQ(scene.LiveObjectCount(), live);
    EXPECT_EQ(scene.Registry().LiveCount(), registered);
}

TEST_F(SceneTest, TemplatesAreBuiltOnceAndClonedByPath) {
    int builds = 0;
    t.engine.GetTemplates().Register("Things/Crate", [&](SceneObject& root) {
        ++builds;
        root.GetTransform().SetLocalPosition({1, 2, 3});
        root.AddComponent<Linker>();
    });
    SceneObject* templ = t.engine.GetTemplates().Find("Things/Crate");
    ASSERT_NE(templ, nullptr);
    EXPECT_EQ(templ->Name(), "Crate");
    EXPECT_FALSE(templ->IsLive());
    EXPECT_EQ(scene.Find("Crate"), nullptr);  // not part of the running scene
    SceneObject& parent = scene.CreateObject("parent");
    parent.GetTransform().SetLocalPosition({10, 0, 0});
    // With false the template's position counts as local to the parent: (10, 0, 0) + (1, 2, 3)
    // gives (11, 2, 3). With true it is kept as the world position, so the parent's offset has no
    // effect.
    SceneObject& local = scene.Instantiate(*templ, &parent, false);
    SceneObject& world = scene.Instantiate(*templ, &parent, true);
    EXPECT_TRUE(Near(local.GetTransform().WorldPosition(), {11, 2, 3}));
    EXPECT_TRUE(Near(world.GetTransform().WorldPosition(), {1, 2, 3}));
    EXPECT_EQ(t.engine.GetTemplates().Find("Things/Crate"), templ);
    EXPECT_EQ(builds, 1);
    // An unknown path is an ordinary answer for Find, which returns null, but an error for Get,
    // which throws.
    EXPECT_EQ(t.engine.GetTemplates().Find("Nope"), nullptr);
    EXPECT_THROW(t.engine.GetTemplates().Get("Nope"), std::runtime_error);
}

TEST_F(SceneTest, BuildAllBuildsEachTemplateOnceAheadOfItsFirstUse) {
    Templates& templates = t.engine.GetTemplates();
    std::map<std::string, int> builds;
    templates.Register("Things/Crate", [&](SceneObject&) { ++builds["Crate"]; });
    // One template cloning another while it is built, one registering a
    // further template as it is built: both must still be built once.
    templates.Register("Things/Stack", [&](SceneObject& root) {
        ++builds["Stack"];
        scene.Instantiate(templates.Get("Things/Crate"), &root, false);
    });
    templates.Register("Things/Late", [&](SceneObject&) {
        ++builds["Late"];
        templates.Register("Things/Later", [&](SceneObject&) { ++builds["Later"]; });
    });
    // Crate, Stack and Late make three. Crate counts once although Stack also asks for it, and
    // Later, registered during this pass, is left for the next call.
    EXPECT_EQ(templates.BuildAll(), 3u);
    EXPECT_EQ(templates.BuildAll(), 1u);  // the one registered while building
    EXPECT_EQ(templates.BuildAll(), 0u);
    SceneObject* crate = templates.Find("Things/Crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(templates.Find("Things/Crate"), crate);
    EXPECT_EQ(builds,
              (std::map<std::string, int>{{"Crate", 1}, {"Stack", 1}, {"Late", 1}, {"Later", 1}}));
    EXPECT_EQ(templates.BuiltCount(), templates.RegisteredCount());
}

TEST_F(SceneTest, DestructionWaitsForTheEndOfTheFrameAndTakesTheSubtree) {
    int destroyed = 0;
    SceneObject& parent = scene.CreateObject("parent");
    SceneObject& child = scene.CreateObject("child", &parent);
    parent.AddComponent<Linker>().destroyCounter = &destroyed;
    child.AddComponent<Linker>().destroyCounter = &destroyed;
    Ref<SceneObject> parentRef(parent);
    Ref<SceneObject> childRef(child);
    // Only the parent is named; the child has to go with it, and the count of 2 below shows that
    // both components heard of it.
    scene.Destroy(parent);
    EXPECT_TRUE(parentRef);  // still there during the frame
    EXPECT_EQ(scene.Find("child"), &child);
    t.Frames(1);
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(scene.Find("child"), nullptr);
}

TEST_F(SceneTest, DestroyedComponentLeavesItsObjectAtTheEndOfTheFrame) {
    int destroyed = 0;
    SceneObject& object = scene.CreateObject("object");
    Linker& doomed = object.AddComponent<Linker>();
    doomed.destroyCounter = &destroyed;
    Linker& kept = object.AddComponent<Linker>();
    Ref<Component> doomedRef(doomed);
    Ref<Linker> keptRef(kept);
    scene.DestroyComponent(doomed);
    scene.DestroyComponent(doomed);  // asking twice changes nothing
    EXPECT_TRUE(doomedRef);          // still there during the frame
    EXPECT_EQ(object.Components().size(), 2u);
    t.Frames(1);
    EXPECT_FALSE(doomedRef);
    EXPECT_EQ(destroyed, 1);
    ASSERT_EQ(object.Components().size(), 1u);
    // The doomed component was added first, so this lookup can reach the kept one only after the
    // other has left the list.
    EXPECT_EQ(object.GetComponent<Linker>(), &kept);
    EXPECT_EQ(keptRef.Get(), &kept);
    EXPECT_EQ(scene.Find("object"), &object);
}

TEST_F(SceneTest, ComponentDestroyedAlongWithItsObjectHearsOnDestroyOnce) {
    int destroyed = 0;
    SceneObject& object = scene.CreateObject("object");
    Linker& part = object.AddComponent<Linker>();
    part.destroyCounter = &destroyed;
    Ref<SceneObject> objectRef(object);
    // Tries both orders: the object before its component, then the component before its object.
    // Together with the pair after the loop that makes three components, so a total of 3 means
    // none was told twice.
    for (int order = 0; order < 2; ++order) {
        SceneObject& other = scene.CreateObject("other");
        Linker& otherPart = other.AddComponent<Linker>();
        otherPart.destroyCounter = &destroyed;
        if (order == 0) {
            scene.Destroy(other);
            scene.DestroyComponent(otherPart);
        } else {
            scene.DestroyComponent(otherPart);
            scene.Destroy(other);
        }
    }
    scene.DestroyComponent(part);
    scene.Destroy(object);
    t.Frames(1);
    EXPECT_FALSE(objectRef);
    EXPECT_EQ(destroyed, 3);
}

TEST_F(SceneTest, DelayedDestructionHappensInTheFrameTheDelayRunsOut) {
    t.Frames(1);
    SceneObject& popup = scene.CreateObject("popup");
    Ref<SceneObject> ref(popup);
    scene.Destroy(popup, 4.0);
    // 239 frames are about 3.98 s, just short of the delay.
    t.Frames(239);
    EXPECT_TRUE(ref);
    t.Frames(1);  // 240 frames = 4 s at 60 Hz
    EXPECT_FALSE(ref);
}

TEST_F(SceneTest, HandleToARecycledSlotStaysAbsent) {
    SceneObject& first = scene.CreateObject("first");
    Ref<SceneObject> stale(first);
    scene.Destroy(first);
    t.Frames(1);
    SceneObject& second = scene.CreateObject("second");  // reuses the slot
    EXPECT_EQ(stale.Get(), nullptr);
    // IsSet tells a handle that once had a target from one that never did, even when Get finds
    // nothing. The new object in the slot must not revive it.
    EXPECT_TRUE(stale.IsSet());
    EXPECT_EQ(Ref<SceneObject>(second).Get(), &second);
}

TEST_F(SceneTest, ReparentingKeepsWorldOrLocalPlacement) {
    SceneObject& a = scene.CreateObject("a");
    SceneObject& b = scene.CreateObject("b");
    b.GetTransform().SetLocalPosition({5, 0, 0});
    b.GetTransform().SetLocalScale({2, 2, 2});
    SceneObject& item = scene.CreateObject("item", &a);
    item.GetTransform().SetLocalPosition({1, 1, 1});
    // Keeping the world placement under b, at x = 5 with scale 2, makes the local position ((1 -
    // 5) / 2, 1 / 2, 1 / 2) = (-2, 0.5, 0.5) and the local scale 0.5.
    item.SetParent(&b, true);
    EXPECT_TRUE(Near(item.GetTransform().WorldPosition(), {1, 1, 1}));
    EXPECT_TRUE(Near(item.GetTransform().LossyScale(), {1, 1, 1}));
    // Now the local values are kept instead. As a sits at the origin unscaled, (-2, 0.5, 0.5)
    // becomes the world position as well.
    item.SetParent(&a, false);
    EXPECT_TRUE(Near(item.GetTransform().WorldPosition(), {-2, 0.5f, 0.5f}));
    item.SetParent(nullptr, true);
    EXPECT_EQ(item.Parent(), nullptr);
    EXPECT_TRUE(Near(item.GetTransform().WorldPosition(), {-2, 0.5f, 0.5f}));
    EXPECT_EQ(a.ChildCount(), 0u);
}

TEST_F(SceneTest, InactiveParentMakesTheSubtreeInactive) {
    SceneObject& parent = scene.CreateObject("parent");
    SceneObject& child = scene.CreateObject("child", &parent);
    parent.SetActive(false);
    // The child's own flag is untouched, which is why switching the parent back on is enough to
    // make it active again.
    EXPECT_TRUE(child.ActiveSelf());
    EXPECT_FALSE(child.ActiveInHierarchy());
    parent.SetActive(true);
    EXPECT_TRUE(child.ActiveInHierarchy());
}

TEST_F(SceneTest, FindsTheFirstComponentInTheObjectOrItsDescendants) {
    SceneObject& root = scene.CreateObject("root");
    SceneObject& mid = scene.CreateObject("mid", &root);
    SceneObject& leaf = scene.CreateObject("leaf", &mid);
    Linker& deep = leaf.AddComponent<Linker>();
    mid.SetActive(false);  // inactive descendants count too
    EXPECT_EQ(root.GetComponentInChildren<Linker>(), &deep);
    Linker& own = root.AddComponent<Linker>();
    // The object's own component wins over the deeper one, although it was added later.
    EXPECT_EQ(root.GetComponentInChildren<Linker>(), &own);
}

}  // namespace
}  // namespace pz

/*
 * Tries the wiring check on two kinds of input: the real start scene, which must give no fault,
 * and a small template in which a table plants one fault per case. Both share a fixture that lends
 * its store and console to the static GameState and Logger for the length of a test. A planted
 * case registers the events first, builds the event manager, registers and builds the template,
 * and then compares the check's answer with the expected line. Texts are compared whole, so a
 * reworded message in the check has to be carried into the table here.
 */
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/GameEvents.h"
#include "content/StartScene.h"
#include "content/WiringCheck.h"
#include "core/Entity.h"
#include "core/GameEvent.h"
#include "core/GameState.h"
#include "core/Logger.h"
#include "platform/scene/CloneMap.h"
#include "platform/store/KeyValueStore.h"
#include "support/TestEngine.h"
#include "ui/UIButton.h"

namespace pz {
namespace {

// An entity with one handler, for OnNewGame.
class Probe : public Entity {
    PZ_ENTITY(Probe)

  protected:
    const HandlerTable& Handlers() const override {
        // Built on the first call and shared by all Probes. OnNewGame is its one entry, which is
        // what leaves OnPauseGame without a handler in the case below.
        static const HandlerTable table =
            HandlerTable::Of<Probe>({{"OnNewGame", &Probe::OnNewGame}});
        return table;
    }

  private:
    void OnNewGame() {}
};

// Lists its handle, but a hand-written redirection of its own forgets it:
// a clone would keep steering the template's part.
class Forgetful : public Component {
    PZ_COMPONENT(Forgetful)

  public:
    Ref<SceneObject> part;
    // Off by default, so that the other planted cases add no line about this component.
    bool forgets = false;

    void VisitReferences(ReferenceVisitor& visitor) override;
    // Skipping the base call leaves part as it was, still aimed at the template's own button
    // object.
    void Remap(const CloneMap& map) override {
        if (!forgets) {
            Component::Remap(map);
        }
    }
};

PZ_REFERENCES(Forgetful, Component, part)

std::vector<std::string> ErrorLines(const Console& console) {
    std::vector<std::string> lines;
    // Other channels are passed over, so ordinary start-up messages cannot upset the exact
    // comparisons; console order is kept.
    for (const Console::Line& line : console.Captured()) {
        if (line.channel == ConsoleChannel::Error) {
            lines.push_back(line.text);
        }
    }
    return lines;
}

class WiringCheckTest : public ::testing::Test {
  protected:
    // GameState and Logger hold on to these addresses beyond the call, so TearDown has to set both
    // back to null before the members go. PlantedFaultTest inherits the pair and needs no set-up
    // of its own.
    void SetUp() override {
        GameState::Attach(&store);
        Logger::SetConsole(&t.console);
    }
    void TearDown() override {
        GameState::Attach(nullptr);
        Logger::SetConsole(nullptr);
    }

    test::TestEngine t;
    KeyValueStore store;
};

TEST_F(WiringCheckTest, EveryTemplateOfTheStartSceneIsWiredSoundly) {
    StartScene::RegisterContent(t.engine, std::string("en"));
    StartScene::Build(t.engine);
    // A check over an empty registry would find no fault and prove nothing, so the test stops here
    // unless more than ten templates are there.
    ASSERT_GT(t.engine.GetTemplates().RegisteredCount(), 10u);
    EXPECT_EQ(WiringCheck::Faults(t.engine), std::vector<std::string>{});
    // The start-up itself said nothing either.
    EXPECT_EQ(ErrorLines(t.console), std::vector<std::string>{});
}

// A small template "Probe" (a Probe listening to OnNewGame, a button raising
// OnClickNewGame, a Forgetful pointing at the button) in a scene with the
// event manager; each case plants one fault in it.
struct PlantedFault {
    // Also becomes the test's name in GoogleTest, so it must be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    // Called inside the template's builder, once all parts exist and are wired soundly.
    std::function<void(Probe&, UIButton&, Forgetful&, GameEventManager&, Assets&)> plant;
    std::string line;  // the one ERROR line expected; empty: none
};

// "None" is the control: the untouched template must give no line, so a line in another case comes
// from its plant.
const PlantedFault kFaults[] = {
    {"None", [](Probe&, UIButton&, Forgetful&, GameEventManager&, Assets&) {}, ""},
    {"MisspeltListenedEvent",
     [](Probe& probe, UIButton&, Forgetful&, GameEventManager&, Assets& assets) {
         // The good name stays beside the bad one, so the check has to pick out the faulty entry
         // and not condemn the whole list.
         probe.listeningEvents = GameEvents::List(assets, {"OnNewGame", "OnNewGaem"});
     },
     "template \"Probe\": Probe on \"Probe\" listens to \"OnNewGaem\", which is no game event"},
    {"ListenedEventWithoutHandler",
     [](Probe& probe, UIButton&, Forgetful&, GameEventManager&, Assets& assets) {
         // Unlike the misspelt name, OnPauseGame is a real event; what it lacks is an entry in
         // Probe's handler table, and the message differs accordingly.
         probe.listeningEvents = GameEvents::List(assets, {"OnNewGame", "OnPauseGame"});
     },
     "template \"Probe\": Probe on \"Probe\" listens to \"OnPauseGame\" but has no handler for it"},
    {"MisspeltClickEvent",
     [](Probe&, UIButton& button, Forgetful&, GameEventManager&, Assets& assets) {
         button.clickEvents = GameEvents::List(assets, {"OnClickNewGame", "OnClickNwGame"});
     },
     "template \"Probe\": UIButton on \"Probe/Button\" raises \"OnClickNwGame\", which is no "
     "game event"},
    {"ReferenceLeftInTheTemplate",
     [](Probe&, UIButton&, Forgetful& forgetful, GameEventManager&, Assets&) {
         forgetful.forgets = true;
     },
     "template \"Probe\": Forgetful.part on \"Probe/Holder\" still points into the template after "
     "cloning"},
    {"ManagerFieldWithoutItsEvent",
     [](Probe&, UIButton&, Forgetful&, GameEventManager& manager, Assets& assets) {
         // The field holds a genuine event, just the wrong one, so a mere test for null would miss
         // it.
         manager.OnFireworkStop = GameEvents::Get(assets, "OnFireworkCreated");
     },
     "GameEventManager: field \"OnFireworkStop\" does not hold the event \"OnFireworkStop\""},
};

// GoogleTest finds this by argument lookup and prints the case's name in place of its raw bytes.
void PrintTo(const PlantedFault& fault, std::ostream* out) {
    *out << fault.name;
}

class PlantedFaultTest : public WiringCheckTest,
                         public ::testing::WithParamInterface<PlantedFault> {};

TEST_P(PlantedFaultTest, GivesOneErrorLineNamingItAndFailsTheCheck) {
    Assets& assets = t.engine.GetAssets();
    // Has to come before the List and Get calls, which look the events up by name in these assets.
    GameEvents::Register(assets);
    GameEventManager& manager = StartScene::BuildEventManager(t.engine);
    const PlantedFault& fault = GetParam();
    // The builder captures locals by reference, so it must not run after this test body has
    // returned.
    t.engine.GetTemplates().Register("Probe", [&](SceneObject& root) {
        Probe& probe = root.AddComponent<Probe>();
        probe.listeningEvents = GameEvents::List(assets, {"OnNewGame"});
        SceneObject& buttonObject = t.GetScene().CreateObject("Button", &root);
        UIButton& button = buttonObject.AddComponent<UIButton>();
        button.clickEvents = GameEvents::List(assets, {"OnClickNewGame"});
        Forgetful& forgetful = t.GetScene().CreateObject("Holder", &root).AddComponent<Forgetful>();
        forgetful.part = &buttonObject;
        // Comes last because a plant overwrites the sound values set above; any earlier and they
        // would undo it.
        fault.plant(probe, button, forgetful, manager, assets);
    });
    t.engine.GetTemplates().BuildAll();
    // Drops whatever the building wrote, so that the last comparison sees the check's own lines.
    t.console.ClearCaptured();

    const std::vector<std::string> expected =
        fault.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{fault.line};
    EXPECT_EQ(WiringCheck::Faults(t.engine), expected);
    // The console is read after both calls and must hold each line once, so Faults and Report may
    // not both print it.
    EXPECT_EQ(WiringCheck::Report(t.engine), expected.size());
    EXPECT_EQ(ErrorLines(t.console), expected);
}

INSTANTIATE_TEST_SUITE_P(Wiring, PlantedFaultTest, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pz

/*
 * Tests how events reach entities, and how the logger filters by level. A Recorder binds its
 * handlers to events in Init and writes each call into a log shared by the fixture, so one list of
 * strings shows who was called and in what order. Hooks run from inside a handler let a test
 * change the listeners while a dispatch is under way. The fixture puts the event manager into the
 * scene before it makes a Recorder, and resets the static Logger's console after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Entity.h"
#include "core/GameEvent.h"
#include "core/GameEventListener.h"
#include "support/TestEngine.h"

namespace pz {
namespace {

// An entity that records its calls; handlers are private, as in the game.
class Recorder : public Entity {
    PZ_ENTITY(Recorder)

  public:
    std::string tag;
    // Not owned. It stays null until Make sets it, so a Recorder added by hand must not have its
    // handlers called.
    std::vector<std::string>* log = nullptr;
    // Runs after the ping has been logged, so the entry is there even if the hook unbinds its own
    // Recorder.
    std::function<void(Recorder&)> onPing;

    // Public and named like an event: must never be bound.
    void OnPublicLookalike() { log->push_back(tag + ":public"); }

  protected:
    const HandlerTable& Handlers() const override {
        // Keys are event names, matched against the name a GameEvent was made with.
        // OnPublicLookalike is left out on purpose, and the table can take the private handlers
        // because it is built inside the class.
        static const HandlerTable table = HandlerTable::Of<Recorder>({
            {"OnPing", &Recorder::OnPing},
            {"OnPong", &Recorder::OnPong},
        });
        return table;
    }

  private:
    void OnPing() {
        log->push_back(tag + ":ping");
        if (onPing) {
            onPing(*this);
        }
    }
    void OnPong() { log->push_back(tag + ":pong"); }

  public:
    GameEventManager* EventManagerForTest() const { return EventManager(); }
    std::vector<std::unique_ptr<GameEventListener>>& Listeners() { return *listeners; }
    // Takes the listeners off their events but keeps the objects alive in the vector. That matters
    // when it runs from within a listener's own call.
    void Unbind() {
        for (auto& listener : *listeners) {
            listener->Event().UnregisterListener(*listener);
        }
    }
};

class EventTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Logger::SetConsole(&t.console);
        // The lowest threshold, so that the tests which read the captured lines get all messages.
        Logger::SetLogLevel(LogLevel::FINEST);
        SceneObject& managerObject = t.GetScene().CreateObject("GameEventManager");
        manager = &managerObject.AddComponent<GameEventManager>();
    }
    void TearDown() override { Logger::SetConsole(nullptr); }

    // The order counts: Init binds what listeningEvents holds at that moment, so the list has to
    // be filled first.
    Recorder& Make(const std::string& tag, std::vector<GameEvent*> events) {
        SceneObject& object = t.GetScene().CreateObject(tag);
        Recorder& r = object.AddComponent<Recorder>();
        r.tag = tag;
        r.log = &log;
        r.listeningEvents = std::move(events);
        r.Init();
        return r;
    }

    test::TestEngine t;
    GameEventManager* manager = nullptr;
    GameEvent ping{"OnPing"};
    GameEvent pong{"OnPong"};
    GameEvent lookalike{"OnPublicLookalike"};
    std::vector<std::string> log;
};

TEST_F(EventTest, RaiseCallsListenersFromLastRegisteredToFirst) {
    ping.Raise();  // nobody listens: nothing happens
    Make("A", {&ping});
    Make("B", {&ping});
    Make("C", {&ping});
    ping.Raise();
    EXPECT_EQ(log, (std::vector<std::string>{"C:ping", "B:ping", "A:ping"}));
}

// The list shrinks from three to two while B is being called. A must still get its turn and C must
// not be called again; B is missing from the next raise.
TEST_F(EventTest, ListenerLeavingDuringItsOwnCallDoesNotDisturbTheRest) {
    Make("A", {&ping});
    Recorder& b = Make("B", {&ping});
    Make("C", {&ping});
    b.onPing = [](Recorder& self) { self.Unbind(); };
    ping.Raise();
    EXPECT_EQ(log, (std::vector<std::string>{"C:ping", "B:ping", "A:ping"}));
    log.clear();
    ping.Raise();
    EXPECT_EQ(log, (std::vector<std::string>{"C:ping", "A:ping"}));
}

TEST_F(EventTest, ListenerAddedDuringADispatchIsFirstCalledByTheNext) {
    Recorder& a = Make("A", {&ping});
    bool made = false;
    a.onPing = [&](Recorder&) {
        // Without this flag the second raise would add yet another Recorder.
        if (!made) {
            made = true;
            Make("late", {&ping});
        }
    };
    ping.Raise();
    EXPECT_EQ(log, (std::vector<std::string>{"A:ping"}));
    log.clear();
    ping.Raise();
    // The late one registered last, so it now comes before A.
    EXPECT_EQ(log, (std::vector<std::string>{"late:ping", "A:ping"}));
}

TEST_F(EventTest, RegisteringTwiceKeepsOneEntryAndUnknownUnregisterIsIgnored) {
    Recorder& a = Make("A", {&ping});
    GameEventListener& listener = *a.Listeners()[0];
    // The same listener object a second time, which must not lead to two calls per raise.
    ping.RegisterListener(listener);
    EXPECT_EQ(ping.Listeners().size(), 1u);
    pong.UnregisterListener(listener);
    EXPECT_EQ(pong.Listeners().size(), 0u);
    EXPECT_EQ(ping.Listeners().size(), 1u);
}

TEST_F(EventTest, BindingRules) {
    // Empty entries are skipped, unknown events ignored, public lookalikes
    // never bound, and an event listed twice runs twice.
    Recorder& a = Make("A", {nullptr, &lookalike, &pong, &ping, &ping});
    // Of the five entries the null and the lookalike drop out, leaving pong and ping twice. Each
    // ping has a listener object of its own, so the rule against registering twice does not merge
    // them.
    EXPECT_EQ(a.Listeners().size(), 3u);
    lookalike.Raise();
    ping.Raise();
    pong.Raise();
    EXPECT_EQ(log, (std::vector<std::string>{"A:ping", "A:ping", "A:pong"}));
    bool registered = false;
    for (const auto& line : t.console.Captured()) {
        // The message counts the entries as listed, 5, and not the 3 that were bound.
        registered |= line.text == "Registering 5 listening-events on object A";
    }
    EXPECT_TRUE(registered);
    EXPECT_EQ(a.EventManagerForTest(), manager);
}

TEST_F(EventTest, DestroyingAnEntityRemovesOnlyItsListeners) {
    Recorder& a = Make("A", {&ping});
    Make("B", {&ping});
    t.GetScene().Destroy(a.GetSceneObject());
    t.Frames(1);
    ping.Raise();
    EXPECT_EQ(log, (std::vector<std::string>{"B:ping"}));
}

TEST_F(EventTest, EntityDestroyedBeforeInitLogsAndUnregistersNothing) {
    SceneObject& object = t.GetScene().CreateObject("raw");
    // Added directly and not through Make, so the test never calls Init and no event is bound when
    // the entity goes.
    object.AddComponent<Recorder>();
    t.GetScene().Destroy(object);
    t.Frames(1);
    const auto& lines = t.console.Captured();
    ASSERT_FALSE(lines.empty());
    // Being the last line shows that nothing was logged about single listeners after it.
    EXPECT_EQ(lines.back().text, "Entity destroyed. Unregister events.");
}

TEST_F(EventTest, EventArgumentsAreReplacedByEachRaiser) {
    Recorder& grid = Make("grid", {&ping});
    // Stays -1 if the handler never runs, which tells that apart from a wrong argument.
    int seen = -1;
    grid.onPing = [&](Recorder&) { seen = manager->IntArg(0); };
    manager->eventArgs = std::vector<EventArg>{Ref<Component>(&grid), 40, 2};
    // Replaces the whole list: slot 0 held a component and now holds the number 3, so asking it
    // for a component gives null.
    manager->eventArgs = std::vector<EventArg>{3};
    ping.Raise();
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(manager->ComponentArg<Recorder>(0), nullptr);
}

TEST(LoggerTest, ThresholdDropsLowerLevelsAndWritesUnchanged) {
    test::TestEngine t;
    Logger::SetConsole(&t.console);
    struct Case {
        LogLevel threshold;
        LogLevel level;
        bool printed;
        ConsoleChannel channel;
    };
    // A message passes when its level equals the threshold or is more severe: INFO is dropped at
    // ERROR, WARNING passes at INFO. The channel of a dropped message is not looked at.
    const Case cases[] = {
        {LogLevel::ERROR, LogLevel::INFO, false, ConsoleChannel::Info},
        {LogLevel::ERROR, LogLevel::ERROR, true, ConsoleChannel::Error},
        {LogLevel::FINEST, LogLevel::FINEST, true, ConsoleChannel::Debug},
        {LogLevel::INFO, LogLevel::WARNING, true, ConsoleChannel::Warning},
    };
    for (const Case& c : cases) {
        t.console.ClearCaptured();
        Logger::SetLogLevel(c.threshold);
        Logger::Log("message", c.level);
        ASSERT_EQ(t.console.Captured().size(), c.printed ? 1u : 0u);
        if (c.printed) {
            EXPECT_EQ(t.console.Captured()[0].text, "message");
            EXPECT_EQ(t.console.Captured()[0].channel, c.channel);
        }
    }
    // The level is static and outlives this test, so it is put back to FINEST; the console is let
    // go before the engine that owns it.
    Logger::SetLogLevel(LogLevel::FINEST);
    Logger::SetConsole(nullptr);
}

}  // namespace
}  // namespace pz

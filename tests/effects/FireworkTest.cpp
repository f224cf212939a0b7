/*
 * Checks when a firework's children burst and when the bang of each burst follows. The fixture
 * adds a recorder that listens for OnFireworkCreated and notes the game time, while WatchBursts
 * polls the children's play counts frame by frame; the tests then compare the two series.
 * Fireworks come from the template or, for a chosen number of children, from MakeFirework.
 * Listeners have to be in place before the first bang, so the recorder is set up before any
 * firework.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "effects/AudioManager.h"
#include "effects/EffectsFixture.h"
#include "effects/Firework.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/SceneObject.h"

namespace pz {
namespace {

constexpr double kFrame = test::TestEngine::kFrameTime;

// Notes the game time of every OnFireworkCreated.
class BangRecorder : public Entity {
    PZ_ENTITY(BangRecorder)

  public:
    std::vector<double> times;

  protected:
    const HandlerTable& Handlers() const override {
        // The table is built on the first call and shared by all recorders, as it ties event names
        // to member functions and not to one object.
        static const HandlerTable table = HandlerTable::Of<BangRecorder>(
            {{"OnFireworkCreated", &BangRecorder::OnFireworkCreated}});
        return table;
    }

  private:
    void OnFireworkCreated() { times.push_back(Context().Time()); }
};

class FireworkTest : public test::EffectsFixture {
  protected:
    void SetUp() override {
        // The base SetUp comes first: it registers the content that Event looks up and creates the
        // host.
        EffectsFixture::SetUp();
        auto& recorder = t.GetScene().CreateObject("Recorder").AddComponent<BangRecorder>();
        // The event list is filled before Init, so the recorder is already listening when a test
        // begins.
        recorder.listeningEvents = {&Event("OnFireworkCreated")};
        recorder.Init();
        // Points into the recorder component, so it holds as long as that object stays in the
        // scene.
        bangs = &recorder.times;
    }

    // A firework made by hand with `children` plain bursts.
    Firework& MakeFirework(int children) {
        SceneObject& object = t.GetScene().CreateObject("Firework", &host->GetSceneObject());
        for (int i = 0; i < children; ++i) {
            // With playOnAwake off, a play count above zero can only come from the firework's own
            // timing.
            t.GetScene().CreateObject("Burst", &object).AddComponent<ParticleSystem>().playOnAwake =
                false;
        }
        auto& firework = object.AddComponent<Firework>();
        // Init sizes the firework's lists from its children, so the bursts must exist by now.
        firework.Init();
        return firework;
    }

    // The game times at which each child burst, watched for `seconds`.
    std::vector<std::vector<double>> WatchBursts(const Firework& firework, double seconds) {
        std::vector<std::vector<double>> bursts(firework.particleSystems.size());
        // Counting starts from zero, so the watch has to begin before the first burst.
        std::vector<int> counts(bursts.size(), 0);
        const double end = Now() + seconds - 1e-9;
        while (Now() < end) {
            t.Frames(1);
            for (std::size_t i = 0; i < bursts.size(); ++i) {
                const int count = firework.particleSystems[i]->PlayCount();
                // A burst shows as a raised count after the frame, so its recorded time is the end
                // of that frame. Two bursts of one child in a single frame would be noted as one,
                // hence the check.
                if (count != counts[i]) {
                    EXPECT_EQ(count, counts[i] + 1) << "child " << i << " burst twice in a frame";
                    counts[i] = count;
                    bursts[i].push_back(Now());
                }
            }
        }
        return bursts;
    }

    std::vector<double>* bangs = nullptr;
};

TEST_F(FireworkTest, InitSizesItsListsFromTheChildren) {
    Firework& firework = Create<Firework>();
    const SceneObject& object = firework.GetSceneObject();
    ASSERT_GE(object.ChildCount(), 3u) << "the template should burst in several places";
    ASSERT_EQ(firework.particleSystems.size(), object.ChildCount());
    ASSERT_EQ(firework.timeouts.size(), object.ChildCount());
    for (std::size_t i = 0; i < object.ChildCount(); ++i) {
        EXPECT_EQ(firework.particleSystems[i].Get(),
                  object.Child(i).GetComponent<ParticleSystem>());
        EXPECT_FALSE(firework.particleSystems[i]->playOnAwake) << "bursts before its time";
        // The elapsed time starts at zero, so the first burst also waits for a full timeout of 1
        // to 5 s.
        EXPECT_EQ(firework.currentTimeouts[i], 0.0f);
        EXPECT_GE(firework.timeouts[i], 1.0f);
        EXPECT_LE(firework.timeouts[i], 5.0f);
    }
}

// Each child bursts 1 to 5 s after the last time (or after creation), and
// every burst is followed by its bang 1 s later.
TEST_F(FireworkTest, ChildrenBurstAtRandomIntervalsAndEachBangFollowsOneSecondLater) {
    Firework& firework = Create<Firework>();
    const double created = Now();
    // Two intervals take at most 10 s plus a few frames, so 14 s gives each child the two bursts
    // asserted below.
    const double watched = 14.0;
    const std::vector<std::vector<double>> bursts = WatchBursts(firework, watched);
    std::vector<double> expectedBangs;
    for (std::size_t i = 0; i < bursts.size(); ++i) {
        SCOPED_TRACE("child " + std::to_string(i));
        ASSERT_GE(bursts[i].size(), 2u);
        double previous = created;
        for (const double at : bursts[i]) {
            EXPECT_GE(at - previous, 1.0);
            EXPECT_LE(at - previous, 5.0 + 2.0 * kFrame);
            previous = at;
            // A burst near the end has its bang after the watch: one at 13.5 s would sound at 14.5
            // s and must not be expected. The spared frame keeps borderline cases out.
            if (at + 1.0 <= created + watched - kFrame) {
                expectedBangs.push_back(at + 1.0);
            }
        }
    }
    // The expected times were gathered child by child, whereas the recorder holds them in the
    // order they happened. Without sorting, the pairs below would not belong together.
    std::sort(expectedBangs.begin(), expectedBangs.end());
    ASSERT_EQ(bangs->size(), expectedBangs.size());
    for (std::size_t i = 0; i < expectedBangs.size(); ++i) {
        EXPECT_NEAR((*bangs)[i], expectedBangs[i], kFrame + 1e-6) << "bang " << i;
    }
}

TEST_F(FireworkTest, WithoutChildrenNothingHappens) {
    Firework& firework = MakeFirework(0);
    EXPECT_TRUE(firework.particleSystems.empty());
    // Longer than the longest timeout plus the bang's delay, 5 + 1 = 6 s.
    t.Seconds(8.0);
    EXPECT_TRUE(bangs->empty());
}

TEST_F(FireworkTest, DestroyedWithinASecondOfABurstItStaysSilent) {
    Firework& firework = MakeFirework(1);
    const ParticleSystem& burst = *firework.particleSystems[0];
    // The frame limit keeps the test from hanging if no burst comes; the assertion after the loop
    // then fails.
    for (int frame = 0; frame < 600 && burst.PlayCount() == 0; ++frame) {
        t.Frames(1);
    }
    ASSERT_EQ(burst.PlayCount(), 1);
    // The bang is due 1 s after the burst, so at 0.9 s it is still pending. No second burst can
    // have come either, as intervals last at least 1 s.
    t.Seconds(0.9);
    // The reference burst dies with the firework and must not be read after this.
    t.GetScene().Destroy(firework.GetSceneObject());
    t.Seconds(2.0);
    EXPECT_TRUE(bangs->empty());
}

// With the sound manager the bangs play on their own short-lived objects,
// which all go within 2 s of the firework's end.
TEST_F(FireworkTest, BangsPlayOnTemporaryObjectsThatAllGoAway) {
    // Created before the firework so that it hears the first bang.
    AudioManager& manager = Create<AudioManager>();
    Firework& firework = Create<Firework>();
    std::size_t mostAtOnce = 0;
    auto temporaries = [&] {
        std::size_t count = 0;
        for (const auto& child : manager.GetSceneObject().Children()) {
            count += child->Name() == AudioManager::FireworkObjectName;
        }
        return count;
    };
    for (int frame = 0; frame < 600; ++frame) {
        t.Frames(1);
        // Sampled after each frame, since the objects are short-lived and may all be gone when the
        // loop ends.
        mostAtOnce = std::max(mostAtOnce, temporaries());
    }
    std::size_t fireworkPlays = 0;
    for (const auto& played : Audio().plays()) {
        fireworkPlays += played.clip == "firework";
    }
    // One clip per event: a bang that is swallowed or played twice breaks the equality.
    EXPECT_EQ(fireworkPlays, bangs->size());
    EXPECT_GT(mostAtOnce, 0u);
    t.GetScene().Destroy(firework.GetSceneObject());
    t.Seconds(2.0 + kFrame);
    EXPECT_EQ(temporaries(), 0u);
}

}  // namespace
}  // namespace pz

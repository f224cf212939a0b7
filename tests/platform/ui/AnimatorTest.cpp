/*
 * Plays short clips on an Animator and checks poses, events and warnings against exact frame
 * numbers. The fixture builds a small scene and runs one frame so that the animator has started; a
 * test then adds a clip, sets a trigger and steps frames. Callbacks made by Note append to a
 * shared log together with the engine's frame count, so one comparison covers both the order and
 * the timing of events. A trigger set right after the setup starts counting in frame 2, so an
 * event at T seconds is expected in frame 1 + 64 * T, rounded up, and an event at 0 in frame 2.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/scene/SceneObject.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"
#include "support/TestEngine.h"

namespace pz {
namespace {

// 1/64 s frames add up exactly, so "the frame an event is due" is unambiguous.
constexpr double kFrame = 1.0 / 64.0;

// Members are initialised in the order they are declared: the engine comes first because the
// others are made in its scene, and each parent object comes before its children. Objects and
// components are held by reference only. The tree is popup, Panel, Title, and clip paths such as
// "Panel/Title" start below the popup, which carries the animator.
class AnimatorTest : public ::testing::Test {
  protected:
    test::TestEngine t;
    SceneObject& root = t.GetScene().CreateObject("popup");
    SceneObject& panel = t.GetScene().CreateObject("Panel", &root);
    SceneObject& title = t.GetScene().CreateObject("Title", &panel);
    RectTransform& panelRect = panel.AddComponent<RectTransform>();
    UIImage& panelImage = panel.AddComponent<UIImage>();
    CanvasGroup& group = root.AddComponent<CanvasGroup>();
    UIText& titleText = title.AddComponent<UIText>();
    Animator& animator = root.AddComponent<Animator>();
    std::vector<std::string> log;

    void SetUp() override {
        root.AddComponent<Canvas>();
        // This frame is number 1, the offset behind the frame numbers in the expected logs.
        t.Frames(1, kFrame);  // the animator has started
    }
    void Frames(int n) { t.Frames(n, kFrame); }
    // Logs "name@<frame>" when fired.
    std::function<void()> Note(const std::string& name) {
        // The name is captured by value, because the argument is usually a temporary that is gone
        // by the time the event fires. The frame count is read when the callback runs, not when it
        // is made.
        return [this, name] { log.push_back(name + "@" + std::to_string(t.engine.FrameCount())); };
    }
    // Counts everything captured since the engine started, so a test that expects several warnings
    // compares against a running total.
    int Warnings() const {
        int n = 0;
        for (const auto& line : t.console.Captured()) {
            n += line.channel == ConsoleChannel::Warning ? 1 : 0;
        }
        return n;
    }
};

TEST_F(AnimatorTest, ATriggerPlaysItsClipOnTheGameClockAndHoldsTheLastPose) {
    AnimationClip clip(1.0f);
    // The y value runs 200 units in 64 frames: after 16 frames, 0.25 s, it is -100 + 50 = -50.
    clip.AnchoredPosition("Panel", {{0.0f, {0, -100}}, {1.0f, {0, 100}}});
    animator.AddClip("Show", std::move(clip));
    EXPECT_FALSE(animator.IsPlaying());
    EXPECT_EQ(animator.CurrentClip(), "");

    animator.SetTrigger("Show");
    EXPECT_TRUE(animator.IsPlaying());
    EXPECT_EQ(animator.CurrentClip(), "Show");
    EXPECT_EQ(panelRect.GetAnchoredPosition(), glm::vec2(0, -100));  // the start pose at once
    Frames(16);
    EXPECT_NEAR(panelRect.GetAnchoredPosition().y, -50.0f, 1e-4f);
    // 16 + 48 frames make exactly 1.0 s. The clip ends in that very frame, yet its name stays
    // readable as the current clip.
    Frames(48);
    EXPECT_EQ(panelRect.GetAnchoredPosition(), glm::vec2(0, 100));
    EXPECT_FALSE(animator.IsPlaying());
    EXPECT_EQ(animator.CurrentClip(), "Show");
    panelRect.SetAnchoredPosition({7, 7});  // a stopped animator writes nothing
    Frames(4);
    EXPECT_EQ(panelRect.GetAnchoredPosition(), glm::vec2(7, 7));
}

TEST_F(AnimatorTest, EventsFireOnceInTheFrameTheirTimeIsReached) {
    AnimationClip clip(0.5f);
    clip.Event(0.0f, Note("start")).Event(0.25f, Note("middle")).Event(0.5f, Note("end"));
    // Added last although it is due before "end": the expected log shows that events fire by time,
    // not in the order they were added.
    clip.Event(0.26f, Note("just after"));
    animator.AddClip("Pop", std::move(clip));
    animator.SetTrigger("Pop");  // after frame 1
    // Twice the clip's length, so an event that fired again after the end would show up in the
    // log.
    Frames(64);
    // Frame 2 covers 0..1/64 s, frame 17 reaches 0.25 s, frame 18 0.265625 s.
    EXPECT_EQ(log, (std::vector<std::string>{"start@2", "middle@17", "just after@18", "end@33"}));
}

// One clip for many copies: its event reaches the animator that plays it,
// and a plain event in the same clip still fires alongside.
TEST_F(AnimatorTest, AnEventCanTakeTheAnimatorThatPlaysIt) {
    AnimationClip clip(0.25f);
    // This overload receives the playing animator as an argument. The clip is copied into two
    // animators, so a callback that captured one of them could not tell which copy had fired.
    clip.Event(0.125f, [this](Animator& playing) {
        log.push_back(playing.GetSceneObject().Name() + "@" +
                      std::to_string(t.engine.FrameCount()));
    });
    clip.Event(0.125f, Note("plain"));
    Animator& other = t.GetScene().CreateObject("other").AddComponent<Animator>();
    // A copy here and a move below: both animators get the same callbacks but keep their own
    // playing time.
    animator.AddClip("Pop", clip);
    other.AddClip("Pop", std::move(clip));
    Frames(1);                   // the other animator has started
    animator.SetTrigger("Pop");  // after frame 2
    // The four frames between the triggers set the copies apart. The event is 8 frames in, so it
    // is due in frame 2 + 8 = 10 for the first and 6 + 8 = 14 for the second.
    Frames(4);
    other.SetTrigger("Pop");  // after frame 6
    Frames(16);
    EXPECT_EQ(log, (std::vector<std::string>{"popup@10", "plain@10", "other@14", "plain@14"}));
}

TEST_F(AnimatorTest, LoopingClipsFireTheirEventsOncePerPass) {
    // A pass lasts 16 frames and the event sits 8 frames into it, so the ticks come in frames 9,
    // 25, 41 and 57.
    AnimationClip clip(0.25f, true);
    clip.Event(0.125f, Note("tick")).ImageAlpha("Panel", {{0.0f, 0.0f}, {0.25f, 1.0f}});
    animator.AddClip("Pulse", std::move(clip));
    animator.SetTrigger("Pulse");
    Frames(64);  // one second: four passes
    EXPECT_EQ(log, (std::vector<std::string>{"tick@9", "tick@25", "tick@41", "tick@57"}));
    EXPECT_TRUE(animator.IsPlaying());
    // Eight frames into the fifth pass is 0.125 s of 0.25 s, so the alpha is halfway, at 0.5,
    // rather than held at 1.
    Frames(8);
    EXPECT_NEAR(panelImage.color.a, 0.5f, 1e-4f);
}

TEST_F(AnimatorTest, TracksDriveEveryAnimatedProperty) {
    // Keys hold a vec4 whatever the property is. Narrower properties use the leading components,
    // and the reader fills the rest with zeros so that all four can be compared.
    struct Case {
        AnimatedProperty property;
        std::string path;
        glm::vec4 from, to;
        std::function<glm::vec4()> read;
    };
    // Where the property has several components, the end values differ between them, so swapped or
    // shared components would fail. The empty path in the group case means the animator's own
    // object.
    const std::vector<Case> cases = {
        {AnimatedProperty::AnchoredPosition,
         "Panel",
         {0, 0, 0, 0},
         {40, -20, 0, 0},
         [&] { return glm::vec4(panelRect.anchoredPosition, 0, 0); }},
        {AnimatedProperty::SizeDelta,
         "Panel",
         {10, 10, 0, 0},
         {30, 50, 0, 0},
         [&] { return glm::vec4(panelRect.sizeDelta, 0, 0); }},
        {AnimatedProperty::LocalScale,
         "Panel",
         {0, 0, 0, 0},
         {2, 4, 0, 0},
         [&] { return glm::vec4(glm::vec2(panel.GetTransform().LocalScale()), 0, 0); }},
        {AnimatedProperty::Rotation,
         "Panel",
         {0, 0, 0, 0},
         {90, 0, 0, 0},
         [&] { return glm::vec4(glm::degrees(panelRect.ScreenRotation()), 0, 0, 0); }},
        {AnimatedProperty::ImageAlpha,
         "Panel",
         {0, 0, 0, 0},
         {0.8f, 0, 0, 0},
         [&] { return glm::vec4(panelImage.color.a, 0, 0, 0); }},
        {AnimatedProperty::ImageColor,
         "Panel",
         {0, 0, 0, 0},
         {1, 0.5f, 0.25f, 1},
         [&] { return panelImage.color; }},
        {AnimatedProperty::ImageFill,
         "Panel",
         {0, 0, 0, 0},
         {0.6f, 0, 0, 0},
         [&] { return glm::vec4(panelImage.fillAmount, 0, 0, 0); }},
        {AnimatedProperty::TextAlpha,
         "Panel/Title",
         {1, 0, 0, 0},
         {0, 0, 0, 0},
         [&] { return glm::vec4(titleText.color.a, 0, 0, 0); }},
        {AnimatedProperty::TextColor,
         "Panel/Title",
         {0, 0, 0, 1},
         {0.5f, 1, 0, 1},
         [&] { return titleText.color; }},
        {AnimatedProperty::GroupAlpha,
         "",
         {0, 0, 0, 0},
         {0.5f, 0, 0, 0},
         [&] { return glm::vec4(group.alpha, 0, 0, 0); }},
    };
    for (const Case& c : cases) {
        // The trace prints the property's number with any failure, since the assertions below are
        // the same for all cases.
        SCOPED_TRACE(static_cast<int>(c.property));
        AnimationClip clip(0.5f);
        clip.AddTrack({c.path, c.property, Interpolation::Linear, {{0.0f, c.from}, {0.5f, c.to}}});
        // The same name is used in each round, so adding a clip must replace the earlier one;
        // otherwise the next property would not move.
        animator.AddClip("Clip", std::move(clip));
        animator.SetTrigger("Clip");
        // 16 frames are 0.25 s, half of the clip, where linear interpolation gives the mean of
        // both keys: for the size, (10, 10) and (30, 50) give (20, 30).
        Frames(16);
        const glm::vec4 mid = (c.from + c.to) * 0.5f;
        const glm::vec4 got = c.read();
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(got[i], mid[i], 1e-3f) << "mid, component " << i;
        }
        // 36 frames in total pass the 32 frames of the clip, so this reads the held last pose.
        Frames(20);
        const glm::vec4 end = c.read();
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(end[i], c.to[i], 1e-3f) << "end, component " << i;
        }
    }
    // A path or component that could not be found would have warned, so this confirms that the
    // tracks all found their targets.
    EXPECT_EQ(Warnings(), 0);
}

TEST_F(AnimatorTest, ActiveTracksAndStepKeysSwitchAtTheirKeys) {
    AnimationClip clip(0.5f);
    clip.Active("Panel/Title", {{0.0f, false}, {0.25f, true}})
        .Scale("Panel", {{0.0f, {1, 1}}, {0.25f, {3, 3}}}, Interpolation::Step);
    animator.AddClip("Reveal", std::move(clip));
    animator.SetTrigger("Reveal");
    // The first key is applied by the trigger itself, before any frame has run.
    EXPECT_FALSE(title.ActiveSelf());
    // 15 frames are 0.234375 s, just short of the key at 0.25 s. A linear scale would be near 2.9
    // by now, while a step key still holds 1.
    Frames(15);
    EXPECT_FALSE(title.ActiveSelf());
    EXPECT_EQ(panel.GetTransform().LocalScale().x, 1.0f);
    // The 16th frame lands exactly on 0.25 s, and a key counts from its own time on.
    Frames(1);
    EXPECT_TRUE(title.ActiveSelf());
    EXPECT_EQ(panel.GetTransform().LocalScale().x, 3.0f);
}

TEST_F(AnimatorTest, ATriggerRestartsAndAnEventMayChainTheNextClip) {
    AnimationClip idle(1.0f, true);
    idle.Scale("", {{0.0f, {1, 1}}, {0.5f, {1.1f, 1.1f}}, {1.0f, {1, 1}}});
    AnimationClip show(0.25f);
    // The end event sets a trigger on the animator that is in the middle of firing events. The
    // switch drops what is left of the old clip, even an event due at the same time.
    show.Event(0.125f, Note("half")).Event(0.25f, [this] { animator.SetTrigger("Idle"); });
    show.Event(0.25f, Note("never: the chain cut it off"));
    animator.AddClip("Idle", std::move(idle));
    animator.AddClip("Show", std::move(show));
    animator.SetTrigger("Show");
    Frames(4);
    // Four frames were already played. With the restart "half" is due 8 frames after frame 5, in
    // frame 13; without it, it would have come in frame 9.
    animator.SetTrigger("Show");  // from the start again
    Frames(16);
    EXPECT_EQ(log, (std::vector<std::string>{"half@13"}));
    EXPECT_EQ(animator.CurrentClip(), "Idle");
    EXPECT_TRUE(animator.IsPlaying());
    // The chained clip began at 0 in the frame of the event, so one more frame puts it at exactly
    // one frame's time.
    Frames(1);
    EXPECT_FLOAT_EQ(animator.ClipTime(), static_cast<float>(kFrame));
}

// Sets a trigger from its Update.
class Starter : public Component {
    PZ_COMPONENT(Starter)

  public:
    Animator* target = nullptr;
    bool fire = false;
    void Update() override {
        // The flag is cleared as it is read, so one request sets one trigger and later frames do
        // not restart the clip.
        if (std::exchange(fire, false)) {
            target->SetTrigger("Go");
        }
    }
};

TEST_F(AnimatorTest, ATriggerEarlierInTheFrameStartsCountingFromTheNextFrame) {
    Starter& starter = t.GetScene().CreateObject("first").AddComponent<Starter>();
    // Created later, so it updates after the starter.
    Animator& later = t.GetScene().CreateObject("later").AddComponent<Animator>();
    starter.target = &later;
    AnimationClip clip(1.0f);
    clip.Event(0.0f, Note("go"));
    later.AddClip("Go", std::move(clip));
    Frames(1);  // both have started
    // The starter acts inside the next frame, before the other animator's update in that same
    // frame. That update must not add the frame's time, or the clip would be one frame ahead.
    starter.fire = true;
    Frames(1);
    EXPECT_FLOAT_EQ(later.ClipTime(), 0.0f);
    EXPECT_TRUE(log.empty());
    // Only now does time advance, and the event at 0 fires with it.
    Frames(1);
    EXPECT_FLOAT_EQ(later.ClipTime(), static_cast<float>(kFrame));
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(AnimatorTest, UnknownClipsAndMissingTargetsWarnAndChangeNothingElse) {
    animator.SetTrigger("Nope");
    EXPECT_FALSE(animator.IsPlaying());
    EXPECT_EQ(Warnings(), 1);

    AnimationClip clip(0.25f);
    clip.ImageAlpha("Panel/Missing", {{0.0f, 0.0f}, {0.25f, 1.0f}})
        .ImageAlpha("Panel/Title", {{0.0f, 0.0f}, {0.25f, 1.0f}})  // a text, not an image
        .GroupAlpha("", {{0.0f, 0.0f}, {0.25f, 1.0f}});
    animator.AddClip("Half", std::move(clip));
    animator.SetTrigger("Half");
    // One warning from the unknown trigger plus one for each of the two tracks without a target.
    // They are there before a frame has run.
    EXPECT_EQ(Warnings(), 3);
    Frames(16);
    EXPECT_FALSE(animator.IsPlaying());
    EXPECT_FLOAT_EQ(group.alpha, 1.0f);  // the good track still plays
}

}  // namespace
}  // namespace pz

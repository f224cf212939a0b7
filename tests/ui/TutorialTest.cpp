// The tutorial: leafing through its pages, loading the frames of its
// animations in the background and playing them.

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "content/TutorialPages.h"
#include "platform/render/ImageIo.h"
#include "platform/render/SpriteLoader.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UIImage.h"
#include "ui/SpriteAnimator.h"
#include "ui/UITutorial.h"

namespace pz::test {
namespace {

namespace fs = std::filesystem;

class TutorialPagesTest : public ::testing::Test {
  protected:
    UiFixture f;

    UITutorial& Open() {
        UITutorial* tutorial = f.ShowNow<UITutorial>();
        EXPECT_NE(tutorial, nullptr);
        return *tutorial;
    }
    // Exactly one page is active, and its indicator alone is opaque.
    static void ExpectShown(const UITutorial& tutorial, int page) {
        // A failed assertion leaves this helper only; the calling test goes on with its next step.
        ASSERT_EQ(tutorial.CurrentPage(), page);
        for (std::size_t i = 0; i < tutorial.pages.size(); ++i) {
            const bool current = static_cast<int>(i) == page;
            EXPECT_EQ(tutorial.pages[i]->ActiveSelf(), current) << "page " << i;
            EXPECT_EQ(tutorial.pageIndicator[i]->color,
                      glm::vec4(1.0f, 1.0f, 1.0f, current ? 1.0f : UITutorial::INDICATOR_ALPHA));
        }
    }
};

TEST_F(TutorialPagesTest, NextAndBackLeafThroughThePagesInALoop) {
    UITutorial& tutorial = Open();
    const int last = TutorialPages::kCount - 1;
    ASSERT_EQ(static_cast<int>(tutorial.pages.size()), TutorialPages::kCount);
    ExpectShown(tutorial, 0);
    // Going back from page 0 has to wrap to the last page, and forward from there to 0 again. With
    // five pages the whole walk is 0, 4, 0, 1, 2, 3, 4, 0.
    f.Click("TutorialBackButton");
    ExpectShown(tutorial, last);
    f.Click("TutorialNextButton");
    ExpectShown(tutorial, 0);
    for (int page = 1; page <= last; ++page) {
        f.Click("TutorialNextButton");
        ExpectShown(tutorial, page);
    }
    f.Click("TutorialNextButton");
    ExpectShown(tutorial, 0);
    f.Click("TutorialCloseButton");
    EXPECT_EQ(f.log->Count("OnTutorialClose"), 1);
}

TEST_F(TutorialPagesTest, ReopeningStartsOnTheFirstPageAgain) {
    Open();
    f.Click("TutorialNextButton");
    f.Click("TutorialNextButton");
    // Two clicks have left the tutorial on page 2, so a page kept over the hiding would show up
    // below. Run does not wait, and the 0.6 seconds give the hiding its frames before the screen
    // is opened again.
    f.Run(f.ui->Hide<UITutorial>(0.0f));
    f.t.Seconds(0.6);
    ExpectShown(Open(), 0);
}

// The frames' pixels are big (640 KB each): only the page on screen has any.
TEST_F(TutorialPagesTest, OnlyThePageOnScreenHoldsADecodedFrame) {
    UITutorial& tutorial = Open();
    // Gives one flag per page, in page order: true where the sprite on the page's image has
    // decoded pixels. The packed file has to be there in either case, since it is what a page is
    // decoded from when it is shown again.
    auto decoded = [&] {
        std::vector<bool> pages;
        for (const Ref<SpriteAnimator>& animator : tutorial.spriteAnimators) {
            const Sprite& shown = animator->image->sprite;
            EXPECT_NE(shown.packed, nullptr) << shown.path << " keeps its file";
            pages.push_back(shown.image != nullptr);
        }
        return pages;
    };
    f.t.Frames(1);
    EXPECT_EQ(decoded(), (std::vector<bool>{true, false, false, false, false}));
    f.Click("TutorialNextButton");
    f.t.Frames(1);
    EXPECT_EQ(decoded(), (std::vector<bool>{false, true, false, false, false}));
    f.Click("TutorialBackButton");
    f.t.Frames(1);
    EXPECT_EQ(decoded(), (std::vector<bool>{true, false, false, false, false}))
        << "shown again, decoded again";
    const std::shared_ptr<const Image> first = tutorial.spriteAnimators[0]->image->sprite.image;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->width, TutorialPages::kFrameWidth);
    EXPECT_EQ(first->height, TutorialPages::kFrameHeight);
}

TEST_F(TutorialPagesTest, EveryPageAnimatesFromItsOwnFolder) {
    UITutorial& tutorial = Open();
    ASSERT_EQ(tutorial.spriteAnimators.size(), tutorial.pages.size());
    auto loaded = [&] {
        for (const Ref<SpriteAnimator>& animator : tutorial.spriteAnimators) {
            if (!animator->IsCompleteLoading()) {
                return false;
            }
        }
        return true;
    };
    // The pictures decode on threads of their own; frames go on meanwhile.
    for (int i = 0; i < 1000000 && !loaded(); ++i) {
        // The limit keeps a load that never ends from hanging the test. It is high because
        // simulated frames can pass far faster than the threads decode; if it runs out, the
        // assertions below name the page.
        f.t.Frames(1);
    }
    for (std::size_t i = 0; i < tutorial.spriteAnimators.size(); ++i) {
        const SpriteAnimator& animator = *tutorial.spriteAnimators[i];
        // Page numbers count from 1 while the list counts from 0, so animator 0 belongs to page 1.
        EXPECT_EQ(animator.GetPageNumber(), static_cast<int>(i) + 1);
        ASSERT_TRUE(animator.IsCompleteLoading()) << "page " << i + 1;
        ASSERT_EQ(animator.GetSprites().size(), static_cast<std::size_t>(animator.GetLength()));
        for (const Sprite& frame : animator.GetSprites()) {
            ASSERT_NE(frame.packed, nullptr) << frame.path;
            EXPECT_EQ(frame.image, nullptr) << frame.path << " is kept packed";
            std::string error;
            // The stored frames hold no pixels, so each is unpacked here into a temporary picture.
            // This finds damage in the pixel data that a look at the header would miss.
            EXPECT_NE(UnpackPng(*frame.packed, &error), nullptr) << frame.path << ": " << error;
        }
    }
    EXPECT_EQ(f.t.err.str(), "") << "every frame is there";
}

// The size a PNG file states in its header.
glm::ivec2 PngSize(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // 24 bytes reach just to the end of the size: 8 of signature, 4 of chunk length, 4 of chunk
    // type, then 4 each for width and height. The width therefore starts at byte 16 and the height
    // at byte 20.
    std::array<unsigned char, 24> head{};
    in.read(reinterpret_cast<char*>(head.data()), head.size());
    // PNG stores its numbers with the highest byte first, so the bytes 0, 0, 2, 0 make 2 << 8 =
    // 512.
    auto word = [&](std::size_t at) {
        return static_cast<int>(head[at] << 24 | head[at + 1] << 16 | head[at + 2] << 8 |
                                head[at + 3]);
    };
    // A file that is missing or shorter than 24 bytes puts the stream in a failed state. The size
    // is then 0 x 0, which cannot pass for a real frame size.
    return in ? glm::ivec2(word(16), word(20)) : glm::ivec2(0);
}

// That they decode is for EveryPageAnimatesFromItsOwnFolder to see.
TEST(TutorialAssets, EveryPageHasExactlyItsFramesAtTheFrameSize) {
    const fs::path assets = PLAZORA_SOURCE_ASSETS;
    for (int page = 1; page <= TutorialPages::kCount; ++page) {
        const fs::path folder = assets / "Tutorial" / ("Page_" + std::to_string(page));
        const int frames = TutorialPages::kFrames[static_cast<std::size_t>(page - 1)];
        // This has to be an assertion that stops the test, because the directory iterator below
        // throws when the folder does not exist.
        ASSERT_TRUE(fs::is_directory(folder)) << folder;
        // The count takes in every entry of the folder, so a leftover file fails here as well as a
        // missing one. The loop below then checks that the expected names are the ones present.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), frames)
            << "no stale frames in " << folder;
        for (int i = 0; i < frames; ++i) {
            EXPECT_EQ(PngSize(assets / (SpriteAnimator::FramePath(page, i) + ".png")),
                      glm::ivec2(TutorialPages::kFrameWidth, TutorialPages::kFrameHeight))
                << "page " << page << " frame " << i;
        }
    }
}

// A private assets folder with the frames a test gives it.
class FrameFolder {
  public:
    // The process id and a random number keep tests that run side by side out of each other's
    // folders. The folder itself is not made here but with the first file written into it.
    FrameFolder()
        : root_(fs::temp_directory_path() / ("plazora-tutorial-" + std::to_string(getpid()) + "-" +
                                             std::to_string(std::random_device()()))) {}
    ~FrameFolder() {
        // With an error code given, a failed removal is reported there instead of thrown, which
        // would end the program when it happens in a destructor.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    FrameFolder(const FrameFolder&) = delete;
    FrameFolder& operator=(const FrameFolder&) = delete;

    // A 2 x 2 picture whose red channel tells the frame.
    void Picture(int page, int frame) {
        // Four pixels of four bytes make the 16 bytes, all 255 at first, so the picture is opaque
        // white until its first red byte is set.
        Image image{2, 2, std::vector<std::uint8_t>(16, 255)};
        // Frames 0, 1 and 2 get 0, 40 and 80, and a test divides by 40 to get the number back. The
        // value fits a byte up to frame 6 (240); frame 7 would wrap to 24. PNG loses nothing, so
        // the byte survives the file.
        image.rgba[0] = static_cast<std::uint8_t>(frame * 40);
        fs::create_directories(File(page, frame).parent_path());
        ASSERT_TRUE(SavePng(File(page, frame), image));
    }
    // The name ends in .png like a real frame's, but the content lacks even the signature. That
    // differs from a missing file, which leaves a gap, and from a file cut off behind its header.
    void Garbage(int page, int frame) {
        fs::create_directories(File(page, frame).parent_path());
        std::ofstream(File(page, frame)) << "not a picture";
    }
    fs::path File(int page, int frame) const {
        return root_ / (SpriteAnimator::FramePath(page, frame) + ".png");
    }
    const fs::path& Root() const { return root_; }

  private:
    fs::path root_;
};

// A tutorial of one page made in code, on an engine whose assets are the
// folder's.
class TutorialLoading : public ::testing::Test {
  protected:
    // Declared before the engine and so destroyed after it: the files outlive the engine that
    // loads from them.
    FrameFolder folder;
    // Made only in Open, because the assets folder has to be in the options when the engine is
    // built.
    std::unique_ptr<TestEngine> t;
    UITutorial* tutorial = nullptr;
    SpriteAnimator* animator = nullptr;

    // Call this after the folder has its files, since the first frame is requested before it
    // returns. The length may be greater than the number of files; the frames in between are then
    // missing ones.
    void Open(int page, int length) {
        EngineOptions options = TestEngine::DefaultOptions();
        options.assetsDir = folder.Root();
        t = std::make_unique<TestEngine>(options);
        Logger::SetConsole(&t->console);
        SceneObject& root = t->GetScene().CreateObject("Tutorial");
        root.AddComponent<Canvas>();
        root.AddComponent<CanvasGroup>();
        tutorial = &root.AddComponent<UITutorial>();
        SceneObject& pageObject = t->GetScene().CreateObject("Page", &root);
        SceneObject& imageObject = t->GetScene().CreateObject("Animation", &pageObject);
        UIImage& image = imageObject.AddComponent<UIImage>();
        // A marker no frame path equals, so a test can tell that the animator has not touched the
        // image yet.
        image.sprite.path = "as the scene gave it";
        animator = &imageObject.AddComponent<SpriteAnimator>();
        animator->image = &image;
        animator->pageNumber = page;
        animator->length = length;
        tutorial->pages.emplace_back(&pageObject);
        tutorial->spriteAnimators.emplace_back(animator);
        // Init comes last because it starts the loading: the page, its animator, the image, the
        // page number and the length must be in place by then.
        tutorial->Init();
    }
    // Counts the frames that the loader reports as loaded. One that is asked for but still on its
    // way is not yet in the sum.
    int RequestedFrames(int page, int length) const {
        int requested = 0;
        for (int i = 0; i < length; ++i) {
            requested +=
                t->engine.GetSprites().IsLoaded(SpriteAnimator::FramePath(page, i)) ? 1 : 0;
        }
        return requested;
    }
    // The engine is destroyed after this runs, and its console with it, so the logger must let go
    // of that console first.
    void TearDown() override { Logger::SetConsole(nullptr); }

    bool RunUntilLoaded() {
        // Gives up after 100000 frames and returns false, so a load that stops halfway fails the
        // test instead of hanging it.
        for (int i = 0; i < 100000 && !animator->IsCompleteLoading(); ++i) {
            t->Frames(1);
        }
        return animator->IsCompleteLoading();
    }
};

TEST_F(TutorialLoading, FramesAreRequestedOneAfterTheOtherAndStoredInOrder) {
    for (int i = 0; i < 3; ++i) {
        folder.Picture(2, i);
    }
    Open(2, 3);
    const SpriteLoader& loader = t->engine.GetSprites();
    EXPECT_EQ(loader.CachedCount(), 1u) << "one request at a time";
    for (int i = 0; i < 100000 && !animator->IsCompleteLoading(); ++i) {
        // At most one request may be open beyond the frames already loaded: with one frame loaded,
        // the cache may hold two entries but not three.
        ASSERT_LE(loader.CachedCount(), static_cast<std::size_t>(RequestedFrames(2, 3) + 1));
        EXPECT_EQ(animator->image->sprite.path, "as the scene gave it");
        t->Frames(1);
    }
    ASSERT_TRUE(animator->IsCompleteLoading());
    ASSERT_EQ(animator->GetSprites().size(), 3u);
    // Slot, path and red value all have to agree on the number, 0, 40 and 80 for the three frames,
    // so swapped frames would be noticed even if their paths were right.
    for (int i = 0; i < 3; ++i) {
        const Sprite& frame = animator->GetSprites()[static_cast<std::size_t>(i)];
        EXPECT_EQ(frame.path, "Tutorial/Page_2/frame " + std::to_string(i));
        ASSERT_NE(frame.packed, nullptr);
        const std::shared_ptr<const Image> picture = UnpackPng(*frame.packed);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->rgba[0], i * 40);
    }
}

TEST_F(TutorialLoading, OnlyTheFrameOnScreenIsDecoded) {
    for (int i = 0; i < 3; ++i) {
        folder.Picture(2, i);
    }
    Open(2, 3);
    ASSERT_TRUE(RunUntilLoaded());
    std::vector<int> shown;
    // Notes a frame number only when it differs from the last one noted, so a frame that stays on
    // screen for several steps counts once. The loop ends after four numbers or 200 steps.
    for (int i = 0; i < 200 && shown.size() < 4; ++i) {
        t->Frames(1);
        const Sprite& onScreen = animator->image->sprite;
        // Until the first change the image has only the scene's path and no pixels, so the null
        // check has to come before the red byte is read.
        if (onScreen.image != nullptr &&
            (shown.empty() || shown.back() != onScreen.image->rgba[0] / 40)) {
            shown.push_back(onScreen.image->rgba[0] / 40);
            EXPECT_EQ(onScreen.path, SpriteAnimator::FramePath(2, shown.back()));
        }
    }
    // The first change already goes to frame 1, and frame 0 is first seen after the last frame.
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 0, 1}));
    for (const Sprite& frame : animator->GetSprites()) {
        EXPECT_EQ(frame.image, nullptr) << frame.path << " stays packed";
    }
    EXPECT_EQ(t->err.str().find("tutorial frame"), std::string::npos) << t->err.str();
}

TEST_F(TutorialLoading, AFrameBrokenBehindAGoodHeaderStopsTheAnimationWhenItsTurnComes) {
    folder.Picture(1, 0);
    folder.Picture(1, 1);
    folder.Picture(1, 2);
    // The signature and the header chunk stay, the pixels go.
    fs::resize_file(folder.File(1, 2), 33);
    // The 33 bytes left are 8 of signature and 25 of header chunk: 4 of length, 4 of type, 13 of
    // data and 4 of checksum. Loading keeps the frames packed, so the damage shows only once the
    // frame is to be decoded.
    Open(1, 3);
    ASSERT_TRUE(RunUntilLoaded()) << "the header reads as a picture";
    // Frames 0 and 1 are whole, so the animation runs until it reaches frame 2; dropping the
    // complete flag is how it stops.
    for (int i = 0; i < 200 && animator->IsCompleteLoading(); ++i) {
        t->Frames(1);
    }
    EXPECT_FALSE(animator->IsCompleteLoading());
    EXPECT_NE(t->err.str().find("Tutorial/Page_1/frame 2"), std::string::npos) << t->err.str();
    ASSERT_NE(animator->image->sprite.image, nullptr);
    EXPECT_EQ(animator->image->sprite.image->rgba[0], 40) << "frame 1 stays on screen";
    // The log is copied and compared after 30 more frames, so a second try at the broken frame
    // would show as added text.
    const std::string errors = t->err.str();
    t->Frames(30);
    EXPECT_EQ(t->err.str(), errors) << "one error, not one a frame";
}

TEST_F(TutorialLoading, AMissingFrameStaysEmptyAndTheAnimationStillRuns) {
    folder.Picture(1, 0);
    folder.Picture(1, 2);
    Open(1, 3);
    ASSERT_TRUE(RunUntilLoaded());
    // The missing frame keeps an empty slot in the list, so frame 2 stays at index 2 and does not
    // move up.
    EXPECT_EQ(animator->GetSprites()[1].packed, nullptr);
    EXPECT_NE(animator->GetSprites()[2].packed, nullptr);
}

TEST_F(TutorialLoading, AFrameThatIsNoPictureStopsItsAnimationForGood) {
    folder.Picture(1, 0);
    folder.Garbage(1, 1);
    folder.Picture(1, 2);
    Open(1, 3);
    // Until the broken frame has been read; the loader names it then.
    for (int i = 0; i < 1000000 && t->err.str().find("frame 1") == std::string::npos; ++i) {
        t->Frames(1);
    }
    // These extra frames give a request for the last picture the time to appear, if one were made.
    t->Frames(10);
    EXPECT_NE(t->err.str().find("frame 1"), std::string::npos);
    EXPECT_FALSE(animator->IsCompleteLoading());
    // The two entries are frame 0 and the broken frame 1.
    EXPECT_EQ(t->engine.GetSprites().CachedCount(), 2u) << "the last frame is never asked for";
    EXPECT_EQ(animator->image->sprite.path, "as the scene gave it");
}

// Each parameter is the length of a frame in seconds and the number of frames from one change of
// picture to the next.
class SpriteAnimation : public ::testing::TestWithParam<std::pair<double, int>> {};

TEST_P(SpriteAnimation, ChangesFrameOnceAThirtiethOfASecondIsExceeded) {
    const auto [frameTime, every] = GetParam();
    TestEngine t;
    SceneObject& object = t.GetScene().CreateObject("Animation");
    UIImage& image = object.AddComponent<UIImage>();
    SpriteAnimator& animator = object.AddComponent<SpriteAnimator>();
    animator.image = &image;
    animator.length = 3;
    animator.Init();
    std::vector<Sprite> frames(3);
    for (int i = 0; i < 3; ++i) {
        // The path alone marks each sprite; there is no packed file behind it, so this test looks
        // at the timing and the order only.
        frames[static_cast<std::size_t>(i)].path = std::to_string(i);
    }
    animator.SetSprites(frames);
    // These frames must not count towards the first change either. At 1/60 of a second, five of
    // them would already exceed the limit, and the change would come at once instead of on frame
    // 4.
    t.Frames(5, frameTime);
    EXPECT_EQ(image.sprite.path, "") << "not before the frames are complete";

    animator.SetCompleteLoading(true);
    std::vector<std::string> shown;
    std::vector<int> changedAt;
    std::string last = image.sprite.path;
    // Four times the interval leaves room for exactly four changes, enough to see the step from
    // the last frame back to 0.
    for (int frame = 1; frame <= every * 4; ++frame) {
        t.Frames(1, frameTime);
        if (image.sprite.path != last) {
            last = image.sprite.path;
            shown.push_back(last);
            changedAt.push_back(frame);
        }
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"1", "2", "0", "1"})) << "frame 0 follows the last";
    EXPECT_EQ(changedAt, (std::vector<int>{every, 2 * every, 3 * every, 4 * every}));
}

// At 1/60 of a second two frames only reach 1/30, the third exceeds it, and the picture changes on
// the one after, the 4th. At 1/30 the second exceeds it and the 3rd changes; at 1/20 the first
// exceeds it and the 2nd changes.
INSTANTIATE_TEST_SUITE_P(FrameRates, SpriteAnimation,
                         ::testing::Values(std::pair{1.0 / 60.0, 4}, std::pair{1.0 / 30.0, 3},
                                           std::pair{1.0 / 20.0, 2}));

}  // namespace
}  // namespace pz::test

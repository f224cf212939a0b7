/*
 * Loads small PNG files through SpriteLoader, at once, asynchronously and packed, and checks
 * caching, error reports and waiting from a process. The fixture writes five numbered pages and
 * one broken file to a temporary folder, and each page's size and first pixel show whether the
 * right one came back. Waiter is a component whose process awaits a request and notes the frame in
 * which it went on. Gate blocks the decoder, so a test can look at a load that is surely
 * unfinished.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "platform/render/ImageIo.h"
#include "platform/render/SpriteLoader.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"
#include "support/TempFolder.h"
#include "support/TestEngine.h"

namespace pz {
namespace {

namespace fs = std::filesystem;

// A picture whose size and first pixel tell which page it is.
Image Page(int n) {
    Image image;
    image.width = n;
    image.height = 2;
    // Two rows of n pixels at four bytes each, so page 3 has 3 * 2 * 4 = 24 bytes and a first red
    // value of 30. That value must fit a byte, which holds for n up to 25.
    image.rgba.assign(static_cast<std::size_t>(n) * 2 * 4, 255);
    image.rgba[0] = static_cast<std::uint8_t>(n * 10);
    return image;
}

class Waiter : public Component {
    PZ_COMPONENT(Waiter)

  public:
    std::shared_ptr<const Image> image;
    bool done = false;
    std::uint64_t doneFrame = 0;

    // The request comes by value so that the coroutine keeps its own copy; a reference to a
    // caller's temporary would dangle after a suspension.
    Process Await(SpriteRequest request) {
        image = co_await request;
        done = true;
        doneFrame = Context().FrameCount();
    }
};

// Holds decoding back until the test opens it; opens itself when it goes, so
// no worker is left waiting.
class Gate {
  public:
    Gate() : opened_(open_.get_future().share()) {}
    ~Gate() { Open(); }
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;
    void Open() {
        // A promise throws when its value is set twice, and both the test and the destructor call
        // Open, so only the first call gets through. The flag is a plain bool: open the gate from
        // one thread only.
        if (!isOpen_) {
            isOpen_ = true;
            open_.set_value();
        }
    }
    SpriteLoader::Decoder Decoder() const {
        // Captures a copy of the shared future rather than the gate itself, so the decoder holds
        // no reference to the Gate.
        return [opened = opened_](const fs::path& file, std::string* error) {
            opened.wait();
            return LoadPng(file, error);
        };
    }

  private:
    // Must stay declared before opened_, which the constructor makes from it.
    std::promise<void> open_;
    std::shared_future<void> opened_;
    bool isOpen_ = false;
};

class SpriteLoaderTest : public ::testing::Test {
  protected:
    test::TestEngine t;
    fs::path dir;
    Waiter& waiter = t.GetScene().CreateObject("waiter").AddComponent<Waiter>();

    void SetUp() override {
        dir = test::MakeTempFolder("sprites");
        ASSERT_FALSE(dir.empty());
        fs::create_directories(dir / "Tutorial");
        for (int n = 1; n <= 5; ++n) {
            ASSERT_TRUE(
                SavePng(dir / "Tutorial" / ("Page_" + std::to_string(n) + ".png"), Page(n)));
        }
        // The file exists but is no PNG, so loading it fails at decoding and not at finding it.
        std::ofstream(dir / "broken.png") << "not a picture";
        t.console.SetEcho(false);
        t.Frames(1);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::vector<std::string> Errors() const {
        std::vector<std::string> errors;
        for (const auto& line : t.console.Captured()) {
            if (line.channel == ConsoleChannel::Error) {
                errors.push_back(line.text);
            }
        }
        return errors;
    }
    static void ExpectPage(const std::shared_ptr<const Image>& image, int n) {
        // A failed ASSERT returns from this helper alone: the null image is not read below, but
        // the calling test goes on.
        ASSERT_NE(image, nullptr) << n;
        EXPECT_EQ(image->width, n);
        EXPECT_EQ(image->height, 2);
        EXPECT_EQ(image->rgba[0], n * 10);
    }
};

TEST_F(SpriteLoaderTest, LoadDecodesOnceAndSharesThePicture) {
    SpriteLoader loader(dir, t.console);
    const auto first = loader.Load("Tutorial/Page_3");
    ExpectPage(first, 3);
    // Compares pointers, not pixels: the second load must hand out the very same picture.
    EXPECT_EQ(loader.Load("Tutorial/Page_3"), first);
    EXPECT_TRUE(loader.IsLoaded("Tutorial/Page_3"));
    const Sprite sprite = loader.LoadSprite("Tutorial/Page_3");
    EXPECT_EQ(sprite.shape, SpriteShape::Image);
    EXPECT_EQ(sprite.image, first);
    EXPECT_EQ(sprite.path, "Tutorial/Page_3");
    EXPECT_TRUE(Errors().empty());
}

TEST_F(SpriteLoaderTest, BadPathsAndFilesGiveNullWithOneErrorNamingThePath) {
    SpriteLoader loader(dir, t.console);
    for (const std::string path : {"Tutorial/Page_9", "broken", "../outside", "/etc/passwd", ""}) {
        // Cleared for each path, so the single error expected below covers all three requests for
        // it.
        t.console.ClearCaptured();
        EXPECT_EQ(loader.Load(path), nullptr) << path;
        EXPECT_EQ(loader.LoadAsync(path).Get(), nullptr) << path;  // known: no second try
        EXPECT_EQ(loader.Load(path), nullptr) << path;
        const std::vector<std::string> errors = Errors();
        ASSERT_EQ(errors.size(), 1u) << path;
        EXPECT_NE(errors[0].find("sprite \"" + path + "\""), std::string::npos) << errors[0];
    }
    // A failed path is remembered, as the single error shows, but does not count as loaded.
    EXPECT_FALSE(loader.IsLoaded("broken"));
}

TEST_F(SpriteLoaderTest, APackedLoadKeepsTheFileAndDecodesOnlyWhenAsked) {
    SpriteLoader loader(dir, t.console);
    SpriteRequest request = loader.LoadPackedAsync("Tutorial/Page_4");
    request.Wait();
    EXPECT_EQ(request.Get(), nullptr) << "no pixels until they are asked for";
    const std::shared_ptr<const PackedImage> packed = request.GetPacked();
    ASSERT_NE(packed, nullptr);
    EXPECT_EQ(packed->width, 4);
    EXPECT_EQ(packed->height, 2);
    // The packed form is the file byte for byte, still compressed, while width and height are
    // already known.
    EXPECT_EQ(packed->png.size(), fs::file_size(dir / "Tutorial" / "Page_4.png"));
    ExpectPage(UnpackPng(*packed), 4);
    EXPECT_EQ(loader.LoadPackedAsync("Tutorial/Page_4").GetPacked(), packed) << "read once";
    EXPECT_TRUE(loader.IsLoaded("Tutorial/Page_4"));
    for (const std::string path : {"Tutorial/Page_9", "broken", "../outside"}) {
        t.console.ClearCaptured();
        SpriteRequest bad = loader.LoadPackedAsync(path);
        bad.Wait();
        EXPECT_EQ(bad.GetPacked(), nullptr) << path;
        const std::vector<std::string> errors = Errors();
        ASSERT_EQ(errors.size(), 1u) << path;
        EXPECT_NE(errors[0].find("sprite \"" + path + "\""), std::string::npos) << errors[0];
    }
}

TEST_F(SpriteLoaderTest, AProcessWaitsForAnAsynchronousLoadFrameByFrame) {
    Gate gate;
    SpriteLoader gated(dir, t.console, gate.Decoder());
    // Opens the gate before the loader goes and waits for its worker, even
    // when the test stops early.
    const std::shared_ptr<void> opener(nullptr, [&gate](void*) { gate.Open(); });
    SpriteRequest request = gated.LoadAsync("Tutorial/Page_2");
    waiter.StartProcess(waiter.Await(request));
    t.Frames(5);
    EXPECT_FALSE(waiter.done);
    EXPECT_FALSE(request.IsDone());
    // Get does not block: while the load is unfinished it gives null, the same as for a failed
    // one, so IsDone is what tells them apart.
    EXPECT_EQ(request.Get(), nullptr);

    gate.Open();
    request.Wait();
    EXPECT_FALSE(waiter.done);  // it is polled with the frames
    t.Frames(1);
    EXPECT_TRUE(waiter.done);
    // The process went on in the very frame just run, the first one after the load had finished.
    EXPECT_EQ(waiter.doneFrame, t.engine.FrameCount());
    ExpectPage(waiter.image, 2);
    EXPECT_EQ(gated.Load("Tutorial/Page_2"), waiter.image);  // the same picture, cached
}

TEST_F(SpriteLoaderTest, AwaitingAPictureThatIsReadyCostsNoFrame) {
    SpriteLoader loader(dir, t.console);
    SpriteRequest request = loader.LoadAsync("Tutorial/Page_4");
    request.Wait();
    // The process runs at once up to its first suspension, and a finished request does not suspend
    // it, so it is done before any frame is run.
    waiter.StartProcess(waiter.Await(request));
    EXPECT_TRUE(waiter.done);
    ExpectPage(waiter.image, 4);

    Waiter& second = t.GetScene().CreateObject("second").AddComponent<Waiter>();
    // The page is cached by this call, so the asynchronous request that follows is ready without a
    // Wait.
    loader.Load("Tutorial/Page_5");
    second.StartProcess(second.Await(loader.LoadAsync("Tutorial/Page_5")));
    EXPECT_TRUE(second.done);
    ExpectPage(second.image, 5);
}

TEST_F(SpriteLoaderTest, ManyAsynchronousLoadsEachGetTheirOwnPicture) {
    SpriteLoader loader(dir, t.console);
    std::vector<SpriteRequest> requests;
    for (int n = 1; n <= 5; ++n) {
        requests.push_back(loader.LoadAsync("Tutorial/Page_" + std::to_string(n)));
    }
    // SetUp writes pages 1 to 5 only, so this load fails, and it must not disturb the five queued
    // with it.
    requests.push_back(loader.LoadAsync("Tutorial/Page_6"));
    for (const SpriteRequest& r : requests) {
        r.Wait();
    }
    for (int n = 1; n <= 5; ++n) {
        ExpectPage(requests[static_cast<std::size_t>(n - 1)].Get(), n);
    }
    EXPECT_EQ(requests.back().Get(), nullptr);
    const std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), 1u);  // reported on this thread, as it was collected
    EXPECT_NE(errors[0].find("Tutorial/Page_6"), std::string::npos);
}

// A name without an extension gets .png added; one that already has it is left as it is.
TEST_F(SpriteLoaderTest, TheEngineLoadsFromItsAssetsDirectory) {
    EXPECT_EQ(t.engine.GetSprites().FilePath("Tutorial/Page_1"),
              fs::path(PLAZORA_SOURCE_ASSETS) / "Tutorial" / "Page_1.png");
    EXPECT_EQ(t.engine.GetSprites().FilePath("Icons/star.png"),
              fs::path(PLAZORA_SOURCE_ASSETS) / "Icons" / "star.png");
}

}  // namespace
}  // namespace pz

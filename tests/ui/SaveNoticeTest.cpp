/*
 * Checks that a notice appears while game saves fail and leaves once one succeeds. The fixture
 * opens a store in a temporary directory, attaches it to GameState and builds the notice from its
 * template. A second SQLite connection then takes the write lock, so the next setting a test
 * changes cannot be written. The notice needs a frame to react, so each test advances frames
 * between changing a setting and looking at the screen.
 */
#include "ui/SaveNotice.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "effects/EffectsFixture.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Localization.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UiSystem.h"

namespace pz {
namespace {

namespace fs = std::filesystem;

// The notice over a real store file, whose write lock another connection
// can take, as another program holding the save file would.
class SaveNoticeTest : public test::EffectsFixture {
  protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        // The process id and a random number keep test runs side by side out of each other's
        // store.
        dir_ = fs::temp_directory_path() / ("plazora-notice-" + std::to_string(getpid()) + "-" +
                                            std::to_string(std::random_device()()));
        file_ = std::make_unique<KeyValueStore>(dir_ / "plazora.db", t.console);
        GameState::Attach(file_.get());
        SceneObject& object =
            t.GetScene().Instantiate(t.engine.GetTemplates().Get("SaveNotice"), nullptr, false);
        notice = object.GetComponent<SaveNotice>();
        ASSERT_NE(notice, nullptr);
        ASSERT_NE(notice->text.Get(), nullptr);
        ASSERT_NE(notice->background.Get(), nullptr);
    }
    void TearDown() override {
        Unlock();
        // GameState holds a plain pointer to the store, so it is detached before the store is
        // destroyed.
        GameState::Attach(nullptr);
        file_.reset();
        std::error_code ignored;
        // The overload with an error code does not throw, so a failed removal cannot break the
        // teardown.
        fs::remove_all(dir_, ignored);
        EffectsFixture::TearDown();
    }

    void Lock() {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open((dir_ / "plazora.db").c_str(), &raw), SQLITE_OK);
        // Kept before the transaction starts, so TearDown closes the connection even if the next
        // assertion fails.
        other_ = raw;
        // IMMEDIATE takes the write lock now; a plain BEGIN would wait until this connection's
        // first write.
        ASSERT_EQ(sqlite3_exec(other_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    void Unlock() {
        if (other_ != nullptr) {
            sqlite3_exec(other_, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(other_);
            other_ = nullptr;
        }
    }
    bool Shown() const {
        return notice->text->IsEnabled() && !notice->text->GetText().empty() &&
               notice->background->IsEnabled();
    }
    const std::string& English(const char* key) {
        return t.engine.GetAssets().Load<Localization>(Localization::kAssetPath)->Get(key);
    }

    fs::path dir_;
    std::unique_ptr<KeyValueStore> file_;
    sqlite3* other_ = nullptr;
    SaveNotice* notice = nullptr;
};

TEST_F(SaveNoticeTest, ShowsWhileSavesFailAndGoesWithTheFirstSaveThatWorks) {
    GameState::SetIsSoundEnabled(0);
    t.Frames(3);
    EXPECT_FALSE(Shown()) << "saves work";

    Lock();
    GameState::SetIsSoundEnabled(1);
    // Looking after every frame catches a notice that flickers, which one look at the end would
    // miss.
    for (int frame = 0; frame < 120; ++frame) {
        t.Frames(1);
        ASSERT_TRUE(Shown()) << "frame " << frame;
    }
    EXPECT_EQ(notice->ShownKey(), "save.failed.inuse");
    EXPECT_EQ(notice->text->GetText(), English("save.failed.inuse"));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(English("save.failed.inuse").rfind("Your game could not be saved", 0), 0u);

    Unlock();
    file_->Flush();
    t.Frames(1);
    EXPECT_FALSE(Shown());
    EXPECT_TRUE(notice->ShownKey().empty());
}

// A notice is no wall: the pointer reaches whatever lies below it.
TEST_F(SaveNoticeTest, LetsThePointerThrough) {
    Lock();
    GameState::SetIsSoundEnabled(0);
    t.Frames(2);
    ASSERT_TRUE(Shown());
    const Canvas::Space space = notice->GetSceneObject().GetComponent<Canvas>()->CurrentSpace();
    // Half the width and 30 units short of the full height, turned from canvas units into window
    // pixels.
    const glm::vec2 middle = space.ToWindow({space.Size().x / 2.0f, space.Size().y - 30.0f});
    EXPECT_EQ(t.engine.GetUi().Raycast(t.engine.Context(), middle), nullptr);
}

}  // namespace
}  // namespace pz

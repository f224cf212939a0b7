/*
 * Points the static state of HighscoreManager, GameState and Logger at objects owned by the
 * running test, and detaches it again when the test ends. A test sets client_, calls Configure,
 * starts an upload on a scene object and runs frames until it is over, while a frame service polls
 * whatever client_ holds at that moment. Outcomes are read back as StoredRecord values and
 * captured console lines. Finally the captured output is searched for the strings in secrets_, so
 * a test that uses another credential has to add it there.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/GameState.h"
#include "core/Logger.h"
#include "highscore/HighscoreEntry.h"
#include "highscore/HighscoreManager.h"
#include "platform/base/TextCodec.h"
#include "platform/net/HttpClient.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/Settings.h"
#include "support/TestEngine.h"

namespace pz::test {

// The record as GameState keeps it.
struct StoredRecord {
    bool hasValue = false;
    std::string uuid;
    int value = 0;
    int rank = 0;

    // hasValue takes part in the comparison, so a missing record differs from a stored one whose
    // value is 0.
    bool operator==(const StoredRecord&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const StoredRecord& record) {
        if (!record.hasValue) {
            return out << "{no record}";
        }
        return out << "{uuid \"" << record.uuid << "\", value " << record.value << ", rank "
                   << record.rank << "}";
    }
};

// A headless engine whose frames poll an HTTP client, an in-memory store
// behind GameState, the game's log captured, and HighscoreManager reset
// before and disconnected after every test.
class HighscoreFixture : public ::testing::Test {
  public:
    static constexpr const char* CREDENTIAL = "mayor:Hunter2-secret";
    // Enough frames for any loopback request; reaching it means a hang.
    static constexpr int FRAME_BUDGET = 2000;

    static std::string AuthorizationFor(const std::string& credential) {
        return "Basic " + TextCodec::Base64Encode(credential);
    }

  protected:
    void SetUp() override {
        GameState::Attach(&store_);
        savedLevel_ = Logger::GetLogLevel();
        // INFO and above: the lines a player's log shows.
        Logger::SetLogLevel(LogLevel::INFO);
        Logger::SetConsole(&test_.console);
        test_.console.SetEcho(false);
        // These fields are static and outlive a test, so what the previous test left behind must
        // go before the next one looks at them.
        HighscoreManager::hasError = false;
        HighscoreManager::highscoreUser.reset();
        HighscoreManager::errorMessage.reset();
        // The lambda reads client_ anew in each frame, so a test may replace or reset the client
        // without registering the service again.
        test_.engine.AddFrameService([this] {
            if (client_) {
                client_->Poll();
            }
        });
        // The password is listed on its own as well, and the Base64 form is what an Authorization
        // header carries.
        secrets_ = {CREDENTIAL, "Hunter2-secret", TextCodec::Base64Encode(CREDENTIAL)};
    }

    void TearDown() override {
        for (const auto& line : test_.console.Captured()) {
            for (const auto& secret : secrets_) {
                EXPECT_EQ(line.text.find(secret), std::string::npos) << "logged: " << line.text;
            }
        }
        for (const auto& secret : secrets_) {
            EXPECT_EQ(test_.out.str().find(secret), std::string::npos);
            EXPECT_EQ(test_.err.str().find(secret), std::string::npos);
        }
        // Replaces the address of client_, which is about to be destroyed together with the
        // fixture.
        Configure("", "", nullptr);
        Logger::SetConsole(nullptr);
        Logger::SetLogLevel(savedLevel_);
        GameState::Attach(nullptr);
    }

    // Settings that exist only in memory: the file is never there nor saved.
    Settings MakeSettings(std::vector<Settings::EnvOverride> overrides = {}) {
        // The process id keeps test processes that run in parallel from naming the same path.
        const auto file = std::filesystem::temp_directory_path() /
                          ("plazora-highscore-unsaved-" + std::to_string(::getpid())) /
                          "settings.ini";
        return Settings(file, test_.console, std::move(overrides));
    }

    // An empty url or credential is left unset instead of being stored as an empty string. That is
    // how tests ask for missing configuration.
    void Configure(const std::string& url, const std::string& credential, HttpClient* client) {
        Settings settings = MakeSettings();
        if (!url.empty()) {
            settings.Set(HighscoreManager::URL_SETTING, url);
        }
        if (!credential.empty()) {
            settings.Set(HighscoreManager::CREDENTIAL_SETTING, credential);
        }
        HighscoreManager::Configure(settings, client);
    }

    HighscoreEntry& Owner() {
        // Created on first use and kept for later uploads. A test that destroys the object must
        // set owner_ back to nullptr, or the next call returns a dangling reference.
        if (owner_ == nullptr) {
            owner_ = &test_.GetScene().CreateObject("Highscore").AddComponent<HighscoreEntry>();
        }
        return *owner_;
    }
    ProcessRef StartUpload(const std::string& name, int score, int cityIcon) {
        return Owner().StartProcess(HighscoreManager::UploadScore(name, score, cityIcon));
    }
    // Runs frames until the upload ends. Between frames the network gets
    // the time the rest of a real frame would give it.
    bool RunUntilFinished(const ProcessRef& upload) {
        // With waits of at most 20 ms, 2000 frames bound the waiting at about 40 seconds. An
        // upload still running after that makes the result false.
        for (int frame = 0; frame < FRAME_BUDGET && upload.IsRunning(); ++frame) {
            test_.Frames(1);
            if (upload.IsRunning() && client_) {
                client_->WaitForActivity(std::chrono::milliseconds(20));
            }
        }
        return !upload.IsRunning();
    }

    static void StoreRecord(const StoredRecord& record) {
        // A record without a value writes nothing, so it does not clear a record the store already
        // holds.
        if (record.hasValue) {
            GameState::SaveHighscoreUUID(record.uuid);
            GameState::SaveHighscoreValue(record.value);
            GameState::SaveHighscoreRank(record.rank);
        }
    }
    static StoredRecord ReadRecord() {
        // The value alone decides whether there is a record; a missing UUID does not make it count
        // as absent.
        if (!GameState::HighscoreValueAvailable()) {
            return {};
        }
        return {true, GameState::LoadHighscoreUUID(), GameState::LoadHighscoreValue(),
                GameState::LoadHighscoreRank()};
    }

    std::vector<std::string> Lines(ConsoleChannel channel) const {
        std::vector<std::string> lines;
        for (const auto& line : test_.console.Captured()) {
            if (line.channel == channel) {
                lines.push_back(line.text);
            }
        }
        return lines;
    }

    KeyValueStore store_;
    TestEngine test_;
    std::unique_ptr<HttpClient> client_;
    HighscoreEntry* owner_ = nullptr;
    // Never to be seen in anything the game wrote.
    std::vector<std::string> secrets_;

  private:
    LogLevel savedLevel_ = LogLevel::FINEST;
};

}  // namespace pz::test
